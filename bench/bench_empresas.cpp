// The company register at scale: a company file of 10,000 companies loaded
// (RecuperaBackupEmpresa's work), its list built, and the file written back.

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "session/sessao.h"
#include "registry/arquivo_empresas.h"
#include "registry/lista_empresas.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

constexpr int kEmpresas = 10000;

// A temporary application folder holding "Empresas.txt" with kEmpresas companies.
struct Pasta
{
    QTemporaryDir dir;
    Pastas pastas;

    // Fills the register through a Tabela::Carga inside its own block. The Carga is destroyed at
    // the end of that block, before GravaArquivoEmpresas writes the table to Empresas.txt in this
    // folder.
    Pasta() : pastas(dir.path())
    {
        ModuloDados dm;
        Tabela &t = dm.cdsEmpresas;
        {
            Tabela::Carga carga(t, kEmpresas);
            // Looks the field index up by name on every call. The lookup is part of the setup, not
            // of any timed loop.
            const auto def = [&](const char *campo, const QString &v) {
                carga.defineTexto(t.indiceCampo(QLatin1String(campo)), v);
            };
            for (int i = 1; i <= kEmpresas; ++i) {
                carga.novaLinha();
                carga.defineInteiro(t.indiceCampo(QStringLiteral("ID")), i);
                // Purposes cycle from 1 to 5, and only purposes 1 and 4 get modality "1". For i =
                // 3, f = 4 and FL_MODALIDADE is "1".
                const int f = i % 5 + 1;
                def("FL_ORIGEMDADOS", QString::number(i % 3 + 1));
                def("DS_REGIME", i % 2 ? QStringLiteral("1 - Simples Nacional") : QStringLiteral("2 - Débito e Crédito"));
                def("FL_FINALIDADE", QString::number(f));
                def("DS_FINALIDADE", QString::number(f) + QStringLiteral(" - Finalidade de teste"));
                def("FL_MODALIDADE", f == 1 || f == 4 ? QStringLiteral("1") : QStringLiteral("0"));
                def("DS_MODALIDADE", f == 1 || f == 4 ? QStringLiteral("1 - Modalidade") : QStringLiteral("0 - Não aplicável"));
                // A thirteen-digit IE unique to each company: i = 42 gives "1000000000042".
                def("CD_IE", QStringLiteral("%1").arg(1000000000000LL + i));
                def("CD_CNPJ", QStringLiteral("11222333000181"));
                def("NM_EMPRESA", QStringLiteral("EMPRESA NÚMERO %1 COMÉRCIO E SERVIÇOS LTDA").arg(i));
                def("NM_INFORMANTE", QStringLiteral("JOSE DA SILVA"));
                def("DS_EMAIL", QStringLiteral("contato%1@exemplo.com.br").arg(i));
                def("DS_DATABASE", QStringLiteral("31/12/2023"));
                def("DS_MES_APURACAO", QStringLiteral("012024"));
                def("DS_OBSERVACOES", QStringLiteral("Observação de teste com acentuação"));
            }
        }
        GravaArquivoEmpresas(t, pastas);
    }
};

// The static is built on first use, so the 10,000-company file is written once and read by every
// benchmark below that calls pasta().
Pasta &pasta()
{
    static Pasta p;
    return p;
}

void BM_CarregaArquivoEmpresas(benchmark::State &state)
{
    Pasta &p = pasta();
    for (auto _ : state) {
        // A fresh ModuloDados each iteration, so every load starts from an empty table.
        ModuloDados dm;
        const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(dm.cdsEmpresas, p.pastas);
        benchmark::DoNotOptimize(r.registros);
    }
    // Items are counted per company, so the rate is companies per second.
    state.SetItemsProcessed(state.iterations() * kEmpresas);
}
BENCHMARK(BM_CarregaArquivoEmpresas)->Unit(benchmark::kMillisecond);

void BM_LinhasListaEmpresas(benchmark::State &state)
{
    ModuloDados dm;
    // Loaded once before the loop, so only the building of the list lines is timed.
    CarregaArquivoEmpresas(dm.cdsEmpresas, pasta().pastas);
    for (auto _ : state) {
        const QStringList linhas = LinhasListaEmpresas(dm.cdsEmpresas);
        benchmark::DoNotOptimize(linhas.size());
    }
    state.SetItemsProcessed(state.iterations() * kEmpresas);
}
BENCHMARK(BM_LinhasListaEmpresas)->Unit(benchmark::kMillisecond);

// What the start of the program does: load the file and build the list
// (with the selection of a line and its record located).
void BM_CarregaEGeraLista(benchmark::State &state)
{
    Pasta &p = pasta();
    InteracaoRoteirizada ui;
    for (auto _ : state) {
        // A new session each iteration, so the timed work repeats the load and the list from
        // scratch. The interaction object is shared across iterations.
        Sessao s(p.pastas, ui);
        RecuperaBackupEmpresa(s);
        benchmark::DoNotOptimize(GeraListaEmpresas(s).lista.linhas.size());
    }
    state.SetItemsProcessed(state.iterations() * kEmpresas);
}
BENCHMARK(BM_CarregaEGeraLista)->Unit(benchmark::kMillisecond);

void BM_GravaArquivoEmpresas(benchmark::State &state)
{
    // Written to its own temporary folder, so the shared file that the other benchmarks read stays
    // as it was.
    QTemporaryDir destino;
    const Pastas pastas(destino.path());
    ModuloDados dm;
    CarregaArquivoEmpresas(dm.cdsEmpresas, pasta().pastas);
    for (auto _ : state)
        benchmark::DoNotOptimize(GravaArquivoEmpresas(dm.cdsEmpresas, pastas));
    state.SetItemsProcessed(state.iterations() * kEmpresas);
}
BENCHMARK(BM_GravaArquivoEmpresas)->Unit(benchmark::kMillisecond);

// A register whose records have no purpose (a file of the shortest lines,
// "ID|"): loading it and building the list, which stores "0" as each one's
// purpose. The time per company must stay flat as the register grows.
void BM_CarregaEListaSemFinalidade(benchmark::State &state)
{
    const int empresas = int(state.range(0));
    QTemporaryDir dir;
    const Pastas pastas(dir.path());
    {
        // Rows carry only the ID, so FL_FINALIDADE and NM_EMPRESA are empty. For i = 7 the row is
        // "7|\r\n".
        QByteArray conteudo = "ID|FL_FINALIDADE|NM_EMPRESA|\r\n";
        for (int i = 1; i <= empresas; ++i)
            conteudo += QByteArray::number(i) + "|\r\n";
        QFile f(pastas.arquivo(NomeArquivoEmpresas));
        // A failed or short write skips the case rather than timing a partial register.
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) {
            state.SkipWithError("Empresas.txt não gravado");
            return;
        }
    }
    for (auto _ : state) {
        ModuloDados dm;
        CarregaArquivoEmpresas(dm.cdsEmpresas, pastas);
        const QStringList linhas = LinhasListaEmpresas(dm.cdsEmpresas);
        benchmark::DoNotOptimize(linhas.size());
    }
    state.SetItemsProcessed(state.iterations() * empresas);
}
// Each size is four times the one before. A flat time per company shows up as equal items/s across
// the three sizes.
BENCHMARK(BM_CarregaEListaSemFinalidade)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

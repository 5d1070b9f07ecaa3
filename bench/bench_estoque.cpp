// The stock file of a large declaration: writing 100,000 items as the stock
// text file, then loading it back and checking every item in mode 2 (as at
// generation) against an NCM lookup of 10,000 codes. The goal is load +
// check within one second. Items/s counts items; "VmHWM_MiB" is the peak
// resident memory of the process so far.

#include "stock/adaptadores_tabela.h" // first: see there

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "stock/ambiente_estoque.h"
#include "stock/arquivo_estoque.h"
#include "stock/validacao_estoque.h"
#include "stock/visibilidade_campos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvel;

namespace {

constexpr int kItens = 100000;
constexpr int kCodigosNcm = 10000;

// Passed to the check as ContextoValidacaoEstoque::regimeFinaModaValidas: codes, each ended by
// "|".
const QString kValidas =
    QStringLiteral("110|220|111|112|113|114|120|130|141|142|143|150|211|212|213|214|220|230|241|242|243|250|");

// Reads the VmHWM line of /proc/self/status, which is in kB, and returns MiB, or 0 when the file
// or the line is missing. "VmHWM:  204800 kB" gives 200. It is the peak of the whole process so
// far, so a benchmark run after another reports at least the earlier one's peak.
double picoDeMemoriaMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}

QString codigoNcm(int i)
{
    // The product is taken in 64 bits, then reduced modulo 89999999 and offset. This gives
    // 10000000..99999998, always eight digits: i = 2 gives 10015838, and i = 0 gives 10000000.
    return QStringLiteral("%1").arg(10000000 + qint64(i) * 7919 % 89999999, 8, 10, QLatin1Char('0'));
}

// A purpose-11 declaration in a temporary application folder.
struct Cenario
{
    QTemporaryDir pasta;
    Pastas pastas;
    ModuloDados dm;
    InteracaoRoteirizada interacao;
    AmbienteEstoque amb;
    ConsultaNcmMapa ncm;
    ConsultaFemLista fem;

    // pastas is built from pasta's path, which relies on pasta being declared first. amb keeps
    // pointers to dm and interacao, which stay valid as long as this Cenario lives.
    Cenario() : pastas(pasta.path())
    {
        pastas.CriaDiretorios();
        amb.dm = &dm;
        amb.interacao = &interacao;
        amb.empresa.FinaModa = QStringLiteral("11");
        amb.empresa.FL_REGIME = QStringLiteral("1");
        amb.empresa.iFatorBase = 1;
        const QString base = QStringLiteral("AE0012345678901_111_RS000123_2020_DR20231231");
        amb.empresa.ArquivoEstoque_Csv = pastas.DirCSV() + QLatin1Char('/') + base + QStringLiteral(".csv");
        amb.empresa.ArquivoEstoque_Bin = pastas.DirBIN() + QLatin1Char('/') + base + QStringLiteral(".bin");
        amb.empresa.textoEmpresaSelecionada = QStringLiteral("ID 1 - 0012345678901 - 1110 - EMPRESA");
        // Field visibility is set for purpose "11" before the items are filled.
        RetornaCamposVisiveisEstoque(amb, dm.cdsDadosEstoque, amb.empresa.FinaModa, false);

        for (int i = 0; i < kCodigosNcm; ++i)
            ncm.adiciona(codigoNcm(i), QStringLiteral("Descrição %1").arg(i));
        for (int i = 0; i < 500; ++i)
            fem.adiciona({QString::number(10000 + i * 37), i % 3 ? "Sim" : "", 30.0 + i % 20});

        preencheItens();
    }

    void preencheItens()
    {
        Tabela &t = dm.cdsDadosEstoque;
        auto c = [&t](const char *nome) { return t.indiceCampo(QString::fromLatin1(nome)); };
        const int nr = c("NR_REGISTRO"), sped = c("CD_SPED"), cdNcm = c("CD_NCM"), ean = c("CD_EAN13"),
                  ds = c("DS_PRODMERC"), un = c("TP_UNIDADE"), tp = c("TP_VALOR"), qt = c("QT_PRODMERC"),
                  vu = c("VR_UNITARIO_PMPF"), alq = c("ALQ_ICMS_ST"), mva = c("PC_MVA"), bc = c("VR_BC_ST"),
                  icms = c("VR_ICMS_ST");
        Tabela::Carga carga(t, kItens);
        for (int i = 0; i < kItens; ++i) {
            carga.novaLinha();
            carga.defineInteiro(nr, i + 1);
            carga.defineTexto(sped, QStringLiteral("SP-%1").arg(i));
            // Taking i modulo kCodigosNcm keeps every item's NCM among the codes added to the
            // lookup.
            carga.defineTexto(cdNcm, codigoNcm(i % kCodigosNcm));
            carga.defineTexto(ean, QStringLiteral("7891234567895"));
            carga.defineTexto(ds, QStringLiteral("Produto de teste número %1 com descrição média").arg(i));
            carga.defineTexto(un, QStringLiteral("UN"));
            // Odd rows are TP_VALOR 2, and they are the only rows given PC_MVA 40. Even rows are
            // TP_VALOR 1.
            carga.defineTexto(tp, i % 2 ? QStringLiteral("2") : QStringLiteral("1"));
            // i = 1234 gives a quantity of 1 + 34 + 0.234 = 35.234.
            carga.defineReal(qt, 1 + i % 50 + (i % 1000) / 1000.0);
            carga.defineReal(vu, 1 + i % 300 + 0.99);
            carga.defineReal(alq, 18);
            if (i % 2)
                carga.defineReal(mva, 40);
            carga.defineReal(bc, 999999);
            carga.defineReal(icms, 99999);
        }
    }
};

Cenario &cenario()
{
    // Built once on first use and kept for the life of the process. The benchmarks therefore share
    // one table and one stock file, and each sees what the ones before it left.
    static std::unique_ptr<Cenario> c = std::make_unique<Cenario>();
    return *c;
}

void BM_GravaDadosEstoque(benchmark::State &state)
{
    Cenario &c = cenario();
    for (auto _ : state)
        benchmark::DoNotOptimize(GravaDadosEstoque(c.amb));
    state.SetItemsProcessed(state.iterations() * kItens);
    state.counters["MiB_texto"] = QFileInfo(c.amb.empresa.ArquivoEstoque_Csv).size() / 1048576.0;
    state.counters["VmHWM_MiB"] = picoDeMemoriaMiB();
}

void carrega(Cenario &c)
{
    QStringList linhas;
    // The read's result is only kept from being discarded. The CSV load runs with whatever lines
    // were read.
    benchmark::DoNotOptimize(LeLinhasArquivoTexto(c.amb.empresa.ArquivoEstoque_Csv, linhas).ok);
    CarregaArquivoDeDadosCSV(c.amb, c.dm.cdsDadosEstoque, linhas);
}

// Returns how many error lines the mode-2 check produced. Each call builds a new context and a new
// error list.
int valida(Cenario &c)
{
    ContextoValidacaoEstoque ctx;
    ctx.regimeFinaModaValidas = kValidas;
    ctx.ncm = &c.ncm;
    ctx.fem = &c.fem;
    QStringList slErros;
    ValidaItensEstoque(c.amb, c.dm.cdsDadosEstoque, ctx, slErros);
    return int(slErros.size());
}

void BM_CarregaArquivoDeDadosCSV(benchmark::State &state)
{
    Cenario &c = cenario();
    // Written first, so the stock file exists even when this benchmark runs alone.
    GravaDadosEstoque(c.amb);
    for (auto _ : state)
        carrega(c);
    state.SetItemsProcessed(state.iterations() * kItens);
    state.counters["VmHWM_MiB"] = picoDeMemoriaMiB();
}

void BM_ValidaItensEstoqueModo2(benchmark::State &state)
{
    Cenario &c = cenario();
    // Written and loaded before the loop, so only the check is timed.
    GravaDadosEstoque(c.amb);
    carrega(c);
    int linhas = 0;
    for (auto _ : state)
        linhas = valida(c);
    state.SetItemsProcessed(state.iterations() * kItens);
    state.counters["linhas"] = linhas;
    state.counters["VmHWM_MiB"] = picoDeMemoriaMiB();
}

// The goal: the stored file read back and every item checked.
void BM_CarregaEValida(benchmark::State &state)
{
    Cenario &c = cenario();
    GravaDadosEstoque(c.amb);
    int linhas = 0;
    for (auto _ : state) {
        // Each iteration reloads the table from the file before checking it, which is the path the
        // goal refers to.
        carrega(c);
        linhas = valida(c);
    }
    state.SetItemsProcessed(state.iterations() * kItens);
    state.counters["linhas"] = linhas;
    state.counters["VmHWM_MiB"] = picoDeMemoriaMiB();
}

} // namespace

BENCHMARK(BM_GravaDadosEstoque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarregaArquivoDeDadosCSV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidaItensEstoqueModo2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CarregaEValida)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

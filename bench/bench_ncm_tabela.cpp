// The NCM table as the program holds it: loading TabNCM.bin into the data
// module's table and building the lookup index over it, a code lookup, and
// the federal update end to end (file download stand-in, read, compose,
// compact, save TabNCM.bin and TabNcmAuxiliar.bin, refill the table) over
// the whole shipped nomenclature.

#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/atualizacoes_tabela_ncm.h"
#include "tables/indice_tabela_ncm.h"
#include "tables/tabela_ncm_instalada.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

QString nomenclaturaReal()
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/data/ncm/Tabela_NCM_Vigente_20251102.json");
}

// A data folder whose Arquivos_BIN/TabNCM.bin holds the whole nomenclature.
struct PastaComTabela
{
    QTemporaryDir dir;
    Pastas pastas{dir.path()};
    LinhasNcm tabela = construirTabelaInstalada(nomenclaturaReal()).linhas;
    PastaComTabela()
    {
        QDir().mkpath(pastas.DirBIN());
        GravaArquivoTabelaNcm(tabela, CaminhoTabelaNcmInstalada(pastas));
    }
};

} // namespace

static void BM_CargaTabNcmEIndice(benchmark::State &state)
{
    PastaComTabela p;
    ModuloDados dm;
    IndiceTabelaNcm indice(dm.cdsTabelaNCM);
    for (auto _ : state) {
        CarregaArquivoTabelaNcm(dm.cdsTabelaNCM, CaminhoTabelaNcmInstalada(p.pastas));
        benchmark::DoNotOptimize(indice.localiza(QStringLiteral("22030000")));
    }
    state.counters["linhas"] = dm.cdsTabelaNCM.quantidadeTotal();
    state.counters["bytes"] = static_cast<double>(QFile(CaminhoTabelaNcmInstalada(p.pastas)).size());
}
BENCHMARK(BM_CargaTabNcmEIndice)->Unit(benchmark::kMillisecond);

static void BM_LocalizaCodigo(benchmark::State &state)
{
    PastaComTabela p;
    ModuloDados dm;
    CarregaArquivoTabelaNcm(dm.cdsTabelaNCM, CaminhoTabelaNcmInstalada(p.pastas));
    IndiceTabelaNcm indice(dm.cdsTabelaNCM);
    indice.localiza(QString());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(indice.localiza(p.tabela[i].codigo));
        i = (i + 7919) % p.tabela.size();
    }
}
BENCHMARK(BM_LocalizaCodigo);

// The federal update over an installed table that has only one code, so
// every code of the nomenclature is new and TabNCM.bin is rewritten.
static void BM_AtualizacaoFederalCompleta(benchmark::State &state)
{
    QTemporaryDir dir;
    const Pastas pastas(dir.path());
    QDir().mkpath(pastas.DirBIN());
    ConfigIni config(pastas);
    const FuncaoDownload copia = [](const QString &origem, const QString &destino) {
        QFile::remove(destino);
        return QFile::copy(origem, destino);
    };
    const OperacoesAtualizacaoNcm op = OperacoesAtualizacaoNcmReais(config, copia, nomenclaturaReal());
    const LinhasNcm inicial = {{QStringLiteral("01012100"), QStringLiteral("antiga"), QString(), QString()}};
    qint64 linhas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &f : QDir(pastas.DirBIN()).entryList(QDir::Files))
            QFile::remove(pastas.DirBIN() + QLatin1Char('/') + f);
        GravaArquivoTabelaNcm(inicial, CaminhoTabelaNcmInstalada(pastas));
        ModuloDados dm;
        PreencheTabelaNcm(dm.cdsTabelaNCM, inicial);
        InteracaoRoteirizada interacao;
        interacao.respondeSim(true);
        state.ResumeTiming();
        const ResultadoAtualizacaoNcm r = AtualizaTabelaNcmFederal(interacao, dm.cdsTabelaNCM, pastas, op, true);
        if (r.situacao != SituacaoAtualizacaoNcm::Concluida)
            state.SkipWithError("a atualização não foi concluída");
        linhas = dm.cdsTabelaNCM.quantidadeTotal();
    }
    state.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(BM_AtualizacaoFederalCompleta)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();

// The NCM table over the whole federal nomenclature: the federal update's
// composition (reading the JSON included), building the search index, and
// 1,000 searches as the search tab runs them.

#include "tables/atualiza_ncm.h"
#include "tables/busca_ncm.h"
#include "tables/nomenclatura_json.h"
#include "tables/tabela_ncm_instalada.h"

#include <QFile>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

QString nomenclaturaReal()
{
    // The nomenclature file in the source tree's data folder; every benchmark in this file reads
    // this one file.
    return QStringLiteral(QUORVEL_SOURCE_DIR "/data/ncm/Tabela_NCM_Vigente_20251102.json");
}

QByteArray bytesDaNomenclatura()
{
    QFile f(nomenclaturaReal());
    // A file that cannot be opened gives an empty array, so the reading benchmark then parses
    // nothing and reports zero bytes instead of failing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Reading the portal's JSON and turning the descriptions into plain text.
static void BM_LeituraNomenclatura(benchmark::State &state)
{
    const QByteArray dados = bytesDaNomenclatura();
    for (auto _ : state) {
        // A fresh Nomenclatura each iteration, so every pass reads into the same empty state.
        Nomenclatura n;
        benchmark::DoNotOptimize(LeNomenclaturaJson(dados, n));
        benchmark::DoNotOptimize(n.entradas.size());
    }
    // Throughput is reported against the size of the JSON in bytes.
    state.SetBytesProcessed(state.iterations() * dados.size());
}
BENCHMARK(BM_LeituraNomenclatura)->Unit(benchmark::kMillisecond);

// Composition and compaction from an empty table (the installed table).
static void BM_ComposicaoTabelaVazia(benchmark::State &state)
{
    Nomenclatura n;
    // The file is read once, outside the timed loop, so only composition and ordering are
    // measured.
    LeArquivoNomenclaturaJson(nomenclaturaReal(), n);
    for (auto _ : state) {
        // A new empty table each pass, so the composition always starts from no rows.
        LinhasNcm tabela;
        ContadoresNcm c;
        ComporTabelaNcm(tabela, n.entradas, c);
        OrdenaTabelaNcm(tabela);
        benchmark::DoNotOptimize(tabela.size());
    }
}
BENCHMARK(BM_ComposicaoTabelaVazia)->Unit(benchmark::kMillisecond);

// The federal update's work over a table already installed: read, compose,
// compact, order.
static void BM_AtualizacaoSobreTabelaInstalada(benchmark::State &state)
{
    const QByteArray dados = bytesDaNomenclatura();
    const LinhasNcm instalada = construirTabelaInstalada(nomenclaturaReal()).linhas;
    for (auto _ : state) {
        // Copying the installed table each pass makes every iteration start from the same rows;
        // the copy and the JSON reading are timed along with the rest.
        LinhasNcm tabela = instalada;
        Nomenclatura n;
        LeNomenclaturaJson(dados, n);
        ContadoresNcm c;
        ComporTabelaNcm(tabela, n.entradas, c);
        OrdenaTabelaNcm(tabela);
        benchmark::DoNotOptimize(tabela.size());
    }
}
BENCHMARK(BM_AtualizacaoSobreTabelaInstalada)->Unit(benchmark::kMillisecond);

static void BM_ConstrucaoIndice(benchmark::State &state)
{
    const LinhasNcm tabela = construirTabelaInstalada(nomenclaturaReal()).linhas;
    for (auto _ : state) {
        IndiceNcm indice(tabela);
        benchmark::DoNotOptimize(indice.tamanho());
    }
}
BENCHMARK(BM_ConstrucaoIndice)->Unit(benchmark::kMillisecond);

// 1,000 search texts as typed, letter by letter, on both columns.
static void BM_MilBuscas(benchmark::State &state)
{
    const LinhasNcm tabela = construirTabelaInstalada(nomenclaturaReal()).linhas;
    const IndiceNcm indice(tabela);
    const QStringList palavras = {"cerveja", "parafusos", "Máquinas", "açúcar", "TELEFONE", "de peso%tela",
                                  "vidro", "óleo", "automóveis", "calçados"};
    const QStringList codigos = {"8471", "22030000", "0101", "3004", "87", "9403", "6403", "1701"};
    std::vector<std::pair<CampoNcm, QString>> buscas;
    // Each word and code is added as prefixes one letter longer each time. One pass gives 77
    // description texts and 34 code texts, 111 in all. Nine passes give 999, and the tenth stops
    // after its first text, "c", at exactly 1000.
    while (buscas.size() < 1000) {
        for (const QString &p : palavras)
            for (int n = 1; n <= p.size() && buscas.size() < 1000; ++n)
                buscas.push_back({CampoNcm::Descricao, p.left(n)});
        for (const QString &c : codigos)
            for (int n = 1; n <= c.size() && buscas.size() < 1000; ++n)
                buscas.push_back({CampoNcm::Codigo, c.left(n)});
    }
    for (auto _ : state) {
        size_t achados = 0;
        for (const auto &b : buscas)
            achados += AvaliaBuscaNcm(indice, b.first, b.second).linhas.size();
        benchmark::DoNotOptimize(achados);
    }
    state.counters["buscas"] = static_cast<double>(buscas.size());
}
BENCHMARK(BM_MilBuscas)->Unit(benchmark::kMillisecond);



static void BM_UmaBusca(benchmark::State &state, const char *texto, CampoNcm campo)
{
    // Static, so the table and index are built once, before the first case's timed loop, and
    // shared by the five cases below.
    static const LinhasNcm tabela = construirTabelaInstalada(nomenclaturaReal()).linhas;
    static const IndiceNcm indice(tabela);
    const QString t = QString::fromUtf8(texto);
    size_t achados = 0;
    for (auto _ : state) {
        achados = AvaliaBuscaNcm(indice, campo, t).linhas.size();
        benchmark::DoNotOptimize(achados);
    }
    // Every iteration runs the same search, so the last count stands for all of them.
    state.counters["achados"] = static_cast<double>(achados);
}
BENCHMARK_CAPTURE(BM_UmaBusca, letra, "c", CampoNcm::Descricao)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UmaBusca, palavra, "cerveja", CampoNcm::Descricao)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UmaBusca, acento, "açúcar", CampoNcm::Descricao)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UmaBusca, curinga, "de peso%tela", CampoNcm::Descricao)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UmaBusca, codigo, "8471", CampoNcm::Codigo)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// Speed of the in-memory table at the size of the largest stock declaration:
// 100,000 items x 38 fields.
#include "base/arquivo_tabela.h"
#include "base/modulo_dados.h"
#include "base/tabela.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

constexpr int kItens = 100000;

void preencheEstoque(Tabela &t, int itens)
{
    // Field indexes are looked up once, so the row loop works by position.
    const int nr = t.indiceCampo("NR_REGISTRO");
    const int ncm = t.indiceCampo("CD_NCM");
    const int ds = t.indiceCampo("DS_PRODMERC");
    const int un = t.indiceCampo("TP_UNIDADE");
    Tabela::Carga carga(t, itens);
    for (int i = 0; i < itens; ++i) {
        carga.novaLinha();
        carga.defineInteiro(nr, i + 1);
        // NCM codes run from 84710000 to 84719998, since (i * 7919) % 9999 is at most 9998.
        carga.defineTexto(ncm, QString::number(84710000 + (i * 7919) % 9999));
        // 31 shares no factor with 100,000, so (i * 31) % kItens gives each of the 100,000 rows a
        // different number and therefore a different description. For example, item 1 gets 31.
        carga.defineTexto(ds, QStringLiteral("Produto de teste número %1 com descrição").arg((i * 31) % kItens));
        carga.defineTexto(un, QStringLiteral("UN"));
        // From field 6 on, only floating-point fields get a value, (i % 1000) * 1.25 + f; for item
        // 3, field 10 gets 13.75.
        for (int f = 6; f < t.quantidadeCampos(); ++f)
            if (t.campo(f).tipo == TipoCampo::Flutuante)
                carga.defineReal(f, (i % 1000) * 1.25 + f);
    }
}

void BM_CargaRapida(benchmark::State &state)
{
    for (auto _ : state) {
        // A new data module each pass, so every load starts from an empty stock table.
        ModuloDados dm;
        preencheEstoque(dm.cdsDadosEstoque, kItens);
        benchmark::DoNotOptimize(dm.cdsDadosEstoque.quantidade());
    }
    state.SetItemsProcessed(state.iterations() * kItens);
}
BENCHMARK(BM_CargaRapida)->Unit(benchmark::kMillisecond);

// Appending through the edit cycle (insert, set, post) as the text loader does.
void BM_AcrescentaEPosta(benchmark::State &state)
{
    for (auto _ : state) {
        ModuloDados dm;
        Tabela &t = dm.cdsDadosEstoque;
        const int nr = t.indiceCampo("NR_REGISTRO");
        const int ds = t.indiceCampo("DS_PRODMERC");
        const int qt = t.indiceCampo("QT_PRODMERC");
        // Controls are turned off for the whole append loop and turned back on after it, in that
        // order.
        t.desabilitaControles();
        for (int i = 0; i < kItens; ++i) {
            t.acrescenta();
            t.defineInteiro(nr, i + 1);
            t.defineTexto(ds, QStringLiteral("Produto %1").arg(i));
            t.defineReal(qt, i * 0.5);
            t.posta();
        }
        t.habilitaControles();
        benchmark::DoNotOptimize(t.quantidade());
    }
    state.SetItemsProcessed(state.iterations() * kItens);
}
BENCHMARK(BM_AcrescentaEPosta)->Unit(benchmark::kMillisecond);

void BM_OrdenaPorDescricaoSemCaixa(benchmark::State &state)
{
    ModuloDados dm;
    Tabela &t = dm.cdsDadosEstoque;
    preencheEstoque(t, kItens);
    DefinicaoIndice porDescricao{"DS", {"DS_PRODMERC"}, false, true, {}, {}};
    t.adicionaIndice(porDescricao);
    for (auto _ : state) {
        // Switching to DS and then back to NR_REGISTRO order leaves the table as it started, so
        // every pass repeats the same two changes.
        t.defineIndiceAtual("DS");
        t.defineOrdem({"NR_REGISTRO"});
    }
    state.SetItemsProcessed(state.iterations() * kItens);
}
BENCHMARK(BM_OrdenaPorDescricaoSemCaixa)->Unit(benchmark::kMillisecond);

void BM_FiltraContem(benchmark::State &state)
{
    ModuloDados dm;
    Tabela &t = dm.cdsDadosEstoque;
    preencheEstoque(t, kItens);
    for (auto _ : state) {
        // The filter is set and removed within each pass, so each pass starts without a filter.
        t.defineFiltro(Filtro::contem("DS_PRODMERC", "NÚMERO 99"));
        benchmark::DoNotOptimize(t.quantidade());
        t.removeFiltro();
    }
    state.SetItemsProcessed(state.iterations() * kItens);
}
BENCHMARK(BM_FiltraContem)->Unit(benchmark::kMillisecond);

void BM_LocalizaUltimoSemCaixa(benchmark::State &state)
{
    ModuloDados dm;
    Tabela &t = dm.cdsDadosEstoque;
    preencheEstoque(t, kItens);
    // The last row's description, uppercased. Since all descriptions are distinct (see
    // preencheEstoque), only that row can match, and primeiro() starts each case-insensitive
    // search from the first row.
    const QString alvo = t.registro(kItens - 1).texto("DS_PRODMERC").toUpper();
    for (auto _ : state) {
        t.primeiro();
        benchmark::DoNotOptimize(t.localiza("DS_PRODMERC", alvo, OpcaoLocalizacao::SemCaixa));
    }
    state.SetItemsProcessed(state.iterations() * kItens);
}
BENCHMARK(BM_LocalizaUltimoSemCaixa)->Unit(benchmark::kMillisecond);

void BM_ArquivoGravaELe(benchmark::State &state)
{
    ModuloDados dm;
    preencheEstoque(dm.cdsDadosEstoque, kItens);
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("estoque.bin");
    for (auto _ : state) {
        benchmark::DoNotOptimize(GravaArquivoTabela(dm.cdsDadosEstoque, caminho).ok);
        // A new module per pass, so each read fills an empty table; the write and the read are
        // both timed.
        ModuloDados outro;
        benchmark::DoNotOptimize(LeArquivoTabela(outro.cdsDadosEstoque, caminho).ok);
        benchmark::DoNotOptimize(outro.cdsDadosEstoque.quantidade());
    }
    state.SetItemsProcessed(state.iterations() * kItens);
}
BENCHMARK(BM_ArquivoGravaELe)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Checks 100,000 stock items in mode 2 (as at generation) and totals them.
// Items/s is the throughput of RetornaErrosDoRegistroAtualDoEstoque.

#include "stock/regras_item.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace quorvel;

namespace {

constexpr int kItens = 100000;

const QString kValidas =
    QStringLiteral("110|220|111|112|113|114|120|130|141|142|143|150|211|212|213|214|220|230|241|242|243|250|");

struct Cenario
{
    CamposDaFinalidadeMapa campos;
    ConsultaNcmMapa ncm;
    ConsultaFemLista fem;
    PainelDicaMemoria dica;
    QStringList avisos;
    ContextoRegrasItem ctx;
    std::vector<RegistroItemMapa> itens;

    // finaModa "11" makes the TP_VALOR and ST fields visible and fills them; any other value, such
    // as "30" below, gets the VR_UNITARIO and ICMS fields instead.
    explicit Cenario(const QString &finaModa)
    {
        QSet<QString> visiveis = {"NR_REGISTRO", "CD_SPED", "CD_NCM", "CD_EAN13", "DS_PRODMERC", "TP_UNIDADE"};
        const QStringList extra = finaModa == QLatin1String("11")
            ? QStringList{"QT_PRODMERC", "TP_VALOR", "VR_UNITARIO_PMPF", "PC_REDUCAO_BC", "PC_MVA", "VR_BC_ST",
                          "VR_ICMS_ST", "ALQ_ICMS_ST"}
            : QStringList{"QT_PRODMERC", "VR_UNITARIO", "PC_PROP", "ALQ_MEDIA_PONDERADA", "VR_BC_ICMS",
                          "VR_ICMS_INTEGRAL", "VR_ICMS_ESTORNAR"};
        for (const QString &c : extra)
            visiveis.insert(c);
        campos = CamposDaFinalidadeMapa(visiveis);
        // A nomenclature of realistic size.
        for (int i = 0; i < 10000; ++i)
            ncm.adiciona(QStringLiteral("%1").arg(10000000 + i * 7919 % 89999999, 8, 10, QLatin1Char('0')),
                         QStringLiteral("Descrição %1").arg(i));
        // 500 FEM entries with codes 10000 to 28463 in steps of 37; two of every three have "Sim".
        for (int i = 0; i < 500; ++i)
            fem.adiciona({QString::number(10000 + i * 37), i % 3 ? "Sim" : "", 30.0 + i % 20});

        ctx.regime = QStringLiteral("1");
        ctx.finaModa = finaModa;
        ctx.regimeFinaModaValidas = kValidas;
        // The context holds pointers to the members above, so it is only usable while this Cenario
        // exists.
        ctx.campos = &campos;
        ctx.ncm = &ncm;
        ctx.fem = &fem;
        ctx.dica = &dica;
        ctx.avisos = &avisos;

        itens.reserve(kItens);
        for (int i = 0; i < kItens; ++i) {
            RegistroItemMapa r(RegistroItemMapa::camposItemEstoque(), i + 1);
            r.gravaValor("NR_REGISTRO", i + 1);
            r.gravaTexto("CD_SPED", QStringLiteral("SP-%1").arg(i));
            // This uses the same formula as the nomenclature's codes, applied to i % 10000, so
            // every item's CD_NCM is one of the 10,000 registered codes. For i up to 9999, i *
            // 7919 is at most 79,181,081, which is below 89999999, so the modulus never applies.
            // Codes therefore run from 10000000 to 89181081.
            r.gravaTexto("CD_NCM", QStringLiteral("%1").arg(10000000 + (i % 10000) * 7919 % 89999999, 8, 10,
                                                             QLatin1Char('0')));
            r.gravaTexto("CD_EAN13", QStringLiteral("7891234567895"));
            r.gravaTexto("TP_UNIDADE", QStringLiteral("UN"));
            r.gravaTexto("DS_PRODMERC", QStringLiteral("Produto %1").arg(i));
            // Quantity with three decimal digits: item 1234 gets "35,234" (1 + 1234 % 50, then
            // 1234 % 1000 as three digits).
            r.defineNumero("QT_PRODMERC", QStringLiteral("%1,%2").arg(1 + i % 50).arg(i % 1000, 3, 10, QLatin1Char('0')));
            if (finaModa == QLatin1String("11")) {
                r.gravaTexto("TP_VALOR", i % 2 ? "2" : "1");
                r.defineNumero("VR_UNITARIO_PMPF", QStringLiteral("%1,99").arg(1 + i % 300));
                r.defineNumero("ALQ_ICMS_ST", "18");
                // PC_MVA is set only on odd items, the same ones that get TP_VALOR "2".
                if (i % 2)
                    r.defineNumero("PC_MVA", "40");
                r.defineNumero("VR_BC_ST", "999999");
                r.defineNumero("VR_ICMS_ST", "99999");
            } else {
                r.defineNumero("VR_UNITARIO", QStringLiteral("%1,99").arg(1 + i % 300));
                r.defineNumero("ALQ_MEDIA_PONDERADA", "18");
                r.defineNumero("PC_PROP", "50");
                r.defineNumero("VR_BC_ICMS", "999999");
                r.defineNumero("VR_ICMS_INTEGRAL", "99999");
                // Every tenth item (i a multiple of 10) gets 0,01 instead.
                r.defineNumero("VR_ICMS_ESTORNAR", i % 10 ? "99999" : "0,01");
            }
            r.post();
            itens.push_back(std::move(r));
        }
    }
};

void BM_RegrasItemModo2(benchmark::State &state, const char *finaModa)
{
    Cenario c{QString::fromLatin1(finaModa)};
    QStringList erros;
    for (auto _ : state) {
        // Errors are cleared each pass, so the count left after the loop is that of one full pass
        // over the items.
        erros.clear();
        for (RegistroItemMapa &r : c.itens)
            RetornaErrosDoRegistroAtualDoEstoque(2, r, c.ctx, erros);
        benchmark::DoNotOptimize(erros.size());
    }
    state.SetItemsProcessed(state.iterations() * kItens);
    state.counters["linhas"] = erros.size();
}

void BM_TotalizaRegistroDataSet(benchmark::State &state)
{
    Cenario c{QStringLiteral("11")};
    for (auto _ : state) {
        // Fresh totals each pass, so sums never carry over between iterations.
        RegistroItemMapa totais;
        for (const RegistroItemMapa &r : c.itens)
            TotalizaRegistroDataSet(r, totais);
        benchmark::DoNotOptimize(totais.valor("QT_PRODMERC"));
    }
    state.SetItemsProcessed(state.iterations() * kItens);
}

} // namespace

BENCHMARK_CAPTURE(BM_RegrasItemModo2, finalidade11, "11")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegrasItemModo2, finalidade30, "30")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalizaRegistroDataSet)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

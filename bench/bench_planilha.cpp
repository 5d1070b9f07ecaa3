// Spreadsheet export and import of a stock-sized table (20.000 items by 12
// fields): writing the formatted workbook, and reading its used range back.
#include "stock/planilha_escrita.h"
#include "stock/planilha_leitura.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

// Builds a table of the given number of rows by 12 columns: four text, four integer, three decimal
// and one date. For row 7 the decimals are 7,00, 7,25 and 7,50 (i * 25 % 100 written as two
// digits).
ConteudoPlanilha tabela(int linhas)
{
    ConteudoPlanilha c;
    for (int i = 0; i < 4; ++i)
        c.colunas.append({QStringLiteral("DS_TEXTO_%1").arg(i), TipoColunaPlanilha::Texto});
    for (int i = 0; i < 4; ++i)
        c.colunas.append({QStringLiteral("QT_NUMERO_%1").arg(i), TipoColunaPlanilha::Inteiro});
    for (int i = 0; i < 3; ++i)
        c.colunas.append({QStringLiteral("VR_VALOR_%1").arg(i), TipoColunaPlanilha::Decimal});
    c.colunas.append({QStringLiteral("DT_DATA"), TipoColunaPlanilha::Data});
    for (int r = 0; r < linhas; ++r) {
        QStringList l;
        for (int i = 0; i < 4; ++i)
            l.append(QStringLiteral("Produto %1 descrição %2").arg(r).arg(i));
        for (int i = 0; i < 4; ++i)
            l.append(QString::number(r * 7 + i));
        for (int i = 0; i < 3; ++i)
            l.append(QStringLiteral("%1,%2").arg(r).arg(i * 25 % 100, 2, 10, QLatin1Char('0')));
        l.append(QStringLiteral("05/03/2024"));
        c.linhas.append(l);
    }
    return c;
}

void BM_GravaPlanilha(benchmark::State &estado)
{
    QTemporaryDir pasta;
    const ConteudoPlanilha c = tabela(int(estado.range(0)));
    for (auto _ : estado) {
        // Every iteration writes to the same b.xlsx, so each pass overwrites the workbook of the
        // pass before.
        if (!GravaPlanilhaXlsx(pasta.filePath(QStringLiteral("b.xlsx")), c))
            estado.SkipWithError("export failed");
    }
}
BENCHMARK(BM_GravaPlanilha)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LePlanilha(benchmark::State &estado)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("b.xlsx"));
    // The workbook is written once, before timing; a failed write skips the benchmark rather than
    // timing reads of a file that is not there.
    if (!GravaPlanilhaXlsx(caminho, tabela(int(estado.range(0))))) {
        estado.SkipWithError("export failed");
        return;
    }
    for (auto _ : estado) {
        // A new reader each pass, so opening the file is part of every timed read.
        LeitorPlanilha leitor;
        if (!leitor.abre(caminho) || !leitor.lePlanilha(1))
            estado.SkipWithError("read failed");
    }
}
BENCHMARK(BM_LePlanilha)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

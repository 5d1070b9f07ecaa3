// quorvel-cli planilhas: the worksheets of a spreadsheet file.
//
//   planilhas ARQUIVO.xlsx|.xls    the worksheet names, one per line, in
//                                  workbook order (as the stock import lists
//                                  them)

#include "comando.h"

#include "stock/planilha_leitura.h"

using namespace quorvel;
using namespace quorvel::cli;

namespace {

int planilhas(Contexto &ctx)
{
    if (ctx.args.size() != 1 || ctx.args.first().startsWith(QLatin1Char('-')))
        return ctx.uso(QStringLiteral("uso: quorvel-cli planilhas ARQUIVO.xlsx|ARQUIVO.xls"));
    LeitorPlanilha leitor;
    if (!leitor.abre(ctx.args.first()))
        return ctx.erro(leitor.erro());
    for (const QString &nome : leitor.nomesPlanilhas())
        *ctx.out << nome << '\n';
    return SaidaOk;
}

const RegistroComando registroPlanilhas(
    QStringLiteral("planilhas"),
    QStringLiteral("planilhas ARQUIVO.xlsx|.xls      lista as planilhas do arquivo, uma por linha"), planilhas);

} // namespace

// quorvel-cli fem / importar / itens / validar: the FEM table from its
// pipe-separated text, and the stock items of one company of the data folder.
//
//   fem importar ARQUIVO      the FEM table (TabFEM.bin) from its text
//   importar ID ARQUIVO [--planilha N]
//                             a worksheet of a ".xlsx"/".xls" workbook, or a
//                             pipe-separated ".csv"/".txt" file, replaces the
//                             company's items, as the user import does (the
//                             question about the items in the grid is
//                             answered by --sim); prints "Itens: N". Exit 1
//                             when the file is refused, 3 when it cannot be
//                             read or the stock file cannot be saved.
//   itens ID                  the company's stored items in the stock text
//                             format: the header, then one line per item
//   validar ID                every item checked as generation checks it;
//                             prints the report (two heading lines, then the
//                             error lines); exit 1 when there is any error

#include "comando.h"
#include "fases.h"
#include "sessao_cli.h"


#include "session/ligacoes.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "stock/arquivo_estoque.h"
#include "stock/importacao_planilha.h"
#include "stock/importacao_texto.h"
#include "tables/tabela_fem.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel::cli {

namespace {

int femImportar(Contexto &ctx)
{
    if (ctx.args.size() != 2 || ctx.args.at(0) != QLatin1String("importar"))
        return ctx.uso(QStringLiteral("uso: quorvel-cli fem importar ARQUIVO"));
    const QString arquivo = QFileInfo(ctx.args.at(1)).absoluteFilePath();
    if (!QFileInfo(arquivo).isFile())
        return ctx.erro(QStringLiteral("arquivo não encontrado: ") + QDir::toNativeSeparators(arquivo));
    const Pastas pastas = PastasDoContexto(ctx);
    ModuloDados dm;
    const ResultadoImportacaoFEM r = ImportaTabFEMbin(dm, pastas, *ctx.interacao, arquivo);
    if (!r.ok) {
        // A text that yields no rows or holds an unreadable value is invalid;
        // anything else (reading, writing) could not be done.
        return ctx.erro(QStringLiteral("a tabela FEM não foi gerada"),
                        r.conteudoInvalido ? SaidaInvalido : SaidaFalha);
    }
    *ctx.out << "Registros: " << r.linhas << Qt::endl;
    for (const QString &a : r.arquivosGravados)
        *ctx.out << QDir::toNativeSeparators(a) << Qt::endl;
    return SaidaOk;
}

// A workbook's worksheet into the company's items, as the spreadsheet page
// imports it. Without --planilha a workbook of several worksheets is listed
// and nothing is imported (exit 2: choose one).
int importarPlanilha(Contexto &ctx, const QString &id, const QString &arquivo, int numeroPlanilha)
{
    int codigo = SaidaOk;
    const auto s = AbreEmpresa(ctx, id, false, codigo);
    if (!s)
        return codigo;
    const ResultadoImportacaoPlanilha r =
        ImportaPlanilhaParaEstoque(AmbienteEstoqueDaSessao(*s), arquivo, numeroPlanilha);
    using R = ResultadoImportacaoPlanilha;
    switch (r.situacao) {
    case R::Importada:
        if (!r.gravada)
            return ctx.erro(QStringLiteral("os itens foram importados, mas o arquivo de estoque não foi gravado"));
        *ctx.out << "Itens: " << r.itens << Qt::endl;
        return SaidaOk;
    case R::AguardaEscolha:
    case R::PlanilhaNaoSelecionada:
        for (int i = 0; i < r.planilhas.size(); ++i)
            *ctx.err << (i + 1) << ": " << r.planilhas.at(i) << Qt::endl;
        return ctx.uso(QStringLiteral("escolha a planilha com --planilha N"));
    case R::ErrosNasCelulas:
        for (const QString &linha : r.linhasTexto)
            *ctx.out << linha << '\n';
        ctx.out->flush();
        return ctx.erro(QStringLiteral("a planilha tem células inválidas; nada foi importado"), SaidaInvalido);
    case R::CabecalhoRecusado:
    case R::ColunasRecusadas:
    case R::SemDados:
    case R::GrandeDemais:
    case R::ExtensaoCsv:
    case R::ExtensaoInvalida:
        return ctx.erro(QStringLiteral("a planilha foi recusada"), SaidaInvalido);
    case R::NadaFeito:
        return ctx.erro(QStringLiteral("importação não realizada (use --sim para substituir os itens atuais)"),
                        SaidaInvalido);
    default:
        return ctx.erro(QStringLiteral("a planilha não pôde ser importada"));
    }
}

int importar(Contexto &ctx)
{
    int numeroPlanilha = 0;
    const int iPlanilha = int(ctx.args.indexOf(QStringLiteral("--planilha")));
    if (iPlanilha >= 0) {
        bool ok = false;
        numeroPlanilha = iPlanilha + 1 < ctx.args.size() ? ctx.args.at(iPlanilha + 1).toInt(&ok) : 0;
        if (!ok || numeroPlanilha <= 0)
            return ctx.uso(QStringLiteral("--planilha exige o número da planilha (1 = a primeira)"));
        ctx.args.remove(iPlanilha, 2);
    }
    if (ctx.args.size() != 2)
        return ctx.uso(QStringLiteral("uso: quorvel-cli importar ID ARQUIVO [--planilha N] [--sim]"));
    const QString arquivo = QFileInfo(ctx.args.at(1)).absoluteFilePath();
    const QString extensao = QFileInfo(arquivo).suffix().toLower();
    if (LeIdEmpresa(ctx.args.at(0)) <= 0)
        return ctx.uso(QStringLiteral("ID inválido: ") + ctx.args.at(0));
    if (!QFileInfo(arquivo).isFile())
        return ctx.erro(QStringLiteral("arquivo não encontrado: ") + QDir::toNativeSeparators(arquivo));
    if (extensao == QLatin1String("xlsx") || extensao == QLatin1String("xls"))
        return importarPlanilha(ctx, ctx.args.at(0), arquivo, numeroPlanilha);
    if (numeroPlanilha > 0)
        return ctx.uso(QStringLiteral("--planilha vale só para planilhas (.xlsx, .xls)"));

    int codigo = SaidaOk;
    const auto s = AbreEmpresa(ctx, ctx.args.at(0), false, codigo);
    if (!s)
        return codigo;
    const ResultadoImportacaoTexto r = ImportaArquivoCSVTXT(AmbienteEstoqueDaSessao(*s), arquivo);
    switch (r.situacao) {
    case ResultadoImportacaoTexto::Importado:
        if (!r.gravado)
            return ctx.erro(QStringLiteral("os itens foram importados, mas o arquivo de estoque não foi gravado"));
        *ctx.out << "Itens: " << r.itens << Qt::endl;
        return SaidaOk;
    case ResultadoImportacaoTexto::Desistiu:
        return ctx.erro(QStringLiteral("importação não realizada (use --sim para substituir os itens atuais)"),
                        SaidaInvalido);
    case ResultadoImportacaoTexto::Ilegivel: return ctx.erro(QStringLiteral("arquivo ilegível"));
    default: return ctx.erro(QStringLiteral("o arquivo foi recusado"), SaidaInvalido);
    }
}

int itens(Contexto &ctx)
{
    if (ctx.args.size() != 1)
        return ctx.uso(QStringLiteral("uso: quorvel-cli itens ID"));
    int codigo = SaidaOk;
    const auto s = AbreEmpresa(ctx, ctx.args.at(0), false, codigo);
    if (!s)
        return codigo;
    for (const QString &linha : LinhasDadosComoCSV(s->dm.cdsDadosEstoque, true))
        *ctx.out << linha << '\n';
    ctx.out->flush();
    return SaidaOk;
}

int validar(Contexto &ctx)
{
    if (ctx.args.size() != 1)
        return ctx.uso(QStringLiteral("uso: quorvel-cli validar ID"));
    int codigo = SaidaOk;
    const auto s = AbreEmpresa(ctx, ctx.args.at(0), true, codigo);
    if (!s)
        return codigo;
    marcaFase("abertura");
    const ResultadoValidacaoEstoque r = ValidaEstoqueDaSessao(*s);
    marcaFase("verificacao");
    for (const QString &linha : s->slErros)
        *ctx.out << linha << '\n';
    ctx.out->flush();
    for (const QString &aviso : s->slErrosDescNCM)
        *ctx.err << aviso << Qt::endl;
    if (r.cancelado)
        return SaidaFalha;
    return s->slErros.size() > 2 ? SaidaInvalido : SaidaOk;
}

const RegistroComando registroFem(QStringLiteral("fem"),
                                  QStringLiteral("fem importar ARQUIVO            gera a tabela FEM (TabFEM.bin) "
                                                 "a partir do texto separado por |"),
                                  femImportar);
const RegistroComando registroImportar(
    QStringLiteral("importar"),
    QStringLiteral("importar ID ARQUIVO              importa os itens de estoque da empresa (.csv/.txt separado por |, .xlsx/.xls com --planilha N)"),
    importar);
const RegistroComando registroItens(QStringLiteral("itens"),
                                    QStringLiteral("itens ID                         itens de estoque gravados da empresa"),
                                    itens);
const RegistroComando registroValidar(
    QStringLiteral("validar"),
    QStringLiteral("validar ID                       valida todos os itens de estoque da empresa"), validar);

} // namespace

} // namespace quorvel::cli

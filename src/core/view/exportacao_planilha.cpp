/*
 * Builds a spreadsheet of typed cells from a Tabela's visible fields and hands it to an
 * EscritorPlanilha. PreencheCelulaExcel turns one field's text into a cell according to the field
 * type, and MontaPlanilhaExportacao converts the whole table at once. ExportaParaExcelFormatado
 * does the same with confirmation, progress and cancellation through Interacao. It then restores
 * the table's position and controls, and only after that calls the writer.
 */
#include "view/exportacao_planilha.h"

#include "base/interacao.h"
#include "util/decimal.h"
#include "util/formato_numero.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace quorvel {

namespace {

bool somenteDigitosEBrancos(const QString &t)
{
    for (QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char(' ')))
            return false;
    return true;
}

// With no rows the share is 100. For example, 250 of 1000 gives p = 25 before formatting.
QString percentual(qint64 feitos, qint64 total)
{
    const double p = total > 0 ? 100.0 * double(feitos) / double(total) : 100.0;
    return FormatFloat(QStringLiteral("#,##0.00%"), p);
}

} // namespace

CelulaPlanilha PreencheCelulaExcel(TipoCampo tipo, const QString &textoValor)
{
    CelulaPlanilha c;
    // Empty text marks the cell Limpar, which ConteudoDaExportacao writes as empty and ignores
    // when choosing the column type.
    if (textoValor.isEmpty()) {
        c.acaoFormato = CelulaPlanilha::Formato::Limpar;
        return c;
    }
    switch (tipo) {
    case TipoCampo::Texto:
        c.acaoFormato = CelulaPlanilha::Formato::Definir;
        c.formato = FormatoCelulaTexto;
        c.valor = textoValor;
        break;
    case TipoCampo::Inteiro: {
        c.acaoFormato = CelulaPlanilha::Formato::Definir;
        c.formato = FormatoCelulaInteiro;
        // Integer text is parsed with a comma decimal separator and rounded, so "12,6" becomes 13.
        // Unparsable text becomes 0.
        const std::optional<Decimal> d = Decimal::deTexto(QStringView(textoValor), QLatin1Char(','));
        c.valor = qint64(d ? qRound64(d->paraDouble()) : 0);
        break;
    }
    case TipoCampo::Flutuante:
        c.acaoFormato = CelulaPlanilha::Formato::Definir;
        c.formato = FormatoCelulaDecimal;
        c.valor = RetornaConverteValorValido(textoValor);
        break;
    case TipoCampo::Data:
        // Date and date-time cells set no format, so their column type comes from the value's
        // QDate or QDateTime type. Text that does not parse gives an invalid value, which is
        // written as empty.
        c.valor = QDate::fromString(textoValor.trimmed(), QStringLiteral("dd/MM/yyyy"));
        break;
    case TipoCampo::DataHora: {
        const QString t = textoValor.trimmed();
        QDateTime d = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        // A date-time field holding only a date falls back to midnight of that date.
        if (!d.isValid())
            d = QDateTime(QDate::fromString(t, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        c.valor = d;
        break;
    }
    default:
        // Texts of only digits and spaces longer than 11 characters are wrapped in single quotes.
        // Shorter ones, and texts with any other character, are kept as they are.
        c.valor = somenteDigitosEBrancos(textoValor) && textoValor.size() > 11
                      ? QLatin1Char('\'') + textoValor + QLatin1Char('\'')
                      : textoValor;
        break;
    }
    return c;
}

PlanilhaExportacao MontaPlanilhaExportacao(const Tabela &tabela)
{
    PlanilhaExportacao p;
    QVector<int> campos;
    // Only visible fields become columns, in field order. Titles and cells use the same campos
    // list, so they line up.
    for (int i = 0; i < tabela.quantidadeCampos(); ++i) {
        if (!tabela.campo(i).visivel)
            continue;
        campos << i;
        p.titulos << tabela.campo(i).rotuloOuNome();
    }
    p.linhas.reserve(tabela.quantidade());
    for (int l = 0; l < tabela.quantidade(); ++l) {
        const Registro r = tabela.registro(l);
        QVector<CelulaPlanilha> linha;
        linha.reserve(campos.size());
        for (int i : campos)
            linha << PreencheCelulaExcel(tabela.campo(i).tipo, r.texto(i));
        p.linhas << linha;
    }
    return p;
}

ResultadoExportacaoPlanilha ExportaParaExcelFormatado(Tabela &tabela, Interacao &interacao,
                                                      const EscritorPlanilha &escritor)
{
    TarefaLonga tarefa(interacao);
    const QString titulo = QStringLiteral("Exportação para Excel");
    const int total = tabela.quantidade();
    // Over 1000 rows the user is asked first, with No as the default button. Declining returns
    // before any status or table change.
    if (total > 1000
        && !interacao.confirma(QString::number(total) + QStringLiteral(" registros retornados") + QStringLiteral("\n\n")
                                   + QStringLiteral("Exportar diretamente para um formato Excel é um pouco mais "
                                                    "demorado que para formatos simples de texto (.txt/.csv).")
                                   + QStringLiteral("\n\n") + QStringLiteral("Prosseguir mesmo assim?"),
                               titulo, Botao::Nao))
        return ResultadoExportacaoPlanilha::NaoConfirmada;

    interacao.status(QStringLiteral("Exportando dados para planilha Excel..."));
    // An empty writer is reported as an incompatible version and ends the export.
    if (!escritor) {
        interacao.mensagem(QStringLiteral("Versão do MS-Excel incompatível"), QString(), TipoMensagem::Erro);
        interacao.status(QString());
        return ResultadoExportacaoPlanilha::Indisponivel;
    }

    PlanilhaExportacao p;
    QVector<int> campos;
    for (int i = 0; i < tabela.quantidadeCampos(); ++i) {
        if (!tabela.campo(i).visivel)
            continue;
        campos << i;
        p.titulos << tabela.campo(i).rotuloOuNome();
    }
    // The table position is saved and its controls disabled while rows are read. Both are restored
    // after the loop, whether it finished or was cancelled.
    const Marcador marcador = tabela.marcador();
    tabela.desabilitaControles();
    bool cancelado = false;
    bool pedidoAnterior = false;
    int feitos = 0;
    p.linhas.reserve(total);
    for (int l = 0; l < total && !cancelado; ++l) {
        const Registro r = tabela.registro(l);
        QVector<CelulaPlanilha> linha;
        linha.reserve(campos.size());
        for (int i : campos)
            linha << PreencheCelulaExcel(tabela.campo(i).tipo, r.texto(i));
        p.linhas << linha;
        feitos = l + 1;
        interacao.progresso(feitos, total);
        // Confirmation is asked only when a cancel request first appears, not on every row while
        // it stays pending. Declining lets the loop go on.
        const bool pedido = interacao.cancelamentoPedido();
        if (pedido && !pedidoAnterior)
            cancelado = interacao.confirma(QStringLiteral("Confirma cancelamento desta exportação?"), titulo,
                                           Botao::Nao);
        pedidoAnterior = pedido;
    }
    tabela.habilitaControles();
    if (marcador >= 0)
        tabela.vaiParaMarcador(marcador);

    // A cancelled export is never written. The message gives the share read, for example 25 for
    // 250 of 1000 rows.
    ResultadoExportacaoPlanilha r = ResultadoExportacaoPlanilha::Gravada;
    if (cancelado) {
        interacao.mensagem(QStringLiteral("Exportação cancelada pelo usuário com ") + percentual(feitos, total)
                           + QStringLiteral(" do conteúdo total"));
        r = ResultadoExportacaoPlanilha::Cancelada;
    } else {
        QString erro;
        if (!escritor(p, erro)) {
            interacao.mensagem(QStringLiteral("Erro detectado durante a conversão da consulta para o MS-Excel"),
                               QString(), TipoMensagem::Erro);
            r = ResultadoExportacaoPlanilha::Falha;
        }
    }
    // Status and progress are reset on every path that passes the writer check.
    interacao.status(QStringLiteral("Concluído"));
    interacao.progresso(0, 0);
    return r;
}

} // namespace quorvel

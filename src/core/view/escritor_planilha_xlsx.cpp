/*
 * Converts a PlanilhaExportacao of typed cells into the all-text ConteudoPlanilha that
 * GravaPlanilhaXlsx writes, and wraps that in an EscritorPlanilha callback. Each column's type
 * comes from the first cell in it that is not marked Limpar. Each cell is then turned into text.
 */
#include "view/escritor_planilha_xlsx.h"

#include "stock/arquivo_estoque.h"

#include <QDate>
#include <QDateTime>

namespace quorvel {

namespace {

// An explicit format decides the type, and a Definir cell with a format other than integer or
// decimal counts as Texto. Otherwise a QDate or QDateTime value marks a date or date-time column,
// and anything else is Outro.
TipoColunaPlanilha tipoDaCelula(const CelulaPlanilha &c)
{
    if (c.acaoFormato == CelulaPlanilha::Formato::Definir) {
        if (c.formato == FormatoCelulaInteiro)
            return TipoColunaPlanilha::Inteiro;
        if (c.formato == FormatoCelulaDecimal)
            return TipoColunaPlanilha::Decimal;
        return TipoColunaPlanilha::Texto;
    }
    if (c.valor.metaType().id() == QMetaType::QDate)
        return TipoColunaPlanilha::Data;
    if (c.valor.metaType().id() == QMetaType::QDateTime)
        return TipoColunaPlanilha::DataHora;
    return TipoColunaPlanilha::Outro;
}

QString textoDaCelula(const CelulaPlanilha &c)
{
    // Invalid values and Limpar cells become empty text.
    if (!c.valor.isValid() || c.acaoFormato == CelulaPlanilha::Formato::Limpar)
        return QString();
    // Integers print as plain digits, dates as "dd/MM/yyyy" and date-times as "dd/MM/yyyy
    // hh:mm:ss". Other types use QVariant's own text.
    switch (c.valor.metaType().id()) {
    case QMetaType::Double:
        return TextoNumeroGeral(c.valor.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(c.valor.toLongLong());
    case QMetaType::QDate: {
        const QDate d = c.valor.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case QMetaType::QDateTime: {
        const QDateTime d = c.valor.toDateTime();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
    }
    default:
        return c.valor.toString();
    }
}

} // namespace

ConteudoPlanilha ConteudoDaExportacao(const PlanilhaExportacao &planilha)
{
    ConteudoPlanilha conteudo;
    conteudo.nomePlanilha = planilha.nomeAba;
    const int colunas = int(planilha.titulos.size());
    for (int c = 0; c < colunas; ++c) {
        ColunaPlanilha coluna;
        coluna.titulo = planilha.titulos.at(c);
        coluna.tipo = TipoColunaPlanilha::Outro;
        for (const QVector<CelulaPlanilha> &linha : planilha.linhas) {
            // The first qualifying row decides and later rows are not checked. A column keeps
            // Outro when every row is too short or marked Limpar.
            if (c < linha.size() && linha.at(c).acaoFormato != CelulaPlanilha::Formato::Limpar) {
                coluna.tipo = tipoDaCelula(linha.at(c));
                break;
            }
        }
        conteudo.colunas << coluna;
    }
    conteudo.linhas.reserve(planilha.linhas.size());
    for (const QVector<CelulaPlanilha> &linha : planilha.linhas) {
        QStringList textos;
        textos.reserve(colunas);
        for (int c = 0; c < colunas; ++c)
            textos << (c < linha.size() ? textoDaCelula(linha.at(c)) : QString());
        conteudo.linhas << textos;
    }
    return conteudo;
}

EscritorPlanilha EscritorArquivoXlsx(const QString &caminho, QString *ultimoErro)
{
    // caminho is captured by value and ultimoErro as a pointer, so the string it points to must
    // outlive the callback. An empty error from the writer is replaced with a generic reason, so a
    // failure always carries text.
    return [caminho, ultimoErro](const PlanilhaExportacao &planilha, QString &erro) {
        const ResultadoGravacaoPlanilha r = GravaPlanilhaXlsx(caminho, ConteudoDaExportacao(planilha));
        if (r)
            return true;
        erro = r.erro;
        if (erro.isEmpty())
            erro = QStringLiteral("gravação da planilha interrompida");
        if (ultimoErro)
            *ultimoErro = erro;
        return false;
    };
}

} // namespace quorvel

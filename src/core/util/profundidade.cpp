/*
 * Enforces the nesting limit on XML and JSON without recursion: each function keeps a plain
 * counter of open elements or brackets and stops at the first level past the limit.
 * VerificaProfundidadeXml and ProfundidadeExcedidaJson scan raw bytes before any real parse.
 * LeTextoElementoXml works inside a parse already under way and reports through the reader's own
 * error. All of them share the refusal text from MensagemProfundidadeExcedida.
 */
#include "util/profundidade.h"

namespace quorvel {

QString MensagemProfundidadeExcedida(int maxima)
{
    return QStringLiteral("Documento recusado: elementos aninhados em excesso (mais de ") + QString::number(maxima)
           + QLatin1Char(')');
}

QString LeTextoElementoXml(QXmlStreamReader &xml, int profundidade, int maxima)
{
    QString texto;
    int abertos = 1; // the element itself
    while (abertos > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++abertos;
            // A child's depth is profundidade + abertos - 1. For example, at profundidade 64 with
            // maxima 64, the first child makes abertos 2 and depth 65, which is refused.
            if (profundidade + abertos - 1 > maxima) {
                // Raising the error ends the reader, so the caller sees a CustomError, which
                // DescricaoErroXml shows unchanged.
                xml.raiseError(MensagemProfundidadeExcedida(maxima));
                return texto;
            }
            break;
        case QXmlStreamReader::EndElement:
            --abertos;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // Text and entity-reference tokens at any depth are gathered; comments and processing
            // instructions fall to the default case and are skipped.
            texto += xml.text();
            break;
        default:
            break;
        }
    }
    return texto;
}

std::optional<QString> VerificaProfundidadeXml(const QByteArray &dados, int maxima)
{
    QXmlStreamReader xml(dados);
    // Only the element structure is counted here, so names are not resolved against namespaces.
    xml.setNamespaceProcessing(false);
    int profundidade = 0;
    // A parse error makes atEnd true, so a malformed document ends the loop with nullopt and is
    // left to its real parser.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (++profundidade > maxima)
                return MensagemProfundidadeExcedida(maxima) + QStringLiteral(" (linha ")
                       + QString::number(xml.lineNumber()) + QStringLiteral(", coluna ")
                       + QString::number(xml.columnNumber()) + QLatin1Char(')');
        } else if (t == QXmlStreamReader::EndElement) {
            --profundidade;
        }
    }
    return std::nullopt;
}

std::optional<qint64> ProfundidadeExcedidaJson(const QByteArray &dados, int maxima)
{
    int profundidade = 0;
    bool emTexto = false;
    bool escape = false;
    // Quote state is tracked so that brackets inside strings are skipped, and a backslash skips
    // the next byte so an escaped quote does not end the string. Unmatched closers never take the
    // counter below zero. For example, with maxima 2, "[[[" returns offset 2.
    for (qsizetype i = 0; i < dados.size(); ++i) {
        const char c = dados.at(i);
        if (emTexto) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                emTexto = false;
            continue;
        }
        if (c == '"') {
            emTexto = true;
        } else if (c == '[' || c == '{') {
            if (++profundidade > maxima)
                return qint64(i);
        } else if ((c == ']' || c == '}') && profundidade > 0) {
            --profundidade;
        }
    }
    return std::nullopt;
}

} // namespace quorvel

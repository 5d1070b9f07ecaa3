#pragma once

// Safe reading and small in-place edits of declaration and cancellation
// documents.
//
// Every document is parsed with a streaming reader that resolves no external
// entity and loads no outside file: a document type declaration (<!DOCTYPE,
// and with it any <!ENTITY) is refused before any content is read. The size
// of the file and the nesting depth are bounded, so a hostile document cannot
// exhaust memory. The item elements (`dados`/`registro`) are parsed for
// well-formedness but not kept, so a document of tens of thousands of items
// is read in bounded memory.

#include "media/compressao.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quorvel {

// A document that is not well-formed or is refused. `mensagem()` is the
// parser's message (Portuguese where the program words it), with the line
// and column.
class ErroDocumentoXml : public std::runtime_error
{
public:
    explicit ErroDocumentoXml(const QString &mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem)
    {
    }
    const QString &mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The most of one element's text DocumentoXmlLido keeps (characters).
inline constexpr qsizetype LimiteTextoElemento = 1024 * 1024;

struct LimitesXml
{
    qint64 tamanhoMaximo = LimiteDescompressaoPadrao; // bytes of the file
    int profundidadeMaxima = 64;                     // nested elements
};

// The texts of a document, looked up by path below the document element
// ("cabecalho/protocolo/numero"). Like the DOM lookups the program always
// used, an element that is absent reads as an empty text. When a path occurs
// more than once, the first occurrence counts. Only the text directly inside
// an element is kept (character data and CDATA sections, references
// resolved), as the document gives it, up to LimiteTextoElemento characters.
class DocumentoXmlLido
{
public:
    QString texto(const QString &caminho) const { return m_textos.value(caminho); }
    bool existe(const QString &caminho) const { return m_textos.contains(caminho); }
    // Name of the document element.
    const QString &raiz() const { return m_raiz; }
    // Element children of `dados` (the items included).
    int filhosDeDados() const { return m_filhosDados; }

private:
    friend DocumentoXmlLido LeDocumentoXmlDeDados(const QByteArray &, const LimitesXml &);
    friend DocumentoXmlLido LeDocumentoXml(const QString &, const LimitesXml &);
    QHash<QString, QString> m_textos;
    QString m_raiz;
    int m_filhosDados = 0;
};

// Reads a document file. Throws ErroDocumentoXml when it is not well-formed,
// declares a document type, is too deep or too large, and ErroMidia when the
// file cannot be read.
DocumentoXmlLido LeDocumentoXml(const QString &caminho, const LimitesXml &limites = {});
DocumentoXmlLido LeDocumentoXmlDeDados(const QByteArray &dados, const LimitesXml &limites = {});

// Checks that `dados` is a well-formed document under the same rules.
// Throws ErroDocumentoXml.
void ValidaDocumentoXml(const QByteArray &dados, const LimitesXml &limites = {});

// The document with `cabecalho`/`verificador_integridade` holding `valor`,
// when that element is absent (it is then added as the last child of
// `cabecalho`) or empty (its text is set). Only those bytes change; the rest
// of the file stays as it was. Returns nothing when the element already has a
// text, or when the document has no `cabecalho`. Throws ErroDocumentoXml.
std::optional<QByteArray> ComVerificadorIntegridade(const QByteArray &documento, const QString &valor,
                                                    const LimitesXml &limites = {});

// Text for an element written without CDATA: "&", "<", ">" and quotes
// become references, and every character that ISO-8859-1 cannot hold becomes
// a numeric character reference ("€" -> "&#8364;"), so the text survives the
// single-byte encoding.
QString EscapaTextoXml(const QString &texto);

// A CDATA section holding `texto` exactly: a "]]>" inside it is split across
// two sections, and characters ISO-8859-1 cannot hold are written as
// character references between sections.
QString SecaoCDATA(const QString &texto);

// ISO-8859-1 bytes of a text whose characters all fit (after EscapaTextoXml /
// SecaoCDATA); any other character is written as a character reference.
QByteArray CodificaLatin1Xml(const QString &texto);

} // namespace quorvel

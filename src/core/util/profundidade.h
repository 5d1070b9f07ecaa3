#pragma once

// Nesting limits shared by every reader of outside XML and JSON.
//
// No reader follows a document's nesting with recursion: a deeply nested
// file would otherwise exhaust the stack (a few hundred thousand levels fit
// in a small file). Elements (XML) and arrays and objects (JSON) nested more
// than ProfundidadeMaximaDocumento deep are refused with a message.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <optional>

namespace quorvel {

inline constexpr int ProfundidadeMaximaDocumento = 64;

// The refusal text for a document nested beyond `maxima` levels.
QString MensagemProfundidadeExcedida(int maxima = ProfundidadeMaximaDocumento);

// The text inside the element the reader is on (its start tag), child
// elements' text included, up to its end tag: what
// readElementText(IncludeChildElements) gives, without recursion. The
// element stands at `profundidade` (the document element is 1); an element
// inside it deeper than `maxima` raises an error on the reader (with
// MensagemProfundidadeExcedida) and the text read so far is returned.
QString LeTextoElementoXml(QXmlStreamReader &xml, int profundidade, int maxima = ProfundidadeMaximaDocumento);

// Walks an XML document only to measure its nesting. The refusal message
// with line and column when an element lies deeper than `maxima`; nothing
// when the document keeps within it (a document that is not well-formed is
// left to its own parser to report).
std::optional<QString> VerificaProfundidadeXml(const QByteArray &dados, int maxima = ProfundidadeMaximaDocumento);

// The same for a JSON text: the byte offset of the first array or object
// nested deeper than `maxima` (brackets inside strings do not count);
// nothing when the text keeps within it.
std::optional<qint64> ProfundidadeExcedidaJson(const QByteArray &dados, int maxima = ProfundidadeMaximaDocumento);

} // namespace quorvel

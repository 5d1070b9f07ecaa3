#pragma once

// The declaration document held in a media file, as the viewer reads it.
//
// A ".zib" media file is decompressed in memory (refused beyond the size
// limit); any other file is taken as the document itself. Documents declare
// ISO-8859-1 and are written in the Windows single-byte code page, so a
// document declaring ISO-8859-1, Latin-1 or Windows-1252 is read as
// Windows-1252 (the euro sign and the typographic quotes survive); one
// declaring UTF-8, or nothing, is read as UTF-8.

#include "media/compressao.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quorvel {

// The document's bytes. Throws ErroMidia when the file is missing or
// unreadable, or when a media file is damaged or unpacks beyond `limite`.
QByteArray LeDocumentoDaMidia(const QString &caminho, qint64 limite = LimiteDescompressaoPadrao);

// The encoding named by the XML declaration at the start of the document,
// lower-cased ("iso-8859-1"); empty when there is none.
QString CodificacaoDeclarada(const QByteArray &documento);

// Whether the declared encoding is one of the single-byte Latin family read
// as Windows-1252 ("iso-8859-1", "latin1", "windows-1252", ...).
bool CodificacaoLatina(const QString &codificacao);

// The document as text, decoded by its declaration (see above).
QString TextoDoDocumento(const QByteArray &documento);

// The same text handed to `escreve` piece by piece (about 1 MiB each), so the
// whole document is never held as text at once.
void TextoDoDocumentoEmPartes(const QByteArray &documento, const std::function<void(const QString &)> &escreve);

} // namespace quorvel

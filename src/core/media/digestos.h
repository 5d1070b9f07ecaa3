#pragma once

#include "media/erro_midia.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

// Digests that seal and identify documents. Files are read in blocks, so any
// size is hashed in bounded memory. Reading failures throw ErroMidia.

// Integrity digest: SHA-1 of the file's bytes, 40 upper-case hexadecimal
// digits (the text of cabecalho/verificador_integridade).
QString GeraSHA1Arquivo(const QString &caminho);

// MD5 of the file's bytes, 32 upper-case hexadecimal digits.
QString GeraMD5Arquivo(const QString &caminho);

// Send-time digest: the same MD5 of the file's bytes written with lower-case
// letters, given to a document that reaches the sending without an integrity
// digest.
QString GeraMD5ArquivoEnvio(const QString &caminho);

// MD5 of a text encoded in the single-byte code page (Windows-1252), 32
// upper-case hexadecimal digits (printed on the protocol report). Characters
// the code page cannot hold count as "?".
QString GeraMD5Texto(const QString &texto);

} // namespace quorvel

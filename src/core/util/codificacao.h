#pragma once

// Text encodings of the files the program writes and reads.
//
// Texts written for the user (company file, stock text files, exports, the
// settings file) are Windows-1252 with CR LF line ends. Reading accepts both
// UTF-8 and Windows-1252, so accented texts survive a round trip through any
// editor. The codec is written here by hand: 0x00-0x7F and 0xA0-0xFF are the
// same code points, and 0x80-0x9F come from a 32-entry table. The five bytes
// Windows leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// control of the same value, both ways, so any byte sequence round-trips.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel {

// Decodes Windows-1252 bytes. Never fails.
QString decodificaWindows1252(const QByteArray &bytes);

// Encodes to Windows-1252. A character with no Windows-1252 byte becomes '?'
// and, when `tudoRepresentavel` is given, sets it to false (true otherwise).
QByteArray codificaWindows1252(const QString &texto, bool *tudoRepresentavel = nullptr);

// True if the text has a Windows-1252 byte for every character.
bool representavelEmWindows1252(const QString &texto);

// True if the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). Plain ASCII is valid UTF-8.
bool ehUtf8Valido(const QByteArray &bytes);

// The text of a file: a leading UTF-8 byte order mark is dropped; the rest is
// read as UTF-8 when it is valid UTF-8, otherwise as Windows-1252.
QString decodificaTexto(const QByteArray &bytes);

// Lines of a text, split at CR LF, LF or a lone CR. A final line break does
// not give an extra empty line.
QStringList divideLinhas(QStringView texto);

// Each line followed by CR LF, encoded as Windows-1252 (see
// codificaWindows1252 for `tudoRepresentavel`).
QByteArray codificaLinhasWindows1252(const QStringList &linhas, bool *tudoRepresentavel = nullptr);

} // namespace quorvel

#pragma once

#include "media/erro_midia.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

// The media file (".zib") is the complete document compressed as one zlib
// stream (RFC 1950) at level 9, window bits 15, memory level 8, default
// strategy: exactly what a standard zlib compressor produces with those
// settings, starting with the bytes 0x78 0xDA. Nothing else is added.

// Largest document a media file may unpack to. A hostile or damaged file that
// inflates beyond this is refused instead of filling the disk or the memory.
// A document takes about 700 bytes per item: 128 MiB holds some 190,000
// items, thirty times the 6,000 the viewer already calls large, and keeps
// the viewer under 1 GB of memory.
inline constexpr qint64 LimiteDescompressaoPadrao = qint64(128) * 1024 * 1024;

// Compresses the file `origem` into the media file `destino`, creating or
// replacing it. Reads and writes in blocks (bounded memory). The destination
// is written atomically: on any failure it is left as it was.
// Throws ErroMidia (missing or unreadable source, destination not writable,
// disk full).
void Comprimir(const QString &origem, const QString &destino);

// Decompresses the media file `midia` into `destino`, creating or replacing
// it, atomically. Throws ErroMidia when the media file is missing, is not a
// zlib stream, is truncated or corrupt, or unpacks to more than `limite`
// bytes; the destination is then left as it was.
void Descomprimir(const QString &midia, const QString &destino,
                  qint64 limite = LimiteDescompressaoPadrao);

// The same in memory.
QByteArray ComprimirDados(const QByteArray &dados);
QByteArray DescomprimirDados(const QByteArray &midia, qint64 limite = LimiteDescompressaoPadrao);

} // namespace quorvel

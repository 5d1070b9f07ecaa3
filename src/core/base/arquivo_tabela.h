#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel {

class Tabela;

// The binary table file: the one form in which the program saves a whole
// in-memory table (stock snapshots "<base>.bin", "TempoEstoques.bin", the NCM
// files "TabNCM.bin"/"TabNcmPublicada.bin" and the FEM file "TabFEM.bin").
//
// Layout (little endian):
//   8 bytes  magic "QVTAB\r\n\x1A" (the CR LF and ^Z catch text-mode damage)
//   u16      format version (1)
//   u16      reserved (0)
//   u64      total file size in bytes (catches truncation)
//   u32      field count, then per field:
//              u8 type (TipoCampo), u32 size, u16 name length, name (UTF-8)
//   u64      row count, then per row and field:
//              u8 0 = null / 1 = value, then the value:
//              Texto: u32 length + UTF-8 bytes; Flutuante: IEEE-754 double;
//              Inteiro, Data (day number), Hora (ms of day), DataHora (ms since
//              1970 of the naive date and time), Booleano: i64
//   u32      CRC-32 (zlib) of every byte before it
//
// All stored rows are written in insertion order, whatever the filter or
// index in use; indexes and filters are not stored.

// Files larger than this are refused before being read.
constexpr qint64 TamanhoMaximoArquivoTabela = qint64(256) << 20; // 256 MiB
// A file is also refused, before anything is loaded, when the table it would
// make needs more memory than this: the estimate (MemoriaEstimadaArquivoTabela)
// counts the file's bytes, a slot per row and field of the table that
// receives the rows (its own fields when it has any, else the file's), and
// every text. The snapshot of the largest stock file the program accepts
// (about 1.3 million items of 38 fields) needs about 720 MiB.
constexpr qint64 MemoriaMaximaArquivoTabela = qint64(768) << 20; // 768 MiB
constexpr quint16 VersaoArquivoTabela = 1;

// The bytes of the file for `tabela`.
QByteArray SerializaTabela(const Tabela &tabela);
// The same bytes; from `linhasParaDividir` rows on (with a second core) the
// second half of the rows is written on another thread.
QByteArray SerializaTabela(const Tabela &tabela, int linhasParaDividir);

// Writes `tabela` to `caminho` atomically (QSaveFile: the old file stays
// until the new one is complete). False with a Portuguese message on failure.
bool GravaArquivoTabela(const Tabela &tabela, const QString &caminho, QString *erro = nullptr);

// Writes `tabela` to `caminho` like GravaArquivoTabela, for a caller that does
// not report the outcome (the stock snapshot refreshed at every load). The
// bytes are taken now; the file of a large table (from
// TamanhoGravacaoAoFundo bytes) is written by a helper thread while the
// caller goes on, a small one at once. A file that already holds these
// bytes is left as it is. Writes queued this way reach their files in the
// order they were queued.
void GravaArquivoTabelaSemAviso(const Tabela &tabela, const QString &caminho);
constexpr qsizetype TamanhoGravacaoAoFundo = qsizetype(1) << 20; // 1 MiB

// Waits until every file queued by GravaArquivoTabelaSemAviso is written.
// GravaArquivoTabela and LeArquivoTabela wait first, and so does the end of
// the program; whoever else touches such a file (removes or renames it)
// calls this before.
void AguardaGravacoesDeTabela();

// Replaces the rows of `tabela` by those of the file. A table without fields
// takes the file's fields; otherwise values go to the same-named fields
// (case-insensitive), converted when the types differ (unreadable -> null),
// fields the table lacks are skipped and fields the file lacks stay null.
// Runs no table events. The cursor ends on the first row.
//
// Anything malformed, truncated, corrupted or hostile (absurd counts or
// lengths) is refused with a Portuguese message in `erro`, and the table is
// then left as it was. Lengths are checked against the bytes remaining before
// anything is allocated.
bool LeArquivoTabela(Tabela &tabela, const QString &caminho, QString *erro = nullptr);

// The same from bytes in memory; `nomeArquivo` names the source in messages.
// `memoriaMaxima` is the largest estimate accepted.
bool DesserializaTabela(Tabela &tabela, const QByteArray &dados, const QString &nomeArquivo,
                        QString *erro = nullptr, qint64 memoriaMaxima = MemoriaMaximaArquivoTabela);

// The memory, in bytes, that loading `dados` into `tabela` would take at
// most (the bytes themselves included); -1 when they are not a well-formed
// table file.
qint64 MemoriaEstimadaArquivoTabela(const Tabela &tabela, const QByteArray &dados);

} // namespace quorvel

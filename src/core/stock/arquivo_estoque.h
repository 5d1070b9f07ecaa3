#pragma once

#include "base/interacao.h"
#include "base/tabela.h"
#include "stock/ambiente_estoque.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel {

// The stock items on disk: the pipe-separated stock text file of the
// selected declaration (the stored form, read back at selection), the binary
// snapshot beside it, and the generic writer of the same text format.
//
// Text format: line 1 names every visible field in field order, each
// followed by "|"; each further line is a record: its 1-based position, "|",
// then the plain text of every visible field other than NR_REGISTRO, each
// followed by "|". Numbers have comma decimals and no thousands separator;
// a null value is empty. Lines end with CR LF; the text is Windows-1252, or
// UTF-8 when some character has no Windows-1252 byte (nothing is lost; the
// readers take both). A "|" inside a value would shift every later column
// when read back, so it is written as "¦"; line breaks inside a value are
// written as blanks.

// The plain text of a number exactly as FloatToStr writes it (up to 15
// significant digits, comma decimals, no trailing zeros), computed without
// the C library's formatting for the numbers of up to four decimals that
// stock items carry.
QString TextoNumeroGeral(double valor);

// The lines of the text format for the rows of the table's view (the filter
// in force applies), or of every row in the current order when
// `ignorarFiltro` is set.
QStringList LinhasDadosComoCSV(Tabela &DataSet, bool ignorarFiltro = false);

// The bytes of a file of those lines (see the encoding above).
QByteArray BytesTextoCSV(const QStringList &linhas);

// Writes DataSet (its view, as the grid shows it) to ArqDest atomically, with
// the status "Gravando dados como CSV para o arquivo: <ArqDest>. Aguarde..."
// and then "Concluído"; a completed write sets the table's change counter to
// 0. On failure returns false with the message in `erro`; the old file is
// left as it was.
bool GravaDadosComoCSV(Tabela &DataSet, const QString &ArqDest, Interacao *interacao = nullptr,
                       QString *erro = nullptr);

// Saves the stock items of the selected company: cancels a pending edit,
// writes the stock text file (every item, whatever filter the grid has,
// renumbered 1..N in the current order) and the binary snapshot of the whole
// table. Does nothing (and succeeds) when no company is selected. The change
// counter returns to 0 only when the text file was written, so a failed save
// is offered again. Failures are shown through the interaction and make the
// result false.
bool GravaDadosEstoque(AmbienteEstoque &amb);

// "Gravar em arquivo": with "Gerar como SEM MOVIMENTO" not ticked and no
// items, shows "Sem dados de estoque para gravar até o momento!" and saves
// nothing (false); otherwise saves.
bool GravarEmArquivo(AmbienteEstoque &amb);

// Saves when the stock table has unsaved changes (counter > 0): on changing
// the page of the stock area, entering the NCM search page, selecting another
// company. True when nothing was pending or the save succeeded.
bool GravaEstoqueSePendente(AmbienteEstoque &amb);

// On closing the main window with unsaved changes asks "Há dados não
// salvos!\nDeseja salvá-los?" (title "Atenção", Yes/No/Cancel); Yes saves.
// Returns the button chosen (Botao::Nenhum when nothing was pending).
Botao ConfirmaGravacaoAoFechar(AmbienteEstoque &amb);

// The largest stock text file read (a company's stock file, or a text file
// imported as stock): 100,000 real items take about 15 MB.
inline constexpr qint64 TamanhoMaximoArquivoEstoque = qint64(24) << 20;

// The most items one stock text file holds. Within 24 MiB the shortest lines
// ("P||||||||") make 2.5 million items and take 2 GB to import; a declaration
// can hold about 365,000 short items, so twice that is never a real stock.
inline constexpr qsizetype QuantidadeMaximaItensEstoque = 750000;

// divideLinhas (util/codificacao.h) of a text, a long one (from 1 Mi
// characters) split in two halves on two threads.
QStringList divideLinhasEmDuasMetades(const QString &texto);

// The lines of a stock text file (UTF-8 or Windows-1252, any line ends).
// False with a message when the file cannot be read, is larger than
// TamanhoMaximoArquivoEstoque or has more than QuantidadeMaximaItensEstoque
// items after its header.
bool LeLinhasArquivoTexto(const QString &caminho, QStringList &linhas, QString *erro = nullptr);

struct ResultadoCargaEstoque
{
    bool carregado = false;         // the table was rebuilt (from the lines or the snapshot)
    bool doInstantaneo = false;     // from the binary snapshot
    int itens = 0;
    QString erro;                   // a failure (already shown)
};

// Rebuilds the stock table from the lines of the stored stock text file (or
// lines built by the spreadsheet import):
//  - no company selected: nothing happens;
//  - the company's stock text file missing and its binary snapshot larger
//    than 1000 bytes: the table is loaded from the snapshot instead; a
//    snapshot that cannot be read is reported ("Ocorreu um erro ao tentar
//    abrir o arquivo. Tente novamente!") and set aside as "<name>.danificado"
//    so that nothing reads it again;
//  - otherwise the table is emptied, the visible fields of the purpose are
//    set, and each line after the header becomes an item numbered by its
//    line (a NR_REGISTRO column is not read): names of older files are
//    mapped by the purpose code at characters 18 and 19 of the stock file
//    name (11: VR_UNITARIO -> VR_UNITARIO_PMPF; 12: VR_BC -> VR_BC_FEM; 30:
//    ALQ_ICMS -> ALQ_MEDIA_PONDERADA); numbers keep only their digits, ","
//    and "." and the sign of a "-" before the first digit; one "," or "."
//    is the decimal separator, and a number with more than one, like any
//    other unreadable number, leaves the field empty; blank lines are
//    skipped. For
//    purpose 11 an empty VR_BC_ST (and then VR_ICMS_ST) is computed from the
//    item; for purpose 12 an empty VR_FEM is QT_PRODMERC x VR_BC_FEM x
//    ALQ_FEM/100 truncated to the cent. The binary snapshot is written
//    afterwards.
// The table ends ordered by NR_REGISTRO ("INDEX1"), on its first item, with
// NR_REGISTRO read-only and visible, its events off and the change counter 0.
ResultadoCargaEstoque CarregaArquivoDeDadosCSV(AmbienteEstoque &amb, Tabela &DataSet, const QStringList &linhas);

// Company selection's reading back: the stock text file's lines when the
// file exists (none otherwise) given to CarregaArquivoDeDadosCSV with the
// stock table.
ResultadoCargaEstoque CarregaEstoqueDaEmpresa(AmbienteEstoque &amb);

} // namespace quorvel

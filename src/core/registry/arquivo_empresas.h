#pragma once

// The company file "Empresas.txt" and its backup "Empresas.bkp", both in the
// application folder.
//
// Format: line 1 holds the names of all fields of the company table, in table
// order, each followed by "|"; then one line per company, ID descending, with
// the text of every field in the same order, each followed by "|" (integers in
// decimal, texts as they are, empty values as empty texts). Lines end with CR
// LF. The file is Windows-1252; when a value has a character Windows-1252
// cannot hold, the whole file is written as UTF-8 instead so nothing is lost
// (reading accepts both).
//
// There is no quoting or escaping, so a "|", CR or LF inside a value would
// break the columns. Such characters are refused when a company is entered
// (CaracteresInvalidosEmpresa, part of the company validation); the writer
// also turns any that reach it into spaces, so the file always keeps its
// shape.
//
// Every write is atomic: the old file stays whole until the new one is
// complete.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel {

class Pastas;
class Tabela;
struct AmbienteEmpresas;

extern const QString NomeArquivoEmpresas;  // "Empresas.txt"
extern const QString NomeBackupEmpresas;   // "Empresas.bkp"

struct ResultadoCargaEmpresas
{
    bool ok = true;                // false: the file exists but could not be read
    QString erro;                  // Portuguese message when !ok
    bool backupRestaurado = false; // the backup replaced a missing or empty file
    int registros = 0;
    int maiorID = 0;
    int valoresIlegiveis = 0;      // numbers or dates that could not be read (stored as null)
    QStringList colunas;           // column names used, header first, then appended fields
};

// Loading at start. Replaces the rows of `tabela` (the company table):
//  1. an empty "Empresas.txt" is replaced by "Empresas.bkp" when that exists;
//     a missing one is restored from the backup;
//  2. without "Empresas.txt" the register stays empty;
//  3. the header names the columns; visible fields missing from it are
//     appended to the column list; names the table lacks are skipped;
//  4. index "INDEX_ID" (ID descending) is declared and used;
//  5. each further non-blank line is one record: the k-th value goes to the
//     k-th column (empty when the line has fewer values); blank numbers and
//     dates become null, unreadable ones too (counted); texts are stored as
//     they stand. No table event runs.
//  6. the first record becomes current.
ResultadoCargaEmpresas CarregaArquivoEmpresas(Tabela &tabela, const Pastas &pastas);

// `RecuperaBackupEmpresa`: CarregaArquivoEmpresas into the session's company
// table; sets MaiorID and Empresa.Quantidade, marks no company as selected,
// and shows a read failure through the session's Interacao.
bool RecuperaBackupEmpresa(AmbienteEmpresas sessao);

// Highest ID of the table (0 when empty or all null).
int RetornaMaiorID(const Tabela &tabela);

// The lines of the file (without line ends): header, then every stored
// record (filters ignored) ordered by ID descending, ties in insertion order.
QStringList LinhasArquivoEmpresas(const Tabela &tabela);

// The file bytes for those lines (see the format above).
QByteArray ConteudoArquivoEmpresas(const QStringList &linhas);

// A value as written: "|", CR and LF become spaces.
QString ValorArquivoEmpresas(const QString &valor);

// Writing at close: cancels a pending edit, writes "Empresas.txt", then
// "Empresas.bkp" when that does not exist or is smaller than the new file
// (a backup at least as large is kept), and sets the table's change counter
// to 0. Nothing changes, and `erro` gets a Portuguese message, when the
// company file cannot be written; a backup failure is reported in `erro` but
// the result stays true (the company file itself was written).
bool GravaArquivoEmpresas(Tabela &tabela, const Pastas &pastas, QString *erro = nullptr);

// Rewriting after a deletion: the company file only, the backup untouched;
// the change counter is set to 0 when it worked.
bool RegravaArquivoEmpresas(Tabela &tabela, const Pastas &pastas, QString *erro = nullptr);

// The session form of the close-time write: only when the company change
// counter is above 0; shows a failure through the session's Interacao. (The
// window refreshes its list's selected line itself:
// AtualizaLinhaSelecionadaListaEmpresas.)
bool GravaArquivoEmpresas(AmbienteEmpresas sessao);

// Messages for values of the current company record that the company file
// cannot hold: "Campo <label>: o caractere \"|\" não é permitido!" and
// "Campo <label>: quebras de linha não são permitidas!", each followed by "\n",
// in field order. Empty when every value is fine.
QString CaracteresInvalidosEmpresa(const Tabela &tabela);

} // namespace quorvel

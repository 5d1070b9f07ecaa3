#pragma once

#include "base/tabela.h"
#include "stock/ambiente_estoque.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// The user import of a pipe-separated ".csv"/".txt" file into the stock items
// of the selected company (page "Modo Importar CSV/TXT").

// The fields the purpose shows (visible in `estoque`), other than
// NR_REGISTRO, that the header line lacks, each as
// "<field> ( <descriptive title> )". Header names are trimmed and compared
// without regard to case; other columns are allowed.
QStringList ColunasAusentes(const Tabela &estoque, const QString &cabecalho);

// The message for a header that lacks required columns: for purpose digit
// "1" it names the modality, for the others the purpose; `ausentes` as
// ColunasAusentes gives them.
QString MensagemColunasAusentes(const EmpresaEstoque &empresa, const QString &nomeArquivo,
                                const QStringList &ausentes);

struct ResultadoImportacaoTexto
{
    enum Situacao {
        Desistiu,          // the user kept the items in the grid, or chose no file
        ExtensaoInvalida,  // not ".csv" or ".txt"
        SemSeparador,      // the header line has no "|"
        ColunasFaltando,   // required columns missing
        Ilegivel,          // the file could not be read
        ErroNaImportacao,  // a value could not be read, or the user cancelled
        Importado,
    };
    Situacao situacao = Desistiu;
    QString arquivo;        // the file chosen
    int itens = 0;          // items in the stock table at the end
    QString erro;           // the message shown for a failure
    bool gravado = false;   // the stock file was saved at the end
};

// Runs the user import:
//  1. with N > 0 items in the grid asks "Há N registros de estoque na grade
//     de dados!\n\nDeseja continuar com uma nova importação, mesmo assim?"
//     (title "Importação de CSV/TXT", default No); No ends it;
//  2. switches the stock table's events off and the titles to descriptive;
//  3. the user chooses the file (`arquivo`, when given, is taken instead),
//     starting in "PathImpCSV" or, when that folder is gone, the CSV folder;
//  4. refuses other extensions than ".csv"/".txt" (any case), a header
//     without "|" and a header without the purpose's columns, with their
//     messages, leaving the items as they were;
//  5. stores the file's folder as "PathImpCSV", empties the stock table and
//     imports the lines (items numbered by line). A value that cannot be
//     read, or a confirmed cancellation, is reported and brings the previous
//     items back;
//  6. at the end, when the table holds items, saves the stock file.
ResultadoImportacaoTexto ImportaArquivoCSVTXT(AmbienteEstoque &amb, const QString &arquivo = QString());

} // namespace quorvel

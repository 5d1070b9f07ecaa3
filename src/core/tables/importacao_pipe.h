#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

class Interacao;
class Tabela;

// The tables the pipe-separated importer knows by their rules.
enum class DestinoPipe {
    Outra,     // no rule of its own
    Estoque,   // stock items: NR_REGISTRO takes the line number
    TabelaNCM, // CD_NCM: mask removed, stored with eight digits
    TabelaFEM, // CD_NCM: mask removed; FL_APLICAR only "Sim"; a PC_MVA with "/" drops the row
};

struct OpcoesImportacaoPipe
{
    DestinoPipe destino = DestinoPipe::Outra;
    Interacao *interacao = nullptr;
    // Named in the status "Importando dados do arquivo <arquivoStatus>...".
    QString arquivoStatus;
    // The stock table, put in NR_REGISTRO order before every import (an index
    // "INDEX1" replaces its index definitions); may be null.
    Tabela *tabelaEstoque = nullptr;
    // Where the target is saved as a table file (GravaArquivoTabela, its
    // folder created) after rows were imported: the FEM table as TabFEM.bin
    // in the users' folder. Empty: not saved here (the stock import saves the
    // company's stock file itself). A failed save ends the import not ok,
    // with the message.
    QString arquivoGravacao;
    // Rows between progress reports and cancel polls.
    int passoProgresso = 500;
};

struct ResultadoImportacaoPipe
{
    bool ok = false;        // every line read and the target saved
    bool cancelado = false; // the user confirmed the cancellation
    int linhasImportadas = 0; // rows added by this import
    QString erro;           // what stopped the import (conversion, saving)
    int linhaErro = 0;      // 1-based line of a value that could not be read (0: none)
};

// Imports a pipe-separated text into `DataSet`:
//  - line 1 names the fields ("|" separated, trimmed, any order, names the
//    table lacks are skipped); each further line is a row whose values come
//    in the order of the names; lines shorter than 5 characters are skipped;
//  - values are read by the field type: numbers with one decimal separator,
//    "," or "." (LeNumeroImportado: no thousands separator, the sign kept),
//    whole numbers, dates "dd/mm/yyyy" (and date-times); an empty value
//    leaves the field null; texts are kept as they stand; a DS_NCM value
//    loses its "-";
//  - the rules of `op.destino` apply (see DestinoPipe); a stock file's
//    NR_REGISTRO column is not read.
// A value that cannot be read stops the import with a message naming the
// line, field and value; rows already read stay in the table. When the
// table ends with no rows "Nenhum registro foi importado!" is shown and
// nothing is saved; otherwise the table is saved to `op.arquivoGravacao`. The status is cleared at the
// end, or, with ExibirMsgFinal, reads "Concluído" and "Concluído!" is shown.
// The progress bar runs over the lines; a cancel request is confirmed with
// "Confirma cancelamento?" and ends the import after the current row.
ResultadoImportacaoPipe ImportaTextoPipeParaDataSet(const QStringList &slTexto, Tabela &DataSet, bool ExibirMsgFinal,
                                                    const OpcoesImportacaoPipe &op);

} // namespace quorvel

#pragma once

#include "tables/linha_ncm.h"
#include "util/resultado.h"

#include <QString>
#include <QStringList>

namespace quorvel {

class Interacao;
class Pastas;
class Tabela;

// The NCM table from pipe-separated text, by the rules the pipe-separated
// table importer applies to the NCM table:
//   - line 1: field names separated by "|", trimmed, in any order; names that
//     are not NCM fields (CD_NCM, CD_CEST, DS_NCM, FL_FEM) are skipped;
//   - every further line of at least 5 characters is one row, its values in
//     the order of the names;
//   - CD_NCM: mask characters removed (TiraMascara), read as a whole number
//     and stored with eight digits, zeros at the left ("0101.21.00" ->
//     "01012100", "123" -> "00000123");
//   - DS_NCM: every "-" removed; other fields as they stand.
// A code that is not a number (or is empty) stops the reading, not ok with a
// Portuguese message; so does a code of more than eight digits, which the
// code field could only keep cut.
ResultadoOperacao ImportaTextoPipeNcm(const QStringList &linhas, LinhasNcm &saida);

// Where the management entry writes the table built from text.
QString CaminhoTabelaNcmAtualizavel(const Pastas &pastas);  // Tabelas_Atualizáveis/TabNCM.bin

// "Gera Tabela NCM - TabNCM.bin" (GeraTabNCMbin1Click): a text file chosen by
// the user is read into the NCM table (emptied first) and the table saved as
// Tabelas_Atualizáveis/TabNCM.bin, with "Concluído!"; any error shows
// "Errro detectado!". A file that yields no row shows "Nenhum registro foi
// importado!" and writes nothing (an empty table is never published). A text
// file over 8 MiB, or rows that would make a table file larger than the NCM
// table readers accept (TamanhoMaximoArquivoTabelaNcm), are errors too, and
// nothing is written.
// True when the file was written.
bool GeraTabelaNcmDeTextoPipe(Interacao &interacao, Tabela &tabela, const Pastas &pastas);

} // namespace quorvel

#pragma once

#include "tables/arquivo_tabela_ncm.h"

#include <QDate>
#include <QString>

namespace quorvel {

class ConfigIni;
class IndiceNcm;
class Interacao;
class Pastas;
class Tabela;

// The work of the management window "Manutenção Gerencial da Tabela NCM"
// over its management table (cdsManutencaoNcm), without the window.

// Fields of the management table: CD_NCM (8), CD_CEST (8, hidden), DS_NCM
// (500), FL_FEM (1, hidden), all writable and visible; index
// "cdsTabelaNCMIndex1" on CD_NCM without regard to case.
void CriaTabelaManutencaoNcm(Tabela &tabela);

// Activation: status "Carregando dados..."; `url` is downloaded into
// TabNCM.bin in the application folder and loaded; when the download fails
// (or gives no table) Arquivos_BIN/TabNCM.bin is loaded instead ("Dados não
// localizados!" when it is missing, "Não foi possível carregar a tabela de
// NCM!" when it cannot be read). When a table was loaded the user is told
// "Tabela NCM carregada!...". Returns the row count (the initial count), or
// -1 when nothing was loaded.
int CarregaTabelaManutencaoNcm(Interacao &interacao, Tabela &tabela, const Pastas &pastas,
                               const FuncaoDownload &download, const QString &url);

struct ResultadoImportacaoListaNcm
{
    bool executada = false;  // a valid file was chosen and the import confirmed
    bool cancelada = false;  // stopped with Escape + Yes
    int importados = 0;
    int ignorados = 0;
};

// Import from a text list (tab "Importar-NCM", "Localizar arquivo-texto"):
// explains the format and asks to go on; asks for a file until it is a
// ".txt" of at most 10,000,000 bytes whose first line is "CD_NCM;DS_NCM"
// (or the choice is cancelled); asks "Confirmar importação?"; builds the
// group table from every line; then each line whose code (the digits before
// the first ";") has exactly 8 digits and is in neither the NCM table
// (`tabelaNcm`) nor the management table gets a description made of the
// group descriptions of its prefixes of 2, 4, 5, 6, 7 and 8 digits (each
// appended with a blank when not already contained) and is inserted into
// the management table. Lines without ";" or with another number of digits
// are counted as ignored. Ends with the closing message (also after a
// cancel, with the counts so far).
ResultadoImportacaoListaNcm ImportaListaNcm(Interacao &interacao, Tabela &tabela, const IndiceNcm &tabelaNcm,
                                            const QString &pastaInicial);

// "Gerar arquivo binário": refuses a table smaller than `quantidadeInicial`;
// asks by PARAMETROS/DataTabNCM against `hoje`; on Yes saves the table as
// Arquivos_BIN/TabNCM.bin and tells where. True when the file was written.
bool GeraArquivoBinarioManutencaoNcm(Interacao &interacao, Tabela &tabela, int quantidadeInicial,
                                     const Pastas &pastas, const ConfigIni &config,
                                     const QDate &hoje = QDate::currentDate());

} // namespace quorvel

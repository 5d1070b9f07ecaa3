#pragma once

#include "tables/arquivo_tabela_ncm.h"

#include <QString>
#include <QStringList>

namespace quorvel {

class IndiceTabelaNcm;
class Interacao;
class Pastas;
class Tabela;

// Loading the NCM table at start-up and before the search tab opens.

// Published copies at or below this size are not trusted (an error page or an
// interrupted download).
constexpr qint64 TamanhoMinimoTabelaNcmPublicada = 2500000;

// Total time allowed to the download of the published copy at start-up,
// while the main window waits (the real table is about 3 MB).
constexpr int PrazoDownloadTabelaNcmInicialMs = 60000;

// The installed table of the program's first start: when
// Arquivos_BIN/TabNCM.bin does not exist, it is built from the shipped
// nomenclature found in `pastasNomenclatura` (LocalizaNomenclaturaDistribuida)
// with GravaTabelaNcmInstalada. Ok when the file exists afterwards (then
// `gerada`, when given, says whether it was built now); not ok, with a
// Portuguese message, when it is missing and could not be built.
ResultadoOperacao GaranteTabelaNcmInstalada(const Pastas &pastas, const QStringList &pastasNomenclatura,
                                            bool *gerada = nullptr);

struct ResultadoCargaNcm
{
    bool carregada = false;          // the table holds the rows of `arquivo`
    QString arquivo;                 // the file loaded
    bool instaladaGerada = false;    // TabNCM.bin was built from the shipped nomenclature
    QStringList erros;               // files that could not be read, with the reason
};

// Load at start-up (status "Carregando dados...", filter cleared and the
// table's controls disabled meanwhile):
//  1. download `urlPublicada` into Arquivos_BIN/TabNcmPublicada.bin with
//     `download` (skipped when either is empty);
//  2. build TabNCM.bin from the shipped nomenclature when it is missing;
//  3. load the published copy when it is larger than 2,500,000 bytes, else
//     TabNCM.bin when it exists, else the published copy.
// A chosen file that cannot be read (damaged, not a table) does not leave the
// table empty while another file is good: the next file of that order is
// tried. When none loads, the table is empty.
ResultadoCargaNcm CarregaTabelaNcmInicial(Interacao &interacao, const Pastas &pastas, Tabela &tabela,
                                          const FuncaoDownload &download, const QString &urlPublicada,
                                          const QStringList &pastasNomenclatura);

// The search button beside the item's NCM code (btPesquisarCodigoClick),
// before the search tab is shown: clears the filter; without a connection,
// or without Arquivos_BIN/TabNCM.bin, tells the user and returns false; an
// empty table is loaded from TabNCM.bin (after telling the user); otherwise
// the row of `codigoItem` (when given) becomes current, or the first row.
// True: show the search tab.
bool PreparaPesquisaNcm(Interacao &interacao, const Pastas &pastas, IndiceTabelaNcm &indice,
                        bool conectado, const QString &codigoItem);

} // namespace quorvel

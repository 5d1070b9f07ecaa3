#pragma once

#include "tables/arquivo_tabela_ncm.h"
#include "tables/atualiza_ncm.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace quorvel {

class ConfigIni;
class Interacao;
class Pastas;
class Tabela;

// The three update actions of the main window over the NCM table
// (cdsTabelaNCM) and its installed file Arquivos_BIN/TabNCM.bin: the federal
// update, the copy of the authority's published table and the authority's
// XML list. Downloads are injected (FuncaoDownload); every question and
// message goes through Interacao.

// ---- Federal update, wired to the real files and settings ----------------

// The operations of the federal update: the nomenclature downloaded from
// `urlNomenclatura` with `download`, the table files in the binary table
// form, PARAMETROS/DataProcessamento written to `config`, and the optional
// lock of the main window.
OperacoesAtualizacaoNcm OperacoesAtualizacaoNcmReais(ConfigIni &config, const FuncaoDownload &download,
                                                    const QString &urlNomenclatura,
                                                    std::function<void(bool, const QString &)> bloqueiaTela = {});

// The federal update (AtualizaTabelaNcm_SISCOMEX) over the in-memory table:
// the table's rows are updated and put back, ordered by code, with the index
// "cdsTabelaNCMIndex1" current again and the cursor on the first row.
ResultadoAtualizacaoNcm AtualizaTabelaNcmFederal(Interacao &interacao, Tabela &tabela, const Pastas &pastas,
                                                 const OperacoesAtualizacaoNcm &operacoes, bool perguntarAntes);

// ---- Copy update ----------------------------------------------------------

struct ResultadoCopiaNcm
{
    bool confirmada = false;
    bool concluida = false;   // TabNCM.bin replaced and loaded
    QString backup;           // where the previous TabNCM.bin went, when it existed
    // The caller opens the dataset viewer on the new file ("Abrir").
    bool abrirVisualizacao() const { return concluida; }
};

// Copy update (Atualizar2Click): after the confirmation, the installed table
// moves to its backup name (TabNcmBackup_yyyymmdd_hhmm.bin), `url` is
// downloaded as the new TabNCM.bin and loaded. A failed download, a file that
// is not a table or a table with no rows counts as an error: the backup comes
// back as TabNCM.bin and is loaded again, so neither the file nor the table
// is lost.
ResultadoCopiaNcm AtualizaTabelaNcmPorCopia(Interacao &interacao, Tabela &tabela, const Pastas &pastas,
                                            const FuncaoDownload &download, const QString &url,
                                            const QDateTime &agora = QDateTime::currentDateTime());

// ---- XML update -----------------------------------------------------------

// One child of the XML list's document element.
struct EntradaListaNcmXml
{
    QString codigo;     // text of its `codigo` element, trimmed
    QString descricao;  // text of its `descricao` element
    bool temCodigo = false;
};

// Reads the authority's XML list: the child elements of the document
// element, each with a `codigo` and a `descricao` element. The document must
// be well formed; a DOCTYPE or any entity other than the five predefined
// ones and character references is refused, as is a file above 64 MiB.
ResultadoOperacao LeListaNcmXml(const QByteArray &dados, std::vector<EntradaListaNcmXml> &saida);

struct ResultadoXmlNcm
{
    bool confirmada = false;
    bool concluida = false;  // rows inserted (maybe none) and TabNCM.bin saved
    int inseridos = 0;
};

// XML update (btAtualizaTabelaNCMClick and AtualizaTabelaNCM): the question
// depends on PARAMETROS/DataTabNCM against `hoje`; without a connection the
// user is told and nothing changes; the list is downloaded from `url` into
// Tabela_NCM.xml in the application folder (an older copy is removed first,
// so a failed download reads as a broken file), and every code not yet in
// the table is inserted with its description. Existing codes are never
// changed; codes longer than the code field (8) are skipped. Then DataTabNCM
// becomes `hoje` and the table is saved as TabNCM.bin.
ResultadoXmlNcm AtualizaTabelaNCM(Interacao &interacao, Tabela &tabela, const Pastas &pastas, ConfigIni &config,
                                  bool conectado, const FuncaoDownload &download, const QString &url,
                                  const QDate &hoje = QDate::currentDate());

// ---- Shared ----------------------------------------------------------------

// A backup name for TabNCM.bin at `momento` that is not taken yet
// (TabNcmBackup_yyyymmdd_hhmm.bin, then _2, _3... within the same minute).
QString NomeBackupTabelaNcm(const Pastas &pastas, const QDateTime &momento);

} // namespace quorvel

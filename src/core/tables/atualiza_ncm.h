#pragma once

#include "tables/linha_ncm.h"
#include "tables/nomenclatura_json.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quorvel {

class Interacao;

// The federal update of the NCM table: the nomenclature published as JSON is
// turned into a table of 8-digit codes whose descriptions carry the
// descriptions of their chapter, heading and subheadings.

// Counters shown at the end of the update.
struct ContadoresNcm
{
    qint64 novos = 0;        // 8-digit codes that were not in the table
    qint64 atualizados = 0;  // 8-digit codes already there whose description changed
    qint64 descartados = 0;  // rows removed by the compaction (codes shorter than 8)
};

// At most this many entries of the list are processed in one update.
constexpr int MaximoEntradasNomenclatura = 20000;

// An entry's code as the table keeps it: the published code without its
// dots, trimmed ("0101.21.00" -> "01012100").
QString CodigoDaEntradaNcm(const QString &codigoPublicado);

// An entry's description as the table keeps it: the level marks at its start
// ("- ", "-- ") removed, trimmed, cut to 250 characters and trimmed again.
// Dashes inside the text ("galinhas-d'angola", "10-6") are kept.
QString DescricaoDaEntradaNcm(const QString &descricao);

// The composition and compaction of the federal update, over `tabela`:
// - each entry in order (at most MaximoEntradasNomenclatura) stores its
//   code and description (a new row when the code is not in the table); an
//   entry whose code is empty or longer than 8 characters is skipped;
// - each 8-character code gets its composed description: for the prefixes
//   of 2, 4, 5, 6, 7 and 8 characters found in the table, each description
//   not yet contained in the text so far is appended, followed by "/" for
//   the prefixes up to 7; the code's own description (prefix 8) is appended
//   only when its length is below the whole part of 90 % of the text so far,
//   otherwise the text keeps its final "/". A code with no ancestor at all
//   keeps its own description. A composed text longer than the description
//   field (300) keeps the code's own description whole and has its
//   ancestor part cut, marked with "...";
// - finally rows whose trimmed code is shorter than 8 characters are removed.
// `interacao` (optional) gets the progress over the entries and is polled
// for cancellation at each entry, during the prefix walk and after storing
// an entry; a request asks "Confirma cancelamento?" and Yes stops the work.
// Returns false when cancelled (the table is then partly updated).
bool ComporTabelaNcm(LinhasNcm &tabela, const std::vector<EntradaNomenclatura> &entradas,
                     ContadoresNcm &contadores, Interacao *interacao = nullptr);

// Orders the rows by code, without regard to case (the table's index).
void OrdenaTabelaNcm(LinhasNcm &tabela);

// Files of the update, below the application folder.
struct ArquivosAtualizacaoNcm
{
    QString tabelaInstalada;      // Arquivos_BIN/TabNCM.bin
    QString tabelaPublicada;      // Arquivos_BIN/TabNcmPublicada.bin
    QString tabelaAuxiliar;       // Arquivos_BIN/TabNcmAuxiliar.bin
    QString nomenclaturaBaixada;  // Tab_NCM_Json_RFB.txt

    // The paths for an application folder (DirCorrente, with or without a
    // trailing "/").
    static ArquivosAtualizacaoNcm naPasta(const QString &dirCorrente);
    // Arquivos_BIN/TabNcmBackup_yyyymmdd_hhmm.bin for a moment.
    QString backupEm(const QDateTime &momento) const;
};

// What the update needs from outside the table logic. All but
// baixaNomenclatura, salvaTabela and carregaTabela are optional.
struct OperacoesAtualizacaoNcm
{
    // Clears the web cache and downloads the nomenclature into `destino`;
    // false ends the update without a word.
    std::function<bool(const QString &destino)> baixaNomenclatura;
    // Saves / loads the table in the binary table form.
    std::function<bool(const LinhasNcm &tabela, const QString &caminho)> salvaTabela;
    std::function<bool(const QString &caminho, LinhasNcm &tabela)> carregaTabela;
    // Writes PARAMETROS/DataProcessamento.
    std::function<void(const QDateTime &momento)> gravaDataProcessamento;
    // Disables (true, with the notice for the company panels) or enables
    // the main window.
    std::function<void(bool bloqueada, const QString &aviso)> bloqueiaTela;
    // The clock (backup name, DataProcessamento); the system's by default.
    std::function<QDateTime()> agora;
};

enum class SituacaoAtualizacaoNcm {
    NaoConfirmada,   // the user said No to the first question
    DownloadFalhou,  // ended silently
    ArquivoVazio,    // "Atualização não pode ser concluída devido a falha no download..."
    Cancelada,       // Escape + Yes
    Falhou,          // unreadable nomenclature or an error while composing
    TabelaMenor,     // the new table was smaller: the previous content is back
    SemOcorrencias,  // nothing new nor changed
    Concluida,       // TabNCM.bin written
    GravacaoFalhou,  // the updated table could not be written as TabNCM.bin
};

struct ResultadoAtualizacaoNcm
{
    SituacaoAtualizacaoNcm situacao = SituacaoAtualizacaoNcm::NaoConfirmada;
    ContadoresNcm contadores;
    QString backup;  // where TabNCM.bin was moved, when it existed
};

// The federal update (menu "Atualizar com base em tabela disponibilizada pela
// RFB"). `tabela` is the NCM table; it is changed in place. Every question,
// message, status and progress goes through `interacao`.
//
// Whenever the update ends without writing a new TabNCM.bin after having
// moved the old one to its backup name, a copy of the backup is put back as
// TabNCM.bin (the backup stays), so the program never loses its installed
// table. After a cancel or failure the table is loaded from the published
// copy, and from the installed table when the published copy gives no rows.
ResultadoAtualizacaoNcm AtualizaTabelaNcm_SISCOMEX(Interacao &interacao, LinhasNcm &tabela,
                                                   const ArquivosAtualizacaoNcm &arquivos,
                                                   const OperacoesAtualizacaoNcm &operacoes,
                                                   bool perguntarAntes);

// "#,##0" with the fixed thousands separator: 10507 -> "10.507".
QString FormataMilharNcm(qint64 valor);

} // namespace quorvel

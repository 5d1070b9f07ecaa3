#pragma once

// The command "Gerar envio" of the stock grid page (btGerarXMLClick), with
// its check box "Gerar como SEM MOVIMENTO": checks the stock table and the
// company, asks for confirmation, builds the document, reports item errors or
// writes, seals and packs the document. Every message, question, status text
// and progress report goes through Interacao; the company validation, the
// item rules, the NCM table and the stock save are called directly; the
// window effects are hooks.
//
// The caller disables the "Gerar envio" button while the command runs and
// enables it again afterwards (the command never leaves it disabled).

#include "media/declaracao.h"
#include "registry/ambiente_empresas.h"
#include "stock/regras_item.h"
#include "util/resultado.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

struct AmbienteEstoque;
class Interacao;
class RegrasTabelas;
class Tabela;

// What the command works with besides the stock table and the declaration
// data. The modules it calls are given by their narrow contexts and called
// directly; a step whose context is unset is skipped. The hooks are the
// window's, and every hook may be empty.
struct GanchosGeracao
{
    // The company register: the company must pass ValidaDadosEmpresa.
    std::optional<AmbienteEmpresas> empresas;
    // The item rules in mode 2 (VerificadorItens) over every row of the
    // stock table; their field names (`campos`, left null here) are made
    // from the table, with descriptive titles when `tituloDescritivo`.
    std::optional<ContextoRegrasItem> regrasItem;
    bool tituloDescritivo = true;
    // The NCM table the item rules read: loaded from `arquivoTabelaNcm` when
    // it has no rows and that file exists (errors ignored: the rules report
    // an empty table). Null: left as it is.
    Tabela *tabelaNcm = nullptr;
    QString arquivoTabelaNcm;
    // The stock: on every way out after the confirmation question, pending
    // changes are saved (GravarEmArquivo) when the table rules have enabled
    // "Gravar em arquivo". Null: nothing saved.
    AmbienteEstoque *estoque = nullptr;
    // The table rules: "Gravar em arquivo", and the stock table's after-post
    // rule for items the check changed (a PC_MVA raised from the FEM table,
    // a DS_PRODMERC filled from the NCM table), so that the save keeps them
    // and the stock file matches the document. Null: not marked.
    RegrasTabelas *regras = nullptr;

    // Opens the company registration sub-tab (first main tab, second sub-tab).
    std::function<void()> abreCadastroEmpresa;
    // Shows the error report modally in the text window, with its caption.
    std::function<void(const QString &titulo, const QStringList &linhas)> exibeRelatorio;
    // The window's "Gravar em arquivo" click (its button knows whether
    // changes are pending); set, it replaces the save through `estoque`.
    std::function<void()> gravaEstoquePendente;

    // Stand-ins for the company validation (a message, empty when valid) and
    // for the item check of the current row (1-based position; appends
    // error lines). Set, they replace `empresas` and `regrasItem`. The
    // session never sets them: the command's tests choose the verdicts with
    // them, and bench_geracao measures the command apart from the rules.
    std::function<QString()> validaEmpresa;
    std::function<void(Tabela &estoque, int posicao, QStringList &erros)> validaItem;

    // Process-wide state the command resets (null: not kept).
    QStringList *slErrosDescNCM = nullptr;
    int *ErrosNcmRelevantes = nullptr;
    bool *ConsiderarProcedimento = nullptr;
    // The totals table (cdsTotais), given the totals row. Null: not kept.
    Tabela *totais = nullptr;
};

enum class DesfechoGeracao {
    Recusada,           // a check refused (its message was shown)
    NaoConfirmada,      // the user answered No to the confirmation
    ComInconsistencias, // items have errors; the report was shown; nothing written
    Cancelada,          // the user asked to stop during the item pass
    SubstituicaoRecusada, // the document was transmitted and the user kept it
    Gravada,            // document and media file written
    Falhou,             // writing failed; the previous files are untouched
};

struct ResultadoGeracao
{
    DesfechoGeracao desfecho = DesfechoGeracao::Recusada;
    QStringList slErros;        // the error report (heading + lines), when items were checked
    QString tituloRelatorio;    // caption of the text window for the report
    QString caminhoRelatorio;   // where the report is proposed to be saved
    QString mensagemErro;       // the failure shown, for Falhou
};

// The caption of the text window for the error report: VersaoAtual() +
// " - Regime apuração: " + DS_REGIME + " | Finalidade: " + DS_FINALIDADE +
// " | Modalidade " + DS_MODALIDADE.
QString TituloRelatorioValidacao(const DadosDeclaracao &dados);

// The file the text window proposes for saving a validation report:
// DirCorrente + "Arquivos_Textos/Resultado_Validacao_" + CD_IE + "_" +
// FL_REGIME + FL_FINALIDADE + FL_MODALIDADE + FL_SUBMODALIDADE + "_" +
// NM_EMPRESA + ".txt". The company name is made safe for a file name: path
// separators and the characters Windows refuses in names become "_", and
// leading or trailing dots and blanks are dropped, so the file always lands
// in that folder.
QString CaminhoRelatorioValidacao(const DadosDeclaracao &dados);

// Saves a report (Windows-1252, CR LF), creating the folder when missing.
// Atomic; not ok, with a Portuguese message, on failure.
ResultadoOperacao GravaRelatorioValidacao(const QString &caminho, const QStringList &linhas);

// The command. `estoque` is the stock table (cdsDadosEstoque).
ResultadoGeracao btGerarXMLClick(Tabela &estoque, const DadosDeclaracao &dados, bool gerarSemMovimento,
                                 const GanchosGeracao &ganchos, Interacao &interacao);

} // namespace quorvel

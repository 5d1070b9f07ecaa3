#pragma once

// The command "Gerar envio" of the stock grid page (btGerarXMLClick), with
// its check box "Gerar como SEM MOVIMENTO": checks the stock table and the
// company, asks for confirmation, builds the document, reports item errors or
// writes, seals and packs the document. Every message, question, status text
// and progress report goes through Interacao; the window effects are hooks.
//
// The caller disables the "Gerar envio" button while the command runs and
// enables it again afterwards (the command never leaves it disabled).

#include "media/declaracao.h"
#include "util/resultado.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

class Interacao;
class Tabela;

// What the command calls outside itself. Every hook may be empty.
struct GanchosGeracao
{
    // Company validation (ValidaDadosEmpresa): a message, empty when valid.
    std::function<QString()> validaEmpresa;
    // Mode 2 item check of the current row (RetornaErrosDoRegistroAtualDoEstoque
    // with the row's 1-based position); appends error lines.
    std::function<void(Tabela &estoque, int posicao, QStringList &erros)> validaItem;
    // Makes sure the NCM table is open and loaded (errors ignored).
    std::function<void()> preparaTabelaNcm;
    // Opens the company registration sub-tab (first main tab, second sub-tab).
    std::function<void()> abreCadastroEmpresa;
    // Shows the error report modally in the text window, with its caption.
    std::function<void(const QString &titulo, const QStringList &linhas)> exibeRelatorio;
    // Saves pending stock changes (the click of "Gravar em arquivo" when it
    // is enabled); runs on every way out after the confirmation question.
    std::function<void()> gravaEstoquePendente;
    // The item check changed stored values of items (a PC_MVA raised from
    // the FEM table, a DS_PRODMERC filled from the NCM table): marks the
    // stock as changed, as a post does, so that gravaEstoquePendente keeps
    // them and the stock file matches the document.
    std::function<void()> estoqueAlterado;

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

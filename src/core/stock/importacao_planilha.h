#pragma once

#include "base/tabela.h"
#include "stock/ambiente_estoque.h"
#include "stock/planilha_leitura.h"
#include "util/resultado.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace quorvel {

class Interacao;

// The stock import from one worksheet of a spreadsheet file (page "Modo
// importação de Excel"): locating the file and listing its worksheets,
// the preview grid, the checks of the header and of every data cell, and the
// replacement of the selected company's stock items by the sheet's rows by
// way of the company's stock text file.
//
// The page's controls are data here (PaginaImportacaoPlanilha); the window
// binds them. Every message, question, file choice, status text and progress
// step goes through amb.interacao. amb.config must be set: the folders
// (the import snapshot, the spreadsheet folder) and "PathUsuarios" come from
// it.

inline const QString TituloImportacaoExcel = QStringLiteral("Importação de Excel");
// The import snapshot in the application folder: the stock table as it was
// before an import emptied it.
inline const QString NomeArquivoTempoEstoques = QStringLiteral("TempoEstoques.bin");
// The yellow notice shown after a refused header.
inline const QString AvisoColunasExcedentes =
    QStringLiteral("Dados de colunas em cor esmaecida, quando houver,  indicam colunas excedentes não  "
                   "importáveis (não é necessário removê-las)");

// Bounds on what one import builds in memory. A cell's text goes into the
// stock text cut to its field's size (a number's text, trimmed, to
// TamanhoTextoNumeroPlanilha characters); a sheet whose items would make more
// than LimiteTextoImportacaoPlanilha characters of stock text is refused
// before anything changes (a real sheet of 100,000 items makes about 15
// million; the stock text file it becomes stays within
// TamanhoMaximoArquivoEstoque). The cell report stops after
// LimiteLinhasRelatorioPlanilha lines.
constexpr int TamanhoTextoNumeroPlanilha = 64;
constexpr qint64 LimiteTextoImportacaoPlanilha = qint64(16) * 1024 * 1024;
constexpr int LimiteLinhasRelatorioPlanilha = 100000;

// Preview grid column widths, in pixels: a new column starts at the default
// width and is widened to 8 pixels per character of its longest text; a
// column is never narrowed.
constexpr int LarguraPadraoColunaPrevia = 64;
constexpr int PixelsPorCaractereColunaPrevia = 8;

// The preview grid (StringGrid1): sheet row 1 is grid row 0 (the header).
struct PreviaPlanilha
{
    GradePlanilha grade;
    QVector<int> larguras;  // pixels per grid column; kept between fillings

    int linhas() const { return grade.linhas; }
    int colunas() const { return grade.colunas; }
    // The text at a 0-based grid row and column; empty outside.
    QString texto(int linha, int coluna) const;
};

// `XlsToStringGrid`: reads worksheet `numeroPlanilha` (1 = first) of the
// file into the grid (its used range, from A1), widening its columns. False
// with the reader's reason in the result when the file or the sheet cannot be
// read; the grid is then left as it was.
ResultadoOperacao XlsToStringGrid(PreviaPlanilha &grade, const QString &arquivo, int numeroPlanilha);
// The same from a workbook already open.
ResultadoOperacao XlsToStringGrid(PreviaPlanilha &grade, LeitorPlanilha &leitor, int numeroPlanilha);

// `LimpaStringGrid`: empties the grid row by row with the status "Excluindo
// dados temporários de importações anteriores..." and clears the status. The
// column widths stay.
void LimpaStringGrid(PreviaPlanilha &grade, Interacao *interacao);

// Whether a preview column's text is drawn black: its header, trimmed, names
// a stock field that is visible now (letter case ignored). Otherwise the
// column is surplus and drawn silver.
bool ColunaPreviaImportavel(const Tabela &estoque, const QString &cabecalho);
// The same for every column of the grid: true = silver.
QVector<bool> RetornaColunasEsmaecidas(const PreviaPlanilha &grade, const Tabela &estoque);

// The stock area page shown after a command.
enum class PaginaEstoque { Nenhuma, GradeEnvio, Planilha };

// The page's controls as data.
struct PaginaImportacaoPlanilha
{
    QString origemArquivo;            // stOrigemArquivoExcel: the chosen file, empty when none
    bool grupoPlanilhasVisivel = false;
    QString tituloGrupoPlanilhas = QStringLiteral("Planilhas:");
    QStringList planilhas;            // ComboPlanilhas, in workbook order
    int planilhaSelecionada = -1;     // index in `planilhas`, -1 when none
    bool listaHabilitada = false;
    bool avisoVisivel = false;        // stConteudoPlanilhaExcel
    bool localizarHabilitado = true;  // "Localizar Arquivo Excel    "
    bool importarHabilitado = true;   // "Importar    "
    PreviaPlanilha previa;            // StringGrid1
    // The text window: caption and lines of the last cell report.
    QString tituloTexto;
    QStringList linhasTexto;
    PaginaEstoque paginaMostrada = PaginaEstoque::Nenhuma;
};

struct ResultadoImportacaoPlanilha
{
    enum Situacao {
        NadaFeito,               // the user kept the items, or chose no file
        ExtensaoCsv,             // a .csv file: the text import is the way
        ExtensaoInvalida,        // not .xls or .xlsx
        ArquivoIlegivel,         // the workbook could not be opened
        AguardaEscolha,          // several worksheets: the user picks one
        ArquivoNaoSelecionado,   // "Importar    " without a file
        PlanilhaNaoSelecionada,  // "Importar    " without a worksheet
        ErroLeitura,             // the worksheet could not be read
        CabecalhoRecusado,       // required columns missing (header check)
        ColunasRecusadas,        // a column missing or repeated (count check)
        SemDados,                // the header row only
        GrandeDemais,            // the items would pass LimiteTextoImportacaoPlanilha; nothing changed
        SemInstantaneo,          // the import snapshot could not be written
        ErrosNasCelulas,         // cell problems listed; nothing imported
        Interrompida,            // cancelled or failed while rows were handled; items restored
        Importada,
    };
    Situacao situacao = NadaFeito;
    bool inconsistencia = false;  // the import ended without completion message and save
    bool restaurada = false;      // the items came back from the import snapshot
    bool gravada = false;         // the closing save ran and succeeded
    int itens = 0;                // stock items at the end
    QStringList planilhas;        // the worksheets listed
    QString tituloTexto;          // the cell report, when there was one
    QStringList linhasTexto;
};

// The page "Modo importação de Excel" over the selected company's stock.
class ImportacaoPlanilha
{
public:
    explicit ImportacaoPlanilha(AmbienteEstoque &amb);

    // "Localizar Arquivo Excel    ": asks before replacing existing items,
    // lets the user choose the file (`arquivo`, when given, is taken instead
    // of the dialog), refuses other extensions than .xls/.xlsx, stores the
    // file's folder as "PathUsuarios", lists the worksheets and, with a
    // single worksheet, imports it at once. `numeroPlanilha` > 0 picks that
    // worksheet (1 = first) and imports it whatever the count; out of range
    // it is "Planilha não selecionada!".
    ResultadoImportacaoPlanilha LocalizaArquivoExcel(const QString &arquivo = QString(), int numeroPlanilha = 0);

    // "Importar    ": the selected worksheet of the located file.
    ResultadoImportacaoPlanilha ImportaPlanilhaSelecionada();

    // The worksheet list's choice; false out of range.
    bool selecionaPlanilha(int indice);

    const PaginaImportacaoPlanilha &pagina() const { return m_pagina; }
    PaginaImportacaoPlanilha &pagina() { return m_pagina; }

    // The text window, shown modally with a caption and lines. Without it the
    // report goes out as one message (caption as title, lines joined by
    // line breaks).
    std::function<void(const QString &titulo, const QStringList &linhas)> visualizaTexto;

private:
    void importa(ResultadoImportacaoPlanilha &r);

    AmbienteEstoque &m_amb;
    PaginaImportacaoPlanilha m_pagina;
};

// For callers without the page (quorvel-cli importar): locates `caminho`
// and imports worksheet `numeroPlanilha` (1 = first; 0 = the only one, as
// the page does, so a workbook of several worksheets is listed and left
// unimported). The cell report, when any, is shown as a message.
ResultadoImportacaoPlanilha ImportaPlanilhaParaEstoque(AmbienteEstoque &amb, const QString &caminho,
                                                       int numeroPlanilha = 0);
// The same with another Interacao for this call.
ResultadoImportacaoPlanilha ImportaPlanilhaParaEstoque(AmbienteEstoque &amb, const QString &caminho,
                                                       int numeroPlanilha, Interacao &interacao);

} // namespace quorvel

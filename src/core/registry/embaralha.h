#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The scrambler behind F2: masks personal data on the active window (state
// registrations, company and informant names, CPF numbers) by replacing
// characters with "?", so screens can be shown to others. Nothing is
// encrypted; the masked characters are lost. The rules here work on plain
// data; the window collects its edit boxes, focused grid and text panes,
// calls EmbaralhaTexto and writes the results back.
//
// The masked positions are fixed, so pressing F2 again changes nothing more.

constexpr QChar CaractereMascara = u'?';

// Character positions (1-based, all below 48) that are masked.
struct PosicoesEmbaralhamento
{
    QList<int> cpf;    // edit boxes whose name contains "CPF"
    QList<int> grade;  // grid fields

    // The program's fixed sets.
    static const PosicoesEmbaralhamento &padrao();
};

// The text with each character at a listed position replaced by "?";
// positions beyond the text are ignored.
QString MascaraPosicoes(const QString &texto, const QList<int> &posicoes);

// Edit boxes: those whose component name contains "CPF".
bool CaixaEmbaralhavel(const QString &nomeComponente);

// Grid fields: text fields whose name contains "CD_IE", "CD_EMPRESA",
// "NM_EMPRESA" or "NM_INFORMANTE".
bool CampoGradeEmbaralhavel(const QString &nomeCampo);

// Rows of a grid that are masked: from the current row on, at most 51 rows,
// never past the end of the table.
constexpr int MaximoLinhasEmbaralhadas = 51;
struct FaixaLinhas
{
    int primeira = 0;
    int quantidade = 0;
};
FaixaLinhas RetornaLinhasEmbaralhadas(int linhaAtual, int totalLinhas);

// Text panes. A line qualifies when it contains, in upper case, "NÚMERO" or
// "LOGRADOURO", or contains (as written) "CPF", "Nome", "Responsável" or one
// of the two sample names of NomesFixosEmbaralhamento().
QStringList NomesFixosEmbaralhamento();
bool LinhaTextoEmbaralhavel(const QString &linha);

// Masks, in a qualifying line, every position divisible by 3 from the second
// position after the first ":" (position 2 when there is none) to the end of
// the line, or to `limite` when it is above 0. Other lines are returned as
// they are.
QString EmbaralhaLinhaTexto(const QString &linha, int limite = 0);

// Rich-text panes stop masking at this position.
constexpr int LimiteTextoRico = 150;

// The lines of a pane: the first two are left alone, each further line goes
// through EmbaralhaLinhaTexto.
QStringList EmbaralhaLinhasTexto(const QStringList &linhas, int limite = 0);

// What the scrambler sees of a window.
struct CaixaTexto
{
    QString nome;   // component name
    QString texto;
};

struct GradeTexto
{
    QStringList campos;        // names of the table's text fields
    QList<QStringList> linhas; // values, one list per row in the order of `campos`
    int linhaAtual = 0;
};

struct PainelTexto
{
    QStringList linhas;
    bool textoRico = false;
};

struct ConteudoJanela
{
    QList<CaixaTexto> caixas;         // plain and data-bound edit boxes
    std::optional<GradeTexto> grade;  // the focused grid, when its table is open
    QList<PainelTexto> paineis;       // multi-line and rich-text boxes
};

// Masks the rows of the grid given by RetornaLinhasEmbaralhadas, in place.
// Returns the number of rows visited.
int EmbaralhaGrade(GradeTexto &grade,
                   const QList<int> &posicoes = PosicoesEmbaralhamento::padrao().grade);

// Masks the window's contents in place: edit boxes, then the grid, then the
// text panes.
void EmbaralhaTexto(ConteudoJanela &janela,
                    const PosicoesEmbaralhamento &posicoes = PosicoesEmbaralhamento::padrao());

} // namespace quorvel

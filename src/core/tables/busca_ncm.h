#pragma once

#include "tables/linha_ncm.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

class Interacao;

// Lookup and search over the NCM table.

// Emptiness test: the table has no rows.
inline bool TabelaNcmVazia(const LinhasNcm &tabela)
{
    return tabela.empty();
}

// The description on one line: every tab, "¶", carriage return and line feed
// removed (nothing is put in their place).
QString RetornaLimpaDescricaoNCM(const QString &descricao);

// The search columns of the search tab (CampoAtivo).
enum class CampoNcm { Codigo, Descricao };

QString NomeCampoNcm(CampoNcm campo);  // "CD_NCM" / "DS_NCM"

// The caption of the search group once the user chose a column, and the one
// shown at start-up (for the description column).
QString RetornaLegendaBuscaNcm(CampoNcm campo, const QString &rotuloColuna);
QString RetornaLegendaInicialBuscaNcm(const QString &rotuloDescricao);

// The question asked before a double click replaces the item's NCM code.
QString RetornaPerguntaSubstituicaoNcm(const QString &codigoAtual, const QString &descricaoAtual);

// A search text counts as only digits when every character is a digit or a
// blank (the empty text does).
bool SomenteDigitosOuBrancos(const QString &texto);

// Index over one state of the NCM table: the codes and the descriptions are
// kept case-folded (accents stay significant: "acao" does not find "ação",
// "AÇÃO" finds it), so a search over the whole nomenclature is one pass of
// plain comparisons. Build it again whenever the table changes.
//
// The search text is a LIKE pattern, as in a filter expression: "%" stands
// for any run of characters and "_" for any one character; everything else,
// quotes included, is taken literally.
class IndiceNcm
{
public:
    IndiceNcm() = default;
    explicit IndiceNcm(const LinhasNcm &tabela);

    int tamanho() const { return static_cast<int>(m_codigos.size()); }
    bool vazio() const { return m_codigos.empty(); }

    // Code lookup: exact, case-insensitive (callers trim the code). The row
    // number in the table, or -1. With repeated codes, the first row.
    int localiza(const QString &codigo) const;

    // Rows, in table order, whose code begins with `texto` (CD_NCM like 'texto%').
    std::vector<int> codigosQueComecamCom(const QString &texto) const;
    // Rows whose description contains `texto` (DS_NCM like '%texto%').
    std::vector<int> descricoesQueContem(const QString &texto) const;

private:
    std::vector<QString> m_codigos;      // case-folded
    std::vector<QString> m_descricoes;   // case-folded, NFC
    QString m_texto;                     // the descriptions joined, each followed by a separator
    QByteArray m_textoLatin1;            // the same, one byte a character (Latin-1)
    std::vector<qsizetype> m_inicios;    // where each description starts in m_texto
    QHash<QString, int> m_porCodigo;
};

// The outcome of a change of the search text.
struct ResultadoBuscaNcm
{
    bool recusada = false;   // the text does not fit the column; the filter stays
    QString mensagem;        // the refusal message
    std::vector<int> linhas; // the filtered rows, when not refused
};

// The rules of the search text change (ButtonedEdit1Change) without the
// message box: refusal for a text that does not fit the active column,
// otherwise the prefix search on codes or the contains search on
// descriptions, without regard to case.
ResultadoBuscaNcm AvaliaBuscaNcm(const IndiceNcm &indice, CampoNcm campo, const QString &texto);

// The state of the search tab: active column and filter. Refusals are shown
// through Interacao and leave the previous filter.
class BuscaNcm
{
public:
    explicit BuscaNcm(const IndiceNcm &indice) : m_indice(&indice) {}

    CampoNcm campoAtivo() const { return m_campo; }
    void defineCampoAtivo(CampoNcm campo) { m_campo = campo; }

    // Applies the search text; returns false (after the message) when refused.
    bool textoAlterado(Interacao &interacao, const QString &texto);

    bool filtrada() const { return m_filtro.has_value(); }
    void limpaFiltro() { m_filtro.reset(); }
    // The visible rows: the filter, or every row.
    std::vector<int> linhasVisiveis() const;

private:
    const IndiceNcm *m_indice;
    CampoNcm m_campo = CampoNcm::Descricao;
    std::optional<std::vector<int>> m_filtro;
};

// Start-up load: which table file to read. The published copy when it is
// larger than 2,500,000 bytes, else the installed table when it exists,
// else the published copy whatever it holds.
QString EscolheArquivoCargaNcm(const QString &tabelaPublicada, const QString &tabelaInstalada);

} // namespace quorvel

#pragma once

#include <QString>

namespace quorvel {

class Interacao;

// The NF-e access keys of a company record and the rules of the window that
// edits them (TfNotasFiscaisEletronicas). The window itself only shows the
// groups, passes what was typed and applies the result.

// The three keys, named as the company record's fields.
struct ChavesNFe
{
    QString NR_NF_PGTO;  // complementation (payment) invoice
    QString NR_NF_REST;  // restitution invoice
    QString NR_NF_OP;    // own-operations credit invoice

    bool operator==(const ChavesNFe &o) const
    {
        return NR_NF_PGTO == o.NR_NF_PGTO && NR_NF_REST == o.NR_NF_REST && NR_NF_OP == o.NR_NF_OP;
    }
    bool operator!=(const ChavesNFe &o) const { return !(*this == o); }
};

// The three groups of the window, top to bottom.
enum class GrupoNFe { Complementacao, Restituicao, OperacoesProprias };

// Which groups are shown.
struct GruposNFe
{
    bool complementacao = false;
    bool restituicao = false;
    bool operacoesProprias = false;

    bool mostrado(GrupoNFe grupo) const;
    bool operator==(const GruposNFe &o) const
    {
        return complementacao == o.complementacao && restituicao == o.restituicao
               && operacoesProprias == o.operacoesProprias;
    }
};

// Window texts.
QString TituloJanelaChavesNFe();     // "Formulário para informação das chaves de acesso às NFe "
QString InstrucaoJanelaChavesNFe();  // the line below the buttons
QString TituloGrupoNFe(GrupoNFe grupo);

// The key of a group inside the keys.
QString &ChaveDoGrupo(ChavesNFe &chaves, GrupoNFe grupo);
const QString &ChaveDoGrupo(const ChavesNFe &chaves, GrupoNFe grupo);

// The groups a purpose shows (purpose and modality digits, 0 when none):
// purpose 1 with modality 4 -> own operations; purpose 4 -> restitution and
// own operations; purpose 5 -> restitution and complementation; else none.
GruposNFe RetornaGruposNFe(int finalidade, int modalidade);

// The checks of the keys of the shown groups, in the order complementation,
// restitution, own operations. Each key is trimmed; an empty key is not
// checked. One message per fault, each followed by "\n"; empty when all pass.
QString ValidaChavesNFe(const ChavesNFe &chaves, const GruposNFe &grupos);

// What the window does when it closes.
struct FechamentoChavesNFe
{
    bool fecha = false;  // false: the window stays open
    ChavesNFe chaves;    // the keys to write into the company record
    QString mensagens;   // the messages shown (empty when none)
};

// One editing session of the window: opened (activated) over the keys of the
// current company record, then closed with Confirm or Cancel.
class EdicaoChavesNFe
{
public:
    // Activation: remembers the three keys (trimmed) and the groups to show.
    EdicaoChavesNFe(const ChavesNFe &registro, int finalidade, int modalidade);

    const GruposNFe &grupos() const { return m_grupos; }
    const ChavesNFe &lembradas() const { return m_lembradas; }

    // Cancel: the remembered keys go back; the window closes.
    FechamentoChavesNFe cancela() const;

    // Confirm with the keys as typed. The keys of hidden groups are emptied,
    // the others are written trimmed. Faults are shown together in one message
    // and keep the window open; with no fault and all three keys empty the user
    // is asked whether to go on without them (No keeps the window open).
    FechamentoChavesNFe confirma(const ChavesNFe &digitadas, Interacao &interacao) const;

private:
    ChavesNFe m_lembradas;
    GruposNFe m_grupos;
};

} // namespace quorvel

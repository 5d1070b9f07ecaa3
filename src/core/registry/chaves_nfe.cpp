/*
 * Holds the rules of the NF-e key window: a purpose and modality pick the shown groups, the keys
 * of shown groups are checked in a fixed order, and EdicaoChavesNFe ties both together. Activation
 * stores the trimmed keys for Cancel; Confirm trims what was typed, empties hidden groups,
 * validates, and asks the user only when no message came out and all keys are empty. TestaChaveNFe
 * decides the final format and check-digit test.
 */
#include "registry/chaves_nfe.h"

#include "base/interacao.h"
#include "registry/identificadores.h"

namespace quorvel {

namespace {

// Fixes the order of the checks, and so of the messages, to the window's groups from top to
// bottom.
const GrupoNFe ordemGrupos[] = {GrupoNFe::Complementacao, GrupoNFe::Restituicao,
                                GrupoNFe::OperacoesProprias};

// Accepts only ASCII '0' to '9', so other Unicode digits fail; an empty text returns true, but
// callers skip empty keys before calling.
bool somenteDigitos(const QString &texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

ChavesNFe aparadas(const ChavesNFe &c)
{
    return {c.NR_NF_PGTO.trimmed(), c.NR_NF_REST.trimmed(), c.NR_NF_OP.trimmed()};
}

} // namespace

bool GruposNFe::mostrado(GrupoNFe grupo) const
{
    switch (grupo) {
    case GrupoNFe::Complementacao: return complementacao;
    case GrupoNFe::Restituicao: return restituicao;
    case GrupoNFe::OperacoesProprias: return operacoesProprias;
    }
    // Reached only for a value outside the enum.
    return false;
}

QString TituloJanelaChavesNFe()
{
    return QStringLiteral("Formulário para informação das chaves de acesso às NFe ");
}

QString InstrucaoJanelaChavesNFe()
{
    return QStringLiteral("Informe a(s) chave(s)  de acesso às NFe para a finalidade selecionada");
}

QString TituloGrupoNFe(GrupoNFe grupo)
{
    switch (grupo) {
    case GrupoNFe::Complementacao:
        return QStringLiteral("Chaves de acesso à NFe complementação:");
    case GrupoNFe::Restituicao:
        return QStringLiteral("Chave de acesso à NFe Restituição - ICMS ST:");
    case GrupoNFe::OperacoesProprias:
        return QStringLiteral("Chave de acesso à NFe Crédito ICMS Operações Próprias:");
    }
    return QString();
}

QString &ChaveDoGrupo(ChavesNFe &chaves, GrupoNFe grupo)
{
    switch (grupo) {
    case GrupoNFe::Complementacao: return chaves.NR_NF_PGTO;
    case GrupoNFe::Restituicao: return chaves.NR_NF_REST;
    // Own operations breaks out so the final return also covers any value outside the enum, and a
    // reference is always returned.
    case GrupoNFe::OperacoesProprias: break;
    }
    return chaves.NR_NF_OP;
}

const QString &ChaveDoGrupo(const ChavesNFe &chaves, GrupoNFe grupo)
{
    // The cast only reuses the non-const lookup; the returned reference is const, so nothing is
    // written through it.
    return ChaveDoGrupo(const_cast<ChavesNFe &>(chaves), grupo);
}

GruposNFe RetornaGruposNFe(int finalidade, int modalidade)
{
    GruposNFe g;
    // Tested first, so purpose 1 shows a group only with modality 4; for example purpose 1 with
    // modality 2 shows none, while purpose 4 shows restitution and own operations whatever the
    // modality.
    if (finalidade == 1 && modalidade == 4) {
        g.operacoesProprias = true;
    } else if (finalidade == 4) {
        g.restituicao = true;
        g.operacoesProprias = true;
    } else if (finalidade == 5) {
        g.restituicao = true;
        g.complementacao = true;
    }
    return g;
}

QString ValidaChavesNFe(const ChavesNFe &chaves, const GruposNFe &grupos)
{
    QString mensagens;
    for (const GrupoNFe grupo : ordemGrupos) {
        if (!grupos.mostrado(grupo))
            continue;
        // Trimmed locally, so the caller's keys are not changed.
        const QString chave = ChaveDoGrupo(chaves, grupo).trimmed();
        if (chave.isEmpty())
            continue;
        const QString titulo = TituloGrupoNFe(grupo);
        // The checks are chained, so each key gets at most one message: a 43-character key with a
        // letter reports only the digit fault, not the length.
        if (!somenteDigitos(chave))
            mensagens += titulo + QStringLiteral(" deve conter somente dígitos!\n");
        else if (chave.size() != 44)
            mensagens += titulo + QStringLiteral(" deve conter 44 dígitos!\n");
        else if (!TestaChaveNFe(chave))
            mensagens += titulo + QStringLiteral(" inválida quanto à sua formatação ou cálculo do DV!\n");
    }
    return mensagens;
}

EdicaoChavesNFe::EdicaoChavesNFe(const ChavesNFe &registro, int finalidade, int modalidade)
    : m_lembradas(aparadas(registro))
    , m_grupos(RetornaGruposNFe(finalidade, modalidade))
{
}

FechamentoChavesNFe EdicaoChavesNFe::cancela() const
{
    // Closes with the keys as trimmed at activation, not as typed.
    return {true, m_lembradas, QString()};
}

FechamentoChavesNFe EdicaoChavesNFe::confirma(const ChavesNFe &digitadas, Interacao &interacao) const
{
    // The keys are written trimmed: the field holds 44 characters, and a
    // checked key with a surrounding space would otherwise lose its last digit.
    FechamentoChavesNFe r;
    r.chaves = aparadas(digitadas);
    // Hidden keys are emptied before validation, so they never raise a message and are never
    // written back.
    for (const GrupoNFe grupo : ordemGrupos) {
        if (!m_grupos.mostrado(grupo))
            ChaveDoGrupo(r.chaves, grupo).clear();
    }

    r.mensagens = ValidaChavesNFe(r.chaves, m_grupos);
    if (!r.mensagens.isEmpty()) {
        // The trimmed keys still go back in the result, but fecha stays false so the window stays
        // open.
        interacao.mensagem(r.mensagens, QString(), TipoMensagem::Aviso);
        r.fecha = false;
        return r;
    }

    // Reached only when validation passed, so any non-empty key of a shown group skips the
    // question.
    if (r.chaves.NR_NF_PGTO.isEmpty() && r.chaves.NR_NF_REST.isEmpty() && r.chaves.NR_NF_OP.isEmpty()) {
        r.fecha = interacao.confirma(
            QStringLiteral("NFe não informada(s)!\n\nDeseja prosseguir sem estas informações?"),
            QStringLiteral("Informações de NFe"), Botao::Nao);
        return r;
    }
    r.fecha = true;
    return r;
}

} // namespace quorvel

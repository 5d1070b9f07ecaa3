/*
 * A toolbar with nine tool buttons, one for each Botao value, where each click goes through aciona
 * to the matching Tabela operation. The table is held through a QPointer, so actions and refreshes
 * do nothing once it is destroyed. Five table signals, the end of each action and construction all
 * call atualiza, which sets each button's enabled state from the table's edit state, emptiness and
 * current row.
 */
#include "navegador_tabela.h"

#include "base/tabela.h"

#include <QToolButton>

namespace quorvel {

NavegadorTabela::NavegadorTabela(Tabela &tabela, QWidget *parent)
    : QToolBar(parent)
    , m_tabela(&tabela)
{
    setObjectName(QStringLiteral("DBNavigator"));
    setIconSize(QSize(16, 16));
    struct Def
    {
        const char *nome;
        QString texto;
        QString dica;
    };
    // Rows follow the enum order and the array has Quantidade entries, so a new Botao needs a row
    // here at the same index.
    const Def defs[Quantidade] = {
        {"nbPrimeiro", QStringLiteral("|◀"), QStringLiteral("Primeiro registro")},
        {"nbAnterior", QStringLiteral("◀"), QStringLiteral("Registro anterior")},
        {"nbProximo", QStringLiteral("▶"), QStringLiteral("Próximo registro")},
        {"nbUltimo", QStringLiteral("▶|"), QStringLiteral("Último registro")},
        {"nbIncluir", QStringLiteral("+"), QStringLiteral("Incluir")},
        {"nbExcluir", QStringLiteral("−"), QStringLiteral("Excluir")},
        {"nbAlterar", QStringLiteral("▲"), QStringLiteral("Alterar")},
        {"nbGravar", QStringLiteral("✓"), QStringLiteral("Confirmação temporária")},
        {"nbCancelar", QStringLiteral("✗"), QStringLiteral("Cancelar alteração")},
    };
    for (int i = 0; i < Quantidade; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(defs[i].nome));
        b->setText(defs[i].texto);
        b->setToolTip(defs[i].dica);
        b->setMinimumWidth(26);
        addWidget(b);
        m_botoes[i] = b;
        // i is captured by value and turned back into Botao, so each button always triggers its
        // own entry.
        connect(b, &QToolButton::clicked, this, [this, i] { aciona(Botao(i)); });
    }
    // Any change of state, row or data refreshes the buttons, whether it comes from the bar or
    // from somewhere else.
    connect(&tabela, &Tabela::estadoMudou, this, &NavegadorTabela::atualiza);
    connect(&tabela, &Tabela::registroAtualMudou, this, &NavegadorTabela::atualiza);
    connect(&tabela, &Tabela::dadosRedefinidos, this, &NavegadorTabela::atualiza);
    connect(&tabela, &Tabela::linhaInserida, this, &NavegadorTabela::atualiza);
    connect(&tabela, &Tabela::linhaRemovida, this, &NavegadorTabela::atualiza);
    atualiza();
}

void NavegadorTabela::aciona(Botao b)
{
    Tabela *t = m_tabela;
    if (!t)
        return;
    // The hook can veto the action; then no table call, depoisDaAcao or refresh takes place.
    if (antesDaAcao && !antesDaAcao(b))
        return;
    switch (b) {
    case Primeiro: t->primeiro(); break;
    case Anterior: t->anterior(); break;
    case Proximo: t->proximo(); break;
    case Ultimo: t->ultimo(); break;
    case Incluir: t->insere(); break;
    case Excluir: t->exclui(); break;
    case Alterar: t->edita(); break;
    case Gravar: t->posta(); break;
    case Cancelar: t->cancela(); break;
    // Quantidade is not a button; it falls through, but the hook and refresh still run.
    case Quantidade: break;
    }
    // Runs after every action that was not vetoed; the table operations' return values are not
    // checked here.
    if (depoisDaAcao)
        depoisDaAcao(b);
    atualiza();
}

void NavegadorTabela::atualiza()
{
    Tabela *t = m_tabela;
    if (!t)
        return;
    // Example: 5 rows, current row 4, not editing, so noInicio is false and noFim is true: first
    // and previous are enabled, next and last are disabled, edit is enabled and post and cancel
    // are disabled. While editing, the navigation and delete buttons stay enabled.
    const bool edicao = t->emEdicao();
    const bool vazia = t->vazia();
    const int linha = t->linhaAtual();
    const bool noInicio = vazia || linha <= 0;
    const bool noFim = vazia || linha >= t->quantidade() - 1;
    m_botoes[Primeiro]->setEnabled(!noInicio || edicao);
    m_botoes[Anterior]->setEnabled(!noInicio || edicao);
    m_botoes[Proximo]->setEnabled(!noFim || edicao);
    m_botoes[Ultimo]->setEnabled(!noFim || edicao);
    // Insert is always available, even on an empty table.
    m_botoes[Incluir]->setEnabled(true);
    m_botoes[Excluir]->setEnabled(!vazia || edicao);
    m_botoes[Alterar]->setEnabled(!edicao);
    m_botoes[Gravar]->setEnabled(edicao);
    m_botoes[Cancelar]->setEnabled(edicao);
}

} // namespace quorvel

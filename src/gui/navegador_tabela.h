#pragma once

#include "base/tabela.h"

#include <QPointer>
#include <QToolBar>

#include <functional>

class QToolButton;

namespace quorvel {



// The navigator bar over a table: first, previous, next, last, insert,
// delete, edit, post and cancel, with the hints "Primeiro registro",
// "Registro anterior", "Próximo registro", "Último registro", "Incluir",
// "Excluir", "Alterar", "Confirmação temporária" and "Cancelar alteração".
// Each button calls the table's own operation, so its rules (validation,
// delete confirmation) run.
class NavegadorTabela : public QToolBar
{
    Q_OBJECT
public:
    enum Botao { Primeiro, Anterior, Proximo, Ultimo, Incluir, Excluir, Alterar, Gravar, Cancelar, Quantidade };

    explicit NavegadorTabela(Tabela &tabela, QWidget *parent = nullptr);

    QToolButton *botao(Botao b) const { return m_botoes[b]; }
    // Runs a button's action as a click does.
    void aciona(Botao b);

    // Called before each action; false stops it (the boxes could not hand
    // their texts over).
    std::function<bool(Botao)> antesDaAcao;
    // Called after each action.
    std::function<void(Botao)> depoisDaAcao;

    // Enables the buttons by the table's state.
    void atualiza();

private:
    QPointer<Tabela> m_tabela;
    QToolButton *m_botoes[Quantidade] = {};
};

} // namespace quorvel

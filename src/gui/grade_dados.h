#pragma once

#include "base/tabela.h"

#include <QPointer>
#include <QTableView>

namespace quorvel {

class ModeloTabela;


// A data grid over a table: the rows of the table's view, its visible fields
// as columns, and the grid's current row kept equal to the table's current
// record both ways (moving in the grid moves the table, which posts a
// pending edit first).
class GradeDados : public QTableView
{
    Q_OBJECT
public:
    explicit GradeDados(Tabela &tabela, QWidget *parent = nullptr);

    Tabela *tabela() const { return m_tabela; }
    ModeloTabela *modelo() const { return m_modelo; }
    // The table field of the grid's selected column (-1 when none).
    int campoSelecionado() const;
    // Puts the selection on the given column of the current row.
    void selecionaColuna(int coluna);

protected:
    void currentChanged(const QModelIndex &atual, const QModelIndex &anterior) override;

private:
    void seguirTabela();

    QPointer<Tabela> m_tabela;
    ModeloTabela *m_modelo;
    bool m_sincronizando = false;
    int m_colunaAntes = 0;
};

} // namespace quorvel

#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

namespace quorvel {

class Tabela;

// An item model over a Tabela for grids. Rows are the table's view (filter
// and order applied); columns are the visible fields in field order.
//
//   DisplayRole        value with the field's display format ("1.234,50")
//   EditRole           value with the edit format ("1234,50")
//   TextAlignmentRole  the field's alignment, vertically centred
//   RoleValor          the raw value (QVariant; invalid for null)
//   RoleMarcador       the row's bookmark
//   header             display label (or the name; see defineTitulosDescritivos)
//
// Editing goes through the table so its rules run: setData edits the row,
// sets the text and posts (a refused post leaves the table in edit state with
// the typed value, shown in the grid, and returns false); insertRows opens a
// new row before `linha` and posts it (cancelled when refused); removeRows
// deletes through the table (its before-delete rule may refuse). Read-only
// fields are not editable.
class ModeloTabela : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Papel { RoleValor = Qt::UserRole + 1, RoleMarcador };

    explicit ModeloTabela(Tabela *tabela, QObject *pai = nullptr);

    Tabela *tabela() const { return m_tabela; }
    // Index of the table field shown in column `coluna` (-1 when none), and
    // the column of a field (-1 when hidden).
    int campoDaColuna(int coluna) const;
    int colunaDoCampo(int campo) const;

    // Headers show display labels (true, default) or field names (false).
    void defineTitulosDescritivos(bool descritivos);
    bool titulosDescritivos() const { return m_descritivos; }

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    bool setData(const QModelIndex &indice, const QVariant &valor, int papel = Qt::EditRole) override;
    bool insertRows(int linha, int quantidade, const QModelIndex &pai = QModelIndex()) override;
    bool removeRows(int linha, int quantidade, const QModelIndex &pai = QModelIndex()) override;

private:
    void recalculaColunas();
    void aoMudarEstrutura();

    QPointer<Tabela> m_tabela;
    QVector<int> m_colunas; // field index per column
    bool m_descritivos = true;
    bool m_emReset = false;
};

} // namespace quorvel

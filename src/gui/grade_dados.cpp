/*
 * Shows a Tabela through a ModeloTabela and keeps the grid's current row equal to the table's
 * current record in both directions. A table move reaches the grid through registroAtualMudou and
 * model resets, both routed to seguirTabela; a grid move reaches the table in currentChanged via
 * vaiParaLinha. The m_sincronizando flag is shared by both paths, so the setCurrentIndex each one
 * issues is not sent back the other way. Column widths are recalculated after each reset and each
 * header change.
 */
#include "grade_dados.h"

#include "base/modelo_tabela.h"
#include "base/tabela.h"

#include <QHeaderView>

namespace quorvel {

GradeDados::GradeDados(Tabela &tabela, QWidget *parent)
    : QTableView(parent)
    , m_tabela(&tabela)
    , m_modelo(new ModeloTabela(&tabela, this))
{
    setModel(m_modelo);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    // Columns as wide as the fields' display widths.
    const auto larguras = [this] {
        const QFontMetrics fm(font());
        for (int c = 0; c < m_modelo->columnCount(); ++c) {
            const int campo = m_modelo->campoDaColuna(c);
            if (campo < 0 || !m_tabela)
                continue;
            const Campo &f = m_tabela->campo(campo);
            // For example, a text field with no width and an effective size of 60 gives 40
            // characters; a non-text field with no width gives 12.
            int caracteres = f.largura > 0 ? f.largura : (f.tipo == TipoCampo::Texto ? qMin(f.tamanhoEfetivo(), 40) : 12);
            // The label length sets a minimum, so the header text fits: a 12-character column with
            // a 15-character label becomes 15 wide.
            caracteres = qMax<int>(caracteres, f.rotuloOuNome().size());
            setColumnWidth(c, fm.averageCharWidth() * caracteres + 12);
        }
    };
    larguras();
    // A reset (sort, filter) keeps the selected column.
    connect(m_modelo, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // After a reset the current index is invalid, so the column is saved here for seguirTabela
        // to reuse.
        if (currentIndex().isValid())
            m_colunaAntes = currentIndex().column();
    });
    connect(m_modelo, &QAbstractItemModel::modelReset, this, [this, larguras] {
        larguras();
        seguirTabela();
    });
    connect(m_modelo, &QAbstractItemModel::headerDataChanged, this, larguras);
    connect(&tabela, &Tabela::registroAtualMudou, this, &GradeDados::seguirTabela);
}

int GradeDados::campoSelecionado() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_modelo->campoDaColuna(i.column()) : -1;
}

void GradeDados::selecionaColuna(int coluna)
{
    if (!m_tabela || m_modelo->rowCount() == 0)
        return;
    // A table with no current record (-1) puts the selection on row 0; a larger row is clamped to
    // the last row of the model.
    const int linha = qMax(0, m_tabela->linhaAtual());
    setCurrentIndex(m_modelo->index(qMin(linha, m_modelo->rowCount() - 1), coluna));
}

void GradeDados::seguirTabela()
{
    if (m_sincronizando || !m_tabela)
        return;
    const int linha = m_tabela->linhaAtual();
    // A record outside the model's rows, for example while the table is empty, leaves the grid as
    // it is.
    if (linha < 0 || linha >= m_modelo->rowCount())
        return;
    const QModelIndex atual = currentIndex();
    if (atual.isValid() && atual.row() == linha)
        return;
    m_sincronizando = true;
    // With no current cell, the column saved before the reset is used, clamped to the last column.
    const int coluna = atual.isValid() ? atual.column() : qMin(m_colunaAntes, m_modelo->columnCount() - 1);
    setCurrentIndex(m_modelo->index(linha, coluna));
    m_sincronizando = false;
}

void GradeDados::currentChanged(const QModelIndex &atual, const QModelIndex &anterior)
{
    // The base class runs first, so the view updates even when the table is not moved.
    QTableView::currentChanged(atual, anterior);
    if (m_sincronizando || !m_tabela || !atual.isValid())
        return;
    // When the row already matches the table, no vaiParaLinha call is made, so the table is not
    // asked to post its edit.
    if (atual.row() == m_tabela->linhaAtual())
        return;
    m_sincronizando = true;
    // vaiParaLinha runs with m_sincronizando set, so the registroAtualMudou it may emit does not
    // call seguirTabela back.
    if (!m_tabela->vaiParaLinha(atual.row())) {
        // A refused post keeps the record: the grid stays on it.
        const int linha = m_tabela->linhaAtual();
        if (linha >= 0 && linha < m_modelo->rowCount())
            setCurrentIndex(m_modelo->index(linha, atual.column()));
    }
    m_sincronizando = false;
}

} // namespace quorvel

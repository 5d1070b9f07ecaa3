/*
 * Builds the FEM table page: one read-only grid fills the page, and any click on a cell moves the
 * selection to the first column.
 */
#include "pagina_tabela_fem.h"

#include "grade_dados.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace quorvel {

PaginaTabelaFem::PaginaTabelaFem(Tabela &tabelaFem, QWidget *parent)
    : QWidget(parent)
    , m_grade(new GradeDados(tabelaFem, this))
{
    setObjectName(QStringLiteral("PaginaTabelaFem"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    m_grade->setObjectName(QStringLiteral("DBGrid2"));
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(m_grade);
    // The clicked cell is ignored; the selection always goes to column 0.
    connect(m_grade, &QAbstractItemView::clicked, this, [this] { m_grade->selecionaColuna(0); });
}

} // namespace quorvel

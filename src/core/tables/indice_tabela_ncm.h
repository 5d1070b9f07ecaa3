#pragma once

// This header does not include base/tabela.h, so it can sit beside the item
// rules' headers (stock/registro_item.h declares another TipoCampo).

#include "tables/busca_ncm.h"
#include "tables/linha_ncm.h"

#include <QList>
#include <QMetaObject>

#include <vector>

namespace quorvel {

class Tabela;

// An IndiceNcm that follows the NCM table (cdsTabelaNCM): the exact code
// lookup over every stored row (filter ignored, so a search filter on the
// grid never makes a code look missing) and the search index of the search
// tab.
//
// Any change the table signals (rows inserted, removed or changed, a load,
// emptying, a filter or order change) marks the index stale and the next
// query rebuilds it (one pass over the rows). While the table's controls are
// disabled the table holds its signals back; a change of the row count is
// still noticed at once, other changes once the controls are enabled again.
class IndiceTabelaNcm
{
public:
    explicit IndiceTabelaNcm(Tabela &tabela);
    ~IndiceTabelaNcm();
    IndiceTabelaNcm(const IndiceTabelaNcm &) = delete;
    IndiceTabelaNcm &operator=(const IndiceTabelaNcm &) = delete;

    Tabela &tabela() const { return m_tabela; }

    // Emptiness test: the table stores no row.
    bool vazia() const;
    // Exact, case-insensitive lookup of a (trimmed) code; `descricao`
    // receives DS_NCM as stored.
    bool localiza(const QString &codigo, QString *descricao = nullptr) const;
    // The code lookup of the screens: makes the row of `codigo` the table's
    // current row. False when the code is missing or its row is filtered out.
    bool posiciona(const QString &codigo);

    // The rows (stored order) and the index over them, rebuilt when stale.
    const LinhasNcm &linhas() const;
    const IndiceNcm &indice() const;

    // Forces a rebuild on the next query.
    void invalida() { m_sujo = true; }

private:
    void atualiza() const;

    Tabela &m_tabela;
    QList<QMetaObject::Connection> m_conexoes;
    mutable bool m_sujo = true;
    mutable LinhasNcm m_linhas;
    mutable std::vector<qint64> m_marcadores;
    mutable IndiceNcm m_indice;
};

} // namespace quorvel

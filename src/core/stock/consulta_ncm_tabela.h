#pragma once

#include "stock/fontes_regras_item.h"
#include "tables/indice_tabela_ncm.h"

namespace quorvel {

// The NCM table as the item rules see it (ConsultaNcm): emptiness test and
// exact code lookup, answered by the table's IndiceTabelaNcm.
class ConsultaNcmTabela : public ConsultaNcm
{
public:
    explicit ConsultaNcmTabela(const IndiceTabelaNcm &indice) : m_indice(indice) {}

    bool vazia() const override;
    bool localiza(const QString &codigo, QString *descricao) const override;

private:
    const IndiceTabelaNcm &m_indice;
};

} // namespace quorvel

/*
 * Answers the item rules' NCM emptiness test and code lookup by forwarding each to the referenced
 * index.
 */
#include "stock/consulta_ncm_tabela.h"

namespace quorvel {

bool ConsultaNcmTabela::vazia() const
{
    return m_indice.vazia();
}

bool ConsultaNcmTabela::localiza(const QString &codigo, QString *descricao) const
{
    return m_indice.localiza(codigo, descricao);
}

} // namespace quorvel

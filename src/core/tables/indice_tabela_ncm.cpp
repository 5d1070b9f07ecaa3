/*
 * Keeps a lookup over a Tabela that is rebuilt only when needed. The constructor connects every
 * change signal of the table to a lambda that sets m_sujo. Each query first calls atualiza, which
 * rebuilds the rows, the per-row markers and the IndiceNcm when they are stale. Markers are
 * gathered in stored order, so a row position returned by the index maps straight to the marker
 * that moves the table's cursor.
 */
#include "tables/indice_tabela_ncm.h"

#include "base/tabela.h"
#include "tables/arquivo_tabela_ncm.h"

namespace quorvel {

IndiceTabelaNcm::IndiceTabelaNcm(Tabela &tabela) : m_tabela(tabela)
{
    const auto marca = [this]() { m_sujo = true; };
    m_conexoes << QObject::connect(&tabela, &Tabela::estruturaAlterada, marca)
               << QObject::connect(&tabela, &Tabela::dadosRedefinidos, marca)
               << QObject::connect(&tabela, &Tabela::linhaInserida, marca)
               << QObject::connect(&tabela, &Tabela::linhaRemovida, marca)
               << QObject::connect(&tabela, &Tabela::linhaAlterada, marca)
               << QObject::connect(&tabela, &Tabela::linhaMovida, marca);
}

IndiceTabelaNcm::~IndiceTabelaNcm()
{
    // The lambdas capture this, so the connections are dropped here and can never fire into a
    // destroyed object.
    for (const auto &c : m_conexoes)
        QObject::disconnect(c);
}

void IndiceTabelaNcm::atualiza() const
{
    // The cached rows are rebuilt when the flag is set, and also when the stored row count differs
    // from the cached one, even if no signal arrived.
    if (!m_sujo && m_linhas.size() == static_cast<size_t>(m_tabela.quantidadeTotal()))
        return;
    m_linhas = LinhasDaTabelaNcm(m_tabela);
    m_marcadores.clear();
    m_marcadores.reserve(m_linhas.size());
    for (int i = 0; i < m_tabela.quantidadeTotal(); ++i)
        m_marcadores.push_back(m_tabela.registroArmazenado(i).marcador());
    m_indice = IndiceNcm(m_linhas);
    m_sujo = false;
}

const LinhasNcm &IndiceTabelaNcm::linhas() const
{
    atualiza();
    return m_linhas;
}

const IndiceNcm &IndiceTabelaNcm::indice() const
{
    atualiza();
    return m_indice;
}

bool IndiceTabelaNcm::vazia() const
{
    return m_tabela.quantidadeTotal() == 0;
}

bool IndiceTabelaNcm::localiza(const QString &codigo, QString *descricao) const
{
    atualiza();
    const int i = m_indice.localiza(codigo);
    if (i < 0)
        return false;
    if (descricao)
        *descricao = m_linhas[static_cast<size_t>(i)].descricao;
    return true;
}

bool IndiceTabelaNcm::posiciona(const QString &codigo)
{
    atualiza();
    const int i = m_indice.localiza(codigo);
    if (i < 0)
        return false;
    return m_tabela.vaiParaMarcador(m_marcadores[static_cast<size_t>(i)]);
}

} // namespace quorvel

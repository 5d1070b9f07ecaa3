#include "session/consulta_fem_atualizada.h"

#include "base/tabela.h"

namespace quorvel {

ConsultaFemAtualizada::ConsultaFemAtualizada(const Tabela &tabela) : m_tabela(tabela)
{
    Tabela *t = const_cast<Tabela *>(&tabela); // only to observe its signals
    const auto marca = [this]() { m_sujo = true; };
    m_conexoes << QObject::connect(t, &Tabela::estruturaAlterada, marca)
               << QObject::connect(t, &Tabela::dadosRedefinidos, marca)
               << QObject::connect(t, &Tabela::linhaInserida, marca)
               << QObject::connect(t, &Tabela::linhaRemovida, marca)
               << QObject::connect(t, &Tabela::linhaAlterada, marca)
               << QObject::connect(t, &Tabela::linhaMovida, marca);
}

ConsultaFemAtualizada::~ConsultaFemAtualizada()
{
    for (const auto &c : m_conexoes)
        QObject::disconnect(c);
}

MargemFem ConsultaFemAtualizada::RetornaParametrosFEM(const QString &codigoNcm) const
{
    // While the table's controls are disabled its row signals are held back;
    // a change of the row count is noticed all the same.
    if (m_sujo || !m_consulta || m_linhas != m_tabela.quantidadeTotal()) {
        m_consulta = std::make_unique<ConsultaFemTabela>(m_tabela);
        m_linhas = m_tabela.quantidadeTotal();
        m_sujo = false;
    }
    return m_consulta->RetornaParametrosFEM(codigoNcm);
}

} // namespace quorvel

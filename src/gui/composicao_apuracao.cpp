/*
 * Forwards both calls to the session bindings, reading the session again on each call instead of
 * keeping results.
 */
#include "composicao_apuracao.h"

#include "session/ligacoes.h"

namespace quorvel {

AmbienteEstoque &ContextoApuracao::ambiente()
{
    return AmbienteEstoqueDaSessao(m_sessao);
}

ContextoRegrasItem ContextoApuracao::contextoRegras(const CamposDaFinalidade &campos)
{
    return ContextoRegrasItemDaSessao(m_sessao, campos);
}

} // namespace quorvel

#include "composicao_apuracao.h"

#include "app/ligacoes.h"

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

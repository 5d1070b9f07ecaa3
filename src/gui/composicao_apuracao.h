#pragma once

// What the stock screens of "Apuração" work with: the session and, read from
// it at each call, the stock environment of the selected company, the NCM
// lookups and the item rules' context (session/ligacoes.h). The windows only
// bind controls to these and call the core.


#include "session/sessao.h"
#include "stock/regras_item.h"

// session/ligacoes.h is included by the source only: it brings in the company
// selection's header, whose enum PaginaApuracao shares its name with the
// page class.

namespace quorvel {

class ContextoApuracao
{
public:
    explicit ContextoApuracao(Sessao &sessao) : m_sessao(sessao) {}
    ContextoApuracao(const ContextoApuracao &) = delete;
    ContextoApuracao &operator=(const ContextoApuracao &) = delete;

    Sessao &sessao() const { return m_sessao; }
    Tabela &estoque() const { return m_sessao.dm.cdsDadosEstoque; }
    Interacao &ui() const { return m_sessao.ui(); }

    // The stock environment with the selected company refreshed; its screen
    // state (titles, help colour, "SEM MOVIMENTO") lives in the session.
    AmbienteEstoque &ambiente();
    const AmbienteEstoque &ambienteAtual() const { return m_sessao.ambienteEstoque; }
    IndiceTabelaNcm &indiceNcm() { return m_sessao.indiceNcm; }
    ContextoRegrasItem contextoRegras(const CamposDaFinalidade &campos);
    // The internet state the search button and the item notices depend on
    // (the main window's connectivity indicator keeps it).
    bool conectado() const { return m_sessao.conectado; }

private:
    Sessao &m_sessao;
};

} // namespace quorvel

#pragma once

// What the stock screens of "Apuração" work with, composed over the Sessao:
// the stock environment of the selected company, the NCM lookups, the item
// rules' context and the declaration data. The windows only bind controls to
// these and call the core.
//
// The builders here read the Sessao as it stands at each call, so a company
// selected after the pages were built is seen at once.

#include "stock/adaptadores_tabela.h" // first: see there

#include "media/declaracao.h"
#include "stock/ambiente_estoque.h"
#include "stock/regras_item.h"
#include "stock/validacao_estoque.h"
#include "tables/indice_tabela_ncm.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorvel {

struct Sessao;
class ConsultaNcmTabela;

// The selected company as the stock routines see it.
EmpresaEstoque EmpresaEstoqueDaSessao(const Sessao &sessao);

// The purpose code of the selected company ("11" ... "50"): purpose digit and
// modality digit ("0" when none).
QString FinaModaDaEmpresa(const Sessao &sessao);

// The declaration data of the selected company (generation, report names).
DadosDeclaracao DadosDeclaracaoDaSessao(Sessao &sessao);

class ContextoApuracao
{
public:
    explicit ContextoApuracao(Sessao &sessao);
    ~ContextoApuracao();
    ContextoApuracao(const ContextoApuracao &) = delete;
    ContextoApuracao &operator=(const ContextoApuracao &) = delete;

    Sessao &sessao() const { return m_sessao; }
    Tabela &estoque() const;
    Interacao &ui() const;

    // The stock environment with the selected company refreshed; its screen
    // state (titles, help colour, "SEM MOVIMENTO") lives on between calls.
    AmbienteEstoque &ambiente();
    const AmbienteEstoque &ambienteAtual() const { return m_amb; }

    IndiceTabelaNcm &indiceNcm() { return m_indiceNcm; }

    // The context of the item checks; its NCM and FEM lookups live until
    // the next call.
    ContextoValidacaoEstoque contextoValidacao();
    // The item rules' context for a mode 2 check of the generation.
    ContextoRegrasItem contextoRegras(const CamposDaFinalidade &campos);

    // The internet state the empty-NCM-table notice depends on. Default:
    // not connected (the main window wires its indicator).
    std::function<bool()> conectado;
    // The hint strip of the direct-entry page (notices of items without values).
    PainelDica *dica = nullptr;

    // Generation state: NCM description notices and their counter.
    QStringList slErrosDescNCM;
    int ErrosNcmRelevantes = 0;

private:
    Sessao &m_sessao;
    AmbienteEstoque m_amb;
    IndiceTabelaNcm m_indiceNcm;
    std::unique_ptr<ConsultaNcmTabela> m_ncm;
    std::unique_ptr<ConsultaFem> m_fem;
    bool m_validacaoPropria = false;
};

} // namespace quorvel

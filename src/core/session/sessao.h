#pragma once

// The process-wide state of the work in progress: folders, settings, the data
// module, the parameters document and the registration-screen choices, the
// user identity, and the state of the selected company. The main window owns
// one Sessao for the life of the process; the CLI and the tests make their
// own. There is no global instance: routines receive the Sessao they work on.
//
// The modules are tied to the session in session/ligacoes.h (LigaModulos, run by
// the constructor), which also builds what each workflow takes from it.

#include "base/config_ini.h"
#include "session/consulta_fem_atualizada.h"
#include "base/identidade.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "base/pastas.h"
#include "base/regras_tabelas.h"
#include "media/catalogo_midias.h"
#include "media/parametros_documento.h"
#include "online/enderecos.h"
#include "registry/ambiente_empresas.h"
#include "registry/chaves_nfe.h"
#include "registry/empresa.h"
#include "registry/ganchos_empresas.h"
#include "stock/ambiente_estoque.h"
#include "stock/consulta_ncm_tabela.h"
#include "tables/indice_tabela_ncm.h"

#include <QString>
#include <QStringList>

namespace quorvel {

struct Sessao
{
    // Binds the settings to pastas.arquivo("CONFIG.ini"), creates the empty
    // tables, builds the parameters document and fills the data-origin and
    // purpose groups, reads the user identity and the web addresses, and
    // wires the modules (LigaModulos). Touches no file but the settings (read
    // only); IniciaSessao (session/ligacoes.h) does the start-up work.
    Sessao(const Pastas &pastas, Interacao &interacao);
    Sessao(const Sessao &) = delete;
    Sessao &operator=(const Sessao &) = delete;

    Pastas pastas;
    ConfigIni config;                  // CONFIG_ST
    ModuloDados dm;                    // the in-memory tables
    DocumentoParametros documento;     // DocFinaModa and the valid-code lists
    EscolhasCadastro cadastro;         // choices of the registration screen
    Identidade identidade;
    Interacao *interacao = nullptr;
    RegrasTabelas regras;              // the table rules, bound to dm's tables

    // ---- the selected company
    TEmpresa Empresa;
    TParametrosEstoque ParametrosEstoque;
    TParametrosCadastro ParametrosCadastro; // decoded parameters of the selected company
    int &MaiorID = regras.MaiorID;     // highest company ID (shared with the rules)
    QString UltimaIeSelecionada;       // CD_IE + "-" + data origin of the last selected company
    QString SufixoInscricaoUnica;      // "_FL" + CNPJ characters 9 to 12, or empty
    bool ErroBasicoEmpresa = false;    // the last basic check returned messages
    bool ErroDadosEmpresa = false;     // the last company validation returned messages
    int iFatorBase = 0;                // base factor of the item rules (0 or 1)
    bool &ConsiderarProcedimento = regras.ConsiderarProcedimento; // active rules
    QStringList slErros;               // error report lines

    // ---- what the core keeps of the main window's company controls (the
    // company list is the window's; it sets its sub-tab and whether it is
    // the active window in regras.tela, where the rules read them)
    // The selected-company line (hidden while empty); the table rules read the
    // same value (their delete message names the company).
    QString &stEmpresaSelecionada = regras.tela.textoEmpresaSelecionada;
    GruposNFe GruposChavesNFe;         // groups the NF-e keys window shows (set by the validation)

    // Calls into the stock and media modules, wired by LigaModulos; the
    // desktop program adds the window ones (criaCaixasValores,
    // limpaPreviaPlanilha).
    GanchosEmpresas ganchos;

    // ---- reference tables, web addresses, media and stock (session/ligacoes.h)
    IndiceTabelaNcm indiceNcm{dm.cdsTabelaNCM};      // code lookup and search index of cdsTabelaNCM
    ConsultaNcmTabela consultaNcm{indiceNcm};        // the NCM table as the item rules see it
    // When set, the item rules look NCM codes up here instead of in this
    // session's table, which stays empty: the batch's company sessions share
    // the lookup of one loaded table, read-only. It must outlive the session
    // and not change while the session works.
    const ConsultaNcm *consultaNcmCompartilhada = nullptr;
    ConsultaFemAtualizada consultaFem{dm.cdsTabelaFEM}; // the FEM table as the item rules see it
    EnderecosOnline enderecos;                       // [ONLINE] of CONFIG.ini
    bool conectado = false;                          // the connectivity indicator's last answer
    CatalogoMidias catalogoMidias;                   // the media page's state
    TCatalogoEmp CatalogoEmp;                        // the media catalogue's view of the company
    // The stock screens' state and the selected company as the stock
    // routines see it: use AmbienteEstoqueDaSessao, which refreshes `empresa`.
    AmbienteEstoque ambienteEstoque;
    QStringList slErrosDescNCM;                      // NCM notices of the item rules
    int ErrosNcmRelevantes = 0;

    Interacao &ui() const { return *interacao; }

    // The company register's view of this session; the register's routines
    // take it, and a Sessao passed to them turns into it.
    AmbienteEmpresas ambienteEmpresas();
    operator AmbienteEmpresas() { return ambienteEmpresas(); }

    // Switches the active rules on or off: ConsiderarProcedimento and the
    // registration screen's copy of it.
    void defineConsiderarProcedimento(bool ativas);
};

} // namespace quorvel

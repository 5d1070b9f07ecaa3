#pragma once

// How the modules meet over a Sessao: the hooks and table rules tied to the
// stock, media and table modules, the start-up steps both front ends share,
// and what each workflow takes from the session (stock environment, item
// rules, declaration data, sending options, cancellation context).
//
// Everything here reads the session at the moment of the call; nothing is
// cached apart from the session's own members.

#include "media/anulacao_envios.h"
#include "media/declaracao.h"
#include "media/envio_midias.h"
#include "media/geracao_envio.h"
#include "registry/selecao_empresa.h"
#include "stock/regras_item.h"
#include "stock/validacao_estoque.h"
#include "tables/carga_tabela_ncm.h"

#include <QString>

namespace quorvel {

struct Sessao;

// ---------------------------------------------------------------------------
// Wiring.

// Ties the session to the modules (the Sessao constructor runs it). A hook
// stays only where a lower layer has to call a higher one; everything else
// is a direct call with a narrow context (the generation, for one, receives
// its contexts from GanchosGeracaoDaSessao). Each hook below is set here and
// nowhere else, with the reason it must stay:
//  - ganchos.carregaEstoque        -> CarregaEstoqueDaEmpresa of the company's stock file:
//                                     the company selection (registry) loads stock, a higher layer
//  - ganchos.gravaEstoque          -> GravaDadosEstoque: the selection (registry) saves stock first
//  - ganchos.defineCamposVisiveis  -> RetornaCamposVisiveisEstoque (messages shown): the selection
//                                     (registry) sets the stock grid's fields (stock)
//  - ganchos.recuperaParametrosXml -> RecuperaParametrosDoArquivoXml of the company's document: the
//                                     selection (registry) reads the document's parameters (media)
//  - ganchos.atualizaCatalogoMidias -> CatalogoEmp: the company list (registry) refreshes the
//                                     media catalogue's view (media, kept in the session)
//  - regras.atualizaCatalogoMidias -> CatalogoEmp: the table rules (base) refresh it (media)
//  - regras.validaItemEstoque      -> ValidaItemEstoqueModo1: the stock table's rule (base) runs
//                                     the item rules (stock)
//  - regras.validaEmpresa          -> ValidaDadosEmpresa: the company table's rule (base) runs
//                                     the register's check (registry)
//  - regras.regravaArquivoEmpresas -> RegravaArquivoEmpresas: the rules (base) rewrite the
//                                     company file (registry)
//  - regras.gravaArquivoEmpresas   -> GravaArquivoEmpresas: the rules (base) save the company
//                                     file after a post (registry)
// The window hooks stay empty here; the main window sets them, once, when it
// takes the session, because the core cannot reach its widgets:
// ganchos.criaCaixasValores (direct-entry value boxes), ganchos.limpaPreviaPlanilha
// (spreadsheet preview grid), regras.aoEfeito (the rules' screen effects).
// The hooks of single commands are their caller's window or process: the
// generation's abreCadastroEmpresa, exibeRelatorio and gravaEstoquePendente
// (the stock page's "Gravar em arquivo" button), the sending's
// acessaPaginaMOXTAVRO and aoAguardar, the version check's AcoesAtualizacao,
// the NCM update's bloqueiaTela and its download (online, above tables).
// Seams the tests need stay as well: the generation's stand-ins validaEmpresa
// and validaItem (its tests choose the verdicts; bench_geracao measures it
// apart from the rules), and the NCM update's table save and load, date and
// clock (its tests keep tables as text and record what was written).
void LigaModulos(Sessao &s);

// ---------------------------------------------------------------------------
// Start-up, shared by the desktop program and quorvel-cli.

// The creation steps: the data module's start (field catalogue, saved as
// "XmlDicio.xml"; the stock table emptied), the working folders, the company
// register from the company file (no company selected), and the stock title
// style stored as "DescTitulo". Messages go through the session's
// Interacao. False when a folder could not be created or the company file
// could not be read.
bool IniciaSessao(Sessao &s);

struct ResultadoCargaTabelas
{
    ResultadoCargaNcm ncm;
    bool femCarregada = false;
    QString arquivoFem;   // the FEM file loaded
    QString erroFem;      // a FEM file that could not be read
};

// The reference tables:
//  - the NCM table as at start (CarregaTabelaNcmInicial): with `download`,
//    the published table is first fetched from the authority's site
//    (DownloadArquivo); the shipped nomenclature builds TabNCM.bin when it
//    is missing;
//  - the FEM table from the last FEM import kept on disk
//    (CarregaTabelaFEMInicial, as the desktop program loads it at start).
ResultadoCargaTabelas CarregaTabelas(Sessao &s, bool download);

// ---------------------------------------------------------------------------
// Company selection by ID (the command line's double click).

// Builds the company list (GeraListaEmpresas), selects the line of the
// company with that ID and runs ListBoxEmpresasDblClick, with its messages. True when
// the company ends selected (Empresa.Selecionada). A company that is not in
// the list (unknown ID, or a state registration that is not listed) gives
// false with no message and `resultado->localizada` false.
bool SelecionaEmpresaPorId(Sessao &s, int id, ResultadoSelecaoEmpresa *resultado = nullptr);

// ---------------------------------------------------------------------------
// What the workflows take from the session.

// The selected company as the stock routines see it (no paths while no
// company is selected).
EmpresaEstoque RetornaEmpresaEstoque(const Sessao &s);

// The session's stock environment with `empresa` refreshed from the
// selected company. The reference stays valid for the session's life.
AmbienteEstoque &AmbienteEstoqueDaSessao(Sessao &s);

// "Gerar como SEM MOVIMENTO": the stock state and the table rules' copy.
void DefineGerarSemMovimento(Sessao &s, bool semMovimento);

// The item check's context: valid codes, the NCM and FEM lookups, the
// connection state, NCM notices into s.slErrosDescNCM.
ContextoValidacaoEstoque ContextoValidacaoDaSessao(Sessao &s);

// The item rules' context over `campos` (kept alive by the caller).
ContextoRegrasItem ContextoRegrasItemDaSessao(Sessao &s, const CamposDaFinalidade &campos);

// The declaration data of the selected company (see DadosDeclaracao).
DadosDeclaracao DadosDeclaracaoDaSessao(Sessao &s);

// What "Gerar envio" calls directly, from the session: the register (company
// validation), the item rules' context of the selected company, the NCM
// table and TabNCM.bin (none with a shared NCM lookup), the stock
// environment and the table rules (pending save, after-post rule for items
// the check changed), and the session's lists, counters and totals table.
// The window hooks (abreCadastroEmpresa, exibeRelatorio,
// gravaEstoquePendente) and the stand-ins stay empty.
GanchosGeracao GanchosGeracaoDaSessao(Sessao &s);

// Sending: PathMOX and the default folder from the settings, the user.
OpcoesEnvio OpcoesEnvioDaSessao(const Sessao &s);

// Cancellation: folders, the selected company's registration and period,
// the user, and GeraTextoJustificado as justifier.
ContextoAnulacao ContextoAnulacaoDaSessao(const Sessao &s);

// ---------------------------------------------------------------------------
// Workflows over the session.

// Mode 2 over every item of the stock table into s.slErros (heading and
// error lines), as "validar" and the grid's check do.
ResultadoValidacaoEstoque ValidaEstoqueDaSessao(Sessao &s);

// "Gerar envio" for the selected company (btGerarXMLClick) with the given
// hooks, or with GanchosGeracaoDaSessao. The report is kept in s.slErros.
ResultadoGeracao GeraEnvioDaSessao(Sessao &s, const GanchosGeracao &ganchos);
ResultadoGeracao GeraEnvioDaSessao(Sessao &s);

} // namespace quorvel

/*
 * Connects the session's modules to one another and builds, from one Sessao, the contexts,
 * environments and option structs that the stock, generation, sending and annulment code take.
 * LigaModulos stores lambdas that capture the session's address in its hooks and rules, so each
 * later call reads the session as it is at that moment. AmbienteEstoqueDaSessao refreshes the
 * stock environment's pointers and company copy on every call, and several of the builders here go
 * through it. IniciaSessao and CarregaTabelas prepare folders, backup and tables;
 * GeraEnvioDaSessao runs the generation and keeps its error list in the session.
 */
#include "session/ligacoes.h"

#include "session/sessao.h"
#include "base/tabela.h"
#include "online/download.h"
#include "registry/arquivo_empresas.h"
#include "registry/lista_empresas.h"
#include "registry/validacao_empresa.h"
#include "base/arquivo_tabela.h"
#include "stock/arquivo_estoque.h"
#include "stock/visibilidade_campos.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/tabela_fem.h"
#include "view/texto_justificado.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

// The published NCM table is a few megabytes; anything larger than a table
// file may be is not it.
constexpr qint64 TamanhoMaximoTabelaPublicada = TamanhoMaximoArquivoTabelaNcm;

// The purpose or a shown modality or reason choice is still empty on the
// registration screen.
bool parametrosIncompletos(const EscolhasCadastro &c)
{
    // A modality or reason group counts as missing only when it is visible, has items and has no
    // choice; a hidden or empty group never makes the parameters incomplete.
    const auto falta = [](const GrupoOpcoes &g) { return g.visivel && g.temItens() && !g.escolhido(); };
    return !c.finalidade.escolhido() || falta(c.modalidade) || falta(c.motivo);
}

// The item rules' context of the selected company, without field names.
ContextoRegrasItem regrasItemDaSessao(Sessao &s)
{
    ContextoRegrasItem c;
    c.regime = s.Empresa.FL_REGIME;
    // The purpose code is the two flags joined, e.g. purpose "4" and modality "1" give "41".
    c.finaModa = s.Empresa.FL_FINALIDADE + s.Empresa.FL_MODALIDADE;
    c.regimeFinaModaValidas = s.documento.RegimeFinaModaValidas;
    // A shared NCM lookup, when set, takes the place of the session's own.
    c.ncm = s.consultaNcmCompartilhada ? s.consultaNcmCompartilhada : &s.consultaNcm;
    c.fem = &s.consultaFem;
    c.dica = s.ambienteEstoque.dica;
    c.avisos = &s.slErrosDescNCM;
    c.conectado = s.conectado;
    return c;
}

} // namespace

// ---------------------------------------------------------------------------

void LigaModulos(Sessao &s)
{
    // Every lambda below holds this address, so the session must stay at this address for as long
    // as the hooks and rules can be called.
    Sessao *p = &s; // the hooks live inside the session they point to
    s.ambienteEstoque.dm = &s.dm;
    s.ambienteEstoque.interacao = s.interacao;
    s.ambienteEstoque.config = &s.config;

    GanchosEmpresas &g = s.ganchos;
    // The CSV path is written into the stock environment's company copy before loading; success is
    // reported exactly when the load returned no error text.
    g.carregaEstoque = [p](const QString &caminhoCsv, QString &erro) {
        AmbienteEstoque &amb = AmbienteEstoqueDaSessao(*p);
        amb.empresa.ArquivoEstoque_Csv = caminhoCsv;
        const ResultadoCargaEstoque r = CarregaEstoqueDaEmpresa(amb);
        erro = r.erro;
        return r.erro.isEmpty();
    };
    g.gravaEstoque = [p]() { GravaDadosEstoque(AmbienteEstoqueDaSessao(*p)); };
    // True when the finaModa leaves at least one stock field visible.
    g.defineCamposVisiveis = [p](const QString &finaModa) {
        return RetornaCamposVisiveisEstoque(AmbienteEstoqueDaSessao(*p), p->dm.cdsDadosEstoque, finaModa, true) > 0;
    };
    g.recuperaParametrosXml = [p]() {
        RecuperaParametrosDoArquivoXml(p->ParametrosEstoque.ArquivoEstoque_Xml, p->dm.cdsEmpresas, p->cadastro,
                                       p->ui());
    };
    // When not located, only the located flag is cleared and the rest of the catalog is kept.
    g.atualizaCatalogoMidias = [p](bool localizada) {
        if (localizada)
            p->CatalogoEmp = RetornaCatalogoEmp(p->dm.cdsEmpresas);
        else
            p->CatalogoEmp.FL_LOCALIZADA = false;
    };

    // The table argument is ignored here and below; the session form of the validation reads the
    // session's own company table and screen choices.
    s.regras.validaEmpresa = [p](Tabela &) { return ValidaDadosEmpresa(*p); };
    s.regras.regravaArquivoEmpresas = [p](Tabela &t) { RegravaArquivoEmpresas(t, p->pastas); };
    s.regras.gravaArquivoEmpresas = [p](Tabela &) { GravaArquivoEmpresas(*p); };
    s.regras.atualizaCatalogoMidias = [p]() { p->CatalogoEmp = RetornaCatalogoEmp(p->dm.cdsEmpresas); };
    s.regras.validaItemEstoque = [p](Tabela &estoque) {
        return ValidaItemEstoqueModo1(AmbienteEstoqueDaSessao(*p), estoque, ContextoValidacaoDaSessao(*p),
                                      p->ambienteEstoque.dica);
    };
}

// ---------------------------------------------------------------------------

bool IniciaSessao(Sessao &s)
{
    // Each step runs even when an earlier one failed; the result is false if any of the three
    // failed.
    bool ok = s.dm.DataModuleCreate(s.pastas, s.interacao);
    if (!s.pastas.CriaDiretorios())
        ok = false;
    if (!RecuperaBackupEmpresa(s))
        ok = false;
    s.Empresa.ID = 0;
    // The selected ID is reset to 0 and the count taken from the company table as loaded.
    s.Empresa.Quantidade = s.dm.cdsEmpresas.quantidadeTotal();
    s.ambienteEstoque.estado.tituloDescritivo = s.config.DescTitulo();
    return ok;
}

ResultadoCargaTabelas CarregaTabelas(Sessao &s, bool download)
{
    ResultadoCargaTabelas r;
    // Without a QCoreApplication instance the program folder is passed as an empty string.
    const QString pastaPrograma =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    FuncaoDownload baixa;
    QString urlPublicada;
    // Without download the function stays empty and the URL empty, and both are passed on as they
    // are.
    if (download) {
        OpcoesDownload opcoes;
        opcoes.tamanhoMaximo = TamanhoMaximoTabelaPublicada;
        opcoes.msTotal = PrazoDownloadTabelaNcmInicialMs;
        opcoes.interacao = s.interacao;
        baixa = [opcoes](const QString &url, const QString &destino) { return DownloadArquivo(url, destino, opcoes); };
        urlPublicada = s.enderecos.noSite(QString::fromLatin1(CaminhoSiteTabelaNcm));
    }
    r.ncm = CarregaTabelaNcmInicial(s.ui(), s.pastas, s.dm.cdsTabelaNCM, baixa, urlPublicada,
                                    PastasNomenclaturaDistribuida(s.pastas, pastaPrograma));

    // The FEM table is loaded whatever the outcome of the NCM load, and its result is reported
    // separately.
    const ResultadoCargaFEM fem = CarregaTabelaFEMInicial(s.dm, s.pastas);
    r.femCarregada = fem.carregada;
    r.arquivoFem = fem.arquivo;
    r.erroFem = fem.erro;
    return r;
}

// ---------------------------------------------------------------------------

bool SelecionaEmpresaPorId(Sessao &s, int id, ResultadoSelecaoEmpresa *resultado)
{
    // The list is built afresh so its rows match the company table now; the loop stops at the
    // first row whose ID matches, and an id of 0 or less never matches.
    ListaEmpresas lista = GeraListaEmpresas(s).lista;
    int linha = -1;
    for (int i = 0; i < lista.linhas.size() && linha < 0; ++i)
        if (id > 0 && IdDaLinhaListaEmpresas(lista.linhas.at(i)) == id)
            linha = i;
    // Not found: the caller's result is reset to a default value and nothing is selected.
    if (linha < 0) {
        if (resultado)
            *resultado = ResultadoSelecaoEmpresa();
        return false;
    }
    lista.selecionada = linha;
    const ResultadoSelecaoEmpresa r = ListBoxEmpresasDblClick(s, lista);
    if (resultado)
        *resultado = r;
    // True only when the double-click handler actually left a company selected with this ID.
    return s.Empresa.Selecionada && s.Empresa.ID == id;
}

// ---------------------------------------------------------------------------

EmpresaEstoque RetornaEmpresaEstoque(const Sessao &s)
{
    const TEmpresa &e = s.Empresa;
    EmpresaEstoque r;
    r.FinaModa = e.FL_FINALIDADE + e.FL_MODALIDADE;
    r.FL_REGIME = e.FL_REGIME;
    r.DS_FINALIDADE = e.DS_FINALIDADE;
    r.DS_MODALIDADE = e.DS_MODALIDADE;
    r.iFatorBase = s.iFatorBase;
    // The stock file paths are copied only for a selected company; otherwise they keep their
    // defaults.
    if (e.Selecionada) {
        r.ArquivoEstoque_Csv = s.ParametrosEstoque.ArquivoEstoque_Csv;
        r.ArquivoEstoque_Bin = s.ParametrosEstoque.ArquivoEstoque_Bin;
    }
    r.parametrosIncompletos = parametrosIncompletos(s.cadastro);
    r.textoEmpresaSelecionada = s.stEmpresaSelecionada;
    return r;
}

AmbienteEstoque &AmbienteEstoqueDaSessao(Sessao &s)
{
    // The pointers are set again on each call, so the environment returned here always points into
    // this session even if it was set up elsewhere.
    s.ambienteEstoque.dm = &s.dm;
    s.ambienteEstoque.interacao = s.interacao;
    s.ambienteEstoque.config = &s.config;
    s.ambienteEstoque.empresa = RetornaEmpresaEstoque(s);
    return s.ambienteEstoque;
}

void DefineGerarSemMovimento(Sessao &s, bool semMovimento)
{
    // The stock state and the rules' screen state both hold this flag and are set together so they
    // agree.
    s.ambienteEstoque.estado.gerarSemMovimento = semMovimento;
    s.regras.tela.gerarSemMovimento = semMovimento;
}

ContextoValidacaoEstoque ContextoValidacaoDaSessao(Sessao &s)
{
    ContextoValidacaoEstoque c;
    c.regimeFinaModaValidas = s.documento.RegimeFinaModaValidas;
    // Same choice between a shared and the session's own NCM lookup as in the item rules' context.
    c.ncm = s.consultaNcmCompartilhada ? s.consultaNcmCompartilhada : &s.consultaNcm;
    c.fem = &s.consultaFem;
    c.conectado = s.conectado;
    c.avisos = &s.slErrosDescNCM;
    return c;
}

ContextoRegrasItem ContextoRegrasItemDaSessao(Sessao &s, const CamposDaFinalidade &campos)
{
    ContextoRegrasItem c = regrasItemDaSessao(s);
    c.campos = &campos;
    return c;
}

DadosDeclaracao DadosDeclaracaoDaSessao(Sessao &s)
{
    const TEmpresa &e = s.Empresa;
    DadosDeclaracao d;
    d.FL_ORIGEMDADOS = e.FL_ORIGEMDADOS;
    d.CD_IE = e.CD_IE;
    d.CD_CNPJ = e.CD_CNPJ;
    d.NM_EMPRESA = e.NM_EMPRESA;
    d.TP_INFORMANTE = e.TP_INFORMANTE;
    d.NM_INFORMANTE = e.NM_INFORMANTE;
    d.CD_DOCUMENTO = e.CD_DOCUMENTO;
    d.DS_EMAIL = e.DS_EMAIL;
    d.DS_TELEFONE = e.DS_TELEFONE;
    d.FL_REGIME = e.FL_REGIME;
    d.DS_REGIME = e.DS_REGIME;
    d.FL_FINALIDADE = e.FL_FINALIDADE;
    d.DS_FINALIDADE = e.DS_FINALIDADE;
    d.FL_MODALIDADE = e.FL_MODALIDADE;
    d.DS_MODALIDADE = e.DS_MODALIDADE;
    d.FL_SUBMODALIDADE = e.FL_SUBMODALIDADE;
    d.DS_DATABASE = e.DS_DATABASE;
    d.NR_DISPOSITIVO = e.NR_DISPOSITIVO;
    d.NR_DISPOSITIVO_ANO = e.NR_DISPOSITIVO_ANO;
    d.FL_APURAR_FEM = e.FL_APURAR_FEM;
    d.DS_MES_APURACAO = e.DS_MES_APURACAO;
    d.DS_MES_RELV = e.DS_MES_RELV;
    d.NR_NF_REST = e.NR_NF_REST;
    d.NR_NF_PGTO = e.NR_NF_PGTO;
    d.NR_NF_OP = e.NR_NF_OP;
    d.iFatorBase = s.iFatorBase;
    d.ArquivoEstoque_Xml = s.ParametrosEstoque.ArquivoEstoque_Xml;
    // The document parameters are filled in after the company fields have been copied.
    PreencheParametrosDoArquivo(d, s.documento);
    d.motivoModalidade = s.cadastro.motivo.textoEscolhido();
    d.elementoAmbiente = s.identidade.elementoAmbiente();
    d.empresaSelecionada = s.stEmpresaSelecionada;
    d.DirZIB = s.pastas.DirZIB();
    d.DirCorrente = s.pastas.DirCorrente();
    d.RegimeFinaModaValidas = s.documento.RegimeFinaModaValidas;
    return d;
}

GanchosGeracao GanchosGeracaoDaSessao(Sessao &s)
{
    GanchosGeracao g;
    // The companies environment is built from the session at this moment.
    g.empresas.emplace(s.ambienteEmpresas());
    // The item rules' context; the command makes their field names from the
    // stock table.
    g.regrasItem = regrasItemDaSessao(s);
    g.tituloDescritivo = s.ambienteEstoque.estado.tituloDescritivo;
    // With a shared lookup the rules do not read the session's NCM table.
    if (!s.consultaNcmCompartilhada) {
        g.tabelaNcm = &s.dm.cdsTabelaNCM;
        g.arquivoTabelaNcm = CaminhoTabelaNcmInstalada(s.pastas);
    }
    // This is the session's own stock environment, refreshed by the call, not a copy.
    g.estoque = &AmbienteEstoqueDaSessao(s);
    g.regras = &s.regras;
    g.slErrosDescNCM = &s.slErrosDescNCM;
    g.ErrosNcmRelevantes = &s.ErrosNcmRelevantes;
    g.ConsiderarProcedimento = &s.ConsiderarProcedimento;
    g.totais = &s.dm.cdsTotais;
    return g;
}

OpcoesEnvio OpcoesEnvioDaSessao(const Sessao &s)
{
    OpcoesEnvio o;
    o.pathMoxArmazenado = s.config.PathMOX();
    o.pastaPadrao = ConfigIni::PathMOXPadrao();
    o.identidade = s.identidade.usuario();
    return o;
}

ContextoAnulacao ContextoAnulacaoDaSessao(const Sessao &s)
{
    ContextoAnulacao c;
    c.pastas = s.pastas;
    c.empresa.CD_IE = s.Empresa.CD_IE;
    c.empresa.FL_FINALIDADE = s.Empresa.FL_FINALIDADE;
    c.empresa.DS_DATABASE = s.Empresa.DS_DATABASE;
    c.empresa.DS_MES_APURACAO = s.Empresa.DS_MES_APURACAO;
    c.identidade = s.identidade.usuario();
    c.justificador = GeraTextoJustificado;
    return c;
}

// ---------------------------------------------------------------------------

ResultadoValidacaoEstoque ValidaEstoqueDaSessao(Sessao &s)
{
    // The NCM description warnings are cleared first so the list holds only those of this run.
    s.slErrosDescNCM.clear();
    return ValidaItensEstoque(AmbienteEstoqueDaSessao(s), s.dm.cdsDadosEstoque, ContextoValidacaoDaSessao(s),
                              s.slErros);
}

ResultadoGeracao GeraEnvioDaSessao(Sessao &s, const GanchosGeracao &ganchos)
{
    // The flag comes from the stock state that DefineGerarSemMovimento sets.
    const bool semMovimento = s.ambienteEstoque.estado.gerarSemMovimento;
    ResultadoGeracao r =
        btGerarXMLClick(s.dm.cdsDadosEstoque, DadosDeclaracaoDaSessao(s), semMovimento, ganchos, s.ui());
    // The session's error list is replaced by the list from this generation.
    s.slErros = r.slErros;
    return r;
}

ResultadoGeracao GeraEnvioDaSessao(Sessao &s)
{
    // A fresh set of hooks is built from the session for each call.
    return GeraEnvioDaSessao(s, GanchosGeracaoDaSessao(s));
}

} // namespace quorvel

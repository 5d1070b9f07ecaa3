#include "composicao_apuracao.h"

#include "app/sessao.h"
#include "tables/consulta_ncm_tabela.h"
#include "tables/tabela_fem.h"

#include <QFileInfo>

namespace quorvel {

QString FinaModaDaEmpresa(const Sessao &sessao)
{
    const TEmpresa &e = sessao.Empresa;
    if (e.FL_FINALIDADE.isEmpty())
        return QString();
    const QString modalidade = e.FL_MODALIDADE.trimmed();
    return e.FL_FINALIDADE.left(1) + (modalidade.isEmpty() ? QStringLiteral("0") : modalidade.left(1));
}

EmpresaEstoque EmpresaEstoqueDaSessao(const Sessao &sessao)
{
    const TEmpresa &e = sessao.Empresa;
    EmpresaEstoque r;
    r.FinaModa = FinaModaDaEmpresa(sessao);
    r.FL_REGIME = e.FL_REGIME;
    r.DS_FINALIDADE = e.DS_FINALIDADE;
    r.DS_MODALIDADE = e.DS_MODALIDADE;
    r.iFatorBase = sessao.iFatorBase;
    if (e.Selecionada) {
        r.ArquivoEstoque_Csv = sessao.ParametrosEstoque.ArquivoEstoque_Csv;
        r.ArquivoEstoque_Bin = sessao.ParametrosEstoque.ArquivoEstoque_Bin;
    }
    const EscolhasCadastro &c = sessao.cadastro;
    const auto vazio = [](const GrupoOpcoes &g) { return g.visivel && g.temItens() && !g.escolhido(); };
    r.parametrosIncompletos = !c.finalidade.escolhido() || vazio(c.modalidade) || vazio(c.motivo);
    r.textoEmpresaSelecionada = sessao.stEmpresaSelecionada;
    return r;
}

DadosDeclaracao DadosDeclaracaoDaSessao(Sessao &sessao)
{
    const TEmpresa &e = sessao.Empresa;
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
    d.iFatorBase = sessao.iFatorBase;
    d.motivoModalidade = sessao.cadastro.motivo.textoEscolhido();
    d.elementoAmbiente = sessao.identidade.elementoAmbiente();
    d.empresaSelecionada = sessao.stEmpresaSelecionada;
    d.ArquivoEstoque_Xml = sessao.ParametrosEstoque.ArquivoEstoque_Xml;
    d.DirZIB = sessao.pastas.DirZIB();
    d.DirCorrente = sessao.pastas.DirCorrente();
    d.RegimeFinaModaValidas = sessao.documento.RegimeFinaModaValidas;
    PreencheParametrosDoArquivo(d, sessao.documento);
    return d;
}

ContextoApuracao::ContextoApuracao(Sessao &sessao)
    : m_sessao(sessao)
    , m_indiceNcm(sessao.dm.cdsTabelaNCM)
{
    m_amb.dm = &sessao.dm;
    m_amb.interacao = sessao.interacao;
    m_amb.config = &sessao.config;
    m_amb.estado.tituloDescritivo = sessao.config.DescTitulo();
    // The stock table's rule before post checks the item (mode 1) unless
    // someone else already gave it that check.
    if (!sessao.regras.validaItemEstoque) {
        m_validacaoPropria = true;
        sessao.regras.validaItemEstoque = [this](Tabela &t) {
            return ValidaItemEstoqueModo1(ambiente(), t, contextoValidacao(), dica);
        };
    }
}

ContextoApuracao::~ContextoApuracao()
{
    if (m_validacaoPropria)
        m_sessao.regras.validaItemEstoque = nullptr;
}

Tabela &ContextoApuracao::estoque() const
{
    return m_sessao.dm.cdsDadosEstoque;
}

Interacao &ContextoApuracao::ui() const
{
    return m_sessao.ui();
}

AmbienteEstoque &ContextoApuracao::ambiente()
{
    m_amb.interacao = m_sessao.interacao;
    m_amb.empresa = EmpresaEstoqueDaSessao(m_sessao);
    m_amb.estado.gerarSemMovimento = m_sessao.regras.tela.gerarSemMovimento;
    return m_amb;
}

ContextoValidacaoEstoque ContextoApuracao::contextoValidacao()
{
    m_ncm = std::make_unique<ConsultaNcmTabela>(m_indiceNcm);
    m_fem = std::make_unique<ConsultaFemTabela>(m_sessao.dm.cdsTabelaFEM);
    ContextoValidacaoEstoque ctx;
    ctx.regimeFinaModaValidas = m_sessao.documento.RegimeFinaModaValidas;
    ctx.ncm = m_ncm.get();
    ctx.fem = m_fem.get();
    ctx.conectado = conectado ? conectado() : false;
    ctx.avisos = &slErrosDescNCM;
    return ctx;
}

ContextoRegrasItem ContextoApuracao::contextoRegras(const CamposDaFinalidade &campos)
{
    const ContextoValidacaoEstoque v = contextoValidacao();
    const AmbienteEstoque &amb = ambiente();
    ContextoRegrasItem r;
    r.regime = amb.empresa.FL_REGIME;
    r.finaModa = amb.empresa.FinaModa;
    r.regimeFinaModaValidas = v.regimeFinaModaValidas;
    r.campos = &campos;
    r.ncm = v.ncm;
    r.fem = v.fem;
    r.avisos = v.avisos;
    r.conectado = v.conectado;
    return r;
}

} // namespace quorvel

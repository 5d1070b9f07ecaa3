#include "media/geracao_envio.h"

#include "util/fun_string.h"

#include "base/interacao.h"
#include "base/regras_tabelas.h"
#include "base/tabela.h"
#include "base/versao.h"
#include "media/erro_midia.h"
#include "registry/validacao_empresa.h"
#include "stock/adaptadores_tabela.h"
#include "stock/arquivo_estoque.h"
#include "stock/validacao_estoque.h"
#include "tables/arquivo_tabela_ncm.h"
#include "util/codificacao.h"
#include "util/gravacao_segura.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <memory>

namespace quorvel {

namespace {

const QString kSemDados = QStringLiteral("Geração de envio não aplicável!\n\nSem dados nesta grade.");
const QString kLinhaInicializada = QStringLiteral(
    "Há uma linha de registro inicializada automaticamente nesta planilha aguardando entrada de dados!\n\n"
    "Para continuar como SEM MOVIMENTO exclua essa informação pela opção (-) da barra de manutenção.");
const QString kDadosIncompativeis =
    QStringLiteral("Há dados na grade gerados incompatíveis com a indicação para gerar como SEM MOVIMENTO!");
const QString kReviseParametros =
    QStringLiteral("Revise as informações na tela de cadastro da empresa, quanto à correta seleção dos "
                   "parâmetros <Regime de Apuração> e <Finalidade>");
const QString kPerguntaDigitada = QStringLiteral(
    "Esta apuração já se encontra como finalizada?\n\nRecomenda-se gerar o arquivo para envio apenas quando "
    "efetivamente a digitação se der como concluída e com isso evitar transmissões desnecessárias");
const QString kPerguntaImportada = QStringLiteral("Confirma geração da mídia para envio?");
const QString kInconsistencias = QStringLiteral(
    "Detectadas inconsistências que impedem a geração do arquivo XML para envio!\n\nClique OK para ver o relatório");
const QString kCancelada = QStringLiteral("Geração cancelada pelo usuário!\n\nNenhum arquivo foi gravado.");

// The stock table's order while the command runs: one index on NR_REGISTRO;
// the previous order comes back at the end.
class OrdemPorRegistro
{
public:
    explicit OrdemPorRegistro(Tabela &t) : m_t(t), m_indiceAnterior(t.indiceAtual()), m_ordemAnterior(t.ordemAtual())
    {
        DefinicaoIndice indice;
        indice.nome = QStringLiteral("INDEX1");
        indice.campos = QStringList{QStringLiteral("NR_REGISTRO")};
        indice.semCaixa = true;
        m_t.removeIndices();
        m_t.adicionaIndice(indice);
        m_t.defineIndiceAtual(indice.nome);
    }
    ~OrdemPorRegistro()
    {
        m_t.defineIndiceAtual(QString());
        if (!m_indiceAnterior.isEmpty() && m_t.existeIndice(m_indiceAnterior))
            m_t.defineIndiceAtual(m_indiceAnterior);
        else if (!m_ordemAnterior.campos.isEmpty())
            m_t.defineOrdem(m_ordemAnterior.campos);
        m_t.primeiro();
    }

private:
    Tabela &m_t;
    QString m_indiceAnterior;
    DefinicaoIndice m_ordemAnterior;
};

QString nomeSeguro(const QString &nome)
{
    return RetornaNomeArquivoSeguro(nome);
}

// Why the grid cannot give the declaration asked for: no items, or items where
// "without movement" was asked. Empty when it can.
QString recusaDaGrade(const Tabela &estoque, bool gerarSemMovimento)
{
    const int linhas = estoque.quantidade();
    if (!gerarSemMovimento && linhas <= 1) {
        const int campo = estoque.indiceCampo(QStringLiteral("NR_REGISTRO"));
        if (linhas == 0 || campo < 0 || estoque.inteiro(campo) == 0)
            return kSemDados;
    }
    if (gerarSemMovimento && linhas == 1)
        return kLinhaInicializada;
    if (gerarSemMovimento && linhas > 1)
        return kDadosIncompativeis;
    return QString();
}

// The regime-purpose code that the document's name carries must be one of
// the valid codes.
bool codigoDaDeclaracaoValido(const DadosDeclaracao &dados)
{
    const QString codigo = QFileInfo(dados.ArquivoEstoque_Xml).fileName().mid(16, 3);
    return codigo.size() == 3 && DocumentoParametros::codigoNaLista(dados.RegimeFinaModaValidas, codigo);
}

// Asks before generating (No is the default): typed items whether the entry
// is finished, imported ones for a confirmation. A typed declaration without
// movement is not asked about.
bool confirmaGeracao(const DadosDeclaracao &dados, bool gerarSemMovimento, Interacao &interacao)
{
    const bool digitada = dados.FL_ORIGEMDADOS == QLatin1String("1");
    if (gerarSemMovimento && digitada)
        return true;
    return digitada ? interacao.confirma(kPerguntaDigitada, QStringLiteral("Aviso"), Botao::Nao)
                    : interacao.confirma(kPerguntaImportada, QStringLiteral("Confirmação"), Botao::Nao);
}

// The company validation: the stand-in when given, else ValidaDadosEmpresa
// over the register; empty when valid or not checked.
QString validacaoDaEmpresa(const GanchosGeracao &g)
{
    if (g.validaEmpresa)
        return g.validaEmpresa();
    if (g.empresas)
        return ValidaDadosEmpresa(*g.empresas);
    return QString();
}

// The NCM table for the item rules: the installed table file is loaded into
// an empty table. Errors are ignored here: the item rules report an empty
// table.
void preparaTabelaNcm(const GanchosGeracao &g)
{
    if (!g.tabelaNcm || g.tabelaNcm->quantidadeTotal() > 0 || g.arquivoTabelaNcm.isEmpty()
        || !QFileInfo(g.arquivoTabelaNcm).isFile())
        return;
    static_cast<void>(CarregaArquivoTabelaNcm(*g.tabelaNcm, g.arquivoTabelaNcm));
}

// The item rules in mode 2 over the rows of the stock table: the field names
// and the plan of the checks are made at the first item, once for the whole
// pass, and the items are checked ahead on two threads (see
// VerificacaoAntecipadaItens); titles are read at each item.
class VerificacaoDosItens
{
public:
    VerificacaoDosItens(Tabela &estoque, const ContextoRegrasItem &regras, bool tituloDescritivo)
        : m_estoque(estoque)
        , m_campos(estoque, tituloDescritivo)
        , m_regras(comCampos(regras, m_campos))
        , m_verificador(estoque, m_regras)
    {
    }
    const Tabela &estoque() const { return m_estoque; }
    void verifica(int posicao, QStringList &erros) { m_verificador.verifica(posicao, erros); }

private:
    static ContextoRegrasItem comCampos(ContextoRegrasItem regras, const CamposDaFinalidade &campos)
    {
        regras.campos = &campos;
        return regras;
    }

    Tabela &m_estoque;
    CamposDaFinalidadeTabela m_campos;
    ContextoRegrasItem m_regras;
    VerificacaoAntecipadaItens m_verificador;
};

// The check the item pass runs on each row: the stand-in when given, else the
// item rules; empty (no check) when there are neither.
std::function<void(Tabela &, int, QStringList &)> verificacaoDosItens(const GanchosGeracao &g)
{
    if (g.validaItem || !g.regrasItem)
        return g.validaItem;
    auto verificacao = std::make_shared<std::unique_ptr<VerificacaoDosItens>>();
    return [verificacao, regras = *g.regrasItem, titulo = g.tituloDescritivo](Tabela &estoque, int posicao,
                                                                             QStringList &erros) {
        std::unique_ptr<VerificacaoDosItens> &v = *verificacao;
        if (!v || &v->estoque() != &estoque)
            v = std::make_unique<VerificacaoDosItens>(estoque, regras, titulo);
        v->verifica(posicao, erros);
    };
}

// Pending stock changes saved: the window's own save when it has one, else
// GravarEmArquivo once the table rules have enabled "Gravar em arquivo".
void gravaEstoquePendente(const GanchosGeracao &g)
{
    if (g.gravaEstoquePendente)
        g.gravaEstoquePendente();
    else if (g.estoque && g.regras && g.regras->tela.botaoGravarHabilitado)
        GravarEmArquivo(*g.estoque);
}

// Items the check changed: the stock table's after-post rule runs and its
// change counter is raised, whether or not the table's events were on.
void marcaEstoqueAlterado(const GanchosGeracao &g, Tabela &estoque)
{
    if (!g.regras)
        return;
    g.regras->EstoqueDepoisDePostar(estoque);
    if (estoque.tag() == 0)
        estoque.defineTag(1);
}

} // namespace

QString TituloRelatorioValidacao(const DadosDeclaracao &dados)
{
    return VersaoAtual() + QStringLiteral(" - Regime apuração: ") + dados.DS_REGIME + QStringLiteral(" | Finalidade: ")
           + dados.DS_FINALIDADE + QStringLiteral(" | Modalidade ") + dados.DS_MODALIDADE;
}

QString CaminhoRelatorioValidacao(const DadosDeclaracao &dados)
{
    QString base = dados.DirCorrente;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    return base + QStringLiteral("Arquivos_Textos/Resultado_Validacao_") + nomeSeguro(dados.CD_IE)
           + QLatin1Char('_')
           + nomeSeguro(dados.FL_REGIME + dados.FL_FINALIDADE + dados.FL_MODALIDADE + dados.FL_SUBMODALIDADE)
           + QLatin1Char('_') + nomeSeguro(dados.NM_EMPRESA) + QStringLiteral(".txt");
}

ResultadoOperacao GravaRelatorioValidacao(const QString &caminho, const QStringList &linhas)
{
    const QString pasta = QFileInfo(caminho).absolutePath();
    if (!QDir().mkpath(pasta))
        return ResultadoOperacao::falha(mensagemErroGravacao(caminho, QStringLiteral("a pasta não pôde ser criada")));
    return gravaArquivoSeguro(caminho, codificaLinhasWindows1252(linhas));
}

ResultadoGeracao btGerarXMLClick(Tabela &estoque, const DadosDeclaracao &dados, bool gerarSemMovimento,
                                 const GanchosGeracao &ganchos, Interacao &interacao)
{
    TarefaLonga tarefa(interacao);
    ResultadoGeracao r;
    const auto recusa = [&](const QString &mensagem) {
        interacao.mensagem(mensagem, QString(), TipoMensagem::Aviso);
        r.desfecho = DesfechoGeracao::Recusada;
        return r;
    };
    const auto abreCadastro = [&]() {
        if (ganchos.abreCadastroEmpresa)
            ganchos.abreCadastroEmpresa();
    };

    // The NCM description errors of an earlier run are forgotten.
    if (ganchos.slErrosDescNCM)
        ganchos.slErrosDescNCM->clear();
    if (ganchos.ErrosNcmRelevantes)
        *ganchos.ErrosNcmRelevantes = 0;

    const int linhas = estoque.quantidade();
    const QString recusaGrade = recusaDaGrade(estoque, gerarSemMovimento);
    if (!recusaGrade.isEmpty())
        return recusa(recusaGrade);
    if (!codigoDaDeclaracaoValido(dados)) {
        recusa(kReviseParametros);
        abreCadastro();
        return r;
    }
    // The items are read in NR_REGISTRO order.
    std::unique_ptr<OrdemPorRegistro> ordem;
    if (linhas > 0) {
        interacao.status(QStringLiteral("Indexando o arquivo. Aguarde..."));
        ordem = std::make_unique<OrdemPorRegistro>(estoque);
        interacao.status(QStringLiteral("Arquivo indexado"));
        interacao.status(QString());
    }
    // The company must pass its validation.
    const QString mensagemEmpresa = validacaoDaEmpresa(ganchos);
    if (!mensagemEmpresa.isEmpty()) {
        recusa(mensagemEmpresa);
        abreCadastro();
        return r;
    }

    // From here on every way out saves pending stock changes.
    struct GravaNoFim
    {
        const GanchosGeracao &g;
        ~GravaNoFim() { gravaEstoquePendente(g); }
    };
    r.slErros.clear();
    if (!confirmaGeracao(dados, gerarSemMovimento, interacao)) {
        GravaNoFim grava{ganchos};
        r.desfecho = DesfechoGeracao::NaoConfirmada;
        return r;
    }
    GravaNoFim grava{ganchos};

    try {
        // The NCM table for the item rules; the table rules rest meanwhile.
        preparaTabelaNcm(ganchos);
        if (ganchos.ConsiderarProcedimento)
            *ganchos.ConsiderarProcedimento = false;

        // Every item validated and written.
        ContextoItensXML contexto;
        contexto.validaItem = verificacaoDosItens(ganchos);
        contexto.totais = ganchos.totais;
        contexto.ConsiderarProcedimento = ganchos.ConsiderarProcedimento;
        ResultadoDadosXML conteudo = RetornaDadosXML_DataSet(estoque, dados, gerarSemMovimento, contexto, interacao);
        ordem.reset();
        if (conteudo.itensAlterados > 0)
            marcaEstoqueAlterado(ganchos, estoque);

        // The validation report: a cancelled run or errors write nothing.
        r.slErros = conteudo.slErros;
        r.tituloRelatorio = TituloRelatorioValidacao(dados);
        r.caminhoRelatorio = CaminhoRelatorioValidacao(dados);
        if (conteudo.cancelado) {
            interacao.mensagem(kCancelada, QString(), TipoMensagem::Aviso);
            r.desfecho = DesfechoGeracao::Cancelada;
            return r;
        }
        if (conteudo.temErros()) {
            interacao.mensagem(kInconsistencias, QString(), TipoMensagem::Aviso);
            if (ganchos.exibeRelatorio)
                ganchos.exibeRelatorio(r.tituloRelatorio, r.slErros);
            r.desfecho = DesfechoGeracao::ComInconsistencias;
            return r;
        }

        // The document, sealed, replaces the previous one when the user agrees.
        r.slErros.clear();
        const bool gravou =
            GravaCabecalhoArquivoXML(dados.ArquivoEstoque_Xml, std::move(conteudo.dados), true, dados, interacao,
                                     conteudo.inicioItens, conteudo.fimItens, &conteudo.resumoParcial);
        r.desfecho = gravou ? DesfechoGeracao::Gravada : DesfechoGeracao::SubstituicaoRecusada;
    } catch (const ErroMidia &e) {
        r.mensagemErro = e.mensagem();
    } catch (const std::exception &e) {
        r.mensagemErro = QString::fromLocal8Bit(e.what());
    }
    if (!r.mensagemErro.isEmpty()) {
        interacao.status(QString());
        interacao.mensagem(r.mensagemErro, QString(), TipoMensagem::Erro);
        r.desfecho = DesfechoGeracao::Falhou;
    }
    return r;
}

} // namespace quorvel

/*
 * Attaches the business rules to the events of the stock, company, media and NCM tables. A handler
 * that returns false refuses the operation. Screen reactions are recorded as effects: they are
 * queued for tomaEfeitos and also passed at once to aoEfeito when it is set. Most rules run only
 * while ConsiderarProcedimento is true, and the company post and delete handlers switch it off
 * when they finish. MaiorID and SequencialRegistro are counters kept across calls.
 */
#include "base/regras_tabelas.h"

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/tabela.h"

#include <exception>

namespace quorvel {

namespace {

// Shared text of the two effects that enable the save button.
const QString kGravarEmArquivo = QStringLiteral("Gravar em arquivo");

// The text of the chosen item of a list: "0 - Não aplicável" for an empty
// list, "0 - Não informado" when none is chosen.
QString textoEscolhido(const QStringList &itens, int escolhido)
{
    if (itens.isEmpty())
        return QStringLiteral("0 - Não aplicável");
    if (escolhido < 0 || escolhido >= itens.size())
        return QStringLiteral("0 - Não informado");
    return itens.at(escolhido);
}

} // namespace

RegrasTabelas::RegrasTabelas(ModuloDados &dados, Interacao &interacao) : m_dados(dados), m_interacao(interacao)
{
}

// Each handler captures `this`, so this object must outlive any use of the tables' events. Calling
// instala again replaces the handlers.
void RegrasTabelas::instala()
{
    Tabela::Eventos &e = m_dados.cdsDadosEstoque.eventos;
    e.depoisDeInserir = [this](Tabela &t) { EstoqueDepoisDeInserir(t); };
    e.antesDePostar = [this](Tabela &t) { return EstoqueAntesDePostar(t); };
    e.depoisDePostar = [this](Tabela &t) { EstoqueDepoisDePostar(t); };
    e.antesDeExcluir = [this](Tabela &t) { return EstoqueAntesDeExcluir(t); };

    Tabela::Eventos &c = m_dados.cdsEmpresas.eventos;
    c.depoisDeInserir = [this](Tabela &t) { EmpresaDepoisDeInserir(t); };
    c.antesDeEditar = [this](Tabela &t) { return EmpresaAntesDeEditar(t); };
    c.antesDePostar = [this](Tabela &t) { return EmpresaAntesDePostar(t); };
    c.depoisDePostar = [this](Tabela &t) { EmpresaDepoisDePostar(t); };
    c.depoisDeCancelar = [this](Tabela &t) { EmpresaDepoisDeCancelar(t); };
    c.antesDeExcluir = [this](Tabela &t) { return EmpresaAntesDeExcluir(t); };
    c.depoisDeExcluir = [this](Tabela &t) { EmpresaDepoisDeExcluir(t); };

    m_dados.cdsArquivosTransmissiveis.eventos.antesDeExcluir = [this](Tabela &t) { return MidiaAntesDeExcluir(t); };
    m_dados.cdsTabelaNCM.eventos.antesDeInserir = [this](Tabela &t) { return NcmAntesDeInserir(t); };
}

QVector<EfeitoTela> RegrasTabelas::tomaEfeitos()
{
    QVector<EfeitoTela> r;
    // The swap leaves the queue empty, so each effect is returned once; later effects go into the
    // next batch.
    r.swap(m_efeitos);
    return r;
}

void RegrasTabelas::efeito(EfeitoTela::Tipo tipo, int numero, const QString &texto)
{
    const EfeitoTela e{tipo, numero, texto};
    // The effect is queued even when aoEfeito also receives it.
    m_efeitos.append(e);
    if (aoEfeito)
        aoEfeito(e);
}

void RegrasTabelas::atualizaMidias()
{
    if (atualizaCatalogoMidias)
        atualizaCatalogoMidias();
}

// ---------------------------------------------------------------------------
// Stock item record
// ---------------------------------------------------------------------------

void RegrasTabelas::EstoqueDepoisDeInserir(Tabela &t)
{
    // While rules are off (the program is loading data), inserted values stay as they are;
    // otherwise every numeric field starts at 0.
    if (!ConsiderarProcedimento)
        return;
    for (int i = 0; i < t.quantidadeCampos(); ++i)
        if (tipoNumerico(t.campo(i).tipo))
            t.defineValor(i, 0);
}

bool RegrasTabelas::EstoqueAntesDePostar(Tabela &t)
{
    // Generating without movement, or with rules off, accepts the post with no validation and no
    // numbering.
    if (tela.gerarSemMovimento || !ConsiderarProcedimento)
        return true;
    const QStringList erros = validaItemEstoque ? validaItemEstoque(t) : QStringList();
    if (!erros.isEmpty()) {
        m_interacao.mensagem(erros.join(QLatin1Char('\n')), QString(), TipoMensagem::Aviso);
        return false;
    }
    if (t.registroNovo()) {
        ++SequencialRegistro;
        // Counted over every stored row, so a filtered grid cannot give a
        // number that is already in use.
        t.defineInteiro(QStringLiteral("NR_REGISTRO"), t.quantidadeTotal() + 1);
    }
    return true;
}

void RegrasTabelas::EstoqueDepoisDePostar(Tabela &t)
{
    // The record count is reported on every post, even with rules off.
    efeito(EfeitoTela::QuantidadeRegistrosEstoque, t.quantidade());
    // With rules on and the main window active, each post enables both saving and sending and
    // increments the tag. Otherwise only the first post enables saving and sets the tag to 1;
    // later posts do nothing more.
    if (ConsiderarProcedimento && tela.janelaPrincipalAtiva) {
        efeito(EfeitoTela::HabilitaGravarEmArquivo, 0, kGravarEmArquivo);
        efeito(EfeitoTela::HabilitaGerarEnvio);
        tela.botaoGravarHabilitado = true;
        t.incrementaTag();
    } else if (!tela.botaoGravarHabilitado) {
        efeito(EfeitoTela::HabilitaGravarEmArquivo, 0, kGravarEmArquivo);
        tela.botaoGravarHabilitado = true;
        t.defineTag(1);
    }
}

bool RegrasTabelas::EstoqueAntesDeExcluir(Tabela &t)
{
    // The default is Nao and any answer other than Sim refuses the delete; the tag changes only on
    // a confirmed delete.
    if (m_interacao.pergunta(QStringLiteral("Confirma exclusão deste registro?"), QStringLiteral("Exclusão"),
                             {Botao::Sim, Botao::Nao}, Botao::Nao)
        != Botao::Sim)
        return false;
    t.incrementaTag();
    return true;
}

// ---------------------------------------------------------------------------
// Company record
// ---------------------------------------------------------------------------

void RegrasTabelas::EmpresaDepoisDeInserir(Tabela &t)
{
    // The new company takes the current MaiorID as a provisional ID. Because it equals MaiorID,
    // EmpresaAntesDePostar replaces it on post.
    t.defineInteiro(QStringLiteral("ID"), MaiorID);
    t.defineTexto(QStringLiteral("FL_SUBSTITUIR_ARQ"), QStringLiteral("S"));
    t.defineTexto(QStringLiteral("FL_IE_UNICA"), QStringLiteral("N"));
    efeito(EfeitoTela::DesabilitaDispositivo);
}

bool RegrasTabelas::EmpresaAntesDeEditar(Tabela &)
{
    efeito(EfeitoTela::LimpaPainelEmpresa);
    return true;
}

void RegrasTabelas::derivaCodigos(Tabela &t)
{
    // Without a screen, a default-built choice set is used: its lists are empty and its indices
    // are -1. That gives FL_ORIGEMDADOS "0", the three descriptions "0 - Não aplicável" and the
    // three flags "0".
    static const EscolhasCadastro nenhuma;
    const EscolhasCadastro &c = cadastro ? *cadastro : nenhuma;
    // The stored value is the 1-based position: the first origin gives "1", and no choice (-1)
    // gives "0".
    t.defineTexto(QStringLiteral("FL_ORIGEMDADOS"), QString::number(c.origemDados.indice + 1));
    const QString fin = textoEscolhido(c.finalidade.itens, c.finalidade.indice);
    const QString mod = textoEscolhido(c.modalidade.itens, c.modalidade.indice);
    const QString sub = textoEscolhido(c.motivo.itens, c.motivo.indice);
    t.defineTexto(QStringLiteral("DS_FINALIDADE"), fin);
    t.defineTexto(QStringLiteral("DS_MODALIDADE"), mod);
    t.defineTexto(QStringLiteral("DS_SUBMODALIDADE"), sub);
    // Each flag is the first character of its text, so "4 - ..." gives "4" and both "0 - ..."
    // fallbacks give "0".
    t.defineTexto(QStringLiteral("FL_FINALIDADE"), fin.left(1));
    t.defineTexto(QStringLiteral("FL_MODALIDADE"), mod.left(1));
    t.defineTexto(QStringLiteral("FL_SUBMODALIDADE"), sub.left(1));
}

bool RegrasTabelas::EmpresaAntesDePostar(Tabela &t)
{
    // The "Sobre" sub-tab refuses every post.
    if (tela.subAbaEmpresas == SubAbaEmpresas::Sobre)
        return false;
    // With rules off, or when the record is not being edited, the post is accepted with no
    // validation, no codes and no ID step.
    if (!ConsiderarProcedimento || !t.emEdicao())
        return true;

    const bool cadastroAtivo = tela.subAbaEmpresas == SubAbaEmpresas::Cadastro;
    // The company form validates the record.
    if (cadastroAtivo) {
        // When no validator is set, the record counts as valid.
        const QString mensagem = validaEmpresa ? validaEmpresa(t) : QString();
        if (!mensagem.isEmpty()) {
            efeito(EfeitoTela::DesmarcaEmpresaSelecionada);
            m_interacao.mensagem(QStringLiteral("Parâmetros de cadastro da empresa incompletos: \n\n") + mensagem,
                                 QString(), TipoMensagem::Aviso);
            return false;
        }
    }
    // Codes derived from the texts, the media brought up to date and the
    // ID given; any failure refuses the post.
    try {
        if (cadastroAtivo) {
            derivaCodigos(t);
            atualizaMidias();
        }
        // A new company always ends with its own ID: the step runs on
        // every post with active rules, whatever the sub-tab, for a new
        // record still holding a provisional ID (<= MaiorID) and for any
        // record without an ID.
        const qint64 id = t.nulo(QStringLiteral("ID")) ? 0 : t.inteiro(QStringLiteral("ID"));
        // With MaiorID 7, a new record carrying 7 gets 8 and MaiorID becomes 8. A record with no
        // ID or ID 0 also gets the next number. An existing record with ID 10 raises MaiorID to
        // 10, so the next new company gets 11.
        if ((t.registroNovo() && id <= MaiorID) || id <= 0) {
            ++MaiorID;
            t.defineInteiro(QStringLiteral("ID"), MaiorID);
            ++m_dados.tagDsEmpresas;
            t.incrementaTag();
        } else if (id > MaiorID) {
            MaiorID = int(id);
        }
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void RegrasTabelas::EmpresaDepoisDePostar(Tabela &t)
{
    if (!ConsiderarProcedimento)
        return;
    efeito(EfeitoTela::MostraEmpresaSelecionada);
    m_interacao.status(QStringLiteral(
        "Para selecionar uma empresa retorne à aba <Empresa>/<Lista empresas> e dê um duplo clique sobre a linha desejada"));
    t.incrementaTag();
    // The company file is written at once: a company confirmed by the user
    // survives whatever happens to the program afterwards.
    if (gravaArquivoEmpresas) {
        // The line of the company list is refreshed only when the file was written.
        gravaArquivoEmpresas(t);
        efeito(EfeitoTela::AtualizaLinhaListaEmpresas);
    }
    efeito(EfeitoTela::OcultaAbaApuracao);
    efeito(EfeitoTela::QuantidadeEmpresas, t.quantidadeTotal());
    efeito(EfeitoTela::DecodificaParametrosCadastro);
    // Rules are switched off after a post, so later table changes bypass them until the flag is
    // set again.
    ConsiderarProcedimento = false;
    efeito(EfeitoTela::LimpaEmpresaSelecionada);
    atualizaMidias();
}

void RegrasTabelas::EmpresaDepoisDeCancelar(Tabela &)
{
    efeito(EfeitoTela::MostraEmpresaSelecionada);
}

bool RegrasTabelas::EmpresaAntesDeExcluir(Tabela &)
{
    return m_interacao.pergunta(QStringLiteral("Confirma exclusão do registro desta empresa?"),
                                QStringLiteral("Exclusão"), {Botao::Sim, Botao::Nao}, Botao::Nao)
           == Botao::Sim;
}

void RegrasTabelas::EmpresaDepoisDeExcluir(Tabela &t)
{
    // The position is saved before the file is rewritten. If the bookmark cannot be restored, the
    // same row is chosen, clamped to the last row: row 5 with 5 rows left goes to row 4.
    const Marcador posicao = t.marcador();
    const int linha = t.linhaAtual();
    if (regravaArquivoEmpresas)
        regravaArquivoEmpresas(t);
    if (!t.vaiParaMarcador(posicao) && linha >= 0)
        t.vaiParaLinha(std::min(linha, t.quantidade() - 1));
    // The text of the selected company names what was deleted.
    m_interacao.mensagem(tela.textoEmpresaSelecionada + QStringLiteral("\n\n") + QStringLiteral("excluído com sucesso!")
                             + QStringLiteral("\n\n") + QStringLiteral("Clique OK para retornar à <Lista de Empresas>"),
                         QString(), TipoMensagem::Informacao);
    efeito(EfeitoTela::MostraListaEmpresas);
    ConsiderarProcedimento = false;
}

// ---------------------------------------------------------------------------
// Media and NCM rows
// ---------------------------------------------------------------------------

bool RegrasTabelas::MidiaAntesDeExcluir(Tabela &)
{
    // Every delete of a media row is refused.
    return false;
}

bool RegrasTabelas::NcmAntesDeInserir(Tabela &t)
{
    // The two code fields become writable so that the new row can be filled; the insert always
    // proceeds.
    t.defineSomenteLeitura(QStringLiteral("CD_NCM"), false);
    t.defineSomenteLeitura(QStringLiteral("CD_CEST"), false);
    return true;
}

} // namespace quorvel

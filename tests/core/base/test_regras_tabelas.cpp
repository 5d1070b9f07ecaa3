/*
 * Exercises RegrasTabelas, which hooks the table events of a ModuloDados to enforce rules for
 * stock items, companies, media and NCM rows. Each test builds an Ambiente whose scripted
 * InteracaoRoteirizada answers questions and records messages, then drives the tables through
 * insert, post, edit and delete. The rules act while ConsiderarProcedimento is true. Screen
 * changes are queued as EfeitoTela values that tomaEfeitos returns and clears. When aoEfeito is
 * set, each effect also reaches it as it happens. Table tags work as counters that the rules set
 * or raise after changes.
 */
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/regras_tabelas.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

using E = EfeitoTela;

struct Ambiente
{
    ModuloDados dm;
    InteracaoRoteirizada ui;
    EscolhasCadastro cadastro;
    // regras is initialized from dm and ui, which are declared above it and so are constructed
    // first.
    RegrasTabelas regras{dm, ui};
    Ambiente()
    {
        regras.cadastro = &cadastro;
        regras.instala();
        // The rules start active, so each test exercises them unless it turns them off.
        regras.ConsiderarProcedimento = true;
    }
};

// Reduces effects to their kinds for tests that check which effects happened, not their values.
QList<E::Tipo> tipos(const QVector<EfeitoTela> &efeitos)
{
    QList<E::Tipo> r;
    for (const EfeitoTela &e : efeitos)
        r << e.tipo;
    return r;
}

// Loads stock rows the way the loader does: rules off.
void carregaEstoque(Ambiente &a, const QList<int> &numeros)
{
    // With the rules off, the rows keep the given numbers and no validation runs.
    a.regras.ConsiderarProcedimento = false;
    Tabela &e = a.dm.cdsDadosEstoque;
    for (int n : numeros) {
        ASSERT_TRUE(e.acrescenta());
        e.defineInteiro("NR_REGISTRO", n);
        ASSERT_TRUE(e.posta());
    }
    a.regras.ConsiderarProcedimento = true;
    // Discards the effects of the load, resets the counter tag and marks the save button disabled,
    // so each test starts from a known screen state.
    a.regras.tomaEfeitos();
    e.defineTag(0);
    a.regras.tela.botaoGravarHabilitado = false;
}

void preencheCadastro(Ambiente &a)
{
    // Puts the screen on the company registration sub-tab with origin index 1, purpose item 0,
    // mode item 1 and an empty reason list; a company post derives its DS_ and FL_ texts from
    // these choices.
    a.regras.tela.subAbaEmpresas = SubAbaEmpresas::Cadastro;
    a.cadastro.origemDados.indice = 1;
    a.cadastro.finalidade.itens = QStringList{"1 - Estoque ST", "2 - Restituição"};
    a.cadastro.finalidade.indice = 0;
    a.cadastro.modalidade.itens = QStringList{"1 - Inventário", "2 - Mudança"};
    a.cadastro.modalidade.indice = 1;
    a.cadastro.motivo.itens = QStringList();
    a.cadastro.motivo.indice = -1;
}

} // namespace

TEST(RegrasEstoque, ItemNovoValidoRecebeNumeroPelaQuantidadeDeRegistros)
{
    Ambiente a;
    carregaEstoque(a, {10, 20, 30, 40, 50});
    Tabela &e = a.dm.cdsDadosEstoque;
    int validacoes = 0;
    a.regras.validaItemEstoque = [&](Tabela &) { ++validacoes; return QStringList(); };

    ASSERT_TRUE(e.acrescenta());
    // After insert with active rules every numeric field is 0.
    EXPECT_EQ(e.inteiro("NR_REGISTRO"), 0);
    EXPECT_FALSE(e.nulo("VR_FEM"));
    EXPECT_DOUBLE_EQ(e.real("QT_PRODMERC"), 0.0);
    EXPECT_TRUE(e.nulo("CD_NCM"));
    e.defineTexto("CD_NCM", "84713012");
    ASSERT_TRUE(e.posta());
    EXPECT_EQ(validacoes, 1);
    // The new number is the count of stored rows plus one: five loaded rows give 6, whatever
    // numbers those rows carry.
    EXPECT_EQ(e.inteiro("NR_REGISTRO"), 6);
    // SequencialRegistro counts only the items numbered by the rules, not the loaded rows.
    EXPECT_EQ(a.regras.SequencialRegistro, 1);
    EXPECT_EQ(e.tag(), 1);
    // carregaEstoque left the save button disabled, so this first post also enables saving and
    // sending.
    EXPECT_EQ(a.regras.tomaEfeitos(),
              QVector<EfeitoTela>({{E::QuantidadeRegistrosEstoque, 6, {}},
                                   {E::HabilitaGravarEmArquivo, 0, "Gravar em arquivo"},
                                   {E::HabilitaGerarEnvio, 0, {}}}));

    // Editing an item keeps its number.
    ASSERT_TRUE(e.edita());
    e.defineTexto("CD_NCM", "22030000");
    ASSERT_TRUE(e.posta());
    EXPECT_EQ(e.inteiro("NR_REGISTRO"), 6);
    EXPECT_EQ(a.regras.SequencialRegistro, 1);
    // The tag counts every post, edits included, so it rises to 2.
    EXPECT_EQ(e.tag(), 2);
    EXPECT_TRUE(a.ui.mensagens().isEmpty());
}

TEST(RegrasEstoque, ValidacaoSemMovimentoERegrasInativas)
{
    struct Caso
    {
        const char *nome;
        bool ativas, semMovimento;
        bool postado;
        qint64 numero; // NR_REGISTRO after the post
    };
    // Validation errors refuse the post. "SEM MOVIMENTO" posts without validating and leaves the
    // zero given at insert. Inactive rules post without validating and leave NR_REGISTRO null,
    // which is recorded as -1 here.
    const Caso casos[] = {
        {"erros recusam", true, false, false, 0},
        {"SEM MOVIMENTO posta sem checar nem numerar", true, true, true, 0},
        {"regras inativas postam sem checar", false, false, true, -1},
    };
    for (const Caso &c : casos) {
        Ambiente a;
        carregaEstoque(a, {1, 2});
        Tabela &e = a.dm.cdsDadosEstoque;
        a.regras.ConsiderarProcedimento = c.ativas;
        a.regras.tela.gerarSemMovimento = c.semMovimento;
        a.regras.validaItemEstoque = [](Tabela &) {
            return QStringList{"Registro 3: Quantidade não informada!", "Registro 3: NCM inválido"};
        };
        ASSERT_TRUE(e.acrescenta());
        e.defineTexto("DS_PRODMERC", "digitado");
        EXPECT_EQ(e.posta(), c.postado) << c.nome;
        if (!c.postado) {
            // All validation errors appear in a single message, joined by newlines.
            EXPECT_EQ(a.ui.mensagens(),
                      QStringList({"Registro 3: Quantidade não informada!\nRegistro 3: NCM inválido"}));
            EXPECT_EQ(e.estado(), EstadoTabela::Insercao) << "the buffer stays as typed";
            EXPECT_EQ(e.texto("DS_PRODMERC"), "digitado");
            EXPECT_EQ(e.tag(), 0);
            continue;
        }
        EXPECT_TRUE(a.ui.mensagens().isEmpty()) << c.nome;
        EXPECT_EQ(e.nulo("NR_REGISTRO") ? -1 : e.inteiro("NR_REGISTRO"), c.numero) << c.nome;
        // Neither of the posting paths numbers the item.
        EXPECT_EQ(a.regras.SequencialRegistro, 0) << c.nome;
    }
}

TEST(RegrasEstoque, DepoisDoPostForaDaJanelaAtivaLigaGravarUmaVez)
{
    Ambiente a;
    Tabela &e = a.dm.cdsDadosEstoque;
    // The main window is inactive. The tag starts at 5 to show that it is set to 1 rather than
    // raised.
    a.regras.tela.janelaPrincipalAtiva = false;
    e.defineTag(5);
    ASSERT_TRUE(e.acrescenta());
    ASSERT_TRUE(e.posta());
    EXPECT_EQ(e.tag(), 1) << "the counter is set to 1 when the button was disabled";
    // Unlike the active-window case above, only the save button is enabled; no HabilitaGerarEnvio
    // effect follows.
    EXPECT_EQ(tipos(a.regras.tomaEfeitos()), QList<E::Tipo>({E::QuantidadeRegistrosEstoque, E::HabilitaGravarEmArquivo}));
    ASSERT_TRUE(e.acrescenta());
    ASSERT_TRUE(e.posta());
    EXPECT_EQ(e.tag(), 1) << "button already enabled: nothing changes";
    EXPECT_EQ(tipos(a.regras.tomaEfeitos()), QList<E::Tipo>({E::QuantidadeRegistrosEstoque}));
}

TEST(RegrasEstoque, ExclusaoPerguntaComNaoComoPadrao)
{
    Ambiente a;
    carregaEstoque(a, {1, 2});
    Tabela &e = a.dm.cdsDadosEstoque;
    // Scripts a "No" answer to the confirmation question.
    a.ui.enfileiraResposta(Botao::Nao);
    EXPECT_FALSE(e.exclui());
    EXPECT_EQ(e.quantidade(), 2);
    // A refused delete leaves the tag alone; a confirmed delete raises it to 1.
    EXPECT_EQ(e.tag(), 0);
    a.ui.enfileiraResposta(Botao::Sim);
    EXPECT_TRUE(e.exclui());
    EXPECT_EQ(e.quantidade(), 1);
    EXPECT_EQ(e.tag(), 1);
    // Both attempts asked the same question under the same title.
    ASSERT_EQ(a.ui.eventos().size(), 2);
    for (const EventoInteracao &ev : a.ui.eventos()) {
        EXPECT_EQ(ev.tipo, EventoInteracao::Pergunta);
        EXPECT_EQ(ev.texto, "Confirma exclusão deste registro?");
        EXPECT_EQ(ev.titulo, "Exclusão");
    }
    // With no scripted answer the default button (Não) is taken.
    EXPECT_FALSE(e.exclui());
}

TEST(RegrasEmpresa, InsercaoCanceladaEPostadaNoCadastro)
{
    Ambiente a;
    Tabela &c = a.dm.cdsEmpresas;
    // Insert gives MaiorID as a provisional ID. A post from the registration sub-tab replaces it
    // with MaiorID + 1 (7 becomes 8) and stores that value back.
    a.regras.MaiorID = 7;
    preencheCadastro(a);
    int atualizacoesMidia = 0;
    a.regras.atualizaCatalogoMidias = [&] { ++atualizacoesMidia; };

    ASSERT_TRUE(c.acrescenta());
    EXPECT_EQ(c.inteiro("ID"), 7);
    EXPECT_EQ(c.texto("FL_SUBSTITUIR_ARQ"), "S");
    EXPECT_EQ(c.texto("FL_IE_UNICA"), "N");
    c.cancela();
    EXPECT_EQ(a.regras.MaiorID, 7);
    // Cancelling leaves MaiorID untouched and yields only the device and selected-company effects.
    EXPECT_EQ(tipos(a.regras.tomaEfeitos()), QList<E::Tipo>({E::DesabilitaDispositivo, E::MostraEmpresaSelecionada}));

    ASSERT_TRUE(c.acrescenta());
    c.defineTexto("NM_EMPRESA", "EMPRESA X");
    ASSERT_TRUE(c.posta());
    EXPECT_EQ(c.inteiro("ID"), 8);
    EXPECT_EQ(a.regras.MaiorID, 8);
    // Origin index 1 is stored as "2", the index plus one. Each FL_ code is the leading digit of
    // its DS_ text. The empty reason list gives the "0 - Não aplicável" submode.
    EXPECT_EQ(c.texto("FL_ORIGEMDADOS"), "2");
    EXPECT_EQ(c.texto("DS_FINALIDADE"), "1 - Estoque ST");
    EXPECT_EQ(c.texto("FL_FINALIDADE"), "1");
    EXPECT_EQ(c.texto("DS_MODALIDADE"), "2 - Mudança");
    EXPECT_EQ(c.texto("FL_MODALIDADE"), "2");
    EXPECT_EQ(c.texto("DS_SUBMODALIDADE"), QString::fromUtf8("0 - Não aplicável"));
    EXPECT_EQ(c.texto("FL_SUBMODALIDADE"), "0");
    EXPECT_EQ(a.dm.tagDsEmpresas, 1);
    EXPECT_EQ(c.tag(), 2) << "one for the new ID, one after the post";
    // The media catalog hook runs twice during one insert-and-post.
    EXPECT_EQ(atualizacoesMidia, 2);
    EXPECT_FALSE(a.regras.ConsiderarProcedimento) << "rules go off after a company post";
    EXPECT_EQ(a.ui.ultimoStatus(),
              "Para selecionar uma empresa retorne à aba <Empresa>/<Lista empresas> e dê um duplo clique sobre a linha desejada");
    // Effects come out in order: the two from the insert, then those of the post, ending with
    // clearing the selected company.
    EXPECT_EQ(a.regras.tomaEfeitos(),
              QVector<EfeitoTela>({{E::DesabilitaDispositivo, 0, {}},
                                   {E::MostraEmpresaSelecionada, 0, {}},
                                   {E::OcultaAbaApuracao, 0, {}},
                                   {E::QuantidadeEmpresas, 1, {}},
                                   {E::DecodificaParametrosCadastro, 0, {}},
                                   {E::LimpaEmpresaSelecionada, 0, {}}}));
}

// A posted company is written to the company file at once; right after the
// write the window is asked to refresh the list line of its company. Without
// a writer there is nothing to refresh.
TEST(RegrasEmpresa, PostagemGravaEDepoisPedeALinhaDaLista)
{
    // Runs once with a file writer and once without.
    for (const bool comGravacao : {true, false}) {
        SCOPED_TRACE(comGravacao);
        Ambiente a;
        preencheCadastro(a);
        QStringList passos;
        if (comGravacao)
            a.regras.gravaArquivoEmpresas = [&](Tabela &t) { passos << "grava " + t.texto("NM_EMPRESA"); };
        // aoEfeito sees effects as they happen, which makes their order relative to the writer
        // observable.
        a.regras.aoEfeito = [&](const EfeitoTela &e) {
            if (e.tipo == E::AtualizaLinhaListaEmpresas)
                passos << "linha";
        };
        Tabela &c = a.dm.cdsEmpresas;
        ASSERT_TRUE(c.acrescenta());
        c.defineTexto("NM_EMPRESA", "EMPRESA X");
        ASSERT_TRUE(c.posta());
        // Without a writer, no AtualizaLinhaListaEmpresas effect occurs either.
        EXPECT_EQ(passos, comGravacao ? QStringList({"grava EMPRESA X", "linha"}) : QStringList());
    }
}

TEST(RegrasEmpresa, TextosDerivadosDasListasDoCadastro)
{
    struct Caso
    {
        QStringList itens;
        int escolhido;
        const char *ds, *fl;
    };
    // An empty list gives "0 - Não aplicável". A filled list with nothing chosen gives "0 - Não
    // informado". A chosen item is copied, and its leading code becomes the FL_ value.
    const Caso casos[] = {
        {{}, -1, "0 - Não aplicável", "0"},
        {{"1 - A", "2 - B"}, -1, "0 - Não informado", "0"},
        {{"1 - A", "2 - B"}, 1, "2 - B", "2"},
    };
    for (const Caso &k : casos) {
        Ambiente a;
        preencheCadastro(a);
        a.cadastro.finalidade.itens = k.itens;
        a.cadastro.finalidade.indice = k.escolhido;
        a.cadastro.modalidade.itens = k.itens;
        a.cadastro.modalidade.indice = k.escolhido;
        a.cadastro.motivo.itens = k.itens;
        a.cadastro.motivo.indice = k.escolhido;
        // No origin chosen: index -1 gives "0", which fits the index-plus-one rule.
        a.cadastro.origemDados.indice = -1;
        Tabela &c = a.dm.cdsEmpresas;
        ASSERT_TRUE(c.acrescenta());
        ASSERT_TRUE(c.posta());
        for (const char *sufixo : {"FINALIDADE", "MODALIDADE", "SUBMODALIDADE"}) {
            EXPECT_EQ(c.texto(QString("DS_") + sufixo), QString::fromUtf8(k.ds)) << sufixo;
            EXPECT_EQ(c.texto(QString("FL_") + sufixo), QString::fromUtf8(k.fl)) << sufixo;
        }
        EXPECT_EQ(c.texto("FL_ORIGEMDADOS"), "0");
    }
}

TEST(RegrasEmpresa, ValidacaoRecusaComMensagemESobreRecusaSempre)
{
    Ambiente a;
    Tabela &c = a.dm.cdsEmpresas;
    a.regras.MaiorID = 3;
    preencheCadastro(a);
    // Any returned text refuses the post.
    a.regras.validaEmpresa = [](Tabela &) { return QStringLiteral("CNPJ inválido!"); };
    ASSERT_TRUE(c.acrescenta());
    a.regras.tomaEfeitos();
    EXPECT_FALSE(c.posta());
    // The validator's text follows a fixed heading and a blank line.
    EXPECT_EQ(a.ui.mensagens(), QStringList({"Parâmetros de cadastro da empresa incompletos: \n\nCNPJ inválido!"}));
    // The only effect of the refusal is unchecking the selected company.
    EXPECT_EQ(tipos(a.regras.tomaEfeitos()), QList<E::Tipo>({E::DesmarcaEmpresaSelecionada}));
    EXPECT_EQ(a.regras.MaiorID, 3);
    EXPECT_TRUE(c.nulo("DS_FINALIDADE")) << "nothing derived";
    EXPECT_EQ(c.estado(), EstadoTabela::Insercao);

    // The "Sobre" sub-tab refuses every post, silently, with rules on or off.
    for (bool ativas : {true, false}) {
        // Clears the recorded messages, so each round checks its own silence.
        a.ui.limpa();
        a.regras.ConsiderarProcedimento = ativas;
        a.regras.tela.subAbaEmpresas = SubAbaEmpresas::Sobre;
        EXPECT_FALSE(c.posta());
        EXPECT_TRUE(a.ui.mensagens().isEmpty());
    }
}

TEST(RegrasEmpresa, EmpresaNovaSempreRecebeSeuProprioID)
{
    // Posted from the company list (no derived codes) with active rules: the
    // provisional ID given at insert (the highest existing one) is replaced.
    Ambiente a;
    Tabela &c = a.dm.cdsEmpresas;
    a.regras.MaiorID = 4;
    a.regras.tela.subAbaEmpresas = SubAbaEmpresas::ListaDeEmpresas;
    QList<qint64> ids;
    for (int i = 0; i < 2; ++i) {
        a.regras.ConsiderarProcedimento = true;
        ASSERT_TRUE(c.acrescenta());
        // Insert gives the current MaiorID: 4 for the first company and 5 for the second, after
        // the first post has raised it.
        EXPECT_EQ(c.inteiro("ID"), 4 + i);
        ASSERT_TRUE(c.posta());
        ids << c.inteiro("ID");
        // A post from the company list derives none of the registration texts.
        EXPECT_TRUE(c.nulo("DS_FINALIDADE"));
    }
    EXPECT_EQ(ids, QList<qint64>({5, 6}));
    EXPECT_EQ(a.regras.MaiorID, 6);

    // An existing company keeps its ID when edited.
    a.regras.ConsiderarProcedimento = true;
    ASSERT_TRUE(c.localiza("ID", 5));
    ASSERT_TRUE(c.edita());
    ASSERT_TRUE(c.posta());
    EXPECT_EQ(c.inteiro("ID"), 5);
    EXPECT_EQ(a.regras.MaiorID, 6);

    // The company file loader posts with rules off: records keep their IDs.
    a.regras.ConsiderarProcedimento = false;
    ASSERT_TRUE(c.acrescenta());
    c.defineInteiro("ID", 2);
    ASSERT_TRUE(c.posta());
    EXPECT_EQ(c.inteiro("ID"), 2);
    EXPECT_EQ(a.regras.MaiorID, 6);
}

TEST(RegrasEmpresa, ExclusaoConfirmadaRegravaArquivoEAvisa)
{
    Ambiente a;
    Tabela &c = a.dm.cdsEmpresas;
    // Loads three companies with the rules off, so they keep IDs 1, 2 and 3.
    a.regras.ConsiderarProcedimento = false;
    for (int id : {1, 2, 3}) {
        ASSERT_TRUE(c.acrescenta());
        c.defineInteiro("ID", id);
        ASSERT_TRUE(c.posta());
    }
    a.regras.tomaEfeitos();
    a.regras.ConsiderarProcedimento = true;
    // The selected company's text is echoed in the success message.
    a.regras.tela.textoEmpresaSelecionada = "ID 2 - 1234567890123 - 1110 - EMPRESA B";
    QList<qint64> gravados;
    // The rewrite hook runs after the delete, so it sees only the remaining rows.
    a.regras.regravaArquivoEmpresas = [&](Tabela &t) {
        t.primeiro(); // walks the table
        while (!t.fim()) {
            gravados << t.inteiro("ID");
            t.proximo();
        }
    };

    ASSERT_TRUE(c.localiza("ID", 2));
    a.ui.enfileiraResposta(Botao::Nao);
    EXPECT_FALSE(c.exclui());
    EXPECT_EQ(c.quantidade(), 3);
    EXPECT_TRUE(gravados.isEmpty());

    a.ui.enfileiraResposta(Botao::Sim);
    EXPECT_TRUE(c.exclui());
    EXPECT_EQ(gravados, QList<qint64>({1, 3}));
    EXPECT_EQ(c.inteiro("ID"), 3) << "the position after the delete is restored";
    EXPECT_EQ(a.ui.perguntas(), QStringList({"Confirma exclusão do registro desta empresa?",
                                             "Confirma exclusão do registro desta empresa?"}));
    EXPECT_EQ(a.ui.mensagens(),
              QStringList({"ID 2 - 1234567890123 - 1110 - EMPRESA B\n\nexcluído com sucesso!\n\nClique OK para retornar à "
                           "<Lista de Empresas>"}));
    // After a confirmed delete the window returns to the list, and the rules are switched off.
    EXPECT_EQ(tipos(a.regras.tomaEfeitos()), QList<E::Tipo>({E::MostraListaEmpresas}));
    EXPECT_FALSE(a.regras.ConsiderarProcedimento);
}

TEST(RegrasEmpresa, EdicaoLimpaPainelEGanchosPadraoNaoFazemNada)
{
    Ambiente a;
    preencheCadastro(a);
    Tabela &c = a.dm.cdsEmpresas;
    ASSERT_TRUE(c.acrescenta());
    ASSERT_TRUE(c.posta()); // no hooks set: validation passes, nothing else runs
    a.regras.tomaEfeitos();
    QList<E::Tipo> aoVivo;
    // Set after the post, so only the effects of the edit are captured.
    a.regras.aoEfeito = [&](const EfeitoTela &e) { aoVivo << e.tipo; };
    ASSERT_TRUE(c.edita());
    EXPECT_EQ(aoVivo, QList<E::Tipo>({E::LimpaPainelEmpresa}));
}

TEST(RegrasOutras, MidiaNuncaExcluiENcmLiberaCodigoAntesDeInserir)
{
    Ambiente a;
    Tabela &m = a.dm.cdsArquivosTransmissiveis;
    ASSERT_TRUE(m.acrescenta());
    m.defineTexto("NM_ARQUIVO", "a.zib");
    ASSERT_TRUE(m.posta());
    // Media rows are never deleted, and no question is asked.
    EXPECT_FALSE(m.exclui());
    EXPECT_EQ(m.quantidade(), 1);
    EXPECT_TRUE(a.ui.eventos().isEmpty());

    Tabela &n = a.dm.cdsTabelaNCM;
    // The NCM codes are marked read-only. Insert clears that mark so that a new code can be typed.
    n.defineSomenteLeitura("CD_NCM", true);
    n.defineSomenteLeitura("CD_CEST", true);
    ASSERT_TRUE(n.acrescenta());
    EXPECT_FALSE(n.campo(n.indiceCampo("CD_NCM")).somenteLeitura);
    EXPECT_FALSE(n.campo(n.indiceCampo("CD_CEST")).somenteLeitura);
}

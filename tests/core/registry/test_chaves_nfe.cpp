/*
 * Tests the NFe access-key rules: which of the three key groups (complementation, restitution,
 * own-operations credit) a purpose and modality pair enables, the validation messages for each
 * group, and the edit session that closes on cancel or confirm. An EdicaoChavesNFe is built from
 * the stored keys plus purpose and modality. Its cancela or confirma then returns a
 * FechamentoChavesNFe. confirma gets a scripted InteracaoRoteirizada, so the tests can check which
 * messages and questions were shown. Answers queued in that object decide whether the window
 * closes.
 */
#include "base/interacao.h"
#include "gtest_qt.h"
#include "registry/chaves_nfe.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Valid 44-digit keys (modulus-11 check digit in the last position).
const QString chaveA = QStringLiteral("35240112345678000199550010000001231000001236");
const QString chaveB = QStringLiteral("53231011222333000181550010000045671890123456");
const QString chaveC = QStringLiteral("53231011222333000181550010000045671890120040");

// Each validation message is one of these titles, then a reason, then a newline; messages for
// several groups are joined in group order.
const QString tituloPgto = QStringLiteral("Chaves de acesso à NFe complementação:");
const QString tituloRest = QStringLiteral("Chave de acesso à NFe Restituição - ICMS ST:");
const QString tituloOp = QStringLiteral("Chave de acesso à NFe Crédito ICMS Operações Próprias:");

// Asked when every visible key box is empty after trimming; the confirm tests compare the recorded
// question text with this exact string.
const QString perguntaVazias =
    QStringLiteral("NFe não informada(s)!\n\nDeseja prosseguir sem estas informações?");

} // namespace

// Purpose 1 enables only own-operations, and only with modality 4. Purpose 4 enables restitution
// and own-operations for every modality tested, 0 included. Purpose 5 enables complementation and
// restitution. Purposes 0, 2 and 3 enable nothing.
TEST(ChavesNFe, GruposPorFinalidade)
{
    struct C { int finalidade, modalidade; bool pgto, rest, op; };
    const C casos[] = {
        {1, 4, false, false, true},
        {1, 1, false, false, false},
        {1, 0, false, false, false},
        {2, 0, false, false, false},
        {3, 0, false, false, false},
        {4, 1, false, true, true},
        {4, 2, false, true, true},
        {4, 3, false, true, true},
        {4, 0, false, true, true},
        {5, 0, true, true, false},
        {0, 0, false, false, false},
        {0, 4, false, false, false},
    };
    for (const C &c : casos) {
        const GruposNFe g = RetornaGruposNFe(c.finalidade, c.modalidade);
        // Joins the two numbers, e.g. "14" for purpose 1 and modality 4, so a failing row is named
        // in the gtest output.
        const QString id = QString::number(c.finalidade) + QString::number(c.modalidade);
        EXPECT_EQ(g.complementacao, c.pgto) << id.toStdString();
        EXPECT_EQ(g.restituicao, c.rest) << id.toStdString();
        EXPECT_EQ(g.operacoesProprias, c.op) << id.toStdString();
    }
}

TEST(ChavesNFe, ValidacaoMensagensNaOrdemDosGrupos)
{
    // All three flags are set so that every key in the cases below is validated.
    GruposNFe todos;
    todos.complementacao = todos.restituicao = todos.operacoesProprias = true;

    struct C { ChavesNFe chaves; QString esperado; };
    // Blank keys give no message, and surrounding spaces are trimmed before checking. The "12A"
    // key is both non-numeric and short but gets only the digits message, so the digits check
    // comes before the length check. The DV check runs only on 44 digits.
    const C casos[] = {
        {{chaveA, chaveB, chaveC}, ""},
        {{"", "", ""}, ""},
        {{"   ", " " + chaveB + " ", ""}, ""},
        {{"1234.5", "", ""}, tituloPgto + " deve conter somente dígitos!\n"},
        {{"", chaveA.left(43), ""}, tituloRest + " deve conter 44 dígitos!\n"},
        {{"", "", chaveA + "0"}, tituloOp + " deve conter 44 dígitos!\n"},
        {{"", "", chaveA.left(43) + "7"},
         tituloOp + " inválida quanto à sua formatação ou cálculo do DV!\n"},
        // All three wrong: one line each, complementation first.
        {{"12A", chaveA.left(43) + "7", "123"},
         tituloPgto + " deve conter somente dígitos!\n" + tituloRest
             + " inválida quanto à sua formatação ou cálculo do DV!\n" + tituloOp
             + " deve conter 44 dígitos!\n"},
    };
    for (const C &c : casos)
        EXPECT_EQ(ValidaChavesNFe(c.chaves, todos), c.esperado);

    // Keys of hidden groups are not checked.
    EXPECT_EQ(ValidaChavesNFe({"x", "y", chaveA}, RetornaGruposNFe(1, 4)), "");
}

TEST(ChavesNFe, CancelarRestauraChavesLembradas)
{
    InteracaoRoteirizada ui;
    // Previous key present (with spaces, remembered trimmed) and previous key empty.
    const EdicaoChavesNFe edicao({"", " " + chaveB, ""}, 4, 1);
    // lembradas holds the constructor keys trimmed; cancela hands exactly these back.
    EXPECT_EQ(edicao.lembradas(), (ChavesNFe{"", chaveB, ""}));

    const FechamentoChavesNFe r = edicao.cancela();
    EXPECT_TRUE(r.fecha);
    EXPECT_EQ(r.chaves, (ChavesNFe{"", chaveB, ""}));
    // Cancelling never shows a message or asks a question.
    EXPECT_TRUE(ui.eventos().isEmpty());
}

TEST(ChavesNFe, ConfirmarComErroMantemJanelaAberta)
{
    InteracaoRoteirizada ui;
    const EdicaoChavesNFe edicao({}, 4, 2);
    // Purpose 4 with modality 2 shows restitution, where a 43-digit key fails the length check.
    const FechamentoChavesNFe r = edicao.confirma({"", chaveA.left(43), ""}, ui);
    EXPECT_FALSE(r.fecha);
    EXPECT_EQ(r.mensagens, tituloRest + " deve conter 44 dígitos!\n");
    // The composed message is shown once, exactly as returned, and the empty-keys question is not
    // asked.
    EXPECT_EQ(ui.mensagens(), QStringList{r.mensagens});
    EXPECT_TRUE(ui.perguntas().isEmpty());
}

TEST(ChavesNFe, ConfirmarApagaChaveDeGrupoOculto)
{
    // Purpose 5 hides the own-operations group: its old key is erased.
    InteracaoRoteirizada ui;
    const EdicaoChavesNFe edicao({"", "", chaveC}, 5, 0);
    const FechamentoChavesNFe r = edicao.confirma({chaveA, " " + chaveB + "  ", chaveC}, ui);
    EXPECT_TRUE(r.fecha);
    // Confirmed keys come back trimmed, and the slot of the hidden group is emptied whatever was
    // stored or typed.
    EXPECT_EQ(r.chaves, (ChavesNFe{chaveA, chaveB, ""}));
    EXPECT_TRUE(ui.eventos().isEmpty());

    // A bad key in a hidden group neither blocks nor survives.
    const FechamentoChavesNFe r2 = EdicaoChavesNFe({}, 1, 4).confirma({"lixo", "123", chaveA}, ui);
    EXPECT_TRUE(r2.fecha);
    EXPECT_EQ(r2.chaves, (ChavesNFe{"", "", chaveA}));
}

TEST(ChavesNFe, ConfirmarTudoVazioPergunta)
{
    struct C { Botao resposta; bool fecha; };
    // Each answer gets a fresh interaction. No keeps the window open and Yes closes it. Either way
    // the keys come back empty and the question is the only recorded event.
    for (const C c : {C{Botao::Nao, false}, C{Botao::Sim, true}}) {
        InteracaoRoteirizada ui;
        ui.enfileiraResposta(c.resposta);
        // The own-operations key is typed but hidden for purpose 5, so all
        // boxes end up empty.
        const FechamentoChavesNFe r = EdicaoChavesNFe({}, 5, 0).confirma({"", "  ", chaveA}, ui);
        EXPECT_EQ(r.fecha, c.fecha);
        EXPECT_EQ(r.chaves, ChavesNFe{});
        ASSERT_EQ(ui.eventos().size(), 1);
        EXPECT_EQ(ui.eventos().at(0).texto, perguntaVazias);
        EXPECT_EQ(ui.eventos().at(0).titulo, "Informações de NFe");
    }

    // With no answer scripted, the default button (No) keeps the window open.
    InteracaoRoteirizada ui;
    // Purpose 2 shows no group at all, yet confirming still asks the empty-keys question.
    EXPECT_FALSE(EdicaoChavesNFe({}, 2, 0).confirma({}, ui).fecha);
    EXPECT_EQ(ui.perguntas(), QStringList{perguntaVazias});
}

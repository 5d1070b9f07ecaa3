/*
 * Checks the scripted interaction used in place of dialogs. It answers questions first from a
 * queue, then with the default, or with Sim when told to say Yes and Sim is offered. It records
 * each question's text and requests cancellation after a set number of progress reports. The file
 * also checks the short version string.
 */
#include "app/interacao.h"
#include "app/versao.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(InteracaoRoteirizada, PerguntasRespondemRoteiroDepoisPadraoOuSim)
{
    InteracaoRoteirizada i;
    i.enfileiraResposta(Botao::Sim);
    EXPECT_EQ(i.pergunta("a?", "t", {Botao::Sim, Botao::Nao}, Botao::Nao), Botao::Sim);
    // With the queue empty, the default Não is returned.
    EXPECT_EQ(i.pergunta("b?", "t", {Botao::Sim, Botao::Nao}, Botao::Nao), Botao::Nao);
    i.respondeSim(true);
    EXPECT_EQ(i.pergunta("c?", "t", {Botao::Sim, Botao::Nao}, Botao::Nao), Botao::Sim);
    // --sim never invents a Yes where the question has none.
    EXPECT_EQ(i.pergunta("d?", "t", {Botao::Ok, Botao::Cancelar}, Botao::Cancelar), Botao::Cancelar);
    EXPECT_EQ(i.perguntas(), (QStringList{"a?", "b?", "c?", "d?"}));
}

TEST(InteracaoRoteirizada, CancelamentoAposProgressos)
{
    InteracaoRoteirizada i;
    // Cancellation is requested on the third progress call and not before it.
    i.cancelaAposProgressos(3);
    i.progresso(1, 10);
    i.progresso(2, 10);
    EXPECT_FALSE(i.cancelamentoPedido());
    i.progresso(3, 10);
    EXPECT_TRUE(i.cancelamentoPedido());
}

TEST(Versao, FormaCurta)
{
    EXPECT_EQ(VersaoAtual(), QStringLiteral("3.0.1.6"));
    EXPECT_EQ(VersaoCurta(3, 10, 1, 6), QStringLiteral("3.0.1.6"));
    EXPECT_EQ(VersaoCurta(12, 0, 99, 5), QStringLiteral("2.0.9.5"));
}

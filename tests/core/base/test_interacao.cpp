/*
 * Exercises the scripted interaction that stands in for dialogs. Queued answers are used before
 * the default button, and respondeSim answers Yes only when Yes is offered. A cancel request
 * counts only while at least one TarefaLonga is alive. ConfirmaCancelamento asks only when a
 * request is pending, and the short version form is checked last.
 */
#include "base/interacao.h"
#include "base/versao.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(InteracaoRoteirizada, PerguntasRespondemRoteiroDepoisPadraoOuSim)
{
    InteracaoRoteirizada i;
    i.enfileiraResposta(Botao::Sim);
    EXPECT_EQ(i.pergunta("a?", "t", {Botao::Sim, Botao::Nao}, Botao::Nao), Botao::Sim);
    // The queue is empty after the first question, so the default button Nao comes back.
    EXPECT_EQ(i.pergunta("b?", "t", {Botao::Sim, Botao::Nao}, Botao::Nao), Botao::Nao);
    i.respondeSim(true);
    EXPECT_EQ(i.pergunta("c?", "t", {Botao::Sim, Botao::Nao}, Botao::Nao), Botao::Sim);
    // --sim never invents a Yes where the question has none.
    EXPECT_EQ(i.pergunta("d?", "t", {Botao::Ok, Botao::Cancelar}, Botao::Cancelar), Botao::Cancelar);
    // Every question text is recorded in order, however it was answered.
    EXPECT_EQ(i.perguntas(), (QStringList{"a?", "b?", "c?", "d?"}));
}

TEST(InteracaoRoteirizada, CancelamentoAposProgressos)
{
    InteracaoRoteirizada i;
    TarefaLonga tarefa(i);
    // The third progress report raises the request; the first two leave it off.
    i.cancelaAposProgressos(3);
    i.progresso(1, 10);
    i.progresso(2, 10);
    EXPECT_FALSE(i.cancelamentoPedido());
    i.progresso(3, 10);
    EXPECT_TRUE(i.cancelamentoPedido());
}

// A request counts only while a task runs; nested tasks count once.
TEST(InteracaoRoteirizada, PedidoSoContaDentroDeUmaTarefa)
{
    InteracaoRoteirizada i;
    i.cancela();
    EXPECT_FALSE(i.cancelamentoPedido());
    EXPECT_EQ(i.consultasForaDeTarefa(), 1);
    {
        TarefaLonga tarefa(i);
        {
            TarefaLonga passo(&i);
            EXPECT_EQ(i.tarefasEmCurso(), 2);
        }
        // The cancela made before any task existed is reported now that a task is running.
        EXPECT_TRUE(i.cancelamentoPedido());
        TarefaLonga semInteracao(static_cast<Interacao *>(nullptr));
    }
    EXPECT_EQ(i.tarefasEmCurso(), 0);
    // With the last task gone the request is no longer reported.
    EXPECT_FALSE(i.cancelamentoPedido());

    // The question comes before anything stops.
    InteracaoRoteirizada j;
    TarefaLonga tarefa(j);
    EXPECT_FALSE(ConfirmaCancelamento(j));
    EXPECT_TRUE(j.perguntas().isEmpty());
    j.cancela();
    EXPECT_FALSE(ConfirmaCancelamento(j)) << "default button: Não";
    j.enfileiraResposta(Botao::Sim);
    EXPECT_TRUE(ConfirmaCancelamento(j));
    j.respondeSim(true);
    EXPECT_TRUE(ConfirmaCancelamento(j));
    EXPECT_EQ(j.perguntas(), QStringList(3, QStringLiteral("Confirma cancelamento?")));
    EXPECT_EQ(j.eventos().at(0).titulo, QStringLiteral("Interrupção de Tarefa"));
}

TEST(Versao, FormaCurta)
{
    EXPECT_EQ(VersaoAtual(), QStringLiteral("3.0.1.6"));
    EXPECT_EQ(VersaoCurta(3, 10, 1, 6), QStringLiteral("3.0.1.6"));
    // Each part keeps only its last digit, so 10 gives 0, 12 gives 2 and 99 gives 9.
    EXPECT_EQ(VersaoCurta(12, 0, 99, 5), QStringLiteral("2.0.9.5"));
}

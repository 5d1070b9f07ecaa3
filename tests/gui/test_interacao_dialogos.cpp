#include "aplicacao_qt.h"
#include "gtest_qt.h"
#include "interacao_dialogos.h"
#include "pasta_temporaria.h"
#include "base/tabela.h"
#include "view/ferramentas_grade.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// What a message box showed.
struct CaixaVista
{
    QString titulo;
    QString texto;
    QStringList botoes; // texts, in the order the box lays them out
    QString padrao;     // text of the default button
    QMessageBox::Icon icone = QMessageBox::NoIcon;
};

// Records the next message box and answers it: clicks the button whose text
// is `clicar`, or presses Escape when `clicar` is empty.
void respondeCaixa(const QString &clicar, CaixaVista *vista)
{
    quandoModalAparecer([clicar, vista](QWidget *modal) {
        auto *caixa = qobject_cast<QMessageBox *>(modal);
        if (!caixa) {
            modal->close();
            return;
        }
        vista->titulo = caixa->windowTitle();
        vista->texto = caixa->text();
        vista->icone = caixa->icon();
        for (QAbstractButton *b : caixa->buttons())
            vista->botoes << b->text();
        vista->botoes.sort();
        vista->padrao = caixa->defaultButton() ? caixa->defaultButton()->text() : QString();
        if (clicar.isEmpty()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(caixa, &esc);
            return;
        }
        for (QAbstractButton *b : caixa->buttons())
            if (b->text() == clicar)
                b->click();
    });
}

} // namespace

TEST(InteracaoDialogos, PerguntaComBotoesEmPortuguesEPadrao)
{
    struct Caso
    {
        QList<Botao> botoes;
        Botao padrao;
        QString clicar; // empty: Escape
        QStringList textosOrdenados;
        QString textoPadrao;
        Botao esperado;
    };
    const Caso casos[] = {
        {{Botao::Sim, Botao::Nao}, Botao::Nao, "Sim", {"Não", "Sim"}, "Não", Botao::Sim},
        {{Botao::Sim, Botao::Nao}, Botao::Sim, "Não", {"Não", "Sim"}, "Sim", Botao::Nao},
        {{Botao::Sim, Botao::Nao, Botao::Cancelar}, Botao::Sim, "Cancelar",
         {"Cancelar", "Não", "Sim"}, "Sim", Botao::Cancelar},
        {{Botao::Ok, Botao::Cancelar}, Botao::Cancelar, "OK", {"Cancelar", "OK"}, "Cancelar",
         Botao::Ok},
        // Escape answers Cancelar when there is one, else Não.
        {{Botao::Sim, Botao::Nao, Botao::Cancelar}, Botao::Sim, "", {"Cancelar", "Não", "Sim"},
         "Sim", Botao::Cancelar},
        {{Botao::Sim, Botao::Nao}, Botao::Sim, "", {"Não", "Sim"}, "Sim", Botao::Nao},
    };
    InteracaoDialogos interacao;
    for (const Caso &c : casos) {
        CaixaVista vista;
        respondeCaixa(c.clicar, &vista);
        const Botao resposta = interacao.pergunta("Deseja continuar?", "Atenção", c.botoes, c.padrao);
        SCOPED_TRACE(c.textosOrdenados.join(',').toStdString() + " clicar=" + c.clicar.toStdString());
        EXPECT_EQ(vista.botoes, c.textosOrdenados);
        EXPECT_EQ(vista.padrao, c.textoPadrao);
        EXPECT_EQ(vista.titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(vista.texto, QStringLiteral("Deseja continuar?"));
        EXPECT_EQ(resposta, c.esperado);
    }
}

TEST(InteracaoDialogos, MensagemTemSoOK)
{
    struct Caso { TipoMensagem tipo; QMessageBox::Icon icone; };
    const Caso casos[] = {
        {TipoMensagem::Informacao, QMessageBox::Information},
        {TipoMensagem::Aviso, QMessageBox::Warning},
        {TipoMensagem::Erro, QMessageBox::Critical},
    };
    InteracaoDialogos interacao;
    for (const Caso &c : casos) {
        CaixaVista vista;
        respondeCaixa("OK", &vista);
        interacao.mensagem("Arquivo gravado.\nVerifique.", "Quorvel", c.tipo);
        EXPECT_EQ(vista.botoes, QStringList{"OK"});
        EXPECT_EQ(vista.padrao, QStringLiteral("OK"));
        EXPECT_EQ(vista.texto, QStringLiteral("Arquivo gravado.\nVerifique."));
        EXPECT_EQ(vista.icone, c.icone);
    }
}

TEST(InteracaoDialogos, SemDialogosRespondePadraoSemAbrirCaixa)
{
    InteracaoDialogos interacao;
    interacao.setSemDialogos(true);
    bool abriuCaixa = false;
    QObject vigia;
    quandoModalAparecer(
        [&abriuCaixa](QWidget *modal) {
            abriuCaixa = true;
            modal->close();
        },
        &vigia);
    EXPECT_EQ(interacao.pergunta("Salvar?", "Atenção", {Botao::Sim, Botao::Nao}, Botao::Nao),
              Botao::Nao);
    interacao.mensagem("Aviso qualquer");
    EXPECT_TRUE(interacao.escolheArquivoParaAbrir("Abrir", "/tmp", "Textos (*.txt)").isEmpty());
    EXPECT_TRUE(interacao.escolhePasta("Pasta", "/tmp").isEmpty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(abriuCaixa);
}

TEST(InteracaoDialogos, EscSoPedeCancelamentoEnquantoUmaTarefaCorre)
{
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *campo = new QLabel("x", &janela);
    layout->addWidget(campo);
    QWidget outraJanela;
    InteracaoDialogos interacao;
    interacao.setJanelaPrincipal(&janela);
    const auto tecla = [](QWidget *w, int codigo) {
        QKeyEvent e(QEvent::KeyPress, codigo, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
        return e.isAccepted();
    };

    // Idle: Escape is the window's (clearing a filter), not a request that
    // waits for the next task.
    tecla(campo, Qt::Key_Escape);
    EXPECT_FALSE(interacao.cancelamentoPedido());
    {
        TarefaLonga tarefa(interacao);
        EXPECT_FALSE(interacao.cancelamentoPedido()) << "an Escape pressed before the task started";
        tecla(campo, Qt::Key_A);
        tecla(&outraJanela, Qt::Key_Escape);
        EXPECT_FALSE(interacao.cancelamentoPedido());

        // While it runs: reported once, and the key goes no further.
        EXPECT_TRUE(tecla(campo, Qt::Key_Escape));
        EXPECT_TRUE(interacao.cancelamentoPedido());
        EXPECT_FALSE(interacao.cancelamentoPedido());
        {
            TarefaLonga interna(interacao); // a step of the same task
            tecla(campo, Qt::Key_Escape);
        }
        EXPECT_TRUE(interacao.cancelamentoPedido()) << "a nested step does not drop the request";

        // A request nobody read before the task ended is dropped.
        tecla(campo, Qt::Key_Escape);
    }
    TarefaLonga seguinte(interacao);
    EXPECT_FALSE(interacao.cancelamentoPedido());
}

// The user's path: Escape on the idle window (clearing a filter), then a long
// task: it runs to the end without a question. Escape during a task asks
// "Confirma cancelamento?" first; only "Sim" stops it.
TEST(InteracaoDialogos, EscAnteriorNaoCancelaATarefaSeguinte)
{
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *campo = new QLabel("x", &janela);
    layout->addWidget(campo);
    janela.show();
    InteracaoDialogos interacao;
    interacao.setJanelaPrincipal(&janela);

    Tabela t;
    t.defineCampos({Campo::inteiro(QStringLiteral("NR"), QStringLiteral("Nr"))});
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(t.acrescenta());
        t.defineInteiro(QStringLiteral("NR"), i);
        ASSERT_TRUE(t.posta());
    }
    PastaTemporaria pasta;
    const QString csv = pasta.arquivo(QStringLiteral("grade.csv"));
    QStringList vistas;
    // Answers the boxes in turn with these buttons, recording their texts.
    std::function<void(QStringList)> responde = [&](QStringList botoes) {
        if (botoes.isEmpty())
            return;
        quandoModalAparecer([&, botoes](QWidget *w) {
            auto *caixa = qobject_cast<QMessageBox *>(w);
            ASSERT_NE(caixa, nullptr);
            vistas << caixa->text();
            const QString botao = botoes.first();
            responde(botoes.mid(1));
            for (QAbstractButton *b : caixa->buttons())
                if (b->text() == botao) {
                    b->click();
                    return;
                }
            caixa->close();
        });
    };

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(campo, &esc);
    responde({QStringLiteral("OK")}); // the final message
    ASSERT_TRUE(ExpCSV(t, csv, interacao).ok);
    EXPECT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas.value(0).startsWith(QStringLiteral("Dados exportados com sucesso"))) << qPrintable(vistas.value(0));
    EXPECT_EQ(pasta.le(QStringLiteral("grade.csv")).count("\r\n"), 6);

    // Escape while a task runs: the task's question, default "Não"; "Não"
    // goes on.
    vistas.clear();
    {
        TarefaLonga tarefa(interacao);
        QCoreApplication::sendEvent(campo, &esc);
        responde({QStringLiteral("Não")});
        EXPECT_FALSE(ConfirmaCancelamento(interacao));
        QCoreApplication::sendEvent(campo, &esc);
        responde({QStringLiteral("Sim")});
        EXPECT_TRUE(ConfirmaCancelamento(interacao));
    }
    EXPECT_EQ(vistas, QStringList(2, QStringLiteral("Confirma cancelamento?")));
}

TEST(InteracaoDialogos, StatusEProgressoNaJanelaSemPainelEAguarde)
{
    // A window without a status panel shows nothing, but the cursor rule
    // still applies; Aguarde writes into the label it is given.
    QWidget janela;
    auto *rotulo = new QLabel(&janela);
    InteracaoDialogos interacao;
    interacao.setJanelaPrincipal(&janela);
    interacao.status("Gerando arquivo...");
    EXPECT_EQ(janela.cursor().shape(), Qt::WaitCursor);
    interacao.progresso(3, 10); // no bar: ignored
    interacao.aguarde(rotulo, "Pronto");
    EXPECT_EQ(rotulo->text(), QStringLiteral("Pronto"));
    EXPECT_EQ(janela.cursor().shape(), Qt::ArrowCursor);
    interacao.aguarde(rotulo, "Aguarde...");
    EXPECT_EQ(janela.cursor().shape(), Qt::WaitCursor);
}

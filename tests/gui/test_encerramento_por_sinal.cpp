// The system's request to end (logout, shutdown, `kill`) ends the program
// even while a dialog is open or about to open.
#include "aplicacao_qt.h"
#include "encerramento_por_sinal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using namespace quorvel;

#ifdef Q_OS_UNIX

namespace {

enum class Momento
{
    AntesDoDialogo,   // the request is handled while the dialog is still being prepared
    ComDialogoAberto, // the request arrives while the dialog runs
};

class EncerramentoPorSinalTeste : public ::testing::TestWithParam<Momento>
{
};

} // namespace

TEST_P(EncerramentoPorSinalTeste, PedidoFechaAJanelaEEncerraOsLacosDeEventos)
{
    QWidget janela;
    janela.show();
    EncerramentoPorSinal encerramento;
    EncerraAoPedido(encerramento, janela);

    bool dialogoTerminou = false;
    QTimer::singleShot(0, &janela, [&] {
        QDialog dialogo(&janela);
        if (GetParam() == Momento::AntesDoDialogo) {
            ::raise(SIGTERM);
            // Preparing the dialog keeps the window painted, which lets the
            // request through before the dialog's own loop starts.
            ASSERT_TRUE(teste::processaAte([&] { return !janela.isVisible(); }));
        } else {
            QTimer::singleShot(0, &dialogo, [] { ::raise(SIGTERM); });
        }
        dialogo.exec();
        dialogoTerminou = true;
    });
    // Should the program hang, this ends the test instead of the whole run.
    bool preso = false;
    QTimer guarda;
    guarda.setSingleShot(true);
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        preso = true;
        QCoreApplication::exit(1);
    });
    guarda.start(20000);

    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(preso) << "the program went on after the request to end";
    EXPECT_TRUE(dialogoTerminou);
    EXPECT_FALSE(janela.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Momentos, EncerramentoPorSinalTeste,
                         ::testing::Values(Momento::AntesDoDialogo, Momento::ComDialogoAberto));

#endif

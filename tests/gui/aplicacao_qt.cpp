// The QApplication every widget test of this program needs, created once
// before the tests run.
#include "aplicacao_qt.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::teste {

namespace {

// Owns the one QApplication from global setup to global teardown, so every widget test shares it.
class AmbienteQt : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A platform already set in the environment is kept; otherwise offscreen is used, so no
        // display is needed.
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty()
                                       ? QByteArray("offscreen")
                                       : qgetenv("QT_QPA_PLATFORM"));
        // QApplication keeps referring to argc and argv, so both are members that outlive it.
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_nome[16] = "test_gui";
    char *m_argv[2] = {m_nome, nullptr};
    std::unique_ptr<QApplication> m_app;
};

const auto *g_ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteQt);

void procuraModal(std::function<void(QWidget *)> acao, QObject *contexto, int tentativas)
{
    // Each event-loop turn checks for an active modal; if there is none, it reschedules itself, up
    // to 10000 times. Bound to contexto, the timer stops when contexto is destroyed.
    QTimer::singleShot(0, contexto, [acao = std::move(acao), contexto, tentativas]() mutable {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            acao(modal);
            return;
        }
        if (tentativas > 0)
            procuraModal(std::move(acao), contexto, tentativas - 1);
    });
}

} // namespace

void quandoModalAparecer(std::function<void(QWidget *)> acao, QObject *contexto)
{
    procuraModal(std::move(acao), contexto ? contexto : qApp, 10000);
}

bool processaAte(const std::function<bool()> &condicao)
{
    // The wait is limited to 30 seconds.
    QDeadlineTimer limite(30000);
    while (!condicao()) {
        if (limite.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A short sleep keeps the loop from spinning at full speed.
        QThread::msleep(1);
    }
    return true;
}

bool ativaJanela(QWidget *janela)
{
    janela->show();
    janela->activateWindow();
    QApplication::setActiveWindow(janela);
    return processaAte([janela] { return QApplication::activeWindow() == janela; });
}

} // namespace quorvel::teste

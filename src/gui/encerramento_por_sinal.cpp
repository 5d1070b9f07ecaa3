/*
 * Turns Unix termination signals into a Qt signal through a socket pair. The handler writes one
 * byte to one end, and a QSocketNotifier on the other end wakes the event loop, which drains the
 * bytes and emits pedido. The pair lives in a file-scope array, so every instance shares it; the
 * destructor puts back the default handlers and closes the pair. EncerraAoPedido ties pedido to
 * closing a window and ending the event loops.
 */
#include "encerramento_por_sinal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quorvel {

#ifdef Q_OS_UNIX
namespace {

// Both ends stay at -1 until socketpair succeeds; the handler writes to [0] and the notifier reads
// [1].
int g_par[2] = {-1, -1};

extern "C" void aoReceberSinal(int)
{
    const char c = 1;
    // The handler only calls write; a full or failed write is ignored, because one byte already
    // waiting is enough to wake the loop.
    [[maybe_unused]] const ssize_t n = ::write(g_par[0], &c, 1);
}

} // namespace
#endif

EncerramentoPorSinal::EncerramentoPorSinal(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    // On failure no handler is installed and m_aviso stays null, so the destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_par) != 0)
        return;
    ::fcntl(g_par[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_par[1], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_par[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_par[1], F_SETFL, O_NONBLOCK);
    m_aviso = new QSocketNotifier(g_par[1], QSocketNotifier::Read, this);
    connect(m_aviso, &QSocketNotifier::activated, this, [this] {
        char c;
        // Drains every waiting byte, so several signals that arrive together can give a single
        // pedido.
        while (::read(g_par[1], &c, 1) == 1) {
        }
        Q_EMIT pedido();
    });
    struct sigaction acao = {};
    acao.sa_handler = aoReceberSinal;
    sigemptyset(&acao.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume.
    acao.sa_flags = SA_RESTART;
    for (int sinal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sinal, &acao, nullptr);
#endif
}

EncerramentoPorSinal::~EncerramentoPorSinal()
{
#ifdef Q_OS_UNIX
    if (m_aviso) {
        struct sigaction padrao = {};
        padrao.sa_handler = SIG_DFL;
        sigemptyset(&padrao.sa_mask);
        for (int sinal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sinal, &padrao, nullptr);
        ::close(g_par[0]);
        ::close(g_par[1]);
        g_par[0] = g_par[1] = -1;
    }
#endif
}

void EncerraAoPedido(EncerramentoPorSinal &encerramento, QWidget &janela)
{
    QObject::connect(&encerramento, &EncerramentoPorSinal::pedido, &janela, [&janela] {
        janela.close();
        // A dialog's own loop outlives the main window's closing; after exit()
        // no loop, running or yet to start, keeps the program up.
        if (!janela.isVisible())
            QCoreApplication::exit(0);
    });
}

} // namespace quorvel

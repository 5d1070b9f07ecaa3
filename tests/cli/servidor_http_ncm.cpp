/*
 * Runs the test HTTP server loop on its own thread. The constructor starts the thread and blocks
 * until the loop publishes its port, and the loop then serves one connection at a time with the
 * response registered for the requested path. The destructor raises the stop flag and joins. The
 * response map and the log of requested paths are shared with the test thread under m_mutex, while
 * the port and the stop flag are atomics.
 */
#include "servidor_http_ncm.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <thread>

namespace quorvel::teste {

ServidorHttpNcm::ServidorHttpNcm() : m_thread(QThread::create([this]() { executa(); }))
{
    m_thread->start();
    // Polls in 5 ms steps until executa stores the port; a failed listen stores -1, which also
    // ends the wait and leaves base() showing port -1.
    while (m_porta.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

ServidorHttpNcm::~ServidorHttpNcm()
{
    // The loop sees the flag between 50 ms accept waits, so the join ends after at most one such
    // wait plus any connection being served.
    m_parar = true;
    m_thread->wait();
}

QString ServidorHttpNcm::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_porta.load());
}

void ServidorHttpNcm::define(const QString &caminho, const QByteArray &corpo, int status)
{
    QMutexLocker l(&m_mutex);
    m_respostas[caminho] = {status, corpo};
}

QStringList ServidorHttpNcm::caminhosPedidos() const
{
    QMutexLocker l(&m_mutex);
    return m_pedidos;
}

void ServidorHttpNcm::executa()
{
    QTcpServer servidor;
    if (!servidor.listen(QHostAddress::LocalHost, 0)) {
        m_porta = -1;
        return;
    }
    m_porta = servidor.serverPort();
    while (!m_parar) {
        if (!servidor.waitForNewConnection(50))
            continue;
        QTcpSocket *s = servidor.nextPendingConnection();
        QByteArray pedido;
        // Reads until the blank line ending the headers, 64 KiB, or 2 s with no data; any request
        // body is ignored.
        while (!pedido.contains("\r\n\r\n") && pedido.size() < 65536 && s->waitForReadyRead(2000))
            pedido += s->readAll();
        const QList<QByteArray> primeira = pedido.left(pedido.indexOf("\r\n")).split(' ');
        // The path is the second word of the request line, so "GET /t.csv HTTP/1.1" gives
        // "/t.csv"; a malformed line gives an empty path, which is still logged.
        const QString caminho = primeira.size() >= 2 ? QString::fromLatin1(primeira.at(1)) : QString();
        Resposta r{404, QByteArray("<html><body>Nao encontrado</body></html>")};
        {
            QMutexLocker l(&m_mutex);
            m_pedidos << caminho;
            r = m_respostas.value(caminho, r);
        }
        // The reason text is "OK" only for status 200; every other status says "Erro".
        QByteArray resposta = "HTTP/1.0 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Erro") +
                              "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                              QByteArray::number(r.corpo.size()) + "\r\nConnection: close\r\n\r\n" + r.corpo;
        s->write(resposta);
        while (s->bytesToWrite() > 0 && s->waitForBytesWritten(5000)) {
        }
        s->disconnectFromHost();
        if (s->state() != QAbstractSocket::UnconnectedState)
            s->waitForDisconnected(2000);
        delete s;
    }
}

} // namespace quorvel::teste

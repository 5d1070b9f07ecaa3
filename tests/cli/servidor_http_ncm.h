#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <QThread>

#include <atomic>
#include <memory>

namespace quorvel::teste {

// A small HTTP/1.0 server on 127.0.0.1 for the NCM download tests, serving
// fixed bodies by path from its own thread (so the test may block on a child
// process meanwhile). Unknown paths get 404. It stops when destroyed.
class ServidorHttpNcm
{
public:
    ServidorHttpNcm();
    ~ServidorHttpNcm();
    ServidorHttpNcm(const ServidorHttpNcm &) = delete;
    ServidorHttpNcm &operator=(const ServidorHttpNcm &) = delete;

    QString base() const;  // "http://127.0.0.1:PORT"
    QString url(const QString &caminho) const { return base() + caminho; }
    void define(const QString &caminho, const QByteArray &corpo, int status = 200);
    QStringList caminhosPedidos() const;

private:
    void executa();

    struct Resposta
    {
        int status = 200;
        QByteArray corpo;
    };
    mutable QMutex m_mutex;
    QMap<QString, Resposta> m_respostas;
    QStringList m_pedidos;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_porta{0};
    std::unique_ptr<QThread> m_thread;
};

} // namespace quorvel::teste

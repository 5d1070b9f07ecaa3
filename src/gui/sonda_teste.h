#pragma once

// A probe for tests that drive the program from outside with real input.
// Off unless the environment variable QUORVEL_SONDA names a local socket:
// then the program listens there and answers, one request per connection,
//
//   "janelas\n"  the visible top-level windows with their captions and the
//                global geometry, text and state of each visible widget
//                (cells of item views, tabs, menu entries included), as one
//                line of JSON;
//   "foto CAMINHO\n"  saves a picture of the screen as PNG and answers "ok".
//
// It only reads what is on screen; it never changes a widget.

#include <QObject>

class QLocalServer;

namespace quorvel {

class SondaTeste : public QObject
{
public:
    // Starts the probe when QUORVEL_SONDA is set; returns null otherwise.
    static SondaTeste *instalaSePedida(QObject *dono);

    // The answer to "janelas" (used by the probe and by tests in-process).
    static QByteArray descreveJanelas();

private:
    explicit SondaTeste(QObject *dono);
    void atende();

    QLocalServer *m_servidor = nullptr;
};

} // namespace quorvel

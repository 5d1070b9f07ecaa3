#pragma once

#include <QObject>

class QSocketNotifier;

namespace quorvel {

// Turns the system's requests to end the program (SIGTERM, SIGINT, SIGHUP on
// Unix: logout, shutdown, Ctrl+C) into the signal `pedido`, delivered on the
// event loop, so that the main window closes through its close steps instead
// of the process dying. Elsewhere it does nothing. One instance per process.
class EncerramentoPorSinal : public QObject
{
    Q_OBJECT
public:
    explicit EncerramentoPorSinal(QObject *parent = nullptr);
    ~EncerramentoPorSinal() override;

Q_SIGNALS:
    void pedido();

private:
    QSocketNotifier *m_aviso = nullptr;
};

} // namespace quorvel

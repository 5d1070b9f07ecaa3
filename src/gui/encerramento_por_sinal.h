#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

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

// On each request of `encerramento`, closes `janela` through its close steps
// and, once it is closed, ends every event loop of the program: a dialog that
// is open, or about to open (the viewer still loading its document), ends
// with it instead of holding the program alive with its main window gone.
void EncerraAoPedido(EncerramentoPorSinal &encerramento, QWidget &janela);

} // namespace quorvel

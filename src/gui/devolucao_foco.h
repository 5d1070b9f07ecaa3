#pragma once

// When the active window of the program closes (a message box, a question,
// a file dialog, any of its windows), the window it was opened from takes
// the keyboard focus back. A window manager usually does this; without one
// (a bare X server, a kiosk session) the focus would be left on no window at
// all, and a person who answered a message with Enter could not go on
// typing.

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvel {

class DevolucaoDeFoco : public QObject
{
public:
    // Watches every window of the application; `principal` takes the focus
    // when a closing window has no visible window of its own to return to.
    explicit DevolucaoDeFoco(QWidget *principal, QObject *dono = nullptr);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QPointer<QWidget> m_principal;
    QPointer<QWidget> m_ultimaAtiva; // the window Qt activated last
};

} // namespace quorvel

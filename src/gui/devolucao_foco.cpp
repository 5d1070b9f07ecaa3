#include "devolucao_foco.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace quorvel {

DevolucaoDeFoco::DevolucaoDeFoco(QWidget *principal, QObject *dono)
    : QObject(dono)
    , m_principal(principal)
{
    qApp->installEventFilter(this);
}

bool DevolucaoDeFoco::eventFilter(QObject *objeto, QEvent *evento)
{
    if (!objeto->isWidgetType())
        return false;
    auto *janela = static_cast<QWidget *>(objeto);
    if (!janela->isWindow())
        return false;
    const Qt::WindowType tipo = janela->windowType();
    if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::SplashScreen)
        return false;
    if (evento->type() == QEvent::WindowActivate) {
        m_ultimaAtiva = janela;
        return false;
    }
    // Only the last window activated, hidden by the program itself while the
    // program has the focus: a window minimised by the user (a spontaneous
    // hide), or one closing while another program has the focus, leaves the
    // focus where it is. (Qt deactivates a closing dialog just before it
    // hides it, so "active now" cannot tell.)
    if (evento->type() != QEvent::Hide || evento->spontaneous() || janela != m_ultimaAtiva
        || !QGuiApplication::focusWindow())
        return false;
    m_ultimaAtiva.clear();
    // The window it was opened from; else another modal window still shown;
    // else the main window.
    QWidget *destino = janela->parentWidget() ? janela->parentWidget()->window() : nullptr;
    if (!destino || !destino->isVisible())
        destino = QApplication::activeModalWidget();
    if (!destino || !destino->isVisible() || destino == janela)
        destino = m_principal;
    // The request follows the window's own hiding, so a window shown after
    // this one still takes the focus from it.
    if (destino && destino != janela && destino->isVisible())
        destino->activateWindow();
    return false;
}

} // namespace quorvel

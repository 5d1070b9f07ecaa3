/*
 * Builds the two-part status line: an 18-pixel plain-text label with its own colours and font, and
 * below it a 7-pixel progress bar with no text, starting at 0 and hidden. Nothing here changes
 * either widget later; call aplicaRegraDaBarra after changing the bar's value.
 */
#include "painel_status.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvel {

PainelStatus::PainelStatus(QWidget *parent)
    : QWidget(parent)
    , m_msgPanel(new QLabel(this))
    , m_barra(new QProgressBar(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_msgPanel->setObjectName(QStringLiteral("msgPanel"));
    m_msgPanel->setFixedHeight(18);
    m_msgPanel->setFrameShape(QFrame::Box);
    // Plain text makes messages containing markup characters display exactly as given.
    m_msgPanel->setTextFormat(Qt::PlainText);
    m_msgPanel->setStyleSheet(QStringLiteral(
        "QLabel#msgPanel { background: rgb(166, 202, 240); color: rgb(0, 0, 255);"
        " border: 1px solid rgb(128, 128, 128); font-family: Tahoma; font-size: 11px;"
        " padding-left: 4px; }"));
    layout->addWidget(m_msgPanel);

    m_barra->setObjectName(QStringLiteral("ProgressBar1"));
    m_barra->setFixedHeight(7);
    m_barra->setTextVisible(false);
    m_barra->setValue(0);
    m_barra->setStyleSheet(QStringLiteral(
        "QProgressBar#ProgressBar1 { background: rgb(192, 192, 192); border: none; }"
        "QProgressBar#ProgressBar1::chunk { background: rgb(166, 202, 240); }"));
    m_barra->setVisible(false);
    layout->addWidget(m_barra);
}

void PainelStatus::aplicaRegraDaBarra()
{
    const bool visivel = m_barra->value() > 0;
    // isVisibleTo(this) lets the rule hold even while the panel itself is hidden, and setVisible
    // runs only on an actual change.
    if (m_barra->isVisibleTo(this) != visivel)
        m_barra->setVisible(visivel);
}

} // namespace quorvel

#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace quorvel {

// The status line of the main window: the panel `msgPanel` that shows what
// the program is doing, and the progress bar `ProgressBar1` below it, shown
// exactly while its position is above 0. Workflows reach both through
// Interacao::status and Interacao::progresso.
class PainelStatus : public QWidget
{
    Q_OBJECT
public:
    explicit PainelStatus(QWidget *parent = nullptr);

    QLabel *msgPanel() const { return m_msgPanel; }
    QProgressBar *ProgressBar1() const { return m_barra; }

    // The progress bar's state rule: visible exactly while its position > 0.
    void aplicaRegraDaBarra();

private:
    QLabel *m_msgPanel;
    QProgressBar *m_barra;
};

} // namespace quorvel

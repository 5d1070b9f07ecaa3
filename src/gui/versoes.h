#pragma once

#include <QDialog>
#include <QStringList>

class QTextEdit;
class QToolBar;

namespace quorvel {

// One block of the version history: its heading line and its numbered items.
struct BlocoVersao
{
    QString titulo;
    QStringList itens;
};

// The history of the distributed versions, newest first.
const QList<BlocoVersao> &historicoDeVersoes();

// The version-history window: "Histórico da distribuição de versões", a
// rich-text pane and a tool bar whose only button "Fechar" closes it. It is
// filled again each time it is shown.
class TfVersoes : public QDialog
{
    Q_OBJECT
public:
    explicit TfVersoes(QWidget *parent = nullptr);

    // Clears the pane and writes the notice and the history into it.
    void preenche();
    // Fills the window and shows it modally.
    int mostra();

    QTextEdit *pane() const { return m_texto; }

private:
    QTextEdit *m_texto;
    QToolBar *m_barra;
};

} // namespace quorvel

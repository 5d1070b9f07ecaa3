#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorvel {

// "Sobre o programa": the program title, the development credit and the
// support contact, the version line and an OK button. Fixed size, modal.
class TfSobre : public QDialog
{
    Q_OBJECT
public:
    explicit TfSobre(const QString &emailSuporte, QWidget *pai = nullptr);

    QPlainTextEdit *texto() const { return m_texto; }
    QLabel *labVersao() const { return m_versao; }
    QPushButton *btOk() const { return m_ok; }

private:
    QPlainTextEdit *m_texto;
    QLabel *m_versao;
    QPushButton *m_ok;
};

} // namespace quorvel

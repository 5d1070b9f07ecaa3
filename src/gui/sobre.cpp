/*
 * Builds the modal, fixed-size about dialog: read-only centred text from TextoSobre, which is
 * given the support e-mail, above a row with the version label from RotuloVersaoSobre and a
 * default OK button that accepts the dialog.
 */
#include "sobre.h"

#include "online/sobre.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace quorvel {

TfSobre::TfSobre(const QString &emailSuporte, QWidget *pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("fSobre"));
    setWindowTitle(QString::fromUtf8(TituloSobre));
    // Only title, system menu and close-button hints, so the window has no minimize or maximize
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(600, 300);

    auto *coluna = new QVBoxLayout(this);
    m_texto = new QPlainTextEdit(this);
    m_texto->setObjectName(QStringLiteral("MemoSobre"));
    m_texto->setReadOnly(true);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPointSize(11);
    m_texto->setFont(fonte);
    // The lines from TextoSobre are joined with newlines so that each becomes its own block. The
    // cursor then selects the whole document and centres every block.
    m_texto->setPlainText(TextoSobre(emailSuporte).join(QLatin1Char('\n')));
    QTextCursor cursor(m_texto->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centrado;
    centrado.setAlignment(Qt::AlignCenter);
    cursor.mergeBlockFormat(centrado);
    coluna->addWidget(m_texto, 1);

    auto *linha = new QHBoxLayout;
    m_versao = new QLabel(RotuloVersaoSobre(), this);
    m_versao->setObjectName(QStringLiteral("labVersao"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    linha->addWidget(m_versao, 1);
    linha->addWidget(m_ok);
    coluna->addLayout(linha);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace quorvel

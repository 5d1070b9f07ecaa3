/*
 * Builds the read-only text dialog and its behaviour: an unwrapped memo whose right-click menu
 * offers a save action, a hidden button that opens the stock file with the desktop's handler, and
 * a close button that accepts. Text goes in through defineTexto as lines joined by newlines and
 * comes back through linhas, which the save action passes on with the folders, company and
 * interaction given earlier. Each time it is shown, the dialog resizes to 80 % of its screen and
 * centres itself.
 */
#include "visualiza_texto.h"

#include "base/interacao.h"
#include "base/pastas.h"
#include "view/fonte_fixa.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

TfVisualizaTexto::TfVisualizaTexto(const Pastas &pastas, Interacao &interacao, QWidget *parent)
    : QDialog(parent)
    , m_pastas(pastas)
    , m_ui(interacao)
{
    setObjectName(QStringLiteral("fVisualizaTexto"));
    setWindowTitle(QStringLiteral("Visualização Texto"));
    setMinimumSize(900, 600);
    auto *coluna = new QVBoxLayout(this);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setFont(FonteLarguraFixa(10));
    // With ActionsContextMenu the memo's right-click menu lists the actions added to the widget,
    // which is how the save entry reaches the user.
    m_memo->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_salvar = new QAction(QStringLiteral("Salvar este conteúdo em um arquivo-texto"), m_memo);
    m_salvar->setObjectName(QStringLiteral("Salvarestecontedoemumarquivotexto1"));
    m_memo->addAction(m_salvar);
    connect(m_salvar, &QAction::triggered, this, &TfVisualizaTexto::salvaConteudo);
    coluna->addWidget(m_memo, 1);

    auto *botoes = new QHBoxLayout;
    m_excel = new QPushButton(QStringLiteral("Abrir com Excel"), this);
    m_excel->setObjectName(QStringLiteral("btAbrirComExcel"));
    // Starts hidden; a caller that has a stock file to offer has to show it.
    m_excel->setVisible(false);
    connect(m_excel, &QPushButton::clicked, this, &TfVisualizaTexto::abreComExcel);
    botoes->addWidget(m_excel);
    botoes->addStretch(1);
    m_fechar = new QPushButton(QStringLiteral("Fechar"), this);
    m_fechar->setObjectName(QStringLiteral("btFechar"));
    connect(m_fechar, &QPushButton::clicked, this, &QDialog::accept);
    botoes->addWidget(m_fechar);
    coluna->addLayout(botoes);
}

void TfVisualizaTexto::defineTexto(const QStringList &linhas)
{
    m_memo->setPlainText(linhas.join(QLatin1Char('\n')));
}

QStringList TfVisualizaTexto::linhas() const
{
    const QString t = m_memo->toPlainText();
    // Empty text gives an empty list instead of the single empty line split would return, so
    // limpa() followed by linhas() yields no lines, while "a\nb" yields two.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

QString TfVisualizaTexto::salvaConteudo()
{
    return SalvaConteudoTexto(m_pastas, m_empresa, linhas(), m_ui);
}

void TfVisualizaTexto::abreComExcel()
{
    // Kept disabled while the path is checked and opened, and re-enabled whichever branch ran.
    m_excel->setEnabled(false);
    if (m_arquivoEstoque.isEmpty() || !QFile::exists(m_arquivoEstoque))
        m_ui.mensagem(QStringLiteral("Arquivo não encontrado!"));
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_arquivoEstoque));
    m_excel->setEnabled(true);
}

void TfVisualizaTexto::showEvent(QShowEvent *evento)
{
    // Falls back to the primary screen when the dialog has none yet; with neither, size and
    // position stay untouched.
    if (const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = tela->geometry();
        // Integer percentages: a 1920x1080 screen gives 1536x864, and on small screens the 900x600
        // minimum wins.
        const int largura = area.width() * 80 / 100;
        const int altura = area.height() * 80 / 100;
        resize(qMax(largura, minimumWidth()), qMax(altura, minimumHeight()));
        // Centres using width() and height() after the resize, so the clamped size is the one
        // centred.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    m_memo->moveCursor(QTextCursor::Start);
    QDialog::showEvent(evento);
}

} // namespace quorvel

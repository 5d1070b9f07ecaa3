/*
 * Builds the top strip of the main window. On the left is a tool bar with help, management and
 * finish buttons; after a stretch come a hidden versions group and the internet group, which holds
 * a coloured indicator, state text and a hidden HTTP messages button. Button clicks are forwarded
 * as the panel's signals. The owner supplies the management menu through setMenuGerencial, shows
 * or hides that button through mostraGerencial, and reports connectivity through mostraConexao.
 * The management button starts hidden.
 */
#include "painel_topo.h"

#include "online/conexao.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace quorvel {

namespace {

// Adds a fixed 93x40 button to the tool bar as a widget, with text beside a standard style icon,
// and returns it for the caller to keep.
QToolButton *criaBotao(QToolBar *barra, const QString &nome, const QString &texto,
                       const QString &dica, QStyle::StandardPixmap icone)
{
    auto *botao = new QToolButton(barra);
    botao->setObjectName(nome);
    botao->setText(texto);
    botao->setToolTip(dica);
    botao->setIcon(barra->style()->standardIcon(icone));
    botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    botao->setFixedSize(93, 40);
    barra->addWidget(botao);
    return botao;
}

// Combined with the 12x12 size given to shIndicadorInternet, the 6-pixel radius draws a circle in
// the given colour.
QString estiloIndicador(const QString &cor)
{
    return QStringLiteral("QLabel { background: %1; border-radius: 6px; border: 1px solid gray; }")
        .arg(cor);
}

} // namespace

PainelTopo::PainelTopo(QWidget *parent)
    : QWidget(parent)
    , m_barra(new QToolBar(this))
{
    setObjectName(QStringLiteral("PanelTopo"));
    setMinimumHeight(45);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(6);

    m_barra->setObjectName(QStringLiteral("ToolBar1"));
    m_barra->setMovable(false);
    m_barra->setFloatable(false);
    m_barra->setStyleSheet(QStringLiteral(
        "QToolBar#ToolBar1 { border: none; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 white, stop:1 silver); }"));
    m_ajuda = criaBotao(m_barra, QStringLiteral("tbAjuda"), QStringLiteral("&Ajuda "),
                        QStringLiteral("Ajuda operacional geral"), QStyle::SP_DialogHelpButton);
    m_ajuda->setEnabled(false); // until the help download is in the program
    m_gerencial = criaBotao(m_barra, QStringLiteral("tbGerencial"), QStringLiteral("&Gerencial"),
                            QStringLiteral("Perfil gerencial"),
                            QStyle::SP_FileDialogDetailedView);
    // InstantPopup opens the menu set by setMenuGerencial on any press, instead of emitting a
    // click.
    m_gerencial->setPopupMode(QToolButton::InstantPopup);
    m_finalizar = criaBotao(m_barra, QStringLiteral("tbFinalizar"), QStringLiteral("&Finalizar"),
                            QStringLiteral("Finalizar o aplicativo"),
                            QStyle::SP_DialogCloseButton);
    // The tool bar holds widgets, so hiding the button must hide its action.
    for (QAction *acao : m_barra->actions())
        if (m_barra->widgetForAction(acao) == m_gerencial)
            m_acaoGerencial = acao;
    // Hidden from the start. If no action was matched above, m_acaoGerencial stays null and
    // mostraGerencial does nothing.
    mostraGerencial(false);
    layout->addWidget(m_barra);
    layout->addStretch(1);

    m_versoes = new QGroupBox(QStringLiteral("Versões:"), this);
    m_versoes->setObjectName(QStringLiteral("gbVersoes"));
    m_versoes->setVisible(false);
    layout->addWidget(m_versoes);

    m_internet = new QGroupBox(QStringLiteral("Internet:"), this);
    m_internet->setObjectName(QStringLiteral("gbInternet"));
    auto *caixa = new QHBoxLayout(m_internet);
    caixa->setContentsMargins(6, 0, 6, 2);
    m_indicador = new QLabel(m_internet);
    m_indicador->setObjectName(QStringLiteral("shIndicadorInternet"));
    m_indicador->setFixedSize(12, 12);
    // Silver until mostraConexao reports a state; the state text starts empty.
    m_indicador->setStyleSheet(estiloIndicador(QStringLiteral("silver")));
    m_estado = new QLabel(m_internet);
    m_estado->setObjectName(QStringLiteral("stInternet"));
    m_estado->setMinimumWidth(90);
    // DicaStatusInternet comes from online/conexao.h as UTF-8 bytes.
    m_estado->setToolTip(QString::fromUtf8(DicaStatusInternet));
    m_http = new QToolButton(m_internet);
    m_http->setObjectName(QStringLiteral("btMensagensHttp"));
    m_http->setToolTip(QStringLiteral("Mensagens retornadas de servidor HTTP"));
    m_http->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    m_http->setVisible(false);
    caixa->addWidget(m_indicador);
    caixa->addWidget(m_estado);
    caixa->addWidget(m_http);
    layout->addWidget(m_internet);

    connect(m_ajuda, &QToolButton::clicked, this, &PainelTopo::ajudaPedida);
    connect(m_finalizar, &QToolButton::clicked, this, &PainelTopo::finalizarPedido);
    connect(m_http, &QToolButton::clicked, this, &PainelTopo::mensagensHttpPedidas);
}

void PainelTopo::setMenuGerencial(QMenu *menu)
{
    m_gerencial->setMenu(menu);
}

void PainelTopo::mostraGerencial(bool visivel)
{
    if (m_acaoGerencial)
        m_acaoGerencial->setVisible(visivel);
}

bool PainelTopo::gerencialVisivel() const
{
    // Reads the action's visibility, so the result is false when no action was found.
    return m_acaoGerencial && m_acaoGerencial->isVisible();
}

void PainelTopo::mostraConexao(bool disponivel)
{
    // The text, its colour and the indicator change together: green "Disponível" or red "Não
    // disponível".
    m_estado->setText(disponivel ? QStringLiteral("Disponível") : QStringLiteral("Não disponível"));
    const QString cor = disponivel ? QStringLiteral("green") : QStringLiteral("red");
    m_estado->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(cor));
    m_indicador->setStyleSheet(estiloIndicador(cor));
}

QString PainelTopo::textoConexao() const
{
    // Returns the shown state text, which is empty before the first mostraConexao call.
    return m_estado->text();
}

} // namespace quorvel

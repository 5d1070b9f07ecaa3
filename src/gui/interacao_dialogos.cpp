/*
 * Implements Interacao with Qt dialogs, or with standard error when m_semDialogos is set. Dialogs
 * take the active window as parent, falling back to the main window. Status text and progress go
 * to controls found by object name. Cancellation is driven by an application-wide event filter:
 * while inicioTarefa/fimTarefa count at least one running task, Escape sets m_cancelar, and
 * cancelamentoPedido reads it and resets it. Progress and cancellation checks also run the event
 * loop, limited to once every 30 ms.
 */
#include "interacao_dialogos.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <climits>
#include <cstdio>

namespace quorvel {

namespace {

constexpr qint64 intervaloEventosMs = 30;

QMessageBox::Icon icone(TipoMensagem tipo)
{
    switch (tipo) {
    case TipoMensagem::Aviso: return QMessageBox::Warning;
    case TipoMensagem::Erro: return QMessageBox::Critical;
    case TipoMensagem::Pergunta: return QMessageBox::Question;
    case TipoMensagem::Informacao: break;
    }
    return QMessageBox::Information;
}

QMessageBox::ButtonRole papel(Botao botao)
{
    switch (botao) {
    case Botao::Sim: return QMessageBox::YesRole;
    case Botao::Nao: return QMessageBox::NoRole;
    case Botao::Cancelar: return QMessageBox::RejectRole;
    case Botao::Ok:
    case Botao::Nenhum: break;
    }
    return QMessageBox::AcceptRole;
}

void escreveNoErroPadrao(const QString &texto)
{
    const QByteArray bytes = texto.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString tituloOuPadrao(const QString &titulo)
{
    // An empty title falls back to the application's display name.
    return titulo.isEmpty() ? QGuiApplication::applicationDisplayName() : titulo;
}

// The control of that name (any case) on the window itself: windows the
// window owns (a viewer made by one of its pages) have their own.
template <typename T>
T *filhoPorNome(QWidget *janela, const QString &nome)
{
    if (!janela)
        return nullptr;
    const QList<T *> todos = janela->findChildren<T *>();
    // A match with the exact case wins over one that differs only in case; widgets inside another
    // top-level window are skipped even though findChildren returns them.
    for (bool exato : {true, false})
        for (T *w : todos)
            if (w->window() == janela
                && w->objectName().compare(nome, exato ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
                return w;
    return nullptr;
}

} // namespace

InteracaoDialogos::InteracaoDialogos(QObject *parent)
    : QObject(parent)
{
    // The filter is installed application-wide, so Escape is seen before any widget gets it; the
    // destructor removes it again.
    if (qApp)
        qApp->installEventFilter(this);
}

InteracaoDialogos::~InteracaoDialogos()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool InteracaoDialogos::semDialogosPeloAmbiente()
{
    // Only the exact value "1" counts.
    return qEnvironmentVariable("QUORVEL_SEM_DIALOGOS") == QLatin1String("1");
}

void InteracaoDialogos::setJanelaPrincipal(QWidget *janela)
{
    m_janela = janela;
}

QWidget *InteracaoDialogos::pai() const
{
    if (QWidget *ativa = QApplication::activeWindow())
        return ativa;
    return m_janela;
}

void InteracaoDialogos::mensagem(const QString &texto, const QString &titulo, TipoMensagem tipo)
{
    // Without dialogs the message goes to standard error and the title and type are dropped.
    if (m_semDialogos) {
        escreveNoErroPadrao(texto);
        return;
    }
    QMessageBox caixa(icone(tipo), tituloOuPadrao(titulo), texto, QMessageBox::NoButton, pai());
    QPushButton *ok = caixa.addButton(textoBotao(Botao::Ok), QMessageBox::AcceptRole);
    caixa.setDefaultButton(ok);
    caixa.setEscapeButton(ok);
    caixa.exec();
}

Botao InteracaoDialogos::pergunta(const QString &texto, const QString &titulo,
                                  const QList<Botao> &botoes, Botao padrao)
{
    QList<Botao> lista = botoes;
    // An empty button list becomes a single Ok, and a default missing from the list is replaced by
    // its first button, so padrao always names a shown button.
    if (lista.isEmpty())
        lista = {Botao::Ok};
    if (!lista.contains(padrao))
        padrao = lista.first();

    if (m_semDialogos) {
        escreveNoErroPadrao(texto);
        // The headless answer is the default, echoed as "-> " plus its caption.
        escreveNoErroPadrao(QStringLiteral("-> ") + textoBotao(padrao));
        return padrao;
    }

    QMessageBox caixa(QMessageBox::Question, tituloOuPadrao(titulo), texto, QMessageBox::NoButton,
                      pai());
    QList<QPair<QAbstractButton *, Botao>> mapa;
    for (Botao b : lista) {
        QPushButton *botao = caixa.addButton(textoBotao(b), papel(b));
        mapa.append({botao, b});
        if (b == padrao)
            caixa.setDefaultButton(botao);
    }
    // Escape answers Cancelar, else Não, when the question has one.
    for (Botao fuga : {Botao::Cancelar, Botao::Nao})
        for (const auto &par : mapa)
            if (par.second == fuga && !caixa.escapeButton())
                caixa.setEscapeButton(par.first);
    caixa.exec();

    QAbstractButton *clicado = caixa.clickedButton();
    for (const auto &par : mapa)
        if (par.first == clicado)
            return par.second;
    // If the clicked button is not in the map, the answer is the escape button's; failing that,
    // the default.
    for (const auto &par : mapa)
        if (par.first == caixa.escapeButton())
            return par.second;
    return padrao;
}

QString InteracaoDialogos::escolheArquivoParaAbrir(const QString &titulo, const QString &pasta,
                                                   const QString &filtro)
{
    if (m_semDialogos)
        return QString();
    return QFileDialog::getOpenFileName(pai(), titulo, pasta, filtro);
}

QString InteracaoDialogos::escolheArquivoParaSalvar(const QString &titulo,
                                                    const QString &caminhoSugerido,
                                                    const QString &filtro)
{
    if (m_semDialogos)
        return QString();
    return QFileDialog::getSaveFileName(pai(), titulo, caminhoSugerido, filtro);
}

QString InteracaoDialogos::escolhePasta(const QString &titulo, const QString &pasta)
{
    if (m_semDialogos)
        return QString();
    return QFileDialog::getExistingDirectory(pai(), titulo, pasta);
}

void InteracaoDialogos::aplicaCursor(const QString &texto)
{
    if (!m_janela)
        return;
    // For example, "Gravando..." sets the wait cursor on the main window, and any text without
    // "..." (an empty one too) restores the normal cursor.
    if (texto.contains(QLatin1String("...")))
        m_janela->setCursor(Qt::WaitCursor);
    else
        m_janela->unsetCursor();
}

void InteracaoDialogos::status(const QString &texto)
{
    QWidget *janela = QApplication::activeWindow();
    if (!janela)
        janela = m_janela;
    // The status goes to the active window's "msgPanel"; "stMensagens" is shown only while that
    // text is empty.
    if (QLabel *painel = filhoPorNome<QLabel>(janela, QStringLiteral("msgPanel"))) {
        painel->setText(texto);
        if (QWidget *dica = filhoPorNome<QWidget>(janela, QStringLiteral("stMensagens")))
            dica->setVisible(texto.isEmpty());
        // An immediate repaint lets the text show during long work that does not return to the
        // event loop.
        if (painel->isVisible())
            painel->repaint();
    }
    aplicaCursor(texto);
}

void InteracaoDialogos::aguarde(QLabel *rotulo, const QString &texto)
{
    if (rotulo) {
        rotulo->setText(texto);
        if (rotulo->isVisible())
            rotulo->repaint();
    }
    aplicaCursor(texto);
}

void InteracaoDialogos::progresso(qint64 posicao, qint64 maximo)
{
    // Unlike status, the bar is always looked up on the main window.
    QProgressBar *barra = filhoPorNome<QProgressBar>(m_janela, QStringLiteral("ProgressBar1"));
    if (barra) {
        qint64 pos = qMax<qint64>(posicao, 0);
        qint64 max = qMax(maximo, pos);
        // QProgressBar takes int. For example, max 5,000,000,000 gives fator 3 and a range of
        // 1,666,666,666; a small nonzero position that would drop to 0 is kept at 1, so the bar
        // does not hide while work is moving.
        if (max > INT_MAX) {
            const qint64 fator = max / INT_MAX + 1;
            const bool andando = pos > 0;
            pos /= fator;
            max /= fator;
            if (andando && pos == 0)
                pos = 1;
        }
        barra->setRange(0, int(max));
        barra->setValue(int(pos));
        const bool visivel = pos > 0;
        // setVisible is called only when the visibility changes.
        if (barra->isVisibleTo(m_janela) != visivel)
            barra->setVisible(visivel);
    }
    processaEventos();
}

bool InteracaoDialogos::cancelamentoPedido()
{
    processaEventos();
    const bool pedido = m_cancelar;
    // Reading the request consumes it, so each Escape is reported once.
    m_cancelar = false;
    return pedido;
}

void InteracaoDialogos::inicioTarefa()
{
    // Tasks nest: the flag is cleared when the first one starts and when the last one ends, and an
    // unmatched fimTarefa at zero does nothing.
    if (m_tarefas++ == 0)
        m_cancelar = false;
}

void InteracaoDialogos::fimTarefa()
{
    if (m_tarefas > 0 && --m_tarefas == 0)
        m_cancelar = false;
}

void InteracaoDialogos::processaEventos()
{
    // The first call always processes because the timer starts invalid; after that, calls within
    // 30 ms of the last processing return at once.
    if (m_ultimosEventos.isValid() && m_ultimosEventos.elapsed() < intervaloEventosMs)
        return;
    QCoreApplication::processEvents();
    m_ultimosEventos.start();
}

bool InteracaoDialogos::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only while a task runs does Escape ask to stop it; the key then goes no
    // further (it would otherwise clear a filter or close the window the task
    // works on). A question or file dialog answers its own Escape.
    if (m_tarefas > 0 && evento->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Escape && objeto->isWidgetType()) {
        QWidget *janela = static_cast<QWidget *>(objeto)->window();
        QWidget *modal = QApplication::activeModalWidget();
        const bool dialogoProprio = qobject_cast<QMessageBox *>(modal) || qobject_cast<QFileDialog *>(modal)
                                    || qobject_cast<QInputDialog *>(modal);
        // The Escape counts when it is pressed in the modal window itself, or, with no modal open,
        // in the main window (or anywhere, when none is set); returning true stops it there.
        if (!dialogoProprio && (janela == modal || (!modal && (!m_janela || janela == m_janela)))) {
            m_cancelar = true;
            return true;
        }
    }
    return false;
}

} // namespace quorvel

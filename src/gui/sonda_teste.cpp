/*
 * Serves a test probe over a local socket: for each connection it reads one request line, writes
 * one reply line and disconnects. descreveJanelas walks each visible top-level widget and the
 * visible widgets that belong to that window. descreveWidget turns each one into a JSON object
 * with its global geometry, enabled and focus state and text that depends on its type. Menus, menu
 * bars, tab bars and item views add nested arrays. The row, column and text limits keep a reply
 * bounded for large models or documents.
 */
#include "sonda_teste.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <functional>

namespace quorvel {

namespace {

// Caps per reply: at most 200 rows and 60 columns of cells for each item view, and 4000 characters
// of editor text.
constexpr int LimiteLinhas = 200;
constexpr int LimiteColunas = 60;
constexpr int LimiteTexto = 4000;

// Every geometry in the reply uses these same x, y, w and h keys.
void poeRetangulo(QJsonObject &o, const QRect &r)
{
    o[QStringLiteral("x")] = r.x();
    o[QStringLiteral("y")] = r.y();
    o[QStringLiteral("w")] = r.width();
    o[QStringLiteral("h")] = r.height();
}

// Maps only the top-left corner to screen coordinates and keeps the size. For example, local
// (10,5,40,20) in a widget whose origin is at screen (100,200) gives (110,205,40,20).
QRect retanguloGlobal(const QWidget *w, const QRect &local)
{
    return QRect(w->mapToGlobal(local.topLeft()), local.size());
}

// Skips separators and hidden actions. The caller supplies the action rectangle because QMenu and
// QMenuBar each have actionGeometry but no shared base that offers it.
QJsonArray acoesDe(const QWidget *w, const std::function<QRect(QAction *)> &geometria)
{
    QJsonArray acoes;
    for (QAction *a : w->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        QJsonObject o;
        o[QStringLiteral("texto")] = a->text();
        o[QStringLiteral("habilitada")] = a->isEnabled();
        o[QStringLiteral("marcada")] = a->isChecked();
        poeRetangulo(o, retanguloGlobal(w, geometria(a)));
        acoes.append(o);
    }
    return acoes;
}

// The cells of an item view that lie in its visible area.
QJsonArray celulasVisiveis(const QAbstractItemView *v)
{
    QJsonArray celulas;
    const QAbstractItemModel *m = v->model();
    if (!m)
        return celulas;
    const QRect area = v->viewport()->rect();
    // Starts at the row under the viewport's top-left corner, so rows scrolled away above are not
    // visited. With no index there, as in an empty view, it starts at row 0.
    const QModelIndex primeira = v->indexAt(QPoint(1, 1));
    const int inicio = primeira.isValid() ? primeira.row() : 0;
    const int colunas = std::min(m->columnCount(), LimiteColunas);
    // n counts visited rows, so no more than LimiteLinhas rows are scanned however tall the view
    // is.
    for (int l = inicio, n = 0; l < m->rowCount() && n < LimiteLinhas; ++l, ++n) {
        bool algumaVisivel = false;
        for (int c = 0; c < colunas; ++c) {
            const QModelIndex i = m->index(l, c);
            const QRect r = v->visualRect(i);
            // Cells with no valid rectangle, or lying wholly outside the viewport, are skipped.
            if (!r.isValid() || !r.intersects(area))
                continue;
            algumaVisivel = true;
            QJsonObject o;
            o[QStringLiteral("l")] = l;
            o[QStringLiteral("c")] = c;
            o[QStringLiteral("texto")] = i.data(Qt::DisplayRole).toString();
            // The reported rectangle is only the part of the cell that is visible.
            poeRetangulo(o, retanguloGlobal(v->viewport(), r.intersected(area)));
            // Whole: not cut by the visible area's edges.
            o[QStringLiteral("inteira")] = area.contains(r);
            // Wide enough for its text (the view's font and the cell's margins).
            const QFont fonte = i.data(Qt::FontRole).isValid() ? i.data(Qt::FontRole).value<QFont>() : v->font();
            // Each side's margin is the style's focus frame margin plus one pixel. With a metric
            // of 2 and text 50 px wide, the cell fits when its full width is at least 50 + 2*3 =
            // 56 px.
            const int margem = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
            o[QStringLiteral("cabe")] = QFontMetrics(fonte).horizontalAdvance(o.value(QStringLiteral("texto")).toString())
                                            + 2 * margem
                                        <= r.width();
            celulas.append(o);
        }
        // The scan stops at the first row after the starting one that has no visible cell, taking
        // it as the end of the visible area.
        if (!algumaVisivel && l > inicio)
            break;
    }
    return celulas;
}

QJsonObject descreveWidget(QWidget *w)
{
    QJsonObject o;
    o[QStringLiteral("nome")] = w->objectName();
    o[QStringLiteral("classe")] = QString::fromLatin1(w->metaObject()->className());
    poeRetangulo(o, retanguloGlobal(w, w->rect()));
    o[QStringLiteral("habilitado")] = w->isEnabled();
    o[QStringLiteral("foco")] = w->hasFocus();
    QString texto;
    // Only the first matching branch runs, so the order of these casts decides which kind of text
    // a widget reports.
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        texto = b->text();
        if (b->isCheckable())
            o[QStringLiteral("marcado")] = b->isChecked();
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        texto = l->text();
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        texto = e->text();
    } else if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
        texto = s->text();
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        texto = c->currentText();
        QJsonArray itens;
        for (int i = 0; i < c->count(); ++i)
            itens.append(c->itemText(i));
        o[QStringLiteral("itens")] = itens;
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
        texto = g->title();
        if (g->isCheckable())
            o[QStringLiteral("marcado")] = g->isChecked();
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
        texto = t->toPlainText().left(LimiteTexto);
    } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
        texto = t->toPlainText().left(LimiteTexto);
    } else if (auto *p = qobject_cast<QProgressBar *>(w)) {
        texto = QString::number(p->value());
    } else if (auto *tw = qobject_cast<QTabWidget *>(w)) {
        texto = tw->tabText(tw->currentIndex());
    } else if (auto *tb = qobject_cast<QTabBar *>(w)) {
        QJsonArray abas;
        for (int i = 0; i < tb->count(); ++i) {
            QJsonObject a;
            a[QStringLiteral("texto")] = tb->tabText(i);
            a[QStringLiteral("habilitada")] = tb->isTabEnabled(i);
            a[QStringLiteral("visivel")] = tb->isTabVisible(i);
            a[QStringLiteral("atual")] = i == tb->currentIndex();
            poeRetangulo(a, retanguloGlobal(tb, tb->tabRect(i)));
            abas.append(a);
        }
        o[QStringLiteral("abas")] = abas;
        texto = tb->tabText(tb->currentIndex());
    } else if (auto *mb = qobject_cast<QMenuBar *>(w)) {
        o[QStringLiteral("acoes")] = acoesDe(mb, [mb](QAction *a) { return mb->actionGeometry(a); });
    } else if (auto *mn = qobject_cast<QMenu *>(w)) {
        o[QStringLiteral("acoes")] = acoesDe(mn, [mn](QAction *a) { return mn->actionGeometry(a); });
        texto = mn->title();
    } else if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
        // Header views are item views too, but they get no cells, current row or row count.
        if (!qobject_cast<QHeaderView *>(w)) {
            o[QStringLiteral("celulas")] = celulasVisiveis(v);
            // Holds -1 when the view has no current index.
            o[QStringLiteral("linhaAtual")] = v->currentIndex().row();
            o[QStringLiteral("linhas")] = v->model() ? v->model()->rowCount() : 0;
        }
    }
    // Only branches that set the text add the "texto" key; menu bars and item views leave it out.
    if (!texto.isNull())
        o[QStringLiteral("texto")] = texto;
    return o;
}

// Falls back to the class name for an unnamed widget, and to an empty string when there is no such
// widget.
QString nomeDe(const QWidget *w)
{
    if (!w)
        return QString();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

} // namespace

SondaTeste::SondaTeste(QObject *dono) : QObject(dono) {}

// Returns null without a server when the variable is unset or listening fails. Otherwise the probe
// is a child of dono and owns its server.
SondaTeste *SondaTeste::instalaSePedida(QObject *dono)
{
    const QString nome = qEnvironmentVariable("QUORVEL_SONDA");
    if (nome.isEmpty())
        return nullptr;
    auto *sonda = new SondaTeste(dono);
    sonda->m_servidor = new QLocalServer(sonda);
    // Removes any leftover socket of the same name, which would otherwise make listen fail.
    QLocalServer::removeServer(nome);
    if (!sonda->m_servidor->listen(nome)) {
        qWarning("QUORVEL_SONDA: %s", qPrintable(sonda->m_servidor->errorString()));
        // Deleting the probe also deletes the server, its child.
        delete sonda;
        return nullptr;
    }
    connect(sonda->m_servidor, &QLocalServer::newConnection, sonda, &SondaTeste::atende);
    return sonda;
}

QByteArray SondaTeste::descreveJanelas()
{
    QJsonArray janelas;
    // Each window's children are filtered by window() == j, so widgets in a nested top-level
    // window are reported only under that window's own entry.
    for (QWidget *j : QApplication::topLevelWidgets()) {
        if (!j->isVisible())
            continue;
        QJsonObject o = descreveWidget(j);
        o[QStringLiteral("titulo")] = j->windowTitle();
        o[QStringLiteral("ativa")] = j->isActiveWindow();
        o[QStringLiteral("modal")] = j->isModal();
        o[QStringLiteral("popup")] = j == QApplication::activePopupWidget();
        // The window id is sent as a decimal string because a JSON number, being a double, cannot
        // hold every 64-bit id exactly.
        o[QStringLiteral("janelaX")] = QString::number(j->winId());
        QJsonArray filhos;
        for (QWidget *f : j->findChildren<QWidget *>()) {
            if (f->isVisible() && f->window() == j)
                filhos.append(descreveWidget(f));
        }
        o[QStringLiteral("widgets")] = filhos;
        janelas.append(o);
    }
    QJsonObject raiz;
    raiz[QStringLiteral("janelas")] = janelas;
    // These names at the root let a test check activation, modality, popups and focus without
    // walking the window array.
    raiz[QStringLiteral("ativa")] = nomeDe(QApplication::activeWindow());
    raiz[QStringLiteral("modal")] = nomeDe(QApplication::activeModalWidget());
    raiz[QStringLiteral("popup")] = nomeDe(QApplication::activePopupWidget());
    raiz[QStringLiteral("foco")] = nomeDe(QApplication::focusWidget());
    return QJsonDocument(raiz).toJson(QJsonDocument::Compact);
}

void SondaTeste::atende()
{
    // Drains every pending connection; each socket deletes itself once disconnected.
    while (QLocalSocket *s = m_servidor->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QLocalSocket::readyRead, s, [s]() {
            // Waits for a whole line; partial input stays buffered until a later readyRead.
            if (!s->canReadLine())
                return;
            const QString pedido = QString::fromUtf8(s->readLine()).trimmed();
            QByteArray resposta;
            if (pedido == QLatin1String("janelas")) {
                resposta = descreveJanelas();
            } else if (pedido.startsWith(QLatin1String("foto "))) {
                QScreen *tela = QGuiApplication::primaryScreen();
                // grabWindow(0) captures the whole primary screen, and the rest of the request
                // after "foto " is the PNG path. A missing screen or a failed save answers "erro".
                const bool ok = tela && tela->grabWindow(0).save(pedido.mid(5), "PNG");
                resposta = ok ? "ok" : "erro";
            } else {
                resposta = "pedido desconhecido";
            }
            // One newline-terminated reply, flushed, and then the connection is closed, so each
            // connection carries one request.
            s->write(resposta + '\n');
            s->flush();
            s->disconnectFromServer();
        });
    }
}

} // namespace quorvel

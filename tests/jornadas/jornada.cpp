/*
 * Drives the real program as a separate process on a virtual X server shared by the whole test
 * program. Jornada starts the program with private folders and a socket path, then asks it over
 * that socket for its windows and widgets as JSON. Controls are found by name, text, tab, menu
 * entry or grid cell, with windows searched in priority order, and real input is sent through
 * xdotool. Waits poll until a condition holds, the program ends, or a deadline passes. Every
 * failure goes through `falha`, which saves a screenshot, adds the end of the program's error
 * output and throws FalhaJornada. `inicia` must come first; without a running program every query
 * comes back empty.
 */
#include "jornada.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>

namespace quorvel::teste {

namespace {

// Generous: the machine that runs the suite may be busy.
constexpr int PrazoEspera = 30000;
// Used for starting Xvfb, for the program process to start, and for its main window to appear.
constexpr int PrazoInicio = 90000;

// The virtual X server of this test program (1366x768, 24 bits, no window
// manager), started on a free display on first use, and this process's own
// connection to it for screenshots.
class ServidorX
{
public:
    // Created on the first call and destroyed at exit. If the constructor throws, the next call
    // tries again, as a static local whose initialisation threw is initialised again.
    static ServidorX &obtem()
    {
        static ServidorX servidor;
        return servidor;
    }
    QString display() const { return m_display; }
    // Whether `c` can be typed with a key of the server's keyboard.
    bool temTecla(QChar c) const
    {
        // Printable ASCII (0x20 to 0x7E), newline and tab have keys on the server's keyboard; so
        // do the accented letters mapped by `mapeiaAcentos`.
        return (c.unicode() >= 0x20 && c.unicode() < 0x7F) || c == QLatin1Char('\n')
               || c == QLatin1Char('\t') || m_comTecla.contains(c);
    }

    ~ServidorX()
    {
        // The application holding the X connection goes first, then the server is killed.
        m_app.reset();
        m_xvfb.kill();
        m_xvfb.waitForFinished(5000);
    }

private:
    ServidorX()
    {
        // -displayfd: the server picks a free display and writes its number.
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // Output is read until a newline, the deadline, or Xvfb ending. For example, "99\n"
        // becomes the display ":99"; anything that is not a number throws with Xvfb's error
        // output.
        QByteArray saida;
        QDeadlineTimer prazo(PrazoInicio);
        while (!saida.contains('\n') && !prazo.hasExpired()) {
            if (!m_xvfb.waitForReadyRead(200) && m_xvfb.state() == QProcess::NotRunning)
                break;
            saida += m_xvfb.readAllStandardOutput();
        }
        bool ok = false;
        const int numero = saida.trimmed().toInt(&ok);
        if (!ok)
            throw FalhaJornada("Xvfb não iniciou: " + m_xvfb.readAllStandardError().toStdString());
        m_display = QStringLiteral(":%1").arg(numero);
        // Set in this process before the QGuiApplication below is built, so it connects to the
        // virtual server. XDG_RUNTIME_DIR is only filled in when the outer environment leaves it
        // empty.
        qputenv("DISPLAY", m_display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && m_runtime.isValid())
            qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        // QGuiApplication keeps references to argc and argv, so they are static and outlive it.
        static int argc = 1;
        static char nome[] = "jornadas";
        static char *argv[] = {nome, nullptr};
        m_app = std::make_unique<QGuiApplication>(argc, argv);
        mapeiaAcentos();
    }

    // The server's keyboard has no keys for accented letters; xdotool would
    // map one for an instant per letter, and the program may read the map
    // after it is undone (the letter is lost, or arrives in the wrong case).
    // So every accented letter of Portuguese gets a key of its own (lower
    // case, upper case with Shift) before the program starts. The server has
    // only 19 unused keys: the letters Portuguese does not use get none, and
    // `digita` refuses any character without a key rather than lose it.
    void mapeiaAcentos()
    {
        // Without an X11 native interface or connection nothing is mapped, and `digita` then
        // refuses every accented letter.
        auto *x11 = m_app->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11 ? x11->connection() : nullptr;
        if (!c)
            return;
        const xcb_setup_t *setup = xcb_get_setup(c);
        const int minimo = setup->min_keycode, maximo = setup->max_keycode;
        xcb_get_keyboard_mapping_reply_t *mapa = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(maximo - minimo + 1)), nullptr);
        if (!mapa)
            return;
        const int porTecla = mapa->keysyms_per_keycode;
        const xcb_keysym_t *simbolos = xcb_get_keyboard_mapping_keysyms(mapa);
        QList<int> livres;
        // A key is free when every keysym slot is zero. The slots of key k start at (k - minimo) *
        // porTecla.
        for (int k = minimo; k <= maximo; ++k) {
            bool vazia = true;
            for (int i = 0; i < porTecla; ++i)
                vazia = vazia && simbolos[(k - minimo) * porTecla + i] == 0;
            if (vazia)
                livres << k;
        }
        // The reply was allocated by xcb and is released with free.
        free(mapa);
        // Latin-1 keysyms are the characters' own codes.
        const QString letras = QStringLiteral("çãáàâéêíóôõúüºª°§");
        // Letters beyond the number of free keys get no key and stay outside `m_comTecla`.
        for (int i = 0; i < letras.size() && i < livres.size(); ++i) {
            // At least two columns, so the lower and upper case always have a slot even if the
            // server reports one keysym per key. The other columns stay zero.
            std::vector<xcb_keysym_t> tecla(std::max(porTecla, 2), 0);
            tecla[0] = letras.at(i).unicode();
            tecla[1] = letras.at(i).toUpper().unicode();
            xcb_change_keyboard_mapping(c, 1, xcb_keycode_t(livres.at(i)), uint8_t(tecla.size()),
                                        tecla.data());
            m_comTecla << letras.at(i) << letras.at(i).toUpper();
        }
        // Waiting for the reply to a request makes the server process the mapping changes sent
        // before it, so they are in force before the program starts.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    QProcess m_xvfb;
    QTemporaryDir m_runtime;
    QString m_display;
    QSet<QChar> m_comTecla; // accented letters with a key of their own
    std::unique_ptr<QGuiApplication> m_app;
};

// Removes mnemonic marks and surrounding spaces: "&Salvar " compares as "Salvar".
QString semAtalho(QString s)
{
    s.remove(QLatin1Char('&'));
    return s.trimmed();
}

// Names the screenshot folder "Suite.Test", or "jornada" outside a running test.
QString nomeDoTeste()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                      + QString::fromLatin1(info->name())
                : QStringLiteral("jornada");
}

// Windows in the order they are searched: an open popup, modal ones (the
// active one first: a dialog opened from a modal window is modal too), the
// active one, then the rest, newest first.
QList<QJsonObject> janelasPorPrioridade(const QJsonObject &tela)
{
    const QJsonArray todas = tela.value(QStringLiteral("janelas")).toArray();
    QList<QJsonObject> popups, modais, ativas, outras;
    // Scanned from the last entry back. For the list [principal, modal A, active modal B], B is
    // prepended and A appended, giving [B, A].
    for (int i = todas.size() - 1; i >= 0; --i) {
        const QJsonObject j = todas.at(i).toObject();
        if (j.value(QStringLiteral("popup")).toBool())
            popups << j;
        else if (j.value(QStringLiteral("modal")).toBool() && j.value(QStringLiteral("ativa")).toBool())
            modais.prepend(j);
        else if (j.value(QStringLiteral("modal")).toBool())
            modais << j;
        else if (j.value(QStringLiteral("ativa")).toBool())
            ativas << j;
        else
            outras << j;
    }
    return popups + modais + ativas + outras;
}

Controle controle(const QJsonObject &dados, const QJsonObject &janela)
{
    // Pairs a control's data with the title of the window that holds it, for messages.
    return Controle{dados, janela.value(QStringLiteral("titulo")).toString()};
}

} // namespace

QRect Controle::retangulo() const
{
    return QRect(dados.value(QStringLiteral("x")).toInt(), dados.value(QStringLiteral("y")).toInt(),
                 dados.value(QStringLiteral("w")).toInt(), dados.value(QStringLiteral("h")).toInt());
}

// Check boxes and radio buttons are clicked near their left edge, where the box is. For example, a
// box 100 wide at x 10 is clicked at x 18, and one only 10 wide at x 15.
QPoint Controle::pontoDeClique() const
{
    const QRect r = retangulo();
    if (classe() == QLatin1String("QCheckBox") || classe() == QLatin1String("QRadioButton"))
        return QPoint(r.left() + std::min(8, r.width() / 2), r.center().y());
    return r.center();
}

// The X server is brought up before anything else. "dados" is the program's --dir. "runtime",
// "config" and "cache" are owner-only, as XDG_RUNTIME_DIR must be. Each test's screenshot folder
// starts empty.
Jornada::Jornada() : m_pasta(std::make_unique<QTemporaryDir>())
{
    ServidorX::obtem();
    QDir(m_pasta->path()).mkpath(QStringLiteral("dados"));
    QDir(m_pasta->path()).mkpath(QStringLiteral("trabalho"));
    for (const char *p : {"runtime", "config", "cache"}) {
        QDir(m_pasta->path()).mkpath(QLatin1String(p));
        QFile::setPermissions(m_pasta->filePath(QLatin1String(p)),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    m_pastaFotos = QStringLiteral(QUORVEL_BINARY_DIR "/jornadas/") + nomeDoTeste();
    QDir(m_pastaFotos).removeRecursively();
    QDir().mkpath(m_pastaFotos);
}

Jornada::~Jornada()
{
    if (rodando())
        mata();
}

QString Jornada::pastaDados() const
{
    return m_pasta->filePath(QStringLiteral("dados"));
}

QString Jornada::arquivo(const QString &relativo) const
{
    return pastaDados() + QLatin1Char('/') + relativo;
}

QString Jornada::pastaTrabalho() const
{
    return m_pasta->filePath(QStringLiteral("trabalho"));
}

QString Jornada::display() const
{
    return ServidorX::obtem().display();
}

void Jornada::inicia(const QStringList &argumentos)
{
    // A second `inicia` first kills the previous run.
    if (rodando())
        mata();
    m_programa = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The path `pedeAoPrograma` connects to for its queries.
    env.insert(QStringLiteral("QUORVEL_SONDA"), m_pasta->filePath(QStringLiteral("sonda")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_pasta->filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_pasta->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_pasta->filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
    env.remove(QStringLiteral("QUORVEL_SEM_DIALOGOS"));
    env.remove(QStringLiteral("QUORVEL_DIR"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_programa->setProcessEnvironment(env);
    // Appended, so the output of several starts in one journey is kept together.
    m_programa->setStandardOutputFile(m_pasta->filePath(QStringLiteral("saida.txt")),
                                      QIODevice::Append);
    m_programa->setStandardErrorFile(m_pasta->filePath(QStringLiteral("erros.txt")),
                                     QIODevice::Append);
    // QUORVEL_JORNADA_PROGRAMA runs the journeys against another build of
    // the program (e.g. an older commit's, to see a journey fail before a mend).
    const QString programa = qEnvironmentVariableIsEmpty("QUORVEL_JORNADA_PROGRAMA")
                                 ? QStringLiteral(QUORVEL_GUI_PATH)
                                 : qEnvironmentVariable("QUORVEL_JORNADA_PROGRAMA");
    m_programa->start(programa,
                      QStringList{QStringLiteral("--dir"), pastaDados()} + argumentos);
    if (!m_programa->waitForStarted(PrazoInicio))
        falha(QStringLiteral("o programa não iniciou"));
    // Polls the window list until one named fPrincipal appears, then gives it the focus. If the
    // program ends first or the deadline passes, the start fails.
    QDeadlineTimer prazo(PrazoInicio);
    for (;;) {
        const QJsonObject t = tela();
        for (const QJsonValue &j : t.value(QStringLiteral("janelas")).toArray())
            if (j.toObject().value(QStringLiteral("nome")).toString() == QLatin1String("fPrincipal")) {
                ativa(controle(j.toObject(), j.toObject()));
                return;
            }
        if (!rodando())
            falha(QStringLiteral("o programa terminou ao iniciar"));
        if (prazo.hasExpired())
            falha(QStringLiteral("a janela principal não apareceu"));
        // Acts as a pause of up to 100 ms that returns at once if the program ends.
        m_programa->waitForFinished(100);
    }
}

bool Jornada::rodando() const
{
    return m_programa && m_programa->state() != QProcess::NotRunning;
}

void Jornada::mata()
{
    if (!m_programa)
        return;
    if (m_programa->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(m_programa->processId()), SIGKILL);
        m_programa->waitForFinished(PrazoEspera);
    }
}

int Jornada::esperaFim()
{
    if (!m_programa)
        return -1;
    if (!m_programa->waitForFinished(PrazoEspera))
        falha(QStringLiteral("o programa não terminou"));
    // -1 when no program was started or the program crashed.
    return m_programa->exitStatus() == QProcess::NormalExit ? m_programa->exitCode() : -1;
}

QString Jornada::saidaDeErro() const
{
    QFile f(m_pasta->filePath(QStringLiteral("erros.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// One request line goes out, and the reply is read until it ends with a newline, the deadline
// passes, or the peer disconnects. `ok` is true only when the reply parses as a JSON object; a
// program that is not running or not accepting the connection gives an empty object.
QJsonObject Jornada::pedeAoPrograma(const QByteArray &pedido, bool *ok)
{
    *ok = false;
    if (!rodando())
        return {};
    QLocalSocket s;
    s.connectToServer(m_pasta->filePath(QStringLiteral("sonda")));
    if (!s.waitForConnected(2000))
        return {};
    s.write(pedido + '\n');
    s.waitForBytesWritten(2000);
    QByteArray resposta;
    QDeadlineTimer prazo(PrazoEspera);
    while (!resposta.endsWith('\n') && !prazo.hasExpired()) {
        // No new data and the socket closed: whatever is left is taken and reading stops.
        if (!s.waitForReadyRead(200) && s.state() != QLocalSocket::ConnectedState) {
            resposta += s.readAll();
            break;
        }
        resposta += s.readAll();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(resposta);
    *ok = doc.isObject();
    return doc.object();
}

QJsonObject Jornada::tela()
{
    bool ok = false;
    // A failed query gives an empty object, so searches find nothing and waits keep polling.
    return pedeAoPrograma("janelas", &ok);
}

std::optional<Controle> Jornada::acha(const QString &nome)
{
    // In each window, the window itself is matched before its widgets, and the first match in
    // priority order wins.
    for (const QJsonObject &j : janelasPorPrioridade(tela())) {
        if (j.value(QStringLiteral("nome")).toString() == nome)
            return controle(j, j);
        for (const QJsonValue &w : j.value(QStringLiteral("widgets")).toArray())
            if (w.toObject().value(QStringLiteral("nome")).toString() == nome)
                return controle(w.toObject(), j);
    }
    return std::nullopt;
}

std::optional<Controle> Jornada::achaTexto(const QString &texto, const QString &classe)
{
    const QString procurado = semAtalho(texto);
    for (const QJsonObject &j : janelasPorPrioridade(tela())) {
        for (const QJsonValue &v : j.value(QStringLiteral("widgets")).toArray()) {
            const QJsonObject w = v.toObject();
            // An empty `classe` accepts any class.
            if (!classe.isEmpty() && w.value(QStringLiteral("classe")).toString() != classe)
                continue;
            if (semAtalho(w.value(QStringLiteral("texto")).toString()) == procurado)
                return controle(w, j);
        }
    }
    return std::nullopt;
}

std::optional<Controle> Jornada::achaJanela(const QString &titulo)
{
    for (const QJsonObject &j : janelasPorPrioridade(tela()))
        if (j.value(QStringLiteral("titulo")).toString() == titulo)
            return controle(j, j);
    return std::nullopt;
}

namespace {

// Looks through the list named `lista` ("abas" or "acoes") on each window and each of its widgets.
// An entry without a "visivel" field counts as visible.
std::optional<Controle> achaEmListas(const QJsonObject &tela, const QString &lista,
                                     const QString &texto)
{
    const QString procurado = semAtalho(texto);
    for (const QJsonObject &j : janelasPorPrioridade(tela)) {
        // The window itself (a menu that pops up) and its widgets.
        QJsonArray onde = j.value(QStringLiteral("widgets")).toArray();
        onde.prepend(j);
        for (const QJsonValue &v : onde)
            for (const QJsonValue &e : v.toObject().value(lista).toArray())
                if (semAtalho(e.toObject().value(QStringLiteral("texto")).toString()) == procurado
                    && e.toObject().value(QStringLiteral("visivel")).toBool(true))
                    return controle(e.toObject(), j);
    }
    return std::nullopt;
}

} // namespace

std::optional<Controle> Jornada::achaAba(const QString &texto)
{
    return achaEmListas(tela(), QStringLiteral("abas"), texto);
}

std::optional<Controle> Jornada::achaMenu(const QString &texto)
{
    return achaEmListas(tela(), QStringLiteral("acoes"), texto);
}

std::optional<Controle> Jornada::achaCelula(const QString &nomeDaVista, const QString &texto)
{
    return achaCelula(nomeDaVista, [&](const QString &t) { return t.trimmed() == texto.trimmed(); });
}

std::optional<Controle> Jornada::achaCelula(const QString &nomeDaVista,
                                            const std::function<bool(const QString &)> &aceita)
{
    for (const QJsonObject &j : janelasPorPrioridade(tela()))
        for (const QJsonValue &v : j.value(QStringLiteral("widgets")).toArray()) {
            const QJsonObject w = v.toObject();
            // An empty view name searches every widget.
            if (!nomeDaVista.isEmpty() && w.value(QStringLiteral("nome")).toString() != nomeDaVista)
                continue;
            for (const QJsonValue &c : w.value(QStringLiteral("celulas")).toArray())
                if (aceita(c.toObject().value(QStringLiteral("texto")).toString()))
                    return controle(c.toObject(), j);
        }
    return std::nullopt;
}

namespace {

template <typename Busca>
Controle esperaPor(Jornada &j, Busca busca, const QString &oQue)
{
    std::optional<Controle> achado;
    // `esperaQue` returns only once the search has found something and throws otherwise, so
    // `achado` is always filled when dereferenced.
    j.esperaQue([&] { return (achado = busca()).has_value(); }, oQue);
    return *achado;
}

} // namespace

Controle Jornada::espera(const QString &nome)
{
    return esperaPor(
        *this,
        [&]() -> std::optional<Controle> {
            auto c = acha(nome);
            // A control found but disabled counts as not there yet.
            return c && c->habilitado() ? c : std::nullopt;
        },
        QStringLiteral("o controle \"%1\" visível e habilitado").arg(nome));
}

Controle Jornada::esperaTexto(const QString &texto, const QString &classe)
{
    return esperaPor(
        *this, [&] { return achaTexto(texto, classe); },
        QStringLiteral("um controle com o texto \"%1\"").arg(texto));
}

Controle Jornada::esperaJanela(const QString &titulo)
{
    return esperaPor(
        *this, [&] { return achaJanela(titulo); },
        QStringLiteral("a janela \"%1\"").arg(titulo));
}

Controle Jornada::esperaAba(const QString &texto)
{
    return esperaPor(
        *this, [&] { return achaAba(texto); }, QStringLiteral("a guia \"%1\"").arg(texto));
}

Controle Jornada::esperaMenu(const QString &texto)
{
    return esperaPor(
        *this, [&] { return achaMenu(texto); },
        QStringLiteral("o item de menu \"%1\"").arg(texto));
}

Controle Jornada::esperaCelula(const QString &nomeDaVista, const QString &texto)
{
    return esperaPor(
        *this, [&] { return achaCelula(nomeDaVista, texto); },
        QStringLiteral("a célula \"%1\" em %2").arg(texto, nomeDaVista));
}

Controle Jornada::esperaCelulaComecando(const QString &nomeDaVista, const QString &prefixo)
{
    return esperaPor(
        *this,
        [&] { return achaCelula(nomeDaVista, [&](const QString &t) { return t.startsWith(prefixo); }); },
        QStringLiteral("uma célula começando por \"%1\" em %2").arg(prefixo, nomeDaVista));
}

void Jornada::esperaSumir(const QString &nome)
{
    esperaQue([&] { return !acha(nome); }, QStringLiteral("\"%1\" sumir").arg(nome));
}

void Jornada::esperaJanelaSumir(const QString &titulo)
{
    esperaQue([&] { return !achaJanela(titulo); },
              QStringLiteral("a janela \"%1\" fechar").arg(titulo));
}

void Jornada::esperaQue(const std::function<bool()> &condicao, const QString &oQue)
{
    QDeadlineTimer prazo(PrazoEspera);
    for (;;) {
        // The condition is tested before the running check, so a condition met just as the program
        // ends still counts.
        if (condicao())
            return;
        if (!rodando())
            falha(QStringLiteral("o programa terminou enquanto se esperava: ") + oQue);
        if (prazo.hasExpired())
            falha(QStringLiteral("tempo esgotado esperando: ") + oQue);
        // Returns at once when the program ends.
        m_programa->waitForFinished(100);
    }
}

std::optional<QString> Jornada::mensagem()
{
    // Qt's message boxes name their text label qt_msgbox_label; no such label means no message is
    // showing.
    const auto m = acha(QStringLiteral("qt_msgbox_label"));
    return m ? std::optional<QString>(m->texto()) : std::nullopt;
}

QString Jornada::esperaMensagem(const QString &oQue)
{
    std::optional<QString> m;
    esperaQue([&] { return (m = mensagem()).has_value(); }, oQue);
    return *m;
}

void Jornada::esperaMensagemFechar()
{
    esperaQue([&] { return !mensagem().has_value(); }, QStringLiteral("a mensagem fechar"));
    // The window the message came from takes the keyboard back by itself: a
    // person who answered with Enter goes on typing there.
    esperaQue([&] { return !tela().value(QStringLiteral("ativa")).toString().isEmpty(); },
              QStringLiteral("uma janela do programa ativa de novo depois da mensagem"));
}

void Jornada::abreEmpresa(const QString &inicioDaLinha)
{
    const auto apuracaoAberta = [this] {
        const auto guias = acha(QStringLiteral("PageControl1"));
        return guias && guias->texto() == QStringLiteral("Apuração");
    };
    // Up to three double clicks, each given 5 s for the tab control to show "Apuração". The final
    // wait gives the full deadline and reports the failure.
    for (int tentativa = 0; tentativa < 3 && !apuracaoAberta(); ++tentativa) {
        clicaDuplo(esperaCelulaComecando(QStringLiteral("ListBoxEmpresas"), inicioDaLinha));
        QDeadlineTimer prazo(5000);
        while (!prazo.hasExpired() && rodando() && !apuracaoAberta())
            m_programa->waitForFinished(100);
    }
    esperaQue(apuracaoAberta, QStringLiteral("a guia Apuração aberta pelo duplo clique"));
}

void Jornada::confere(bool condicao, const QString &oQue)
{
    if (!condicao)
        falha(oQue);
}

void Jornada::xdotool(const QStringList &argumentos)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), argumentos);
    // Fails on a timeout, a crash or a nonzero exit, quoting xdotool's error output.
    if (!p.waitForFinished(PrazoEspera) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0)
        falha(QStringLiteral("xdotool %1 falhou: %2")
                  .arg(argumentos.join(QLatin1Char(' ')),
                       QString::fromLocal8Bit(p.readAllStandardError())));
}

void Jornada::ativa(const Controle &janela)
{
    // The X window id from the probe. `--sync` makes xdotool wait until the focus has moved.
    const QString id = janela.dados.value(QStringLiteral("janelaX")).toString();
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    // The window, or a dialog it opens as it is activated, becomes active.
    esperaQue([&] { return !tela().value(QStringLiteral("ativa")).toString().isEmpty(); },
              QStringLiteral("a janela \"%1\" ativa").arg(janela.janela));
}

void Jornada::moveMouse(const QPoint &global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

void Jornada::separaDoCliqueAnterior(const QPoint &global)
{
    // Two clicks on the same spot within the double-click interval are a
    // double click; a journey's separate clicks must not become one.
    constexpr qint64 IntervaloDuploClique = 600;
    // Clicks less than 10 pixels apart (Manhattan distance) are spaced out. For example, 200 ms
    // after the last click, this sleeps the remaining 400 ms.
    if (m_ultimoClique.isValid() && (global - m_pontoUltimoClique).manhattanLength() < 10) {
        const qint64 falta = IntervaloDuploClique - m_ultimoClique.elapsed();
        if (falta > 0)
            QThread::msleep(static_cast<unsigned long>(falta));
    }
    // Every click is recorded, double clicks included, so the next click is spaced from it.
    m_pontoUltimoClique = global;
    m_ultimoClique.start();
}

void Jornada::clica(const QPoint &global, int botao)
{
    separaDoCliqueAnterior(global);
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QString::number(botao)});
}

void Jornada::clicaDuplo(const QPoint &global)
{
    separaDoCliqueAnterior(global);
    // At a person's pace: each button held a moment, the second click well
    // inside the double-click interval.
    const QString x = QString::number(global.x()), y = QString::number(global.y());
    xdotool({QStringLiteral("mousemove"), x, y, QStringLiteral("mousedown"), QStringLiteral("1"),
             QStringLiteral("sleep"), QStringLiteral("0.06"), QStringLiteral("mouseup"), QStringLiteral("1"),
             QStringLiteral("sleep"), QStringLiteral("0.12"), QStringLiteral("mousedown"), QStringLiteral("1"),
             QStringLiteral("sleep"), QStringLiteral("0.06"), QStringLiteral("mouseup"), QStringLiteral("1")});
}

void Jornada::tecla(const QString &teclas)
{
    // `teclas` holds key names separated by spaces. "--" keeps names that begin with '-' from
    // being read as options.
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"),
                        QStringLiteral("--")}
            + teclas.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

void Jornada::digita(const QString &texto)
{
    // Every character is checked before any is typed, so a refused text types nothing.
    for (const QChar c : texto)
        if (!ServidorX::obtem().temTecla(c))
            falha(QStringLiteral("\"%1\" não tem tecla no teclado do servidor X (acrescente-a em mapeiaAcentos)")
                      .arg(c));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
             QStringLiteral("--"), texto});
}

QString Jornada::foto(const QString &nome)
{
    // Screenshots are numbered with two digits in the order taken, for example "03-falha.png".
    const QString caminho = QStringLiteral("%1/%2-%3.png")
                                .arg(m_pastaFotos)
                                .arg(++m_fotos, 2, 10, QLatin1Char('0'))
                                .arg(nome);
    QScreen *tela = QGuiApplication::primaryScreen();
    // Window 0 is the whole screen of the virtual server.
    if (!tela || !tela->grabWindow(0).save(caminho, "PNG"))
        return QStringLiteral("(sem foto: a tela não pôde ser capturada)");
    return caminho;
}

void Jornada::falha(const QString &oQue)
{
    const QString caminho = foto(QStringLiteral("falha"));
    QString erros = saidaDeErro();
    // Only the last 3000 characters are kept, prefixed with "...".
    if (erros.size() > 3000)
        erros = QStringLiteral("...") + erros.right(3000);
    QString estado;
    // The exit state is added only when the program has already ended.
    if (m_programa && !rodando())
        estado = m_programa->exitStatus() == QProcess::CrashExit
                     ? QStringLiteral("\nO programa caiu (sinal ou falha).")
                     : QStringLiteral("\nO programa terminou com código %1.").arg(m_programa->exitCode());
    const QString mensagem = oQue + QStringLiteral("\nTela: ") + caminho + estado
                             + QStringLiteral("\nSaída de erro do programa:\n") + erros;
    throw FalhaJornada(mensagem.toStdString());
}

} // namespace quorvel::teste

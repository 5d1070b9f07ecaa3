// quorvel-cli: the batch front end over the same core as the desktop program.
//
//   quorvel-cli [--dir PASTA] [--sim] COMANDO [ARGUMENTOS...]
//
// Results go to standard output in UTF-8, errors and the program's messages to
// standard error in Portuguese. Exit codes: see comando.h.

#include "comando.h"
#include "fases.h"

#include "base/arquivo_tabela.h"
#include "base/versao.h"

#include <QGuiApplication>
#include <QStringConverter>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace quorvel;
using namespace quorvel::cli;

static void imprimeUso(QTextStream &s)
{
    s << "Uso: quorvel-cli [--dir PASTA] [--sim] COMANDO [ARGUMENTOS...]\n"
      << "     quorvel-cli --version\n\n"
      << "Comandos:\n";
    for (const auto &[nome, cmd] : comandos())
        s << "  " << cmd.sinopse << "\n";
    s.flush();
}

static QtMessageHandler manipuladorPadrao = nullptr;

// Without a desktop session Qt notes on standard error that it made its own
// runtime folder; that note is not for the user of a batch command (and
// would mix with the command's own messages). Everything else passes.
static void filtraAvisosDoQt(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (tipo == QtWarningMsg && texto.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    manipuladorPadrao(tipo, contexto, texto);
}

// Commands that never paint (no report, no viewer, no transmission) run on a
// plain core application: the graphical one loads a platform plugin and the
// font database at start and tears them down at exit.
static bool comandoSemPintura(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--dir") == 0) {
            ++i;
            continue;
        }
        if (a[0] == '-')
            continue;
        return std::strcmp(a, "validar") == 0 || std::strcmp(a, "gerar") == 0;
    }
    return false;
}

int main(int argc, char *argv[])
{
    marcaFase(nullptr);
    manipuladorPadrao = qInstallMessageHandler(filtraAvisosDoQt);
    // The protocol report paints its PDF, which needs the graphical
    // application; without a display it runs on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> aplicacao;
    if (comandoSemPintura(argc, argv))
        aplicacao = std::make_unique<QCoreApplication>(argc, argv);
    else
        aplicacao = std::make_unique<QGuiApplication>(argc, argv);
    QCoreApplication &app = *aplicacao;
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-cli"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    InteracaoRoteirizada interacao;
    interacao.setEco([&err](const EventoInteracao &e) {
        if (e.tipo == EventoInteracao::Mensagem) {
            err << e.texto << Qt::endl;
        } else if (e.tipo == EventoInteracao::Pergunta) {
            err << e.texto << " [" << textoBotao(e.resposta) << "]" << Qt::endl;
        }
    });

    Contexto ctx;
    ctx.out = &out;
    ctx.err = &err;
    ctx.interacao = &interacao;

    const QStringList todos = app.arguments().mid(1);
    QString nomeComando;
    for (int i = 0; i < todos.size(); ++i) {
        const QString &a = todos.at(i);
        if (nomeComando.isEmpty() && (a == QLatin1String("--version") || a == QLatin1String("-V"))) {
            out << VersaoAtual() << Qt::endl;
            return SaidaOk;
        }
        if (nomeComando.isEmpty() && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            imprimeUso(out);
            return SaidaOk;
        }
        if (a == QLatin1String("--dir")) {
            if (i + 1 >= todos.size())
                return ctx.uso(QStringLiteral("a opção --dir exige o nome de uma pasta"));
            ctx.pastaDados = todos.at(++i);
        } else if (a.startsWith(QLatin1String("--dir="))) {
            ctx.pastaDados = a.mid(6);
        } else if (a == QLatin1String("--sim")) {
            ctx.sim = true;
        } else if (nomeComando.isEmpty()) {
            if (a.startsWith(QLatin1Char('-')))
                return ctx.uso(QStringLiteral("opção desconhecida: ") + a);
            nomeComando = a;
        } else {
            ctx.args << a;
        }
    }
    interacao.respondeSim(ctx.sim);

    if (nomeComando.isEmpty()) {
        imprimeUso(err);
        return SaidaUso;
    }
    const auto it = comandos().find(nomeComando);
    if (it == comandos().end())
        return ctx.uso(QStringLiteral("comando desconhecido: ") + nomeComando);
    marcaFase("inicio");
    const int r = it->second.executa(ctx);
    out.flush();
    err.flush();
    // Stock snapshots still being written reach their files before the end.
    AguardaGravacoesDeTabela();
    informaCpuDaLinhaPrincipal();
    return r;
}

// The desktop program: single-instance check, data folder, main window.
//
//   quorvel [--dir PASTA] [ARQUIVO.zib]
//
// With a media file (a double click on a ".zib" in the file manager) the
// program starts as usual and shows that file in the media viewer.
// The data folder is PASTA, else $QUORVEL_DIR, else the program's folder (the
// user's data folder when that is not writable). With QUORVEL_SEM_DIALOGOS=1
// messages and questions are written to standard error instead of shown in
// boxes (questions take their default answer); scripts and tests use it.
#include "base/arquivo_tabela.h"
#include "base/instancia.h"
#include "base/pastas.h"
#include "devolucao_foco.h"
#include "encerramento_por_sinal.h"
#include "interacao_dialogos.h"
#include "pagina_midias.h"
#include "principal.h"
#include "sonda_teste.h"
#include "traducao_qt.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

using namespace quorvel;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Qt's own dialogs (files, print preview) speak Portuguese too.
    CarregaTraducoesQt(&app);
    // Requests to end (logout, Ctrl+C) close the main window through its
    // close steps; one arriving before the loop runs is handled when it does.
    EncerramentoPorSinal encerramento;

    // Only one copy of this program file at a time.
    const QString programa = QCoreApplication::applicationFilePath();
    InteracaoDialogos interacao;
    interacao.setSemDialogos(InteracaoDialogos::semDialogosPeloAmbiente());
    if (IsFileInUse(programa)) {
        const QString nome = QFileInfo(programa).fileName();
        interacao.mensagem(QStringLiteral("Já existe uma instância desta aplicação ") + nome
                               + QStringLiteral(" em uso!"),
                           nome, TipoMensagem::Aviso);
        return 1;
    }

    // The application's title.
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvel"));
    // The menu entry and the icon installed with the package.
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorvel")));

    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Quorvel"));
    opcoes.addHelpOption();
    const QCommandLineOption dir(QStringLiteral("dir"),
                                 QStringLiteral("Pasta dos dados do aplicativo."),
                                 QStringLiteral("PASTA"));
    opcoes.addOption(dir);
    opcoes.addPositionalArgument(QStringLiteral("ARQUIVO.zib"),
                                 QStringLiteral("Mídia a exibir no visualizador."),
                                 QStringLiteral("[ARQUIVO.zib]"));
    opcoes.process(app);
    // The path is taken as given, before anything changes the working folder.
    const QStringList midias = opcoes.positionalArguments();
    const QString midia = midias.isEmpty() ? QString() : QFileInfo(midias.first()).absoluteFilePath();

    // The data folder, then the main window.
    const Pastas pastas(
        Pastas::resolveDirCorrente(opcoes.value(dir), QCoreApplication::applicationDirPath()));
    TfPrincipal janela(pastas, interacao);
    interacao.setJanelaPrincipal(&janela);
    // A closing window gives the keyboard back to the one it came from.
    DevolucaoDeFoco devolucao(&janela);
    EncerraAoPedido(encerramento, janela);

    // Tests that drive the program from outside find its widgets here.
    SondaTeste::instalaSePedida(&app);

    // The message loop, until the main window closes.
    janela.show();
    if (!midia.isEmpty()) {
        QTimer::singleShot(0, &janela, [&janela, midia] {
            janela.paginaMidiasGeradas()->abreNoVisualizador(midia);
        });
    }
    const int saida = app.exec();
    // Stock snapshots still being written reach their files before the end.
    AguardaGravacoesDeTabela();
    return saida;
}

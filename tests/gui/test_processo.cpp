// The program itself, started as real processes.
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include "media/compressao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using quorvel::teste::PastaTemporaria;

namespace {

// Environment of a program started by these tests: offscreen windows,
// messages on standard error, instance locks in `runtime`.
QProcessEnvironment ambiente(const QString &runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUORVEL_SEM_DIALOGOS", "1");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.remove("QUORVEL_DIR");
    return env;
}

void inicia(QProcess &p, const QString &programa, const QString &runtime, const QString &dados)
{
    p.setProcessEnvironment(ambiente(runtime));
    p.start(programa, {"--dir", dados});
}

// Waits until `caminho` exists (the running program has got that far) or the
// program has ended.
bool esperaArquivo(QProcess &p, const QString &caminho)
{
    for (int i = 0; i < 600; ++i) {
        if (QFileInfo::exists(caminho))
            return true;
        if (p.waitForFinished(50))
            return false;
    }
    return false;
}

} // namespace

#ifdef Q_OS_LINUX

TEST(ProgramaQuorvel, SegundaInstanciaAvisaESaiSemJanela)
{
    PastaTemporaria pasta;
    const QString runtime = pasta.arquivo("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString programa = QStringLiteral(QUORVEL_GUI_PATH);
    const QString nome = QFileInfo(programa).fileName();
    const QString trava = runtime + "/quorvel-instancia-" + nome + ".lock";

    QProcess primeiro;
    inicia(primeiro, programa, runtime, pasta.arquivo("dados1"));
    ASSERT_TRUE(esperaArquivo(primeiro, trava)) << primeiro.readAllStandardError().toStdString();
    // The main window of the first is created: its working folders appear.
    ASSERT_TRUE(esperaArquivo(primeiro, pasta.arquivo("dados1/Arquivos_ZIB")));

    QProcess segundo;
    inicia(segundo, programa, runtime, pasta.arquivo("dados2"));
    ASSERT_TRUE(segundo.waitForFinished(60000));
    EXPECT_EQ(segundo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segundo.exitCode(), 1);
    const QString erro = QString::fromUtf8(segundo.readAllStandardError());
    EXPECT_TRUE(erro.contains("Já existe uma instância desta aplicação " + nome + " em uso!\n"))
        << erro.toStdString();
    // No main window there: its data folder was never prepared.
    EXPECT_FALSE(QFileInfo::exists(pasta.arquivo("dados2")));

    // A copy under another file name is not excluded.
    const QString copia = pasta.arquivo("quorvel-copia");
    ASSERT_TRUE(QFile::copy(programa, copia));
    QProcess terceiro;
    inicia(terceiro, copia, runtime, pasta.arquivo("dados3"));
    EXPECT_TRUE(esperaArquivo(terceiro, runtime + "/quorvel-instancia-quorvel-copia.lock"))
        << terceiro.readAllStandardError().toStdString();

    // Asked to end, both close their main windows and end normally, letting
    // the name go.
    for (QProcess *p : {&primeiro, &terceiro}) {
        p->terminate();
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_FALSE(QFile::exists(trava));
}

// `quorvel ARQUIVO.zib` (a double click on a media file) starts the program
// and unpacks that file for the viewer; a missing or damaged file is told to
// the user and the program goes on.
TEST(ProgramaQuorvel, AbreNoVisualizadorAMidiaDaLinhaDeComando)
{
    PastaTemporaria pasta;
    const QString runtime = pasta.arquivo("runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString documento =
        quorvel::teste::dadoDeTeste("media/AE0012345678901_211_RS012345.2023_DR20231231.xml");
    ASSERT_TRUE(QDir().mkpath(pasta.arquivo("Área de trabalho")));
    const QString midia = pasta.arquivo("Área de trabalho/AE0012345678901_211_RS012345.2023_DR20231231.zib");
    quorvel::Comprimir(documento, midia);
    const QString danificada = pasta.escreve("danificada.zib", "isto não é uma mídia");

    struct Caso
    {
        QString argumento;
        const char *mensagem; // nullptr: the viewer opens
    };
    const Caso casos[] = {
        {midia, nullptr},
        {pasta.arquivo("nao_existe.zib"), "Arquivo não localizado!\n"},
        {danificada, "Erro ao descompactar o arquivo!\n"},
    };
    int n = 0;
    for (const Caso &c : casos) {
        const QString dados = pasta.arquivo(QStringLiteral("dados%1").arg(++n));
        QProcess p;
        p.setProcessEnvironment(ambiente(runtime));
        p.start(QStringLiteral(QUORVEL_GUI_PATH), {"--dir", dados, c.argumento});
        const QString aberto = dados + "/TempoImpress.xml";
        if (!c.mensagem) {
            ASSERT_TRUE(esperaArquivo(p, aberto)) << p.readAllStandardError().toStdString();
            QFile f(aberto);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QFile original(documento);
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), original.readAll());
        } else {
            // The main window is up (its working folders exist) once the
            // message could have been written.
            ASSERT_TRUE(esperaArquivo(p, dados + "/Arquivos_ZIB"));
            QString erro;
            for (int i = 0; i < 600 && !erro.contains(QString::fromUtf8(c.mensagem)); ++i) {
                p.waitForReadyRead(50);
                erro += QString::fromUtf8(p.readAllStandardError());
            }
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.mensagem))) << erro.toStdString();
            EXPECT_FALSE(QFileInfo::exists(aberto));
        }
        EXPECT_EQ(p.state(), QProcess::Running) << c.argumento.toStdString();
        p.terminate();
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << "the program did not end when asked: " << c.argumento.toStdString();
            p.kill();
            p.waitForFinished();
        }
    }
}

#endif

/*
 * Checks how Pastas picks and builds its working folder. An explicit option wins over the
 * QUORVEL_DIR environment variable, which wins over the program folder. A program folder that
 * cannot be written falls back to a folder under the user's data home, and so does a program laid
 * out as an installed PREFIX/bin beside PREFIX/share/quorvel. The environment is shared by the
 * whole process, so each test sets HOME, XDG_DATA_HOME or QUORVEL_DIR itself and unsets
 * QUORVEL_DIR wherever a value left over from another test would change the result.
 */
#include "base/pastas.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;

TEST(Pastas, CriaDiretoriosMenosArquivosTXT)
{
    teste::PastaTemporaria tmp;
    Pastas p(tmp.caminho());
    // The current folder always carries a trailing slash, so folder names such as "Arquivos_ZIB"
    // are appended to it directly, as the DirZIB check below shows.
    EXPECT_TRUE(p.DirCorrente().endsWith('/'));
    ASSERT_TRUE(p.CriaDiretorios());
    for (const QString &nome : Pastas::nomesDasPastasDeTrabalho()) {
        // Every working folder is created except Arquivos_TXT.
        const bool deveExistir = nome != QLatin1String("Arquivos_TXT");
        EXPECT_EQ(QFileInfo(tmp.arquivo(nome)).isDir(), deveExistir) << nome.toStdString();
    }
    EXPECT_EQ(p.DirZIB(), p.DirCorrente() + "Arquivos_ZIB");
}

TEST(Pastas, OpcaoAmbienteEProgramaNestaOrdem)
{
    teste::PastaTemporaria opcao, ambiente, programa;
    // Three distinct temporary folders let each test tell which source won; only QUORVEL_DIR
    // points at the "ambiente" folder.
    qputenv("QUORVEL_DIR", ambiente.caminho().toLocal8Bit());
    EXPECT_EQ(Pastas::resolveDirCorrente(opcao.caminho(), programa.caminho()), opcao.caminho() + "/");
    EXPECT_EQ(Pastas::resolveDirCorrente(QString(), programa.caminho()), ambiente.caminho() + "/");
    // Unsetting the variable makes the last call fall through to the program folder, and later
    // tests start without it.
    qunsetenv("QUORVEL_DIR");
    EXPECT_EQ(Pastas::resolveDirCorrente(QString(), programa.caminho()), programa.caminho() + "/");
}

TEST(Pastas, ProgramaSemEscritaUsaPastaDoUsuario)
{
    qunsetenv("QUORVEL_DIR");
    teste::PastaTemporaria home;
    qputenv("HOME", home.caminho().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.arquivo("dados").toLocal8Bit());
    // A path under /proc cannot be created or written, which forces the fallback to the user's
    // folder.
    const QString r = Pastas::resolveDirCorrente(QString(), QStringLiteral("/proc/nao-existe"));
    EXPECT_TRUE(r.startsWith(home.caminho())) << r.toStdString();
    // The fallback folder is created, not only named.
    EXPECT_TRUE(QFileInfo(r).isDir());
}

// An installed program (PREFIX/bin beside PREFIX/share/quorvel) keeps its data
// in the user's data folder even when its own folder could be written (as
// root); the desktop program and quorvel-cli, with different application
// names, meet in the same folder. A program outside that layout keeps using
// its own folder.
TEST(Pastas, ProgramaInstaladoUsaAMesmaPastaDoUsuarioEmQualquerFrente)
{
    qunsetenv("QUORVEL_DIR");
    teste::PastaTemporaria raiz;
    qputenv("HOME", raiz.arquivo("home").toLocal8Bit());
    qputenv("XDG_DATA_HOME", raiz.arquivo("home/.local/share").toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(raiz.arquivo("usr/bin")));
    ASSERT_TRUE(QDir().mkpath(raiz.arquivo("usr/share/quorvel/ncm")));
    ASSERT_TRUE(QDir().mkpath(raiz.arquivo("opt/quorvel/bin")));
    // Every installed case expects this same folder, even under the name quorvel-cli, so the
    // folder name does not follow the application name of the call.
    const QString dadosDoUsuario = raiz.arquivo("home/.local/share/Quorvel") + "/";

    struct Caso
    {
        const char *programa;
        const char *nomeAplicacao;
        QString esperado;
    };
    const Caso casos[] = {
        {"usr/bin", "Quorvel", dadosDoUsuario},
        {"usr/bin", "quorvel-cli", dadosDoUsuario},
        {"usr/bin/", "quorvel-cli", dadosDoUsuario},
        {"/proc/nao-existe", "quorvel-cli", dadosDoUsuario},
        {"opt/quorvel/bin", "quorvel-cli", raiz.arquivo("opt/quorvel/bin") + "/"},
    };
    // The application name is global to the process; it is saved here and restored after the loop.
    const QString nomeAntes = QCoreApplication::applicationName();
    for (const Caso &c : casos) {
        QCoreApplication::setApplicationName(QString::fromLatin1(c.nomeAplicacao));
        const QString programa = raiz.arquivo(QString::fromLatin1(c.programa));
        EXPECT_EQ(Pastas::resolveDirCorrente(QString(), programa), c.esperado)
            << c.programa << " " << c.nomeAplicacao;
    }
    QCoreApplication::setApplicationName(nomeAntes);
    EXPECT_TRUE(QFileInfo(dadosDoUsuario).isDir());
    // pastaRecursosInstalados gives the share/quorvel sibling of a bin folder, or an empty string
    // when that sibling is absent.
    EXPECT_EQ(Pastas::pastaRecursosInstalados(raiz.arquivo("usr/bin")), raiz.arquivo("usr/share/quorvel"));
    EXPECT_EQ(Pastas::pastaRecursosInstalados(raiz.arquivo("opt/quorvel/bin")), QString());
}

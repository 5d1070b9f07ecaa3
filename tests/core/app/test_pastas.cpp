/*
 * Checks how the working folders are placed and created. The current folder ends in a slash, and
 * CriaDiretorios makes the working folders except Arquivos_TXT. The current folder comes from the
 * option, then QUORVEL_DIR, then the program folder, and falls back to a folder under the user's
 * home when the program folder cannot be used.
 */
#include "app/pastas.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;

TEST(Pastas, CriaDiretoriosMenosArquivosTXT)
{
    teste::PastaTemporaria tmp;
    Pastas p(tmp.caminho());
    EXPECT_TRUE(p.DirCorrente().endsWith('/'));
    ASSERT_TRUE(p.CriaDiretorios());
    for (const QString &nome : Pastas::nomesDasPastasDeTrabalho()) {
        // Arquivos_TXT is the one name in the list that must not be created.
        const bool deveExistir = nome != QLatin1String("Arquivos_TXT");
        EXPECT_EQ(QFileInfo(tmp.arquivo(nome)).isDir(), deveExistir) << nome.toStdString();
    }
    EXPECT_EQ(p.DirZIB(), p.DirCorrente() + "Arquivos_ZIB");
}

TEST(Pastas, OpcaoAmbienteEProgramaNestaOrdem)
{
    teste::PastaTemporaria opcao, ambiente, programa;
    qputenv("QUORVEL_DIR", ambiente.caminho().toLocal8Bit());
    // An option that is given wins even while QUORVEL_DIR is set.
    EXPECT_EQ(Pastas::resolveDirCorrente(opcao.caminho(), programa.caminho()), opcao.caminho() + "/");
    EXPECT_EQ(Pastas::resolveDirCorrente(QString(), programa.caminho()), ambiente.caminho() + "/");
    // Unsetting the variable here also keeps it out of the test that follows.
    qunsetenv("QUORVEL_DIR");
    EXPECT_EQ(Pastas::resolveDirCorrente(QString(), programa.caminho()), programa.caminho() + "/");
}

TEST(Pastas, ProgramaSemEscritaUsaPastaDoUsuario)
{
    qunsetenv("QUORVEL_DIR");
    teste::PastaTemporaria home;
    // HOME and XDG_DATA_HOME point into a temporary folder, so the fallback folder is made there
    // and not in the real home.
    qputenv("HOME", home.caminho().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.arquivo("dados").toLocal8Bit());
    // The program folder is under /proc, where it cannot be made, so the result must come from the
    // user's folders and exist as a directory.
    const QString r = Pastas::resolveDirCorrente(QString(), QStringLiteral("/proc/nao-existe"));
    EXPECT_TRUE(r.startsWith(home.caminho())) << r.toStdString();
    EXPECT_TRUE(QFileInfo(r).isDir());
}

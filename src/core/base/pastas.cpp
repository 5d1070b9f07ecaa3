/*
 * Decides the application folder and derives the working folders from it. resolveDirCorrente
 * tries, in order, the --dir value, QUORVEL_DIR, the program's own folder (only when the program
 * is not installed and the folder takes a test file), and last the user's data folder, which it
 * creates. Every result goes through comBarra, so it is absolute, cleaned and ends with "/". The
 * Dir* accessors depend on that when they append a folder name. CriaDiretorios then creates the
 * missing working folders below it.
 */
#include "base/pastas.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace quorvel {

static QString comBarra(const QString &dir)
{
    // cleanPath drops any trailing "/", so it is added back: a relative "x/../dados/" becomes
    // "<current dir>/dados/".
    QString d = QDir::cleanPath(QDir(dir).absolutePath());
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

Pastas::Pastas(const QString &dirCorrente)
    : m_dirCorrente(comBarra(dirCorrente))
{
}

static bool podeEscrever(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    // This checks real write access by creating a file, not by reading permission bits. The random
    // suffix avoids clashing with an existing file, and QTemporaryFile removes the file when
    // `teste` goes out of scope.
    QTemporaryFile teste(dir + QLatin1String("/.quorvel-teste-XXXXXX"));
    return teste.open();
}

QString Pastas::resolveDirCorrente(const QString &dirOpcao, const QString &dirPrograma)
{
    if (!dirOpcao.isEmpty())
        return comBarra(dirOpcao);
    const QString ambiente = qEnvironmentVariable("QUORVEL_DIR");
    if (!ambiente.isEmpty())
        return comBarra(ambiente);
    // An installed program is never given its own folder, even when that folder is writable.
    if (!programaInstalado(dirPrograma) && podeEscrever(dirPrograma))
        return comBarra(dirPrograma);
    const QString dados = pastaDadosDoUsuario();
    QDir().mkpath(dados);
    return comBarra(dados);
}

bool Pastas::programaInstalado(const QString &dirPrograma)
{
    return !pastaRecursosInstalados(dirPrograma).isEmpty();
}

QString Pastas::pastaRecursosInstalados(const QString &dirPrograma)
{
    if (dirPrograma.isEmpty())
        return QString();
    const QDir programa(QDir::cleanPath(QDir(dirPrograma).absolutePath()));
    // Only a folder named exactly "bin" can be an install prefix.
    if (programa.dirName() != QLatin1String("bin"))
        return QString();
    const QString recursos = QDir::cleanPath(programa.filePath(QStringLiteral("../share/quorvel")));
    return QFileInfo(recursos).isDir() ? recursos : QString();
}

QString Pastas::pastaDadosDoUsuario()
{
    // The name is fixed: the desktop program and quorvel-cli carry different
    // application names but must meet in the same folder.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QDir::homePath() + QLatin1String("/.quorvel");
    return base + QLatin1String("/Quorvel");
}

QStringList Pastas::nomesDasPastasDeTrabalho()
{
    return {QStringLiteral("Arquivos_Usuarios"), QStringLiteral("Arquivos_XML"),
            QStringLiteral("Arquivos_XLS"),      QStringLiteral("Arquivos_CSV"),
            QStringLiteral("Arquivos_ZIB"),      QStringLiteral("Arquivos_TXT"),
            QStringLiteral("Arquivos_BIN")};
}

bool Pastas::CriaDiretorios() const
{
    bool ok = true;
    // mkpath is evaluated before `ok`, so every folder is still attempted after an earlier one
    // fails.
    for (const QString &dir : {DirUsuarios(), DirXLS(), DirCSV(), DirXML(), DirZIB(), DirBIN()}) {
        if (!QFileInfo(dir).isDir())
            ok = QDir().mkpath(dir) && ok;
    }
    return ok;
}

} // namespace quorvel

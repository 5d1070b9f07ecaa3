/*
 * Works out the program's working directory and creates the per-format folders under it. Every
 * directory passes through comBarra, so paths are absolute, cleaned and end in a slash.
 */
#include "app/pastas.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace quorvel {

// For example, "dados/../tab" under /srv becomes "/srv/tab/".
static QString comBarra(const QString &dir)
{
    QString d = QDir::cleanPath(QDir(dir).absolutePath());
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

Pastas::Pastas(const QString &dirCorrente)
    : m_dirCorrente(comBarra(dirCorrente))
{
}

// Writability is probed by creating a temporary file, which QTemporaryFile removes when it goes
// out of scope.
static bool podeEscrever(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile teste(dir + QLatin1String("/.quorvel-teste-XXXXXX"));
    return teste.open();
}

// Order of precedence: the option, then QUORVEL_DIR, then the program's folder if writable, then
// the per-user data location, then ~/.quorvel.
QString Pastas::resolveDirCorrente(const QString &dirOpcao, const QString &dirPrograma)
{
    if (!dirOpcao.isEmpty())
        return comBarra(dirOpcao);
    const QString ambiente = qEnvironmentVariable("QUORVEL_DIR");
    if (!ambiente.isEmpty())
        return comBarra(ambiente);
    if (podeEscrever(dirPrograma))
        return comBarra(dirPrograma);
    QString dados = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dados.isEmpty())
        dados = QDir::homePath() + QLatin1String("/.quorvel");
    QDir().mkpath(dados);
    return comBarra(dados);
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
    // Because mkpath comes first in `&&`, every missing folder is attempted even after an earlier
    // one fails.
    for (const QString &dir : {DirUsuarios(), DirXLS(), DirCSV(), DirXML(), DirZIB(), DirBIN()}) {
        if (!QFileInfo(dir).isDir())
            ok = QDir().mkpath(dir) && ok;
    }
    return ok;
}

} // namespace quorvel

#include "base/instancia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>

#include <map>
#include <memory>

namespace quorvel {

namespace {

// Locks this process holds, by lock file path; released when the process ends.
std::map<QString, std::unique_ptr<QLockFile>> &travasDoProcesso()
{
    static std::map<QString, std::unique_ptr<QLockFile>> travas;
    return travas;
}

} // namespace

QString pastaDasTravasDeInstancia()
{
#ifdef Q_OS_WIN
    return QDir::tempPath();
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
#endif
}

QString nomeDaTravaDeInstancia(const QString &nomeDoArquivo)
{
    QString codificado = QString::fromLatin1(QUrl::toPercentEncoding(nomeDoArquivo, "-._", "~"));
    // Keep the name well inside the file-name limits of every system.
    if (codificado.size() > 150) {
        const QByteArray resumo =
            QCryptographicHash::hash(nomeDoArquivo.toUtf8(), QCryptographicHash::Sha1).toHex();
        codificado = codificado.left(100) + QLatin1Char('-') + QString::fromLatin1(resumo);
    }
    return QLatin1String("quorvel-instancia-") + codificado + QLatin1String(".lock");
}

bool IsFileInUse(const QString &caminho, const QString &pastaDasTravas)
{
    const QFileInfo arquivo(caminho);
    if (caminho.isEmpty() || !arquivo.exists() || pastaDasTravas.isEmpty())
        return false;
    if (!QDir().mkpath(pastaDasTravas))
        return false;
    const QString trava =
        QDir(pastaDasTravas).absoluteFilePath(nomeDaTravaDeInstancia(arquivo.fileName()));

    auto &travas = travasDoProcesso();
    if (travas.count(trava))
        return false; // already ours

    auto lock = std::make_unique<QLockFile>(trava);
    // A live holder keeps its lock however long it runs; only a lock whose
    // process has ended is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        travas.emplace(trava, std::move(lock));
        return false;
    }
    return lock->error() == QLockFile::LockFailedError;
}

bool IsFileInUse(const QString &caminho)
{
    return IsFileInUse(caminho, pastaDasTravasDeInstancia());
}

} // namespace quorvel

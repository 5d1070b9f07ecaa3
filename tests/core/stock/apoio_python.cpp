/*
 * Finds a Python 3 interpreter that can import openpyxl and runs scripts through it for the tests.
 * The interpreter is chosen once per process, trying /usr/bin/python3 before the python3 found on
 * the PATH. ExecutaPython returns a result with iniciou false when no interpreter qualified, when
 * it did not start within 60 seconds, or when it ran past five minutes.
 */
#include "apoio_python.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace quorvel::teste {

namespace {

bool temOpenpyxl(const QString &interprete)
{
    QProcess p;
    p.start(interprete, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    // A crash, a nonzero exit, a failed start or a 60-second timeout all count as openpyxl being
    // absent.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

QString InterpretePython()
{
    // The static local runs the probe only on the first call; later calls get the same path, empty
    // included.
    static const QString escolhido = [] {
        QStringList candidatos{QStringLiteral("/usr/bin/python3")};
        const QString doPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!doPath.isEmpty())
            candidatos.append(doPath);
        for (const QString &c : candidatos) {
            if (QFileInfo(c).isExecutable() && temOpenpyxl(c))
                return c;
        }
        return QString();
    }();
    return escolhido;
}

ResultadoPython ExecutaPython(const QString &script, const QStringList &argumentos)
{
    ResultadoPython r;
    const QString interprete = InterpretePython();
    if (interprete.isEmpty())
        return r;
    QProcess p;
    p.start(interprete, QStringList{QStringLiteral("-c"), script} + argumentos);
    // A generous bound so that a stuck interpreter cannot stall the suite.
    r.iniciou = p.waitForStarted(60000);
    // A stuck process is killed and reaped before returning, and iniciou is reset so callers treat
    // it like a failed start.
    if (!r.iniciou || !p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        r.iniciou = false;
        return r;
    }
    // A crashed interpreter reports -1 rather than whatever exit code Qt holds.
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = p.readAllStandardOutput();
    r.erros = p.readAllStandardError();
    return r;
}

} // namespace quorvel::teste

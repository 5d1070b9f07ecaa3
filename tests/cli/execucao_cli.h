#pragma once

// Runs quorvel-cli (or another program of the build) as a user would, for
// the command tests: the exit status and both outputs of one run.

#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorvel::teste {

struct ExecucaoCli
{
    int codigo = -1; // exit status; -1 when the program did not end normally
    QString saida;   // standard output (UTF-8)
    QString erros;   // standard error (UTF-8)
};

// Changes to the inherited environment: a value per name; an empty value
// removes the name.
using AmbienteCli = QList<QPair<QString, QString>>;

inline ExecucaoCli executaPrograma(const QString &programa, const QStringList &argumentos,
                                   const AmbienteCli &ambiente = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &variavel : ambiente) {
        if (variavel.second.isEmpty())
            env.remove(variavel.first);
        else
            env.insert(variavel.first, variavel.second);
    }
    p.setProcessEnvironment(env);
    p.start(programa, argumentos);
    ExecucaoCli r;
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << programa.toStdString() << " did not finish";
        p.kill();
        p.waitForFinished();
        return r;
    }
    if (p.exitStatus() == QProcess::NormalExit)
        r.codigo = p.exitCode();
    r.saida = QString::fromUtf8(p.readAllStandardOutput());
    r.erros = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline ExecucaoCli executaCli(const QStringList &argumentos, const AmbienteCli &ambiente = {})
{
    return executaPrograma(QStringLiteral(QUORVEL_CLI_PATH), argumentos, ambiente);
}

} // namespace quorvel::teste

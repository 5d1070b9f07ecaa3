#pragma once

// A data folder for the command tests: a temporary folder holding the
// fixture company register, and quorvel-cli run on it as a user would
// (optionally under shell resource limits).

#include "execucao_cli.h"
#include "pasta_temporaria.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorvel::teste {

// Copies the fixture company register into the data folder `dir`, writable
// by its owner as the user's own file is; false when it could not.
inline bool copiaEmpresasDeTeste(const QString &dir)
{
    const QString destino = dir + QStringLiteral("/Empresas.txt");
    return QFile::copy(dadoDeTeste(QStringLiteral("empresas/Empresas.txt")), destino)
           && QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
}

// quorvel-cli run on the data folder `dir`.
inline ExecucaoCli cli(const QString &dir, const QStringList &argumentos, const AmbienteCli &ambiente = {})
{
    return executaCli(QStringList{QStringLiteral("--dir"), dir} + argumentos, ambiente);
}

// quorvel-cli run through /bin/sh after the shell commands `limites` (such
// as "ulimit -v 1048576"), with these arguments.
inline ExecucaoCli executaCliLimitado(const char *limites, const QStringList &argumentos,
                                      const AmbienteCli &ambiente = {})
{
    return executaPrograma(QStringLiteral("/bin/sh"),
                           QStringList{QStringLiteral("-c"),
                                       QString::fromLatin1(limites) + QStringLiteral(" && exec \"$0\" \"$@\""),
                                       QStringLiteral(QUORVEL_CLI_PATH)}
                               + argumentos,
                           ambiente);
}

// A temporary data folder holding the fixture company register.
struct PastaComEmpresas
{
    PastaTemporaria pasta;
    QString dir;
    PastaComEmpresas() : dir(pasta.caminho()) { EXPECT_TRUE(copiaEmpresasDeTeste(dir)); }

    // The company file with `de` (found once) replaced by `para`, as if
    // edited by hand (call under ASSERT_NO_FATAL_FAILURE).
    void editaEmpresas(const QByteArray &de, const QByteArray &para) const
    {
        QFile f(pasta.arquivo(QStringLiteral("Empresas.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        ASSERT_EQ(bytes.count(de), 1);
        bytes.replace(de, para);
        pasta.escreve(QStringLiteral("Empresas.txt"), bytes);
    }
};

} // namespace quorvel::teste

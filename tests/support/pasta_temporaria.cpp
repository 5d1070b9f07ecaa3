/*
 * Keeps one QTemporaryDir per test. Construction throws when the folder cannot be made, escreve
 * throws on any failed or short write, and le returns empty bytes for a file it cannot open.
 */
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace quorvel::teste {

PastaTemporaria::PastaTemporaria()
{
    if (!m_dir.isValid())
        throw std::runtime_error("temporary folder could not be created");
}

QString PastaTemporaria::escreve(const QString &nome, const QByteArray &conteudo) const
{
    const QString caminho = arquivo(nome);
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        throw std::runtime_error("could not write test file");
    return caminho;
}

QByteArray PastaTemporaria::le(const QString &nome) const
{
    // Absolute paths, such as those escreve returns, are read as given; any other name is taken
    // inside the folder.
    QFile f(QFileInfo(nome).isAbsolute() ? nome : arquivo(nome));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QString dadoDeTeste(const QString &relativo)
{
    return QStringLiteral(QUORVEL_TEST_DATA) + QLatin1Char('/') + relativo;
}

} // namespace quorvel::teste

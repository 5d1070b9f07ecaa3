#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace quorvel::teste {

// A fresh folder for one test, removed afterwards.
class PastaTemporaria
{
public:
    PastaTemporaria();
    QString caminho() const { return m_dir.path(); }
    QString arquivo(const QString &nome) const { return m_dir.filePath(nome); }
    // Writes `conteudo` to `nome` (creating subfolders) and returns the full path.
    QString escreve(const QString &nome, const QByteArray &conteudo) const;
    QByteArray le(const QString &nome) const;

private:
    QTemporaryDir m_dir;
};

// Path of a file below tests/data.
QString dadoDeTeste(const QString &relativo);

} // namespace quorvel::teste

#pragma once

// Atomic saving of the files the user keeps.
//
// The new contents go to a temporary file next to the destination, which
// replaces the destination only after everything was written without error
// (QSaveFile). On any failure the old file stays exactly as it was, the
// temporary file is removed and `erro` receives
// "Não foi possível gravar o arquivo <caminho>: <motivo>". Missing folders are
// not created: the caller decides where files may go.

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace quorvel {

// Writes `conteudo` to `caminho`. Returns true when the file was replaced.
bool gravaArquivoSeguro(const QString &caminho, const QByteArray &conteudo, QString *erro = nullptr);

// Writes through `escreve`, which gets the open device. It returns false to
// abandon the save (then `motivo`, if it set one, is the reason shown); a
// device error during writing also abandons it.
using EscritorDeArquivo = std::function<bool(QIODevice &dispositivo, QString &motivo)>;
bool gravaArquivoSeguro(const QString &caminho, const EscritorDeArquivo &escreve, QString *erro = nullptr);

// The message used above, for callers that report other write failures.
QString mensagemErroGravacao(const QString &caminho, const QString &motivo);

} // namespace quorvel

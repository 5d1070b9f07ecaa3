#pragma once

// Atomic saving of the files the user keeps.
//
// The new contents go to a temporary file next to the destination, which
// replaces the destination only after everything was written without error
// (QSaveFile). On any failure the old file stays exactly as it was, the
// temporary file is removed and the result is not ok, with the message
// "Não foi possível gravar o arquivo <caminho>: <motivo>". Missing folders are
// not created: the caller decides where files may go.

#include <QByteArray>
#include <QString>

#include "util/resultado.h"

#include <functional>

class QIODevice;

namespace quorvel {

// Writes `conteudo` to `caminho`. Ok when the file was replaced.
[[nodiscard]] ResultadoOperacao gravaArquivoSeguro(const QString &caminho, const QByteArray &conteudo);

// Writes through `escreve`, which gets the open device. It returns false to
// abandon the save (then `motivo`, if it set one, is the reason shown); a
// device error during writing also abandons it.
using EscritorDeArquivo = std::function<bool(QIODevice &dispositivo, QString &motivo)>;
[[nodiscard]] ResultadoOperacao gravaArquivoSeguro(const QString &caminho, const EscritorDeArquivo &escreve);

// The message used above, for callers that report other write failures.
QString mensagemErroGravacao(const QString &caminho, const QString &motivo);

// One writer at a time for the files the whole data folder shares (the
// settings file, the company register, the field catalogue): while an
// object of this class lives, no other thread of the process enters such a
// write. A read-modify-write (a settings key) holds it across the reading
// too, so writers running on several threads (the batch) never lose each
// other's changes. Re-entrant on the same thread.
class EscritaCompartilhada
{
public:
    EscritaCompartilhada();
    ~EscritaCompartilhada();
    EscritaCompartilhada(const EscritaCompartilhada &) = delete;
    EscritaCompartilhada &operator=(const EscritaCompartilhada &) = delete;
};

} // namespace quorvel

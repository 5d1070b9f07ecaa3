#pragma once

#include "base/interacao.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <map>

namespace quorvel::cli {

// Exit codes of quorvel-cli.
enum Saida {
    SaidaOk = 0,        // success
    SaidaInvalido = 1,  // the thing checked is invalid or has errors
    SaidaUso = 2,       // usage error
    SaidaFalha = 3,     // the work could not be done (missing or unreadable file, ...)
};

// What every command receives: its own arguments (after the command word),
// the global options and the streams.
struct Contexto
{
    QStringList args;            // the command's arguments, global options removed
    QString pastaDados;          // --dir, empty when not given
    bool sim = false;            // --sim: questions are answered Yes
    QTextStream *out = nullptr;  // standard output, UTF-8
    QTextStream *err = nullptr;  // standard error, UTF-8
    InteracaoRoteirizada *interacao = nullptr;  // echoes messages to standard error

    // Prints "quorvel-cli: " + texto on standard error and returns `codigo`.
    int erro(const QString &texto, int codigo = SaidaFalha) const;
    int uso(const QString &texto) const { return erro(texto, SaidaUso); }
};

using FuncaoComando = std::function<int(Contexto &)>;

struct Comando
{
    QString nome;
    QString sinopse;  // one line for the usage text
    FuncaoComando executa;
};

// The command table. Each cmd_*.cpp registers its commands with a static
// RegistroComando object.
std::map<QString, Comando> &comandos();

struct RegistroComando
{
    RegistroComando(const QString &nome, const QString &sinopse, FuncaoComando executa);
};

} // namespace quorvel::cli

#pragma once

#include <QString>

namespace quorvel {

// The single-instance rule. Returns false if `caminho` does not exist.
// Otherwise takes a per-user lock named after the file's name (without its
// folder) and keeps it for the life of the process; returns true exactly when
// another live process already holds that lock. A lock left behind by a
// process that has ended does not count. Any failure returns false.
//
// Two copies of the program under different file names do not exclude each
// other; two copies under the same file name in different folders do.
bool IsFileInUse(const QString &caminho);

// The same, with the locks kept in `pastaDasTravas` instead of the user's
// runtime folder.
bool IsFileInUse(const QString &caminho, const QString &pastaDasTravas);

// The user's folder for instance locks (the runtime folder; the temporary
// folder where there is none).
QString pastaDasTravasDeInstancia();

// The lock file name used for a program file name (safe for any file name:
// every character outside [A-Za-z0-9._-] is percent-encoded).
QString nomeDaTravaDeInstancia(const QString &nomeDoArquivo);

} // namespace quorvel

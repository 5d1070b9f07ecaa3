#pragma once

// The session of the data folder (--dir) for the commands that work on one
// company: the start-up steps of the program, then the company selected by
// its ID as a double click on its line selects it.

#include "comando.h"

#include "base/pastas.h"
#include "session/sessao.h"

#include <memory>

namespace quorvel::cli {

// The application folder of the command: --dir, else the program's folder.
Pastas PastasDoContexto(const Contexto &ctx);

// A company ID argument: a positive integer, 0 otherwise.
int LeIdEmpresa(const QString &texto);

// A command's session is kept until the process ends rather than freed when
// the command returns: the system takes the whole memory back at once, where
// freeing the stock table of a large declaration value by value takes a
// noticeable part of the command's time. Nothing else is done at its end
// (the session holds data only; every file was written when it was saved).
struct SessaoAteOFimDoProcesso
{
    void operator()(Sessao *s) const;
};
using SessaoCli = std::unique_ptr<Sessao, SessaoAteOFimDoProcesso>;

// The session with the company of `idTexto` selected; with `tabelas` the NCM
// and FEM tables are loaded first (as at start, without download). Null
// after printing why, with the exit code in `codigo`: 2 for an ID that is
// not a number, 1 for a company that is not in the list or could not be
// selected (its messages were printed), 3 when the data folder could not be
// prepared.
SessaoCli AbreEmpresa(Contexto &ctx, const QString &idTexto, bool tabelas, int &codigo);

} // namespace quorvel::cli

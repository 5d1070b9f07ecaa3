#pragma once

// Phase times of a command, for the benchmarks: with QUORVEL_FASES set in the
// environment, each mark prints "fase NOME_ms=X" on standard error, X being
// the milliseconds since the previous mark (the first mark, with no name,
// only starts the clock at the top of main).

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>

namespace quorvel::cli {

inline void marcaFase(const char *nome)
{
    static const bool ativo = qEnvironmentVariableIsSet("QUORVEL_FASES");
    static QElapsedTimer relogio;
    if (!ativo)
        return;
    if (nome && relogio.isValid())
        std::fprintf(stderr, "fase %s_ms=%.3f\n", nome, double(relogio.nsecsElapsed()) / 1e6);
    relogio.start();
}

} // namespace quorvel::cli

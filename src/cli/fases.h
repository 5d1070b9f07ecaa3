#pragma once

// Phase times of a command, for the benchmarks: with QUORVEL_FASES set in the
// environment, each mark prints "fase NOME_ms=X" on standard error, X being
// the milliseconds since the previous mark (the first mark, with no name,
// only starts the clock at the top of main).

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>

#include <sys/resource.h>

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

// With QUORVEL_FASES set, prints "cpu principal_ms=X": the CPU time (user +
// system) of the calling thread alone (the main thread: work done beside it
// on other threads is not counted), where the system can tell it.
inline void informaCpuDaLinhaPrincipal()
{
#ifdef RUSAGE_THREAD
    if (!qEnvironmentVariableIsSet("QUORVEL_FASES"))
        return;
    rusage u{};
    if (getrusage(RUSAGE_THREAD, &u) != 0)
        return;
    const double ms = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
                      + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    std::fprintf(stderr, "cpu principal_ms=%.3f\n", ms);
#endif
}

} // namespace quorvel::cli

/*
 * Trims the process's unused memory with whichever platform call is available, then runs pending
 * events.
 */
#include "base/memoria.h"

#include <QCoreApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvel {

void TrimAppMemorySize()
{
#if defined(Q_OS_WIN)
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
    // This step is skipped when no application object exists yet.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace quorvel

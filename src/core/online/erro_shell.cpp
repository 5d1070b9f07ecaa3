/*
 * Maps a shell "open" result code to an English description for the user. Any code without a case
 * here, such as 1 or any value above 32, gives an empty text, and the caller reads that as
 * success.
 */
#include "online/erro_shell.h"

namespace quorvel {

QString RetornaErroShellExecute(int codigo)
{
    switch (codigo) {
    // Zero has its own text, so a zero result is reported as a failure instead of falling to the
    // empty default.
    case 0: return QStringLiteral("The operating system is out of memory or resources.1");
    case 2: return QStringLiteral("The specified file was not found");
    case 3: return QStringLiteral("The specified path was not found.");
    // Texts are returned exactly as written, platform qualifiers included, and callers show them
    // unchanged.
    case 5: return QStringLiteral("Windows 95 only: The operating system denied access to the specified file");
    case 8: return QStringLiteral("Windows 95 only: There was not enough memory to complete the operation.");
    case 10: return QStringLiteral("Wrong Windows version");
    case 11: return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 12: return QStringLiteral("Application was designed for a different operating system");
    case 13: return QStringLiteral("Application was designed for MS-DOS 4.0");
    case 15: return QStringLiteral("Attempt to load a real-mode program");
    case 16: return QStringLiteral("Attempt to load a second instance of an application with non-readonly data segments");
    case 19: return QStringLiteral("Attempt to load a compressed application file");
    case 20: return QStringLiteral("Dynamic-link library (DLL) file failure");
    case 26: return QStringLiteral("A sharing violation occurred.");
    case 27: return QStringLiteral("The filename association is incomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30: return QStringLiteral("The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31: return QStringLiteral("There is no application associated with the given filename extension.");
    case 32: return QStringLiteral("Windows 95 only: The specified dynamic-link library was not found.");
    // The empty text is what marks a code as success for callers.
    default: return QString();
    }
}

} // namespace quorvel

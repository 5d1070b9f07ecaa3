#pragma once

#include <QString>

namespace quorvel {

// The text of a shell "open" result code, or an empty text for any code that
// is not an error (callers treat an empty text as success).
QString RetornaErroShellExecute(int codigo);

} // namespace quorvel

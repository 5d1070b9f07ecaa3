#pragma once

#include <QString>

namespace quorvel {

// The program's version in its short form ("3.0.1.6"): for each of the four
// version numbers n, the decimal text of n + 100 from its third character, at
// most two characters (so a number below 100 gives its last digit).
QString VersaoAtual();

// The same rule over explicit numbers.
QString VersaoCurta(int maior, int menor, int release, int build);

} // namespace quorvel

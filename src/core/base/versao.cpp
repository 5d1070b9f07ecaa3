/*
 * Joins the four build version numbers into one dotted text, each number reduced by parte.
 */
#include "base/versao.h"

#include "versao_build.h"

namespace quorvel {

static QString parte(int n)
{
    // Adding 100 before taking two characters from the third: n = 7 gives "107" and then "7", n =
    // 12 gives "112" and then "2".
    return QString::number(n + 100).mid(2, 2);
}

QString VersaoCurta(int maior, int menor, int release, int build)
{
    return parte(maior) + QLatin1Char('.') + parte(menor) + QLatin1Char('.') + parte(release)
        + QLatin1Char('.') + parte(build);
}

QString VersaoAtual()
{
    return VersaoCurta(QUORVEL_VERSAO_MAIOR, QUORVEL_VERSAO_MENOR, QUORVEL_VERSAO_RELEASE,
                       QUORVEL_VERSAO_BUILD);
}

} // namespace quorvel

/*
 * Picks the fixed-width font: the first family of FamiliasLarguraFixa the font database reports as
 * installed, otherwise the system's fixed font. It then sets a monospace hint, fixed pitch and no
 * kerning, so every character keeps one advance and columns line up.
 */
#include "view/fonte_fixa.h"

#include <QFontDatabase>
#include <QStringList>

namespace quorvel {

QStringList FamiliasLarguraFixa()
{
    return {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
            QStringLiteral("Courier New")};
}

QFont FonteLarguraFixa(qreal pontos)
{
    QFont fonte;
    bool achada = false;
    for (const QString &familia : FamiliasLarguraFixa()) {
        if (QFontDatabase::hasFamily(familia)) {
            fonte = QFont(familia);
            achada = true;
            break;
        }
    }
    if (!achada)
        fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fonte.setStyleHint(QFont::Monospace);
    fonte.setFixedPitch(true);
    fonte.setKerning(false);
    if (pontos > 0)
        fonte.setPointSizeF(pontos);
    return fonte;
}

} // namespace quorvel

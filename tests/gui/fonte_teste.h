#pragma once

// What a window that lines text up in columns needs of its font.

#include "view/fonte_fixa.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QWidget>

namespace quorvel::teste {

// Narrow, wide, accented and box characters all take the advance of a digit,
// and every window resolves to the same family, the one the set-up installs
// when it is present (whatever the desktop's own fixed font is).
inline void esperaColunasAlinhadas(const QWidget *w)
{
    ASSERT_NE(w, nullptr);
    const QFont fonte = w->font();
    const QString familia = QFontInfo(fonte).family();
    EXPECT_EQ(familia, QFontInfo(FonteLarguraFixa()).family()) << qPrintable(w->objectName());
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono"))) {
        EXPECT_EQ(familia, QStringLiteral("DejaVu Sans Mono")) << qPrintable(w->objectName());
    }
    const QFontMetricsF m(fonte);
    const qreal digito = m.horizontalAdvance(QStringLiteral("0"));
    EXPECT_GT(digito, 0);
    for (const QChar c : QStringLiteral("iIl1.|:WMm_-ÇçãÃéÉõÔüº")) {
        EXPECT_DOUBLE_EQ(m.horizontalAdvance(QString(c)), digito)
            << qPrintable(w->objectName()) << " '" << qPrintable(QString(c)) << "' em " << qPrintable(familia);
    }
    EXPECT_DOUBLE_EQ(m.horizontalAdvance(QStringLiteral("iiiiiiiiii")), m.horizontalAdvance(QStringLiteral("WWWWWWWWWW")));
}

} // namespace quorvel::teste

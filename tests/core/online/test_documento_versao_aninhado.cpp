/*
 * Expects LeDocumentoVersao to read the version from a shallow parameters document, and to return
 * no value once 100000 nested elements follow the program's element.
 */
#include "gtest_qt.h"

#include "online/documento_versao.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(LeDocumentoVersao, AninhamentoProfundoRecusadoAntesDoDom)
{
    const QByteArray programa = "<quorvel><arquivoInstalacao>quorvel_instalacao.exe</arquivoInstalacao>"
                                "<versaoAtual>3.0.1.7</versaoAtual></quorvel>";
    const auto raso = LeDocumentoVersao("<parametros>" + programa + "</parametros>");
    ASSERT_TRUE(raso.has_value());
    EXPECT_EQ(raso->versaoAtual, QStringLiteral("3.0.1.7"));

    // Deep nesting after the program's element: the DOM would recurse on it.
    const int niveis = 100000;
    // Every opened element is closed, so the document stays well formed and only its depth differs
    // from the shallow case.
    const QByteArray fundo = "<parametros>" + programa + QByteArray("<a>").repeated(niveis)
                             + QByteArray("</a>").repeated(niveis) + "</parametros>";
    EXPECT_FALSE(LeDocumentoVersao(fundo).has_value());
}

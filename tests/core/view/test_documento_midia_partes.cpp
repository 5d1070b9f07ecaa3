#include "gtest_qt.h"

#include "view/documento_midia.h"

#include <gtest/gtest.h>

using namespace quorvel;

// The document written piece by piece reads exactly as the whole text, for
// both encodings, with accented characters cut by every piece boundary.
TEST(TextoDoDocumentoEmPartes, IgualAoTextoInteiroNasFronteiras)
{
    const struct
    {
        const char *nome;
        QByteArray declaracao;
        QByteArray acento; // "ção" in the document's encoding
    } casos[] = {
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "\xE7\xE3o \x80"},
        {"UTF-8 com marca", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "\xC3\xA7\xC3\xA3o \xE2\x82\xAC"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        QByteArray doc = c.declaracao + "<a>";
        // Accents at every offset around the first three 1 MiB boundaries.
        for (int parte = 1; parte <= 3; ++parte) {
            while (doc.size() < parte * 1024 * 1024 - 4)
                doc += 'x';
            for (int i = 0; i < 4; ++i)
                doc += c.acento;
        }
        doc += "</a>";
        QString juntas;
        int pedacos = 0;
        TextoDoDocumentoEmPartes(doc, [&](const QString &p) {
            juntas += p;
            ++pedacos;
        });
        EXPECT_EQ(pedacos, 4);
        EXPECT_EQ(juntas, TextoDoDocumento(doc));
        EXPECT_TRUE(juntas.contains(QStringLiteral("ção €ção")));
    }
}

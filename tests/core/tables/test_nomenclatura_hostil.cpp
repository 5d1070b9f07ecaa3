// Hostile nomenclature documents: refused or read in bounded time, never a
// crash or a hang.

#include "gtest_qt.h"
#include "tables/nomenclatura_json.h"

#include <gtest/gtest.h>

using namespace quorvel;

// A description made of a long run of "&" (or of "&#" with no ";" in reach):
// every "&" used to look for its ";" up to the end of the text, so a few
// megabytes took hours. The text stays as written.
TEST(NomenclaturaHostil, LongaSequenciaDeEComercialSemPontoEVirgula)
{
    const struct
    {
        const char *nome;
        QByteArray repetido;
    } casos[] = {{"&", "&"}, {"&#", "&#"}, {"&amp sem fim", "&amp"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray descricao = c.repetido.repeated(4 * 1024 * 1024 / c.repetido.size());
        Nomenclatura n;
        ErroNomenclatura erro;
        ASSERT_TRUE(LeNomenclaturaJson("[{\"Codigo\":\"01\",\"Descricao\":\"" + descricao + "\"}]", n, &erro))
            << erro.mensagem.toStdString();
        ASSERT_EQ(n.entradas.size(), 1u);
        EXPECT_EQ(n.entradas[0].descricao, QString::fromLatin1(descricao));
    }
    // Within reach an entity is still decoded, even right before such a run.
    EXPECT_EQ(LimpaMarcacaoDescricao(QStringLiteral("&amp;") + QString(100000, u'&')),
              QStringLiteral("&") + QString(100000, u'&'));
}

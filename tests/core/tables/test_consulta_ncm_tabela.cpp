// The item rules' view of the NCM table (this file includes the item rules'
// headers, so the table is built through tabela_ncm_apoio.h).

#include "gtest_qt.h"
#include "ncm_teste.h"
#include "tabela_ncm_apoio.h"
#include "stock/consulta_ncm_tabela.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

TEST(ConsultaNcmTabela, VaziaELocalizaAcompanhamATabela)
{
    TabelaNcmTeste t = novaTabelaNcm({});
    IndiceTabelaNcm indice(*t);
    const ConsultaNcmTabela consulta(indice);
    const ConsultaNcm &c = consulta;
    EXPECT_TRUE(c.vazia());
    EXPECT_FALSE(c.localiza(QStringLiteral("22030000"), nullptr));

    acrescentaLinhaNcm(*t, QStringLiteral("2203000a"), QStringLiteral("Cervejas de malte."));
    EXPECT_FALSE(c.vazia());
    QString d;
    EXPECT_TRUE(c.localiza(QStringLiteral("2203000A"), &d));  // case-insensitive
    EXPECT_EQ(d, QStringLiteral("Cervejas de malte."));
    EXPECT_FALSE(c.localiza(QStringLiteral("2203000"), nullptr));  // exact, not a prefix

    esvaziaTabelaNcm(*t);
    EXPECT_TRUE(c.vazia());
    EXPECT_FALSE(c.localiza(QStringLiteral("2203000a"), nullptr));
}

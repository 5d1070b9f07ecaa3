/*
 * Tests IndiceTabelaNcm, a code lookup built over cdsTabelaNCM that must follow every change to
 * the table. That includes posts, edits and deletes through the table's cycle, and bulk reloads
 * made with the controls disabled. Lookups by code ignore any filter on the table, while
 * positioning the cursor respects it. A description search over the same rows returns positions
 * into the index's row list.
 */
#include "base/modulo_dados.h"
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/indice_tabela_ncm.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Gives the description for a found code, or "<ausente>" when the lookup fails.
QString descricao(const IndiceTabelaNcm &i, const char *codigo)
{
    QString d;
    return i.localiza(QString::fromLatin1(codigo), &d) ? d : QStringLiteral("<ausente>");
}

} // namespace

// Every way the table changes reaches the lookup.
TEST(IndiceTabelaNcm, SegueAsMudancasDaTabela)
{
    ModuloDados dm;
    Tabela &t = dm.cdsTabelaNCM;
    // The index exists before the first fill, so the fill itself must reach it.
    IndiceTabelaNcm indice(t);
    PreencheTabelaNcm(t, linhas({{"22030000", "Cervejas"}, {"01012100", "Cavalos"}}));
    EXPECT_EQ(descricao(indice, "22030000"), QStringLiteral("Cervejas"));

    // Insert and edit through the table's cycle.
    t.acrescenta();
    t.defineTexto(QStringLiteral("CD_NCM"), QStringLiteral("84713012"));
    t.defineTexto(QStringLiteral("DS_NCM"), QStringLiteral("Portáteis"));
    ASSERT_TRUE(t.posta());
    EXPECT_EQ(descricao(indice, "84713012"), QStringLiteral("Portáteis"));
    ASSERT_TRUE(t.localiza(QStringLiteral("CD_NCM"), QStringLiteral("22030000")));
    t.edita();
    t.defineTexto(QStringLiteral("DS_NCM"), QStringLiteral("Cervejas de malte."));
    ASSERT_TRUE(t.posta());
    EXPECT_EQ(descricao(indice, "22030000"), QStringLiteral("Cervejas de malte."));

    // Delete.
    ASSERT_TRUE(t.localiza(QStringLiteral("CD_NCM"), QStringLiteral("01012100")));
    ASSERT_TRUE(t.exclui());
    EXPECT_EQ(descricao(indice, "01012100"), QStringLiteral("<ausente>"));

    // A bulk change with the controls disabled is seen (row count changed).
    t.desabilitaControles();
    PreencheTabelaNcm(t, linhas({{"01012100", "Outra carga"}}));
    EXPECT_EQ(descricao(indice, "01012100"), QStringLiteral("Outra carga"));
    t.habilitaControles();
    // ... and one that keeps the count, once the controls are back.
    t.desabilitaControles();
    PreencheTabelaNcm(t, linhas({{"01012900", "Mesma quantidade"}}));
    t.habilitaControles();
    EXPECT_EQ(descricao(indice, "01012900"), QStringLiteral("Mesma quantidade"));
    // The old code is gone, so the lookup was rebuilt, not appended to.
    EXPECT_EQ(descricao(indice, "01012100"), QStringLiteral("<ausente>"));
}

TEST(IndiceTabelaNcm, FiltroNaoEscondeCodigosEPosicionaMoveOCursor)
{
    ModuloDados dm;
    Tabela &t = dm.cdsTabelaNCM;
    PreencheTabelaNcm(t, linhas({{"01012100", "Cavalos"}, {"22030000", "Cervejas"}, {"84713012", "Portáteis"}}));
    IndiceTabelaNcm indice(t);
    // "cav" matches "Cavalos" whatever the case, leaving one visible row; the lookup still finds
    // the hidden code 84713012.
    t.defineFiltro(Filtro::contem(QStringLiteral("DS_NCM"), QStringLiteral("cav")));
    ASSERT_EQ(t.quantidade(), 1);
    EXPECT_EQ(descricao(indice, "84713012"), QStringLiteral("Portáteis"));
    // posiciona fails because the cursor cannot stop on a row the filter hides; once the filter is
    // removed, it succeeds.
    EXPECT_FALSE(indice.posiciona(QStringLiteral("84713012")));  // filtered out
    t.removeFiltro();
    ASSERT_TRUE(indice.posiciona(QStringLiteral("84713012")));
    EXPECT_EQ(t.texto(QStringLiteral("DS_NCM")), QStringLiteral("Portáteis"));
    EXPECT_FALSE(indice.posiciona(QStringLiteral("99999999")));

    // The search index of the search tab works over the same rows.
    const std::vector<int> achadas = indice.indice().descricoesQueContem(QStringLiteral("CERV"));
    ASSERT_EQ(achadas.size(), 1u);
    EXPECT_EQ(indice.linhas()[static_cast<size_t>(achadas[0])].codigo, QStringLiteral("22030000"));
}

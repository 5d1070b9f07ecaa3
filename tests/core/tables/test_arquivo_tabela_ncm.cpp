/*
 * Tests the binary NCM table file and the search for the shipped nomenclature. The shipped file is
 * written and read by the NCM-specific functions, loaded into the data module's table, and
 * rewritten and reread by the table's generic file functions, with the rows unchanged each way.
 * Invalid files must fail with a message and leave the destination as it was.
 * LocalizaNomenclaturaDistribuida is checked for folder precedence and for picking the
 * newest-named file.
 */
#include "base/arquivo_tabela.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/tabela_ncm_instalada.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

// The whole shipped nomenclature through the table file and the data
// module's table, both ways.
TEST(ArquivoTabelaNcm, NomenclaturaRealIdaEVolta)
{
    const LinhasNcm tabela = construirTabelaInstalada(nomenclaturaDistribuida()).linhas;
    // Pins the row count of the shipped nomenclature, so replacing that file means updating this
    // number.
    ASSERT_EQ(tabela.size(), 10507u);
    PastaTemporaria pasta;
    const QString arquivo = pasta.arquivo(QStringLiteral("TabNCM.bin"));
    ResultadoOperacao r = GravaArquivoTabelaNcm(tabela, arquivo);
    ASSERT_TRUE(r) << r.erro.toStdString();

    LinhasNcm lidas;
    r = LeArquivoTabelaNcm(arquivo, lidas);
    ASSERT_TRUE(r) << r.erro.toStdString();
    // LinhasNcm equality compares every field in order, so a reordered or altered row fails here.
    EXPECT_TRUE(lidas == tabela);

    // Into cdsTabelaNCM, saved by the table itself, read back into another.
    ModuloDados dm;
    r = CarregaArquivoTabelaNcm(dm.cdsTabelaNCM, arquivo);
    ASSERT_TRUE(r) << r.erro.toStdString();
    EXPECT_EQ(dm.cdsTabelaNCM.quantidadeTotal(), 10507);
    EXPECT_EQ(dm.cdsTabelaNCM.texto("CD_NCM"), tabela.front().codigo);  // cursor on the first row
    const QString copia = pasta.arquivo(QStringLiteral("copia.bin"));
    // The table's generic writer and reader must keep every NCM field, which the final comparison
    // against the original rows proves.
    const ResultadoOperacao gravada = GravaArquivoTabela(dm.cdsTabelaNCM, copia);
    ASSERT_TRUE(gravada) << gravada.erro.toStdString();
    ModuloDados outro;
    const ResultadoOperacao lida = LeArquivoTabela(outro.cdsTabelaNCM, copia);
    ASSERT_TRUE(lida) << lida.erro.toStdString();
    EXPECT_TRUE(LinhasDaTabelaNcm(outro.cdsTabelaNCM) == tabela);
}

TEST(ArquivoTabelaNcm, CestEFemSobrevivemEVaziosFicamVazios)
{
    // Only the first row carries CEST and FEM, so the second row checks that empty values come
    // back empty.
    LinhasNcm tabela = linhas({{"22030000", "Cervejas de malte."}, {"01012100", "Reprodutores"}});
    tabela[0].cest = QStringLiteral("0302100");
    tabela[0].fem = QStringLiteral("S");
    PastaTemporaria pasta;
    const QString arquivo = pasta.arquivo(QStringLiteral("t.bin"));
    ASSERT_TRUE(GravaArquivoTabelaNcm(tabela, arquivo));
    LinhasNcm lidas;
    ASSERT_TRUE(LeArquivoTabelaNcm(arquivo, lidas));
    EXPECT_TRUE(lidas == tabela);  // insertion order kept, not re-sorted
}

TEST(ArquivoTabelaNcm, RecusaArquivosQueNaoSaoTabelaNcm)
{
    PastaTemporaria pasta;
    const QString boa = pasta.arquivo(QStringLiteral("boa.bin"));
    ASSERT_TRUE(GravaArquivoTabelaNcm(linhas({{"22030000", "Cervejas"}}), boa));
    QByteArray truncada = pasta.le(boa);
    // Dropping the last ten bytes of a valid file gives the truncated case, which must fail rather
    // than yield a partial table.
    truncada.chop(10);

    // A table file of another table (no CD_NCM field).
    Tabela outra;
    // A well-formed table file with a single NM_EMPRESA field, so rejection must come from the
    // missing CD_NCM field and not from the format.
    outra.defineCampos({Campo::texto(QStringLiteral("NM_EMPRESA"), 40)});
    outra.acrescenta();
    outra.defineTexto(0, QStringLiteral("Empresa"));
    outra.posta();
    const QString semCodigo = pasta.arquivo(QStringLiteral("outra.bin"));
    ASSERT_TRUE(GravaArquivoTabela(outra, semCodigo));

    const struct
    {
        const char *nome;
        QString caminho;
    } casos[] = {
        {"html", pasta.escreve(QStringLiteral("html.bin"), "<html><body>404</body></html>")},
        {"vazio", pasta.escreve(QStringLiteral("vazio.bin"), QByteArray())},
        {"truncado", pasta.escreve(QStringLiteral("truncado.bin"), truncada)},
        {"sem CD_NCM", semCodigo},
        {"ausente", pasta.arquivo(QStringLiteral("nao_existe.bin"))},
    };
    for (const auto &c : casos) {
        // Each destination starts with one marker row, and a refused read must leave exactly that
        // row, neither emptied nor partly filled.
        LinhasNcm lidas = linhas({{"11111111", "intacta"}});
        const ResultadoOperacao r = LeArquivoTabelaNcm(c.caminho, lidas);
        EXPECT_FALSE(r) << c.nome;
        EXPECT_FALSE(r.erro.isEmpty()) << c.nome;
        EXPECT_EQ(lidas.size(), 1u) << c.nome;

        ModuloDados dm;
        // The same rule for the data module's table: the one prefilled row must survive a refused
        // load.
        PreencheTabelaNcm(dm.cdsTabelaNCM, linhas({{"22222222", "na tabela"}}));
        EXPECT_FALSE(CarregaArquivoTabelaNcm(dm.cdsTabelaNCM, c.caminho)) << c.nome;
        EXPECT_EQ(dm.cdsTabelaNCM.quantidadeTotal(), 1) << c.nome;
    }
}

TEST(LocalizaNomenclaturaDistribuida, OrdemDasPastasEArquivoMaisNovo)
{
    PastaTemporaria pasta;
    const QString a = pasta.arquivo(QStringLiteral("a"));
    const QString b = pasta.arquivo(QStringLiteral("b"));
    // Folder b holds two matching names and one that does not match, while a exists but is empty,
    // so the search falls through to b and returns the newest-named match.
    pasta.escreve(QStringLiteral("b/data/ncm/Tabela_NCM_Vigente_20240101.json"), "{}");
    pasta.escreve(QStringLiteral("b/data/ncm/Tabela_NCM_Vigente_20251102.json"), "{}");
    pasta.escreve(QStringLiteral("b/data/ncm/outro.json"), "{}");
    QDir().mkpath(a);

    EXPECT_EQ(LocalizaNomenclaturaDistribuida({a, b}),
              pasta.arquivo(QStringLiteral("b/data/ncm/Tabela_NCM_Vigente_20251102.json")));
    // Once a holds a match under ncm rather than data/ncm, it wins although its name is older:
    // earlier folders take precedence over later ones.
    pasta.escreve(QStringLiteral("a/ncm/Tabela_NCM_Vigente_20200101.json"), "{}");
    EXPECT_EQ(LocalizaNomenclaturaDistribuida({a, b}),
              pasta.arquivo(QStringLiteral("a/ncm/Tabela_NCM_Vigente_20200101.json")));
    // A folder that does not exist yields an empty string.
    EXPECT_EQ(LocalizaNomenclaturaDistribuida({pasta.arquivo(QStringLiteral("c"))}), QString());

    // The program's list ends with the source tree's data folder, which
    // holds the shipped file.
    const QStringList lista = PastasNomenclaturaDistribuida(Pastas(pasta.arquivo(QStringLiteral("c"))), pasta.arquivo(QStringLiteral("d")));
    // Canonical paths are compared because the list may reach the source tree through a different
    // spelling of the same path.
    EXPECT_EQ(QFileInfo(LocalizaNomenclaturaDistribuida(lista)).canonicalFilePath(),
              QFileInfo(nomenclaturaDistribuida()).canonicalFilePath());
}

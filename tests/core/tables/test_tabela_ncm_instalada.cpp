/*
 * Builds the NCM table from the shipped nomenclature once per suite, then checks its shape, some
 * known descriptions and searches over it. The suite keeps the built rows and the build error in
 * static pointers. SetUpTestSuite creates them and TearDownTestSuite frees them, so every test in
 * the suite shares one build. A separate test writes a table from the small fixture, reads it
 * back, and checks the error text for three cases: a destination that cannot be written, a source
 * that is missing, and a source with no eight-digit codes.
 */
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/busca_ncm.h"
#include "tables/tabela_ncm_instalada.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace quorvel;
using namespace quorvel::teste;

// The table built from the nomenclature the program ships.
class TabelaInstaladaReal : public ::testing::Test
{
protected:
    // The rows are moved into the heap copy. The error is kept so the first test can show why a
    // build failed.
    static void SetUpTestSuite()
    {
        ResultadoTabelaInstalada r = construirTabelaInstalada(nomenclaturaDistribuida());
        s_tabela = new LinhasNcm(std::move(r.linhas));
        s_erro = new QString(r.erro);
    }
    static void TearDownTestSuite()
    {
        delete s_tabela;
        delete s_erro;
    }
    // Linear scan for the row with exactly this code. The placeholder return value makes a missing
    // code show up as a readable mismatch.
    static QString descricao(const QString &codigo)
    {
        for (const auto &l : *s_tabela)
            if (l.codigo == codigo)
                return l.descricao;
        return QStringLiteral("<ausente>");
    }
    static LinhasNcm *s_tabela;
    static QString *s_erro;
};
LinhasNcm *TabelaInstaladaReal::s_tabela = nullptr;
QString *TabelaInstaladaReal::s_erro = nullptr;

// Every row needs an eight-digit code, strictly ascending (so no duplicates), and a non-empty
// description no longer than TamanhoDescricaoNcm. No i, sup or sub tags, amp, lt or gt entities,
// non-breaking spaces or double spaces may remain. The exact count is tied to the shipped file.
TEST_F(TabelaInstaladaReal, UmaLinhaPorCodigoDeOitoDigitosEmOrdem)
{
    ASSERT_TRUE(s_erro->isEmpty()) << s_erro->toStdString();
    EXPECT_GT(s_tabela->size(), 10000u);
    EXPECT_EQ(s_tabela->size(), 10507u);
    const QRegularExpression oitoDigitos(QStringLiteral("^[0-9]{8}$"));
    const QRegularExpression marcacao(QStringLiteral("</?(i|sup|sub)>|&(amp|lt|gt);"));
    for (size_t i = 0; i < s_tabela->size(); ++i) {
        const LinhaNcm &l = (*s_tabela)[i];
        ASSERT_TRUE(oitoDigitos.match(l.codigo).hasMatch()) << l.codigo.toStdString();
        if (i > 0)
            ASSERT_LT((*s_tabela)[i - 1].codigo, l.codigo);
        ASSERT_FALSE(l.descricao.isEmpty()) << l.codigo.toStdString();
        ASSERT_LE(l.descricao.size(), TamanhoDescricaoNcm) << l.codigo.toStdString();
        ASSERT_FALSE(marcacao.match(l.descricao).hasMatch()) << l.codigo.toStdString();
        ASSERT_FALSE(l.descricao.contains(QChar(0x00A0)) || l.descricao.contains(QStringLiteral("  ")))
            << l.codigo.toStdString();
    }
}

// Each description joins the ancestors' texts and the code's own with '/', with the leading dashes
// gone. In the last case an ancestor's text is cut short and ends in '...'.
TEST_F(TabelaInstaladaReal, DescricoesConhecidas)
{
    const std::pair<QString, QString> casos[] = {
        {"01012100", "Animais vivos./Cavalos, asininos e muares, vivos./Cavalos:/Reprodutores de raça pura"},
        {"22030000", "Bebidas, líquidos alcoólicos e vinagres./Cervejas de malte."},
        {"70023200", "Vidro e suas obras./Vidro em esferas (exceto as microsferas da posição 70.18), barras, "
                     "varetas ou tubos, não trabalhado./Tubos:/De outro vidro com um coeficiente de dilatação linear "
                     "não superior a 5 x 10-6 por Kelvin, entre 0 °C e 300 °C"},
        // Longer than the field: the code's own text stays whole.
        {"84713012", "Reatores nucleares, caldeiras, máquinas, aparelhos e instrumentos mecânicos, e suas partes./"
                     "Máquinas automáticas para processamento de dados e suas unidades; leitores magnéticos ou "
                     "ópticos, máquinas para regist.../De peso inferior a 3,5 kg, com tela de área superior a 140 "
                     "cm2, mas inferior a 560 cm2"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(descricao(c.first), c.second) << c.first.toStdString();
}

// The description search for 'CERVEJA' also finds 'Cervejas', so case is ignored. It returns row
// indexes, which are mapped back to codes here in ascending order. localiza must return the row
// holding exactly the requested code.
TEST_F(TabelaInstaladaReal, BuscaSobreANomenclaturaInteira)
{
    const IndiceNcm indice(*s_tabela);
    EXPECT_EQ(indice.codigosQueComecamCom("8471").size(), 31u);
    std::vector<QString> cervejas;
    for (const int i : AvaliaBuscaNcm(indice, CampoNcm::Descricao, "CERVEJA").linhas)
        cervejas.push_back((*s_tabela)[static_cast<size_t>(i)].codigo);
    EXPECT_EQ(cervejas, (std::vector<QString>{"22029100", "22030000", "23031000", "23033000"}));
    const int linha = indice.localiza("22030000");
    ASSERT_GE(linha, 0);
    EXPECT_EQ((*s_tabela)[static_cast<size_t>(linha)].codigo, QStringLiteral("22030000"));
}

// The small fixture yields ten eight-digit rows, starting at 01012100. A destination under a path
// that is a file fails with a message ending in that path. construirTabelaInstalada returns no
// rows and an error when the source cannot be opened or holds only shorter codes.
TEST(GravaTabelaNcmInstalada, GravaOArquivoDaTabelaOuExplicaAFalha)
{
    PastaTemporaria pasta;
    const QString destino = pasta.arquivo("TabNCM.bin");
    ResultadoOperacao gravada = GravaTabelaNcmInstalada(nomenclaturaPequena(), destino);
    ASSERT_TRUE(gravada) << gravada.erro.toStdString();
    LinhasNcm lida;
    const ResultadoOperacao lido = LeArquivoTabelaNcm(destino, lida);
    ASSERT_TRUE(lido) << lido.erro.toStdString();
    EXPECT_EQ(lida.size(), 10u);
    EXPECT_EQ(lida.front().codigo, QStringLiteral("01012100"));

    // A destination whose folder is a file cannot be written.
    const QString semPasta = destino + QStringLiteral("/TabNCM.bin");
    gravada = GravaTabelaNcmInstalada(nomenclaturaPequena(), semPasta);
    EXPECT_FALSE(gravada);
    EXPECT_EQ(gravada.erro, QStringLiteral("Não foi possível gravar a tabela NCM no arquivo ") + semPasta);

    ResultadoTabelaInstalada construida = construirTabelaInstalada(pasta.arquivo("ausente.json"));
    EXPECT_TRUE(construida.linhas.empty());
    EXPECT_TRUE(construida.erro.startsWith(QStringLiteral("Não foi possível abrir o arquivo da nomenclatura: ")));
    pasta.escreve("sem_oito.json", R"({"Nomenclaturas":[{"Codigo":"01","Descricao":"Animais vivos."}]})");
    construida = construirTabelaInstalada(pasta.arquivo("sem_oito.json"));
    EXPECT_TRUE(construida.linhas.empty());
    EXPECT_TRUE(construida.erro.startsWith(QStringLiteral("A nomenclatura não contém códigos de 8 dígitos: ")));
}

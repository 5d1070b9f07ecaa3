// Hostile workbooks kept in tests/data/hostil/ (found by the fuzz targets or
// by review of the readers): each is refused with the expected message, in
// bounded time and memory.

#include "ambiente_estoque_teste.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "stock/importacao_planilha.h"
#include "stock/planilha_leitura.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(PlanilhaHostil, RecusadaComAMensagemEsperada)
{
    const QString limite = QStringLiteral(" excede o limite de leitura de planilhas: ");
    struct Caso
    {
        const char *arquivo;
        bool abre;        // false: refused on opening; true: refused when reading sheet 1
        QString erro;     // after "O arquivo <nome>"
    };
    const Caso casos[] = {
        // 6.000 rows with one cell each in the last column (XFD): the padded
        // grid would take gigabytes; it is refused as soon as the rectangle
        // passes 5.000.000 cells, on row 306.
        {"planilha_colunas_distantes.xlsx", true,
         limite + "área usada de 306 linhas por 16.384 colunas passa de 5.000.000 células."},
        // A directory entry declaring a 65.534-byte name: the .xls library
        // would read that far past its sector buffer while converting it.
        {"planilha_xls_nome_diretorio.xls", false,
         " está danificado ou não é uma planilha válida (nome de entrada do diretório com 65534 bytes)."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.arquivo);
        LeitorPlanilha leitor;
        const bool abriu = leitor.abre(teste::dadoDeTeste(QStringLiteral("hostil/") + c.arquivo));
        const QString esperado = QStringLiteral("O arquivo ") + c.arquivo + c.erro;
        if (!c.abre) {
            EXPECT_FALSE(abriu);
            EXPECT_EQ(leitor.erro(), esperado);
            continue;
        }
        ASSERT_TRUE(abriu) << leitor.erro().toStdString();
        EXPECT_FALSE(leitor.lePlanilha(1));
        EXPECT_EQ(leitor.erro(), esperado);
    }
}

// A 32 KB workbook whose one shared text of 16 MiB (" AAA…A ") fills every
// cell of 16.000 rows under the stock header. Every cell is checked as the
// text that would be imported (a number at most 64 characters, trimmed), so
// the checks cost no more than for short texts; checking the whole text of
// every cell did not finish in five minutes.
TEST(PlanilhaHostil, TextoLongoRepetidoEmTodasAsCelulasEhConferidoCortado)
{
    teste::AmbienteEstoqueTeste a(QStringLiteral("20"));
    a.interacao.respondeSim(true);
    const ResultadoImportacaoPlanilha r = ImportaPlanilhaParaEstoque(
        a.amb, teste::dadoDeTeste(QStringLiteral("hostil/planilha_texto_longo_repetido.xlsx")), 1);

    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::ErrosNasCelulas);
    EXPECT_EQ(a.estoque().quantidadeTotal(), 0);
    ASSERT_FALSE(r.linhasTexto.isEmpty());
    EXPECT_EQ(r.linhasTexto.first(),
              QStringLiteral("Linha      2 Campo CD_SPED excede o tamanho máximo de 60 caracteres esperados para o padrão "
                             "SPED"));
    EXPECT_TRUE(r.linhasTexto.contains(QStringLiteral("Linha      2 Campo QT_PRODMERC (") + QString(64, QLatin1Char('A'))
                                       + QStringLiteral(") inválido")));
    for (const QString &l : r.linhasTexto)
        ASSERT_LE(l.size(), 200) << "a report line carries the whole text";
}

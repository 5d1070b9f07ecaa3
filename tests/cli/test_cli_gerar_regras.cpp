// quorvel-cli gerar on items that the item check completes: a margin below
// the FEM table's is raised and an empty description is taken from the NCM
// table. The stock file must keep what the declaration says.

#include "gtest_qt.h"
#include "pasta_dados_cli.h"

#include "tables/arquivo_tabela_ncm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using quorvel::teste::cli;
using quorvel::teste::PastaTemporaria;

namespace {

using Saida = quorvel::teste::ExecucaoCli;

// Company 2 of the fixture register: purpose 1, modality 1 (code "11").
const QString Base = QStringLiteral("AE9876543210061_211_RS004855.2015_DR20231231_FL0001");

// Two items valued by margin (TP_VALOR 2) with NCM 22030000, whose FEM row
// asks for 40 %: the first declares 30 % and no description; the second
// already declares 45 % and its own description.
const QByteArray Itens =
    "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|TP_VALOR|VR_UNITARIO_PMPF|PC_REDUCAO_BC|PC_MVA|"
    "VR_BC_ST|VR_ICMS_ST|ALQ_ICMS_ST|\r\n"
    "P1|22030000|||UN|10|2|10|0|30|200|36|18|\r\n"
    "P2|22030000||CERVEJA PR\xD3PRIA|UN|10|2|10|0|45|200|36|18|\r\n";

} // namespace

TEST(CliGerarRegras, ValoresCompletadosNaGeracaoFicamNoEstoque)
{
    const quorvel::teste::PastaComEmpresas d;
    const PastaTemporaria &pasta = d.pasta;
    const QString &dir = d.dir;
    QDir().mkpath(pasta.arquivo("Arquivos_BIN"));
    ASSERT_TRUE(quorvel::GravaArquivoTabelaNcm({{"22030000", "Cervejas de malte", "", ""}},
                                               pasta.arquivo("Arquivos_BIN/TabNCM.bin")));
    const QString fem = pasta.escreve("entrada/fem.txt", "FL_APLICAR|CD_NCM|PC_MVA|DS_DESCRICAO\r\n"
                                                         "Sim|2203|40|Cervejas\r\n");
    ASSERT_EQ(cli(dir, {"fem", "importar", fem}).codigo, 0);
    Saida s = cli(dir, {"importar", "2", pasta.escreve("entrada/itens.txt", Itens)});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();

    s = cli(dir, {"--sim", "gerar", "2"});
    ASSERT_EQ(s.codigo, 0) << s.saida.toStdString() << s.erros.toStdString();
    EXPECT_TRUE(s.saida.startsWith(dir + "/Arquivos_XML/" + Base + ".xml\n")) << s.saida.toStdString();
    const QByteArray documento = pasta.le("Arquivos_XML/" + Base + ".xml");
    EXPECT_TRUE(documento.contains("<pc_mva>40,00</pc_mva>")) << documento.constData();
    EXPECT_TRUE(documento.contains("<pc_mva>45,00</pc_mva>")) << documento.constData();
    EXPECT_TRUE(documento.contains("<ds_prodmerc><![CDATA[Cervejas de malte]]></ds_prodmerc>")) << documento.constData();

    // The stored items say the same, in this run's file and in the next load.
    const QByteArray estoque = pasta.le("Arquivos_CSV/" + Base + ".csv");
    EXPECT_TRUE(estoque.contains("|P1|22030000||Cervejas de malte|UN|2|10|10|200|0|40|18|36|"))
        << estoque.constData();
    EXPECT_TRUE(estoque.contains("|P2|22030000||CERVEJA PR\xD3PRIA|UN|2|10|10|200|0|45|18|36|"))
        << estoque.constData();
    s = cli(dir, {"itens", "2"});
    EXPECT_TRUE(s.saida.contains("1|P1|22030000||Cervejas de malte|UN|2|10|10|200|0|40|18|36|"))
        << s.saida.toStdString();
}

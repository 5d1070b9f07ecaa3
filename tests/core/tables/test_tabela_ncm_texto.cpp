#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/tabela_ncm_texto.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

TEST(ImportaTextoPipeNcm, RegrasDaTabelaNcm)
{
    const QStringList texto = {
        QStringLiteral(" DS_NCM | CAMPO_ESTRANHO |cd_ncm|CD_CEST"),
        QStringLiteral("-- Outros|x|0101.21.00|0302100"),
        QStringLiteral("Três dígitos|x|123|"),
        QStringLiteral("1|2"),                            // shorter than 5: skipped
        QString(),                                         // skipped
        QStringLiteral("Galinhas-d'angola|x|01051110"),
        QStringLiteral("Só descrição"),
    };
    LinhasNcm saida;
    QString erro;
    ASSERT_TRUE(ImportaTextoPipeNcm(texto, saida, &erro)) << erro.toStdString();
    LinhasNcm esperado = linhas({{"01012100", " Outros"},
                                 {"00000123", "Três dígitos"},
                                 {"01051110", "Galinhasd'angola"},
                                 {"", "Só descrição"}});
    esperado[0].cest = QStringLiteral("0302100");
    ASSERT_EQ(saida.size(), esperado.size());
    for (size_t i = 0; i < saida.size(); ++i) {
        EXPECT_EQ(saida[i].codigo, esperado[i].codigo) << i;
        EXPECT_EQ(saida[i].descricao, esperado[i].descricao) << i;
        EXPECT_EQ(saida[i].cest, esperado[i].cest) << i;
    }
}

TEST(ImportaTextoPipeNcm, CodigoQueNaoEhNumeroOuLongoDemaisParaALeitura)
{
    for (const char *codigo : {"01O12100", "", "123456789", "1,5"}) {
        LinhasNcm saida = linhas({{"1", "x"}});
        QString erro;
        EXPECT_FALSE(ImportaTextoPipeNcm({QStringLiteral("CD_NCM|DS_NCM"),
                                          QStringLiteral("22030000|Cervejas"),
                                          QString::fromUtf8(codigo) + QStringLiteral("|Descrição qualquer")},
                                         saida, &erro))
            << codigo;
        EXPECT_TRUE(saida.empty()) << codigo;
        EXPECT_TRUE(erro.contains(QStringLiteral("linha 3"))) << erro.toStdString();
    }
}

TEST(GeraTabelaNcmDeTextoPipe, GravaEmTabelasAtualizaveisOuAvisa)
{
    const struct
    {
        const char *nome;
        QByteArray texto;  // empty: no file is chosen
        QStringList mensagens;
        int linhas;        // rows written, -1: no file
    } casos[] = {
        {"boa", "CD_NCM|DS_NCM\r\n2203.00.00|Cervejas de malte\r\n01012100|-- Reprodutores\r\n", {"Concluído!"}, 2},
        {"windows-1252", "CD_NCM|DS_NCM\r\n22030000|Cerveja \xe0 base de malte\r\n", {"Concluído!"}, 1},
        {"código ruim", "CD_NCM|DS_NCM\r\n22O30000|Cervejas\r\n", {"Errro detectado!"}, -1},
        {"sem linhas", "CD_NCM|DS_NCM\r\n1|2\r\n", {"Nenhum registro foi importado!"}, -1},
        {"cancelada", "", {}, -1},
    };
    for (const auto &c : casos) {
        PastaTemporaria pasta;
        const Pastas pastas(pasta.caminho());
        ModuloDados dm;
        PreencheTabelaNcm(dm.cdsTabelaNCM, linhas({{"99999999", "anterior"}}));
        InteracaoRoteirizada i;
        if (!c.texto.isEmpty())
            i.enfileiraArquivo(pasta.escreve(QStringLiteral("ncm.txt"), c.texto));
        const bool ok = GeraTabelaNcmDeTextoPipe(i, dm.cdsTabelaNCM, pastas);
        EXPECT_EQ(i.mensagens(), c.mensagens) << c.nome;
        EXPECT_EQ(ok, c.linhas >= 0) << c.nome;
        const QString destino = pasta.arquivo(QStringLiteral("Tabelas_Atualizáveis/TabNCM.bin"));
        EXPECT_EQ(CaminhoTabelaNcmAtualizavel(pastas), destino);
        EXPECT_EQ(QFileInfo::exists(destino), c.linhas >= 0) << c.nome;
        if (c.linhas >= 0) {
            LinhasNcm gravadas;
            ASSERT_TRUE(LeArquivoTabelaNcm(destino, gravadas));
            EXPECT_EQ(static_cast<int>(gravadas.size()), c.linhas) << c.nome;
            EXPECT_TRUE(LinhasDaTabelaNcm(dm.cdsTabelaNCM) == gravadas) << c.nome;
        }
    }
    // The accent of a Windows-1252 file survives.
    PastaTemporaria pasta;
    ModuloDados dm;
    InteracaoRoteirizada i;
    i.enfileiraArquivo(pasta.escreve(QStringLiteral("a.txt"), "CD_NCM|DS_NCM\r\n22030000|Cerveja \xe0 base de malte\r\n"));
    ASSERT_TRUE(GeraTabelaNcmDeTextoPipe(i, dm.cdsTabelaNCM, Pastas(pasta.caminho())));
    EXPECT_EQ(LinhasDaTabelaNcm(dm.cdsTabelaNCM).at(0).descricao, QStringLiteral("Cerveja à base de malte"));
}

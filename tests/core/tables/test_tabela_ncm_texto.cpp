/*
 * Checks the import of pipe-separated NCM text. ImportaTextoPipeNcm turns text lines into
 * LinhasNcm. GeraTabelaNcmDeTextoPipe takes a file from the interaction, fills cdsTabelaNCM and
 * writes the table file under Tabelas_Atualizáveis. The outcome is judged by four things: the
 * recorded messages, the return value, whether the destination exists, and whether it matches the
 * in-memory table. A text over 8 MiB, or one whose table would pass the 16 MiB the readers accept,
 * must leave a previously published file as it was.
 */
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/tabela_ncm_texto.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

// Header names are trimmed and matched regardless of case, unknown columns are ignored, and the
// order is free. Dots are removed from a code and a short numeric code is zero-padded to eight
// digits. A row with no code field gets an empty code. Hyphens are removed from descriptions, so
// '-- Outros' becomes ' Outros' with its leading space kept.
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
    const ResultadoOperacao r = ImportaTextoPipeNcm(texto, saida);
    ASSERT_TRUE(r) << r.erro.toStdString();
    LinhasNcm esperado = linhas({{"01012100", " Outros"},
                                 {"00000123", "Três dígitos"},
                                 {"01051110", "Galinhasd'angola"},
                                 {"", "Só descrição"}});
    // Only the first row carries a CEST; the other rows keep the default value.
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
        const ResultadoOperacao r = ImportaTextoPipeNcm({QStringLiteral("CD_NCM|DS_NCM"),
                                                         QStringLiteral("22030000|Cervejas"),
                                                         QString::fromUtf8(codigo) + QStringLiteral("|Descrição qualquer")},
                                                        saida);
        EXPECT_FALSE(r) << codigo;
        EXPECT_TRUE(saida.empty()) << codigo;
        EXPECT_TRUE(r.erro.contains(QStringLiteral("linha 3"))) << r.erro.toStdString();
    }
}

// Each case starts from a one-row table and queues a written file unless its text is empty. After
// a successful import, cdsTabelaNCM must equal the rows written to disk. A bad code and a text
// whose rows are all skipped report the problem without writing anything.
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

TEST(GeraTabelaNcmDeTextoPipe, TextoOuTabelaAlemDosLimitesNaoGravaNada)
{
    // 8 MiB is the largest text accepted.
    const qint64 limite = qint64(8) << 20;
    const QByteArray cabecalho = "CD_NCM|DS_NCM|CD_CEST|FL_FEM\r\n";
    // Rows with long descriptions filling the text to exactly 8 MiB: a table
    // file of about the same size, read.
    const QByteArray linhaLonga = "22030000|" + QByteArray(189, 'd') + "|0302100|S\r\n";
    // The header is 30 bytes and each long row is 210 bytes. 39944 rows bring the text to 8388270
    // bytes, leaving 338 bytes for a last row whose description is 323 characters.
    QByteArray noLimite = cabecalho + linhaLonga.repeated((limite - cabecalho.size()) / linhaLonga.size() - 1);
    const qsizetype ultima = limite - noLimite.size() - 15;
    noLimite += "22030000|" + QByteArray(ultima, 'e') + "|1|S\r\n";
    ASSERT_EQ(noLimite.size(), limite);
    // The shortest rows make a table file over three times the text: 5 MB of
    // them would make one past the 16 MiB the NCM readers accept.
    const QByteArray linhaCurta = "1|a|b|c\r\n";
    // 600000 rows of 9 bytes plus the header come to 5400030 bytes, under the text limit, yet the
    // resulting table is too large.
    const QByteArray tabelaGrandeDemais = cabecalho + linhaCurta.repeated(600000);
    ASSERT_LT(tabelaGrandeDemais.size(), limite);

    const struct
    {
        const char *nome;
        QByteArray texto;
        bool gravada;
    } casos[] = {
        {"texto de 8 MiB", noLimite, true},
        {"texto além de 8 MiB", noLimite + "\r\n", false},
        {"tabela além de 16 MiB", tabelaGrandeDemais, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        PastaTemporaria pasta;
        const Pastas pastas(pasta.caminho());
        // Each case starts with a one-row table already written at the published path, so a
        // refused import can be told apart from one that was never attempted.
        const QString destino = CaminhoTabelaNcmAtualizavel(pastas);
        // The published table in place before the import.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(destino).path()));
        ASSERT_TRUE(GravaArquivoTabelaNcm(linhas({{"99999999", "anterior"}}), destino));
        ModuloDados dm;
        InteracaoRoteirizada i;
        i.enfileiraArquivo(pasta.escreve(QStringLiteral("ncm.txt"), c.texto));
        EXPECT_EQ(GeraTabelaNcmDeTextoPipe(i, dm.cdsTabelaNCM, pastas), c.gravada);
        EXPECT_EQ(i.mensagens(), QStringList{c.gravada ? "Concluído!" : "Errro detectado!"});
        LinhasNcm gravadas;
        const ResultadoOperacao lida = LeArquivoTabelaNcm(destino, gravadas);
        ASSERT_TRUE(lida) << lida.erro.toStdString();
        if (c.gravada) {
            // 39945 rows: all 39944 long rows plus the final one.
            EXPECT_EQ(gravadas.size(), size_t((limite - cabecalho.size()) / linhaLonga.size()));
            // (the description field keeps its first 300 characters)
            EXPECT_EQ(gravadas.back().descricao, QString(std::min<qsizetype>(ultima, TamanhoDescricaoNcm), QLatin1Char('e')));
        } else {
            ASSERT_EQ(gravadas.size(), 1u) << "the published table is left as it was";
            EXPECT_EQ(gravadas.at(0).descricao, "anterior");
        }
    }
}

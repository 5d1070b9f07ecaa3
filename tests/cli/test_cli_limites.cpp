// Inputs just past their size limits, refused at once through quorvel-cli
// (before anything is read into memory), and inputs within them accepted.

#include "execucao_cli.h"
#include "gtest_qt.h"
#include "pasta_dados_cli.h"
#include "pasta_temporaria.h"

#include "base/arquivo_tabela.h"
#include "media/compressao.h"
#include "stock/arquivo_estoque.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::teste::PastaTemporaria;

TEST(CliLimites, TabelaNcmAlemDoLimiteRecusada)
{
    PastaTemporaria pasta;
    QDir().mkpath(pasta.arquivo(QStringLiteral("Arquivos_BIN")));
    const QString tabela = pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin"));
    // A valid table file of 55,000 codes with long descriptions: 17 MiB.
    LinhasNcm linhas;
    for (int i = 0; i < 55000; ++i)
        linhas.push_back({QString::number(10000000 + i), QString(300, QLatin1Char('d')), QString(), QString()});
    ASSERT_TRUE(GravaArquivoTabelaNcm(linhas, tabela));
    ASSERT_GT(QFileInfo(tabela).size(), TamanhoMaximoArquivoTabelaNcm);

    auto s = quorvel::teste::executaCli({"--dir", pasta.caminho(), "ncm", "codigo", "10000005"});
    EXPECT_EQ(s.codigo, 3) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains("excede o tamanho aceito para uma tabela NCM (16 MiB).")) << s.erros.toStdString();

    // The same table cut to 40,000 codes (12 MiB) is read.
    linhas.resize(40000);
    ASSERT_TRUE(GravaArquivoTabelaNcm(linhas, tabela));
    s = quorvel::teste::executaCli({"--dir", pasta.caminho(), "ncm", "codigo", "10000005"});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, QString(300, QLatin1Char('d')) + QLatin1Char('\n'));
}

TEST(CliLimites, MidiaQueDescompactaAlemDoLimiteRecusada)
{
    PastaTemporaria pasta;
    const QByteArray inicio = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><arquivo><cabecalho><complemento>";
    const QByteArray fim = "</complemento></cabecalho><dados/></arquivo>";
    const qint64 tamanho = LimiteDescompressaoPadrao + 1;
    const QByteArray doc = inicio + QByteArray(tamanho - inicio.size() - fim.size(), 'a') + fim;
    const QString zib = pasta.escreve(QStringLiteral("grande.zib"), ComprimirDados(doc));
    for (const QStringList &comando : {QStringList{"ver", zib}, QStringList{"ver", zib, "--xml"}}) {
        const auto s = quorvel::teste::executaCli(comando);
        EXPECT_EQ(s.codigo, 3);
        EXPECT_TRUE(s.erros.contains("o conteúdo descompactado excede o limite de 128 MiB")) << s.erros.toStdString();
        EXPECT_TRUE(s.saida.isEmpty());
    }
}

TEST(CliLimites, ArquivoDeEstoqueAlemDoLimiteRecusado)
{
    PastaTemporaria pasta;
    QFile::copy(quorvel::teste::dadoDeTeste(QStringLiteral("empresas/Empresas.txt")), pasta.arquivo("Empresas.txt"));
    QFile::setPermissions(pasta.arquivo("Empresas.txt"), QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray cabecalho = "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|"
                                 "VR_ICMS_FGP_STR|VR_FEM_FGP_REST|\r\n";
    const QByteArray item = "P1|22030000||CERVEJA|UN|10|1,5|2,25|0|\r\n";
    // An ERP export of about 630,000 items: 24 MiB and a few bytes.
    const qint64 itens = (TamanhoMaximoArquivoEstoque - cabecalho.size()) / item.size() + 1;
    const QString arquivo = pasta.escreve(QStringLiteral("entrada/itens.txt"), cabecalho + item.repeated(itens));
    ASSERT_GT(QFileInfo(arquivo).size(), TamanhoMaximoArquivoEstoque);

    const auto s = quorvel::teste::executaCli({"--dir", pasta.caminho(), "importar", "3", arquivo});
    EXPECT_NE(s.codigo, 0);
    EXPECT_TRUE(s.erros.contains("é grande demais para ser lido.")) << s.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta.arquivo(
        QStringLiteral("Arquivos_CSV/AE1234567890179_1423_DC048589_2023_MA012024_LD022024.csv"))));
}

// The shortest items an ERP can export fit 2.5 million to the 24 MiB of a
// stock text file (2 GB to import): a stock holds at most 750,000 items,
// read whole at the limit, refused one item past it before any is read.
TEST(CliLimites, ArquivoDeEstoqueComItensDemaisRecusado)
{
    const QByteArray cabecalho = "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|"
                                 "VR_ICMS_FGP_STR|VR_FEM_FGP_REST\n";
    const QByteArray item = "P||||||||\n";
    const QString estoque = QStringLiteral("Arquivos_CSV/AE1234567890179_1423_DC048589_2023_MA012024_LD022024.csv");
    for (const qsizetype itens : {QuantidadeMaximaItensEstoque, QuantidadeMaximaItensEstoque + 1}) {
        quorvel::teste::PastaComEmpresas dados;
        const QString arquivo =
            dados.pasta.escreve(QStringLiteral("entrada/itens.txt"), cabecalho + item.repeated(itens));
        const auto s = quorvel::teste::executaCliLimitado("ulimit -v 2097152",
                                                          {"--dir", dados.dir, "importar", "3", arquivo, "--sim"});
        if (itens == QuantidadeMaximaItensEstoque) {
            EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
            EXPECT_TRUE(s.saida.contains("Itens: 750000")) << s.saida.toStdString();
        } else {
            EXPECT_EQ(s.codigo, 3);
            EXPECT_TRUE(s.erros.contains("tem itens demais para ser lido (mais de 750.000).")) << s.erros.toStdString();
            EXPECT_FALSE(QFileInfo::exists(dados.pasta.arquivo(estoque)));
        }
    }
}

// About 368 bytes of declaration per item below: 380,000 items make a
// document of 134 MiB from a stock file of 18 MB.
constexpr int ItensAlemDoLimite = 380000;

TEST(CliLimites, DeclaracaoAlemDoLimiteDeLeituraNaoEGerada)
{
    PastaTemporaria pasta;
    const QString dir = pasta.caminho();
    QFile::copy(quorvel::teste::dadoDeTeste(QStringLiteral("empresas/Empresas.txt")), pasta.arquivo("Empresas.txt"));
    QFile::setPermissions(pasta.arquivo("Empresas.txt"), QFile::ReadOwner | QFile::WriteOwner);
    // Company 3 (typed data): short valid items, each of which becomes a
    // record of several hundred bytes in the declaration, so a stock file
    // well within its own limit makes a document past 128 MiB.
    QByteArray itens = "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|"
                       "VR_ICMS_FGP_STR|VR_FEM_FGP_REST|\r\n";
    for (int i = 0; i < ItensAlemDoLimite; ++i)
        itens += "P" + QByteArray::number(i) + "|22030000||CERVEJA GARRAFA|CX|2|0|0|0,75|\r\n";
    auto s = quorvel::teste::executaCli(
        {"--dir", dir, "importar", "3", pasta.escreve(QStringLiteral("entrada/itens.txt"), itens)});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();

    s = quorvel::teste::executaCli({"--dir", dir, "--sim", "gerar", "3"});
    EXPECT_EQ(s.codigo, 3) << s.saida.toStdString() << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains("excede o limite de 128 MiB que o programa aceita ao exibir, listar e transmitir "
                                 "mídias.\n\nNenhum arquivo foi gravado."))
        << s.erros.toStdString();
    // Nothing written: no document, no media file, no temporary file.
    for (const char *sub : {"Arquivos_XML", "Arquivos_ZIB"})
        EXPECT_TRUE(QDir(pasta.arquivo(QLatin1String(sub))).entryList(QDir::Files | QDir::Hidden).isEmpty()) << sub;
}

TEST(CliLimites, TextoFemAlemDoLimiteRecusado)
{
    PastaTemporaria pasta;
    // A FEM text of the shortest rows just past 16 MiB (over 900,000 rows;
    // at the former 256 MiB the import ran out of memory past 4 GB).
    QByteArray texto = "FL_APLICAR|CD_NCM|PC_MVA|DS_DESCRICAO\r\n";
    for (int i = 0; texto.size() <= (qint64(16) << 20); ++i)
        texto += "Sim|" + QByteArray::number(22030000 + i) + "|40|\r\n";
    const QString arquivo = pasta.escreve(QStringLiteral("entrada/fem.txt"), texto);

    const auto s = quorvel::teste::executaCli({"--dir", pasta.caminho(), "fem", "importar", arquivo});
    EXPECT_NE(s.codigo, 0);
    EXPECT_TRUE(s.erros.contains("é grande demais para ser importado como tabela FEM (mais de 16 MiB).")) << s.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta.arquivo(QStringLiteral("Arquivos_Usuarios/TabFEM.bin"))));
    EXPECT_FALSE(QFileInfo::exists(pasta.arquivo(QStringLiteral("Tabelas_Atualizáveis/TabFEM.bin"))));
}

TEST(CliLimites, TabelaFemQueOcupariaMemoriaDemaisRecusadaSemEsgotarAMemoria)
{
    // A FEM table file of 16 MiB: one field, 16,777,216 null rows. Every row
    // would take all the fields of the FEM table: several GB from a small
    // file (under 2 GiB of address space the program died with bad_alloc).
    const quint64 linhas = quint64(16) << 20;
    QByteArray d("QVTAB\r\n\x1A", 8);
    auto poe = [&d](auto v) {
        v = qToLittleEndian(v);
        d.append(reinterpret_cast<const char *>(&v), sizeof v);
    };
    poe(quint16(1));
    poe(quint16(0));
    poe(quint64(8 + 2 + 2 + 8 + 4 + 1 + 4 + 2 + 6 + 8 + linhas + 4));
    poe(quint32(1));
    poe(quint8(1));
    poe(quint32(8));
    poe(quint16(6));
    d.append("CD_NCM");
    poe(linhas);
    d.append(qsizetype(linhas), '\0');
    poe(quint32(crc32(0, reinterpret_cast<const Bytef *>(d.constData()), uInt(d.size()))));

    quorvel::teste::PastaComEmpresas p;
    const QString fem = p.pasta.escreve(QStringLiteral("Arquivos_Usuarios/TabFEM.bin"), d);
#if defined(__SANITIZE_ADDRESS__)
    const char *const limite = "true";
#else
    const char *const limite = "ulimit -v 2097152";
#endif
    const auto s = quorvel::teste::executaCliLimitado(limite, {"--dir", p.dir, "validar", "3"});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains("TabFEM.bin é grande demais para um arquivo de tabela: carregá-lo ocuparia mais de "
                                 "768 MiB de memória."))
        << s.erros.toStdString();
    EXPECT_TRUE(s.saida.contains("Validação processada em")) << s.saida.toStdString();
    EXPECT_EQ(QFileInfo(fem).size(), d.size()) << "the file is left where it is";
}

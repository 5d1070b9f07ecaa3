/*
 * Drives the compactar and descompactar commands of the command-line program on files in a
 * temporary folder. The first test compresses an XML document into the data folder chosen by
 * --dir. It checks that an existing media file is kept unless --sim answers the overwrite
 * question, then decompresses the file back to the same bytes. The second test feeds bad arguments
 * and bad files and expects exit code 2 for usage errors and 3 for failures, a known message on
 * standard error and nothing on standard output.
 */
#include "execucao_cli.h"
#include "media/compressao.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using quorvel::teste::PastaTemporaria;

namespace {

using Saida = quorvel::teste::ExecucaoCli;

Saida cli(const QStringList &argumentos)
{
    return quorvel::teste::executaCli(argumentos);
}

// The document has CR LF line ends and a non-ASCII byte, so the round trip only passes if
// compression and decompression keep every byte exactly.
const QByteArray Documento = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo><dados>S\xE3o</dados></arquivo>\r\n";

} // namespace

TEST(CliCompactar, IdaEVoltaComPerguntaAntesDeSobrepor)
{
    PastaTemporaria pasta;
    // Folder names with spaces check that paths reach the program whole.
    const QString xml = pasta.escreve(QStringLiteral("com espaço/AE1.xml"), Documento);
    // Without a destination the media file goes to the data folder's
    // Arquivos_ZIB (created when missing), as the manual tool does; nothing
    // is written beside the source.
    const QString dados = pasta.arquivo(QStringLiteral("dados com espaço"));
    const QString zib = dados + QStringLiteral("/Arquivos_ZIB/AE1.zib");
    // --dir comes before the command name, as an option for the whole program.
    const QStringList dir{QStringLiteral("--dir"), dados};

    Saida s = cli(dir + QStringList{QStringLiteral("compactar"), xml});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    // On success the program prints only the output path, in the platform's native separators,
    // followed by a newline.
    EXPECT_EQ(s.saida, QDir::toNativeSeparators(zib) + QLatin1Char('\n'));
    // The media file is checked by decompressing it in the test itself, apart from the
    // descompactar command.
    EXPECT_TRUE(quorvel::DescomprimirDados(pasta.le(zib)) == Documento);
    EXPECT_FALSE(QFile::exists(pasta.arquivo(QStringLiteral("com espaço/AE1.zib"))));

    // The media file exists now: without --sim the question is answered No.
    pasta.escreve(QStringLiteral("dados com espaço/Arquivos_ZIB/AE1.zib"), "antigo");
    s = cli(dir + QStringList{QStringLiteral("compactar"), xml});
    // Declining the question exits with 3 and leaves the old media file as it was.
    EXPECT_EQ(s.codigo, 3);
    EXPECT_TRUE(s.erros.contains(QStringLiteral("Deseja continuar mesmo assim sobrepondo o aquivo? [Não]")))
        << s.erros.toStdString();
    EXPECT_TRUE(pasta.le(zib) == QByteArray("antigo"));
    // --sim answers Yes to the overwrite question, so the same command now succeeds.
    s = cli(dir + QStringList{QStringLiteral("--sim"), QStringLiteral("compactar"), xml});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();

    const QString volta = pasta.arquivo(QStringLiteral("volta.xml"));
    // With a destination given, the decompressed file goes there and that path is printed.
    s = cli({QStringLiteral("descompactar"), zib, volta});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, QDir::toNativeSeparators(volta) + QLatin1Char('\n'));
    EXPECT_TRUE(pasta.le(volta) == Documento);
}

TEST(CliCompactar, Erros)
{
    PastaTemporaria pasta;
    const QString xml = pasta.escreve(QStringLiteral("AE1.xml"), Documento);
    // This file has the .zib extension but holds plain XML, so it passes the extension check and
    // fails on decompression.
    const QString ruim = pasta.escreve(QStringLiteral("AE2.zib"), Documento);
    const struct
    {
        QStringList argumentos;
        int codigo;
        QString trecho;
    } casos[] = {
        {{"compactar"}, 2, "uso: quorvel-cli compactar"},
        {{"descompactar", "a.zib", "b.xml", "c"}, 2, "uso: quorvel-cli descompactar"},
        {{"descompactar", xml}, 2, "Extensão do arquivo selecionado deve corresponder a um tipo .zib!"},
        {{"descompactar", ruim}, 3, "Não foi possível descompactar o arquivo"},
        {{"--dir", pasta.caminho(), "compactar", pasta.arquivo("falta.xml")}, 3, "o arquivo não foi encontrado"},
    };
    // Wrong argument counts and a non-.zib input are usage errors with code 2. A bad media file
    // and a missing source are failures with code 3.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        const Saida s = cli(c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo);
        EXPECT_TRUE(s.erros.contains(c.trecho)) << s.erros.toStdString();
        EXPECT_TRUE(s.saida.isEmpty());
    }
    // The failed decompression of AE2.zib leaves no AE2.xml in the folder.
    EXPECT_FALSE(QFile::exists(pasta.arquivo(QStringLiteral("AE2.xml"))));
}

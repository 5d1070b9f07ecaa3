/*
 * Tests the zlib media routines and the file digest helpers. Comprimir and Descomprimir work from
 * file to file, while ComprimirDados and DescomprimirDados work on byte arrays. Each pair is
 * checked against the other and against bare zlib calls. The output must be exactly the level-9
 * zlib stream. Decompression must accept any zlib stream and must reject truncated, corrupt,
 * foreign or over-long input with an ErroMidia that names the file and the cause, leaving the
 * destination and the folder as they were. The digest tests compare the SHA-1 and MD5 of files and
 * of text with known values.
 */
#include "media/compressao.h"
#include "media/digestos.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace quorvel;
using quorvel::teste::PastaTemporaria;

namespace {

// A small XML document in ISO-8859-1 with raw Latin-1 accented bytes inside CDATA and CRLF line
// ends, so round trips must keep bytes that are not valid UTF-8.
QByteArray documentoLatin1()
{
    QByteArray d = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo><cabecalho>"
                   "<identificador>0012345678901</identificador></cabecalho><dados><empresa>"
                   "<NomeEmpresarial><![CDATA[Com\xE9rcio S\xE3o Jo\xE3o & Filhos]]></NomeEmpresarial>"
                   "</empresa></dados></arquivo>\r\n";
    return d;
}

// Fills tamanho bytes from a generator with the fixed seed 42, so this incompressible data is the
// same on every run and failures reproduce.
QByteArray aleatorio(int tamanho)
{
    QByteArray b(tamanho, Qt::Uninitialized);
    QRandomGenerator gerador(42);
    for (int i = 0; i < tamanho; ++i)
        b[i] = char(gerador.bounded(256));
    return b;
}

// What the one-call zlib compressor gives at level 9 (window 15, memory level 8).
QByteArray compress2Nivel9(const QByteArray &dados)
{
    // compressBound gives the worst-case output size. compress2 then overwrites tamanho with the
    // size actually written, which the resize below keeps.
    uLongf tamanho = compressBound(uLong(dados.size()));
    QByteArray saida(int(tamanho), Qt::Uninitialized);
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(saida.data()), &tamanho,
                        reinterpret_cast<const Bytef *>(dados.constData()), uLong(dados.size()), 9),
              Z_OK);
    saida.resize(int(tamanho));
    return saida;
}

// Inflates with a bare zlib call: windowBits 15 = zlib, -15 = raw deflate, 31 = gzip.
int infla(const QByteArray &midia, int bitsJanela, QByteArray *saida)
{
    // Zero-initialising the stream leaves zalloc, zfree and opaque null, which makes zlib use its
    // default allocator.
    z_stream z{};
    if (inflateInit2(&z, bitsJanela) != Z_OK)
        return Z_STREAM_ERROR;
    // A 1 MiB output window is reused on each pass, and each pass appends only the bytes inflate
    // filled, which is buf.size() minus avail_out.
    QByteArray buf(1 << 20, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(midia.constData()));
    z.avail_in = uInt(midia.size());
    int r = Z_OK;
    saida->clear();
    // Runs while inflate reports progress. It stops on Z_STREAM_END, on any error, on Z_BUF_ERROR
    // (no progress possible), and when the input is used up with output room left, which is how a
    // truncated stream ends here. The caller tells these cases apart by the returned code.
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buf.data());
        z.avail_out = uInt(buf.size());
        r = inflate(&z, Z_NO_FLUSH);
        saida->append(buf.constData(), buf.size() - int(z.avail_out));
        if (r == Z_BUF_ERROR || (r == Z_OK && z.avail_in == 0 && z.avail_out != 0))
            break;
    }
    inflateEnd(&z);
    return r;
}

// Lists plain and hidden files sorted by name, so tests can show that no temporary file was left
// next to the outputs.
QStringList arquivosDa(const PastaTemporaria &pasta)
{
    return QDir(pasta.caminho()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

struct CasoIdaEVolta
{
    const char *nome;
    QByteArray conteudo;
};

} // namespace

TEST(Compressao, IdaEVoltaArquivoEMemoriaIgualAoCompressorPadrao)
{
    // 120000 copies of a short record give several MiB of highly repetitive text, which spans many
    // read and write blocks yet compresses to very little.
    const QByteArray repetitivo = QByteArray("<registro><cd_ncm>22030000</cd_ncm></registro>\r\n").repeated(120000);
    const CasoIdaEVolta casos[] = {
        {"vazio", QByteArray()},
        {"um byte", QByteArray("x")},
        {"documento latin-1", documentoLatin1()},
        {"aleatorio 300 KiB", aleatorio(300 * 1024)},
        {"repetitivo 5 MiB", repetitivo},
    };
    PastaTemporaria pasta;
    // Every case reuses the same three file names, so the later cases also check that existing
    // outputs are overwritten.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString xml = pasta.escreve(QStringLiteral("doc.xml"), caso.conteudo);
        const QString zib = pasta.arquivo(QStringLiteral("doc.zib"));
        const QString volta = pasta.arquivo(QStringLiteral("volta.xml"));

        Comprimir(xml, zib);
        const QByteArray midia = pasta.le(zib);
        ASSERT_GE(midia.size(), 2);
        // 0x78 0xDA is the zlib header for a 32 KiB window with the maximum-compression flag,
        // which level 9 sets.
        EXPECT_EQ(quint8(midia.at(0)), 0x78);
        EXPECT_EQ(quint8(midia.at(1)), 0xDA);
        // Exactly a standard zlib stream for those settings, nothing around it.
        EXPECT_TRUE(midia == compress2Nivel9(caso.conteudo));
        // The file form and the memory form must give the same bytes, so either one can produce a
        // media file.
        EXPECT_TRUE(ComprimirDados(caso.conteudo) == midia);

        Descomprimir(zib, volta);
        EXPECT_TRUE(pasta.le(volta) == caso.conteudo);
        EXPECT_TRUE(DescomprimirDados(midia) == caso.conteudo);
    }
    // Only the three named files remain after all cases; any leftover temporary file would show up
    // here.
    EXPECT_EQ(arquivosDa(pasta), (QStringList{"doc.xml", "doc.zib", "volta.xml"}));
}

TEST(Compressao, ArquivoVazioDaFluxoDeOitoBytes)
{
    PastaTemporaria pasta;
    const QString xml = pasta.escreve(QStringLiteral("vazio.xml"), QByteArray());
    Comprimir(xml, pasta.arquivo(QStringLiteral("vazio.zib")));
    // A zlib stream of empty input is made of two header bytes, an empty final deflate block and
    // the four-byte Adler-32 trailer.
    EXPECT_EQ(pasta.le(QStringLiteral("vazio.zib")).toHex(), QByteArray("78da030000000001"));
}

TEST(Compressao, SaidaAceitaPorInfladorZlibERecusadaComoDeflateOuGzip)
{
    const QByteArray doc = documentoLatin1();
    const QByteArray midia = ComprimirDados(doc);

    QByteArray saida;
    // Window bits 15 expects the zlib wrapper. Full success is Z_STREAM_END, not just Z_OK.
    EXPECT_EQ(infla(midia, 15, &saida), Z_STREAM_END);
    EXPECT_TRUE(saida == doc);

    // uncompress needs the output capacity up front. The original size is known here, so tamanho
    // starts at doc.size().
    uLongf tamanho = uLongf(doc.size());
    QByteArray buf(doc.size(), Qt::Uninitialized);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(buf.data()), &tamanho,
                         reinterpret_cast<const Bytef *>(midia.constData()), uLong(midia.size())),
              Z_OK);
    EXPECT_TRUE(buf == doc);

    // A raw-deflate reader meets the zlib header where block data should be, and the stream lacks
    // the gzip magic bytes, so neither reader can reach a clean end.
    EXPECT_NE(infla(midia, -15, &saida), Z_STREAM_END);
    EXPECT_NE(infla(midia, 31, &saida), Z_STREAM_END);
}

TEST(Compressao, DescomprimeFluxoZlibDeOutroNivel)
{
    // Any zlib stream is accepted, whatever level produced it.
    const QByteArray doc = documentoLatin1().repeated(50);
    uLongf tamanho = compressBound(uLong(doc.size()));
    QByteArray rapida(int(tamanho), Qt::Uninitialized);
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(rapida.data()), &tamanho,
                        reinterpret_cast<const Bytef *>(doc.constData()), uLong(doc.size()), 1),
              Z_OK);
    rapida.resize(int(tamanho));
    // Level 1 output has different bytes from level 9, yet decompression must not depend on the
    // level.
    EXPECT_TRUE(DescomprimirDados(rapida) == doc);
}

TEST(Compressao, MidiaDefeituosaDaErroClaroENaoTocaODestino)
{
    // 200 KiB of random data makes the stream longer than one read block, so the corrupted byte
    // lies beyond the first block.
    const QByteArray doc = aleatorio(200 * 1024);  // spans several read blocks
    const QByteArray midia = ComprimirDados(doc);
    QByteArray corrompida = midia;
    // XOR with 0x55 flips four bits of the middle byte of the deflate data.
    corrompida[midia.size() / 2] = char(corrompida.at(midia.size() / 2) ^ 0x55);
    QByteArray adlerErrado = midia;
    // The last byte belongs to the Adler-32 trailer. Flipping its low bit leaves the data
    // inflatable but makes its checksum wrong.
    adlerErrado[midia.size() - 1] = char(adlerErrado.at(midia.size() - 1) ^ 0x01);
    QByteArray gzip(4096, Qt::Uninitialized);
    {
        z_stream z{};
        // Window bits 31 (15 + 16) makes deflate write a gzip wrapper instead of a zlib one. The 4
        // KiB buffer holds the small document in one Z_FINISH call.
        ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
        const QByteArray d = documentoLatin1();
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(d.constData()));
        z.avail_in = uInt(d.size());
        z.next_out = reinterpret_cast<Bytef *>(gzip.data());
        z.avail_out = uInt(gzip.size());
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        gzip.resize(int(z.total_out));
        deflateEnd(&z);
    }

    const struct
    {
        const char *nome;
        QByteArray conteudo;
        const char *trecho;  // part of the expected message
    } casos[] = {
        {"vazio", QByteArray(), "está vazio"},
        {"só o cabeçalho", midia.left(2), "incompleto (truncado)"},
        {"cortado ao meio", midia.left(midia.size() / 2), "incompleto (truncado)"},
        {"sem os 4 últimos bytes", midia.left(midia.size() - 4), "incompleto (truncado)"},
        {"byte trocado", corrompida, "corrompido"},
        {"adler-32 errado", adlerErrado, "corrompido"},
        {"gzip", gzip, "corrompido"},
        {"texto puro", QByteArray("<?xml version=\"1.0\"?><arquivo/>"), "corrompido"},
        {"lixo depois do fim", midia + QByteArray("XYZ"), "há dados após o fim"},
    };

    PastaTemporaria pasta;
    // The destination holds known text before every case, so the check below can show that a
    // failed decompression never writes to it.
    const QString destino = pasta.escreve(QStringLiteral("destino.xml"), "conteúdo anterior");
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The bad input is rewritten under the same name for each case.
        const QString zib = pasta.escreve(QStringLiteral("ruim.zib"), caso.conteudo);
        try {
            Descomprimir(zib, destino);
            ADD_FAILURE() << "sem erro";
        } catch (const ErroMidia &e) {
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível descompactar o arquivo ")))
                << e.what();
            EXPECT_TRUE(e.mensagem().contains(QDir::toNativeSeparators(zib))) << e.what();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(caso.trecho))) << e.what();
        }
        EXPECT_TRUE(pasta.le(destino) == QByteArray("conteúdo anterior"));
        // The in-memory routine must reject the same inputs. It has no file name, so only the
        // exception type is checked.
        EXPECT_THROW(DescomprimirDados(caso.conteudo), ErroMidia);
    }
    // No temporary file was left behind.
    EXPECT_EQ(arquivosDa(pasta), (QStringList{"destino.xml", "ruim.zib"}));
}

TEST(Compressao, LimiteDeTamanhoInterrompeADescompressao)
{
    const qint64 MiB = 1024 * 1024;
    // Zeros compress to a few KiB (checked below as under 16 KiB), so it is the limit, not the
    // input size, that must stop decompression.
    const QByteArray zeros(int(3 * MiB), '\0');  // a "bomb" in miniature: a few KiB unpacking to 3 MiB
    PastaTemporaria pasta;
    const QString zib = pasta.arquivo(QStringLiteral("bomba.zib"));
    Comprimir(pasta.escreve(QStringLiteral("zeros.bin"), zeros), zib);
    ASSERT_LT(QFileInfo(zib).size(), 16 * 1024);
    const QString destino = pasta.arquivo(QStringLiteral("bomba.xml"));

    try {
        // The third argument is a byte limit on decompressed output: 2 MiB = 2097152 bytes,
        // against the 3145728 bytes produced.
        Descomprimir(zib, destino, 2 * MiB);
        ADD_FAILURE() << "sem erro";
    } catch (const ErroMidia &e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("excede o limite de 2 MiB"))) << e.what();
    }
    // When the limit is exceeded, no destination file is left.
    EXPECT_FALSE(QFile::exists(destino));
    try {
        // One byte under the output size still fails: 3 × 1048576 − 1 = 3145727. Together with the
        // case above, the expected texts show a whole-MiB limit worded in MiB and any other limit
        // in bytes.
        DescomprimirDados(pasta.le(zib), 3 * MiB - 1);
        ADD_FAILURE() << "sem erro";
    } catch (const ErroMidia &e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("excede o limite de 3145727 bytes"))) << e.what();
    }

    // Exactly at the limit is still accepted.
    Descomprimir(zib, destino, 3 * MiB);
    EXPECT_EQ(QFileInfo(destino).size(), 3 * MiB);
    // The default holds a declaration of 100,000 items (about 700 bytes
    // each) with room to spare, and no more than the viewer reads within
    // 1 GB of memory.
    EXPECT_GE(LimiteDescompressaoPadrao, 100000 * 700 + 32 * MiB);
    EXPECT_LE(LimiteDescompressaoPadrao, 128 * MiB);
}

TEST(Compressao, ErrosDeArquivoAoComprimirEDescomprimir)
{
    PastaTemporaria pasta;
    const QString xml = pasta.escreve(QStringLiteral("doc.xml"), documentoLatin1());
    const QString zib = pasta.escreve(QStringLiteral("doc.zib"), "anterior");
    // A path inside a folder that does not exist, so the write fails.
    const QString semPasta = pasta.arquivo(QStringLiteral("nao_existe/doc.zib"));

    const struct
    {
        const char *nome;
        // Each case wraps its call in a lambda that captures the paths by reference, so one loop
        // can check the message of every failing call.
        std::function<void()> acao;
        const char *trecho;
    } casos[] = {
        {"origem ausente", [&] { Comprimir(pasta.arquivo("falta.xml"), zib); }, "o arquivo não foi encontrado"},
        {"origem é pasta", [&] { Comprimir(pasta.caminho(), zib); }, "o caminho indica uma pasta"},
        {"pasta de destino ausente", [&] { Comprimir(xml, semPasta); }, "Não foi possível gravar o arquivo"},
        {"destino é pasta", [&] { Comprimir(xml, pasta.caminho()); }, "o caminho indica uma pasta"},
        {"mídia ausente", [&] { Descomprimir(pasta.arquivo("falta.zib"), xml); }, "o arquivo não foi encontrado"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        try {
            caso.acao();
            ADD_FAILURE() << "sem erro";
        } catch (const ErroMidia &e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(caso.trecho))) << e.what();
        }
    }
    // Failed calls must leave the existing media file and the source unchanged, and must not
    // create the missing folder.
    EXPECT_TRUE(pasta.le(zib) == QByteArray("anterior"));
    EXPECT_TRUE(pasta.le(xml) == documentoLatin1());
    EXPECT_FALSE(QFile::exists(semPasta));
}

TEST(Compressao, DestinoIgualAOrigemNaoPerdeDados)
{
    // Decompressing a file onto itself when it is not a media file must not
    // destroy it.
    PastaTemporaria pasta;
    const QString xml = pasta.escreve(QStringLiteral("doc.xml"), documentoLatin1());
    // Plain XML is not a zlib stream, so decompression fails before anything is written over the
    // source.
    EXPECT_THROW(Descomprimir(xml, xml), ErroMidia);
    EXPECT_TRUE(pasta.le(xml) == documentoLatin1());
    // Compressing onto itself replaces it with its media form.
    Comprimir(xml, xml);
    EXPECT_TRUE(DescomprimirDados(pasta.le(xml)) == documentoLatin1());
}

TEST(Digestos, VetoresConhecidosEmArquivoETexto)
{
    // Each row pairs an input with its expected SHA-1 and MD5 in upper-case hex. The inputs are
    // widely used digest test strings.
    const struct
    {
        QByteArray conteudo;
        const char *sha1;
        const char *md5;
    } casos[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "C12252CEDA8BE8994D5FA0290A47231C1D16AAE3", "F96B697D7CB7938D525A2F31AAF161D0"},
        // Larger than a read block: the digest runs across blocks.
        {QByteArray(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F",
         "7707D6AE4E027C70EEA2A935C2296F21"},
    };
    PastaTemporaria pasta;
    for (const auto &caso : casos) {
        // Only the first 20 bytes are traced, so the million-byte case does not flood the failure
        // output.
        SCOPED_TRACE(caso.conteudo.left(20).toStdString());
        const QString arq = pasta.escreve(QStringLiteral("a.bin"), caso.conteudo);
        EXPECT_EQ(GeraSHA1Arquivo(arq), QString::fromLatin1(caso.sha1));
        EXPECT_EQ(GeraMD5Arquivo(arq), QString::fromLatin1(caso.md5));
        // The send-time digest is the same MD5 with a to f in lower case.
        EXPECT_EQ(GeraMD5ArquivoEnvio(arq), QString::fromLatin1(caso.md5).toLower());
        // fromLatin1 maps each byte to one character, and these ASCII inputs give the same bytes
        // when hashed as text, so the file digests serve as the expected values.
        EXPECT_EQ(GeraMD5Texto(QString::fromLatin1(caso.conteudo)), QString::fromLatin1(caso.md5));
    }
}

TEST(Digestos, TextoNaPaginaDeCodigoWindows1252)
{
    // The text is hashed in Windows-1252 (the codec has its own tests).
    EXPECT_EQ(GeraMD5Texto(QStringLiteral("ação")), QStringLiteral("AE4A7803202641A834921DAD2D15BB2C"));
    // The en dash and the euro sign exist in Windows-1252 but not in Latin-1, so this case depends
    // on that code page.
    EXPECT_EQ(GeraMD5Texto(QStringLiteral("Protocolo 123 – €")), QStringLiteral("EB32ECE0FA48371E40D04DBB7AF6FB94"));
}

TEST(Digestos, ArquivoAusenteDaErro)
{
    PastaTemporaria pasta;
    // The three file digest functions share one signature, so an initializer list of their
    // pointers lets one loop check that each of them reports a missing file.
    for (const auto &funcao : {GeraSHA1Arquivo, GeraMD5Arquivo, GeraMD5ArquivoEnvio}) {
        try {
            funcao(pasta.arquivo(QStringLiteral("falta.xml")));
            ADD_FAILURE() << "sem erro";
        } catch (const ErroMidia &e) {
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("o arquivo não foi encontrado"))) << e.what();
        }
    }
}

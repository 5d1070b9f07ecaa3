/*
 * Tests gravaArquivoSeguro, which replaces a file's contents either from a byte array or from a
 * writer callback that receives a QIODevice and a reason string. A successful call must leave
 * exactly the new bytes and no extra files in the folder. A failed call must return a false
 * ResultadoOperacao whose erro names the native path, and must create nothing. An abandoned write
 * must keep the old contents byte for byte.
 */
#include "util/gravacao_segura.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Includes hidden files and sorts by name, so a leftover temporary file shows up in the comparison
// even if its name starts with a dot.
QStringList arquivosDaPasta(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(GravacaoSegura, SubstituiOArquivoInteiro)
{
    teste::PastaTemporaria tmp;
    const QString caminho = tmp.escreve("Empresas.txt", QByteArray(5000, 'v'));
    // The old file has 5000 bytes and the new content has 6, so any leftover tail of 'v' bytes
    // would make the read-back comparison fail.
    const ResultadoOperacao r = gravaArquivoSeguro(caminho, QByteArray("novo\r\n"));
    ASSERT_TRUE(r) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.isEmpty());
    EXPECT_EQ(tmp.le(caminho), QByteArray("novo\r\n"));
    EXPECT_EQ(arquivosDaPasta(tmp.caminho()), QStringList({"Empresas.txt"}));

    // Through a writer, and creating a file that did not exist.
    const QString novo = tmp.arquivo("CONFIG.ini");
    // The writer reports success only when both writes return their full lengths, 8 and 11 bytes.
    ASSERT_TRUE(gravaArquivoSeguro(novo, [](QIODevice &d, QString &) {
        return d.write("[PATH]\r\n") == 8 && d.write("PathMOX=x\r\n") == 11;
    }));
    EXPECT_EQ(tmp.le(novo), QByteArray("[PATH]\r\nPathMOX=x\r\n"));
}

TEST(GravacaoSegura, DestinoImpossivelRelataONomeENaoCriaNada)
{
    teste::PastaTemporaria tmp;
    const QString arquivoComum = tmp.escreve("comum.txt", "x");
    QDir(tmp.caminho()).mkdir("pasta");
    // Each destination must fail: a missing parent folder, a path below a regular file, an
    // existing directory, and an empty path.
    const QString destinos[] = {
        tmp.arquivo("falta/Empresas.txt"),  // folder missing
        arquivoComum + "/Empresas.txt",     // below a regular file
        tmp.arquivo("pasta"),               // a folder
        QString(),
    };
    for (const QString &destino : destinos) {
        const ResultadoOperacao r = gravaArquivoSeguro(destino, QByteArray("dados"));
        const QString &erro = r.erro;
        EXPECT_FALSE(r) << destino.toStdString();
        EXPECT_TRUE(erro.startsWith("Não foi possível gravar o arquivo " + QDir::toNativeSeparators(destino) + ": "))
            << erro.toStdString();
        // The message must be longer than the bare prefix, so a reason follows the colon.
        EXPECT_GT(erro.size(), QString("Não foi possível gravar o arquivo " + destino + ": ").size());
    }
    EXPECT_EQ(arquivosDaPasta(tmp.caminho()), QStringList({"comum.txt"}));
    // The failed attempt on the directory must not remove or replace it.
    EXPECT_TRUE(QFileInfo(tmp.arquivo("pasta")).isDir());
}

TEST(GravacaoSegura, EscritaAbandonadaMantemOAntigo)
{
    teste::PastaTemporaria tmp;
    const QByteArray antigo("linha 1\r\nlinha 2\r\n");
    const QString caminho = tmp.escreve("estoque.csv", antigo);

    // When the writer gives an empty reason, the message falls back to "gravação interrompida".
    struct Caso { const char *nome; QString motivo; QString esperado; };
    const Caso casos[] = {
        {"com motivo", "item 3 inválido", "item 3 inválido"},
        {"sem motivo", QString(), "gravação interrompida"},
    };
    for (const auto &c : casos) {
        // The writer stores part of the data, then gives up by returning false.
        const ResultadoOperacao r = gravaArquivoSeguro(caminho, [&](QIODevice &d, QString &motivo) {
            d.write("metade do conte");
            motivo = c.motivo;
            return false;
        });
        EXPECT_FALSE(r) << c.nome;
        EXPECT_EQ(r.erro, mensagemErroGravacao(caminho, c.esperado)) << c.nome;
        EXPECT_EQ(tmp.le(caminho), antigo) << c.nome;
        // The half-written data is discarded, with no temporary file left behind.
        EXPECT_EQ(arquivosDaPasta(tmp.caminho()), QStringList({"estoque.csv"})) << c.nome;
    }
}

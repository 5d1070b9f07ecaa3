/*
 * Tests the version-document reader and its helpers. LeDocumentoVersao reads only the element
 * named exactly after the program, trims values and lowercases a 64-digit hex digest, dropping any
 * other digest. It refuses documents that are empty, cut short, lack that element or a required
 * field, or name an installer outside the folder. NomeInstaladorSeguro accepts simple names and
 * rejects path, drive, control, shell and non-ASCII forms. VersaoOfertadaMaior compares versions
 * with the dots removed, and the URL helpers build the document and installer addresses under the
 * site.
 */
#include "gtest_qt.h"

#include "online/documento_versao.h"
#include "online/enderecos.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Puts another program's element first, with a higher version, so a reader that took the first
// element would return the wrong fields.
QByteArray documento(const QByteArray &filhos, const QByteArray &programa = "quorvel")
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<parametros>\n"
           "  <outro_programa><versaoAtual>9.9.9.9</versaoAtual>"
           "<arquivoInstalacao>outro.exe</arquivoInstalacao></outro_programa>\n"
           "  <" + programa + ">" + filhos + "</" + programa + ">\n</parametros>\n";
}

// Uppercase hex of 64 digits; the reader must return it lowercased.
const QByteArray digest = "3F1A0000000000000000000000000000000000000000000000000000000000B9";

} // namespace

TEST(LeDocumentoVersao, CamposDoElementoDoPrograma)
{
    const QByteArray texto = documento(
        "<arquivoInstalacao> quorvel_instalacao.exe </arquivoInstalacao>"
        "<versaoAtual>3.0.1.7</versaoAtual>"
        "<mensagemPre>Corrige o cálculo do FEM.</mensagemPre>"
        "<exibirMsgPre>S</exibirMsgPre>"
        "<permitirVersaoAnterior>S</permitirVersaoAnterior>"
        "<sha256ArquivoInstalacao>" + digest + "</sha256ArquivoInstalacao>");
    // Converted to Latin-1 so the accented message arrives in the encoding the declaration names.
    const auto d = LeDocumentoVersao(QString::fromUtf8(texto).toLatin1());
    ASSERT_TRUE(d);
    // Surrounding spaces in the installer name are trimmed.
    EXPECT_EQ(d->arquivoInstalacao, "quorvel_instalacao.exe");
    EXPECT_EQ(d->versaoAtual, "3.0.1.7");
    EXPECT_EQ(d->mensagemPre, QString::fromUtf8("Corrige o cálculo do FEM."));
    EXPECT_TRUE(d->exibirMsgPre);
    EXPECT_TRUE(d->permitirVersaoAnterior);
    EXPECT_EQ(d->sha256Instalacao, digest.toLower());
}

TEST(LeDocumentoVersao, DigestOpcionalEIndicadores)
{
    struct Caso { QByteArray extra; QByteArray digest; bool exibe; };
    // An absent, empty, short or non-hex digest gives an empty one, while whitespace around a
    // valid one is trimmed. exibirMsgPre is true only for uppercase S, and permitirVersaoAnterior
    // stays false when absent.
    const Caso casos[] = {
        {"", "", false},                                                          // older documents
        {"<sha256ArquivoInstalacao></sha256ArquivoInstalacao>", "", false},
        {"<sha256ArquivoInstalacao>abc</sha256ArquivoInstalacao>", "", false},    // too short
        {"<sha256ArquivoInstalacao>" + digest.left(63) + "Z</sha256ArquivoInstalacao>", "", false},
        {"<sha256ArquivoInstalacao>\n  " + digest + "\n</sha256ArquivoInstalacao>", digest.toLower(), false},
        {"<exibirMsgPre>N</exibirMsgPre>", "", false},
        {"<exibirMsgPre>s</exibirMsgPre>", "", false},
        {"<exibirMsgPre>S</exibirMsgPre>", "", true},
    };
    for (const Caso &c : casos) {
        const auto d = LeDocumentoVersao(
            documento("<arquivoInstalacao>q.exe</arquivoInstalacao><versaoAtual>3.0.1.7</versaoAtual>" + c.extra));
        ASSERT_TRUE(d) << c.extra.toStdString();
        EXPECT_EQ(d->sha256Instalacao, c.digest) << c.extra.toStdString();
        EXPECT_EQ(d->exibirMsgPre, c.exibe) << c.extra.toStdString();
        EXPECT_FALSE(d->permitirVersaoAnterior);
    }
}

TEST(LeDocumentoVersao, DocumentosRecusados)
{
    const QByteArray completo = "<arquivoInstalacao>q.exe</arquivoInstalacao><versaoAtual>3.0.1.7</versaoAtual>";
    struct Caso { const char *nome; QByteArray texto; };
    const Caso casos[] = {
        {"vazio", ""},
        {"página HTML de erro", "<html><body><h1>404</h1><p>Not found</body></html>"},
        {"truncado", documento(completo).left(60)},
        {"sem o elemento do programa", documento(completo, "outro")},
        {"nome com maiúsculas", documento(completo, "Quorvel")},
        {"sem versaoAtual", documento("<arquivoInstalacao>q.exe</arquivoInstalacao>")},
        {"sem arquivoInstalacao", documento("<versaoAtual>3.0.1.7</versaoAtual>")},
        {"instalador fora da pasta", documento("<arquivoInstalacao>../q.exe</arquivoInstalacao>"
                                               "<versaoAtual>3.0.1.7</versaoAtual>")},
    };
    // Every case must give an empty result rather than partial fields.
    for (const Caso &c : casos)
        EXPECT_FALSE(LeDocumentoVersao(c.texto)) << c.nome;
}

TEST(NomeInstaladorSeguro, SoNomesSimples)
{
    const QStringList bons = {"quorvel_instalacao.exe", "Quorvel Setup 3.0.1.7.exe", "q-1.msi", "a"};
    // Includes a 201-character name and names ending in a line break, which must be refused even
    // though the rest of the name is acceptable.
    const QStringList ruins = {"", ".", "..", "../q.exe", "..\\q.exe", "pasta/q.exe", "pasta\\q.exe",
                               "C:q.exe", "C:\\Windows\\q.exe", "/tmp/q.exe", ".oculto.exe", "q.exe ",
                               "q.exe.", "q..exe", "q\nexe", "q|calc.exe", "q;rm.exe", "instalação.exe",
                               QString(201, 'a'),
                               // A line end at the very end (found by the installer name fuzz target).
                               "q.exe\n", "a\n"};
    for (const QString &n : bons)
        EXPECT_TRUE(NomeInstaladorSeguro(n)) << n.toStdString();
    for (const QString &n : ruins)
        EXPECT_FALSE(NomeInstaladorSeguro(n)) << n.toStdString();
}

TEST(VersaoOfertadaMaior, ComparaSemPontosComoTexto)
{
    struct Caso { QString ofertada, propria; bool maior; };
    const Caso casos[] = {
        {"3.0.1.7", "3.0.1.6", true},
        {"3.0.1.6", "3.0.1.6", false},
        {"3.0.1.5", "3.0.1.6", false},
        {"3.1.0.0", "3.0.9.9", true},
        {"4.0.0.0", "3.9.9.9", true},
        {"3017", "3.0.1.6", true},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(VersaoOfertadaMaior(c.ofertada, c.propria), c.maior)
            << c.ofertada.toStdString() << " x " << c.propria.toStdString();
}

TEST(EnderecosDaVersao, DocumentoEInstaladorNoSite)
{
    EnderecosOnline e;
    e.site = "https://sefaz.exemplo.test";
    EXPECT_EQ(UrlDocumentoVersao(e), "https://sefaz.exemplo.test/empresas/substituicao_tributaria/"
                                     "apuracao_estoque/files/parametros_Apuracoes_ST.txt");
    // Spaces in the offered name are percent-encoded in the installer URL.
    EXPECT_EQ(UrlInstalador(e, "Quorvel Setup.exe"),
              "https://sefaz.exemplo.test/empresas/substituicao_tributaria/apuracao_estoque/Quorvel%20Setup.exe");
}

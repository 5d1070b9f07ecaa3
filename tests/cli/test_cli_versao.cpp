/*
 * Runs the command-line program's versao command against a local HTTP server and checks its exit
 * code, standard output and standard error. The served parameters document supplies the offered
 * version. The program prints its own version, the offered one and whether that offer is an
 * update, taking the site from --site or else from the QUORVEL_SITE variable. A failing site must
 * still print the program's own version and exit with 3. Malformed arguments exit with 2 and print
 * nothing on standard output.
 */
#include "execucao_cli.h"
#include "gtest_qt.h"
#include "servidor_http.h"

#include "base/versao.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

using namespace quorvel::teste;

namespace {

const char *caminhoDocumento =
    "/empresas/substituicao_tributaria/apuracao_estoque/files/parametros_Apuracoes_ST.txt";

using Execucao = quorvel::teste::ExecucaoCli;

// With the default empty site, every call that names no site runs without the variable, so a value
// in the test runner's own environment cannot redirect these tests.
Execucao executa(const QStringList &args, const QString &siteNoAmbiente = QString())
{
    // An empty site removes the variable.
    return quorvel::teste::executaCli(args, {{QStringLiteral("QUORVEL_SITE"), siteNoAmbiente}});
}

QByteArray documento(const QByteArray &versao)
{
    // Only the offered version varies. It goes inside the versaoAtual element, and the XML prolog
    // declares ISO-8859-1.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><parametros><quorvel>"
           "<arquivoInstalacao>quorvel_instalacao.exe</arquivoInstalacao><versaoAtual>" + versao
        + "</versaoAtual></quorvel></parametros>";
}

} // namespace

TEST(CliVersao, VersaoPropriaEOfertada)
{
    ServidorHttp servidor;
    const QString propria = "Versão deste programa: " + quorvel::VersaoAtual() + "\n";
    struct Caso { QByteArray ofertada; const char *atualizacao; };
    // The three offers are higher than this build, equal to it and lower. Only the higher one
    // counts as an update; an equal or older offer prints não.
    const Caso casos[] = {{"9.9.9.9", "sim"}, {quorvel::VersaoAtual().toUtf8(), "não"}, {"0.0.0.1", "não"}};
    for (const Caso &c : casos) {
        servidor.define(caminhoDocumento, RespostaHttp::ok(documento(c.ofertada), "text/plain"));
        const Execucao r = executa({"versao", "--site", servidor.base()});
        EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
        EXPECT_EQ(r.saida, propria + "Versão disponível: " + c.ofertada + "\nAtualização disponível: "
                               + QString::fromUtf8(c.atualizacao) + "\n");
        EXPECT_EQ(r.erros, "");
    }
    // The three runs make three requests in all, one fetch of the document per run.
    EXPECT_EQ(servidor.contagem(caminhoDocumento), 3);

    // The environment names the site when --site is not given.
    const Execucao r = executa({"versao"}, servidor.base());
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // The server still serves the last case's document, so the expected offer is 0.0.0.1.
    EXPECT_TRUE(r.saida.contains("Versão disponível: 0.0.0.1")) << r.saida.toStdString();
}

TEST(CliVersao, SiteQueNaoRespondeOuNaoTemODocumento)
{
    ServidorHttp servidor;
    struct Caso { const char *nome; RespostaHttp resposta; };
    const Caso casos[] = {
        {"404", RespostaHttp::erro(404)},
        {"página HTML", RespostaHttp::ok("<html><body>Manutenção</body></html>", "text/html")},
        {"servidor mudo", RespostaHttp::muda()},
        // A byte every 50 ms: never idle for the 300 ms allowed, whole only
        // after several minutes.
        {"servidor que goteja", RespostaHttp::gotejada(documento("9.9.9.9") + QByteArray(6000, ' '), 50)},
    };
    // Every case must end in exit code 3, with the program's own version already on standard
    // output and an error on standard error that names the site.
    for (const Caso &c : casos) {
        servidor.define(caminhoDocumento, c.resposta);
        // --tempo-limite 300 limits the wait to 300 ms. The dripping case sends about 6100 bytes
        // at one per 50 ms, over 300 seconds in all, and is never idle that long, so it can only
        // end in code 3 if the limit bounds the whole download.
        const Execucao r = executa({"versao", "--site", servidor.base(), "--tempo-limite", "300"});
        EXPECT_EQ(r.codigo, 3) << c.nome;
        EXPECT_EQ(r.saida, "Versão deste programa: " + quorvel::VersaoAtual() + "\n") << c.nome;
        EXPECT_TRUE(r.erros.startsWith("quorvel-cli: ")) << c.nome << ": " << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(servidor.base())) << c.nome << ": " << r.erros.toStdString();
    }
}

TEST(CliVersao, ErrosDeUso)
{
    // Each list is malformed in one way: --site without a value, a non-HTTP scheme, text that is
    // not an address, a non-numeric timeout, a zero timeout and an extra positional argument.
    const QList<QStringList> casos = {
        {"versao", "--site"},
        {"versao", "--site", "ftp://127.0.0.1/"},
        {"versao", "--site", "nao e endereco"},
        {"versao", "--tempo-limite", "abc"},
        {"versao", "--tempo-limite", "0"},
        {"versao", "extra"},
    };
    for (const QStringList &args : casos) {
        const Execucao r = executa(args);
        // Usage errors exit with 2, distinct from the 3 of a failed lookup, and write nothing on
        // standard output.
        EXPECT_EQ(r.codigo, 2) << args.join(' ').toStdString();
        EXPECT_EQ(r.saida, "") << args.join(' ').toStdString();
        EXPECT_TRUE(r.erros.startsWith("quorvel-cli: ")) << r.erros.toStdString();
    }
    // The help text must list the command's syntax with both options.
    EXPECT_TRUE(executa({"--help"}).saida.contains("versao [--site URL] [--tempo-limite MS]"));
}

/*
 * Tests ConexaoInterNetOk, which counts any HTTP answer to a single HEAD request for the site's
 * root as a connection, including a 404 or a redirect. A mute server, a refused port, a non-HTTP
 * scheme and an empty site all count as no connection. The two indicator texts are also checked.
 */
#include "gtest_qt.h"
#include "servidor_http.h"

#include "online/conexao.h"
#include "online/enderecos.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

TEST(ConexaoInterNetOk, QualquerRespostaDoSiteContaComoConexao)
{
    ServidorHttp servidor;  // "/" is not defined: the site answers 404
    EnderecosOnline e;
    e.site = servidor.base();
    EXPECT_TRUE(ConexaoInterNetOk(e, 2000));
    ASSERT_EQ(servidor.requisicoes().size(), 1);
    EXPECT_EQ(servidor.requisicoes().first().metodo, "HEAD");
    EXPECT_EQ(servidor.requisicoes().first().caminho, "/");

    servidor.define("/", RespostaHttp::redireciona("https://outro.exemplo.test/"));
    EXPECT_TRUE(ConexaoInterNetOk(e, 2000)) << "a redirect is an answer; it is not followed";
}

TEST(ConexaoInterNetOk, SemRespostaNaoHaConexao)
{
    ServidorHttp mudo;
    mudo.define("/", RespostaHttp::muda());
    EnderecosOnline e;
    // The 300 ms limit keeps the mute-server case short; the other three sites fail without any
    // server answering.
    for (const QString &site : {mudo.base(), QString("http://127.0.0.1:1"), QString("ftp://127.0.0.1"),
                                QString("")}) {
        e.site = site;
        EXPECT_FALSE(ConexaoInterNetOk(e, 300)) << site.toStdString();
    }
}

TEST(ConexaoInterNetOk, TextosDoIndicador)
{
    EXPECT_EQ(TextoStatusInternet(true), QString::fromUtf8("Disponível"));
    EXPECT_EQ(TextoStatusInternet(false), QString::fromUtf8("Não disponível"));
}

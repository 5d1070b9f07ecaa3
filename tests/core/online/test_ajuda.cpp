/*
 * Tests the help and link openers against a local HTTP server, a scripted interaction that records
 * messages and status lines, and a recording opener that stands in for the system URL handler.
 * AbreAjuda must download the help PDF into the given folder, open it from there, and show a
 * waiting status that is cleared afterward. Each failure shows one fixed message and clears the
 * status. The opener is reached only when the PDF arrived intact. AbreLink and
 * AbrePaginaStatusHttp open their address only when connected, and otherwise show a no-connection
 * message.
 */
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "servidor_http.h"

#include "base/interacao.h"
#include "online/ajuda.h"
#include "online/enderecos.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

const char *caminhoAjuda = "/empresas/substituicao_tributaria/apuracao_estoque/files/ajuda_quorvel.pdf";

// Captures every URL the code under test asks to open and answers each request with `resultado`,
// so a test can simulate a system where nothing opens the file.
struct AbridorGravado
{
    QList<QUrl> abertos;
    bool resultado = true;
    AbridorEndereco funcao()
    {
        // The lambda holds `this`, so the recorder must outlive every call made through the
        // returned function; each test keeps it on the stack for the whole call.
        return [this](const QUrl &u) {
            abertos << u;
            return resultado;
        };
    }
};

// Limits of 400 ms for connecting and for inactivity make a response that stops early, such as the
// truncated one, fail quickly instead of stalling the test.
OpcoesDownload rapidas()
{
    OpcoesDownload o;
    o.msConexao = 400;
    o.msInatividade = 400;
    return o;
}

} // namespace

TEST(AbreAjuda, BaixaNaPastaDoAplicativoEAbre)
{
    ServidorHttp servidor;
    const QByteArray pdf = "%PDF-1.4\n% ajuda\n";
    servidor.define(caminhoAjuda, RespostaHttp::ok(pdf, "application/pdf"));
    EnderecosOnline e;
    e.site = servidor.base();
    PastaTemporaria pasta;
    InteracaoRoteirizada interacao;
    AbridorGravado abridor;

    EXPECT_TRUE(AbreAjuda(pasta.caminho(), e, true, interacao, abridor.funcao(), rapidas()));
    EXPECT_EQ(pasta.le("ajuda_quorvel.pdf"), pdf);
    // The opened URL is the local copy in the given folder, not the server address, and the status
    // list ends with an empty line, so the status is cleared after success.
    EXPECT_EQ(abridor.abertos, QList<QUrl>{QUrl::fromLocalFile(pasta.arquivo("ajuda_quorvel.pdf"))});
    EXPECT_EQ(interacao.mensagens(), QStringList());
    EXPECT_EQ(interacao.statusMostrados(),
              (QStringList{"Fazendo download do arquivo de ajuda. Aguarde...", ""}));
}

TEST(AbreAjuda, FalhasMostramAMensagem)
{
    ServidorHttp servidor;
    EnderecosOnline e;
    e.site = servidor.base();
    struct Caso
    {
        const char *nome;
        bool conectado;
        RespostaHttp resposta;
        bool abridorAceita;
        int chamadasAoAbridor;
    };
    // Every case must fail with the same message. Only the case whose PDF arrives intact reaches
    // the opener, which is why only 'nada abre o PDF' counts one call. The last body exceeds
    // TamanhoMaximoAjuda by the 9 bytes of its header line.
    const Caso casos[] = {
        {"sem conexão", false, RespostaHttp::ok("%PDF-1.4"), true, 0},
        {"404", true, RespostaHttp::erro(404), true, 0},
        {"página HTML em vez do PDF", true, RespostaHttp::ok("<html>manutenção</html>", "text/html"), true, 0},
        {"truncado", true, RespostaHttp::truncada("%PDF-1.4", 5000), true, 0},
        {"nada abre o PDF", true, RespostaHttp::ok("%PDF-1.4"), false, 1},
        {"maior que o limite", true, RespostaHttp::ok("%PDF-1.4\n" + QByteArray(TamanhoMaximoAjuda, ' ')), true, 0},
    };
    for (const Caso &c : casos) {
        // The same server is reused, so the path's response is redefined each round while its
        // request count keeps adding up.
        servidor.define(caminhoAjuda, c.resposta);
        PastaTemporaria pasta;
        InteracaoRoteirizada interacao;
        AbridorGravado abridor;
        abridor.resultado = c.abridorAceita;
        EXPECT_FALSE(AbreAjuda(pasta.caminho(), e, c.conectado, interacao, abridor.funcao(), rapidas())) << c.nome;
        EXPECT_EQ(interacao.mensagens(),
                  QStringList{QString::fromUtf8("Não foi possível realizar o download do arquivo de ajuda!")})
            << c.nome;
        EXPECT_EQ(abridor.abertos.size(), c.chamadasAoAbridor) << c.nome;
        EXPECT_EQ(interacao.ultimoStatus(), "") << c.nome;
    }
    // Six cases but five requests: the disconnected case must return before any download is
    // attempted.
    EXPECT_EQ(servidor.contagem(caminhoAjuda), 5) << "no download without a connection";
}

TEST(AbreLink, ComESemConexao)
{
    const QString endereco = "https://sefaz.exemplo.test/empresas/moxtavro/";
    // Both branches show the loading status and then clear it, so the status appears even when
    // there is no connection and nothing is opened.
    for (const bool conectado : {true, false}) {
        InteracaoRoteirizada interacao;
        AbridorGravado abridor;
        EXPECT_EQ(AbreLink(endereco, conectado, interacao, abridor.funcao()), conectado);
        EXPECT_EQ(abridor.abertos, conectado ? QList<QUrl>{QUrl(endereco)} : QList<QUrl>{});
        EXPECT_EQ(interacao.mensagens(),
                  conectado ? QStringList() : QStringList{"Sem conexão com a internet no momento!"});
        EXPECT_EQ(interacao.statusMostrados(), (QStringList{"Carregando página. Aguarde...", ""}));
    }
}

TEST(AbrePaginaStatusHttp, ComESemConexao)
{
    // The address comes from EnderecosOnline::padrao(), so the test follows whatever page that
    // default names rather than a literal URL.
    EnderecosOnline e = EnderecosOnline::padrao();
    for (const bool conectado : {true, false}) {
        InteracaoRoteirizada interacao;
        AbridorGravado abridor;
        EXPECT_EQ(AbrePaginaStatusHttp(e, conectado, interacao, abridor.funcao()), conectado);
        EXPECT_EQ(abridor.abertos, conectado ? QList<QUrl>{QUrl(e.paginaStatusHttp)} : QList<QUrl>{});
        EXPECT_EQ(interacao.mensagens(),
                  conectado ? QStringList()
                            : QStringList{QString::fromUtf8(
                                  "Dispositivo sem conexão com a internet no momento!\nAs funcionalidades "
                                  "dependentes deste recurso ficarão indisponíveis,\ncomo por exemplo a "
                                  "transmissão dos dados à TAVRO.")});
    }
}

/*
 * Runs BaixaArquivo and DownloadArquivo against a local ServidorHttp whose routes answer with
 * scripted RespostaHttp replies: plain bodies, HTTP errors, truncated or silent bodies, slow
 * trickles and redirects. Each test defines its routes, downloads into a PastaTemporaria with the
 * short limits of opcoesRapidas, then checks the returned ResultadoDownload and the destination
 * file. DownloadArquivo serves as the boolean form and is expected to be true exactly when
 * BaixaArquivo reports Falha::Nenhuma. Progress and cancellation go through an
 * InteracaoRoteirizada placed in OpcoesDownload::interacao.
 */
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "servidor_http.h"

#include "base/interacao.h"
#include "online/download.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;
using Falha = ResultadoDownload::Falha;

namespace {

// Short limits: a server that never answers, or never finishes, ends the test
// at once.
OpcoesDownload opcoesRapidas()
{
    OpcoesDownload o;
    // Time to connect, in milliseconds: the closed port and the silent server fail within it.
    o.msConexao = 400;
    // Longest pause between received bytes before the download gives up.
    o.msInatividade = 400;
    // Bound on the whole download. The trickling route sends a byte every 20 ms and is never idle
    // for 400 ms, so only this 2000 ms total can end it.
    o.msTotal = 2000;
    return o;
}

// Builds a pipe-separated body of `linhas` lines of about 50 bytes each. The counter makes every
// line differ, so a body cut short or reordered never matches the original.
QByteArray tabela(int linhas)
{
    QByteArray t;
    for (int i = 0; i < linhas; ++i)
        t += "0101.21.00|Cavalos reprodutores de raça pura|" + QByteArray::number(i) + "|\r\n";
    return t;
}

} // namespace

// Every answer is tried over a destination that already holds an earlier good
// copy: success replaces it, any failure leaves it untouched.
TEST(DownloadArquivo, ResultadosESubstituicaoDoDestino)
{
    ServidorHttp servidor;
    ServidorHttp outraOrigem;
    const QByteArray conteudo = tabela(2000);
    const QByteArray paginaErro = "<html><body><h1>Serviço indisponível</h1></body></html>";
    servidor.define("/files/TabNCM.bin", RespostaHttp::ok(conteudo));
    servidor.define("/files/vazio.bin", RespostaHttp::ok(QByteArray()));
    servidor.define("/files/erro500", RespostaHttp::erro(500, paginaErro));
    servidor.define("/files/pagina-html", RespostaHttp::ok(paginaErro, "text/html"));
    // Sends the first 1000 bytes but announces the full size, so the download must notice the
    // missing rest and report Incompleto.
    servidor.define("/files/truncado", RespostaHttp::truncada(conteudo.left(1000), conteudo.size()));
    servidor.define("/files/mudo", RespostaHttp::muda());
    servidor.define("/files/movido", RespostaHttp::redireciona("/files/TabNCM.bin"));
    // Same target as the relative redirect, but given as a full URL and with status 301.
    servidor.define("/files/movido-absoluto", RespostaHttp::redireciona(servidor.url("/files/TabNCM.bin"), 301));
    // The target is a second server on another port, so it is another origin. The final check of
    // this test expects it never to be contacted.
    servidor.define("/files/para-outra-origem",
                    RespostaHttp::redireciona(outraOrigem.url("/files/TabNCM.bin")));
    outraOrigem.define("/files/TabNCM.bin", RespostaHttp::ok("conteúdo de outra origem"));
    // The route redirects to itself, so following redirects can only end by detecting the loop,
    // reported as Redirecionamento.
    servidor.define("/files/laco", RespostaHttp::redireciona("/files/laco"));
    // A byte every 20 ms: never idle for 400 ms, done only after 40 minutes.
    servidor.define("/files/gotejado", RespostaHttp::gotejada(conteudo.left(120000), 20));
    // The limits must also hold for the server reached through a redirect, not just for the first
    // request.
    servidor.define("/files/movido-para-gotejado", RespostaHttp::redireciona("/files/gotejado"));

    struct Caso
    {
        const char *nome;
        QString url;
        // The failure expected from BaixaArquivo; Nenhuma means success.
        Falha falha;
        QByteArray esperado;  // the file afterwards
    };
    // Written into the destination before each case, so a failure can be told apart from an empty
    // or replaced file.
    const QByteArray anterior = "cópia anterior";
    const Caso casos[] = {
        {"arquivo", servidor.url("/files/TabNCM.bin"), Falha::Nenhuma, conteudo},
        {"corpo vazio", servidor.url("/files/vazio.bin"), Falha::Nenhuma, QByteArray()},
        {"página HTML com 200 é gravada", servidor.url("/files/pagina-html"), Falha::Nenhuma, paginaErro},
        {"redirecionamento relativo", servidor.url("/files/movido"), Falha::Nenhuma, conteudo},
        {"redirecionamento absoluto", servidor.url("/files/movido-absoluto"), Falha::Nenhuma, conteudo},
        {"404", servidor.url("/files/inexistente"), Falha::StatusHttp, anterior},
        {"500 com página", servidor.url("/files/erro500"), Falha::StatusHttp, anterior},
        {"truncado", servidor.url("/files/truncado"), Falha::Incompleto, anterior},
        {"servidor mudo", servidor.url("/files/mudo"), Falha::TempoEsgotado, anterior},
        {"servidor que goteja", servidor.url("/files/gotejado"), Falha::TempoEsgotado, anterior},
        {"redirecionado para quem goteja", servidor.url("/files/movido-para-gotejado"), Falha::TempoEsgotado,
         anterior},
        {"http para outra origem", servidor.url("/files/para-outra-origem"), Falha::Redirecionamento, anterior},
        {"laço de redirecionamentos", servidor.url("/files/laco"), Falha::Redirecionamento, anterior},
        {"porta fechada", "http://127.0.0.1:1/x", Falha::Conexao, anterior},
        {"esquema file", "file:///etc/hostname", Falha::EnderecoInvalido, anterior},
        {"sem host", "http:///x", Falha::EnderecoInvalido, anterior},
    };
    for (const Caso &c : casos) {
        // A fresh folder per case, so the folder listing below sees only what this case left.
        PastaTemporaria pasta;
        const QString destino = pasta.escreve("TabNcmPublicada.bin", anterior);
        const ResultadoDownload r = BaixaArquivo(QUrl(c.url), destino, opcoesRapidas());
        EXPECT_EQ(r.falha, c.falha) << c.nome << ": " << r.erro.toStdString();
        // The message and the failure go together: an empty erro on success, a non-empty one on
        // any failure.
        EXPECT_EQ(r.ok(), r.erro.isEmpty()) << c.nome;
        EXPECT_EQ(pasta.le("TabNcmPublicada.bin"), c.esperado) << c.nome;
        EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::Files), QStringList{"TabNcmPublicada.bin"})
            << c.nome << ": no temporary file is left behind";
        // The same URL again through DownloadArquivo, into a second name. Each case therefore hits
        // the server twice.
        EXPECT_EQ(DownloadArquivo(c.url, pasta.arquivo("outro.bin"), opcoesRapidas()), c.falha == Falha::Nenhuma)
            << c.nome;
    }
    // Zero, although the cross-origin case ran through both download functions: the redirect is
    // refused before any request reaches the other origin.
    EXPECT_EQ(outraOrigem.contagem("/files/TabNCM.bin"), 0);
}

TEST(DownloadArquivo, InformaStatusTipoEEnderecoFinal)
{
    ServidorHttp servidor;
    servidor.define("/a", RespostaHttp::redireciona("/b"));
    servidor.define("/b", RespostaHttp::ok("<x/>", "text/xml"));
    servidor.define("/nao", RespostaHttp::erro(404));
    PastaTemporaria pasta;

    // /a redirects to /b, which answers with the 4-byte body "<x/>". The result reports the
    // status, size and type of that final answer, and urlFinal is /b rather than /a.
    const ResultadoDownload r = BaixaArquivo(QUrl(servidor.url("/a")), pasta.arquivo("b.xml"), opcoesRapidas());
    EXPECT_TRUE(r.ok()) << r.erro.toStdString();
    EXPECT_EQ(r.statusHttp, 200);
    EXPECT_EQ(r.bytes, 4);
    EXPECT_EQ(r.tipoConteudo, "text/xml");
    EXPECT_EQ(r.urlFinal, QUrl(servidor.url("/b")));

    const ResultadoDownload nao = BaixaArquivo(QUrl(servidor.url("/nao")), pasta.arquivo("n"), opcoesRapidas());
    EXPECT_EQ(nao.statusHttp, 404);
    EXPECT_EQ(nao.erro, "O servidor respondeu com o status HTTP 404.");
    // Unlike the cases above, no earlier file exists here, and a failure must not create one.
    EXPECT_FALSE(QFile::exists(pasta.arquivo("n"))) << "a failed download creates no file";
}

TEST(DownloadArquivo, PedeSemCacheEIdentificaOPrograma)
{
    ServidorHttp servidor;
    servidor.define("/t", RespostaHttp::ok("x"));
    PastaTemporaria pasta;
    ASSERT_TRUE(DownloadArquivo(servidor.url("/t"), pasta.arquivo("t"), opcoesRapidas()));
    ASSERT_EQ(servidor.requisicoes().size(), 1);
    // Exactly one request was received. Headers are looked up by lower-case name.
    const RequisicaoRecebida req = servidor.requisicoes().first();
    EXPECT_EQ(req.metodo, "GET");
    EXPECT_EQ(req.cabecalhos.value("cache-control"), "no-cache");
    EXPECT_EQ(req.cabecalhos.value("pragma"), "no-cache");
    EXPECT_EQ(req.cabecalhos.value("user-agent"), AgenteHttp().toUtf8());
    EXPECT_FALSE(AgenteHttp().isEmpty());
}

// With a limit of exactly the body size the download passes; one byte less gives TamanhoExcedido
// and keeps the earlier file; a limit of 0 means no limit.
TEST(DownloadArquivo, LimiteDeTamanho)
{
    ServidorHttp servidor;
    const QByteArray conteudo = tabela(500);
    servidor.define("/t", RespostaHttp::ok(conteudo));
    // Without Content-Length the limit is enforced while the body streams in.
    servidor.define("/sem-tamanho", RespostaHttp::semTamanho(conteudo));
    PastaTemporaria pasta;
    struct Caso { qint64 limite; bool ok; };
    for (const QString caminho : {"/t", "/sem-tamanho"}) {
        for (const Caso c : {Caso{conteudo.size(), true}, Caso{conteudo.size() - 1, false}, Caso{0, true}}) {
            OpcoesDownload o = opcoesRapidas();
            o.tamanhoMaximo = c.limite;
            // Written again on every pass, because a successful pass replaced it with the
            // downloaded body.
            pasta.escreve("t", "anterior");
            const ResultadoDownload r = BaixaArquivo(QUrl(servidor.url(caminho)), pasta.arquivo("t"), o);
            const std::string id = caminho.toStdString() + " limite " + std::to_string(c.limite);
            EXPECT_EQ(r.falha, c.ok ? Falha::Nenhuma : Falha::TamanhoExcedido) << id << ": " << r.erro.toStdString();
            EXPECT_EQ(pasta.le("t"), c.ok ? conteudo : QByteArray("anterior")) << id;
        }
    }
}

TEST(DownloadArquivo, ProgressoECancelamentoPelaInteracao)
{
    ServidorHttp servidor;
    // Large enough to produce several progress calls before the download ends.
    const QByteArray grande = tabela(60000);  // a few megabytes
    servidor.define("/grande", RespostaHttp::ok(grande));
    PastaTemporaria pasta;

    InteracaoRoteirizada acompanha;
    OpcoesDownload o = opcoesRapidas();
    o.interacao = &acompanha;
    ASSERT_TRUE(DownloadArquivo(servidor.url("/grande"), pasta.arquivo("g"), o));
    EXPECT_GT(acompanha.chamadasProgresso(), 1);
    // After the last progress call the position is set back to 0.
    EXPECT_EQ(acompanha.ultimaPosicao(), 0) << "the progress bar is reset at the end";
    EXPECT_EQ(pasta.le("g"), grande);

    // A cancel request asks first: "Não" lets the download finish, "Sim" stops it.
    InteracaoRoteirizada recusa;
    // The cancel request comes after the first progress call. With no scripted answer the question
    // is answered "Não", so the download goes on to the end.
    recusa.cancelaAposProgressos(1);
    o.interacao = &recusa;
    ASSERT_TRUE(DownloadArquivo(servidor.url("/grande"), pasta.arquivo("h"), o));
    EXPECT_EQ(recusa.perguntas().value(0), "Confirma cancelamento?");
    EXPECT_EQ(pasta.le("h"), grande);

    InteracaoRoteirizada cancela;
    cancela.cancelaAposProgressos(1);
    // This time the question is answered "Sim": the download stops with Cancelado, the question is
    // asked only once, and the earlier copy of "g" stays.
    cancela.respondeSim(true);
    o.interacao = &cancela;
    // Puts a known earlier copy in "g", which the first download had filled with the full body, so
    // the cancelled run can be shown to leave it.
    pasta.escreve("g", "anterior");
    const ResultadoDownload r = BaixaArquivo(QUrl(servidor.url("/grande")), pasta.arquivo("g"), o);
    EXPECT_EQ(r.falha, Falha::Cancelado);
    EXPECT_EQ(r.erro, "Download cancelado pelo usuário.");
    EXPECT_EQ(cancela.perguntas(), QStringList{"Confirma cancelamento?"});
    EXPECT_EQ(pasta.le("g"), "anterior");
}

TEST(DownloadArquivo, DestinoQueNaoPodeSerCriado)
{
    ServidorHttp servidor;
    servidor.define("/t", RespostaHttp::ok("x"));
    PastaTemporaria pasta;
    // The folder "nao/existe" is never created, so the destination cannot be opened.
    const ResultadoDownload r =
        BaixaArquivo(QUrl(servidor.url("/t")), pasta.arquivo("nao/existe/t.bin"), opcoesRapidas());
    EXPECT_EQ(r.falha, Falha::Gravacao);
    EXPECT_TRUE(r.erro.startsWith("Não foi possível criar o arquivo ")) << r.erro.toStdString();
    // The destination is created before any request, so the server sees no request at all.
    EXPECT_EQ(servidor.contagem("/t"), 0) << "nothing is fetched when there is nowhere to put it";
}

/*
 * Drives AtualizaVersaoAplicativo end to end. A local server publishes the version document and
 * the installer, and a temporary folder stands in for the program's directory. A scripted
 * interaction supplies the answers to questions, and Observado records every step that would leave
 * the process: starting the installer, ending or interrupting the program, waiting and opening
 * pages. The tests check that a newer offer is announced and asked about, and that only an
 * installer whose SHA-256 matches the document's digest is saved in a new folder and started. A No
 * or default answer still ends the program, and a bad document, hostile name or failed download
 * leaves existing files as they were.
 */
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "servidor_http.h"

#include "base/interacao.h"
#include "online/atualizacao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// The document is fetched from this path and also saved under its last segment in the program
// folder, which the tests read back.
const QString caminhoDocumento =
    "/empresas/substituicao_tributaria/apuracao_estoque/files/parametros_Apuracoes_ST.txt";
// The installer is fetched under the name the document offers, quorvel_instalacao.exe by default,
// but it is saved locally only as instalador_quorvel.exe.
const QString caminhoInstalador = "/empresas/substituicao_tributaria/apuracao_estoque/quorvel_instalacao.exe";
const QByteArray instalador = "MZ\x90\x00 instalador de teste do Quorvel";

// Lowercase hex, as QByteArray::toHex produces, which matches the form the document reader turns
// digests into.
QByteArray sha256(const QByteArray &dados)
{
    return QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
}

struct Documento
{
    QByteArray versao = "3.0.1.7";
    QByteArray digest = sha256(instalador);  // empty: element left out
    bool exibeMensagem = false;
    QByteArray mensagem = "Nova tabela FEM.";

    QByteArray xml() const
    {
        QByteArray filhos = "<arquivoInstalacao>quorvel_instalacao.exe</arquivoInstalacao>"
                            "<versaoAtual>" + versao + "</versaoAtual>"
                            "<mensagemPre>" + mensagem + "</mensagemPre>"
                            "<exibirMsgPre>" + QByteArray(exibeMensagem ? "S" : "N") + "</exibirMsgPre>"
                            "<permitirVersaoAnterior>N</permitirVersaoAnterior>";
        if (!digest.isEmpty())
            filhos += "<sha256ArquivoInstalacao>" + digest + "</sha256ArquivoInstalacao>";
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><parametros><quorvel>" + filhos
            + "</quorvel></parametros>";
    }
};

// What the version check did outside the process.
struct Observado
{
    // Each installer start, as program path and arguments, in call order.
    QList<QPair<QString, QStringList>> iniciados;
    QList<int> esperas;
    int encerramentos = 0;
    int interrupcoes = 0;
    QList<QUrl> abertos;
    // The Ok fields choose what each recorded action reports back; interrompeOk starts false, so
    // interrupting fails unless a test sets it.
    bool iniciaOk = true;
    bool encerraOk = true;
    bool interrompeOk = false;
    // Answer given for every in-use check, whatever path is asked about.
    bool emUso = false;

    // Each lambda captures `this`; executa() calls acoes() afresh each time, so resetting with
    // `observado = Observado()` between rounds is enough.
    AcoesAtualizacao acoes()
    {
        AcoesAtualizacao a;
        a.iniciaInstalador = [this](const QString &p, const QStringList &args) {
            iniciados.append({p, args});
            return iniciaOk;
        };
        a.encerraPrograma = [this] {
            ++encerramentos;
            return encerraOk;
        };
        a.interrompePrograma = [this] {
            ++interrupcoes;
            return interrompeOk;
        };
        a.espera = [this](int ms) { esperas << ms; };
        a.arquivoEmUso = [this](const QString &) { return emUso; };
        a.abre = [this](const QUrl &u) {
            abertos << u;
            return true;
        };
        return a;
    }
};

class AtualizaVersao : public ::testing::Test
{
protected:
    // The installer path is served from the start, and each test publishes its own document.
    // dirCorrente ends with a separator here, while one test later sets it without one, so both
    // forms are exercised.
    void SetUp() override
    {
        servidor.define(caminhoInstalador, RespostaHttp::ok(instalador));
        contexto.dirCorrente = pasta.caminho() + "/";
        contexto.enderecos.site = servidor.base();
        contexto.versaoPropria = "3.0.1.6";
        // Limits of 400 ms for both downloads keep the mute-server and truncated cases short.
        for (OpcoesDownload *o : {&contexto.opcoesDocumento, &contexto.opcoesInstalador}) {
            o->msConexao = 400;
            o->msInatividade = 400;
        }
    }

    void publica(const Documento &d) { servidor.define(caminhoDocumento, RespostaHttp::ok(d.xml(), "text/plain")); }
    // Returns the result of AtualizaVersaoAplicativo, which is 0 in every case except when both
    // ending and interrupting fail; FalhasAoEncerrar expects 4 there.
    int executa() { return AtualizaVersaoAplicativo(contexto, interacao, observado.acoes()); }
    // The download page shown in messages and opened on failure is the installer's folder on the
    // site, with a trailing slash.
    QString pagina() const { return servidor.base() + "/empresas/substituicao_tributaria/apuracao_estoque/"; }
    // The installers saved by updates: each in a folder of its own below
    // "Atualizacoes", under the program's name.
    QStringList instaladoresBaixados() const
    {
        // Only files named exactly instalador_quorvel.exe count, at any depth; the list is sorted
        // so that results compare in a fixed order.
        QStringList r;
        QDirIterator it(pasta.arquivo("Atualizacoes"), {"instalador_quorvel.exe"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            r << it.next();
        r.sort();
        return r;
    }

    // Messages and questions, in order, tagged.
    QStringList dialogos() const
    {
        QStringList r;
        // Status lines and other event types are dropped, so status changes never affect dialog
        // comparisons.
        for (const EventoInteracao &e : interacao.eventos()) {
            if (e.tipo == EventoInteracao::Mensagem)
                r << "M: " + e.texto;
            else if (e.tipo == EventoInteracao::Pergunta)
                r << "P: " + e.texto;
        }
        return r;
    }

    ServidorHttp servidor;
    PastaTemporaria pasta;
    ContextoAtualizacao contexto;
    InteracaoRoteirizada interacao;
    Observado observado;
};

} // namespace

TEST_F(AtualizaVersao, VersaoIgualOuAnteriorNaoOfereceNada)
{
    // Equal and lower offers, including one lower in every part, must all stay silent, yet the
    // fetched document is still saved each round.
    for (const QByteArray versao : {"3.0.1.6", "3.0.1.5", "2.9.9.9"}) {
        Documento d;
        d.versao = versao;
        publica(d);
        // Clearing the interaction keeps each round's status list down to the single search line.
        interacao.limpa();
        EXPECT_EQ(executa(), 0);
        EXPECT_EQ(dialogos(), QStringList()) << versao.toStdString();
        EXPECT_EQ(interacao.statusMostrados(), QStringList{QString::fromUtf8("Pesquisando novas versões...")});
        EXPECT_EQ(pasta.le("parametros_Apuracoes_ST.txt"), d.xml()) << "saved in the application folder";
    }
    // Across all three rounds the installer is never requested and nothing is started or ended.
    EXPECT_EQ(servidor.contagem(caminhoInstalador), 0);
    EXPECT_TRUE(observado.iniciados.isEmpty());
    EXPECT_EQ(observado.encerramentos, 0);
}

TEST_F(AtualizaVersao, SimComDigestCorretoIniciaOInstaladorEEncerra)
{
    Documento d;
    d.exibeMensagem = true;
    publica(d);
    // One queued Sim answers the install question; the message shown before it, because
    // exibeMensagem is set, is a plain message and takes no answer.
    interacao.enfileiraResposta(Botao::Sim);

    EXPECT_EQ(executa(), 0);

    // The question names the folder the installer is then saved in.
    ASSERT_EQ(instaladoresBaixados().size(), 1);
    // Native separators, because the question shows the folder as the user would see it; on
    // Windows this turns slashes into backslashes.
    const QString pastaInstalador = QDir::toNativeSeparators(QFileInfo(instaladoresBaixados().first()).path());
    const QString pergunta = QString::fromUtf8(
        "Senhor usuário,\n\nEncontra-se disponível uma nova versão deste aplicativo.\n\n"
        "Minha versão.......: 3.0.1.6\nVersão exigida.....: 3.0.1.7 ou superior\n\n"
        "Siga os passos: \n 1. Clique em SIM; \n 2. Aguarde até que a versão atual finalize; \n"
        " 3. Verifique possível minimização da janela de instalação, maximizando-a;\n"
        " 4. Prossiga clicando nas opções sugeridas pelo instalador. \n\n"
        "Na hipótese de erro durante a instalação, favor instalar pelo arquivo <instalador_quorvel.exe> "
        "disponível na pasta <")
        + pastaInstalador
        + QString::fromUtf8(
            ">\n\n"
            "O programa instalador poderá ficar minimizado na barra inferior de tarefas, verifique.\n\n"
            "A versão atual encontra-se também disponível na página da TAVRO pelo link: ")
        + pagina() + QString::fromUtf8("\n\nDeseja instalar a nova versão agora?");
    EXPECT_EQ(dialogos(),
              (QStringList{QString::fromUtf8("M: Nova versão disponível: 3.0.1.7\n\nNova tabela FEM.\n\n"
                                             "Clique OK para prosseguir com a atualização da versão"),
                           "P: " + pergunta}));
    for (const EventoInteracao &e : interacao.eventos()) {
        if (e.tipo == EventoInteracao::Pergunta) {
            EXPECT_EQ(e.titulo, QString::fromUtf8("Atualização de versão"));
        }
    }

    ASSERT_EQ(observado.iniciados.size(), 1);
    ASSERT_EQ(instaladoresBaixados().size(), 1);
    // The started path is the saved file itself, with no arguments.
    EXPECT_EQ(observado.iniciados[0].first, instaladoresBaixados().first());
    EXPECT_EQ(observado.iniciados[0].second, QStringList());
    // `mid` strips the temporary folder and its separator to get the relative name that pasta.le
    // expects.
    EXPECT_EQ(pasta.le(instaladoresBaixados().first().mid(pasta.caminho().size() + 1)), instalador);
    EXPECT_FALSE(QFile::exists(pasta.arquivo("quorvel_instalacao.exe"))) << "the offered name is only shown";
    // Exactly one wait is recorded, of 4000 ms, along with one end and no interruption.
    EXPECT_EQ(observado.esperas, QList<int>{4000});
    EXPECT_EQ(observado.encerramentos, 1);
    EXPECT_EQ(observado.interrupcoes, 0);
    EXPECT_TRUE(observado.abertos.isEmpty());
    EXPECT_EQ(interacao.ultimoStatus(),
              QString::fromUtf8("Preparando... Aguarde até aparecer a tela do instalador que pode demorar alguns "
                                "segundos contados do encerramento da versão atual"));
}

TEST_F(AtualizaVersao, InstaladorSemDigestValidoNaoRoda)
{
    const QString aviso = QString::fromUtf8(
        "Não foi possível confirmar a autenticidade do programa instalador baixado; por segurança ele não "
        "será executado.\n\nInstale a nova versão a partir da página da TAVRO-QX (")
        + pagina() + QString::fromUtf8("), que será aberta agora.");
    // A wrong digest and a missing digest must end the same way: a warning, the page opened,
    // nothing started and the program not ended.
    struct Caso { const char *nome; QByteArray digest; };
    const Caso casos[] = {
        {"digest de outro arquivo", sha256("outro instalador")},
        {"documento sem digest", QByteArray()},
    };
    for (const Caso &c : casos) {
        Documento d;
        d.digest = c.digest;
        publica(d);
        interacao.limpa();
        // Reset by assignment so the counters of the previous case do not carry over.
        observado = Observado();
        interacao.enfileiraResposta(Botao::Sim);

        EXPECT_EQ(executa(), 0) << c.nome;
        const QStringList vistos = dialogos();
        // The question and then the warning; no pre-install message appears, since exibeMensagem
        // stays false.
        ASSERT_EQ(vistos.size(), 2) << c.nome;
        EXPECT_TRUE(vistos[0].startsWith("P: ")) << c.nome;
        EXPECT_EQ(vistos[1], "M: " + aviso) << c.nome;
        EXPECT_TRUE(observado.iniciados.isEmpty()) << c.nome;
        EXPECT_EQ(observado.abertos, QList<QUrl>{QUrl(pagina())}) << c.nome;
        EXPECT_EQ(observado.encerramentos, 0) << c.nome;
        EXPECT_EQ(instaladoresBaixados(), QStringList()) << c.nome << ": the unverified file is removed";
        EXPECT_EQ(QDir(pasta.arquivo("Atualizacoes")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList()) << c.nome << ": with its folder";
    }
    // Without a digest the installer is not even downloaded.
    EXPECT_EQ(servidor.contagem(caminhoInstalador), 1);
}

TEST_F(AtualizaVersao, NaoAvisaEEncerraSemBaixarNada)
{
    publica(Documento());
    // Nao still ends the program once, after a message that points to the download page.
    interacao.enfileiraResposta(Botao::Nao);
    EXPECT_EQ(executa(), 0);
    const QStringList vistos = dialogos();
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[1],
              "M: "
                  + QString::fromUtf8(
                      "A atualização da versão é necessária para o aproveitamento de novos recursos ou "
                      "funcionalidades além de outras eventuais correções de erros de versões anteriores!\n\n"
                      "Nas hipóteses de impossibilidade de atualizar por este recurso a versão de instalação "
                      "fica disponível na página da TAVRO-QX (")
                  + pagina() + QString::fromUtf8(").\n\nEsta aplicação será encerrada."));
    EXPECT_EQ(servidor.contagem(caminhoInstalador), 0);
    EXPECT_TRUE(observado.iniciados.isEmpty());
    EXPECT_EQ(observado.encerramentos, 1);
    // No Atualizacoes folder may remain after a No.
    EXPECT_FALSE(QFileInfo::exists(pasta.arquivo("Atualizacoes"))) << "the folder named in the question is removed";
}

TEST_F(AtualizaVersao, FalhasAoEncerrar)
{
    struct Caso { bool encerraOk, interrompeOk; int resultado, interrupcoes; };
    // Each case gives encerraOk, interrompeOk, the expected return and the expected interrupt
    // count. An interruption is tried only after a failed end, and 4 comes back only when both
    // fail. Each case runs with both answers, so the outcome must not depend on the answer.
    const Caso casos[] = {{true, false, 0, 0}, {false, true, 0, 1}, {false, false, 4, 1}};
    publica(Documento());
    for (const Caso &c : casos) {
        for (const Botao resposta : {Botao::Sim, Botao::Nao}) {
            observado = Observado();
            observado.encerraOk = c.encerraOk;
            observado.interrompeOk = c.interrompeOk;
            interacao.enfileiraResposta(resposta);
            EXPECT_EQ(executa(), c.resultado);
            EXPECT_EQ(observado.encerramentos, 1);
            EXPECT_EQ(observado.interrupcoes, c.interrupcoes);
        }
    }
}

TEST_F(AtualizaVersao, InstaladorEmUsoIndisponivelOuQueNaoInicia)
{
    const QString falha = QString::fromUtf8("Não foi possível realizar o download do arquivo de instalação!");
    const QString emUso = QString::fromUtf8(
        "O programa instalador já está em uso no momento!\n\nProvável minimização da janela - Verifique.\n\n"
        "Certifique a existência do instalador na barra inferior e clique nele para maximização de sua janela, "
        "encerre sua versão em uso e prossiga com a instalação.");
    struct Caso
    {
        const char *nome;
        bool emUso;
        RespostaHttp instalador;
        bool iniciaOk;
        QString ultimo;  // last dialog
        int iniciados;
    };
    // Each case fails at a different point: the in-use check, the download, or the start. Only a
    // start failure reaches iniciaInstalador, and none ends the program or opens the page.
    const Caso casos[] = {
        {"em uso", true, RespostaHttp::ok(instalador), true, "M: " + emUso, 0},
        {"instalador 404", false, RespostaHttp::erro(404), true, "M: " + falha, 0},
        {"instalador truncado", false, RespostaHttp::truncada(instalador.left(4), 4000), true, "M: " + falha, 0},
        {"processo não inicia", false, RespostaHttp::ok(instalador), false, "M: " + falha, 1},
    };
    publica(Documento());
    // The installer of an earlier update, which may still be running.
    pasta.escreve("Atualizacoes/versao-anterior/instalador_quorvel.exe", instalador);
    for (const Caso &c : casos) {
        // Redefining the installer path replaces its response for this round only.
        servidor.define(caminhoInstalador, c.instalador);
        interacao.limpa();
        observado = Observado();
        observado.emUso = c.emUso;
        observado.iniciaOk = c.iniciaOk;
        interacao.enfileiraResposta(Botao::Sim);

        EXPECT_EQ(executa(), 0) << c.nome;
        ASSERT_FALSE(dialogos().isEmpty()) << c.nome;
        EXPECT_EQ(dialogos().last(), c.ultimo) << c.nome;
        EXPECT_EQ(observado.iniciados.size(), c.iniciados) << c.nome;
        EXPECT_EQ(observado.encerramentos, 0) << c.nome;
        EXPECT_TRUE(observado.abertos.isEmpty()) << c.nome;
    }
}

// Any failure of the check itself is silent, and an old document left in the
// folder is not trusted when no fresh one arrives.
TEST_F(AtualizaVersao, DocumentoIndisponivelOuInvalidoPulaAVerificacao)
{
    // A newer offer whose installer name climbs out of the folder must be ignored like an
    // unreadable document, not acted on.
    Documento inseguro;
    inseguro.versao = "3.0.1.8";
    QByteArray xmlInseguro = inseguro.xml();
    xmlInseguro.replace("<arquivoInstalacao>quorvel_instalacao.exe", "<arquivoInstalacao>..\\..\\x.exe");
    struct Caso { const char *nome; RespostaHttp resposta; };
    const Caso casos[] = {
        {"404", RespostaHttp::erro(404)},
        {"página HTML", RespostaHttp::ok("<html><body>Manutenção programada</body></html>", "text/html")},
        {"truncado", RespostaHttp::truncada(Documento().xml().left(50), 400)},
        {"servidor mudo", RespostaHttp::muda()},
        {"instalador com caminho", RespostaHttp::ok(xmlInseguro)},
    };
    for (const Caso &c : casos) {
        // Rewritten each round with a valid newer offer, so a check that fell back to the saved
        // copy would show a question and fail the test.
        pasta.escreve("parametros_Apuracoes_ST.txt", Documento().xml());  // a newer version, from before
        servidor.define(caminhoDocumento, c.resposta);
        interacao.limpa();
        EXPECT_EQ(executa(), 0) << c.nome;
        EXPECT_EQ(dialogos(), QStringList()) << c.nome;
    }
    EXPECT_EQ(servidor.contagem(caminhoInstalador), 0);
    EXPECT_TRUE(observado.iniciados.isEmpty());
    EXPECT_EQ(observado.encerramentos, 0);
}

namespace {

// Every file below `raiz` (relative name -> contents and permissions).
QMap<QString, QByteArray> retrato(const QString &raiz)
{
    QMap<QString, QByteArray> r;
    // Hidden and system files are included so nothing in the folder escapes the comparison.
    QDirIterator it(raiz, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        QFile f(caminho);
        // An unreadable file is recorded with a marker instead of failing the test. Permissions
        // are appended to the contents, so a mode change also counts as a change.
        const QByteArray conteudo = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ilegível)");
        r.insert(QDir(raiz).relativeFilePath(caminho),
                 conteudo + "|permissões " + QByteArray::number(int(QFile::permissions(caminho))));
    }
    return r;
}

} // namespace

// A version document that offers, as the installer's name, the name of a file
// the program keeps: whatever the digest says, that file (and every other one
// already there) stays exactly as it was, and only a verified download, saved
// under the program's own name in a new folder, is ever started.
TEST_F(AtualizaVersao, NomeOfertadoDeArquivoDeDadosNuncaTocaOsArquivosExistentes)
{
    // Names of files the program keeps, plus the version document and the local installer name
    // itself, each offered in turn as the installer's name.
    const QStringList nomes = {"Empresas.txt", "Empresas.bkp", "CONFIG.ini", "TabNCM.bin", "XmlDicio.xml",
                               "TempoEstoques.bin", "parametros_Apuracoes_ST.txt", "instalador_quorvel.exe"};
    enum class Digest { Correto, Ausente, Errado };
    for (const QString &nome : nomes) {
        for (const Digest modo : {Digest::Correto, Digest::Ausente, Digest::Errado}) {
            // The digest mode prints as its enum number: 0 for correct, 1 for absent, 2 for wrong.
            SCOPED_TRACE(nome.toStdString() + " / digest " + std::to_string(int(modo)));
            PastaTemporaria dados;
            // Two existing installers under Atualizacoes mean a new download must go into a folder
            // of its own rather than overwrite either one.
            for (const char *existente : {"Empresas.txt", "Empresas.bkp", "CONFIG.ini", "TabNCM.bin",
                                             "XmlDicio.xml", "TempoEstoques.bin", "Arquivos_BIN/TabNCM.bin",
                                             "Arquivos_Usuarios/Empresas.txt", "Atualizacoes/instalador_quorvel.exe",
                                             "Atualizacoes/versao-antiga/instalador_quorvel.exe"})
                dados.escreve(QString::fromUtf8(existente),
                              QByteArray("dados do usuário em ") + existente + " — não apagar");
            const QMap<QString, QByteArray> antes = retrato(dados.caminho());

            Documento d;
            d.digest = modo == Digest::Correto ? sha256(instalador)
                       : modo == Digest::Errado ? sha256("outro")
                                                : QByteArray();
            QByteArray xml = d.xml();
            xml.replace("<arquivoInstalacao>quorvel_instalacao.exe", QByteArray("<arquivoInstalacao>" + nome.toUtf8()));
            servidor.define(caminhoDocumento, RespostaHttp::ok(xml, "text/plain"));
            // The installer is also served under the offered name, so a download using that name
            // would succeed and any overwrite would show up.
            servidor.define("/empresas/substituicao_tributaria/apuracao_estoque/" + nome, RespostaHttp::ok(instalador));
            // No trailing separator here, unlike SetUp.
            contexto.dirCorrente = dados.caminho();
            observado = Observado();
            interacao.limpa();
            interacao.enfileiraResposta(Botao::Sim);

            EXPECT_EQ(executa(), 0);

            QMap<QString, QByteArray> depois = retrato(dados.caminho());
            // The version document is the program's own file, rewritten by design.
            EXPECT_EQ(depois.take("parametros_Apuracoes_ST.txt").left(xml.size()), xml);
            QStringList novos;
            // What remains after removing names that existed before is the set of new files;
            // `erase` returns the next iterator, so the loop advances by hand only when nothing
            // was removed.
            for (auto it = depois.begin(); it != depois.end();) {
                if (!antes.contains(it.key())) {
                    novos << it.key();
                    it = depois.erase(it);
                } else {
                    ++it;
                }
            }
            // Every file present before must keep the same contents and permissions.
            EXPECT_EQ(depois, antes) << "a file that was there changed";
            // With the right digest, exactly one new file, in a new versao- folder, is started and
            // the program ends; otherwise nothing new remains and the download page is opened.
            if (modo == Digest::Correto) {
                ASSERT_EQ(novos.size(), 1) << novos.join(", ").toStdString();
                EXPECT_TRUE(novos[0].startsWith("Atualizacoes/versao-")) << novos[0].toStdString();
                EXPECT_TRUE(novos[0].endsWith("/instalador_quorvel.exe")) << novos[0].toStdString();
                EXPECT_EQ(dados.le(novos[0]), instalador);
                ASSERT_EQ(observado.iniciados.size(), 1);
                EXPECT_EQ(observado.iniciados[0].first, dados.arquivo(novos[0]));
                EXPECT_EQ(observado.encerramentos, 1);
            } else {
                EXPECT_EQ(novos, QStringList());
                EXPECT_TRUE(observado.iniciados.isEmpty());
                EXPECT_EQ(observado.encerramentos, 0);
                EXPECT_EQ(observado.abertos, QList<QUrl>{QUrl(pagina())});
            }
        }
    }
}

// The install question ends the program whatever the answer; taking the
// default (Enter) must not download and run anything.
TEST_F(AtualizaVersao, RespostaPadraoDaPerguntaEhNao)
{
    // No answer is queued, so the recorded response is the one the interaction uses when nothing
    // is queued; the test expects it to be Nao.
    publica(Documento());
    EXPECT_EQ(executa(), 0);
    QList<Botao> respostas;
    for (const EventoInteracao &e : interacao.eventos())
        if (e.tipo == EventoInteracao::Pergunta)
            respostas << e.resposta;
    EXPECT_EQ(respostas, QList<Botao>{Botao::Nao});
    EXPECT_EQ(servidor.contagem(caminhoInstalador), 0);
    EXPECT_TRUE(observado.iniciados.isEmpty());
    EXPECT_EQ(observado.encerramentos, 1);
}

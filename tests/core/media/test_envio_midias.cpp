// Sending media through the transmitter stand-in (a real process) and
// reading the protocol back.

#include "media/envio_midias.h"

#include "base/config_ini.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "media/anulacao_envios.h"
#include "documentos_de_teste.h"
#include "gtest_qt.h"
#include "media/digestos.h"
#include "media/documento_xml.h"
#include "pasta_temporaria.h"
#include "variaveis_ambiente.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

const QString &PastaStandIn = PastaTransmissorDeTeste;

// The stand-in's options for one test: fixed date, time and protocol, its log
// in `log`, and any others.
class OpcoesTransmissor : public VariaveisAmbiente
{
public:
    // Each test builds this after marking rows and before sending, so the variables are set when
    // the process starts. The log path is converted with the local 8-bit encoding because it is an
    // environment value.
    explicit OpcoesTransmissor(const QString &log, const QList<QPair<QByteArray, QByteArray>> &opcoes = {})
        : VariaveisAmbiente({{"MOXTAVRO_DATA", "05/03/2024"},
                             {"MOXTAVRO_HORA", "14:15:16"},
                             {"MOXTAVRO_PROTOCOLO", "QX0000000041"},
                             {"MOXTAVRO_LOG", log.toLocal8Bit()}})
    {
        for (const auto &o : opcoes)
            define(o.first, o.second);
    }
};

// Members are built in declaration order. `pasta` must come before `pastas` and `log`, which use
// its path, and `dm` must come before `midias`, which refers into it.
struct Ambiente
{
    PastaTemporaria pasta;
    // The data folder name holds a space. The argument check and the space-refusal test depend on
    // that.
    Pastas pastas{pasta.caminho() + QStringLiteral("/pasta com espaço/")};
    ModuloDados dm;
    // A reference into `dm`, valid only while this Ambiente lives.
    Tabela &midias = dm.cdsArquivosTransmissiveis;
    CatalogoMidias catalogo;
    InteracaoRoteirizada interacao;
    DocumentoParametros parametros;
    OpcoesEnvio opcoes;
    QString log = pasta.arquivo(QStringLiteral("moxtavro.log"));

    Ambiente()
    {
        // The data folders must exist before `gravaMidia` writes media into them.
        pastas.CriaDiretorios();
        opcoes.pathMoxArmazenado = PastaStandIn;
        opcoes.pastaPadrao = pasta.arquivo(QStringLiteral("sem transmissor/"));
        // An identity outside the domain that triggers the extra test-network question in
        // RecusasEPerguntasAntesDeTocarNosArquivos.
        opcoes.identidade = {QStringLiteral("EMPRESA"), QStringLiteral("fulano")};
        // Questions are answered Yes unless a test queues another answer.
        interacao.respondeSim(true);
    }
    // Builds the table and catalogue from the media files on disk. It must run after the media are
    // written and before any row is marked.
    void constroi() { DescompactaArquivosZib(midias, catalogo, pastas, interacao); }
    void marca(const QString &nome)
    {
        // Finds the row by file name and marks it for sending. The call can itself ask questions
        // through `interacao`, which is why tests clear it afterwards.
        MarcaLinhaParaEnvio(midias, midias.procura({QStringLiteral("NM_ARQUIVO")}, {nome}), true, parametros,
                            interacao);
    }
    ResultadoEnvio envia() { return EnviaMidiasSelecionadas(midias, catalogo, pastas, interacao, opcoes); }
    QString campo(const QString &nome, const char *c)
    {
        // Reads the field from the row as it is in the table now, after any update made by
        // sending.
        return midias.registro(midias.procura({QStringLiteral("NM_ARQUIVO")}, {nome})).texto(QLatin1String(c));
    }
    QJsonObject registroDoTransmissor() const
    {
        QFile f(log);
        // With no log, for example when the process never started, an empty object is returned.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // `trimmed` drops the final newline, so the last element is the last record and not an
        // empty string. `split` always returns at least one element, so `last()` has something to
        // return.
        const QList<QByteArray> linhas = f.readAll().trimmed().split('\n');
        return QJsonDocument::fromJson(linhas.last()).object();
    }
};

QString xmlDe(const QString &nomeZib)
{
    // Works on a copy and replaces every ".zib", for example "AE1.zib" becomes "AE1.xml".
    return QString(nomeZib).replace(QLatin1String(".zib"), QLatin1String(".xml"));
}

} // namespace

// A transmitter that cannot be started: nothing is waited for, the reason
// comes back.
TEST(EnvioMidias, TransmissorQueNaoIniciaDevolveOMotivo)
{
    PastaTemporaria pasta;
    int esperas = 0;
    // The third argument is a callback run while waiting for the process. Counting its calls shows
    // whether any wait happened.
    const ResultadoOperacao r = ExecutaTransmissor(pasta.caminho() + QStringLiteral("/sem_transmissor/"),
                                                   {pasta.arquivo(QStringLiteral("AE1.xml"))}, [&] { ++esperas; });
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("o programa não pôde ser iniciado"))) << r.erro.toStdString();
    EXPECT_EQ(esperas, 0);
}

TEST(EnvioMidias, PastaDoTransmissor)
{
    PastaTemporaria pasta;
    const QString padraoCom = pasta.caminho() + QStringLiteral("/padrao/");
    // Only this default folder holds the program file, so only its cases make the default win.
    pasta.escreve(QStringLiteral("padrao/MoxTavro.exe"), "x");
    const QString padraoSem = pasta.caminho() + QStringLiteral("/vazio/");
    const QString outra = pasta.caminho() + QStringLiteral("/outra pasta");
    // The native separator is expected when the stored path has no trailing one.
    const QString sep = QString(QDir::separator());
    const struct
    {
        QString armazenado, padrao, esperado;
    } casos[] = {
        {outra + "/", padraoCom, padraoCom},                      // the default folder wins when it holds the program
        {outra + "/MoxTavro.exe", padraoSem, outra + "/"},        // a stored file path gives its folder
        {outra + "/versao.1/MoxTavro.exe", padraoSem, outra + "/versao.1/"},
        {outra, padraoSem, outra + sep},                          // a separator is added
        {outra + "/", padraoSem, outra + "/"},
        {"", padraoSem, padraoSem},                               // nothing stored: the default
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.armazenado.toStdString());
        EXPECT_EQ(RetornaPastaMOX(c.armazenado, c.padrao), c.esperado);
    }
}

TEST(EnvioMidias, IdaEVoltaPeloTransmissor)
{
    Ambiente a;
    // A document without an integrity seal, so the send must compute and write the digest.
    DocTeste semSelo;
    semSelo.semVerificador = true;
    gravaMidia(a.pastas, NomeA, semSelo);
    gravaMidia(a.pastas, NomeB, DocTeste());
    // Written and catalogued but never marked: its row must stay untouched.
    const QString naoMarcado = QStringLiteral("AE0033333333333_211_RS012345.2023_DR20231231.zib");
    gravaMidia(a.pastas, naoMarcado, DocTeste());
    // A stale XML left in the XML folder. The send must remove it before starting the transmitter.
    a.pasta.escreve(QStringLiteral("pasta com espaço/Arquivos_XML/AE0099999999999_211_sobra.xml"), "<sobra/>");
    a.constroi();
    a.marca(NomeA);
    a.marca(NomeB);
    const OpcoesTransmissor opcoes(a.log);
    // Clears what building and marking recorded, so only the send's questions and events are
    // checked.
    a.interacao.limpa();

    const ResultadoEnvio r = a.envia();
    EXPECT_TRUE(r.confirmado);
    EXPECT_TRUE(r.transmissorIniciado);
    EXPECT_EQ(a.interacao.perguntas(), QStringList{QStringLiteral("Confirma transmissão dos arquivos selecionados?")});
    EXPECT_EQ(a.interacao.eventos().at(0).titulo, QStringLiteral("Transmissão-TAVRO"));
    EXPECT_EQ(r.transmitidos, (QStringList{NomeA, NomeB}));

    // One process, each document its own argument (the folder has spaces),
    // started in the root folder; the old document was removed first.
    const QJsonObject reg = a.registroDoTransmissor();
    // The arguments are compared in native form, with the folder's trailing separator.
    const QString dirXml = QDir::toNativeSeparators(a.pastas.DirXML() + QLatin1Char('/'));
    QStringList argumentos;
    for (const QJsonValue &v : reg.value("argumentos").toArray())
        argumentos << v.toString();
    EXPECT_EQ(argumentos, (QStringList{dirXml + xmlDe(NomeA), dirXml + xmlDe(NomeB)}));
    EXPECT_EQ(QDir(reg.value("pasta").toString()), QDir::root());
    EXPECT_FALSE(QFile::exists(a.pastas.DirXML() + QStringLiteral("/AE0099999999999_211_sobra.xml")));

    // Rows: transmitted and unmarked; the unmarked one untouched.
    for (const QString &nome : {NomeA, NomeB}) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_EQ(a.campo(nome, "FL_TRANSMITIDO"), QStringLiteral("Sim"));
        EXPECT_EQ(a.campo(nome, "FL_ENVIAR"), QStringLiteral("N"));
        EXPECT_EQ(a.campo(nome, "DT_PROTOCOLO"), QStringLiteral("05/03/2024"));
        EXPECT_EQ(a.campo(nome, "HR_PROTOCOLO"), QStringLiteral("14:15:16"));
    }
    EXPECT_EQ(a.campo(NomeA, "NR_PROTOCOLO"), QStringLiteral("QX0000000041"));
    // The second document gets the fixed protocol plus one: 41 for A, then 42 for B.
    EXPECT_EQ(a.campo(NomeB, "NR_PROTOCOLO"), QStringLiteral("QX0000000042"));
    EXPECT_EQ(a.campo(naoMarcado, "FL_TRANSMITIDO"), QStringLiteral("Não"));

    // The document without a seal got the send-time digest (the MD5 of the
    // unpacked file), and the media file now carries the protocol.
    const QByteArray original = documentoDeTeste(semSelo, xmlDe(NomeA));
    // The media file is read back and decompressed to check what the send packed into it.
    const QByteArray repacotado = DescomprimirDados(a.pasta.le(a.pastas.DirZIB() + QLatin1Char('/') + NomeA));
    const DocumentoXmlLido lido = LeDocumentoXmlDeDados(repacotado);
    // The expected digest is the hex MD5 of the document bytes as first written, before the
    // protocol was added.
    EXPECT_EQ(lido.texto("cabecalho/verificador_integridade"),
              QString::fromLatin1(QCryptographicHash::hash(original, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(lido.texto("cabecalho/protocolo/numero"), QStringLiteral("QX0000000041"));

    // A fresh catalogue (a new start) reads the protocol from the media files.
    ModuloDados outro;
    CatalogoMidias cat;
    DescompactaArquivosZib(outro.cdsArquivosTransmissiveis, cat, a.pastas, a.interacao);
    ASSERT_TRUE(outro.cdsArquivosTransmissiveis.localiza(QStringLiteral("NM_ARQUIVO"), NomeB));
    EXPECT_EQ(outro.cdsArquivosTransmissiveis.texto("FL_TRANSMITIDO"), QStringLiteral("Sim"));
    EXPECT_EQ(outro.cdsArquivosTransmissiveis.texto("NR_PROTOCOLO"), QStringLiteral("QX0000000042"));
}

TEST(EnvioMidias, DocumentoNaoTransmitidoContinuaNao)
{
    Ambiente a;
    gravaMidia(a.pastas, NomeA, DocTeste());
    gravaMidia(a.pastas, NomeB, DocTeste());
    a.constroi();
    a.marca(NomeA);
    a.marca(NomeB);
    // Snapshot of B's media file, so the test can prove the send did not rewrite it.
    const QByteArray antes = a.pasta.le(a.pastas.DirZIB() + QLatin1Char('/') + NomeB);
    const OpcoesTransmissor opcoes(a.log, {{"MOXTAVRO_NAO_TRANSMITIR", "AE0098765432109*"}});

    const ResultadoEnvio r = a.envia();
    EXPECT_EQ(r.transmitidos, QStringList{NomeA});
    EXPECT_EQ(a.campo(NomeA, "FL_TRANSMITIDO"), QStringLiteral("Sim"));
    EXPECT_EQ(a.campo(NomeB, "FL_TRANSMITIDO"), QStringLiteral("Não"));
    EXPECT_EQ(a.campo(NomeB, "FL_ENVIAR"), QStringLiteral("S")); // still marked and sendable
    // B's media bytes are identical, so a document the transmitter skipped is not repacked.
    EXPECT_TRUE(a.pasta.le(a.pastas.DirZIB() + QLatin1Char('/') + NomeB) == antes);
}

TEST(EnvioMidias, DocumentoMalFormadoPeloTransmissorEncerraALeitura)
{
    Ambiente a;
    gravaMidia(a.pastas, NomeA, DocTeste());
    gravaMidia(a.pastas, NomeB, DocTeste());
    a.constroi();
    a.marca(NomeA);
    a.marca(NomeB);
    // Snapshot of B's media file, taken before sending.
    const QByteArray midiaB = a.pasta.le(a.pastas.DirZIB() + QLatin1Char('/') + NomeB);
    // A comes first in the listing: the update stops there and B is not reached.
    const OpcoesTransmissor opcoes(a.log, {{"MOXTAVRO_MALFORMAR", "AE0012345678901*"}});

    const ResultadoEnvio r = a.envia();
    EXPECT_TRUE(r.transmissorIniciado);
    // The process did start, yet nothing is counted as transmitted because reading the result
    // stopped at A.
    EXPECT_TRUE(r.transmitidos.isEmpty());
    ASSERT_EQ(a.interacao.mensagens().size(), 1);
    // The single message reports where parsing failed.
    EXPECT_TRUE(a.interacao.mensagens().at(0).contains(QStringLiteral("(linha "))) << a.interacao.mensagens().at(0).toStdString();
    EXPECT_EQ(a.campo(NomeA, "FL_TRANSMITIDO"), QStringLiteral("Não"));
    EXPECT_EQ(a.campo(NomeB, "FL_TRANSMITIDO"), QStringLiteral("Não"));
    EXPECT_TRUE(a.pasta.le(a.pastas.DirZIB() + QLatin1Char('/') + NomeB) == midiaB);
    // No status text is left after the aborted update.
    EXPECT_TRUE(a.interacao.ultimoStatus().isEmpty());
}

TEST(EnvioMidias, MidiaQueNaoAbreFicaForaEAsOutrasSeguem)
{
    Ambiente a;
    gravaMidia(a.pastas, NomeA, DocTeste());
    gravaMidia(a.pastas, NomeB, DocTeste());
    a.constroi();
    a.marca(NomeA);
    a.marca(NomeB);
    // A's media file is replaced by a malformed document after the catalogue was built.
    gravaMidia(a.pastas, NomeA, QByteArray("<arquivo><cabecalho></arquivo>"));
    const OpcoesTransmissor opcoes(a.log);

    const ResultadoEnvio r = a.envia();
    ASSERT_EQ(a.interacao.mensagens().size(), 1);
    // The error message ends with the name of the media file that failed.
    EXPECT_TRUE(a.interacao.mensagens().at(0).endsWith(QStringLiteral("\nArquivo: ") + NomeA));
    // Only B's document reaches the transmitter.
    EXPECT_EQ(r.documentos.size(), 1);
    EXPECT_EQ(r.transmitidos, QStringList{NomeB});
    // No XML copy is left behind for the media file that could not be opened.
    EXPECT_FALSE(QFile::exists(a.pastas.DirXML() + QLatin1Char('/') + xmlDe(NomeA)));
}

TEST(EnvioMidias, RecusasEPerguntasAntesDeTocarNosArquivos)
{
    const QString semPasta = QStringLiteral("/nao/existe/MOXTAVRO/");
    const struct
    {
        const char *nome;
        QString dominio, usuario;
        QString path;
        Botao resposta;
        QString pergunta, titulo, mensagem;
        bool pagina;
    } casos[] = {
        {"não confirmado", "EMPRESA", "fulano", PastaStandIn, Botao::Nao,
         "Confirma transmissão dos arquivos selecionados?", "Transmissão-TAVRO", "", false},
        {"rede fazendária", "VOLDAN", "fulano.tal", PastaStandIn, Botao::Nao,
         "Esta transmissão está sendo proposta no ambiente da rede fazendária, presumidamente atendendo a um "
         "propósito de teste de transmissão!\n\n Deseja continuar mesmo assim?",
         "Transmissor MOXTAVRO", "", false},
        {"pasta inexistente", "EMPRESA", "fulano", semPasta, Botao::Sim,
         "Confirma transmissão dos arquivos selecionados?", "Transmissão-TAVRO",
         "Diretório ( " + QDir::toNativeSeparators(semPasta)
             + " ) de instalação do MOXTAVRO não foi encontrado!\nConsultar o manual para correção do problema.",
         false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh environment for each case, so answers and files from one case cannot leak into
        // the next.
        Ambiente a;
        gravaMidia(a.pastas, NomeA, DocTeste());
        a.constroi();
        a.marca(NomeA);
        // A stale XML written before sending. If it is still there afterwards, nothing was
        // touched.
        a.pasta.escreve(QStringLiteral("pasta com espaço/Arquivos_XML/AE0099999999999_211_sobra.xml"), "<sobra/>");
        a.interacao.limpa();
        // Yes is no longer the default answer: the queued answer decides the first question.
        a.interacao.respondeSim(false);
        a.interacao.enfileiraResposta(c.resposta);
        // Identity and stored path are set per case. The "VOLDAN" domain brings the test-network
        // question, and a path that does not exist brings the folder message after a Yes.
        a.opcoes.identidade = {c.dominio, c.usuario};
        a.opcoes.pathMoxArmazenado = c.path;
        const ResultadoEnvio r = a.envia();
        EXPECT_FALSE(r.transmissorIniciado);
        ASSERT_GE(a.interacao.eventos().size(), 1);
        EXPECT_EQ(a.interacao.eventos().at(0).texto, c.pergunta);
        EXPECT_EQ(a.interacao.eventos().at(0).titulo, c.titulo);
        EXPECT_EQ(a.interacao.mensagens(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_TRUE(QFile::exists(a.pastas.DirXML() + QStringLiteral("/AE0099999999999_211_sobra.xml")));
        // The row stays marked when the send is refused.
        EXPECT_EQ(a.campo(NomeA, "FL_ENVIAR"), QStringLiteral("S"));
    }

    // A folder without the program: the download question (Yes by default).
    Ambiente a;
    gravaMidia(a.pastas, NomeA, DocTeste());
    a.constroi();
    a.marca(NomeA);
    const QString vazia = a.pasta.caminho() + QStringLiteral("/vazia/");
    // The folder exists but holds no program file. This reaches the download question instead of
    // the missing-folder message.
    QDir().mkpath(vazia);
    a.opcoes.pathMoxArmazenado = vazia;
    int paginas = 0;
    // Counts openings of the download page. One call is expected, after the default Yes.
    a.opcoes.acessaPaginaMOXTAVRO = [&paginas] { ++paginas; };
    a.interacao.limpa();
    EXPECT_FALSE(a.envia().transmissorIniciado);
    // The confirmation comes first and the download question second.
    ASSERT_EQ(a.interacao.perguntas().size(), 2);
    EXPECT_EQ(a.interacao.perguntas().at(1),
              QStringLiteral("Transmissor MOXTAVRO não encontrado no local de instalação indicado (")
                  + QDir::toNativeSeparators(vazia)
                  + QStringLiteral(")\n\nCaso ainda não o tenha instalado neste equipamento acesse o sítio da TAVRO "
                                   "para instalação\n\nDeseja para fazer o download do programa instalador?"));
    EXPECT_EQ(paginas, 1);
}

TEST(EnvioMidias, LocalDoTransmissor)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho() + QLatin1Char('/'));
    ConfigIni config(pastas);
    const QString semPrograma = pasta.caminho() + QStringLiteral("/sem programa");
    QDir().mkpath(semPrograma);
    const QString comPrograma = pasta.caminho() + QStringLiteral("/com programa");
    pasta.escreve(QStringLiteral("com programa/MoxTavro.exe"), "x");

    InteracaoRoteirizada interacao;
    // The rounds go like this. A path that does not exist gives "Diretório não existe!" and a
    // folder without the program gives the second error. The first good path is then asked about
    // and declined (this queued No), and the same path is asked again and accepted. That makes
    // four inputs, three messages (counting the opening notice) and two confirmations.
    interacao.enfileiraResposta(Botao::Nao); // first confirmation declined
    QStringList digitados{pasta.caminho() + QStringLiteral("/nao existe"), semPrograma, comPrograma, comPrograma};
    QStringList valoresMostrados;
    const EntradaTexto pede = [&](const QString &titulo, const QString &rotulo, const QString &valor)
        -> std::optional<QString> {
        EXPECT_EQ(titulo, QStringLiteral("Informe o local de instalação do MOXTAVRO"));
        EXPECT_EQ(rotulo, QStringLiteral("Local MOXTAVRO"));
        valoresMostrados << valor;
        // An empty list stands for the user cancelling the input box.
        if (digitados.isEmpty())
            return std::nullopt;
        return digitados.takeFirst();
    };
    EXPECT_TRUE(DefineLocalMOXTAVRO(config, interacao, pede));
    EXPECT_EQ(interacao.mensagens(),
              (QStringList{QStringLiteral("Use esta opção para informar o local de instalação do MOXTAVRO, caso o "
                                          "tenha instalado em local diferente de C:\\TAVRO\\MOXTAVRO\\.\n\nVeja "
                                          "arquivo de ajuda para mais detalhes"),
                           QStringLiteral("Diretório não existe!"),
                           QStringLiteral("Programa Transmissor não encontrado no diretório informado!")}));
    EXPECT_EQ(interacao.perguntas(), (QStringList(2, QStringLiteral("Confirma diretório de instalação do MOXTAVRO?"))));
    // The stored path gets a separator appended.
    EXPECT_EQ(config.PathMOX(), comPrograma + QDir::separator());
    // Every round shows the stored value.
    EXPECT_EQ(valoresMostrados, QStringList(4, ConfigIni::PathMOXPadrao()));

    // Cancelling stores nothing.
    InteracaoRoteirizada outra;
    // A dialog that always cancels makes the call return false.
    EXPECT_FALSE(DefineLocalMOXTAVRO(config, outra, [](const QString &, const QString &, const QString &) {
        return std::optional<QString>();
    }));
    EXPECT_EQ(config.PathMOX(), comPrograma + QDir::separator());
}

namespace {

// A cancellation request as the cancellation window writes it: no responsible
// person's stamp, `finalidadeEnvio` in its data.
QByteArray documentoDeAnulacao(const QString &nomeXml)
{
    // Starts from an ordinary test document, drops its date-time stamp and adds a purpose element
    // to the data.
    QByteArray doc = documentoDeTeste(DocTeste(), nomeXml);
    doc.replace("<dataHora><![CDATA[15/01/2024 10:20:30]]></dataHora>", "");
    doc.replace("<dados><empresa>", "<dados><finalidadeEnvio><![CDATA[Solicitar anula\xE7\xE3o de envios "
                                    "realizados]]></finalidadeEnvio><empresa>");
    return doc;
}

} // namespace

TEST(EnvioMidias, AnulacaoTransmitidaFicaRegistrada)
{
    Ambiente a;
    // The file name is built from the cancellation prefix. Going by the check on DS_TIPO, the
    // catalogue classifies the file by that name.
    const QString nome = PrefixoArquivoAnulacao + QStringLiteral("20240131_174502.zib");
    gravaMidia(a.pastas, nome, documentoDeAnulacao(xmlDe(nome)));
    a.constroi();
    ASSERT_EQ(a.campo(nome, "DS_TIPO"), QStringLiteral("Anulação"));
    a.marca(nome);
    const OpcoesTransmissor opcoes(a.log);

    const ResultadoEnvio r = a.envia();
    EXPECT_EQ(r.transmitidos, QStringList{nome});
    EXPECT_EQ(a.campo(nome, "FL_TRANSMITIDO"), QStringLiteral("Sim"));
    EXPECT_EQ(a.campo(nome, "NR_PROTOCOLO"), QStringLiteral("QX0000000041"));
    const DocumentoXmlLido lido =
        LeDocumentoXmlDeDados(DescomprimirDados(a.pasta.le(a.pastas.DirZIB() + QLatin1Char('/') + nome)));
    EXPECT_EQ(lido.texto("cabecalho/protocolo/numero"), QStringLiteral("QX0000000041"));

    // The request is now a transmitted cancellation.
    a.interacao.limpa();
    // After being transmitted, the row can no longer be opened as a cancellation, and a message
    // tells why.
    EXPECT_FALSE(PodeAbrirAnulacao(a.midias.registro(a.midias.procura({QStringLiteral("NM_ARQUIVO")}, {nome})),
                                   a.interacao));
    EXPECT_EQ(a.interacao.mensagens(), QStringList{QStringLiteral("Esta linha já corresponde a uma anulação transmitida!")});

    // A declaration read back without the responsible person's stamp is still
    // not counted as transmitted.
    TCatalogoXml semCarimbo;
    semCarimbo.HR_PROTOCOLO = QStringLiteral("14:15:16");
    semCarimbo.NR_PROTOCOLO = QStringLiteral("QX1");
    EXPECT_FALSE(DocumentoTemProtocolo(semCarimbo, NomeA));
    EXPECT_TRUE(DocumentoTemProtocolo(semCarimbo, nome));
}

TEST(EnvioMidias, ChamadaDoTransmissor)
{
    const QStringList docs{QStringLiteral("C:/Quorvel/Arquivos_XML/AE0012345678901_211_RS012345.2023_DR20231231.xml"),
                           QStringLiteral("C:\\Quorvel\\Arquivos_XML\\AE0000000000000_99999_DG20240131_174502.xml")};
    // Windows: the transmitter's own line, whatever the platform building it.
    for (const QString &pasta : {QStringLiteral("C:\\TAVRO\\MOXTAVRO\\"), QStringLiteral("C:/TAVRO/MOXTAVRO")}) {
        SCOPED_TRACE(pasta.toStdString());
        // The third argument chooses the command-line form. In that form the documents go in one
        // native string and the argument list stays empty.
        const ChamadaTransmissor c = MontaChamadaTransmissor(pasta, docs, true);
        EXPECT_TRUE(c.linhaDeComando);
        EXPECT_EQ(c.programa, QStringLiteral("C:\\TAVRO\\MOXTAVRO\\MoxTavro.exe"));
        EXPECT_TRUE(c.argumentos.isEmpty());
        // Each document is turned to backslashes and followed by CRLF, the last one included.
        EXPECT_EQ(c.argumentosNativos,
                  QStringLiteral("C:\\Quorvel\\Arquivos_XML\\AE0012345678901_211_RS012345.2023_DR20231231.xml\r\n"
                                 "C:\\Quorvel\\Arquivos_XML\\AE0000000000000_99999_DG20240131_174502.xml\r\n"));
        // The full line is the program path, one space, then the native argument string.
        EXPECT_EQ(c.linha, QStringLiteral("C:\\TAVRO\\MOXTAVRO\\MoxTavro.exe ") + c.argumentosNativos);
    }
    // Elsewhere: one argument per document, spaces kept.
    const QStringList comEspaco{QStringLiteral("/dados com espaço/Arquivos_XML/AE1.xml"),
                                QStringLiteral("/dados/Arquivos_XML/AE2.xml")};
    // The list form passes each document as its own argument with native separators, so spaces
    // need no quoting.
    const ChamadaTransmissor lista = MontaChamadaTransmissor(QStringLiteral("/opt/moxtavro"), comEspaco, false);
    EXPECT_FALSE(lista.linhaDeComando);
    EXPECT_EQ(lista.programa, QStringLiteral("/opt/moxtavro") + QDir::separator() + QStringLiteral("MoxTavro.exe"));
    QStringList nativos;
    for (const QString &d : comEspaco)
        nativos << QDir::toNativeSeparators(d);
    EXPECT_EQ(lista.argumentos, nativos);
    EXPECT_TRUE(lista.argumentosNativos.isEmpty());
    // Passing the build's own constant gives that same form back.
    EXPECT_EQ(MontaChamadaTransmissor(QStringLiteral("/opt/m"), comEspaco, TransmissorPorLinhaDeComando).linhaDeComando,
              TransmissorPorLinhaDeComando);

    // The space rule only binds the command-line form.
    const struct
    {
        const char *pasta;
        bool linha, recusada;
    } casos[] = {
        {"C:\\Meus Programas\\Quorvel\\", true, true},
        {"C:\\Quorvel\\", true, false},
        {"C:\\Meus Programas\\Quorvel\\", false, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.pasta);
        EXPECT_EQ(PastaRecusadaPeloTransmissor(QString::fromUtf8(c.pasta), c.linha), c.recusada);
    }
}

TEST(EnvioMidias, PastaComEspacoRecusadaNaFormaDeLinhaDeComando)
{
    Ambiente a; // its data folder is "pasta com espaço"
    gravaMidia(a.pastas, NomeA, DocTeste());
    a.constroi();
    a.marca(NomeA);
    a.pasta.escreve(QStringLiteral("pasta com espaço/Arquivos_XML/AE0099999999999_211_sobra.xml"), "<sobra/>");
    a.interacao.limpa();
    // Turns on the refusal. The environment's data folder has a space, so the send stops before
    // any question.
    a.opcoes.recusaPastaComEspaco = true;
    const OpcoesTransmissor opcoes(a.log);

    const ResultadoEnvio r = a.envia();
    EXPECT_TRUE(r.pastaRecusada);
    EXPECT_FALSE(r.confirmado);
    EXPECT_FALSE(r.transmissorIniciado);
    // No confirmation is asked, because the refusal comes first.
    EXPECT_TRUE(a.interacao.perguntas().isEmpty());
    EXPECT_EQ(a.interacao.mensagens(),
              QStringList{QStringLiteral("O nome definido para a pasta de instalação do aplicativo (\n\n")
                          + QDir::toNativeSeparators(a.pastas.DirCorrente())
                          + QStringLiteral("\n\n) contém espaços em sua formatação, não reconhecido pelo programa "
                                           "transmissor, implicando em erro ao tentar transmitir o(s) arquivo(s) "
                                           "gerados.\n\nVeja instruções de ajustes na página 4 do manual. Este "
                                           "procedimento requer o encerramento do aplicativo.\n\nClique OK para "
                                           "retornar")});
    EXPECT_TRUE(QFile::exists(a.pastas.DirXML() + QStringLiteral("/AE0099999999999_211_sobra.xml")));
    EXPECT_FALSE(QFile::exists(a.log));
    EXPECT_EQ(a.campo(NomeA, "FL_ENVIAR"), QStringLiteral("S"));
}

TEST(EnvioMidias, CopiaXmlComProtocoloNaoEApagadaAntesDeEmpacotada)
{
    // A run ended after the transmitter wrote A's protocol into its XML copy
    // and before the media file was packed again; C's copy holds a protocol
    // in its header but is damaged further on (it cannot be packed).
    Ambiente a;
    gravaMidia(a.pastas, NomeA, DocTeste());
    gravaMidia(a.pastas, NomeB, DocTeste());
    const QString nomeC = QStringLiteral("AE0033333333333_211_RS012345.2023_DR20231231.zib");
    gravaMidia(a.pastas, nomeC, DocTeste());
    // Protocol data as the transmitter would have written it in an earlier run.
    DocTeste transmitido;
    transmitido.data = QStringLiteral("01/02/2024");
    transmitido.hora = QStringLiteral("09:08:07");
    transmitido.numero = QStringLiteral("QX0000000007");
    // A's XML copy already carries a protocol, so it should be packed back, not sent again.
    a.pasta.escreve(QStringLiteral("pasta com espaço/Arquivos_XML/") + xmlDe(NomeA),
                    documentoDeTeste(transmitido, xmlDe(NomeA)));
    QByteArray danificado = documentoDeTeste(transmitido, xmlDe(nomeC));
    // Cutting the last 12 bytes keeps the header with its protocol but leaves a copy that cannot
    // be packed.
    danificado.chop(12);
    const QString copiaC = a.pasta.escreve(QStringLiteral("pasta com espaço/Arquivos_XML/") + xmlDe(nomeC), danificado);
    // The catalogue is built after the copies exist, so both are in place when sending starts.
    a.constroi();
    for (const QString &n : {NomeA, NomeB, nomeC})
        a.marca(n);
    a.interacao.limpa();
    const OpcoesTransmissor opcoes(a.log);

    const ResultadoEnvio r = a.envia();
    // Only B goes to the transmitter.
    EXPECT_EQ(r.documentos, QStringList{QFileInfo(a.pastas.DirXML() + QLatin1Char('/') + xmlDe(NomeB)).absoluteFilePath()});
    EXPECT_EQ(r.recuperados, QStringList{NomeA});
    EXPECT_EQ(r.transmitidos, QStringList{NomeB});
    // A: the earlier protocol is in its media file and row.
    EXPECT_EQ(a.campo(NomeA, "FL_TRANSMITIDO"), QStringLiteral("Sim"));
    EXPECT_EQ(a.campo(NomeA, "NR_PROTOCOLO"), QStringLiteral("QX0000000007"));
    EXPECT_EQ(LeDocumentoXmlDeDados(DescomprimirDados(a.pasta.le(a.pastas.DirZIB() + QLatin1Char('/') + NomeA)))
                  .texto("cabecalho/protocolo/numero"),
              QStringLiteral("QX0000000007"));
    // C: its copy is kept as it was, and C was not sent.
    EXPECT_TRUE(a.pasta.le(copiaC) == danificado);
    EXPECT_EQ(a.campo(nomeC, "FL_TRANSMITIDO"), QStringLiteral("Não"));
    const QStringList m = a.interacao.mensagens();
    // One message for A's recovery and one warning that C will not be sent again, ending with the
    // path of C's copy.
    ASSERT_EQ(m.size(), 2) << m.join("\n---\n").toStdString();
    EXPECT_TRUE(m.at(0).endsWith(QStringLiteral("\nArquivo: ") + NomeA)) << m.at(0).toStdString();
    EXPECT_TRUE(m.at(1).contains(QStringLiteral("não será transmitida novamente"))) << m.at(1).toStdString();
    EXPECT_TRUE(m.at(1).endsWith(QDir::toNativeSeparators(a.pastas.DirXML() + QLatin1Char('/') + xmlDe(nomeC))));
}

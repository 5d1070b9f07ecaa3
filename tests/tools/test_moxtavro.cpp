// The transmitter stand-in, run as a real process on documents in a temporary
// folder.

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using quorvel::teste::PastaTemporaria;

namespace {

// Path of the built MoxTavro executable; executa fails the test when no executable is there.
const QString Programa = QStringLiteral(QUORVEL_BINARY_DIR "/tools/moxtavro/MoxTavro.exe");
const QString NomeDocumento = QStringLiteral("AE0012345678901_211_RS012345.2023_DR20231231.xml");

// The fixture's empty protocol block, matched byte for byte with its indentation; comProtocolo
// swaps it out, so every expected document is the fixture with only this block changed.
const QByteArray ProtocoloVazio = "  <protocolo>\n   <data/>\n   <hora/>\n   <numero/>\n  </protocolo>\n";

// Reads the media fixture and checks that it holds the empty protocol block, which comProtocolo
// and every byte-for-byte comparison rely on.
QByteArray fixture()
{
    QFile f(quorvel::teste::dadoDeTeste(QStringLiteral("media/") + NomeDocumento));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QByteArray d = f.readAll();
    EXPECT_TRUE(d.contains(ProtocoloVazio));
    return d;
}

// The fixture with its protocol block replaced by `bloco`.
QByteArray comProtocolo(const QByteArray &bloco)
{
    QByteArray d = fixture();
    return d.replace(ProtocoloVazio, bloco);
}

// The block the program writes from the date and time that executa fixes, e.g. numero
// 2024000000000041 for the first document transmitted.
QByteArray protocoloPreenchido(const QByteArray &numero)
{
    return "  <protocolo>\n   <data>15/01/2024</data>\n   <hora>10:20:30</hora>\n   <numero>" + numero
           + "</numero>\n  </protocolo>\n";
}

bool bemFormado(const QByteArray &d)
{
    QXmlStreamReader r(d);
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}

struct Resultado
{
    // Stays -1 when the process did not start or did not finish in time; -2 marks an abnormal exit
    // such as a crash.
    int codigo = -1;
    QByteArray erros;
    QJsonObject log;  // the line MOXTAVRO_LOG recorded
};

// Runs MoxTavro in the test folder with every inherited MOXTAVRO_ variable removed and with a
// fixed date, time and first protocol number; opcoes are inserted last, so they override these.
// The log is deleted first because the program appends to it.
Resultado executa(const PastaTemporaria &pasta, const QStringList &argumentos,
                  const QList<QPair<QString, QString>> &opcoes = {})
{
    EXPECT_TRUE(QFileInfo(Programa).isExecutable()) << "build the moxtavro target first: " << Programa.toStdString();
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const QString &chave : ambiente.keys())
        if (chave.startsWith(QLatin1String("MOXTAVRO_")))
            ambiente.remove(chave);
    ambiente.insert(QStringLiteral("MOXTAVRO_DATA"), QStringLiteral("15/01/2024"));
    ambiente.insert(QStringLiteral("MOXTAVRO_HORA"), QStringLiteral("10:20:30"));
    ambiente.insert(QStringLiteral("MOXTAVRO_PROTOCOLO"), QStringLiteral("2024000000000041"));
    const QString arquivoLog = pasta.arquivo(QStringLiteral("moxtavro.log"));
    QFile::remove(arquivoLog);
    ambiente.insert(QStringLiteral("MOXTAVRO_LOG"), arquivoLog);
    for (const auto &[chave, valor] : opcoes)
        ambiente.insert(chave, valor);

    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.setWorkingDirectory(pasta.caminho());
    p.start(Programa, argumentos);
    Resultado r;
    // Two minutes to start and finish; on a timeout, the result keeps codigo -1 and an empty log.
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        ADD_FAILURE() << "the stand-in did not run: " << p.errorString().toStdString();
        return r;
    }
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.erros = p.readAllStandardError();
    const QList<QByteArray> linhas = pasta.le(arquivoLog).split('\n');
    // The program appends one JSON line ending in a newline, so splitting at '\n' leaves the line
    // and an empty tail: two parts.
    EXPECT_EQ(linhas.size(), 2) << "one log line per run";
    r.log = QJsonDocument::fromJson(linhas.value(0)).object();
    return r;
}

QStringList situacoes(const QJsonObject &log)
{
    QStringList r;
    for (const auto &v : log.value(QStringLiteral("documentos")).toArray())
        r << v.toObject().value(QStringLiteral("situacao")).toString();
    return r;
}

} // namespace

TEST(MoxTavro, PreencheOProtocoloEMantemOsDemaisBytes)
{
    PastaTemporaria pasta;
    // Paths with spaces arrive as single arguments and are not split.
    const QString a = pasta.escreve(QStringLiteral("pasta com espaço/") + NomeDocumento, fixture());
    const QString b = pasta.escreve(QStringLiteral("outra/AE0012345678901_211 cópia.xml"), fixture());

    const Resultado r = executa(pasta, {a, b});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(pasta.le(a) == comProtocolo(protocoloPreenchido("2024000000000041")));
    // The second document gets the next number: proximoNumero raises the trailing digits by one,
    // 41 to 42, keeping the width.
    EXPECT_TRUE(pasta.le(b) == comProtocolo(protocoloPreenchido("2024000000000042")));

    EXPECT_EQ(r.log.value(QStringLiteral("argumentos")).toArray(), QJsonArray({a, b}));
    EXPECT_EQ(r.log.value(QStringLiteral("pasta")).toString(), pasta.caminho());
    EXPECT_EQ(situacoes(r.log), (QStringList{"transmitido", "transmitido"}));
}

TEST(MoxTavro, FormasDoElementoProtocolo)
{
    // Cases: CR LF and open empty elements keep their spacing; a self-closed element, even with a
    // line break before the slash, is rebuilt with its text; old values are overwritten; a missing
    // hora is added just before </protocolo>, after the existing indentation; a self-closed
    // protocolo gets all three children.
    const struct
    {
        const char *nome;
        QByteArray antes;
        QByteArray depois;
    } casos[] = {
        {"escrito antes da reescrita, com CR LF e elementos abertos",
         "<protocolo>\r\n    <data></data>\r\n    <hora></hora>\r\n    <numero></numero>\r\n</protocolo>\r\n",
         "<protocolo>\r\n    <data>15/01/2024</data>\r\n    <hora>10:20:30</hora>\r\n"
         "    <numero>2024000000000041</numero>\r\n</protocolo>\r\n"},
        {"vazios com espaço antes da barra", "<protocolo><data /><hora\n/><numero/></protocolo>\n",
         "<protocolo><data>15/01/2024</data><hora>10:20:30</hora><numero>2024000000000041</numero></protocolo>\n"},
        {"já transmitido: o protocolo é substituído",
         "<protocolo><data>01/02/2020</data><hora>08:00:00</hora><numero>9988</numero></protocolo>\n",
         "<protocolo><data>15/01/2024</data><hora>10:20:30</hora><numero>2024000000000041</numero></protocolo>\n"},
        {"falta hora: acrescentada ao fim", "<protocolo>\n   <data/>\n   <numero/>\n  </protocolo>\n",
         "<protocolo>\n   <data>15/01/2024</data>\n   <numero>2024000000000041</numero>\n  "
         "<hora>10:20:30</hora></protocolo>\n"},
        {"protocolo vazio", "<protocolo/>\n",
         "<protocolo><data>15/01/2024</data><hora>10:20:30</hora><numero>2024000000000041</numero></protocolo>\n"},
    };
    PastaTemporaria pasta;
    // Each case rewrites the same file from the fixture, and executa deletes the log, so every
    // case starts fresh and gets the first number, 2024000000000041.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString doc = pasta.escreve(NomeDocumento, comProtocolo(caso.antes));
        const Resultado r = executa(pasta, {doc});
        EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
        const QByteArray obtido = pasta.le(doc);
        EXPECT_TRUE(obtido == comProtocolo(caso.depois)) << obtido.toStdString();
        EXPECT_TRUE(bemFormado(obtido));
    }
}

TEST(MoxTavro, DocumentosNaoTransmitidosFicamIntactos)
{
    PastaTemporaria pasta;
    QByteArray semVerificador = fixture();
    // An empty verificador_integridade makes the program refuse the document before any edit.
    semVerificador.replace("<verificador_integridade>3F786D6C2076657273696F6E3D22312E30222065</verificador_integridade>",
                           "<verificador_integridade/>");
    QByteArray malFormado = fixture();
    // A mismatched end tag fails the XML check before any edit.
    malFormado.replace("</dados>", "</dado>");
    QByteArray semProtocolo = fixture();
    // Without the protocol block there is nothing to fill, and the program reports sem
    // cabecalho/protocolo.
    semProtocolo.replace(ProtocoloVazio, "");

    const QString pulado = pasta.escreve(QStringLiteral("AE9999999999999_211_X.xml"), fixture());
    const QString semSelo = pasta.escreve(QStringLiteral("AE1_sem_selo.xml"), semVerificador);
    const QString quebrado = pasta.escreve(QStringLiteral("AE2_quebrado.xml"), malFormado);
    const QString incompleto = pasta.escreve(QStringLiteral("AE3_sem_protocolo.xml"), semProtocolo);
    // Named but never written, so opening it fails and the error names the file.
    const QString ausente = pasta.arquivo(QStringLiteral("AE4_ausente.xml"));
    const QString bom = pasta.escreve(QStringLiteral("AE5_bom.xml"), fixture());

    const Resultado r = executa(pasta, {pulado, semSelo, quebrado, incompleto, ausente, bom},
                                {{QStringLiteral("MOXTAVRO_NAO_TRANSMITIR"), QStringLiteral("nada.xml; ae9999*.XML")}});
    // Any error sets exit code 1, though the good document is still written.
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(pasta.le(pulado) == fixture());
    EXPECT_TRUE(pasta.le(semSelo) == semVerificador);
    EXPECT_TRUE(pasta.le(quebrado) == malFormado);
    EXPECT_TRUE(pasta.le(incompleto) == semProtocolo);
    EXPECT_FALSE(QFile::exists(ausente));
    // The first document actually transmitted gets the first number.
    EXPECT_TRUE(pasta.le(bom) == comProtocolo(protocoloPreenchido("2024000000000041")));
    EXPECT_EQ(situacoes(r.log), (QStringList{"nao_transmitido", "erro", "erro", "erro", "erro", "transmitido"}));
    // Each refusal reason, and the missing file's name, appears on standard error.
    for (const char *trecho : {"sem verificador de integridade", "mal formado", "sem cabecalho/protocolo",
                               "AE4_ausente.xml"})
        EXPECT_TRUE(r.erros.contains(trecho)) << trecho << "\n" << r.erros.toStdString();
}

TEST(MoxTavro, ListaDeCaminhosSeparadosPorCrLfNumSoArgumento)
{
    // The desktop program's command line: every full path followed by CR LF.
    PastaTemporaria pasta;
    const QString a = pasta.escreve(QStringLiteral("Arquivos XML/AE1.xml"), fixture());
    const QString b = pasta.escreve(QStringLiteral("Arquivos XML/AE2.xml"), fixture());
    // The trailing CR LF yields no empty path, since the program splits each argument at runs of
    // CR and LF and drops empty parts.
    const QString lista = a + QStringLiteral("\r\n") + b + QStringLiteral("\r\n");
    const Resultado r = executa(pasta, {lista});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(pasta.le(a) == comProtocolo(protocoloPreenchido("2024000000000041")));
    EXPECT_TRUE(pasta.le(b) == comProtocolo(protocoloPreenchido("2024000000000042")));
    // The log keeps the argument exactly as received, line breaks included, not the split paths.
    EXPECT_EQ(r.log.value(QStringLiteral("argumentos")).toArray(), QJsonArray({lista}));
}

TEST(MoxTavro, OpcoesDeFalha)
{
    // Cases: MOXTAVRO_FALHAR=1 stops before reading any document; depois transmits and then exits
    // with 1; a 21-character protocol number or a 12-character time exceeds the limit of 20 or 10
    // characters and is a usage error, code 2, with the file left untouched.
    const struct
    {
        const char *nome;
        QList<QPair<QString, QString>> opcoes;
        int codigo;
        bool preenche;
    } casos[] = {
        {"falha antes de tudo", {{"MOXTAVRO_FALHAR", "1"}}, 1, false},
        {"falha depois de transmitir", {{"MOXTAVRO_FALHAR", "depois"}}, 1, true},
        {"protocolo longo demais", {{"MOXTAVRO_PROTOCOLO", "123456789012345678901"}}, 2, false},
        {"hora longa demais", {{"MOXTAVRO_HORA", "10:20:30.123"}}, 2, false},
    };
    PastaTemporaria pasta;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The document is rewritten from the fixture in every case, so a block filled in an
        // earlier case never carries over.
        const QString doc = pasta.escreve(NomeDocumento, fixture());
        const Resultado r = executa(pasta, {doc}, caso.opcoes);
        EXPECT_EQ(r.codigo, caso.codigo);
        EXPECT_EQ(r.log.value(QStringLiteral("codigo")).toInt(), caso.codigo);
        EXPECT_TRUE(pasta.le(doc) == (caso.preenche ? comProtocolo(protocoloPreenchido("2024000000000041")) : fixture()));
    }
    // With no arguments there is no document to process, which is a usage error with code 2.
    const Resultado semArgumentos = executa(pasta, {});
    EXPECT_EQ(semArgumentos.codigo, 2);
}

TEST(MoxTavro, DeixaMalFormadoQuandoPedido)
{
    PastaTemporaria pasta;
    const QString a = pasta.escreve(QStringLiteral("AE1.xml"), fixture());
    const QString b = pasta.escreve(QStringLiteral("AE2.xml"), fixture());
    // The pattern ae2.* matches AE2.xml regardless of case; that document is filled and then cut
    // at its last </arquivo>, yet the exit code stays 0.
    const Resultado r = executa(pasta, {a, b}, {{QStringLiteral("MOXTAVRO_MALFORMAR"), QStringLiteral("ae2.*")}});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_TRUE(bemFormado(pasta.le(a)));
    const QByteArray quebrado = pasta.le(b);
    EXPECT_FALSE(bemFormado(quebrado));
    EXPECT_TRUE(quebrado.contains("<numero>2024000000000042</numero>"));
}

TEST(MoxTavro, PadraoDeDataHoraENumero)
{
    // Without the fixed values: today's date, a time of at most 10 characters
    // and a protocol number of at most 20.
    PastaTemporaria pasta;
    const QString doc = pasta.escreve(NomeDocumento, fixture());
    // Bypasses executa: no working folder, no log and no MOXTAVRO_ variable, so the program falls
    // back on the clock.
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const QString &chave : ambiente.keys())
        if (chave.startsWith(QLatin1String("MOXTAVRO_")))
            ambiente.remove(chave);
    p.setProcessEnvironment(ambiente);
    p.start(Programa, {doc});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0);

    // Collects the texts of the data, hora and numero elements; a later element with the same name
    // replaces an earlier one in the map.
    QXmlStreamReader leitor(pasta.le(doc));
    QMap<QString, QString> protocolo;
    while (!leitor.atEnd()) {
        if (leitor.readNext() == QXmlStreamReader::StartElement
            && (leitor.name() == QLatin1String("data") || leitor.name() == QLatin1String("hora")
                || leitor.name() == QLatin1String("numero")))
            protocolo.insert(leitor.name().toString(), leitor.readElementText());
    }
    ASSERT_FALSE(leitor.hasError());
    EXPECT_TRUE(QDate::fromString(protocolo.value("data"), QStringLiteral("dd/MM/yyyy")).isValid())
        << protocolo.value("data").toStdString();
    EXPECT_TRUE(QTime::fromString(protocolo.value("hora"), QStringLiteral("hh:mm:ss")).isValid());
    EXPECT_FALSE(protocolo.value("numero").isEmpty());
    // The default number is yyyyMMddhhmmss followed by 0001, 18 characters, within the 20 allowed.
    EXPECT_LE(protocolo.value("numero").size(), 20);
}

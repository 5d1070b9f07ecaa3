// quorvel-cli midias / enviar / anular on a data folder with media files,
// with the transmitter stand-in as the real program.

#include "execucao_cli.h"
#include "media/compressao.h"
#include "view/texto_justificado.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using quorvel::teste::PastaTemporaria;

namespace {

using Saida = quorvel::teste::ExecucaoCli;

// Runs the CLI on the data folder `dir` with a fixed date, time and protocol in its environment,
// so sent rows can be compared exactly, e.g. "|Sim|05/03/2024|14:15:16|QX0000000041";
// `naoTransmitir` goes in as MOXTAVRO_NAO_TRANSMITIR, and the pattern "AE0012345678901*" used
// below leaves medium A unsent.
Saida cli(const QString &dir, const QStringList &argumentos, const QString &naoTransmitir = QString())
{
    return quorvel::teste::executaCli(QStringList{QStringLiteral("--dir"), dir} + argumentos,
                                      {{QStringLiteral("MOXTAVRO_DATA"), QStringLiteral("05/03/2024")},
                                       {QStringLiteral("MOXTAVRO_HORA"), QStringLiteral("14:15:16")},
                                       {QStringLiteral("MOXTAVRO_PROTOCOLO"), QStringLiteral("QX0000000041")},
                                       {QStringLiteral("MOXTAVRO_NAO_TRANSMITIR"), naoTransmitir}});
}

// The media file names the tests pass to enviar and anular; preparaPasta writes both under the
// data folder's Arquivos_ZIB.
const QString NomeA = QStringLiteral("AE0012345678901_211_RS012345.2023_DR20231231.zib");
const QString NomeB = QStringLiteral("AE0098765432109_211_RS012345.2023_DR20231231.zib");

// A data folder with two media files made from the reference document, and
// the transmitter folder in its settings.
QString preparaPasta(const PastaTemporaria &pasta)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void and this one returns the folder path.
    QFile f(quorvel::teste::dadoDeTeste(QStringLiteral("media/AE0012345678901_211_RS012345.2023_DR20231231.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray doc = f.readAll();
    // The data folder name holds a space and a non-ASCII letter, so every command in these tests
    // runs on such a path.
    const QString dir = pasta.caminho() + QStringLiteral("/dados com espaço");
    pasta.escreve(QStringLiteral("dados com espaço/Arquivos_ZIB/") + NomeA, quorvel::ComprimirDados(doc));
    QByteArray outro = doc;
    // B differs from A only in its generation timestamp, one day later, which makes B the newer
    // medium and puts it in the catalogue's first row, where 16/01/2024 08:00:00 is expected.
    outro.replace("15/01/2024 10:20:30]]></dataGeracaoXml>", "16/01/2024 08:00:00]]></dataGeracaoXml>");
    pasta.escreve(QStringLiteral("dados com espaço/Arquivos_ZIB/") + NomeB, quorvel::ComprimirDados(outro));
    // The settings use CRLF line ends and a [PATH] section whose PathMOX points at the build
    // tree's tools/moxtavro folder, which the CLI runs as the transmitter.
    pasta.escreve(QStringLiteral("dados com espaço/CONFIG.ini"),
                  "[PATH]\r\nPathMOX=" + QStringLiteral(QUORVEL_BINARY_DIR "/tools/moxtavro/").toUtf8() + "\r\n");
    return dir;
}

} // namespace

TEST(CliMidias, CatalogoEnvioEAnulacao)
{
    PastaTemporaria pasta;
    const QString dir = preparaPasta(pasta);

    Saida s = cli(dir, {QStringLiteral("midias")});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    QStringList linhas = s.saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    // Visible fields in table order; the newest generation first.
    QStringList campos = linhas.at(0).split(QLatin1Char('|'));
    // Each catalogue row is one '|'-separated line of 20 fields; field 10 is the sent flag, "Não"
    // before any transmission.
    ASSERT_EQ(campos.size(), 20);
    EXPECT_EQ(campos.at(0), QString());                             // Enviar
    EXPECT_EQ(campos.at(2), QStringLiteral("1 - Estoque inicial"));  // Finalidade
    EXPECT_EQ(campos.at(5), QStringLiteral("Obrigatório"));          // Tipo Envio
    EXPECT_EQ(campos.at(6), QStringLiteral("Distribuidora São João & Cia Ltda"));
    EXPECT_EQ(campos.at(7), NomeB);
    EXPECT_EQ(campos.at(8), QStringLiteral("16/01/2024 08:00:00"));
    EXPECT_EQ(campos.at(10), QStringLiteral("Não"));
    EXPECT_EQ(linhas.at(1).split(QLatin1Char('|')).at(7), NomeA);

    // Without --sim the question is answered No and nothing is sent.
    s = cli(dir, {QStringLiteral("enviar"), NomeA});
    // Declining exits with code 3, with the prompt and its default answer on stderr and nothing on
    // stdout.
    EXPECT_EQ(s.codigo, 3);
    EXPECT_TRUE(s.erros.contains(QStringLiteral("Confirma transmissão dos arquivos selecionados? [Não]")));
    EXPECT_TRUE(s.saida.isEmpty());

    // A left untransmitted by the transmitter: exit 1, A stays "Não".
    s = cli(dir, {QStringLiteral("--sim"), QStringLiteral("enviar"), NomeA, pasta.arquivo(NomeB)},
            QStringLiteral("AE0012345678901*"));
    // B is given as a path rather than a bare name, yet its result line reports only the file
    // name; the run exits 1 because A stayed unsent.
    EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
    // One stdout line per medium: name, sent flag, date, time and protocol; the unsent A leaves
    // the last three fields empty.
    EXPECT_EQ(s.saida, QString(NomeA + QStringLiteral("|Não|||\n") + NomeB
                             + QStringLiteral("|Sim|05/03/2024|14:15:16|QX0000000041\n")));

    // The catalogue of a new run reads B's protocol from its media file.
    s = cli(dir, {QStringLiteral("midias")});
    linhas = s.saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    campos = linhas.at(0).split(QLatin1Char('|'));
    // Field 10 is now "Sim" and field 13 carries the protocol the previous step received.
    EXPECT_EQ(campos.at(10), QStringLiteral("Sim"));
    EXPECT_EQ(campos.at(13), QStringLiteral("QX0000000041"));

    // Cancellation: only transmitted media.
    s = cli(dir, {QStringLiteral("--sim"), QStringLiteral("anular"), NomeA});
    // A was never transmitted, so anular refuses it with exit 1 and names it on stderr.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erros.contains(NomeA));
    // The justification holds XML-special characters and a euro sign, which the checks below look
    // for in the generated document.
    s = cli(dir, {QStringLiteral("--sim"), QStringLiteral("anular"), NomeB, QStringLiteral("--justificativa"),
                  QStringLiteral("Valores & <quantidades> erradas €")});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    // On success stdout holds only the path of the generated cancellation file.
    const QString zib = s.saida.trimmed();
    EXPECT_TRUE(QFileInfo(zib).fileName().startsWith(QStringLiteral("AE0000000000000_99999_DG")));
    const QByteArray doc = quorvel::DescomprimirDados(pasta.le(zib));
    EXPECT_TRUE(doc.contains(QByteArray("<nm_arquivo>" + NomeB.toLatin1() + "</nm_arquivo>")));
    // The document is Latin-1: the accented letters of the company name are single bytes, and '&'
    // is written as &amp;.
    EXPECT_TRUE(doc.contains("<nm_empresa>Distribuidora S\xE3o Jo\xE3o &amp; Cia Ltda</nm_empresa>"));
    // The euro sign has no Latin-1 byte, so it appears as the character reference for U+20AC,
    // decimal 8364.
    EXPECT_TRUE(doc.contains("&#8364;"));

    s = cli(dir, {QStringLiteral("midias")});
    // Three rows now: A, B and the new cancellation medium, listed with "Anulação" as its type.
    EXPECT_EQ(s.saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 3);
    EXPECT_TRUE(s.saida.contains(QStringLiteral("|Anulação|")));

    // A long justification is laid out in justified lines of 100 characters.
    const QString longa = QStringLiteral(
        "As quantidades declaradas no arquivo transmitido foram digitadas com erro na coluna de valores e o "
        "contribuinte solicita a anulação deste envio para apresentar nova declaração corrigida");
    // The same medium is cancelled again with a justification long enough to fill at least three
    // lines of 100 characters.
    s = cli(dir, {QStringLiteral("--sim"), QStringLiteral("anular"), NomeB, QStringLiteral("--justificativa"), longa});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    const QByteArray anulacao = quorvel::DescomprimirDados(pasta.le(s.saida.trimmed()));
    QStringList justificadas;
    // The expected lines come from GeraTextoJustificado at width 100; the first line is not
    // checked, the second must be padded to exactly 100 characters, and each line from the second
    // on must appear verbatim in the Latin-1 document.
    quorvel::GeraTextoJustificado(justificadas, longa, 100);
    ASSERT_GE(justificadas.size(), 3);
    EXPECT_EQ(justificadas.at(1).size(), 100);
    for (const QString &linha : justificadas.mid(1))
        EXPECT_TRUE(anulacao.contains(linha.toLatin1())) << linha.toStdString();
}

TEST(CliMidias, ErrosDeUso)
{
    PastaTemporaria pasta;
    const QString dir = preparaPasta(pasta);
    // Each case gives the arguments, the expected exit code and a fragment stderr must contain: 2
    // for usage errors, 3 for a medium the folder does not hold; stdout stays empty in every case.
    const struct
    {
        QStringList argumentos;
        int codigo;
        QString trecho;
    } casos[] = {
        {{"midias", "x"}, 2, "uso: quorvel-cli midias"},
        {{"enviar"}, 2, "uso: quorvel-cli enviar"},
        {{"anular"}, 2, "uso: quorvel-cli anular"},
        {{"anular", NomeA, "--justificativa"}, 2, "--justificativa exige um texto"},
        {{"enviar", "AE0000000000000_falta.zib"}, 3, "mídia não encontrada"},
    };
    for (const auto &c : casos) {
        // SCOPED_TRACE adds the arguments to any failure message, so a failing case in the loop
        // can be told apart.
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        const Saida s = cli(dir, c.argumentos);
        EXPECT_EQ(s.codigo, c.codigo);
        EXPECT_TRUE(s.erros.contains(c.trecho)) << s.erros.toStdString();
        EXPECT_TRUE(s.saida.isEmpty());
    }
}

namespace {

// Like cli, but `extras` are added after the fixed environment; the test below passes a different
// MOXTAVRO_PROTOCOLO and expects QX0000000099, so an extra entry takes the place of the default
// with the same name.
Saida cliCom(const QString &dir, const QStringList &argumentos, const quorvel::teste::AmbienteCli &extras)
{
    quorvel::teste::AmbienteCli ambiente{{QStringLiteral("MOXTAVRO_DATA"), QStringLiteral("05/03/2024")},
                                         {QStringLiteral("MOXTAVRO_HORA"), QStringLiteral("14:15:16")},
                                         {QStringLiteral("MOXTAVRO_PROTOCOLO"), QStringLiteral("QX0000000041")}};
    ambiente += extras;
    return quorvel::teste::executaCli(QStringList{QStringLiteral("--dir"), dir} + argumentos, ambiente);
}

// Counts the lines of the transmitter log, or returns 0 when the file cannot be opened; trimming
// first keeps a trailing newline from adding an empty entry.
int linhasDoRegistro(const QString &log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().trimmed().split('\n').size());
}

// Returns the text between the first "<numero>" and the first "</numero>" of the decompressed
// medium, or an empty string if the file cannot be opened, a tag is missing or the closing tag
// comes first; 8 is the length of "<numero>", so "<numero>QX1</numero>" gives i=0, j=11 and mid(8,
// 3) = "QX1".
QString protocoloDaMidia(const QString &zib)
{
    QFile f(zib);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray doc = quorvel::DescomprimirDados(f.readAll());
    const qsizetype i = doc.indexOf("<numero>");
    const qsizetype j = doc.indexOf("</numero>");
    return i < 0 || j < i ? QString() : QString::fromLatin1(doc.mid(i + 8, j - i - 8));
}

} // namespace

TEST(CliMidias, MidiaIlegivelFicaForaEAsOutrasSaoEnviadas)
{
    PastaTemporaria pasta;
    const QString dir = preparaPasta(pasta);
    // Medium C holds XML whose cabecalho element is never closed, so it cannot be read.
    const QString nomeC = QStringLiteral("AE0033333333333_211_RS012345.2023_DR20231231.zib");
    pasta.escreve(QStringLiteral("dados com espaço/Arquivos_ZIB/") + nomeC,
                  quorvel::ComprimirDados("<arquivo><cabecalho></arquivo>"));

    // A, C and B are sent in one run: C is left out, A and B are transmitted, and the run exits 1;
    // the protocols show B sent first with 41 and A next with 42.
    const Saida s = cli(dir, {QStringLiteral("--sim"), QStringLiteral("enviar"), NomeA, nomeC, NomeB});
    EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
    // B is the newer: first in the table, first sent.
    EXPECT_EQ(s.saida, QString(NomeA + QStringLiteral("|Sim|05/03/2024|14:15:16|QX0000000042\n") + NomeB
                             + QStringLiteral("|Sim|05/03/2024|14:15:16|QX0000000041\n")));
    // Why C was left out: the reader's message naming it, then the command's.
    EXPECT_TRUE(s.erros.contains(QStringLiteral("\nArquivo: ") + nomeC)) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains(QStringLiteral("mídia deixada fora do envio (não pôde ser lida): ") + nomeC));
}

TEST(CliMidias, AnulacaoTransmitidaEhRegistrada)
{
    PastaTemporaria pasta;
    const QString dir = preparaPasta(pasta);
    // B must be transmitted first, since anular accepts only transmitted media.
    Saida s = cli(dir, {QStringLiteral("--sim"), QStringLiteral("enviar"), NomeB});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    s = cli(dir, {QStringLiteral("--sim"), QStringLiteral("anular"), NomeB, QStringLiteral("--justificativa"),
                  QStringLiteral("Quantidades erradas")});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    const QString zib = s.saida.trimmed();
    // The cancellation is then sent as a medium of its own, by its bare file name.
    const QString nome = QFileInfo(zib).fileName();

    s = cliCom(dir, {QStringLiteral("--sim"), QStringLiteral("enviar"), nome},
               {{QStringLiteral("MOXTAVRO_PROTOCOLO"), QStringLiteral("QX0000000099")}});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, nome + QStringLiteral("|Sim|05/03/2024|14:15:16|QX0000000099\n"));
    // The protocol the transmitter returned is written into the cancellation's own media file.
    EXPECT_EQ(protocoloDaMidia(zib), QStringLiteral("QX0000000099"));

    // A new run lists it as a transmitted cancellation.
    s = cli(dir, {QStringLiteral("midias")});
    bool achou = false;
    for (const QString &linha : s.saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList campos = linha.split(QLatin1Char('|'));
        // Only the row of the cancellation medium is checked; achou makes sure that row was listed
        // at all.
        if (campos.at(7) != nome)
            continue;
        achou = true;
        EXPECT_EQ(campos.at(5), QStringLiteral("Anulação"));
        EXPECT_EQ(campos.at(10), QStringLiteral("Sim"));
        EXPECT_EQ(campos.at(13), QStringLiteral("QX0000000099"));
    }
    EXPECT_TRUE(achou) << s.saida.toStdString();
}

TEST(CliMidias, MortoEntreTransmissorELeituraNaoEnviaDeNovo)
{
    PastaTemporaria pasta;
    const QString dir = preparaPasta(pasta);
    // The transmitter appends to the file MOXTAVRO_LOG names; after the killed run it holds one
    // line, and an unchanged count after the second run shows no new transmitter entry was added.
    const QString log = pasta.arquivo(QStringLiteral("moxtavro.log"));
    const quorvel::teste::AmbienteCli registro{{QStringLiteral("MOXTAVRO_LOG"), log}};

    // The transmitter writes both protocols and then the program is killed,
    // before it reads them back.
    Saida s = cliCom(dir, {QStringLiteral("--sim"), QStringLiteral("enviar"), NomeA, NomeB},
                     registro + quorvel::teste::AmbienteCli{{QStringLiteral("MOXTAVRO_ENCERRAR_CHAMADOR"), "1"}});
    // The run must end killed, reported as exit code -1, rather than with an exit status of its
    // own.
    ASSERT_EQ(s.codigo, -1) << "the program was not killed: " << s.erros.toStdString();
    ASSERT_EQ(linhasDoRegistro(log), 1);
    const QString zibA = dir + QStringLiteral("/Arquivos_ZIB/") + NomeA;
    EXPECT_TRUE(protocoloDaMidia(zibA).isEmpty()); // the dangerous state: only the XML copies hold it

    // The next sending packs the protocols and sends nothing again.
    s = cliCom(dir, {QStringLiteral("--sim"), QStringLiteral("enviar"), NomeA, NomeB}, registro);
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(linhasDoRegistro(log), 1);
    // B is the newer: first in the table, first sent.
    EXPECT_EQ(s.saida, QString(NomeA + QStringLiteral("|Sim|05/03/2024|14:15:16|QX0000000042\n") + NomeB
                             + QStringLiteral("|Sim|05/03/2024|14:15:16|QX0000000041\n")));
    // Both media files now hold the same protocols a finished first run would have given: A 42 and
    // B 41.
    EXPECT_EQ(protocoloDaMidia(zibA), QStringLiteral("QX0000000042"));
    EXPECT_EQ(protocoloDaMidia(dir + QStringLiteral("/Arquivos_ZIB/") + NomeB), QStringLiteral("QX0000000041"));

    // And a later run lists both as sent.
    s = cli(dir, {QStringLiteral("midias")});
    for (const QString &linha : s.saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_EQ(linha.split(QLatin1Char('|')).at(10), QStringLiteral("Sim")) << linha.toStdString();
}

// A transmitter that cannot be started: the message says so in Portuguese
// before the system's own text.
TEST(CliMidias, TransmissorQueNaoPodeSerExecutadoDizPorqueEmPortugues)
{
    PastaTemporaria pasta;
    const QString dir = preparaPasta(pasta);
    // A shell script that will not be executable: only the owner's read and write bits are set, so
    // starting it fails with permission denied.
    const QString mox = pasta.escreve(QStringLiteral("mox/MoxTavro.exe"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(mox, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // CONFIG.ini is rewritten so PathMOX points at the folder holding that script.
    pasta.escreve(QStringLiteral("dados com espaço/CONFIG.ini"),
                  "[PATH]\r\nPathMOX=" + pasta.arquivo(QStringLiteral("mox/")).toUtf8() + "\r\n");

    const Saida s = cli(dir, {QStringLiteral("--sim"), QStringLiteral("enviar"), NomeA});
    EXPECT_NE(s.codigo, 0);
    // The Portuguese reason comes first, with the system's own text following inside the
    // parentheses.
    EXPECT_TRUE(s.erros.contains(QStringLiteral("o programa não pôde ser iniciado: permissão negada ("))) << qPrintable(s.erros);
    // The raw execvp error text must not reach stderr.
    EXPECT_FALSE(s.erros.contains(QStringLiteral("erro: execvp"))) << qPrintable(s.erros);
}

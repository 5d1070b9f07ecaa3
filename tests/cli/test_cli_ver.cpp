// quorvel-cli ver / protocolo, run as real processes.

#include "execucao_cli.h"
#include "media/compressao.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

using quorvel::teste::dadoDeTeste;
using quorvel::teste::PastaTemporaria;

namespace {

using Saida = quorvel::teste::ExecucaoCli;

Saida cli(const QStringList &argumentos)
{
    // Every run gets USERDOMAIN set to OUTRO, the offscreen Qt platform and an empty QUORVEL_SITE
    // value, so the tool sees the same environment on any machine.
    return quorvel::teste::executaCli(argumentos, {{QStringLiteral("USERDOMAIN"), QStringLiteral("OUTRO")},
                                                   {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
                                                   {QStringLiteral("QUORVEL_SITE"), QString()}});
}

QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

// These are base names of fixtures under view/. Doc41 is the one the protocol test packs as a
// media file expected to yield a PDF.
const QString Doc11 = QStringLiteral("AE0012345678901_111_RS004855.2015_DR20231231");
const QString Doc41 = QStringLiteral("AE0012345678901_2413_RS004855.2015_MA022024");

// The fixture packed as a media file in `pasta`.
QString midia(const PastaTemporaria &pasta, const QString &nome)
{
    // The XML fixture is compressed with ComprimirDados and stored as nome.zib in the temporary
    // folder.
    return pasta.escreve(nome + QStringLiteral(".zib"),
                         quorvel::ComprimirDados(le(dadoDeTeste(QStringLiteral("view/") + nome + QStringLiteral(".xml")))));
}

} // namespace

TEST(CliVer, TextoXmlECsvDaMidia)
{
    PastaTemporaria pasta;
    const QString zib = midia(pasta, Doc11);

    // With no option, ver prints the text rendering, compared in full with the matching .txt
    // fixture.
    Saida s = cli({QStringLiteral("ver"), zib});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, QString::fromUtf8(le(dadoDeTeste(QStringLiteral("view/") + Doc11 + QStringLiteral(".txt")))));

    s = cli({QStringLiteral("ver"), zib, QStringLiteral("--xml")});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    // --xml prints the document declared as ISO-8859-1, with the company name kept inside a CDATA
    // section.
    EXPECT_TRUE(s.saida.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")));
    EXPECT_TRUE(s.saida.contains(QStringLiteral("<![CDATA[Comércio Ávila & Filhos Ltda]]>")));

    const QString csv = pasta.arquivo(QStringLiteral("itens.csv"));
    s = cli({QStringLiteral("ver"), zib, QStringLiteral("--csv"), csv});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, QDir::toNativeSeparators(csv) + QLatin1Char('\n'));
    // The CSV uses Latin-1 bytes, pipe separators, a trailing pipe and CR LF line ends. Splitting
    // on LF therefore leaves a CR at each line end and an empty last part, so a header and three
    // items give five parts.
    const QList<QByteArray> linhas = le(csv).split('\n');
    ASSERT_EQ(linhas.size(), 5); // header, three items, nothing after the last CR LF
    EXPECT_EQ(linhas.at(0), QByteArray("Nr.Registro|C\xF3" "d.SPED|C\xF3" "d.NCM|C\xF3" "d.EAN-13|Prod.Descri\xE7\xE3o|"
                                       "Tipo unidade|Valor-Tipo|Prod.Quantidade|Vr.Unit\xE1rio_PMPF|Vr.BC_ST|"
                                       "Perc.Red.BaseC\xE1lculo|Perc.MVA%|Al\xEDq.ICMS-ST|Vr.ICMS-ST|\r"));
    // Numbers use comma decimals and dot thousands, for example 1.234,5678, and percentages carry
    // a % sign. The semicolon that the xlsx test shows in this description appears here as "!".
    EXPECT_EQ(linhas.at(2), QByteArray("2|SP-002|21069010||A\xE7\xFA" "car cristal 1 kg! pacote|KG|2|1.234,5678|3,10|"
                                       "1.000,00|10,00%|35,50%|18,00%|0,00|\r"));
    EXPECT_TRUE(linhas.at(1).contains("|'7891234567895|"));
    // The success message goes to standard error, so standard output holds only the path.
    EXPECT_TRUE(s.erros.contains(QStringLiteral("Dados exportados com sucesso para: ")));

    const QString xlsx = pasta.arquivo(QStringLiteral("x.xlsx"));
    s = cli({QStringLiteral("ver"), zib, QStringLiteral("--xlsx"), xlsx});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, QDir::toNativeSeparators(xlsx) + QLatin1Char('\n'));
    EXPECT_TRUE(QFile::exists(xlsx));
}

TEST(CliVer, ErrosDeUsoArquivoEDocumento)
{
    PastaTemporaria pasta;
    struct Caso
    {
        QStringList args;
        int codigo;
    };
    // ruim stops inside an unclosed element, and estragado is not zlib data. a.zib does not exist,
    // so code 2 in its cases shows arguments are checked before the file is opened. Unreadable
    // files give 3, an unparsable document 1, and protocolo on the same XML gives 2.
    const QString ruim = pasta.escreve(QStringLiteral("ruim.xml"), "<?xml version=\"1.0\"?><arquivo><dados>");
    const QString estragado = pasta.escreve(QStringLiteral("estragado.zib"), "isto nao e zlib");
    const QList<Caso> casos{
        {{QStringLiteral("ver")}, 2},
        {{QStringLiteral("ver"), QStringLiteral("a.zib"), QStringLiteral("--csv")}, 2},
        {{QStringLiteral("ver"), QStringLiteral("a.zib"), QStringLiteral("--xml"), QStringLiteral("--xml")}, 2},
        {{QStringLiteral("ver"), pasta.arquivo(QStringLiteral("nao_existe.zib"))}, 3},
        {{QStringLiteral("ver"), estragado}, 3},
        {{QStringLiteral("ver"), ruim}, 1},
        {{QStringLiteral("protocolo"), ruim}, 2},
    };
    for (const Caso &c : casos) {
        const Saida s = cli(c.args);
        EXPECT_EQ(s.codigo, c.codigo) << c.args.join(QLatin1Char(' ')).toStdString() << "\n" << s.erros.toStdString();
    }

    // What the reader and the system say reaches the user after a Portuguese
    // sentence.
    struct Mensagem
    {
        QStringList args;
        QString frase;
        QString ingles;
    };
    const QList<Mensagem> mensagens{
        {{QStringLiteral("ver"), ruim}, QStringLiteral("O documento XML termina antes do fim esperado"),
         QStringLiteral("Premature end of document.")},
    };
    for (const Mensagem &m : mensagens) {
        const Saida s = cli(m.args);
        const QString texto = s.erros;
        EXPECT_TRUE(texto.contains(m.frase)) << texto.toStdString();
        // The reader's English text may be absent, but if it appears it must come after the
        // Portuguese sentence.
        const int ingles = texto.indexOf(m.ingles);
        EXPECT_TRUE(ingles < 0 || ingles > texto.indexOf(m.frase)) << texto.toStdString();
    }
}

TEST(CliProtocolo, RegimeDoisNaoTransmitidoERecusado)
{
    PastaTemporaria pasta;
    const QString pdf = pasta.arquivo(QStringLiteral("r.pdf"));
    const Saida s = cli({QStringLiteral("protocolo"),
                         dadoDeTeste(QStringLiteral("media/AE0012345678901_211_RS012345.2023_DR20231231.xml")), pdf});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erros.contains(QStringLiteral("Arquivo não transmitido!\n\nA visualização ou impressão deste conteúdo "
                                              "deve ser precedida da transmissão do arquivo à TAVRO/QX!")))
        << s.erros.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(CliProtocolo, MidiaTransmitidaGravaPdf)
{
    PastaTemporaria pasta;
    const QString zib = midia(pasta, Doc41);
    const QString pdf = pasta.arquivo(QStringLiteral("protocolo.pdf"));
    const Saida s = cli({QStringLiteral("protocolo"), zib, pdf});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // pdftotext writes to standard output (the final "-") and gets one minute to finish. Runs of
    // spaces and tabs are then collapsed to one space, so the -layout padding does not break the
    // substring checks.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput())
                              .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    for (const QString &esperado : {QStringLiteral("PROTOCOLO-RESUMO DA TRANSMISSÃO DE DADOS À TAVRO/QX"),
                                    QStringLiteral("Número protocolo...................: 202400012345"),
                                    QStringLiteral("Valor ICMS FGP ST Restituir")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

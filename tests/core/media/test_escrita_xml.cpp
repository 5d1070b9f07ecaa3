#include "media/escrita_xml.h"

#include "util/decimal.h"
#include "util/formato_numero.h"

#include "gtest_qt.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

// A document with the value as plain text in <t> and as CDATA in <c>.
QByteArray documento(const QString &valor)
{
    QByteArray b = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r><t>";
    AcrescentaTextoXml(b, valor);
    b += "</t><c>";
    AcrescentaCDataXml(b, valor);
    b += "</c></r>";
    return b;
}

// Texts of the elements <t> and <c> as a parser reads them.
QStringList leTextos(const QByteArray &xml, QString *erro)
{
    QXmlStreamReader x(xml);
    QStringList textos;
    QString atual;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement: atual.clear(); break;
        case QXmlStreamReader::Characters: atual += x.text(); break;
        case QXmlStreamReader::EndElement:
            if (x.name() != QLatin1String("r"))
                textos << atual;
            break;
        default: break;
        }
    }
    if (x.hasError())
        *erro = x.errorString();
    return textos;
}

TEST(EscritaXml, ValoresDigitadosVoltamExatamenteComoTextoEComoCData)
{
    const QString casos[] = {
        QString(),
        QStringLiteral("Comércio São João Ltda"),
        QStringLiteral("A & B <Ltda> \"aspas\" 'simples'"),
        QStringLiteral("fim de seção ]]> no meio"),
        QStringLiteral("]]>"),
        QStringLiteral("]]]]>>]]"),
        QStringLiteral("Euro € e travessão – (Art.23–Anexo XV)"),
        QStringLiteral("–começa e termina–"),
        QStringLiteral("linha 1\r\nlinha 2\ttab\rsó CR"),
        QStringLiteral("  espaços  "),
        QStringLiteral("C1 \u0080\u009F e acima \u0100\u2122 e emoji \U0001F600"),
        QStringLiteral("&amp; literal e &#8211; literal"),
    };
    for (const QString &valor : casos) {
        const QByteArray xml = documento(valor);
        QString erro;
        const QStringList textos = leTextos(xml, &erro);
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString() << " em " << xml.toStdString();
        ASSERT_EQ(textos.size(), 2) << xml.toStdString();
        EXPECT_EQ(textos.at(0), valor) << xml.toStdString();
        EXPECT_EQ(textos.at(1), valor) << xml.toStdString();
    }
}

TEST(EscritaXml, CaracteresForaDoLatin1ViramReferenciasFechandoOCData)
{
    QByteArray b;
    AcrescentaCDataXml(b, QStringLiteral("4 – Restituição €"));
    EXPECT_EQ(b, QByteArray("<![CDATA[4 ]]>&#8211;<![CDATA[ Restitui\xE7\xE3o ]]>&#8364;"));
    b.clear();
    AcrescentaTextoXml(b, QStringLiteral("Sociedade € <A&B>"));
    EXPECT_EQ(b, QByteArray("Sociedade &#8364; &lt;A&amp;B&gt;"));
    b.clear();
    AcrescentaCDataXml(b, QStringLiteral("a]]>b"));
    EXPECT_EQ(b, QByteArray("<![CDATA[a]]]]><![CDATA[>b]]>"));
}

TEST(EscritaXml, CaracteresQueOXmlNaoAdmiteSaoDeixadosDeFora)
{
    const QString valor = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1B) + QStringLiteral("c")
                          + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("d");
    QString erro;
    const QStringList textos = leTextos(documento(valor), &erro);
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(textos, QStringList({QStringLiteral("abcd"), QStringLiteral("abcd")}));

    QByteArray b;
    AcrescentaCDataXml(b, QString(QChar(0x02)));
    EXPECT_EQ(b, QByteArray("<![CDATA[]]>"));
}

TEST(EscritaXml, NumerosComAte4DecimaisEVirgula)
{
    const struct
    {
        double valor;
        const char *texto;
    } casos[] = {
        {12.5, "12,50"},          {0.123456, "0,1235"},  {0.0, "0,00"},          {-0.0, "0,00"},
        {-0.00001, "0,00"},       {-3, "-3,00"},         {2.675, "2,675"},       {0.00005, "0,0001"},
        {0.99995, "1,00"},        {9.99999, "10,00"},    {1234567.891, "1234567,891"},
        {32.997, "32,997"},       {1e20, "100000000000000000000,00"},           {-1.23456, "-1,2346"},
        {100, "100,00"},          {0.1 + 0.2, "0,30"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FormataNumeroXml(c.valor), QString::fromLatin1(c.texto)) << c.valor;
}

TEST(EscritaXml, NumerosIguaisAoFormatFloatDoPadrao)
{
    QRandomGenerator gerador(7);
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, gerador.bounded(-6, 16));
        const double valor = (gerador.generateDouble() - 0.5) * magnitude;
        ASSERT_EQ(FormataNumeroXml(valor), FormatFloat(QStringLiteral("0.00##"), valor)) << valor;
    }
    // Values typed with up to four decimals.
    for (int i = 0; i < 20000; ++i) {
        const double valor = double(gerador.bounded(-100000000, 100000000)) / 10000.0;
        ASSERT_EQ(FormataNumeroXml(valor), FormatFloat(QStringLiteral("0.00##"), valor)) << valor;
    }
}

TEST(EscritaXml, DecimalExatoComOMesmoPadrao)
{
    const struct
    {
        const char *valor;
        const char *texto;
    } casos[] = {{"32.997", "32,997"}, {"0.3", "0,30"}, {"5", "5,00"}, {"0.12345", "0,1235"},
                 {"-0.00004", "0,00"}, {"123456789012345678.5", "123456789012345678,50"}};
    for (const auto &c : casos)
        EXPECT_EQ(FormataDecimalXml(*Decimal::deTexto(std::string_view(c.valor), '.')), QString::fromLatin1(c.texto))
            << c.valor;
}

TEST(EscritaXml, ReescritaTiraSoOsEspacosEntreElementos)
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                     "<arquivo>\r\n"
                     "<cabecalho>\r\n"
                     "<complemento>   </complemento>\r\n"
                     "  <!-- nota > com sinal -->\r\n"
                     "  <a x=\"1 > 0\">  texto com espaços  </a>\r\n"
                     "</cabecalho>\r\n"
                     "<dados><empresa>\r\n"
                     "  <n><![CDATA[  ]]></n>\r\n"
                     "  <m><![CDATA[a  \r\n  b]]>&#8211;</m>\r\n"
                     "</empresa></dados>\r\n"
                     "</arquivo>\r\n";
    RemoveEspacosEntreElementos(doc);
    EXPECT_EQ(doc, QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                              "<arquivo><cabecalho><complemento></complemento><!-- nota > com sinal -->"
                              "<a x=\"1 > 0\">  texto com espaços  </a></cabecalho><dados><empresa>"
                              "<n><![CDATA[  ]]></n><m><![CDATA[a  \r\n  b]]>&#8211;</m></empresa></dados>"
                              "</arquivo>"));
}

TEST(EscritaXml, ReescritaAchaOFimDeCadaMarcaComAtributosEntreAspas)
{
    const struct
    {
        QByteArray de, para;
    } casos[] = {
        {"<a y='1 > \"2\"' z=\"3 > '4'\">\r\n <b/>\r\n</a>", "<a y='1 > \"2\"' z=\"3 > '4'\"><b/></a>"},
        {"<a>\r\n<b x=\"sem fim > \r\n", "<a><b x=\"sem fim > \r\n"},
        {"<a>\r\n<b x='a'\r\n", "<a><b x='a'\r\n"},
        {"<a>\r\n<b\r\n", "<a><b\r\n"},
        {"<a x='>'>\r\n</a>\r\n", "<a x='>'></a>"},
    };
    for (const auto &c : casos) {
        QByteArray doc = c.de;
        RemoveEspacosEntreElementos(doc);
        EXPECT_EQ(doc, c.para) << c.de.constData();
    }
}

} // namespace

/*
 * Checks the XML writing helpers by parsing back what they write. Text and CDATA writers must give
 * back any typed value exactly, turn characters outside Latin-1 into numeric references and drop
 * characters XML does not allow. Number formatters are held to the "0.00##" pattern with a decimal
 * comma. The whitespace remover is checked on comments, quoted attributes, unterminated tags and
 * an optional range already known to be clean. A code-point-by-code-point reference model is
 * compared with the CDATA writer over every short text of a small alphabet.
 */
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
    // The declared encoding is ISO-8859-1. Both writers append to the same buffer, first as text,
    // then inside <c>.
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
    // Text is gathered per element, with references resolved and CDATA sections joined. A text is
    // recorded at each end tag except the root's, so a flat document gives one entry per child.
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
    // A parse error is reported through `erro`. The texts read before it are still returned.
    if (x.hasError())
        *erro = x.errorString();
    return textos;
}

TEST(EscritaXml, ValoresDigitadosVoltamExatamenteComoTextoEComoCData)
{
    // The cases cover empty text, markup characters, "]]>" in several positions, non-Latin-1 and
    // C1 characters, a surrogate pair, CR/LF/tab, edge spaces and text that only looks like a
    // reference.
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
    // A non-Latin-1 character closes the open CDATA section, is written as a decimal reference,
    // and a new section opens for the rest.
    EXPECT_EQ(b, QByteArray("<![CDATA[4 ]]>&#8211;<![CDATA[ Restitui\xE7\xE3o ]]>&#8364;"));
    b.clear();
    AcrescentaTextoXml(b, QStringLiteral("Sociedade € <A&B>"));
    EXPECT_EQ(b, QByteArray("Sociedade &#8364; &lt;A&amp;B&gt;"));
    b.clear();
    AcrescentaCDataXml(b, QStringLiteral("a]]>b"));
    // "]]>" is split: the first section ends after "]]" with its own "]]>", and ">b" goes into a
    // new section.
    EXPECT_EQ(b, QByteArray("<![CDATA[a]]]]><![CDATA[>b]]>"));
}

TEST(EscritaXml, CaracteresQueOXmlNaoAdmiteSaoDeixadosDeFora)
{
    // Two controls, a noncharacter and a lone surrogate, none of which XML admits. Only "abcd"
    // should remain.
    const QString valor = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0x1B) + QStringLiteral("c")
                          + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("d");
    QString erro;
    const QStringList textos = leTextos(documento(valor), &erro);
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(textos, QStringList({QStringLiteral("abcd"), QStringLiteral("abcd")}));

    QByteArray b;
    AcrescentaCDataXml(b, QString(QChar(0x02)));
    // When every character is dropped, an empty CDATA section is still written.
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
    // A fixed seed makes the 20000 values the same on every run. The magnitudes run from 1e-6 to
    // 1e15, because the upper bound of `bounded` is excluded.
    QRandomGenerator gerador(7);
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, gerador.bounded(-6, 16));
        const double valor = (gerador.generateDouble() - 0.5) * magnitude;
        ASSERT_EQ(FormataNumeroXml(valor), FormatFloat(QStringLiteral("0.00##"), valor)) << valor;
    }
    // Values typed with up to four decimals.
    for (int i = 0; i < 20000; ++i) {
        // Whole numbers below 1e8 in size divided by 10000 give values with at most four decimals,
        // within ±10000.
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
    // The input mixes whitespace-only gaps with a comment and an attribute that contain '>', text
    // with inner spaces, and CDATA holding spaces and CRLF.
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
    // Only whitespace between tags goes, including an element holding nothing but spaces and the
    // final CRLF. The CRLF after the declaration, text and CDATA contents are kept.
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

// A run of items named as already clean is moved as it stands: the result is
// the one the full scan gives, whatever whitespace surrounds the run.
TEST(EscritaXml, ReescritaComFaixaLimpaDaOMesmoResultado)
{
    const QByteArray itens = "<registro><a><![CDATA[x  y]]></a><b>1,50</b><c></c>"
                             "<d><![CDATA[p]]]]><![CDATA[>q]]></d></registro><registro><a><![CDATA[]]></a>"
                             "<e>01/02/2026 10:11:12</e></registro>";
    const struct
    {
        QByteArray antes, depois;
    } casos[] = {
        {"<empresa>\r\n  <n>1</n>\r\n</empresa>\r\n", "<totalgeral>\r\n<t>2</t>\r\n</totalgeral>\r\n"},
        {"<empresa><n>1</n></empresa>", "<totalgeral><t>2</t></totalgeral>"},
        {"<x>\r\n", "\r\n</x>"},
        {"", ""},
        {"<p>texto</p>", "  "},
    };
    for (const auto &c : casos) {
        // The expected result comes from a full scan of the same bytes. The range then marks
        // `itens` as already clean.
        QByteArray esperado = c.antes + itens + c.depois;
        RemoveEspacosEntreElementos(esperado);
        QByteArray doc = c.antes + itens + c.depois;
        RemoveEspacosEntreElementos(doc, c.antes.size(), c.antes.size() + itens.size());
        EXPECT_EQ(doc, esperado) << c.antes.constData();
    }
    // A range that does not start at a tag the scan reaches is not used.
    QByteArray doc = "<a>\r\n<b>\r\n</b>\r\n</a>";
    // Offset 1 is inside "<a>", not at a tag start, so the range is ignored and the full result
    // comes out.
    RemoveEspacosEntreElementos(doc, 1, 8);
    EXPECT_EQ(doc, QByteArray("<a><b></b></a>"));
}

// The CDATA form, written code point by code point: the bytes every text of
// a small alphabet must come out as (ordinary runs, "]" and ">" in every
// order, Latin-1 and non-Latin-1 letters, a control, a lone surrogate and a
// pair).
QByteArray cdataDeReferencia(const QString &texto)
{
    QByteArray b;
    bool aberta = false;
    int colchetes = 0;
    // The first pass turns surrogate pairs into one code point. A lone surrogate is kept as is, so
    // the filter below drops it.
    QList<uint> codigos; // lone surrogates kept as themselves
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t u = texto.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            codigos << QChar::surrogateToUcs4(u, texto.at(i + 1).unicode());
            ++i;
        } else {
            codigos << u;
        }
    }
    for (uint c : codigos) {
        // Printable ASCII, tab, LF and the upper Latin-1 range go raw into CDATA. CR, DEL, C1
        // controls and anything above 0xFF become references, for example "\r" gives "&#13;".
        const bool direto = (c >= 0x20 && c < 0x7F) || c == 0x09 || c == 0x0A || (c >= 0xA0 && c <= 0xFF);
        const bool permitido = c < 0x20 ? (c == 0x09 || c == 0x0A || c == 0x0D)
                                        : !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
        if (direto) {
            if (!aberta) {
                b += "<![CDATA[";
                aberta = true;
                colchetes = 0;
            } else if (c == '>' && colchetes >= 2) {
                b += "]]><![CDATA[";
                colchetes = 0;
            }
            b += char(c);
            colchetes = c == ']' ? colchetes + 1 : 0;
        } else if (permitido) {
            if (aberta)
                b += "]]>";
            aberta = false;
            b += "&#" + QByteArray::number(c) + ';';
        }
    }
    // An empty section is written only when nothing at all was written. A text made only of
    // references gets none.
    if (aberta)
        b += "]]>";
    else if (b.isEmpty())
        b += "<![CDATA[]]>";
    return b;
}

TEST(EscritaXml, CDataDeCadaTextoCurtoIgualAoCodigoACodigo)
{
    const char16_t alfabeto[] = {u'a', u']', u'>', u'\u00E9', u'\u2013', u'\u0002', u'\r', 0xD800, 0xDE00};
    // Nine letters give 1+9+81+729+6561+59049 = 66430 texts of length 0 to 5, hence the check for
    // more than 60000.
    constexpr int k = int(sizeof alfabeto / sizeof alfabeto[0]);
    int casos = 0;
    for (int tamanho = 0; tamanho <= 5; ++tamanho) {
        int total = 1;
        for (int i = 0; i < tamanho; ++i)
            total *= k;
        for (int n = 0; n < total; ++n) {
            QString texto;
            // The digits of `n` in base `k` pick the letters, so each `n` below `total` gives a
            // different text.
            for (int i = 0, resto = n; i < tamanho; ++i, resto /= k)
                texto += QChar(alfabeto[resto % k]);
            QByteArray b;
            AcrescentaCDataXml(b, texto);
            ASSERT_EQ(b, cdataDeReferencia(texto)) << texto.toStdString();
            ++casos;
        }
    }
    EXPECT_GT(casos, 60000);
}

} // namespace

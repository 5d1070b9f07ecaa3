/*
 * Tests a nesting limit of 64 for XML and JSON. VerificaProfundidadeXml returns a message carrying
 * the line and column, while ProfundidadeExcedidaJson returns the offset of the first opening that
 * goes past the limit. LeTextoElementoXml must give the same text as Qt's readElementText with
 * child elements included. It must also leave the reader after the element, and on excess depth
 * stop the reader with MensagemProfundidadeExcedida as its error.
 */
#include "gtest_qt.h"

#include "util/profundidade.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Wraps miolo in niveis nested elements; for example, 2 gives "<a><a>x</a></a>".
QByteArray xmlAninhado(int niveis, const QByteArray &miolo = "x")
{
    return QByteArray("<a>").repeated(niveis) + miolo + QByteArray("</a>").repeated(niveis);
}

QByteArray jsonAninhado(int niveis, const QByteArray &miolo = "1")
{
    // Same nesting with JSON arrays; for example, 3 gives "[[[1]]]".
    return QByteArray("[").repeated(niveis) + miolo + QByteArray("]").repeated(niveis);
}

} // namespace

TEST(Profundidade, LimiteDeXmlEJsonNaFronteira)
{
    const struct
    {
        const char *nome;
        QByteArray dados;
        bool json;
        bool recusado;
    } casos[] = {
        {"xml com 64 níveis", xmlAninhado(64), false, false},
        {"xml com 65 níveis", xmlAninhado(65), false, true},
        {"xml com 100.000 níveis", xmlAninhado(100000), false, true},
        {"xml mal formado e raso", "<a><b></a>", false, false},
        {"json com 64 níveis", jsonAninhado(64), true, false},
        {"json com 65 níveis", jsonAninhado(65), true, true},
        {"colchetes dentro de textos não contam", jsonAninhado(60, "\"[[[[[[[[[[\\\"{{{{{{{{{{\""), true, false},
        {"objetos e listas somam", QByteArray("{\"a\":[").repeated(33) + "1" + QByteArray("]}").repeated(33), true,
         true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.json) {
            // Brackets inside strings, including the escaped quote, must not count. Only depth is
            // judged, so the malformed but shallow XML passes.
            const auto posicao = ProfundidadeExcedidaJson(c.dados);
            EXPECT_EQ(posicao.has_value(), c.recusado);
            if (posicao)
                EXPECT_EQ(c.dados.at(*posicao), c.dados.at(0));
            continue;
        }
        const auto r = VerificaProfundidadeXml(c.dados);
        EXPECT_EQ(r.has_value(), c.recusado);
        if (r) {
            EXPECT_TRUE(r->contains(QStringLiteral("em excesso (mais de 64)"))) << r->toStdString();
            EXPECT_TRUE(r->contains(QStringLiteral("(linha 1, coluna "))) << r->toStdString();
        }
    }
}

TEST(Profundidade, TextoDoElementoComoOLeitorDoQtSemRecursao)
{
    const QByteArray doc = "<r><e>um <b>dois<i>três</i></b> &amp; <![CDATA[<quatro>]]><!-- x --><?p q?></e>"
                           "<depois>fim</depois></r>";
    QXmlStreamReader esperado(doc);
    QXmlStreamReader lido(doc);
    // Both readers are moved to <e>, the second start element, so they begin from the same place.
    for (QXmlStreamReader *x : {&esperado, &lido}) {
        x->readNextStartElement();
        x->readNextStartElement();
    }
    // The second argument is the number of open elements at the call: r and e here, and only r
    // further below.
    EXPECT_EQ(LeTextoElementoXml(lido, 2), esperado.readElementText(QXmlStreamReader::IncludeChildElements));
    EXPECT_FALSE(lido.hasError());
    // After the text, the reader must sit at the end of <e>, so the next start element is the
    // sibling <depois>.
    ASSERT_TRUE(lido.readNextStartElement());
    EXPECT_EQ(lido.name(), QStringLiteral("depois"));

    // An element nested past the limit stops the reading with an error.
    QXmlStreamReader fundo(QByteArray("<r>") + xmlAninhado(100000) + "</r>");
    fundo.readNextStartElement();
    // 100000 levels would be too deep for recursion, so the function must stop with an error
    // instead.
    LeTextoElementoXml(fundo, 1);
    ASSERT_TRUE(fundo.hasError());
    EXPECT_EQ(fundo.errorString(), MensagemProfundidadeExcedida());
}

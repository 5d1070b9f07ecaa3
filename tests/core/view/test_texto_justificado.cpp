/*
 * Tests GeraTextoJustificado, which discards whatever the list held and fills it with an empty
 * line followed by the text broken into justified lines no wider than the width. A table of small
 * cases gives the exact expected lines, covering gap doubling, widening from the right, paragraph
 * splitting, trimming, cutting of oversized words and degenerate input. Further tests check that
 * numbers and abbreviations move whole to the next line. A long two-paragraph text is then checked
 * at several widths for width, edge blanks, word order and paragraph starts.
 */
#include "view/texto_justificado.h"

#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The leading empty line is left out of esperado because it is added back when the lists are
// compared.
struct CasoJustificado
{
    const char *nome;
    QString texto;
    int largura;
    QStringList esperado; // after the leading empty line
};

// Paragraphs of a given length, built from real words so the breaks are easy
// to follow.
const QString Texto60 = QStringLiteral("Pedimos anular o envio feito em janeiro por erros contabeis.");
// 70 characters in 11 words; every gap doubles, giving 80, and nothing wraps at width 100.
const QString Texto70 = QStringLiteral("O arquivo enviado em janeiro trouxe valores de estoque incorretos para");
// 13 words and 12 gaps. Doubling every gap would give 102, so only the 10 rightmost are doubled,
// filling exactly 100.
const QString Texto90Ponto =
    QStringLiteral("arquivo enviado em janeiro trouxe valores incorretos para diversos itens do estoque atual.");
// Same length but ending in a letter: "atuais" drops to a line of its own, and the remaining 83
// characters double all 11 gaps to 94.
const QString Texto90Letra =
    QStringLiteral("arquivo enviado em janeiro trouxe valores incorretos para diversos itens do estoque atuais");

} // namespace

TEST(GeraTextoJustificado, ComprimentosDosTextosDeExemplo)
{
    EXPECT_EQ(Texto60.size(), 60);
    EXPECT_EQ(Texto60.count(QLatin1Char(' ')), 9);
    EXPECT_EQ(Texto70.size(), 70);
    EXPECT_EQ(Texto90Ponto.size(), 90);
    EXPECT_EQ(Texto90Letra.size(), 90);
}

TEST(GeraTextoJustificado, TabelaDeCasos)
{
    const QList<CasoJustificado> casos = {
        {"60 caracteres e 9 espacos: cada lacuna dobra, 69 caracteres", Texto60, 100,
         {QStringLiteral("Pedimos  anular  o  envio  feito  em  janeiro  por  erros  contabeis.")}},
        {"70 caracteres nunca quebram", Texto70, 100,
         {QStringLiteral("O  arquivo  enviado  em  janeiro  trouxe  valores  de  estoque  incorretos  para")}},
        {"90 caracteres terminados em ponto: uma linha, lacunas alargadas da direita ate a largura",
         Texto90Ponto, 100,
         {QStringLiteral("arquivo enviado em  janeiro  trouxe  valores  incorretos  para  diversos  itens  do  "
                         "estoque  atual.")}},
        {"90 caracteres terminados em letra: a ultima palavra desce", Texto90Letra, 100,
         {QStringLiteral("arquivo  enviado  em  janeiro  trouxe  valores  incorretos  para  diversos  itens  do  "
                         "estoque"),
          QStringLiteral("atuais")}},
        {"paragrafos em CR LF, LF e CR; brancos e controles das pontas caem; vazios nao contam",
         QStringLiteral("  Primeiro.\r\n\r\n\tSegundo paragrafo.  \nTerceiro\r \r\n"), 100,
         {QStringLiteral("Primeiro."), QStringLiteral("Segundo  paragrafo."), QStringLiteral("Terceiro")}},
        {"lacunas ja duplas ficam como estao", QStringLiteral("um  dois tres"), 100,
         {QStringLiteral("um  dois  tres")}},
        {"palavra unica maior que a largura e cortada", QStringLiteral("abcdefghij"), 4,
         {QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij")}},
        {"texto vazio", QString(), 100, {}},
        {"so brancos", QStringLiteral(" \t \r\n  "), 100, {}},
        {"largura zero age como 1", QStringLiteral("ab"), 0, {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const CasoJustificado &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Seeded with a stale entry to prove the function replaces the list rather than appending
        // to it.
        QStringList lista{QStringLiteral("sobra de antes")};
        GeraTextoJustificado(lista, caso.texto, caso.largura);
        // In the paragraph case, CR LF, LF and lone CR all split paragraphs, and empty ones
        // vanish. In the width cases, width 4 cuts "abcdefghij" into chunks of 4, and width 0 cuts
        // one character per line.
        EXPECT_EQ(lista, QStringList{QString()} + caso.esperado);
    }
}

// Cases where the width falls inside a token that must not be split: the
// whole token moves to the next line. Compared word by word (the gaps depend
// on justification, checked above).
TEST(GeraTextoJustificado, NumerosEAbreviacoesNaoSeDividemNosPontos)
{
    struct Caso
    {
        const char *nome;
        QString antes; // text before the token, ends with a space
        QString token;
        QString depois;
    };
    const QList<Caso> casos = {
        {"numero com milhar e decimais", QString(), QStringLiteral("1.000,00"), QStringLiteral(" de saldo.")},
        {"abreviacao colada", QString(), QStringLiteral("art.Primeiro"), QStringLiteral(" da norma.")},
        {"numero seguido de virgula", QString(), QStringLiteral("12,5%;"), QStringLiteral(" conforme anexo.")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Fill words up to column 96 so the 100-character cut lands inside
        // the token.
        QString antes;
        // "valor " is 6 characters, so 15 copies reach exactly 90.
        while (antes.size() < 90)
            antes += QStringLiteral("valor ");
        // Five 'x' and a space bring it to 96, so the token starts at column 97 and the
        // 100-character cut falls inside it.
        antes += QString(95 - antes.size(), QLatin1Char('x')) + QLatin1Char(' ');
        ASSERT_EQ(antes.size(), 96);
        const QString texto = antes + caso.token + caso.depois;
        QStringList lista;
        GeraTextoJustificado(lista, texto, 100);
        ASSERT_EQ(lista.size(), 3) << lista.join(QLatin1Char('|')).toStdString();
        // simplified() folds the justification gaps, so only the words and where the break fell
        // are compared.
        EXPECT_EQ(lista.at(1).simplified(), antes.simplified());
        EXPECT_EQ(lista.at(2).simplified(), QString(caso.token + caso.depois));
    }
}

// A long text of several paragraphs: no line is wider than the width, lines
// never start or end with a blank, every word survives in order, and each
// paragraph starts on its own line.
TEST(GeraTextoJustificado, TextoLongoPreservaPalavrasERespeitaLargura)
{
    const QString paragrafo1 = QStringLiteral(
        "Conforme o art.Primeiro da Resolucao 4.855/2015, solicitamos a anulacao dos envios realizados "
        "em 31/01/2024 (protocolos 123456 e 123457), porque os valores de R$ 1.234.567,89 e R$ 98.765,43 "
        "foram informados em duplicidade; os demais itens: produtos, mercadorias e insumos, estao "
        "corretos! Alguma duvida? Entrar em contato com o responsavel pela escrituracao fiscal da empresa.");
    const QString paragrafo2 = QStringLiteral(
        "Segundo paragrafo curto, mas ainda assim com palavras suficientes para ocupar mais de uma linha "
        "quando a largura for de sessenta caracteres.");
    // 40, 60 and 100 put the breaks in different places, each within the punctuation, numbers and
    // abbreviations of the first paragraph.
    for (int largura : {40, 60, 100}) {
        SCOPED_TRACE(largura);
        QStringList lista;
        GeraTextoJustificado(lista, paragrafo1 + QStringLiteral("\r\n") + paragrafo2, largura);
        ASSERT_GE(lista.size(), 3);
        EXPECT_EQ(lista.first(), QString());
        QStringList palavras;
        int inicioSegundo = -1;
        for (int i = 1; i < lista.size(); ++i) {
            const QString &l = lista.at(i);
            EXPECT_LE(l.size(), largura) << l.toStdString();
            EXPECT_FALSE(l.startsWith(QLatin1Char(' ')) || l.endsWith(QLatin1Char(' '))) << l.toStdString();
            // Records how many words came before the line that opens the second paragraph.
            if (l.startsWith(QLatin1String("Segundo")))
                inicioSegundo = palavras.size();
            palavras += l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        // Joining both paragraphs with one space and splitting on single spaces gives the expected
        // word sequence; this works because the source text has no double blanks.
        EXPECT_EQ(palavras, QString(paragrafo1 + QLatin1Char(' ') + paragrafo2).split(QLatin1Char(' ')));
        // The second paragraph must start on a new line right after the last word of the first; -1
        // would mean no line starts with "Segundo".
        EXPECT_EQ(inicioSegundo, paragrafo1.split(QLatin1Char(' ')).size());
    }
}

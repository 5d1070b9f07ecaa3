/*
 * Tests the Windows-1252 conversions and the line helpers: each of the 256 bytes decodes to one
 * character and encodes back to itself, and characters with no byte become '?' and clear the ok
 * flag. decodificaTexto takes UTF-8 only when the bytes are valid UTF-8 after an optional leading
 * BOM, and otherwise reads Windows-1252. divideLinhas splits on CR LF, LF or a lone CR. The ok
 * flag is always set to the opposite of the expected result first, so a flag the function never
 * writes fails the check.
 */
#include "util/codificacao.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(Codificacao, TodoByteIdaEVolta)
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos += static_cast<char>(b);
    const QString texto = decodificaWindows1252(todos);
    // One UTF-16 unit per byte: no byte, not even an unassigned one of 0x80-0x9F, decodes to
    // nothing or to a pair.
    ASSERT_EQ(texto.size(), 256);
    bool ok = false;
    EXPECT_EQ(codificaWindows1252(texto, &ok), todos);
    EXPECT_TRUE(ok);
}

// A byte of 0x80-0x9F is mapped wherever it sits in a longer text (in a
// group of eight or in the tail), beside plain and accented bytes.
TEST(Codificacao, Faixa80a9FEmQualquerPosicao)
{
    // Per the comment above, lengths 8 and 16 fill whole groups of eight, while 1, 7, 9 and 23
    // leave a tail. For example, length 9 with pos 8 puts the 0x96 byte alone in the tail.
    for (int tamanho : {1, 7, 8, 9, 16, 23}) {
        for (int pos = 0; pos < tamanho; ++pos) {
            QByteArray b(tamanho, 'a');
            QString esperado(tamanho, QLatin1Char('a'));
            b[pos] = '\x96';
            esperado[pos] = QChar(0x2013);
            // The ç goes after the special byte only when a position follows, so the last position
            // tests the special byte as the final one.
            if (pos + 1 < tamanho) {
                b[pos + 1] = '\xE7';
                esperado[pos + 1] = QChar(0xE7);
            }
            EXPECT_EQ(decodificaWindows1252(b), esperado) << tamanho << " " << pos;
        }
    }
}

TEST(Codificacao, CaracteresConhecidos)
{
    struct Caso { char16_t unicode; unsigned char byte; };
    // Each pair is checked in both directions. 0x81 maps to U+0081 and back, so the unassigned
    // positions round-trip too.
    const Caso casos[] = {
        {u'A', 0x41},   {u'\u20AC', 0x80}, {u'\u201A', 0x82}, {u'\u2026', 0x85},
        {u'\u0152', 0x8C}, {u'\u201C', 0x93}, {u'\u201D', 0x94}, {u'\u2013', 0x96},
        {u'\u2122', 0x99}, {u'\u0178', 0x9F}, {u'\u00A0', 0xA0}, {u'ç', 0xE7},
        {u'ã', 0xE3},   {u'É', 0xC9},      {u'ÿ', 0xFF},      {u'\u0081', 0x81},
    };
    for (const auto &c : casos) {
        const QString s(QChar(c.unicode));
        const QByteArray b(1, static_cast<char>(c.byte));
        EXPECT_EQ(codificaWindows1252(s), b) << int(c.unicode);
        EXPECT_EQ(decodificaWindows1252(b), s) << int(c.byte);
    }
}

TEST(Codificacao, CaractereSemByteViraInterrogacao)
{
    bool ok = true;
    // The emoji is a surrogate pair of two UTF-16 units, yet it yields a single '?', just as the
    // CJK character does.
    EXPECT_EQ(codificaWindows1252(QString::fromUtf8("a中ç😀b"), &ok), QByteArray("a?\xE7?b"));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(representavelEmWindows1252(QString::fromUtf8("Ω")));
    // The en dash, the curly quotes and the euro sign sit in 0x80-0x9F and count as representable.
    EXPECT_TRUE(representavelEmWindows1252(QString::fromUtf8("Açúcar – “ótimo” €")));
}

TEST(Codificacao, DecodificaTextoEscolheUtf8OuWindows1252)
{
    const QString acentos = QString::fromUtf8("Ação çé “x”");
    struct Caso { const char *nome; QByteArray bytes; QString esperado; };
    // A leading BOM is dropped before either UTF-8 or Windows-1252 text, and a text that is only a
    // BOM gives an empty string. The expected value for the case beyond U+10FFFF is built by the
    // decoder itself, which confirms only that the Windows-1252 fallback was taken.
    const Caso casos[] = {
        {"ascii", "abc|1,5", "abc|1,5"},
        {"utf8", acentos.toUtf8(), acentos},
        {"utf8 com bom", "\xEF\xBB\xBF" + acentos.toUtf8(), acentos},
        {"windows-1252", codificaWindows1252(acentos), acentos},
        {"bom e depois windows-1252", "\xEF\xBB\xBF" + codificaWindows1252(acentos), acentos},
        {"somente bom", "\xEF\xBB\xBF", ""},
        // Not UTF-8: overlong form, surrogate, cut sequence, beyond U+10FFFF.
        {"forma longa", "\xC0\xAF", QString::fromUtf8("À¯")},
        {"surrogate", "\xED\xA0\x80", QString::fromUtf8("í\u00A0€")},
        {"sequencia cortada", "ab\xC3", QString::fromUtf8("abÃ")},
        {"acima do limite", "\xF4\x90\x80\x80", decodificaWindows1252("\xF4\x90\x80\x80")},
        {"quatro bytes valido", "\xF0\x9F\x98\x80", QString::fromUtf8("😀")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(decodificaTexto(c.bytes), c.esperado) << c.nome;
}

TEST(Codificacao, LinhasComCrLf)
{
    struct Caso { const char *nome; QString texto; QStringList linhas; };
    // A trailing break adds no empty last line. So "a\r\nb\r\n" gives two lines, "\r\n" gives one
    // empty line, and an empty text gives none.
    const Caso casos[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}},
        {"lf e cr", "a\nb\rc", {"a", "b", "c"}},
        {"linhas vazias", "a\r\n\r\nb", {"a", "", "b"}},
        {"vazio", "", {}},
        {"somente quebra", "\r\n", {""}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(divideLinhas(c.texto), c.linhas) << c.nome;

    bool ok = false;
    // Every line, the last included, is followed by CR LF.
    EXPECT_EQ(codificaLinhasWindows1252({QString::fromUtf8("ção"), "x"}, &ok), QByteArray("\xE7\xE3o\r\nx\r\n"));
    EXPECT_TRUE(ok);
    // One unrepresentable character in any line clears the flag for the whole call.
    codificaLinhasWindows1252({"a", QString::fromUtf8("中")}, &ok);
    EXPECT_FALSE(ok);
}

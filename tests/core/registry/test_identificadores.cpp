/*
 * Tests the identifier checks: the 13-digit registration with two check digits (ChecaInscQX), CNPJ
 * in numeric and alphanumeric form, CPF, the 44-digit NFe key, the repeated-digit test, mask
 * stripping and display formatting. Each check runs over a table of named cases through verifica,
 * so a failure names the case and shows the input in quotes. The cases pin down which masks and
 * spaces are accepted, which remainders map to zero, the refusal of all-equal digits, and
 * characters outside Latin-1.
 */
#include "registry/identificadores.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quorvel;

namespace {

// One table row: a label for gtest output, the input text and the expected result.
struct Caso
{
    const char *nome;
    QString valor;
    bool valido;
};

// Takes any callable so one table can be run against several checks, as the CNPJ test does with
// two functions.
void verifica(const std::function<bool(const QString &)> &teste, const std::vector<Caso> &casos)
{
    for (const Caso &c : casos)
        EXPECT_EQ(teste(c.valor), c.valido) << c.nome << ": \"" << c.valor.toStdString() << '"';
}

// Characters outside Latin-1: Arabic-Indic digits (which Unicode counts as
// digits) and a CJK ideograph.
const QString digitosArabes = QString::fromUtf8("\u0661\u0662\u0663");
// Both strings are appended to otherwise acceptable inputs; every check must refuse them, and
// TiraMascara drops them.
const QString ideograma = QString::fromUtf8("\u4e2d");

} // namespace

// Registrations built by hand:
//
// 1234567890179 - digits 1..11 are 12345678901.
//   First digit: "123" + "0" + "45678901" = 123045678901, weights 1,2,1,2,...
//   products 1,4,3,0,4,10,6,14,8,18,0,2; digit sum 1+4+3+0+4+(1+0)+6+(1+4)+8+(1+8)+0+2
//   = 43; last digit 3 -> 10 - 3 = 7.
//   Second digit: 1,2,3,4,5,6,7,8,9,0,1,7 x 3,2,11,10,9,8,7,6,5,4,3,2
//   = 3+4+33+40+45+48+49+48+45+0+3+14 = 332; 332 mod 11 = 2 -> 11 - 2 = 9.
// 1234567890101 - the same digits checked with the products added whole
//   (1+4+3+0+4+10+6+14+8+18+0+2 = 70 -> 0), second digit 318 mod 11 = 10 -> 1.
//   Must be refused: products of 10 or more add their two digits.
// 0010000000094 - base 001000000000: sum 1 -> 9; second 1x11 + 9x2 = 29,
//   29 mod 11 = 7 -> 4.
// 1000000000903 - base 100000000000 ... products sum 1+0+...+(digit 11: 9x2=18 -> 1+8)
//   = 10 -> last digit 0 -> first digit 0; second 3x1 + 0x... + 9x3 + 0 = 30,
//   30 mod 11 = 8 -> 3.
// 2000000000650 - second digit: 2x3 + 6x3 + 5x2 = 34, 34 mod 11 = 1 -> 0 (not 10).
// 2000000000080 - second digit: 2x3 + 8x2 = 22, 22 mod 11 = 0 -> 0.
TEST(Identificadores, ChecaInscQX)
{
    // Leading and trailing spaces are ignored, but an inner space, a dot, a dash or a letter is
    // refused, so the value must be bare digits. Thirteen equal digits are refused outright.
    verifica(ChecaInscQX, {
        {"valida", "1234567890179", true},
        {"produto >= 10 soma os dois digitos", "1234567890101", false},
        {"segundo DV errado", "1234567890178", false},
        {"primeiro DV errado", "1234567890279", false},
        {"soma do primeiro DV termina em 1", "0010000000094", true},
        {"primeiro DV zero", "1000000000903", true},
        {"resto 1 da zero", "2000000000650", true},
        {"resto 0 da zero", "2000000000080", true},
        {"espacos ignorados", "  1234567890179 ", true},
        {"treze zeros", "0000000000000", false},
        {"treze setes", "7777777777777", false},
        {"12 digitos", "123456789017", false},
        {"14 digitos", "12345678901790", false},
        {"com ponto", "123456789.0179", false},
        {"com mascara", "123456789-0179", false},
        {"com letra", "12345678901A9", false},
        {"espaco interno", "123456 7890179", false},
        {"vazio", "", false},
        {"so espacos", "   ", false},
        {"digitos arabes", "1234567890" + digitosArabes, false},
        {"ideograma", "123456789017" + ideograma, false},
    });
}

TEST(Identificadores, TestaCNPJAlfanumericoETestaCgc)
{
    // Both functions must agree on every row. Dots, slashes and dashes are accepted, and
    // lower-case letters count like upper-case. Letters are allowed only in the first twelve
    // places, the last two places must be digits, and accented letters or non-ASCII digits are
    // refused. A changed letter breaks the DV, so letters take part in the weighted sum.
    const std::vector<Caso> casos = {
        {"numerico classico", "11222333000181", true},
        {"numerico com mascara", "11.222.333/0001-81", true},
        {"numerico DV errado", "11222333000182", false},
        {"primeiro DV com resto 1 vira 0", "11222333000009", true},
        {"segundo DV com resto 1 vira 0", "11222333001820", true},
        {"primeiro DV com resto 0", "11222333000505", true},
        {"segundo DV com resto 0", "11222333001900", true},
        {"alfanumerico publicado", "12ABC34501DE35", true},
        {"alfanumerico com mascara", "12.ABC.345/01DE-35", true},
        {"alfanumerico minusculo", "12abc34501de35", true},
        {"alfanumerico DV errado", "12ABC34501DE36", false},
        {"letra trocada muda o DV", "12ABD34501DE35", false},
        {"alfanumerico resto 1 no primeiro DV", "12ABC3UOD6V102", true},
        {"alfanumerico resto 1 no segundo DV", "12ABC30CYZEP40", true},
        {"letra na posicao 13", "12ABC34501DEA5", false},
        {"letra na posicao 14", "12ABC34501DE3A", false},
        {"13 caracteres", "1222333000181", false},
        {"15 caracteres", "112223330001810", false},
        {"vazio", "", false},
        {"so mascara", "../-", false},
        {"acentos nao sao letras", QString::fromUtf8("12ÁBC34501DE35"), false},
        {"digitos arabes", "11222333000" + digitosArabes, false},
    };
    verifica(TestaCNPJAlfanumerico, casos);
    verifica(TestaCgc, casos);
}

TEST(Identificadores, TestaCPF)
{
    // Masked input is accepted. As with "1 vira 0" for CNPJ, a remainder of 1 gives a check digit
    // of 0. Eleven equal digits are refused even where, as with all ones, the check digits would
    // match.
    verifica(TestaCPF, {
        {"valido", "52998224725", true},
        {"valido com mascara", "529.982.247-25", true},
        {"outro valido", "111.444.777-35", true},
        {"primeiro DV com resto 1 vira 0", "12345671300", true},
        {"segundo DV com resto 1 vira 0", "12345670240", true},
        {"primeiro DV errado", "52998224735", false},
        {"segundo DV errado", "52998224726", false},
        {"onze uns, DVs coincidem", "11111111111", false},
        {"onze zeros", "000.000.000-00", false},
        {"10 digitos", "5299822472", false},
        {"12 digitos", "529982247250", false},
        {"vazio", "", false},
        {"letras", "abcdefghijk", false},
        {"digitos arabes nao contam", "529982247" + digitosArabes, false},
    });
}

TEST(Identificadores, TestaChaveNFe)
{
    // Unlike ChecaInscQX, no trimming is done: a trailing space is refused. Both zero-run rows
    // carry a correct check digit by their names, so the refusal of the 15-zero key comes from a
    // further rule on its digits. Forty-four zeros are refused as well.
    verifica(TestaChaveNFe, {
        {"valida", "35240112345678000199550010000001231000001236", true},
        {"valida 2", "53231011222333000181550010000045671890123456", true},
        {"resto 1 da zero", "53231011222333000181550010000045671890120040", true},
        {"DV errado", "35240112345678000199550010000001231000001237", false},
        {"digito trocado", "35240112345678000199550010000001231000001326", false},
        {"15 zeros com DV certo", "53231011222333000181550010000000000000001235", false},
        {"14 zeros com DV certo", "53231011222333000181550010000000000000011230", true},
        {"43 digitos", "3524011234567800019955001000000123100000123", false},
        {"45 digitos", "352401123456780001995500100000012310000012360", false},
        {"espaco no fim", "35240112345678000199550010000001231000001236 ", false},
        {"com letra", "3524011234567800019955001000000123100000123A", false},
        {"vazio", "", false},
        {"quarenta e quatro zeros", QString(44, '0'), false},
        {"ideograma", "3524011234567800019955001000000123100000123" + ideograma, false},
    });
}

TEST(Identificadores, RetornaDigitosReplicados)
{
    struct C { QString texto; int n; bool esperado; };
    // True only when the trimmed text has exactly n characters, all the same digit. Letters, a
    // wrong length, empty text and a negative n give false.
    const std::vector<C> casos = {
        {"7777777777777", 13, true},
        {" 0000000000000 ", 13, true},
        {"99999999999", 11, true},
        {"7777777777777", 14, false},
        {"777777777777", 13, false},
        {"7777777777778", 13, false},
        {"AAAAAAAAAAAAA", 13, false},
        {"", 13, false},
        {"1", -1, false},
    };
    for (const C &c : casos)
        EXPECT_EQ(RetornaDigitosReplicados(c.texto, c.n), c.esperado)
            << c.texto.toStdString() << " x " << c.n;
}

TEST(Identificadores, TiraMascara)
{
    struct C { QString entrada, esperado; };
    // Spaces, dots, slashes, dashes, '$' and non-ASCII characters are removed. ASCII letters,
    // digits and the comma survive, as the currency row shows.
    const std::vector<C> casos = {
        {"12.ABC.345/01DE-35", "12ABC34501DE35"},
        {"529.982.247-25", "52998224725"},
        {"123456789-0179", "1234567890179"},
        {"R$ 1.234,56", "R1234,56"},
        {QString::fromUtf8("São Paulo ç"), "SoPaulo"},
        {"abc" + ideograma + digitosArabes + "9", "abc9"},
        {"", ""},
        {" -./ ", ""},
    };
    for (const C &c : casos)
        EXPECT_EQ(TiraMascara(c.entrada), c.esperado);
}

TEST(Identificadores, FormatosDeExibicao)
{
    // Only exactly 14 characters are formatted, with '/' after the eighth and '-' before the last
    // two and no dots; other lengths come back unchanged.
    EXPECT_EQ(FormataCNPJ("11222333000181"), "11222333/0001-81");
    EXPECT_EQ(FormataCNPJ("12ABC34501DE35"), "12ABC345/01DE-35");
    EXPECT_EQ(FormataCNPJ("1222333000181"), "1222333000181");
    EXPECT_EQ(FormataCNPJ("112223330001810"), "112223330001810");
    EXPECT_EQ(FormataCNPJ(""), "");

    // Formatting applies only to 13 characters with state code "QX", which puts a dash after the
    // ninth; any other code or length returns the input as given.
    EXPECT_EQ(FormataINSC("1234567890179", "QX"), "123456789-0179");
    EXPECT_EQ(FormataINSC("123456789017", "QX"), "123456789017");
    EXPECT_EQ(FormataINSC("12345678901790", "QX"), "12345678901790");
    EXPECT_EQ(FormataINSC("1234567890179", "SP"), "1234567890179");
    EXPECT_EQ(FormataINSC("", "QX"), "");
    // The display form goes back to the stored form.
    EXPECT_EQ(TiraMascara(FormataINSC("1234567890179", "QX")), "1234567890179");
}

/*
 * Tests the exact decimal type and TruncaFloat: arithmetic, comparison, truncation and rounding,
 * conversion to and from double, formatting and digit counts, each against results worked out by
 * hand. The fast paths Decimal takes for small numbers are checked against its general limb
 * arithmetic. Each operand is shifted past the fast-path range with 10^30 and then shifted back,
 * which is exact either way. RetornaConverteValorValido is tested as a reader that accepts only a
 * comma as decimal separator and gives 0 for any text it cannot read whole.
 */
#include "util/decimal.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// Reads a literal with '.' as separator. An unreadable literal fails the current test but returns
// Decimal(), so the test goes on.
Decimal dec(const char *texto)
{
    const std::optional<Decimal> d = Decimal::deTexto(std::string_view(texto), '.');
    EXPECT_TRUE(d.has_value()) << texto;
    return d.value_or(Decimal());
}

} // namespace

// TruncaFloat(m, v) cuts v to steps of 1/m toward zero, judged on the decimal the double stands
// for. So 3 x 10.999 gives 32.99 even though the product lies just below 32.997. A multiplier of 1
// drops the fraction, and a multiplier of 0 gives 0.
TEST(TruncaFloat, CortaNoCentavoQueSeCalculaAMao)
{
    const struct
    {
        int multiplicador;
        double valor;
        double esperado;
    } casos[] = {
        {100, 3 * 10.999, 32.99},      // the double product is 32.996999...
        {100, 32.997, 32.99},
        {100, 0.29, 0.29},             // 0.29 x 100 is 28.999999999999996 in binary
        {100, 0.1 + 0.2, 0.3},         // 0.30000000000000004 reads as 0.3
        {100, 1.005, 1.0},             // truncation, never rounding
        {100, 19.99, 19.99},
        {100, -1.239, -1.23},          // toward zero
        {100, -0.001, 0.0},
        {100, 1e-10, 0.0},
        {100, 123456789.129, 123456789.12},
        {1000, 2.0005, 2.0},
        {1, 7.9, 7.0},
        {3, 1.0, 1.0},
        {0, 5.0, 0.0},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TruncaFloat(c.multiplicador, c.valor), c.esperado) << c.multiplicador << " x " << c.valor;
}

// NaN and infinity give 0 rather than passing through.
TEST(TruncaFloat, ValoresNaoFinitosDaoZero)
{
    EXPECT_EQ(TruncaFloat(100, std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(TruncaFloat(100, std::numeric_limits<double>::infinity()), 0.0);
}

// Decimal products are exact: 3 x 10.999 stays 32.997, and 0.29 x 100 truncated to 0 places is
// exactly 29, not 28.
TEST(Decimal, AritmeticaExata)
{
    EXPECT_EQ((Decimal::deDouble(3) * Decimal::deDouble(10.999)).textoSimples(), "32.997");
    EXPECT_EQ(Decimal::deDouble(0.1) + Decimal::deDouble(0.2), Decimal::deDouble(0.3));
    EXPECT_EQ((Decimal::deDouble(0.29) * Decimal(100)).truncado(0), Decimal(29));
    EXPECT_EQ((dec("1.25") - dec("3.5")).textoSimples(), "-2.25");
    EXPECT_EQ((dec("-2") * dec("-0.5")).textoSimples(), "1");
    EXPECT_TRUE((dec("7.10") - dec("7.1")).ehZero());
    // Carries across the 10^9 limbs.
    EXPECT_EQ((dec("999999999.999999999") + dec("0.000000001")).textoSimples(), "1000000000");
    // 10^18 minus 10^-18 borrows through every limb, leaving eighteen nines on each side of the
    // point.
    EXPECT_EQ((dec("1000000000000000000") - dec("0.000000000000000001")).textoSimples(),
              "999999999999999999.999999999999999999");
    EXPECT_EQ((dec("123456789012345678") * dec("987654321098765432")).textoSimples(),
              "121932631137021794322511812221002896");
    // The most negative long long converts without overflowing on its magnitude.
    EXPECT_EQ(Decimal(std::numeric_limits<long long>::min()).textoSimples(), "-9223372036854775808");
    // porCento divides by 100. A negative power in divididoPorPotenciaDeDez multiplies instead, so
    // 0.18 with -3 gives 180.
    EXPECT_EQ(dec("18").porCento().textoSimples(), "0.18");
    EXPECT_EQ(dec("0.18").divididoPorPotenciaDeDez(-3).textoSimples(), "180");
}

TEST(Decimal, ComparacaoEntreEscalasESinais)
{
    // Equality ignores trailing zeros of the scale, and -0.000 is plain zero with no negative
    // sign.
    EXPECT_EQ(dec("1.50"), dec("1.5"));
    EXPECT_LT(dec("-2"), dec("-1.999"));
    EXPECT_LT(dec("-0.001"), Decimal());
    EXPECT_GT(dec("0.001"), Decimal());
    // Both integer parts are compared in full, so an integer part of 10^9 beats one of 999999999
    // whatever the fractions.
    EXPECT_GT(dec("1000000000.1"), dec("999999999.99"));
    EXPECT_EQ(dec("-0.000"), Decimal());
    EXPECT_FALSE(dec("-0.000").negativo());
}

// Truncation cuts toward zero, and rounding takes halves away from zero on the decimal value, so
// 2.675 gives 2.68. textoSimples drops trailing zeros, so 33.00 reads "33" and -0.004 cut to 0
// shows no sign.
TEST(Decimal, TruncaEArredonda)
{
    const struct
    {
        const char *valor;
        int casas;
        const char *truncado;
        const char *arredondado;
    } casos[] = {
        {"32.997", 2, "32.99", "33"},
        {"-32.997", 2, "-32.99", "-33"},
        {"2.675", 2, "2.67", "2.68"},
        {"-0.004", 2, "0", "0"},
        {"0.005", 2, "0", "0.01"},
        {"12", 2, "12", "12"},
        {"0.123456789123", 0, "0", "0"},
        {"999999999.9999999999", 4, "999999999.9999", "1000000000"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(dec(c.valor).truncado(c.casas).textoSimples(), c.truncado) << c.valor;
        EXPECT_EQ(dec(c.valor).arredondado(c.casas).textoSimples(), c.arredondado) << c.valor;
    }
}

// deDouble takes the shortest decimal that reads back as the same double, so 10.999 stays 10.999.
// paraDouble then returns exactly the original, including the subnormal 5e-324 and the largest
// finite double.
TEST(Decimal, DoubleIdaEVolta)
{
    EXPECT_EQ(Decimal::deDouble(10.999).textoSimples(), "10.999");
    EXPECT_EQ(Decimal::deDouble(-0.5).textoSimples(), "-0.5");
    EXPECT_EQ(Decimal::deDouble(1e20).textoSimples(), "100000000000000000000");
    EXPECT_EQ(Decimal::deDouble(1.5e-7).textoSimples(), "0.00000015");
    for (double v : {10.999, 0.1, 0.3, -123456.789, 1e-300, 5e-324, 1.7976931348623157e308, 2.5})
        EXPECT_EQ(Decimal::deDouble(v).paraDouble(), v) << v;
    EXPECT_EQ(dec("32.997").truncado(2).paraDouble(), 32.99);
}

// Numbers of a few digits take integer fast paths; large ones the limb
// arithmetic. Each operation on small numbers is checked against the same
// operation carried through numbers too large for the fast paths (exact
// either way), around the limits of those paths.
TEST(Decimal, CaminhosRapidosIguaisAosGerais)
{
    const char *textos[] = {"0",
                            "1",
                            "-1",
                            "0.5",
                            "-0.29",
                            "1.999",
                            "300.99",
                            "-10.999",
                            "18",
                            "0.0001",
                            "999999999",
                            "1000000000",
                            "-4294967296.25",
                            "9007199254740992",
                            "9007199254740993",
                            "0.9007199254740993",
                            "999999999999999999",
                            "-99999999999999999.9",
                            "0.000000000000000000001",
                            "123456789.123456789"};
    // 10^30 lies beyond any fast path. Adding and subtracting it, or multiplying and dividing by
    // it, is exact and forces the general code.
    const Decimal grande = dec("1000000000000000000000000000000"); // 10^30
    for (const char *ta : textos) {
        const Decimal a = dec(ta);
        // Reading: 18 leading zeros take the text past the fast path.
        const std::string longo = (ta[0] == '-' ? std::string("-000000000000000000") + (ta + 1)
                                                : std::string("000000000000000000") + ta);
        EXPECT_EQ(dec(longo.c_str()).textoSimples(), a.textoSimples()) << ta;
        // paraDouble must agree with strtod on the exact text, which is the correctly rounded
        // double.
        EXPECT_EQ(a.paraDouble(), std::strtod(a.textoSimples().c_str(), nullptr)) << ta;
        for (int casas : {0, 2, 4}) {
            // A negative a is pushed further from zero so that its sign and its cut are unchanged.
            // Example: -0.29 at 0 places gives -10^30 - 0.29, which truncates toward zero to
            // -10^30, and adding 10^30 gives 0, as a.truncado(0) does.
            const Decimal viaGrande = a.negativo() ? (a - grande).truncado(casas) + grande
                                                   : (a + grande).truncado(casas) - grande;
            EXPECT_EQ(a.truncado(casas).textoSimples(), viaGrande.textoSimples()) << ta << " " << casas;
        }
        for (const char *tb : textos) {
            const Decimal b = dec(tb);
            EXPECT_EQ((a + b).textoSimples(), (((a + grande) + b) - grande).textoSimples()) << ta << " + " << tb;
            EXPECT_EQ((a - b).textoSimples(), (((a + grande) - b) - grande).textoSimples()) << ta << " - " << tb;
            EXPECT_EQ((a * b).textoSimples(), ((a * grande) * b).divididoPorPotenciaDeDez(30).textoSimples())
                << ta << " x " << tb;
            // Scaling both sides by the same positive factor must keep their order.
            EXPECT_EQ(Decimal::compara(a, b), Decimal::compara(a * grande, b * grande)) << ta << " ? " << tb;
        }
    }
}

// deDouble takes a short way for doubles that are decimals of up to 15
// digits; it must give what reading the shortest text of the double gives.
TEST(Decimal, DeDoubleIgualAoTextoMaisCurto)
{
    std::vector<double> valores = {0.1 + 0.2, 1.0 / 3.0, 3.141592653589793, 2.0 / 3.0 * 1e-10, 1e-15, 1e-16,
                                   999999999999999.0, 999999999999999.9, 1e15, 123456789012345.6,
                                   0.30000000000000004, 5e-324, 1e300, -2.5, 1e14, 1e-5, 1.5e-7, 4.35, 1.005,
                                   9007199254740992.0, 10.999, 0.29, 32.99, -0.07, 1500.0, 18.0};
    // Each r has 1 to 15 digits. Dividing by 10^k for k up to 17 moves the point across every
    // position, both inside and past the short way of deDouble.
    for (long long r : {1LL, 7LL, 99LL, 1999LL, 30099LL, 123456789LL, 999999999999999LL, 100000000000000LL})
        for (int k = 0; k <= 17; ++k)
            valores.push_back(double(r) / std::pow(10.0, k));
    for (double v : valores) {
        for (double x : {v, -v}) {
            char buf[64];
            // std::to_chars with no format gives the shortest text that reads back to x, which is
            // the reference.
            const auto fim = std::to_chars(buf, buf + sizeof buf, x).ptr;
            const Decimal esperado = Decimal::deTexto(std::string_view(buf, size_t(fim - buf)), '.').value();
            const Decimal obtido = Decimal::deDouble(x);
            EXPECT_EQ(obtido.textoSimples(), esperado.textoSimples()) << buf;
            // The scale must match as well, so a result with extra trailing zeros fails here even
            // though textoSimples would hide them.
            EXPECT_EQ(obtido.casas(), esperado.casas()) << buf;
            EXPECT_EQ(obtido.paraDouble(), x) << buf;
        }
    }
    // Significant digits, as the shortest text shows them.
    const struct
    {
        const char *texto;
        int digitos;
    } digitos[] = {{"0", 0}, {"1500", 4}, {"0.0015", 2}, {"-10.999", 5}, {"999999999", 9}, {"1000000000", 10},
                   {"123456789012345.6", 16}, {"0.30000000000000004", 17}};
    // Leading and trailing fractional zeros are not counted, but zeros of the integer part are. So
    // 1500 has 4 digits, 0.0015 has 2, and 0 has none.
    for (const auto &c : digitos)
        EXPECT_EQ(dec(c.texto).digitos(), c.digitos) << c.texto;
}

// formata writes exactly casas places after a comma, and puts a dot every three integer digits
// when milhar is set. It rounds first, so 999.995 becomes 1.000,00, 0.5 at 0 places becomes 1, and
// -0.004 loses its sign.
TEST(Decimal, FormataComSeparadoresFixos)
{
    const struct
    {
        const char *valor;
        int casas;
        bool milhar;
        const char *esperado;
    } casos[] = {
        {"1234567.891", 2, true, "1.234.567,89"},
        {"1234567.891", 2, false, "1234567,89"},
        {"999.995", 2, true, "1.000,00"},
        {"-1234.5", 4, true, "-1.234,5000"},
        {"10", 4, true, "10,0000"},
        {"-0.004", 2, false, "0,00"},
        {"0", 2, false, "0,00"},
        {"0.5", 0, false, "1"},
        {"123", 2, true, "123,00"},
        {"1234", 2, true, "1.234,00"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(dec(c.valor).formata(c.casas, c.milhar), QString::fromUtf8(c.esperado)) << c.valor;
}

// textoGeral keeps up to 15 significant digits with a comma, and switches to E for very large or
// small values. 123456789012345.67 rounds to 15 digits, and 999999999999999.9 rounds up to 10^15,
// which is written 1E15.
TEST(Decimal, TextoGeralComoUmCampoNumericoSeLe)
{
    const struct
    {
        double valor;
        const char *esperado;
    } casos[] = {
        {-5, "-5"},
        {31.99, "31,99"},
        {0.1 + 0.2, "0,3"},
        {0, "0"},
        {100, "100"},
        {0.5, "0,5"},
        {0.00001, "0,00001"},
        {1.5e-7, "1,5E-7"},
        {1e20, "1E20"},
        {123456789012345.67, "123456789012346"},
        {-1234.5, "-1234,5"},
        {999999999999999.9, "1E15"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Decimal::deDouble(c.valor).textoGeral(), QString::fromUtf8(c.esperado)) << c.valor;
}

// A sign, surrounding spaces, a missing side of the comma and an exponent are all accepted. Any
// leftover character, a second comma, or an exponent beyond double range gives 0.
TEST(RetornaConverteValorValido, VirgulaDecimalEZeroQuandoIlegivel)
{
    const struct
    {
        const char *texto;
        double esperado;
    } casos[] = {
        {"1234,56", 1234.56},
        {" -0,5 ", -0.5},
        {"+7", 7},
        {",5", 0.5},
        {"5,", 5},
        {"1,5E3", 1500},
        {"2,5e-2", 0.025},
        {"0,29", 0.29},
        {"", 0},
        {"   ", 0},
        {",", 0},
        {"-", 0},
        {"abc", 0},
        {"12a", 0},
        {"1,2,3", 0},
        {"1.5", 0},       // a dot is no decimal separator here
        {"1.234,56", 0},  // nor are thousands separators read
        {"1E999", 0},
        {"1E", 0},
    };
    for (const auto &c : casos)
        EXPECT_EQ(RetornaConverteValorValido(QString::fromUtf8(c.texto)), c.esperado) << c.texto;
}

// Only ASCII digits count: Arabic-Indic and fullwidth digits both give 0.
TEST(RetornaConverteValorValido, RecusaDigitosForaDoAscii)
{
    EXPECT_EQ(RetornaConverteValorValido(QStringLiteral("\u0661\u0662")), 0.0);
    EXPECT_EQ(RetornaConverteValorValido(QStringLiteral("１２")), 0.0);
}

/*
 * Tests FormatFloat against format masks, with a comma for decimals and a dot for thousands:
 * required and optional digits, literals, sections for negative and zero values, and exponents.
 * FloatToStr is tested for its general form. LeNumeroBrasileiro and LeNumeroImportado are tested
 * as readers that return the value and report through an ok flag. The two readers differ in how
 * they treat a dot followed by three digits.
 */
#include "gtest_qt.h"
#include "util/formato_numero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvel;

namespace {

struct CasoFormato
{
    const char *formato;
    double valor;
    const char *esperado;
};

} // namespace

TEST(FormatFloat, FormatosDoProgramaComSeparadoresBrasileiros)
{
    // Rounding works on the decimal value, half away from zero, so 0.285 gives 0,29. A value that
    // rounds to zero shows no minus sign. With a third section, 0.001 takes the zero text because
    // it rounds to 0,00. An empty mask falls back to the general form.
    const CasoFormato casos[] = {
        // values and quantities
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 0.0, "0,00"},
        {"#,##0.00", -1234.567, "-1.234,57"},
        {"#,##0.00", 999.995, "1.000,00"},
        {"#,##0.00", 1e15, "1.000.000.000.000.000,00"},
        {"0.00", 2.675, "2,68"},          // rounds the decimal form, not the binary one
        {"0.00", 0.285, "0,29"},
        {"0.00", 1234567.891, "1234567,89"},
        {"#,##0.0000", 1234567.12345, "1.234.567,1235"},
        {"0.0000", 0.5, "0,5000"},
        // percentages keep the stored value: no multiplication by 100
        {"#,##0.00%", 12.5, "12,50%"},
        {"0.00%", 7.0, "7,00%"},
        {"#,##0.00%", 1500.0, "1.500,00%"},
        // optional decimals and integers
        {"0.00##", 1.5, "1,50"},
        {"0.00##", 1.23456, "1,2346"},
        {"0.00##", 1.234, "1,234"},
        {"#,##0", 1234567.5, "1.234.568"},
        {"#,##0", -0.4, "0"},              // rounds to zero: no sign
        {"#,##0.#", 0.0, "0"},
        {"#,##0.#", 12.34, "12,3"},
        {"#.##", 0.5, ",5"},
        {"00000000", 1234.0, "00001234"},
        // literals, sections and exponent
        {"R$#,##0.00", 1234.5, "R$1.234,50"},
        {"0.00;(0.00)", -3.5, "(3,50)"},
        {"0.00;(0.00)", 3.5, "3,50"},
        {"0.00;-0.00;'zero'", 0.0, "zero"},
        {"0.00;-0.00;'zero'", 0.001, "zero"},
        {"0.00E+00", 12345.0, "1,23E+04"},
        {"0.0E-00", 0.00012, "1,2E-04"},
        {"", 1.5, "1,5"},
    };
    for (const CasoFormato &c : casos)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.formato), c.valor), QString::fromUtf8(c.esperado))
            << c.formato << " " << c.valor;
}

// Non-finite values ignore the mask and give NAN, INF or -INF in capitals.
TEST(FormatFloat, ValoresEspeciais)
{
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

// FloatToStr writes the shortest decimal with a comma and no thousands dots. It uses E notation
// for 1e20 and 1.5e-7, but 0.0001 and a 15-digit integer stay plain.
TEST(FloatToStr, FormaGeralComVirgula)
{
    const struct
    {
        double valor;
        const char *esperado;
    } casos[] = {
        {0.0, "0"},
        {1234.5, "1234,5"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,3"},
        {-3.0, "-3"},
        {0.0001, "0,0001"},
        {123456789012345.0, "123456789012345"},
        {1e20, "1E20"},
        {1.5e-7, "1,5E-7"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FloatToStr(c.valor), QString::fromUtf8(c.esperado)) << c.valor;
}

// A leading sign, surrounding spaces and a bare leading comma are accepted. A second comma or any
// trailing letter sets ok to false and gives 0.
TEST(LeNumeroBrasileiro, AceitaVirgulaDecimalEPontoDeMilhar)
{
    const struct
    {
        const char *texto;
        bool ok;
        double valor;
    } casos[] = {
        {"1.234,56", true, 1234.56},
        {"1234,5", true, 1234.5},
        {" 7 ", true, 7.0},
        {"-2,5", true, -2.5},
        {",5", true, 0.5},
        {"1.234", true, 1234.0},   // groups of three: thousands
        {"1.5", true, 1.5},        // otherwise a decimal point
        {"1.234.567", true, 1234567.0},
        {"", false, 0.0},
        {"abc", false, 0.0},
        {"1,2,3", false, 0.0},
        {"12a", false, 0.0},
    };
    for (const auto &c : casos) {
        // ok starts opposite to the expected flag, so the reader must write it on success and on
        // failure alike.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(LeNumeroBrasileiro(QString::fromUtf8(c.texto), &ok), c.valor) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
}

// Numbers of outside files: one separator, either, is the decimal point;
// anything with a thousands grouping or several separators is refused.
TEST(LeNumeroImportado, UmSeparadorDecimalQualquerENenhumDeMilhar)
{
    // Unlike LeNumeroBrasileiro, this reader takes 1.250 as 1.25 and not 1250. It also refuses an
    // exponent, a doubled sign and trailing units.
    const struct
    {
        const char *texto;
        bool ok;
        double valor;
    } casos[] = {
        {"0.125", true, 0.125},  {"1.250", true, 1.25},   {"12.500", true, 12.5}, {"2.000", true, 2.0},
        {"1,5", true, 1.5},      {"-5", true, -5.0},      {"-0.75", true, -0.75}, {"+3.5", true, 3.5},
        {" 7 ", true, 7.0},      {",5", true, 0.5},       {"5.", true, 5.0},      {"1.234,5", false, 0.0},
        {"1,234.5", false, 0.0}, {"1.250.000", false, 0.0}, {"1,2,3", false, 0.0}, {".", false, 0.0},
        {"", false, 0.0},        {"12 kg", false, 0.0},   {"--5", false, 0.0},    {"1e5", false, 0.0},
    };
    for (const auto &c : casos) {
        bool ok = !c.ok;
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so 0.125 and -0.75 need not be
        // parsed bit for bit.
        EXPECT_DOUBLE_EQ(LeNumeroImportado(QString::fromUtf8(c.texto), &ok), c.valor) << c.texto;
        EXPECT_EQ(ok, c.ok) << c.texto;
    }
}

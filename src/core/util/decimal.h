#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>
#include <string_view>

namespace quorvel {

// An exact decimal number: sign, an unbounded magnitude and a count of decimal
// places. Sums, differences, products and divisions by powers of ten are exact,
// so a money amount truncated to the cent is the cent a person computes by
// hand (3 x 10,999 = 32,997 -> 32,99; 0,29 x 100 = 29, never 28,99...).
//
// A double enters through the shortest decimal text that reads back as the
// same double (deDouble): the double nearest to 10,999 enters as 10.999, not
// as its binary expansion 10.99899999999999948840923. That is the number the
// user typed whenever the double came from a typed or imported text.
class Decimal
{
public:
    Decimal() = default;
    Decimal(int valor);        // NOLINT(google-explicit-constructor): exact
    Decimal(long long valor);  // NOLINT(google-explicit-constructor): exact

    // The shortest decimal that reads back as `valor`. NaN and infinities
    // give 0.
    static Decimal deDouble(double valor);

    // Reads [blanks][+|-]digits[sep digits][e|E[+|-]digits][blanks]; digits
    // may be missing on one side of the separator ("5," and ",5"), not on
    // both. No thousands separators. Returns nothing for any other text.
    static std::optional<Decimal> deTexto(QStringView texto, QChar separador);
    static std::optional<Decimal> deTexto(std::string_view texto, char separador);

    bool ehZero() const { return m_mag.isEmpty(); }
    // Digits of the number without the zeros before its first significant
    // digit: 1500 has 4, 0,0015 has 2, 0 has 0.
    int digitos() const;
    bool negativo() const { return m_negativo; }
    int casas() const { return m_escala; }

    Decimal operator-() const;
    friend Decimal operator+(const Decimal &a, const Decimal &b);
    friend Decimal operator-(const Decimal &a, const Decimal &b);
    friend Decimal operator*(const Decimal &a, const Decimal &b);
    Decimal &operator+=(const Decimal &b) { return *this = *this + b; }
    Decimal &operator-=(const Decimal &b) { return *this = *this - b; }
    Decimal &operator*=(const Decimal &b) { return *this = *this * b; }

    // Exact division by 10^n (n may be negative: multiplication).
    Decimal divididoPorPotenciaDeDez(int n) const;
    // Exact division by 100 (percent notation: 18 -> 0,18).
    Decimal porCento() const { return divididoPorPotenciaDeDez(2); }

    // Truncation toward zero to `casas` decimal places (0: the integer part).
    Decimal truncado(int casas) const;
    // Rounding to `casas` places, halves away from zero.
    Decimal arredondado(int casas) const;

    static int compara(const Decimal &a, const Decimal &b);
    friend bool operator==(const Decimal &a, const Decimal &b) { return compara(a, b) == 0; }
    friend bool operator!=(const Decimal &a, const Decimal &b) { return compara(a, b) != 0; }
    friend bool operator<(const Decimal &a, const Decimal &b) { return compara(a, b) < 0; }
    friend bool operator>(const Decimal &a, const Decimal &b) { return compara(a, b) > 0; }
    friend bool operator<=(const Decimal &a, const Decimal &b) { return compara(a, b) <= 0; }
    friend bool operator>=(const Decimal &a, const Decimal &b) { return compara(a, b) >= 0; }

    // The double nearest to this number (correctly rounded).
    double paraDouble() const;

    // Plain text with a dot and no exponent: "-32.997", "0", "1000".
    std::string textoSimples() const;

    // Fixed notation rounded (halves away from zero) to `casas` places, with
    // comma decimals and, when `milhar`, dot thousands: "#,##0.00" is
    // formata(2, true) and "0.0000" formata(4, false). A result that rounds to
    // zero carries no sign.
    QString formata(int casas, bool milhar) const;

    // General notation with at most 15 significant digits, comma decimals,
    // no thousands separator and no trailing zeros ("-5", "31,99", "0,1");
    // scientific ("1E20", "1,5E-7") when the number has more than 15 integer
    // digits or is below 0,00001. The way a numeric field reads as text.
    QString textoGeral() const;

private:
    using Magnitude = QVarLengthArray<quint32, 6>; // base 10^9, least significant first

    static void normaliza(Magnitude &m);
    static Magnitude escalada(const Magnitude &m, int potencia);
    static int comparaMagnitudes(const Magnitude &a, const Magnitude &b);
    static Magnitude soma(const Magnitude &a, const Magnitude &b);
    static Magnitude subtrai(const Magnitude &a, const Magnitude &b); // a >= b
    static Magnitude divideTruncando(const Magnitude &m, int potencia);
    static std::string digitos(const Magnitude &m);
    static Magnitude deDigitos(std::string_view digitos);
    // Fast paths for the numbers of a declaration (a few digits): a magnitude
    // of at most two limbs (below 10^18) as a 64-bit integer, and back.
    static bool pequena(const Magnitude &m, quint64 &valor);
    static Magnitude deInteiro(quint64 valor);

    Magnitude m_mag;
    int m_escala = 0;       // value = +-m_mag / 10^m_escala, m_escala >= 0
    bool m_negativo = false; // never set for zero
};

// trunc(multiplicador x valor) / multiplicador, truncation toward zero,
// computed exactly on the decimal form of `valor` (see Decimal::deDouble).
// The rules use multiplicador 100: truncation to the cent. A multiplier of 0
// gives 0 (there is nothing to divide by).
double TruncaFloat(int multiplicador, double valor);

// A stored or typed number read with the program's fixed decimal separator,
// the comma ("1234,56", "-0,5", "1,5E3", blanks around allowed). Empty or
// unreadable texts give 0. A dot is not read as a decimal separator: in these
// texts it can only be a thousands separator, so "1.5" is unreadable (0)
// rather than silently 1,5 or 15.
double RetornaConverteValorValido(const QString &texto);

} // namespace quorvel

/*
 * Implements an exact decimal number kept as a sign, a magnitude in base-10^9 limbs (least
 * significant first, no zero limbs on top) and a count of decimal places. Parsing from text or
 * from a double, arithmetic, truncation, rounding and formatting all work on that magnitude. Small
 * private helpers on limb arrays (scale, divide, add, subtract, compare, convert to and from digit
 * strings) do the actual work. Most operations first try a 64-bit shortcut whenever both
 * magnitudes stay below 10^18, and fall back to the limb routines otherwise. The invariants are
 * that zero is always an empty magnitude with no sign, and that the scale is never negative.
 */
#include "util/decimal.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace quorvel {

namespace {

constexpr quint32 kBase = 1000000000u; // 10^9 per limb
constexpr int kDigitosPorLimb = 9;
// Exponents beyond this cannot come from a double and would only make huge
// magnitudes: such texts are refused.
constexpr int kMaiorExpoente = 400;

// Holds 10^0 to 10^9 for one limb. escalada and divideTruncando index it with potencia % 9, so
// within a limb they multiply or divide by at most 10^8.
constexpr quint32 kPotencias[10] = {1u,      10u,      100u,      1000u,      10000u,
                                    100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// 10^0 .. 10^19, the powers of ten a 64-bit integer holds.
constexpr quint64 kPotencias64[20] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};

// 10^0 .. 10^22, exact as doubles.
constexpr double kPotenciasDouble[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// valor x 10^potencia when it fits in 64 bits.
bool escala64(quint64 valor, int potencia, quint64 &resultado)
{
    // 10^20 does not fit in 64 bits, so powers above 19 fail, and so do negative ones. On a false
    // result every caller falls back to the limb-based path.
    if (potencia < 0 || potencia > 19)
        return false;
    // On overflow resultado holds a wrapped value, and callers only read it when this returns
    // true.
    return !__builtin_mul_overflow(valor, kPotencias64[potencia], &resultado);
}

} // namespace

// Two limbs hold at most 10^18 - 1, so this works for every magnitude of up to two limbs. Larger
// ones return false and leave valor untouched.
bool Decimal::pequena(const Magnitude &m, quint64 &valor)
{
    switch (m.size()) {
    case 0: valor = 0; return true;
    case 1: valor = m.at(0); return true;
    // Example: limbs {500000000, 3} give 3 x 10^9 + 500000000 = 3500000000.
    case 2: valor = quint64(m.at(1)) * kBase + m.at(0); return true;
    default: return false;
    }
}

// Splits a 64-bit integer into base-10^9 limbs. Zero gives an empty magnitude, which is how ehZero
// recognises zero.
Decimal::Magnitude Decimal::deInteiro(quint64 valor)
{
    Magnitude m;
    while (valor) {
        m.append(static_cast<quint32>(valor % kBase));
        valor /= kBase;
    }
    return m;
}

Decimal::Decimal(int valor) : Decimal(static_cast<long long>(valor)) {}

Decimal::Decimal(long long valor)
{
    m_negativo = valor < 0;
    // Through unsigned arithmetic so that the smallest long long is safe.
    unsigned long long resto = m_negativo ? 0ull - static_cast<unsigned long long>(valor)
                                          : static_cast<unsigned long long>(valor);
    // For zero the loop never runs, so m_mag stays empty and m_negativo stays false, as the zero
    // invariant requires.
    while (resto) {
        m_mag.append(static_cast<quint32>(resto % kBase));
        resto /= kBase;
    }
}

// The last limbs are the most significant ones. Stripping the zeros among them keeps
// comparaMagnitudes' size test valid, and turns an all-zero magnitude into the empty one that
// means zero.
void Decimal::normaliza(Magnitude &m)
{
    while (!m.isEmpty() && m.last() == 0)
        m.removeLast();
}

// Cuts the digit string into groups of nine from the right. Example: "1234567890123" gives the
// limbs {567890123, 1234}. The string must contain only '0'..'9'.
Decimal::Magnitude Decimal::deDigitos(std::string_view digitos)
{
    Magnitude m;
    int fim = static_cast<int>(digitos.size());
    while (fim > 0) {
        const int inicio = fim > kDigitosPorLimb ? fim - kDigitosPorLimb : 0;
        quint32 limb = 0;
        for (int i = inicio; i < fim; ++i)
            limb = limb * 10u + static_cast<quint32>(digitos[static_cast<size_t>(i)] - '0');
        m.append(limb);
        fim = inicio;
    }
    normaliza(m);
    return m;
}

// Prints the top limb as is and every lower limb padded to nine digits. An empty magnitude gives
// "0".
std::string Decimal::digitos(const Magnitude &m)
{
    if (m.isEmpty())
        return "0";
    std::string s = std::to_string(m.last());
    char bloco[16];
    for (int i = m.size() - 2; i >= 0; --i) {
        const auto r = std::to_chars(bloco, bloco + sizeof bloco, m.at(i));
        const auto n = static_cast<size_t>(r.ptr - bloco);
        // Example: limbs {5, 12} give "12", then the padded block "000000005", so "12000000005".
        s.append(static_cast<size_t>(kDigitosPorLimb) - n, '0');
        s.append(bloco, n);
    }
    return s;
}

// Multiplies by 10^potencia. It prepends potencia / 9 zero limbs (each one is a factor of 10^9)
// and multiplies by 10^(potencia % 9). Example: potencia 11 means one zero limb and a factor of
// 100. A potencia of zero or less returns m unchanged.
Decimal::Magnitude Decimal::escalada(const Magnitude &m, int potencia)
{
    if (m.isEmpty() || potencia <= 0)
        return m;
    Magnitude r;
    const int limbs = potencia / kDigitosPorLimb;
    const quint32 fator = kPotencias[potencia % kDigitosPorLimb];
    r.resize(limbs);
    std::fill(r.begin(), r.end(), 0u);
    quint64 vai = 0;
    for (quint32 limb : m) {
        // t stays below (10^9 - 1) x 10^8 plus a carry under 10^8, so it fits in 64 bits.
        const quint64 t = static_cast<quint64>(limb) * fator + vai;
        r.append(static_cast<quint32>(t % kBase));
        vai = t / kBase;
    }
    if (vai)
        r.append(static_cast<quint32>(vai));
    return r;
}

// Divides by 10^potencia and drops the remainder, which truncates toward zero. Whole 10^9 factors
// become dropped low limbs, and the remainder 10^(potencia % 9) is a short division. When at least
// as many limbs would be dropped as exist, the result is zero.
Decimal::Magnitude Decimal::divideTruncando(const Magnitude &m, int potencia)
{
    if (potencia <= 0)
        return m;
    const int limbs = potencia / kDigitosPorLimb;
    if (limbs >= m.size())
        return {};
    Magnitude r;
    r.reserve(m.size() - limbs);
    for (int i = limbs; i < m.size(); ++i)
        r.append(m.at(i));
    const quint32 divisor = kPotencias[potencia % kDigitosPorLimb];
    if (divisor > 1) {
        quint64 resto = 0;
        // Long division from the most significant limb down. Each remainder is below the divisor
        // (at most 10^8), so resto x 10^9 + limb fits in 64 bits.
        for (int i = r.size() - 1; i >= 0; --i) {
            const quint64 t = resto * kBase + r.at(i);
            r[i] = static_cast<quint32>(t / divisor);
            resto = t % divisor;
        }
    }
    normaliza(r);
    return r;
}

// Needs normalised inputs: with no zero top limbs, the longer magnitude is the larger one.
int Decimal::comparaMagnitudes(const Magnitude &a, const Magnitude &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (int i = a.size() - 1; i >= 0; --i) {
        if (a.at(i) != b.at(i))
            return a.at(i) < b.at(i) ? -1 : 1;
    }
    return 0;
}

// Limb-by-limb addition with a carry of 0 or 1. The result is one limb longer only when the top
// carry survives.
Decimal::Magnitude Decimal::soma(const Magnitude &a, const Magnitude &b)
{
    const Magnitude &maior = a.size() >= b.size() ? a : b;
    const Magnitude &menor = a.size() >= b.size() ? b : a;
    Magnitude r;
    r.reserve(maior.size() + 1);
    quint32 vai = 0;
    for (int i = 0; i < maior.size(); ++i) {
        // At most 2 x (10^9 - 1) + 1, which is below 2^32, so quint32 cannot wrap.
        quint32 t = maior.at(i) + vai + (i < menor.size() ? menor.at(i) : 0u);
        vai = t >= kBase ? 1u : 0u;
        r.append(vai ? t - kBase : t);
    }
    if (vai)
        r.append(vai);
    return r;
}

// Requires a >= b, so the final borrow is zero. Equal inputs normalise to the empty magnitude.
Decimal::Magnitude Decimal::subtrai(const Magnitude &a, const Magnitude &b)
{
    Magnitude r;
    r.reserve(a.size());
    qint64 emprestimo = 0;
    for (int i = 0; i < a.size(); ++i) {
        qint64 t = static_cast<qint64>(a.at(i)) - emprestimo - (i < b.size() ? b.at(i) : 0);
        emprestimo = t < 0 ? 1 : 0;
        if (t < 0)
            t += kBase;
        r.append(static_cast<quint32>(t));
    }
    normaliza(r);
    return r;
}

// Counts full limbs as nine digits each, plus the digits of the top limb. Example: limbs {0, 15}
// give 9 + 2 = 11.
int Decimal::digitos() const
{
    if (m_mag.isEmpty())
        return 0;
    int n = (m_mag.size() - 1) * kDigitosPorLimb;
    for (quint32 topo = m_mag.last(); topo; topo /= 10)
        ++n;
    return n;
}

// Zero keeps m_negativo false, so no "negative zero" ever exists.
Decimal Decimal::operator-() const
{
    Decimal r = *this;
    if (!r.ehZero())
        r.m_negativo = !r.m_negativo;
    return r;
}

// Aligns both operands to the larger scale before adding, so scales are never reduced. Example:
// 0.5 + 0.5 gives magnitude 10 at scale 1. The result's scale is the maximum of the two.
Decimal operator+(const Decimal &a, const Decimal &b)
{
    if (b.ehZero())
        return a;
    if (a.ehZero())
        return b;
    const int escala = std::max(a.m_escala, b.m_escala);
    quint64 x, y, xs, ys;
    // Fast path: both magnitudes fit in 64 bits after scaling. Example: 1.5 + 0.25 at scale 2
    // becomes 150 + 25 = 175, which is 1.75.
    if (Decimal::pequena(a.m_mag, x) && Decimal::pequena(b.m_mag, y) && escala64(x, escala - a.m_escala, xs)
        && escala64(y, escala - b.m_escala, ys)) {
        Decimal r;
        r.m_escala = escala;
        if (a.m_negativo == b.m_negativo) {
            quint64 s;
            // An overflowing sum skips the return and continues on the limb path below.
            if (!__builtin_add_overflow(xs, ys, &s)) {
                r.m_mag = Decimal::deInteiro(s);
                r.m_negativo = a.m_negativo;
                return r;
            }
        } else {
            // Opposite signs with equal magnitudes give the canonical zero: scale 0 and no sign.
            if (xs == ys)
                return Decimal();
            // With opposite signs the difference of two quint64 values never overflows, so this
            // branch always returns.
            r.m_mag = Decimal::deInteiro(xs > ys ? xs - ys : ys - xs);
            r.m_negativo = xs > ys ? a.m_negativo : b.m_negativo;
            return r;
        }
    }
    // General path: scale both magnitudes as limbs, then add them or subtract the smaller from the
    // larger.
    const Decimal::Magnitude ma = Decimal::escalada(a.m_mag, escala - a.m_escala);
    const Decimal::Magnitude mb = Decimal::escalada(b.m_mag, escala - b.m_escala);
    Decimal r;
    r.m_escala = escala;
    if (a.m_negativo == b.m_negativo) {
        r.m_mag = Decimal::soma(ma, mb);
        r.m_negativo = a.m_negativo;
    } else {
        const int c = Decimal::comparaMagnitudes(ma, mb);
        if (c == 0)
            return Decimal();
        r.m_mag = c > 0 ? Decimal::subtrai(ma, mb) : Decimal::subtrai(mb, ma);
        r.m_negativo = c > 0 ? a.m_negativo : b.m_negativo;
    }
    return r;
}

// Reuses addition. Unary minus leaves zero unsigned, so 0 - 0 stays unsigned.
Decimal operator-(const Decimal &a, const Decimal &b)
{
    return a + (-b);
}

// The product's scale is the sum of the scales, so no digits are lost. Example: 1.5 x 0.25 is 15 x
// 25 = 375 at scale 3, which is 0.375.
Decimal operator*(const Decimal &a, const Decimal &b)
{
    if (a.ehZero() || b.ehZero())
        return Decimal();
    Decimal r;
    quint64 x, y, p;
    // Fast path when both magnitudes are below 10^18 and their product does not overflow 64 bits.
    if (Decimal::pequena(a.m_mag, x) && Decimal::pequena(b.m_mag, y) && !__builtin_mul_overflow(x, y, &p)) {
        r.m_mag = Decimal::deInteiro(p);
        r.m_escala = a.m_escala + b.m_escala;
        r.m_negativo = a.m_negativo != b.m_negativo;
        return r;
    }
    // Schoolbook multiplication into a.size() + b.size() zeroed limbs, which is always enough room
    // for the product.
    r.m_mag.resize(a.m_mag.size() + b.m_mag.size());
    std::fill(r.m_mag.begin(), r.m_mag.end(), 0u);
    for (int i = 0; i < a.m_mag.size(); ++i) {
        quint64 vai = 0;
        const quint64 ai = a.m_mag.at(i);
        for (int j = 0; j < b.m_mag.size(); ++j) {
            // (10^9 - 1)^2 + 2 x (10^9 - 1) < 2^64
            const quint64 t = ai * b.m_mag.at(j) + r.m_mag.at(i + j) + vai;
            r.m_mag[i + j] = static_cast<quint32>(t % kBase);
            vai = t / kBase;
        }
        // Pushes the row's remaining carry upward. Because the product fits in the allocated
        // limbs, k never runs past the end.
        int k = i + b.m_mag.size();
        while (vai) {
            const quint64 t = r.m_mag.at(k) + vai;
            r.m_mag[k] = static_cast<quint32>(t % kBase);
            vai = t / kBase;
            ++k;
        }
    }
    Decimal::normaliza(r.m_mag);
    // The fast path rebuilds its magnitude with deInteiro. This path allocates every limb, so it
    // must normalise away unused top limbs.
    r.m_escala = a.m_escala + b.m_escala;
    r.m_negativo = a.m_negativo != b.m_negativo;
    return r;
}

// Only changes the scale when that is possible. A negative n beyond the current scale multiplies
// the magnitude instead, which keeps m_escala >= 0.
Decimal Decimal::divididoPorPotenciaDeDez(int n) const
{
    if (ehZero())
        return Decimal();
    Decimal r = *this;
    if (n >= 0) {
        r.m_escala += n;
    } else if (-n <= r.m_escala) {
        r.m_escala += n;
    } else {
        // Example: 0.18 (magnitude 18, scale 2) with n = -3 uses 10^1, giving magnitude 180 at
        // scale 0, which is 180.
        r.m_mag = escalada(r.m_mag, -n - r.m_escala);
        r.m_escala = 0;
    }
    return r;
}

// Truncates toward zero by dividing the magnitude by 10^(m_escala - casas). Example: -3.29 with
// casas 0 gives -3.
Decimal Decimal::truncado(int casas) const
{
    if (casas < 0)
        casas = 0;
    if (m_escala <= casas)
        return *this;
    Decimal r;
    quint64 v;
    if (pequena(m_mag, v)) {
        const int potencia = m_escala - casas;
        // A magnitude below 10^18 divided by more than 10^19 is always zero, so that case skips
        // the division.
        r.m_mag = potencia <= 19 ? deInteiro(v / kPotencias64[potencia]) : Magnitude();
    } else {
        r.m_mag = divideTruncando(m_mag, m_escala - casas);
    }
    r.m_escala = casas;
    // Clears the sign when truncation leaves zero, which keeps the zero invariant (-0.004 to two
    // places gives 0).
    r.m_negativo = m_negativo && !r.m_mag.isEmpty();
    return r;
}

// Works on the magnitude, so halves round away from zero on both signs.
Decimal Decimal::arredondado(int casas) const
{
    if (casas < 0)
        casas = 0;
    if (m_escala <= casas)
        return *this;
    // Adds half a unit of the last kept place to the magnitude, then truncates.
    const int descartadas = m_escala - casas;
    // Half a unit of the last kept place, expressed in discarded places: 5 x 10^(descartadas - 1).
    Magnitude meio = escalada(Magnitude{5u}, descartadas - 1);
    Decimal r;
    // Example: 1.25 to one place has descartadas 1, so 125 + 5 = 130, and 130 / 10 = 13, which is
    // 1.3. With -1.25 the sign is kept, giving -1.3.
    r.m_mag = divideTruncando(soma(m_mag, meio), descartadas);
    r.m_escala = casas;
    r.m_negativo = m_negativo && !r.m_mag.isEmpty();
    return r;
}

// Compares signs first and treats zero as sign 0. Equal signs then compare magnitudes at a common
// scale, so 1.50 equals 1.5.
int Decimal::compara(const Decimal &a, const Decimal &b)
{
    const int sa = a.ehZero() ? 0 : (a.m_negativo ? -1 : 1);
    const int sb = b.ehZero() ? 0 : (b.m_negativo ? -1 : 1);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    if (sa == 0)
        return 0;
    int c;
    quint64 x, y, xs, ys;
    const int escala = std::max(a.m_escala, b.m_escala);
    // Uses the 64-bit comparison when both scaled values fit, and otherwise scales the operand
    // with fewer places as limbs.
    if (pequena(a.m_mag, x) && pequena(b.m_mag, y) && escala64(x, escala - a.m_escala, xs)
        && escala64(y, escala - b.m_escala, ys))
        c = xs == ys ? 0 : (xs < ys ? -1 : 1);
    else if (a.m_escala == b.m_escala)
        c = comparaMagnitudes(a.m_mag, b.m_mag);
    else if (a.m_escala < b.m_escala)
        c = comparaMagnitudes(escalada(a.m_mag, b.m_escala - a.m_escala), b.m_mag);
    else
        c = comparaMagnitudes(a.m_mag, escalada(b.m_mag, a.m_escala - b.m_escala));
    // For two negatives the larger magnitude is the smaller number. Example: -2 vs -1.5 gives c =
    // 1, so the result is -1.
    return sa > 0 ? c : -c;
}

// Prints the digits and places the dot m_escala digits from the right. Short digit strings are
// first padded with leading zeros.
std::string Decimal::textoSimples() const
{
    std::string d = digitos(m_mag);
    if (m_escala > 0) {
        // Example: magnitude 5 at scale 3 gives "5", padded to "0005", then "0.005".
        if (static_cast<int>(d.size()) <= m_escala)
            d.insert(0, static_cast<size_t>(m_escala) + 1 - d.size(), '0');
        d.insert(d.size() - static_cast<size_t>(m_escala), 1, '.');
        // Trailing zeros of the fraction carry no value.
        while (d.back() == '0')
            d.pop_back();
        if (d.back() == '.')
            d.pop_back();
    }
    if (m_negativo)
        d.insert(0, 1, '-');
    return d;
}

// Returns 0.0 for zero, then takes one of two paths.
double Decimal::paraDouble() const
{
    if (ehZero())
        return 0.0;
    quint64 inteiro;
    // 2^53 is the largest integer below which every integer is exact as a double, and 10^22 is the
    // largest exact power of ten.
    if (pequena(m_mag, inteiro) && inteiro <= (quint64(1) << 53) && m_escala <= 22) {
        // Both exact as doubles: the one division rounds correctly.
        const double r = double(inteiro) / kPotenciasDouble[m_escala];
        return m_negativo ? -r : r;
    }
    // General path: builds "digits e-scale" text and lets std::from_chars round it.
    std::string t = digitos(m_mag);
    if (m_escala)
        t += "e-" + std::to_string(m_escala);
    double v = 0.0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Below the smallest subnormal: zero. (Magnitudes here never overflow.)
        v = 0.0;
    }
    return m_negativo ? -v : v;
}

// Non-finite input and both signed zeros give the unsigned zero.
Decimal Decimal::deDouble(double valor)
{
    if (!std::isfinite(valor) || valor == 0.0)
        return Decimal();
    // Fast path: the fewest decimals k (up to 15) for which an integer r of
    // at most 15 digits gives r / 10^k == valor. Two different decimals of at
    // most 15 significant digits never round to the same double, so this is
    // the shortest decimal that reads back as `valor` (the one the general
    // path below finds), with the same places.
    const double absoluto = std::fabs(valor);
    if (absoluto < 1e15 && absoluto >= 1e-15) {
        for (int k = 0; k <= 15; ++k) {
            // Example: 10.999 fails for k = 0..2 (11, 110 and 1100 do not divide back exactly) and
            // matches at k = 3 with 10999, giving magnitude 10999 at scale 3.
            const double inteiro = std::nearbyint(absoluto * kPotenciasDouble[k]);
            if (inteiro >= 1e15)
                break;
            if (inteiro >= 1.0 && inteiro / kPotenciasDouble[k] == absoluto) {
                quint64 r = static_cast<quint64>(inteiro);
                int casas = k;
                // Strips trailing zeros so that the scale holds no useless places.
                while (casas > 0 && r % 10 == 0) {
                    r /= 10;
                    --casas;
                }
                Decimal d;
                d.m_mag = deInteiro(r);
                d.m_escala = casas;
                d.m_negativo = valor < 0;
                return d;
            }
        }
    }
    // General path: std::to_chars without a format writes the shortest text that round-trips, with
    // '.' and possibly an exponent, both of which deTexto accepts.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, valor);
    return deTexto(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), '.').value_or(Decimal());
}

// Trims blanks and reads the sign, then tries an all-integer fast path. After that comes a general
// path that also handles exponents and any number of digits.
std::optional<Decimal> Decimal::deTexto(std::string_view t, char separador)
{
    size_t i = 0;
    size_t fim = t.size();
    while (i < fim && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    while (fim > i && (t[fim - 1] == ' ' || t[fim - 1] == '\t'))
        --fim;
    bool negativo = false;
    if (i < fim && (t[i] == '+' || t[i] == '-')) {
        negativo = t[i] == '-';
        ++i;
    }
    {
        // Fast path: at most 18 digits and no exponent, summed as an integer.
        quint64 valor = 0;
        int quantos = 0;
        int casas = 0;
        size_t k = i;
        // The cap of 18 digits keeps valor below 10^18, so it cannot overflow. A nineteenth digit
        // leaves k short of fim and hands the text to the general path.
        while (k < fim && t[k] >= '0' && t[k] <= '9' && quantos < 18) {
            valor = valor * 10 + quint64(t[k++] - '0');
            ++quantos;
        }
        if (k < fim && t[k] == separador) {
            ++k;
            while (k < fim && t[k] >= '0' && t[k] <= '9' && quantos < 18) {
                valor = valor * 10 + quint64(t[k++] - '0');
                ++quantos;
                ++casas;
            }
        }
        // The fast path applies only when it consumed the whole text, with at least one digit.
        // Example: "12,50" with ',' gives 1250 at scale 2, and "-0" gives an unsigned zero.
        if (k == fim && quantos > 0) {
            if (valor == 0)
                return Decimal();
            Decimal r;
            r.m_mag = deInteiro(valor);
            r.m_escala = casas;
            r.m_negativo = negativo;
            return r;
        }
    }
    std::string digitos;
    int casas = 0;
    bool algumDigito = false;
    while (i < fim && t[i] >= '0' && t[i] <= '9') {
        digitos += t[i++];
        algumDigito = true;
    }
    if (i < fim && t[i] == separador) {
        ++i;
        while (i < fim && t[i] >= '0' && t[i] <= '9') {
            digitos += t[i++];
            ++casas;
            algumDigito = true;
        }
    }
    if (!algumDigito)
        return std::nullopt;
    long expoente = 0;
    if (i < fim && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegativo = false;
        if (i < fim && (t[i] == '+' || t[i] == '-')) {
            expNegativo = t[i] == '-';
            ++i;
        }
        bool algumExp = false;
        while (i < fim && t[i] >= '0' && t[i] <= '9') {
            // Stops accumulating once the exponent passes 4000 but keeps consuming digits. Such
            // exponents are refused later anyway, and long cannot overflow.
            if (expoente <= kMaiorExpoente * 10)
                expoente = expoente * 10 + (t[i] - '0');
            ++i;
            algumExp = true;
        }
        if (!algumExp)
            return std::nullopt;
        if (expNegativo)
            expoente = -expoente;
    }
    if (i != fim)
        return std::nullopt;
    // Leading zeros do not count toward the size of the number.
    const size_t primeiro = digitos.find_first_not_of('0');
    if (primeiro == std::string::npos)
        return Decimal();
    // The position of the decimal point relative to the first significant digit. Example:
    // "0,00123e2" has digits "000123", so 3 significant digits - 5 places + 2 = 0.
    const long inteiros = static_cast<long>(digitos.size() - primeiro) - casas + expoente;
    if (inteiros > kMaiorExpoente || inteiros < -kMaiorExpoente)
        return std::nullopt;

    Decimal r;
    r.m_mag = deDigitos(std::string_view(digitos).substr(primeiro));
    // A negative scale means the exponent moves the point right. Example: "1,5E3" has casas 1 and
    // expoente 3, so magnitude 15 x 10^2 = 1500 at scale 0.
    long escala = casas - expoente;
    if (escala < 0) {
        r.m_mag = escalada(r.m_mag, static_cast<int>(-escala));
        escala = 0;
    }
    r.m_escala = static_cast<int>(escala);
    r.m_negativo = negativo && !r.m_mag.isEmpty();
    return r;
}

// Rejects any non-ASCII character, in the text or as the separator, before the byte-level parser
// sees it.
std::optional<Decimal> Decimal::deTexto(QStringView texto, QChar separador)
{
    std::string ascii;
    ascii.reserve(static_cast<size_t>(texto.size()));
    for (QChar c : texto) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
        ascii += static_cast<char>(c.unicode());
    }
    if (separador.unicode() >= 0x80)
        return std::nullopt;
    return deTexto(std::string_view(ascii), static_cast<char>(separador.unicode()));
}

// Rounds first, then pads the fraction to exactly `casas` digits and guarantees at least one
// integer digit.
QString Decimal::formata(int casas, bool milhar) const
{
    const Decimal r = arredondado(casas);
    std::string d = digitos(r.m_mag);
    // The rounded value has at most `casas` places; pad to exactly `casas`.
    const int faltam = casas - r.m_escala;
    d.append(static_cast<size_t>(std::max(faltam, 0)), '0');
    // Example: 0.05 with casas 2 gives the digits "5", padded to "005", split into "0" and "05",
    // which is "0,05".
    if (static_cast<int>(d.size()) <= casas)
        d.insert(0, static_cast<size_t>(casas) + 1 - d.size(), '0');
    const std::string inteira = d.substr(0, d.size() - static_cast<size_t>(casas));
    const std::string fracao = d.substr(d.size() - static_cast<size_t>(casas));

    QString s;
    s.reserve(static_cast<int>(d.size()) + 8);
    if (r.m_negativo)
        s += QLatin1Char('-');
    // Puts a dot before every group of three counted from the right. Example: "1234567" gives
    // "1.234.567".
    for (size_t i = 0; i < inteira.size(); ++i) {
        if (milhar && i > 0 && (inteira.size() - i) % 3 == 0)
            s += QLatin1Char('.');
        s += QLatin1Char(inteira[i]);
    }
    if (casas > 0) {
        s += QLatin1Char(',');
        s += QLatin1String(fracao.data(), static_cast<qsizetype>(fracao.size()));
    }
    return s;
}

// Rounds to 15 significant digits and strips trailing zeros. It then picks a fixed or scientific
// layout from the number of integer digits.
QString Decimal::textoGeral() const
{
    if (ehZero())
        return QStringLiteral("0");
    constexpr int kPrecisao = 15;
    std::string d = digitos(m_mag);
    // Position of the decimal point relative to the first digit.
    int expoente = static_cast<int>(d.size()) - m_escala;
    if (static_cast<int>(d.size()) > kPrecisao) {
        // Rounds half up on the sixteenth digit. A run of 9s carries leftward.
        const bool sobe = d[kPrecisao] >= '5';
        d.resize(kPrecisao);
        if (sobe) {
            int i = kPrecisao - 1;
            while (i >= 0 && d[static_cast<size_t>(i)] == '9')
                d[static_cast<size_t>(i--)] = '0';
            // All fifteen digits were 9, so the result is "1" followed by zeros and the number
            // gains one integer digit.
            if (i < 0) {
                d.insert(0, 1, '1');
                d.pop_back();
                ++expoente;
            } else {
                ++d[static_cast<size_t>(i)];
            }
        }
    }
    while (d.size() > 1 && d.back() == '0')
        d.pop_back();

    QString s;
    if (m_negativo)
        s += QLatin1Char('-');
    // Example: 0.000001 has expoente -5, so it prints "1E-6", while 0.00001 (expoente -4) stays
    // fixed.
    if (expoente > kPrecisao || expoente < -4) {
        s += QLatin1Char(d[0]);
        if (d.size() > 1) {
            s += QLatin1Char(',');
            s += QLatin1String(d.data() + 1, static_cast<qsizetype>(d.size() - 1));
        }
        s += QLatin1Char('E') + QString::number(expoente - 1);
    } else if (expoente <= 0) {
        // Example: expoente -2 with digits "15" gives "0,0015".
        s += QLatin1String("0,") + QString(-expoente, QLatin1Char('0'))
             + QLatin1String(d.data(), static_cast<qsizetype>(d.size()));
    } else if (static_cast<int>(d.size()) <= expoente) {
        // Restores the integer zeros that the trailing-zero strip removed. Example: 1500 has
        // digits "15" and expoente 4, giving "1500".
        s += QLatin1String(d.data(), static_cast<qsizetype>(d.size()))
             + QString(expoente - static_cast<int>(d.size()), QLatin1Char('0'));
    } else {
        s += QLatin1String(d.data(), expoente) + QLatin1Char(',')
             + QLatin1String(d.data() + expoente, static_cast<qsizetype>(d.size()) - expoente);
    }
    return s;
}

// Counts the trailing decimal zeros of the multiplier. When it is exactly a power of ten, the
// division is done exactly in decimal before converting to double.
double TruncaFloat(int multiplicador, double valor)
{
    if (multiplicador == 0)
        return 0.0;
    // Example: 0.29 x 100 is exactly 29.00, which truncates to 29, so the result is 0.29 rather
    // than a value computed from 28.999… as a double.
    const Decimal inteiro = (Decimal::deDouble(valor) * Decimal(multiplicador)).truncado(0);
    int potencia = 0;
    for (long long m = multiplicador; m % 10 == 0 && m != 0; m /= 10)
        ++potencia;
    long long m = multiplicador;
    for (int i = 0; i < potencia; ++i)
        m /= 10;
    if (m == 1)
        return inteiro.divididoPorPotenciaDeDez(potencia).paraDouble();
    // Other multipliers divide the truncated integer as a double.
    return inteiro.paraDouble() / multiplicador;
}

// Any text that deTexto refuses, including the empty text, becomes 0.0.
double RetornaConverteValorValido(const QString &texto)
{
    const std::optional<Decimal> d = Decimal::deTexto(QStringView(texto), QLatin1Char(','));
    return d ? d->paraDouble() : 0.0;
}

} // namespace quorvel

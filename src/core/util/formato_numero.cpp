/*
 * Formats and reads doubles as text with comma decimals and dot thousands. decompoe turns |valor|
 * into 15 significant digits and an exponent via printf, and arredonda rounds that digit string
 * half away from zero to a fixed number of places. FormatFloat splits a pattern into up to three
 * ';'-separated sections (positive, negative, zero). analisa parses one section into a Secao of
 * placeholders, literals, grouping and exponent settings, and aplica renders the value with it.
 * FloatToStr gives a general 15-digit notation, and two parsers accept user or imported text.
 */
#include "util/formato_numero.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace quorvel {

namespace {

// The decimal digits of |valor| with 15 significant digits: "d1d2...d15" and
// the decimal exponent of d1 (valor = 0.d1d2... x 10^(expoente+1)).
struct Decimal
{
    // Always exactly 15 digits for non-zero values, as printed by "%.14e", trailing zeros
    // included.
    QByteArray digitos; // no leading zeros unless the value is zero
    int expoente = 0;   // position of the first digit: 10^expoente
    bool zero = true;
};

Decimal decompoe(double valor)
{
    Decimal d;
    valor = std::fabs(valor);
    if (valor == 0.0) {
        d.digitos = "0";
        return d;
    }
    char buf[64];
    // "%.14e" rounds to 15 significant digits. Example: 1234.5 becomes "1.23450000000000e+03", so
    // the digits are "123450000000000" and expoente is 3.
    std::snprintf(buf, sizeof buf, "%.14e", valor);
    // buf: "d.ddddddddddddddde+XX"
    const QByteArray s(buf);
    const int e = s.indexOf('e');
    d.digitos = s.left(1) + s.mid(2, e - 2);
    d.expoente = s.mid(e + 1).toInt();
    d.zero = false;
    return d;
}

// Rounds `d` half away from zero so that it keeps `decimais` digits after the
// decimal point. Returns the digits of the integer part (at least "0") and
// of the fraction (exactly `decimais` digits).
void arredonda(const Decimal &d, int decimais, QByteArray &inteira, QByteArray &fracao)
{
    if (d.zero) {
        inteira = "0";
        fracao = QByteArray(decimais, '0');
        return;
    }
    // Place the digits in a buffer covering 10^max(expoente,0) .. 10^-decimais.
    const int altoExp = std::max(d.expoente, 0);
    // Example: expoente 3 with decimais 2 keeps the places 10^3 down to 10^-2, which is six
    // digits. Places above the first digit and below the last stored digit stay '0'.
    const int tamanho = altoExp + 1 + decimais; // digits kept
    // Index 0 stays '0' unless rounding carries out of the top digit, as in 999.5 to zero places,
    // which gives 1000.
    QByteArray buf(tamanho + 1, '0');           // one extra for carry at the front
    int arredondar = 0;
    for (int i = 0; i < d.digitos.size(); ++i) {
        const int exp = d.expoente - i;          // exponent of this digit
        const int pos = 1 + (altoExp - exp);      // index in buf
        // Only the first discarded digit decides rounding, and it rounds away from zero on the
        // magnitude. A first digit more than one place below the last kept place yields all zeros.
        if (exp < -decimais) {
            if (exp == -decimais - 1 && d.digitos.at(i) >= '5')
                arredondar = 1;
            break;
        }
        buf[pos] = d.digitos.at(i);
    }
    if (arredondar) {
        int i = buf.size() - 1;
        while (i >= 0) {
            if (buf[i] == '9') {
                buf[i] = '0';
                --i;
            } else {
                buf[i] = char(buf[i] + 1);
                break;
            }
        }
    }
    // Strips leading zeros of the integer part but always keeps one digit.
    inteira = buf.left(buf.size() - decimais);
    fracao = buf.right(decimais);
    int nz = 0;
    while (nz < inteira.size() - 1 && inteira.at(nz) == '0')
        ++nz;
    inteira = inteira.mid(nz);
}

struct Secao
{
    QString prefixo;
    QString sufixo;
    // The number of integer '0' placeholders. Once a '0' appears, every later integer '#' also
    // counts, so "0##" needs three digits.
    int minInteiros = 0;
    int minDecimais = 0;
    int maxDecimais = 0;
    bool milhares = false;
    bool temDigitos = false;
    bool cientifico = false;
    bool expoenteSempreComSinal = false; // E+ vs E-
    QChar letraExpoente = QLatin1Char('E');
    int digitosExpoente = 0;
};

// Splits on ';' except inside single or double quotes. The quotes stay in each section for
// analisa. A pattern with no ';' gives one section.
QStringList divideSecoes(const QString &formato)
{
    QStringList secoes;
    QString atual;
    QChar aspas;
    for (QChar c : formato) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            atual += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            aspas = c;
            atual += c;
        } else if (c == QLatin1Char(';')) {
            secoes << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    secoes << atual;
    return secoes;
}

// Scans one section. Literals before the first placeholder form the prefix. Literals after it wait
// in literaisPendentes and land in the suffix, so literals between placeholders are moved after
// the number.
Secao analisa(const QString &texto)
{
    Secao s;
    bool depoisDoPonto = false;
    bool emDigitos = false; // some placeholder seen
    bool zeroNaInteira = false;
    QString literaisPendentes; // literals after the last placeholder seen so far
    const int n = texto.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // An unmatched quote runs to the end of the section.
            const int fim = texto.indexOf(c, i + 1);
            const QString lit = texto.mid(i + 1, (fim < 0 ? n : fim) - i - 1);
            if (emDigitos)
                literaisPendentes += lit;
            else
                s.prefixo += lit;
            i = fim < 0 ? n : fim;
            continue;
        }
        // Scientific only when E is followed by a sign and at least one '0', and a placeholder
        // came before it. Afterwards any '0', '#', '.' or ',' is treated as a literal.
        if (!s.cientifico && (c == QLatin1Char('E') || c == QLatin1Char('e')) && emDigitos && i + 1 < n
            && (texto.at(i + 1) == QLatin1Char('+') || texto.at(i + 1) == QLatin1Char('-'))) {
            int j = i + 2;
            int zeros = 0;
            while (j < n && texto.at(j) == QLatin1Char('0')) {
                ++zeros;
                ++j;
            }
            if (zeros > 0) {
                s.cientifico = true;
                s.letraExpoente = c;
                s.expoenteSempreComSinal = texto.at(i + 1) == QLatin1Char('+');
                s.digitosExpoente = zeros;
                s.sufixo += literaisPendentes;
                literaisPendentes.clear();
                i = j - 1;
                continue;
            }
        }
        if (!s.cientifico && (c == QLatin1Char('0') || c == QLatin1Char('#'))) {
            // Literals between placeholders go after the number.
            s.sufixo += literaisPendentes;
            literaisPendentes.clear();
            emDigitos = true;
            s.temDigitos = true;
            if (depoisDoPonto) {
                ++s.maxDecimais;
                if (c == QLatin1Char('0'))
                    s.minDecimais = s.maxDecimais;
            } else if (c == QLatin1Char('0') || zeroNaInteira) {
                zeroNaInteira = true;
                ++s.minInteiros;
            }
            continue;
        }
        // A final '.' with no placeholder before it is kept as a literal.
        if (!s.cientifico && c == QLatin1Char('.') && !depoisDoPonto && (emDigitos || i + 1 < n)) {
            s.sufixo += literaisPendentes;
            literaisPendentes.clear();
            depoisDoPonto = true;
            emDigitos = true;
            s.temDigitos = true;
            continue;
        }
        // A comma anywhere before the decimal point turns on grouping. After the point it is a
        // literal.
        if (!s.cientifico && c == QLatin1Char(',') && !depoisDoPonto) {
            s.milhares = true;
            continue;
        }
        if (emDigitos)
            literaisPendentes += c;
        else
            s.prefixo += c;
    }
    s.sufixo += literaisPendentes;
    return s;
}

// Inserts a dot every three digits from the right. Example: "1234567" gives "1.234.567".
QString agrupa(const QByteArray &inteira, bool milhares)
{
    QString r = QString::fromLatin1(inteira);
    if (!milhares)
        return r;
    for (int i = r.size() - 3; i > 0; i -= 3)
        r.insert(i, QLatin1Char('.'));
    return r;
}

// Formats |valor| with section `s`; `zeroAposArredondar` tells whether the
// result shows only zeros.
QString aplica(const Secao &s, double valor, bool *zeroAposArredondar)
{
    const Decimal d = decompoe(valor);
    // With no placeholders only the literals are shown, and the zero flag reports whether the
    // value itself is zero.
    if (!s.temDigitos) {
        *zeroAposArredondar = d.zero;
        return s.prefixo + s.sufixo;
    }
    if (s.cientifico) {
        // One significant digit block: minInteiros (at least 1) integer digits.
        const int intDigitos = std::max(1, s.minInteiros);
        // Makes the mantissa occupy intDigitos integer digits and shifts the exponent to match.
        // Example: 12345 with "0.00E+00" gives mantissa 1,23 and exp 4, which is "1,23E+04".
        int exp = d.zero ? 0 : d.expoente - (intDigitos - 1);
        Decimal m = d;
        m.expoente = d.zero ? 0 : intDigitos - 1;
        QByteArray inteira, fracao;
        arredonda(m, s.maxDecimais, inteira, fracao);
        if (inteira.size() > intDigitos) { // 9.99 -> 10.0: renormalise
            m.expoente += 1;
            Decimal m2 = m;
            m2.expoente = intDigitos - 1;
            exp += 1;
            arredonda(m2, s.maxDecimais, inteira, fracao);
        }
        // Drops trailing zeros of the optional '#' decimals, keeping minDecimais digits.
        while (fracao.size() > s.minDecimais && fracao.endsWith('0'))
            fracao.chop(1);
        *zeroAposArredondar = inteira.count('0') == inteira.size() && fracao.count('0') == fracao.size();
        QString r = s.prefixo + QString::fromLatin1(inteira);
        if (!fracao.isEmpty())
            r += QLatin1Char(',') + QString::fromLatin1(fracao);
        r += s.letraExpoente;
        if (exp < 0)
            r += QLatin1Char('-');
        else if (s.expoenteSempreComSinal)
            r += QLatin1Char('+');
        r += QString::number(std::abs(exp)).rightJustified(s.digitosExpoente, QLatin1Char('0'));
        return r + s.sufixo;
    }
    QByteArray inteira, fracao;
    arredonda(d, s.maxDecimais, inteira, fracao);
    while (fracao.size() > s.minDecimais && fracao.endsWith('0'))
        fracao.chop(1);
    *zeroAposArredondar = inteira == "0" && fracao.count('0') == fracao.size();
    // An integer part of zero is cleared so that "#.##" shows ",5". A '0' placeholder brings it
    // back through minInteiros: "0.00" gives "0,50".
    if (inteira == "0")
        inteira.clear();
    if (inteira.size() < s.minInteiros)
        inteira = QByteArray(s.minInteiros - inteira.size(), '0') + inteira;
    QString r = s.prefixo + agrupa(inteira, s.milhares);
    if (!fracao.isEmpty())
        r += QLatin1Char(',') + QString::fromLatin1(fracao);
    return r + s.sufixo;
}

} // namespace

// Produces the texts "NAN", "INF" and "-INF" for special values, and uses the general notation for
// an empty pattern.
QString FormatFloat(const QString &formato, double valor)
{
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    if (std::isinf(valor))
        return valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (formato.isEmpty())
        return FloatToStr(valor);

    const QStringList secoes = divideSecoes(formato);
    const bool temNegativa = secoes.size() > 1 && !secoes.at(1).isEmpty();
    const bool temZero = secoes.size() > 2 && !secoes.at(2).isEmpty();
    const bool negativo = valor < 0;

    bool zero = false;
    QString texto;
    // A non-empty negative section formats the absolute value with no added minus sign. Any
    // literal in that section supplies the sign or brackets.
    if (negativo && temNegativa) {
        texto = aplica(analisa(secoes.at(1)), valor, &zero);
    } else {
        texto = aplica(analisa(secoes.at(0)), valor, &zero);
        // Otherwise a minus sign is added unless rounding left only zeros, so -0.001 with "0.00"
        // gives "0,00".
        if (negativo && !zero)
            texto.prepend(QLatin1Char('-'));
    }
    // A non-empty zero section replaces any result that showed only zeros, including small
    // non-zero values.
    if (zero && temZero)
        texto = aplica(analisa(secoes.at(2)), 0.0, &zero);
    return texto;
}

QString FloatToStr(double valor)
{
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    if (std::isinf(valor))
        return valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Uses the same 15 significant digits, minus trailing zeros. Scientific notation is used when
    // the first digit sits at 10^15 or above, or below 10^-5.
    const Decimal d = decompoe(valor);
    if (d.zero)
        return QStringLiteral("0");
    QByteArray digitos = d.digitos;
    while (digitos.size() > 1 && digitos.endsWith('0'))
        digitos.chop(1);
    QString r = valor < 0 ? QStringLiteral("-") : QString();
    if (d.expoente >= 15 || d.expoente < -5) {
        r += QLatin1Char(digitos.at(0));
        if (digitos.size() > 1)
            r += QLatin1Char(',') + QString::fromLatin1(digitos.mid(1));
        r += QLatin1Char('E') + QString::number(d.expoente);
        return r;
    }
    if (d.expoente < 0) {
        // Example: 0.00015 has expoente -4, so three zeros after "0," and then "15" give
        // "0,00015".
        r += QStringLiteral("0,") + QString(-d.expoente - 1, QLatin1Char('0')) + QString::fromLatin1(digitos);
        return r;
    }
    const int nInt = d.expoente + 1;
    if (digitos.size() <= nInt)
        return r + QString::fromLatin1(digitos) + QString(nInt - digitos.size(), QLatin1Char('0'));
    return r + QString::fromLatin1(digitos.left(nInt)) + QLatin1Char(',')
           + QString::fromLatin1(digitos.mid(nInt));
}

// Tries three shapes in order: dotted thousands with optional comma decimals, then a comma
// decimal, then a dot decimal. Example: "1.234,5" becomes "1234.5", "1.234" reads as 1234, and
// "1.5" reads as 1.5.
double LeNumeroBrasileiro(const QString &texto, bool *ok)
{
    static const QRegularExpression milhares(
        QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"));
    static const QRegularExpression virgula(QStringLiteral("^[+-]?(\\d+,?\\d*|,\\d+)$"));
    static const QRegularExpression ponto(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = texto.trimmed();
    QString normal;
    if (milhares.match(t).hasMatch()) {
        normal = t;
        normal.remove(QLatin1Char('.'));
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (virgula.match(t).hasMatch()) {
        normal = t;
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (ponto.match(t).hasMatch()) {
        normal = t;
    }
    bool certo = false;
    // Text that matches none of the shapes stays empty, so it gives 0 with ok false.
    double v = normal.isEmpty() ? 0.0 : normal.toDouble(&certo);
    if (!certo)
        v = 0.0;
    if (ok)
        *ok = certo;
    return v;
}

// Accepts one '.' or ',' as the decimal separator with no thousands grouping, so "1,234" reads as
// 1.234. Non-finite results are refused and give 0 with ok false.
double LeNumeroImportado(const QString &texto, bool *ok)
{
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = texto.trimmed();
    bool certo = false;
    double v = 0.0;
    if (numero.match(t).hasMatch()) {
        QString normal = t;
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
        v = normal.toDouble(&certo);
        if (!certo || !std::isfinite(v)) {
            certo = false;
            v = 0.0;
        }
    }
    if (ok)
        *ok = certo;
    return v;
}

} // namespace quorvel

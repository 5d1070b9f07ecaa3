/*
 * Turns raw spreadsheet cell values into the texts the program shows. A number format is
 * classified as date, time or number. A double becomes a comma-decimal text of 15 significant
 * digits, a serial day count becomes "dd/MM/yyyy" with an optional time, and an ISO date or time
 * text is rewritten the same way. The functions share no state. The type from
 * RetornaTipoFormatoNumero is what RetornaTextoDataPlanilha takes to tell a bare time from a date.
 */
#include "stock/planilha_texto.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdio>

namespace quorvel {

namespace {

bool formatoEmbutidoDeData(int id)
{
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

bool formatoEmbutidoDeHora(int id)
{
    return (id >= 18 && id <= 21) || (id >= 45 && id <= 47);
}

// Looks at the first section of a format code (the one for positive numbers).
TipoFormatoNumero classificaCodigo(const QString &codigo)
{
    bool data = false;
    bool hora = false;
    bool mes = false;
    const int n = int(codigo.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = codigo.at(i).toLower();
        // Only the first section is classified; the sections after the first ';' are ignored.
        if (c == u';')
            break;
        // Quoted literal text is skipped whole, so letters inside it do not count.
        if (c == u'"') {
            while (++i < n && codigo.at(i) != u'"') {
            }
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;  // the next character is shown as it is, or is padding
            continue;
        }
        if (c == u'[') {
            const int fim = int(codigo.indexOf(u']', i));
            const QString dentro = codigo.mid(i + 1, fim < 0 ? -1 : fim - i - 1).toLower();
            // Elapsed time ([h], [mm], [ss]) is a time; colours, locales and
            // conditions are not.
            if (!dentro.isEmpty()
                && (dentro.count(u'h') == dentro.size() || dentro.count(u'm') == dentro.size()
                    || dentro.count(u's') == dentro.size()))
                hora = true;
            if (fim < 0)
                break;
            i = fim;
            continue;
        }
        if (c == u'd' || c == u'y')
            data = true;
        else if (c == u'h' || c == u's')
            hora = true;
        else if (c == u'm')
            mes = true;
    }
    // A lone m is a month unless an h or s appears, since then it reads as minutes: "mmm-yy" is a
    // date, "mm:ss" a time, and "[h]:mm" a time through its bracket.
    if (data || (mes && !hora))
        return TipoFormatoNumero::Data;
    if (hora)
        return TipoFormatoNumero::Hora;
    return TipoFormatoNumero::Numero;
}

QString doisDigitos(qint64 v)
{
    return QString::number(v).rightJustified(2, u'0');
}

QString textoHora(qint64 segundosDoDia)
{
    // Hours are not wrapped at 24. For 45296 seconds the parts are 12, 754 % 60 = 34 and 56,
    // giving "12:34:56".
    return doisDigitos(segundosDoDia / 3600) + u':' + doisDigitos(segundosDoDia / 60 % 60) + u':'
           + doisDigitos(segundosDoDia % 60);
}

} // namespace

TipoFormatoNumero RetornaTipoFormatoNumero(int id, const QString &codigo)
{
    if (!codigo.isEmpty()) {
        if (codigo.compare(u"General", Qt::CaseInsensitive) == 0)
            return TipoFormatoNumero::Numero;
        return classificaCodigo(codigo);
    }
    // Without a format code only the built-in id ranges decide; any other id is a plain number.
    if (formatoEmbutidoDeData(id))
        return TipoFormatoNumero::Data;
    if (formatoEmbutidoDeHora(id))
        return TipoFormatoNumero::Hora;
    return TipoFormatoNumero::Numero;
}

QString RetornaTextoNumeroPlanilha(double valor)
{
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    if (std::isinf(valor))
        return valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (valor == 0)
        return QStringLiteral("0");

    // 15 significant digits, rounded: "d.dddddddddddddde+XX".
    char buf[40];
    // %.14e gives one digit before the point and 14 after, which is 15 significant digits,
    // rounded; trailing zeros are then dropped.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));
    const QString e = QString::fromLatin1(buf);
    const int posE = int(e.indexOf(u'e'));
    QString digitos = e.left(posE).remove(u'.');
    const int expoente = e.mid(posE + 1).toInt();
    while (digitos.size() > 1 && digitos.endsWith(u'0'))
        digitos.chop(1);

    QString r = valor < 0 ? QStringLiteral("-") : QString();
    // Example: 1234.5 gives digits "12345" with exponent 3, so "1234" and "5" make "1234,5".
    // 0.00125 gives "125" with exponent -3, so "0,00125". 1e20 and 1.5e-7 take the scientific
    // form, as "1E20" and "1,5E-7".
    if (expoente >= 15 || expoente < -5) {
        r += digitos.at(0);
        if (digitos.size() > 1)
            r += u',' + digitos.mid(1);
        r += u'E' + QString::number(expoente);
    } else if (expoente >= 0) {
        // Padding with zeros restores the places of dropped trailing zeros: 1e14 has digits "1"
        // and exponent 14, giving "100000000000000".
        const QString inteira = digitos.left(expoente + 1).leftJustified(expoente + 1, u'0');
        const QString fracao = digitos.mid(expoente + 1);
        r += inteira;
        if (!fracao.isEmpty())
            r += u',' + fracao;
    } else {
        r += QStringLiteral("0,") + QString(-expoente - 1, u'0') + digitos;
    }
    return r;
}

std::optional<QString> RetornaTextoDataPlanilha(double serial, bool data1904, TipoFormatoNumero tipo)
{
    // Up to 31/12/9999 23:59:59.
    if (!(serial >= 0) || serial >= 2958466.0)
        return std::nullopt;
    // Rounds to the nearest second, then splits into days and the seconds of the day. Example:
    // serial 1.75 is 151200 seconds, which is day 1 and 64800 seconds, so the time part is
    // "18:00:00".
    const qint64 segundos = std::llround(serial * 86400.0);
    const qint64 dias = segundos / 86400;
    const qint64 resto = segundos % 86400;
    if (tipo == TipoFormatoNumero::Hora && dias == 0)
        return textoHora(resto);

    QString data;
    if (data1904) {
        data = QDate(1904, 1, 1).addDays(dias).toString(QStringLiteral("dd/MM/yyyy"));
    } else if (dias == 60) {
        // The 1900 system counts a 29 February 1900 that never was.
        data = QStringLiteral("29/02/1900");
    } else {
        // Days up to 59 count from the later base, so serial 1 is the first day of 1900. Days
        // after 60 count from one day earlier, which skips the fictitious day.
        const QDate base = dias > 60 ? QDate(1899, 12, 30) : QDate(1899, 12, 31);
        data = base.addDays(dias).toString(QStringLiteral("dd/MM/yyyy"));
    }
    // An out-of-range QDate gives an empty text, reported as no date.
    if (data.isEmpty())
        return std::nullopt;
    if (resto != 0)
        data += u' ' + textoHora(resto);
    return data;
}

std::optional<QString> RetornaTextoDataIso(const QString &iso)
{
    const QString t = iso.trimmed();
    const auto hora = [](const QString &h) -> std::optional<qint64> {
        // hh:mm[:ss[.fff]]
        QTime tm = QTime::fromString(h.left(8), QStringLiteral("hh:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(h.left(5), QStringLiteral("hh:mm"));
        if (!tm.isValid())
            return std::nullopt;
        return qint64(tm.msecsSinceStartOfDay() / 1000);
    };
    if (t.size() >= 10 && t.at(4) == u'-') {
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return std::nullopt;
        QString r = d.toString(QStringLiteral("dd/MM/yyyy"));
        // A time after "T" or a space is added unless it is midnight. Any other text after the
        // date, or a separator with nothing after it, refuses the whole value.
        if (t.size() > 11 && (t.at(10) == u'T' || t.at(10) == u' ')) {
            const auto s = hora(t.mid(11));
            if (!s)
                return std::nullopt;
            if (*s != 0)
                r += u' ' + textoHora(*s);
        } else if (t.size() != 10) {
            return std::nullopt;
        }
        return r;
    }
    if (t.size() >= 5 && t.at(2) == u':') {
        const auto s = hora(t);
        if (s)
            return textoHora(*s);
    }
    return std::nullopt;
}

} // namespace quorvel

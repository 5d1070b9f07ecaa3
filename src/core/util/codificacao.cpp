#include "util/codificacao.h"

#include <cstring>

namespace quorvel {

namespace {

// Code points of the bytes 0x80 to 0x9F. The undefined bytes keep their own
// value (a C1 control), as the Windows conversion functions do.
constexpr char16_t kFaixa80a9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte for a code point, or -1.
int byteWindows1252(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kFaixa80a9F[i] == u)
            return 0x80 + i;
    return -1;
}

} // namespace

QString decodificaWindows1252(const QByteArray &bytes)
{
    // Every byte outside 0x80-0x9F is its own code point (Qt's Latin-1
    // conversion does those in bulk); the few in that range are mapped after.
    QString r = QString::fromLatin1(QByteArrayView(bytes));
    char16_t *saida = reinterpret_cast<char16_t *>(r.data());
    const unsigned char *entrada = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    const auto corrige = [&](qsizetype i) {
        const unsigned char b = entrada[i];
        if (b >= 0x80 && b <= 0x9F)
            saida[i] = kFaixa80a9F[b - 0x80];
    };
    qsizetype i = 0;
    // Eight bytes at a time: a group with no byte of 0x80 or above (most of
    // a text) has nothing to map.
    for (; i + 8 <= n; i += 8) {
        quint64 grupo;
        std::memcpy(&grupo, entrada + i, sizeof grupo);
        if ((grupo & 0x8080808080808080ULL) == 0)
            continue;
        for (qsizetype k = i; k < i + 8; ++k)
            corrige(k);
    }
    for (; i < n; ++i)
        corrige(i);
    return r;
}

QByteArray codificaWindows1252(const QString &texto, bool *tudoRepresentavel)
{
    QByteArray r(texto.size(), Qt::Uninitialized);
    bool todos = true;
    qsizetype n = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        int b = byteWindows1252(c.unicode());
        if (b < 0) {
            todos = false;
            b = '?';
            // A surrogate pair is one character: one '?' for both halves.
            if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
                ++i;
        }
        r[n++] = static_cast<char>(b);
    }
    r.truncate(n);
    if (tudoRepresentavel)
        *tudoRepresentavel = todos;
    return r;
}

bool representavelEmWindows1252(const QString &texto)
{
    for (QChar c : texto)
        if (byteWindows1252(c.unicode()) < 0)
            return false;
    return true;
}

bool ehUtf8Valido(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int seguintes;
        unsigned char min2 = 0x80, max2 = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            seguintes = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            seguintes = 2;
            if (b == 0xE0)
                min2 = 0xA0; // overlong
            else if (b == 0xED)
                max2 = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            seguintes = 3;
            if (b == 0xF0)
                min2 = 0x90; // overlong
            else if (b == 0xF4)
                max2 = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (i + seguintes >= n) // truncated sequence
            return false;
        if (p[i + 1] < min2 || p[i + 1] > max2)
            return false;
        for (int k = 2; k <= seguintes; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += seguintes + 1;
    }
    return true;
}

QString decodificaTexto(const QByteArray &bytes)
{
    QByteArray corpo = bytes;
    if (corpo.startsWith("\xEF\xBB\xBF"))
        corpo.remove(0, 3);
    if (ehUtf8Valido(corpo))
        return QString::fromUtf8(corpo);
    return decodificaWindows1252(corpo);
}

QStringList divideLinhas(QStringView texto)
{
    QStringList linhas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        linhas << texto.mid(inicio, i - inicio).toString();
        if (c == QLatin1Char('\r') && i + 1 < n && texto.at(i + 1) == QLatin1Char('\n'))
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        linhas << texto.mid(inicio).toString();
    return linhas;
}

QByteArray codificaLinhasWindows1252(const QStringList &linhas, bool *tudoRepresentavel)
{
    QByteArray r;
    qsizetype total = 0;
    for (const QString &l : linhas)
        total += l.size() + 2;
    r.reserve(total);
    bool todos = true;
    for (const QString &l : linhas) {
        bool esta = true;
        r += codificaWindows1252(l, &esta);
        r += "\r\n";
        todos = todos && esta;
    }
    if (tudoRepresentavel)
        *tudoRepresentavel = todos;
    return r;
}

} // namespace quorvel

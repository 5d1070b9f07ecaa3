#include "media/escrita_xml.h"

#include "util/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace quorvel {

namespace {

// A code point XML 1.0 can carry.
inline bool permitidoEmXml(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// A code point written as its own ISO-8859-1 byte (everything else that is
// permitted becomes a character reference).
inline bool byteDireto(char32_t c)
{
    return (c >= 0x20 && c < 0x7F) || c == 0x09 || c == 0x0A || (c >= 0xA0 && c <= 0xFF);
}

// Walks the code points of a UTF-16 text; unpaired surrogates come out as
// themselves (and are then refused by permitidoEmXml).
template<typename F>
void paraCadaCodigo(QStringView texto, F &&f)
{
    const char16_t *p = texto.utf16();
    const char16_t *fim = p + texto.size();
    while (p < fim) {
        char32_t c = *p++;
        if (c >= 0xD800 && c <= 0xDBFF && p < fim && *p >= 0xDC00 && *p <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p) - 0xDC00);
            ++p;
        }
        f(c);
    }
}

// Room for `n` more bytes at the end of `saida`, handed out as a pointer; the
// bytes not used are given back by devolve(). The capacity grows
// geometrically, so appending piece by piece stays linear.
char *reserva(QByteArray &saida, qsizetype n)
{
    const qsizetype tamanho = saida.size();
    if (saida.capacity() - tamanho < n)
        saida.reserve(std::max(tamanho + n, tamanho + tamanho / 2 + 256));
    saida.resize(tamanho + n);
    return saida.data() + tamanho;
}

void devolve(QByteArray &saida, const char *fim)
{
    saida.resize(fim - saida.constData());
}

char *escreveReferencia(char *p, char32_t c)
{
    *p++ = '&';
    *p++ = '#';
    p = std::to_chars(p, p + 8, static_cast<unsigned>(c)).ptr;
    *p++ = ';';
    return p;
}

char *copia(char *p, const char *texto, size_t n)
{
    std::memcpy(p, texto, n);
    return p + n;
}

} // namespace

void AcrescentaTextoXml(QByteArray &saida, QStringView texto)
{
    // At most 8 bytes per UTF-16 unit ("&#65535;").
    char *p = reserva(saida, texto.size() * 8);
    paraCadaCodigo(texto, [&p](char32_t c) {
        switch (c) {
        case '&': p = copia(p, "&amp;", 5); return;
        case '<': p = copia(p, "&lt;", 4); return;
        case '>': p = copia(p, "&gt;", 4); return;
        case '"': p = copia(p, "&quot;", 6); return;
        case '\'': p = copia(p, "&apos;", 6); return;
        default: break;
        }
        if (byteDireto(c))
            *p++ = char(c);
        else if (permitidoEmXml(c))
            p = escreveReferencia(p, c);
    });
    devolve(saida, p);
}

void AcrescentaCDataXml(QByteArray &saida, QStringView texto)
{
    char *p = reserva(saida, MaximoCDataXml(texto.size()));
    devolve(saida, EscreveCDataXml(p, texto));
}

char *EscreveCDataXml(char *p, QStringView texto)
{
    char *const inicio = p;
    bool aberta = false;
    int colchetes = 0; // "]" at the end of the open section
    const auto escreveCodigo = [&](char32_t c) {
        if (byteDireto(c)) {
            if (!aberta) {
                p = copia(p, "<![CDATA[", 9);
                aberta = true;
                colchetes = 0;
            } else if (c == '>' && colchetes >= 2) {
                // "]]>" would end the section: close it between "]]" and ">".
                p = copia(p, "]]><![CDATA[", 12);
                colchetes = 0;
            }
            *p++ = char(c);
            colchetes = c == ']' ? colchetes + 1 : 0;
        } else if (permitidoEmXml(c)) {
            if (aberta) {
                p = copia(p, "]]>", 3);
                aberta = false;
            }
            p = escreveReferencia(p, c);
        }
    };
    const char16_t *u = texto.utf16();
    const char16_t *const fim = u + texto.size();
    while (u < fim) {
        if (aberta) {
            // Within an open section a run of ordinary characters (neither
            // "]" nor ">") is copied as it stands.
            const char16_t *r = u;
            while (r < fim) {
                const char16_t c = *r;
                if (!((c >= 0x20 && c < 0x7F && c != ']' && c != '>') || (c >= 0xA0 && c <= 0xFF)))
                    break;
                *p++ = char(c);
                ++r;
            }
            if (r != u) {
                colchetes = 0;
                u = r;
                continue;
            }
        }
        char32_t c = *u++;
        if (c >= 0xD800 && c <= 0xDBFF && u < fim && *u >= 0xDC00 && *u <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*u) - 0xDC00);
            ++u;
        }
        escreveCodigo(c);
    }
    if (aberta)
        p = copia(p, "]]>", 3);
    else if (p == inicio)
        p = copia(p, "<![CDATA[]]>", 12);
    return p;
}

namespace {

// The "0.00##" picture on the 15-significant-digit decimal form of `valor`
// (the same digits FormatFloat works on). Returns the length written to `buf`
// (at least 400 bytes: the largest double has 309 integer digits).
int formataNumero(double valor, char *buf)
{
    char *q = buf;
    // Fast path: below 10^7 the 15-digit decimal form differs from the value
    // by less than 0,0005 ten-thousandths, so unless the value lies near a
    // half ten-thousandth both round to the same ten-thousandths count.
    if (std::fabs(valor) < 1e7) {
        const double escalado = valor * 10000.0;
        const double inteiro = std::nearbyint(escalado);
        if (std::fabs(escalado - inteiro) < 0.4) {
            long long n = static_cast<long long>(inteiro);
            if (n < 0) {
                *q++ = '-';
                n = -n;
            }
            q = std::to_chars(q, q + 24, n / 10000).ptr;
            *q++ = ',';
            int fracao = int(n % 10000);
            q[0] = char('0' + fracao / 1000);
            q[1] = char('0' + fracao / 100 % 10);
            q[2] = char('0' + fracao / 10 % 10);
            q[3] = char('0' + fracao % 10);
            int casas = 4;
            while (casas > 2 && q[casas - 1] == '0')
                --casas;
            return int(q + casas - buf);
        }
    }
    if (!std::isfinite(valor)) {
        // Not a value a field can hold; written as zero rather than garbage.
        std::memcpy(buf, "0,00", 4);
        return 4;
    }
    const bool negativo = std::signbit(valor);
    valor = std::fabs(valor);

    // Digits d1..d15 and the exponent of d1.
    char digitos[15];
    int expoente = 0;
    bool zero = valor == 0.0;
    if (!zero) {
        char sci[40];
        const auto r = std::to_chars(sci, sci + sizeof sci, valor, std::chars_format::scientific, 14);
        // "d.dddddddddddddde+XX"
        digitos[0] = sci[0];
        std::memcpy(digitos + 1, sci + 2, 14);
        const char *e = sci + 16; // 'e'
        std::from_chars(e[1] == '+' ? e + 2 : e + 1, r.ptr, expoente);
    }

    // Fixed digits from 10^max(expoente,0) down to 10^-4, plus a carry slot.
    constexpr int decimais = 4;
    const int altoExp = zero ? 0 : std::max(expoente, 0);
    const int tamanho = altoExp + 1 + decimais + 1;
    char fixo[400];
    std::memset(fixo, '0', size_t(tamanho));
    if (!zero) {
        bool arredondar = false;
        for (int i = 0; i < 15; ++i) {
            const int exp = expoente - i;
            if (exp < -decimais) {
                arredondar = exp == -decimais - 1 && digitos[i] >= '5';
                break;
            }
            fixo[1 + (altoExp - exp)] = digitos[i];
        }
        if (arredondar) {
            for (int i = tamanho - 1; i >= 0; --i) {
                if (fixo[i] == '9') {
                    fixo[i] = '0';
                } else {
                    ++fixo[i];
                    break;
                }
            }
        }
    }
    const int fimInteira = tamanho - decimais;
    int inicio = 0;
    while (inicio < fimInteira - 1 && fixo[inicio] == '0')
        ++inicio;
    int fimFracao = tamanho;
    while (fimFracao > fimInteira + 2 && fixo[fimFracao - 1] == '0')
        --fimFracao;
    bool tudoZero = true;
    for (int i = inicio; i < tamanho && tudoZero; ++i)
        tudoZero = fixo[i] == '0';
    if (negativo && !tudoZero)
        *q++ = '-';
    std::memcpy(q, fixo + inicio, size_t(fimInteira - inicio));
    q += fimInteira - inicio;
    *q++ = ',';
    std::memcpy(q, fixo + fimInteira, size_t(fimFracao - fimInteira));
    q += fimFracao - fimInteira;
    return int(q - buf);
}

} // namespace

void AcrescentaNumeroXml(QByteArray &saida, double valor)
{
    char *p = reserva(saida, MaximoNumeroXml);
    devolve(saida, p + formataNumero(valor, p));
}

char *EscreveNumeroXml(char *p, double valor)
{
    return p + formataNumero(valor, p);
}

char *ReservaBytesXml(QByteArray &saida, qsizetype n)
{
    return reserva(saida, n);
}

void DevolveBytesXml(QByteArray &saida, const char *fim)
{
    devolve(saida, fim);
}

void AcrescentaBytes(QByteArray &saida, const char *bytes, qsizetype n)
{
    char *p = reserva(saida, n);
    std::memcpy(p, bytes, size_t(n));
}

QString FormataNumeroXml(double valor)
{
    char buf[420];
    return QString::fromLatin1(buf, formataNumero(valor, buf));
}

QString FormataDecimalXml(const Decimal &valor)
{
    QString t = valor.arredondado(4).formata(4, false);
    // formata gives exactly four decimals: drop trailing zeros down to two.
    int fim = t.size();
    while (fim > 0 && t.at(fim - 1) == QLatin1Char('0') && fim - 1 - t.indexOf(QLatin1Char(',')) > 2)
        --fim;
    t.truncate(fim);
    return t;
}

void RemoveEspacosEntreElementos(QByteArray &bytes, qsizetype inicioLimpo, qsizetype fimLimpo)
{
    char *dados = bytes.data(); // detaches once
    const qsizetype n = bytes.size();
    qsizetype l = 0; // read position
    qsizetype e = 0; // write position
    bool depoisDaDeclaracao = false;

    const auto copia = [&](qsizetype ate) {
        if (e != l)
            std::memmove(dados + e, dados + l, size_t(ate - l));
        e += ate - l;
        l = ate;
    };
    // Position just after the first occurrence of `fim` at or after `de`
    // (the end of the bytes when it is missing).
    const auto apos = [&](qsizetype de, const char *fim, size_t tam) -> qsizetype {
        const char *p = dados + de;
        const char *limite = dados + n;
        while (p < limite) {
            const void *achado = std::memchr(p, fim[0], size_t(limite - p));
            if (!achado)
                return n;
            p = static_cast<const char *>(achado);
            if (size_t(limite - p) >= tam && std::memcmp(p, fim, tam) == 0)
                return (p - dados) + qsizetype(tam);
            ++p;
        }
        return n;
    };

    const bool temLimpo = inicioLimpo >= 0 && inicioLimpo < fimLimpo && fimLimpo <= n;
    while (l < n) {
        if (temLimpo && l == inicioLimpo && dados[l] == '<') {
            depoisDaDeclaracao = false;
            copia(fimLimpo);
            continue;
        }
        if (dados[l] == '<') {
            depoisDaDeclaracao = false;
            qsizetype fim;
            if (n - l >= 9 && std::memcmp(dados + l, "<![CDATA[", 9) == 0) {
                fim = apos(l + 9, "]]>", 3);
            } else if (n - l >= 4 && std::memcmp(dados + l, "<!--", 4) == 0) {
                fim = apos(l + 4, "-->", 3);
            } else if (n - l >= 2 && dados[l + 1] == '?') {
                depoisDaDeclaracao = e == 0 && n - l >= 5 && std::memcmp(dados + l, "<?xml", 5) == 0;
                fim = apos(l + 2, "?>", 2);
            } else {
                // A tag; a ">" inside a quoted attribute value does not end it.
                const char *p = dados + l + 1;
                const char *const limite = dados + n;
                fim = n;
                while (p < limite) {
                    const char *maior = static_cast<const char *>(std::memchr(p, '>', size_t(limite - p)));
                    const char *fimBusca = maior ? maior : limite;
                    const char *aspas = static_cast<const char *>(std::memchr(p, '"', size_t(fimBusca - p)));
                    const char *apostrofo = static_cast<const char *>(std::memchr(p, '\'', size_t(fimBusca - p)));
                    if (!aspas || (apostrofo && apostrofo < aspas))
                        aspas = apostrofo;
                    if (!aspas) {
                        if (maior)
                            fim = (maior - dados) + 1;
                        break;
                    }
                    const char *fecha =
                        static_cast<const char *>(std::memchr(aspas + 1, *aspas, size_t(limite - aspas - 1)));
                    if (!fecha)
                        break;
                    p = fecha + 1;
                }
            }
            copia(fim);
            continue;
        }
        // Text up to the next markup.
        const void *menor = std::memchr(dados + l, '<', size_t(n - l));
        const qsizetype fimTexto = menor ? static_cast<const char *>(menor) - dados : n;
        bool soEspacos = true;
        for (qsizetype p = l; p < fimTexto && soEspacos; ++p) {
            const char c = dados[p];
            soEspacos = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        }
        if (!soEspacos || depoisDaDeclaracao)
            copia(fimTexto);
        else
            l = fimTexto;
        depoisDaDeclaracao = false;
    }
    bytes.truncate(e);
}

} // namespace quorvel

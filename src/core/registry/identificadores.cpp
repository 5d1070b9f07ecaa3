#include "registry/identificadores.h"

namespace quorvel {

namespace {

bool ehDigito(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool ehLetraMaiuscula(QChar c)
{
    return c.unicode() >= u'A' && c.unicode() <= u'Z';
}

bool ehLetraAscii(QChar c)
{
    return ehLetraMaiuscula(c) || (c.unicode() >= u'a' && c.unicode() <= u'z');
}

bool somenteDigitos(const QString &texto)
{
    for (const QChar c : texto) {
        if (!ehDigito(c))
            return false;
    }
    return true;
}

QString somenteDigitosDe(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        if (ehDigito(c))
            r += c;
    }
    return r;
}

// Value of a character in the check-digit sums: its code minus 48, so "0".."9"
// are 0..9 and "A".."Z" are 17..42.
int valor(QChar c)
{
    return int(c.unicode()) - 48;
}

// The modulus-11 rule shared by CNPJ, CPF, the second registration digit and
// the access key: 11 - r, or 0 when r is 0 or 1.
int digitoModulo11(int soma)
{
    const int r = soma % 11;
    return r <= 1 ? 0 : 11 - r;
}

QChar charDigito(int d)
{
    return QChar(u'0' + d);
}

} // namespace

bool ChecaInscQX(const QString &inscricao)
{
    const QString ie = inscricao.trimmed();
    if (ie.size() != 13 || !somenteDigitos(ie) || ie == QString(13, u'0'))
        return false;

    // First check digit: digits 1-3, a "0", digits 4-11, weighted 1,2,1,2,...;
    // every decimal digit of every product is added.
    const QString base1 = ie.left(3) + QLatin1Char('0') + ie.mid(3, 8);
    int soma1 = 0;
    for (int i = 0; i < 12; ++i) {
        const int produto = valor(base1.at(i)) * (i % 2 == 0 ? 1 : 2);
        soma1 += produto / 10 + produto % 10;
    }
    const int d1 = soma1 % 10 == 0 ? 0 : 10 - soma1 % 10;
    if (valor(ie.at(11)) != d1)
        return false;

    // Second check digit: digits 1-11 and the first check digit, modulus 11.
    static const int pesos2[12] = {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    int soma2 = 0;
    for (int i = 0; i < 11; ++i)
        soma2 += valor(ie.at(i)) * pesos2[i];
    soma2 += d1 * pesos2[11];
    return valor(ie.at(12)) == digitoModulo11(soma2);
}

bool TestaCNPJAlfanumerico(const QString &cnpj)
{
    // Upper-case ASCII letters only, then keep A-Z and 0-9.
    QString c;
    c.reserve(cnpj.size());
    for (QChar ch : cnpj) {
        if (ch.unicode() >= u'a' && ch.unicode() <= u'z')
            ch = QChar(ch.unicode() - (u'a' - u'A'));
        if (ehDigito(ch) || ehLetraMaiuscula(ch))
            c += ch;
    }
    if (c.size() != 14)
        return false;

    static const int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int soma1 = 0;
    int soma2 = 0;
    for (int i = 0; i < 12; ++i) {
        soma1 += valor(c.at(i)) * pesos1[i];
        soma2 += valor(c.at(i)) * pesos2[i];
    }
    const int d1 = digitoModulo11(soma1);
    const int d2 = digitoModulo11(soma2 + 2 * d1);
    // A letter in position 13 or 14 never equals a decimal digit.
    return c.at(12) == charDigito(d1) && c.at(13) == charDigito(d2);
}

bool TestaCgc(const QString &cnpj)
{
    return TestaCNPJAlfanumerico(cnpj);
}

bool TestaCPF(const QString &cpf)
{
    const QString c = somenteDigitosDe(cpf);
    if (c.size() != 11 || RetornaDigitosReplicados(c, 11))
        return false;

    int soma1 = 0;
    int soma2 = 0;
    for (int i = 0; i < 9; ++i) {
        soma1 += valor(c.at(i)) * (10 - i);
        soma2 += valor(c.at(i)) * (11 - i);
    }
    const int d1 = digitoModulo11(soma1);
    const int d2 = digitoModulo11(soma2 + 2 * d1);
    return valor(c.at(9)) == d1 && valor(c.at(10)) == d2;
}

bool TestaChaveNFe(const QString &chave)
{
    if (chave.size() != 44 || !somenteDigitos(chave) || chave.contains(QString(15, u'0')))
        return false;

    // From the 43rd digit back to the first, factors 2..9, then 2 again.
    int soma = 0;
    int fator = 2;
    for (int i = 42; i >= 0; --i) {
        soma += valor(chave.at(i)) * fator;
        fator = fator == 9 ? 2 : fator + 1;
    }
    return valor(chave.at(43)) == digitoModulo11(soma);
}

bool RetornaDigitosReplicados(const QString &texto, int n)
{
    const QString t = texto.trimmed();
    if (n < 0 || t.size() != n)
        return false;
    for (int d = 0; d <= 9; ++d) {
        if (t == QString(n, charDigito(d)))
            return true;
    }
    return false;
}

QString TiraMascara(const QString &texto)
{
    // The decimal separator is fixed: the program always uses comma decimals.
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto) {
        if (ehLetraAscii(c) || ehDigito(c) || c == QLatin1Char(','))
            r += c;
    }
    return r;
}

QString FormataCNPJ(const QString &cnpj)
{
    if (cnpj.size() != 14)
        return cnpj;
    return cnpj.left(8) + QLatin1Char('/') + cnpj.mid(8, 4) + QLatin1Char('-') + cnpj.right(2);
}

QString FormataINSC(const QString &inscricao, const QString &uf)
{
    if (uf != QLatin1String("QX") || inscricao.size() != 13)
        return inscricao;
    return inscricao.left(9) + QLatin1Char('-') + inscricao.right(4);
}

} // namespace quorvel

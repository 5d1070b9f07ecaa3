#include "view/texto_justificado.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr int LarguraMaxima = 255;

bool ehBranco(QChar c)
{
    return c.unicode() <= 0x20;
}

bool ehLetraAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool ehDigitoAscii(QChar c)
{
    const char16_t u = c.unicode();
    return u >= '0' && u <= '9';
}

// Blanks and control characters dropped at both ends.
QString apara(const QString &s)
{
    int inicio = 0;
    int fim = s.size();
    while (inicio < fim && ehBranco(s.at(inicio)))
        ++inicio;
    while (fim > inicio && ehBranco(s.at(fim - 1)))
        --fim;
    return s.mid(inicio, fim - inicio);
}

QString aparaEsquerda(const QString &s)
{
    int inicio = 0;
    while (inicio < s.size() && ehBranco(s.at(inicio)))
        ++inicio;
    return s.mid(inicio);
}

// 1-based access, as the positions of the scan are counted; outside the text
// gives a NUL, which matches no rule.
QChar caractere(const QString &s, int posicao)
{
    return posicao >= 1 && posicao <= s.size() ? s.at(posicao - 1) : QChar();
}

// Ends the line at a word boundary (see the header for the rules). The line
// is a prefix of `paragrafo`, whose next character tells whether a point at
// the line's end is followed by a letter.
QString procuraQuebra(QString linha, const QString &paragrafo)
{
    const int ultimo = linha.size();
    for (int p = ultimo; p >= 2; --p) {
        if (!apara(linha).contains(QLatin1Char(' ')))
            break;
        if (p > linha.size())
            continue; // the line was already cut before this position
        const QChar c = caractere(linha, p);
        if (ehDigitoAscii(c) || c == QLatin1Char(';'))
            continue;
        if (c == QLatin1Char('.') && ehLetraAscii(caractere(paragrafo, p + 1))) {
            linha = apara(linha.left(p + 1));
            continue;
        }
        static const QString pontuacao = QStringLiteral(".,!:?) ");
        if (pontuacao.contains(c) && !ehDigitoAscii(caractere(linha, p - 1))) {
            linha = apara(linha.left(p));
            break;
        }
        static const QString corte = QStringLiteral("- (<{[");
        if (ehLetraAscii(c) || corte.contains(c)) {
            linha = apara(linha.left(p));
            continue;
        }
    }
    return linha;
}

bool espacoSimples(const QString &s, int i)
{
    return s.at(i) == QLatin1Char(' ') && (i == 0 || s.at(i - 1) != QLatin1Char(' '))
        && (i == s.size() - 1 || s.at(i + 1) != QLatin1Char(' '));
}

// Widens the single spaces, rightmost first, until the line reaches the
// width or every gap was widened once.
QString justifica(QString linha, int largura)
{
    int i = linha.size() - 1;
    while (linha.size() < largura) {
        while (i >= 0 && !espacoSimples(linha, i))
            --i;
        if (i < 0)
            break;
        linha.insert(i, QLatin1Char(' '));
        --i; // the new space sits at i; continue left of the widened gap
    }
    return linha;
}

} // namespace

void GeraTextoJustificado(QStringList &lista, const QString &texto, int largura)
{
    largura = std::clamp(largura, 1, LarguraMaxima);
    lista.clear();
    lista.append(QString());

    QString resto = texto + QLatin1Char('\r');
    int inicio = 0;
    for (int i = 0; i < resto.size(); ++i) {
        const QChar c = resto.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        QString paragrafo = apara(resto.mid(inicio, i - inicio));
        inicio = i + 1;
        while (!paragrafo.isEmpty()) {
            QString linha = apara(paragrafo.left(largura));
            if (double(linha.size()) / largura > 0.7 && linha.size() >= 2)
                linha = procuraQuebra(linha, paragrafo);
            paragrafo = aparaEsquerda(paragrafo.mid(linha.size()));
            lista.append(justifica(linha, largura));
        }
    }
}

} // namespace quorvel

/*
 * Stateless text, format and file routines: character filters, padding and cutting, an in-place
 * style search-and-replace, month/year and version formatting, and small file queries. The
 * routines for short texts pass their input through `curto` and `contagemCurta`, which cap texts
 * and counts at TamanhoMaximoTextoCurto. `Pad` trims with `aparaBordas` before cutting.
 * `ListarArquivos` builds entries that `NomeDaEntrada` splits back into file names.
 * `DataDoArquivo` is the only routine that throws, raising ErroArquivo. No routine keeps state
 * between calls.
 */
#include "util/fun_string.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorvel {

namespace {

// A text of 255 characters or fewer comes back unchanged; a longer one is cut to its first 255.
QString curto(const QString &texto)
{
    return texto.size() > TamanhoMaximoTextoCurto ? texto.left(TamanhoMaximoTextoCurto) : texto;
}

// Counts for short texts: 300 becomes 255 and -5 becomes 0.
int contagemCurta(int n)
{
    return std::clamp(n, 0, TamanhoMaximoTextoCurto);
}

bool ehDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool ehLetraAscii(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Delphi-style trim: characters up to and including ' ' go at both ends.
QString aparaBordas(const QString &texto)
{
    // Every UTF-16 unit up to 0x20 counts as blank, which includes control characters. A text made
    // only of blanks ends with `inicio == fim` and gives "".
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= ' ')
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= ' ')
        --fim;
    return texto.mid(inicio, fim - inicio);
}

} // namespace

// ---------------------------------------------------------------- filters

QString RetornaSomenteDigitos(const QString &texto, const QString &extras)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (ehDigito(c) || extras.contains(c))
            r += c;
    return r;
}

QString RetornaSomenteDigitosELetras(const QString &texto, int modoCaixa)
{
    // Only digits and the upper-case ASCII letters pass the filter below. "Ab-1" gives "AB1" with
    // mode 2, "A1" with mode 0 and "1" with mode 1.
    const QString base = modoCaixa == 1 ? texto.toLower() : modoCaixa == 2 ? texto.toUpper() : texto;
    QString r;
    r.reserve(base.size());
    for (QChar c : base)
        if (ehDigito(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            r += c;
    return r;
}

bool SomenteDigitos(const QString &texto, const QString &extras)
{
    // Characters past the 255th are never looked at, so a letter at position 300 still gives true.
    const qsizetype n = std::min<qsizetype>(texto.size(), TamanhoMaximoTextoCurto);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (!ehDigito(c) && c != QLatin1Char(' ') && !extras.contains(c))
            return false;
    }
    return true;
}

bool SomenteLetras(const QString &texto, const QString &extras)
{
    const qsizetype n = std::min<qsizetype>(texto.size(), TamanhoMaximoTextoCurto);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (!ehLetraAscii(c) && c != QLatin1Char('.') && !extras.contains(c))
            return false;
    }
    return true;
}

bool Empty(const QString &texto)
{
    const qsizetype n = std::min<qsizetype>(texto.size(), TamanhoMaximoTextoCurto);
    for (qsizetype i = 0; i < n; ++i)
        if (texto.at(i) != QLatin1Char(' '))
            return false;
    return true;
}

QString LimpaString(const QString &texto, const QString &permitidos)
{
    QString r = texto;
    for (QChar &c : r)
        if (!permitidos.contains(c))
            c = QLatin1Char(' ');
    return r;
}

// ------------------------------------------------------- filling, cutting

QString Pad(const QString &texto, int tamanho, int lado)
{
    // `std::max` keeps a negative `tamanho` from reaching `left`. For a negative size `falta` is
    // negative, so the result is "".
    QString r = aparaBordas(texto).left(std::max(tamanho, 0));
    const qsizetype falta = tamanho - r.size();
    if (falta <= 0)
        return r;
    switch (lado) {
    case 0:
        r += QString(falta, QLatin1Char(' '));
        break;
    case 1:
        r.prepend(QString(falta, QLatin1Char(' ')));
        break;
    case 2: {
        // Odd length: a space in front; even: at the end. Counted, not looped.
        qsizetype frente = 0;
        qsizetype atras = 0;
        // Each added space is decided by the length before it is added. "ab" centred to 5 goes 2
        // (even, end), 3 (odd, front), 4 (even, end), giving " ab  ".
        for (qsizetype tam = r.size(); tam < tamanho; ++tam)
            (tam % 2 ? frente : atras) += 1;
        r = QString(frente, QLatin1Char(' ')) + r + QString(atras, QLatin1Char(' '));
        break;
    }
    default:
        break;
    }
    return r;
}

QString PadL(const QString &texto, int tamanho)
{
    return Pad(texto, tamanho, 0);
}

QString PadR(const QString &texto, int tamanho)
{
    return Pad(texto, tamanho, 1);
}

QString PadLeft(const QString &texto, int n, QChar preenchimento)
{
    const int tam = contagemCurta(n);
    const QString s = curto(texto);
    if (tam == 0)
        return QString();
    if (s.size() < tam)
        return s + QString(tam - s.size(), preenchimento);
    return s.left(tam);
}

QString PadRight(const QString &texto, int n, QChar preenchimento)
{
    const int tam = contagemCurta(n);
    const QString s = curto(texto);
    if (tam == 0)
        return QString();
    if (s.size() < tam)
        return QString(tam - s.size(), preenchimento) + s;
    return s.right(tam);
}

QString Copies(QChar caractere, int quantidade)
{
    return QString(contagemCurta(quantidade), caractere);
}

QString Space(int quantidade)
{
    return Copies(QLatin1Char(' '), quantidade);
}

QString Replicate(const QString &texto, int n)
{
    if (texto.isEmpty() || n <= 0)
        return QString();
    // The number of copies is rounded up. "ab" with n = 5 gives 3 copies, "ababab", so the result
    // can be longer than n.
    const qsizetype vezes = (n + texto.size() - 1) / texto.size();
    return texto.repeated(vezes);
}

QString LeftStr(const QString &texto, int quantidade)
{
    // The low byte of the count is reinterpreted as a signed byte, so 0 to 127 work as given and
    // 128 to 255 become negative.
    const auto contagem = static_cast<qint8>(static_cast<quint8>(quantidade & 0xFF));
    if (contagem <= 0)
        return QString();
    return texto.left(contagem);
}

QString RightStr(const QString &texto, int quantidade)
{
    if (quantidade <= 0)
        return QString();
    // Only the first 255 characters are used. For a 300-character text and a count of 10 the
    // result is characters 245 to 254.
    return curto(texto).right(quantidade);
}

QString ReverseStr(const QString &texto)
{
    QString r = curto(texto);
    std::reverse(r.begin(), r.end());
    return r;
}

QString BuscaTroca(const QString &texto, const QString &busca, const QString &troca)
{
    if (busca.isEmpty())
        return texto;
    // The text as changed so far is `saida` (positions already scanned, never
    // touched again) + `pendente` (replacement characters not yet scanned) +
    // texto[k..]. Only the part from the scanned position on can change, so
    // the work stays linear for ordinary inputs.
    const qsizetype comprimentoInicial = texto.size();
    const qsizetype m = busca.size();
    QString saida;
    saida.reserve(texto.size());
    QString pendente;
    qsizetype k = 0;

    auto casaNaPosicao = [&]() {
        const qsizetype p = pendente.size();
        // Not enough characters remain, pending plus unscanned, for a whole `busca`.
        if (p + (texto.size() - k) < m)
            return false;
        // An occurrence can start inside the pending replacement and end in the unscanned text.
        // The first part is compared with `pendente` and the rest with `texto` from `k`.
        const qsizetype daPendente = std::min(p, m);
        if (QStringView(pendente).left(daPendente) != QStringView(busca).left(daPendente))
            return false;
        return QStringView(texto).mid(k, m - daPendente) == QStringView(busca).mid(daPendente);
    };

    // At most one character is emitted per original position. For "aab", busca "a" and an empty
    // troca: at position 0 the match moves `k` to 1 and 'a' is emitted. Position 1 emits 'b'.
    // Position 2 finds nothing left and stops, giving "ab".
    for (qsizetype i = 0; i < comprimentoInicial; ++i) {
        if (casaNaPosicao()) {
            // The matched characters are consumed. When they lie inside `pendente` they are cut
            // from it; otherwise all of `pendente` is used up and `k` skips the part that was in
            // `texto`.
            if (m <= pendente.size()) {
                pendente.remove(0, m);
            } else {
                k += m - pendente.size();
                pendente.clear();
            }
            // The replacement goes in front of what is still pending, so its first character is
            // emitted now and the rest is scanned at the next positions.
            pendente.prepend(troca);
        }
        if (!pendente.isEmpty()) {
            saida += pendente.at(0);
            pendente.remove(0, 1);
        } else if (k < texto.size()) {
            saida += texto.at(k++);
        } else {
            break; // the text became shorter than the scanned range
        }
    }
    // Whatever was not scanned, pending characters first, is appended unchanged.
    saida += pendente;
    saida += QStringView(texto).mid(k);
    return saida;
}

// ---------------------------------------------------------------- formats

QString FormataMesAno(const QString &mesAno)
{
    // The empty check matters because every string contains the empty string. "032024" gives
    // "03/2024"; for "202403" the "20" is not found, so the result is also "03/2024".
    static const QString meses = QStringLiteral("01/02/03/04/05/06/07/08/09/10/11/12");
    const QString inicio = mesAno.left(2);
    if (!inicio.isEmpty() && meses.contains(inicio))
        return inicio + QLatin1Char('/') + mesAno.right(4);
    return mesAno.right(2) + QLatin1Char('/') + mesAno.left(4);
}

QString FormataVersao(const QString &codigo)
{
    // Short codes leave empty parts: "30" gives "3.0..".
    QStringList partes;
    for (int i = 0; i < 4; ++i)
        partes << (i < codigo.size() ? QString(codigo.at(i)) : QString());
    return partes.join(QLatin1Char('.'));
}

// ------------------------------------------------------------------ files

ErroArquivo::ErroArquivo(const QString &mensagem, const QString &caminho)
    : std::runtime_error(mensagem.toStdString())
    , m_mensagem(mensagem)
    , m_caminho(caminho)
{
}

qint64 xFileSize(const QString &caminho)
{
    const QFileInfo info(caminho);
    // A path that exists but names a folder also gives -1.
    if (caminho.isEmpty() || !info.exists() || !info.isFile())
        return -1;
    return info.size();
}

QDateTime DataDoArquivo(const QString &caminho)
{
    const QFileInfo info(caminho);
    // An empty or missing path, or a modification time that cannot be read, gives an invalid date
    // and so the exception.
    const QDateTime data = caminho.isEmpty() || !info.exists()
                               ? QDateTime()
                               : info.fileTime(QFileDevice::FileModificationTime);
    if (!data.isValid())
        throw ErroArquivo(QStringLiteral("Não foi possível ler a data do arquivo ")
                              + QDir::toNativeSeparators(caminho),
                          caminho);
    return data;
}

void ListarArquivos(const QString &padrao, QStringList &lista)
{
    // "dados/AE*.zib" splits into folder "dados/" and mask "AE*.zib". A pattern ending in "/" has
    // an empty mask and appends nothing.
    const qsizetype barra = padrao.lastIndexOf(QLatin1Char('/'));
    const QString pasta = barra < 0 ? QStringLiteral(".") : padrao.left(barra + 1);
    const QString mascara = barra < 0 ? padrao : padrao.mid(barra + 1);
    if (mascara.isEmpty())
        return;
    QDir dir(pasta);
    if (!dir.exists())
        return;
    dir.setNameFilters({mascara});
    dir.setFilter(QDir::Files); // name filters are case-insensitive without QDir::CaseSensitive
    // The name order ignores case, so "a.zib" and "B.zib" sort as a, B.
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList nomes = dir.entryList();
    lista.reserve(lista.size() + nomes.size());
    for (const QString &nome : nomes)
        lista << padrao + QLatin1Char('/') + nome;
}

QString NomeDaEntrada(const QString &entrada)
{
    // Without a "/", `lastIndexOf` gives -1 and the whole entry is returned.
    return entrada.mid(entrada.lastIndexOf(QLatin1Char('/')) + 1);
}

QString RetornaNomeArquivoSeguro(const QString &nome)
{
    QString r;
    r.reserve(nome.size());
    for (QChar c : nome) {
        // Each forbidden character becomes one "_", so the length is kept until the trim below.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("\\/:*?\"<>|").contains(c))
            r += QLatin1Char('_');
        else
            r += c;
    }
    qsizetype inicio = 0;
    qsizetype fim = r.size();
    // Dots and any Unicode blank are stripped at both ends: " ..a:b. " becomes "a_b".
    while (inicio < fim && (r.at(inicio) == QLatin1Char('.') || r.at(inicio).isSpace()))
        ++inicio;
    while (fim > inicio && (r.at(fim - 1) == QLatin1Char('.') || r.at(fim - 1).isSpace()))
        --fim;
    return r.mid(inicio, fim - inicio);
}

} // namespace quorvel

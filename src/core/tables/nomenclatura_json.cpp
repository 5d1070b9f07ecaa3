/*
 * Reads a nomenclature list from JSON bytes or from a file into a Nomenclatura of code and
 * description entries. Failures are reported through an optional ErroNomenclatura as a Portuguese
 * message with a byte position. LeArquivoNomenclaturaJson checks the file size and passes the
 * bytes to LeNomenclaturaJson. That function refuses excessive nesting, strips the byte-order mark
 * and line breaks, parses with QJsonDocument and finds the entry list. Each description then goes
 * through LimpaMarcacaoDescricao, which removes tags, decodes entities and collapses blanks.
 * Member names are matched exactly first and otherwise without regard to case.
 */
#include "tables/nomenclatura_json.h"

#include "util/profundidade.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <new>

namespace quorvel {

namespace {

// NoError and any value not listed fall through to the generic text at the end.
QString textoErroJson(QJsonParseError::ParseError e)
{
    switch (e) {
    case QJsonParseError::UnterminatedObject: return QStringLiteral("objeto não terminado");
    case QJsonParseError::MissingNameSeparator: return QStringLiteral("falta \":\" após o nome de um campo");
    case QJsonParseError::UnterminatedArray: return QStringLiteral("lista não terminada");
    case QJsonParseError::MissingValueSeparator: return QStringLiteral("falta \",\" entre valores");
    case QJsonParseError::IllegalValue: return QStringLiteral("valor inválido");
    case QJsonParseError::TerminationByNumber: return QStringLiteral("texto termina no meio de um número");
    case QJsonParseError::IllegalNumber: return QStringLiteral("número inválido");
    case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("sequência de escape inválida");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("texto fora da codificação UTF-8");
    case QJsonParseError::UnterminatedString: return QStringLiteral("texto entre aspas não terminado");
    case QJsonParseError::MissingObject: return QStringLiteral("o documento não começa por um objeto ou lista");
    case QJsonParseError::DeepNesting: return QStringLiteral("aninhamento excessivo");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("documento grande demais");
    case QJsonParseError::GarbageAtEnd: return QStringLiteral("conteúdo inesperado após o fim do documento");
    case QJsonParseError::NoError: break;
    }
    return QStringLiteral("erro de leitura");
}

// erro may be null, and then nothing is recorded.
void defineErro(ErroNomenclatura *erro, const QString &mensagem, qint64 posicao)
{
    if (erro) {
        erro->mensagem = mensagem;
        erro->posicao = posicao;
    }
}

// The exact key is tried first. Otherwise the first key equal to nome ignoring case is used, in
// QJsonObject's sorted key order, so "codigo" is found for "Codigo". A missing member gives
// Undefined, whose toString is an empty string.
QJsonValue membro(const QJsonObject &o, QLatin1String nome)
{
    const auto it = o.constFind(nome);
    if (it != o.constEnd())
        return it.value();
    for (auto i = o.constBegin(); i != o.constEnd(); ++i)
        if (i.key().compare(nome, Qt::CaseInsensitive) == 0)
            return i.value();
    return QJsonValue(QJsonValue::Undefined);
}

// True only for an array that holds at least one object. [] and [1, 2] do not count.
bool listaDeObjetos(const QJsonValue &v)
{
    if (!v.isArray())
        return false;
    const QJsonArray a = v.toArray();
    for (const auto &e : a)
        if (e.isObject())
            return true;
    return false;
}

bool ehLetraAscii(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool ehAlnumAscii(QChar c)
{
    return ehLetraAscii(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Removes tag-shaped text. Returns the text with line-breaking tags turned
// into blanks and other tags removed.
QString removeTags(const QString &s)
{
    if (!s.contains(QLatin1Char('<')))
        return s;
    QString r;
    r.reserve(s.size());
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('<')) {
            r.append(c);
            ++i;
            continue;
        }
        int j = i + 1;
        // A "<" that is not followed by a letter, optionally after "/", is copied as text, so "a <
        // b" and "<3" stay unchanged.
        if (j < n && s.at(j) == QLatin1Char('/'))
            ++j;
        if (j >= n || !ehLetraAscii(s.at(j))) {
            r.append(c);
            ++i;
            continue;
        }
        const int inicioNome = j;
        while (j < n && ehAlnumAscii(s.at(j)))
            ++j;
        const QString nome = s.mid(inicioNome, j - inicioNome).toLower();
        // Attributes, up to the closing ">"; a "<" first means this was not a tag.
        int k = j;
        // After the name there must be ">", "/" or a blank. "<b-x>" is therefore kept as text.
        if (k < n && s.at(k) != QLatin1Char('>') && s.at(k) != QLatin1Char('/') && !s.at(k).isSpace()) {
            r.append(c);
            ++i;
            continue;
        }
        // The scan stops at the first ">" or "<". In "<b x <i>" the first "<" is kept as text and
        // scanning resumes at the next character.
        while (k < n && s.at(k) != QLatin1Char('>') && s.at(k) != QLatin1Char('<'))
            ++k;
        if (k >= n || s.at(k) != QLatin1Char('>')) {
            r.append(c);
            ++i;
            continue;
        }
        static const QStringList quebras = {QStringLiteral("br"), QStringLiteral("p"), QStringLiteral("div"),
                                            QStringLiteral("li"), QStringLiteral("tr"), QStringLiteral("td")};
        // Line-breaking tags, opening or closing, become one blank: "a<br>b" gives "a b". Other
        // tags vanish: "<b>x</b>" gives "x".
        if (quebras.contains(nome))
            r.append(QLatin1Char(' '));
        i = k + 1;
    }
    return r;
}

QString decodificaEntidades(const QString &s)
{
    if (!s.contains(QLatin1Char('&')))
        return s;
    QString r;
    r.reserve(s.size());
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('&')) {
            r.append(c);
            ++i;
            continue;
        }
        // Entities are short: the ";" is looked for only within reach, so
        // a long run of "&" stays linear.
        const qsizetype perto = QStringView(s).mid(i + 1, 10).indexOf(QLatin1Char(';'));
        const int fim = perto < 0 ? -1 : i + 1 + int(perto);
        if (fim < 0) {
            r.append(c);
            ++i;
            continue;
        }
        const QString nome = s.mid(i + 1, fim - i - 1);
        QString troca;
        // Both "&#233;" and "&#xE9;" give "é". A value that is zero, above 0x10FFFF, a surrogate
        // or not a number leaves troca empty. "&#;" is not treated as numeric.
        if (nome.startsWith(QLatin1Char('#')) && nome.size() > 1) {
            bool ok = false;
            uint cp = 0;
            if (nome.at(1) == QLatin1Char('x') || nome.at(1) == QLatin1Char('X'))
                cp = nome.mid(2).toUInt(&ok, 16);
            else
                cp = nome.mid(1).toUInt(&ok, 10);
            const bool valido = ok && cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
            if (valido) {
                const char32_t u = cp;
                troca = QString::fromUcs4(&u, 1);
            }
        } else if (nome == QLatin1String("amp")) {
            troca = QStringLiteral("&");
        } else if (nome == QLatin1String("lt")) {
            troca = QStringLiteral("<");
        } else if (nome == QLatin1String("gt")) {
            troca = QStringLiteral(">");
        } else if (nome == QLatin1String("quot")) {
            troca = QStringLiteral("\"");
        } else if (nome == QLatin1String("apos")) {
            troca = QStringLiteral("'");
        } else if (nome == QLatin1String("nbsp")) {
            troca = QString(QChar(0x00A0));
        }
        // Unknown names such as "&copy;" stay as typed: only the "&" is consumed, and scanning
        // resumes right after it.
        if (troca.isEmpty()) {
            r.append(c);
            ++i;
            continue;
        }
        r.append(troca);
        // Scanning resumes after the ";", so decoding never repeats: "&amp;lt;" becomes "&lt;".
        i = fim + 1;
    }
    return r;
}

// Runs of blanks collapse to one, and leading and trailing blanks are dropped, because a blank is
// written only before a following character: "  a \t b  " gives "a b".
QString normalizaBrancos(const QString &s)
{
    QString r;
    r.reserve(s.size());
    bool branco = false;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u == 0x00AD || u == 0x200B || u == 0xFEFF)
            continue;  // soft hyphen, zero-width space, stray BOM
        if (c.isSpace()) {
            branco = true;
            continue;
        }
        // Tabs and line breaks were already handled as blanks above. The remaining control
        // characters are dropped without leaving a blank.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            continue;  // control characters
        if (branco && !r.isEmpty())
            r.append(QLatin1Char(' '));
        branco = false;
        r.append(c);
    }
    return r;
}

} // namespace

QString LimpaMarcacaoDescricao(const QString &html)
{
    // Tags are removed before entities are decoded, so "&lt;b&gt;" ends as the text "<b>" and is
    // not removed as a tag.
    return normalizaBrancos(decodificaEntidades(removeTags(html)));
}

bool LeNomenclaturaJson(const QByteArray &dadosBrutos, Nomenclatura &saida, ErroNomenclatura *erro)
{
    // saida is reset first, so it is empty after any failure.
    saida = Nomenclatura();
    try {
        // The JSON parser follows nesting by recursion: deep nesting is
        // refused before it runs.
        if (const auto posicao = ProfundidadeExcedidaJson(dadosBrutos)) {
            defineErro(erro,
                       QStringLiteral("O arquivo da nomenclatura não é um JSON válido: listas e objetos aninhados "
                                      "em excesso (mais de %1) (posição %2).")
                           .arg(ProfundidadeMaximaDocumento)
                           .arg(*posicao),
                       *posicao);
            return false;
        }
        QByteArray dados = dadosBrutos;
        if (dados.startsWith("\xEF\xBB\xBF"))
            dados.remove(0, 3);
        // Every CR and LF byte is removed, which joins strings broken across lines that the parser
        // would otherwise reject. Positions reported afterwards count bytes of this stripped data.
        dados.replace('\r', QByteArray()).replace('\n', QByteArray());
        // Data made only of whitespace is reported as empty, at position 0.
        if (dados.trimmed().isEmpty()) {
            defineErro(erro, QStringLiteral("O arquivo da nomenclatura está vazio."), 0);
            return false;
        }
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(dados, &pe);
        if (pe.error != QJsonParseError::NoError) {
            defineErro(erro,
                       QStringLiteral("O arquivo da nomenclatura não é um JSON válido: %1 (posição %2).")
                           .arg(textoErroJson(pe.error))
                           .arg(pe.offset),
                       pe.offset);
            return false;
        }

        QJsonArray lista;
        bool achou = false;
        // A root array is used directly. dataAtualizacao and ato are read only from a root object.
        if (doc.isArray()) {
            lista = doc.array();
            achou = true;
        } else {
            const QJsonObject raiz = doc.object();
            // "Nomenclaturas", in any case, is used whenever it is an array, even an empty one.
            // Otherwise the first member, in key order, that holds an array with an object is
            // used.
            const QJsonValue v = membro(raiz, QLatin1String("Nomenclaturas"));
            if (v.isArray()) {
                lista = v.toArray();
                achou = true;
            } else {
                for (auto it = raiz.constBegin(); it != raiz.constEnd(); ++it) {
                    if (listaDeObjetos(it.value())) {
                        lista = it.value().toArray();
                        achou = true;
                        break;
                    }
                }
            }
            saida.dataAtualizacao = membro(raiz, QLatin1String("Data_Ultima_Atualizacao_NCM")).toString();
            saida.ato = membro(raiz, QLatin1String("Ato")).toString();
        }
        // The position reported is the size of the stripped data.
        if (!achou) {
            defineErro(erro, QStringLiteral("O arquivo não contém a lista de códigos da nomenclatura."),
                       dados.size());
            saida = Nomenclatura();
            return false;
        }

        saida.entradas.reserve(static_cast<size_t>(lista.size()));
        // Entries that are not objects are skipped. A Codigo that is missing or not a string, such
        // as a number, gives an empty codigo.
        for (const QJsonValue &v : lista) {
            if (!v.isObject())
                continue;
            const QJsonObject o = v.toObject();
            EntradaNomenclatura e;
            e.codigo = membro(o, QLatin1String("Codigo")).toString();
            e.descricao = LimpaMarcacaoDescricao(membro(o, QLatin1String("Descricao")).toString());
            saida.entradas.push_back(std::move(e));
        }
        return true;
    } catch (const std::bad_alloc &) {
        saida = Nomenclatura();
        defineErro(erro, QStringLiteral("Memória insuficiente para ler o arquivo da nomenclatura."), 0);
        return false;
    }
}

bool LeArquivoNomenclaturaJson(const QString &caminho, Nomenclatura &saida, ErroNomenclatura *erro)
{
    saida = Nomenclatura();
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        defineErro(erro, QStringLiteral("Não foi possível abrir o arquivo da nomenclatura: %1").arg(caminho), 0);
        return false;
    }
    // The size is checked before reading, and the read is still capped at one byte over the limit.
    if (f.size() > TamanhoMaximoNomenclatura) {
        defineErro(erro,
                   QStringLiteral("O arquivo da nomenclatura excede o tamanho aceitável (%1 bytes): %2")
                       .arg(TamanhoMaximoNomenclatura)
                       .arg(caminho),
                   0);
        return false;
    }
    const QByteArray dados = f.read(TamanhoMaximoNomenclatura + 1);
    // A read error reports the number of bytes read before it happened.
    if (f.error() != QFileDevice::NoError) {
        defineErro(erro, QStringLiteral("Falha ao ler o arquivo da nomenclatura: %1").arg(caminho), dados.size());
        return false;
    }
    return LeNomenclaturaJson(dados, saida, erro);
}

} // namespace quorvel

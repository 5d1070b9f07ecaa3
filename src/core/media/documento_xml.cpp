#include "media/documento_xml.h"

#include "media/erro_midia.h"
#include "util/mensagens_sistema.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace quorvel {

namespace {

QString posicao(const QXmlStreamReader &r)
{
    return QStringLiteral(" (linha ") + QString::number(r.lineNumber()) + QStringLiteral(", coluna ")
           + QString::number(r.columnNumber()) + QLatin1Char(')');
}

[[noreturn]] void falha(const QXmlStreamReader &r, const QString &motivo)
{
    throw ErroDocumentoXml(motivo + posicao(r));
}

// The checks every token goes through: no document type declaration (so no
// entity can be declared, and none outside the document loaded) and a
// bounded depth.
void verificaToken(const QXmlStreamReader &r, QXmlStreamReader::TokenType t, size_t profundidade,
                   const LimitesXml &limites)
{
    if (t == QXmlStreamReader::DTD)
        falha(r, QStringLiteral("Documento recusado: declaração de tipo de documento (<!DOCTYPE>) ou de "
                                "entidades (<!ENTITY>) não é aceita"));
    if (t == QXmlStreamReader::EntityReference)
        falha(r, QStringLiteral("Documento recusado: referência a entidade não declarada"));
    if (t == QXmlStreamReader::StartElement && profundidade >= size_t(limites.profundidadeMaxima))
        falha(r, QStringLiteral("Documento recusado: elementos aninhados em excesso (mais de ")
                     + QString::number(limites.profundidadeMaxima) + QLatin1Char(')'));
}

void verificaFim(const QXmlStreamReader &r)
{
    if (r.hasError())
        falha(r, DescricaoErroXml(r));
}

void configura(QXmlStreamReader &r)
{
    r.setNamespaceProcessing(false);
    r.setEntityResolver(nullptr);
}

void percorre(QXmlStreamReader &r, const LimitesXml &limites, QHash<QString, QString> &textos, QString &raiz,
              int &filhosDados)
{
    struct Aberto
    {
        QString caminho;
        bool coleta = false;
        bool ehDados = false;
        QString texto;
    };
    std::vector<Aberto> pilha;
    configura(r);
    while (!r.atEnd()) {
        const auto t = r.readNext();
        verificaToken(r, t, pilha.size(), limites);
        switch (t) {
        case QXmlStreamReader::StartElement: {
            const QString nome = r.name().toString();
            if (pilha.empty()) {
                raiz = nome;
                pilha.push_back({QString(), true, false, QString()});
                break;
            }
            const Aberto &pai = pilha.back();
            if (pai.ehDados)
                ++filhosDados;
            const QString caminho = pai.caminho.isEmpty() ? nome : pai.caminho + QLatin1Char('/') + nome;
            // Items are many and never looked up: they are only checked.
            const bool coleta = pai.coleta && pilha.size() <= 6 && caminho != QLatin1String("dados/registro");
            pilha.push_back({caminho, coleta, caminho == QLatin1String("dados"), QString()});
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!pilha.empty()) {
                Aberto &a = pilha.back();
                if (a.coleta && !a.caminho.isEmpty() && !textos.contains(a.caminho))
                    textos.insert(a.caminho, a.texto);
                pilha.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!pilha.empty() && pilha.back().coleta && !pilha.back().caminho.isEmpty()) {
                // A kept text is cut at LimiteTextoElemento: no field of the
                // catalogue is near that long, and one element of a hostile
                // document must not be held whole.
                QString &texto = pilha.back().texto;
                const qsizetype falta = LimiteTextoElemento - texto.size();
                if (falta > 0)
                    texto += r.text().left(falta);
            }
            break;
        default:
            break;
        }
    }
    verificaFim(r);
}

bool codificacaoDeUmByte(const QString &nome)
{
    const QString n = nome.trimmed().toLower();
    return n == QLatin1String("iso-8859-1") || n == QLatin1String("latin1") || n == QLatin1String("latin-1")
           || n == QLatin1String("iso8859-1") || n == QLatin1String("us-ascii")
           || n == QLatin1String("windows-1252") || n == QLatin1String("cp1252");
}

// Byte position in `doc` of the character offset the reader reported.
qsizetype emBytes(const QByteArray &doc, const QString &codificacao, qint64 caracteres)
{
    if (codificacaoDeUmByte(codificacao))
        return qsizetype(caracteres);
    const QString nome = codificacao.isEmpty() ? QStringLiteral("UTF-8") : codificacao;
    QStringDecoder dec(nome.toLatin1().constData());
    QStringEncoder enc(nome.toLatin1().constData());
    if (!dec.isValid() || !enc.isValid())
        return qsizetype(caracteres);
    qsizetype bom = 0;
    if (doc.startsWith("\xEF\xBB\xBF"))
        bom = 3;
    const QString texto = dec(doc.mid(bom));
    const QByteArray prefixo = enc(QStringView(texto).left(qsizetype(caracteres)));
    return bom + prefixo.size();
}

void acrescentaReferencia(QString &s, char32_t cp)
{
    s += QStringLiteral("&#") + QString::number(quint32(cp)) + QLatin1Char(';');
}

bool caractereXmlValido(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The item elements as this program writes them, checked byte by byte from
// `p`: `<registro>` elements one after the other, whose children hold text
// only (character data, CDATA sections, the five predefined entities and
// decimal character references, ISO-8859-1 bytes). Returns how many items
// there are and sets `depois` just past the last one; -1 at anything outside
// that layout (which does not make the document wrong: the general reader
// then decides).
qint64 itensNoFormatoGerado(const char *p, const char *fim, const char *&depois)
{
    const auto comeca = [&p, fim](const char *texto, size_t n) {
        return size_t(fim - p) >= n && std::memcmp(p, texto, n) == 0;
    };
    const auto byteDeTexto = [](unsigned char b) {
        return (b >= 0x20 && b < 0x7F) || b >= 0xA0 || b == 0x09 || b == 0x0A || b == 0x0D;
    };
    // Bytes a run of CDATA content or of character data goes over at once
    // (everything else is looked at one by one below).
    struct Tabelas
    {
        bool cdata[256] = {};
        bool texto[256] = {};
        bool nome[256] = {};
    };
    static const Tabelas tabelas = [&byteDeTexto] {
        Tabelas t;
        for (int b = 0; b < 256; ++b) {
            t.cdata[b] = byteDeTexto(static_cast<unsigned char>(b)) && b != ']';
            t.texto[b] = t.cdata[b] && b != '<' && b != '&' && b != '>';
            t.nome[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || (b >= '0' && b <= '9');
        }
        return t;
    }();
    qint64 itens = 0;
    while (comeca("<registro>", 10)) {
        p += 10;
        while (!comeca("</registro>", 11)) {
            // <nome>
            if (p == fim || *p != '<')
                return -1;
            const char *nome = ++p;
            if (p == fim || !((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || *p == '_'))
                return -1;
            while (p < fim && tabelas.nome[static_cast<unsigned char>(*p)])
                ++p;
            const size_t tamanhoNome = size_t(p - nome);
            if (p == fim || *p != '>')
                return -1;
            ++p;
            // Its text.
            for (;;) {
                if (p == fim)
                    return -1;
                const unsigned char b = static_cast<unsigned char>(*p);
                if (b == '<') {
                    if (comeca("<![CDATA[", 9)) {
                        p += 9;
                        for (;;) {
                            while (p < fim && tabelas.cdata[static_cast<unsigned char>(*p)])
                                ++p;
                            if (p == fim)
                                return -1;
                            if (*p == ']' && comeca("]]>", 3))
                                break;
                            if (!byteDeTexto(static_cast<unsigned char>(*p)))
                                return -1;
                            ++p;
                        }
                        p += 3;
                        continue;
                    }
                    break; // an end tag, or markup left to the general reader
                }
                if (b == '&') {
                    if (comeca("&amp;", 5) || comeca("&quot;", 6) || comeca("&apos;", 6)) {
                        p += p[1] == 'a' && p[2] == 'm' ? 5 : 6;
                        continue;
                    }
                    if (comeca("&lt;", 4) || comeca("&gt;", 4)) {
                        p += 4;
                        continue;
                    }
                    if (!comeca("&#", 2))
                        return -1;
                    p += 2;
                    quint32 codigo = 0;
                    int digitos = 0;
                    while (p < fim && *p >= '0' && *p <= '9' && digitos < 8) {
                        codigo = codigo * 10 + quint32(*p - '0');
                        ++p;
                        ++digitos;
                    }
                    if (digitos == 0 || digitos == 8 || p == fim || *p != ';' || !caractereXmlValido(codigo))
                        return -1;
                    ++p;
                    continue;
                }
                if (!tabelas.texto[b])
                    return -1;
                ++p;
                while (p < fim && tabelas.texto[static_cast<unsigned char>(*p)])
                    ++p;
            }
            // </nome>
            if (!comeca("</", 2) || size_t(fim - p) < tamanhoNome + 3 || std::memcmp(p + 2, nome, tamanhoNome) != 0
                || p[2 + tamanhoNome] != '>')
                return -1;
            p += tamanhoNome + 3;
        }
        p += 11;
        ++itens;
    }
    depois = p;
    return itens;
}

// itensNoFormatoGerado over a long run in two halves at once: the run is cut
// just before a "<registro>" that follows a "</registro>" near its middle.
// The first half, scanned by a helper thread, counts only when it ends
// exactly at the cut, after a whole item: the scan of the whole run is then
// between two items there too (a cut that fell inside a CDATA section, where
// those tags may be text, fails this), and the second half goes on from the
// same state. Otherwise the whole run is scanned by this thread.
constexpr qsizetype kItensEmDuasMetades = qsizetype(1) << 20;

qint64 itensEmDuasMetades(const char *p, const char *fim, const char *&depois)
{
    if (fim - p < kItensEmDuasMetades)
        return itensNoFormatoGerado(p, fim, depois);
    static const QByteArrayView entreItens("</registro><registro>");
    const QByteArrayView resto(p + (fim - p) / 2, fim - p - (fim - p) / 2);
    const qsizetype achado = resto.indexOf(entreItens);
    if (achado < 0)
        return itensNoFormatoGerado(p, fim, depois);
    const char *corte = resto.data() + achado + 11;
    const char *depoisPrimeira = nullptr;
    qint64 primeira = -1;
    std::thread ajudante([&]() { primeira = itensNoFormatoGerado(p, corte, depoisPrimeira); });
    const qint64 segunda = itensNoFormatoGerado(corte, fim, depois);
    ajudante.join();
    if (primeira <= 0 || depoisPrimeira != corte)
        return itensNoFormatoGerado(p, fim, depois);
    if (segunda < 0)
        return -1;
    return primeira + segunda;
}

// Reads `dados` into the texts, the root name and the count of children of
// `dados`. In a document as this program writes it (declared ISO-8859-1) the
// run of items is checked by itensNoFormatoGerado and the general reader
// reads the rest: first what comes before the items, closed right there,
// which reads whole only when the cut fell between two elements of `dados`
// (inside a CDATA section, a comment, a tag or another element it would
// not); then that part followed by what comes after the items. The items
// hold nothing that is kept, so the two together say what the general reader
// says of the whole. Any doubt, and every document not made that way, goes
// through the general reader alone, with its messages.
void leDados(const QByteArray &dados, const LimitesXml &limites, QHash<QString, QString> &textos, QString &raiz,
             int &filhosDados)
{
    static const QByteArray declaracao("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    static const QByteArray item("<registro>");
    const auto le = [&limites](const QByteArray &bytes, QHash<QString, QString> &t, QString &rz, int &filhos) {
        try {
            QXmlStreamReader r(bytes);
            percorre(r, limites, t, rz, filhos);
        } catch (const ErroDocumentoXml &) {
            return false;
        }
        return rz == QLatin1String("arquivo");
    };
    // The first item tag may be text inside the header (a company name, in
    // a CDATA section): then the part before it does not read, and the next
    // one is tried, a few times at most.
    qsizetype corte = dados.startsWith(declaracao) && limites.profundidadeMaxima >= 4
                          ? dados.indexOf(item, declaracao.size())
                          : -1;
    for (int tentativa = 0; corte > 0 && tentativa < 4; ++tentativa, corte = dados.indexOf(item, corte + 1)) {
        const char *depois = nullptr;
        const qint64 itens = itensEmDuasMetades(dados.constData() + corte, dados.constData() + dados.size(), depois);
        if (itens <= 0 || itens >= std::numeric_limits<int>::max())
            continue;
        const QByteArray antes = QByteArray::fromRawData(dados.constData(), corte);
        QHash<QString, QString> t;
        QString rz;
        int filhos = 0;
        if (!le(antes + "</dados></arquivo>", t, rz, filhos))
            continue;
        t.clear();
        filhos = 0;
        const qsizetype fimItens = depois - dados.constData();
        if (!le(antes + QByteArray::fromRawData(depois, dados.size() - fimItens), t, rz, filhos)
            || filhos > std::numeric_limits<int>::max() - itens)
            break;
        textos = std::move(t);
        raiz = rz;
        filhosDados = filhos + int(itens);
        return;
    }
    QXmlStreamReader r(dados);
    percorre(r, limites, textos, raiz, filhosDados);
}

} // namespace

DocumentoXmlLido LeDocumentoXml(const QString &caminho, const LimitesXml &limites)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroMidia(QStringLiteral("Não foi possível ler o arquivo ") + caminho + QStringLiteral(": ")
                        + DescricaoErroArquivo(f));
    if (f.size() > limites.tamanhoMaximo)
        throw ErroDocumentoXml(QStringLiteral("Documento recusado: tamanho acima do limite de ")
                               + QString::number(limites.tamanhoMaximo) + QStringLiteral(" bytes"));
    // A plain file is read whole, by its size (not mapped: a file cut short
    // by another program while mapped would end this one). Anything else, or
    // a read that comes short, goes to the reader on the file as it comes.
    const qint64 tamanho = f.size();
    const bool comum = QFileInfo(caminho).isFile() && tamanho > 0;
    const QByteArray bytes = comum ? f.read(tamanho) : QByteArray();
    DocumentoXmlLido d;
    if (!comum || bytes.size() != tamanho) {
        f.seek(0);
        QXmlStreamReader r(&f);
        percorre(r, limites, d.m_textos, d.m_raiz, d.m_filhosDados);
        return d;
    }
    leDados(bytes, limites, d.m_textos, d.m_raiz, d.m_filhosDados);
    return d;
}

DocumentoXmlLido LeDocumentoXmlDeDados(const QByteArray &dados, const LimitesXml &limites)
{
    if (dados.size() > limites.tamanhoMaximo)
        throw ErroDocumentoXml(QStringLiteral("Documento recusado: tamanho acima do limite de ")
                               + QString::number(limites.tamanhoMaximo) + QStringLiteral(" bytes"));
    DocumentoXmlLido d;
    leDados(dados, limites, d.m_textos, d.m_raiz, d.m_filhosDados);
    return d;
}

void ValidaDocumentoXml(const QByteArray &dados, const LimitesXml &limites)
{
    if (dados.size() > limites.tamanhoMaximo)
        throw ErroDocumentoXml(QStringLiteral("Documento recusado: tamanho acima do limite de ")
                               + QString::number(limites.tamanhoMaximo) + QStringLiteral(" bytes"));
    QXmlStreamReader r(dados);
    configura(r);
    size_t profundidade = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        verificaToken(r, t, profundidade, limites);
        if (t == QXmlStreamReader::StartElement)
            ++profundidade;
        else if (t == QXmlStreamReader::EndElement)
            --profundidade;
    }
    verificaFim(r);
}

std::optional<QByteArray> ComVerificadorIntegridade(const QByteArray &documento, const QString &valor,
                                                    const LimitesXml &limites)
{
    if (documento.size() > limites.tamanhoMaximo)
        throw ErroDocumentoXml(QStringLiteral("Documento recusado: tamanho acima do limite de ")
                               + QString::number(limites.tamanhoMaximo) + QStringLiteral(" bytes"));
    // The reader's offsets run ahead of the token it returns (it looks one
    // character further), so they only bound where to search: the tags are
    // then found in the decoded text, backwards from those bounds.
    QXmlStreamReader r(documento);
    configura(r);
    size_t profundidade = 0;
    QString codificacao;
    bool dentroCabecalho = false, cabecalhoVisto = false, dentroVerificador = false, verificadorVisto = false;
    qint64 fimCabecalho = -1, aposAberturaVerificador = -1;
    QString textoVerificador;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        verificaToken(r, t, profundidade, limites);
        if (t == QXmlStreamReader::StartDocument) {
            codificacao = r.documentEncoding().toString();
        } else if (t == QXmlStreamReader::StartElement) {
            ++profundidade;
            if (profundidade == 2 && !cabecalhoVisto && r.name() == QLatin1String("cabecalho")) {
                dentroCabecalho = true;
                cabecalhoVisto = true;
            } else if (dentroCabecalho && profundidade == 3 && !verificadorVisto
                       && r.name() == QLatin1String("verificador_integridade")) {
                dentroVerificador = true;
                verificadorVisto = true;
                aposAberturaVerificador = r.characterOffset();
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (dentroVerificador && profundidade == 3) {
                dentroVerificador = false;
            } else if (dentroCabecalho && profundidade == 2) {
                dentroCabecalho = false;
                fimCabecalho = r.characterOffset();
            }
            --profundidade;
        } else if (t == QXmlStreamReader::Characters && dentroVerificador) {
            textoVerificador += r.text();
        }
    }
    verificaFim(r);
    if (!cabecalhoVisto || fimCabecalho < 0)
        return std::nullopt;
    if (verificadorVisto && !textoVerificador.trimmed().isEmpty())
        return std::nullopt;

    QString texto;
    if (codificacaoDeUmByte(codificacao)) {
        texto = QString::fromLatin1(documento);
    } else {
        QStringDecoder dec(codificacao.isEmpty() ? "UTF-8" : codificacao.toLatin1().constData());
        texto = dec.isValid() ? QString(dec(documento.startsWith("\xEF\xBB\xBF") ? documento.mid(3) : documento))
                              : QString::fromUtf8(documento);
    }
    const QByteArray elemento = "<verificador_integridade>" + CodificaLatin1Xml(EscapaTextoXml(valor))
                                + "</verificador_integridade>";
    QByteArray resultado = documento;
    if (verificadorVisto) {
        const qsizetype ini = texto.lastIndexOf(QLatin1String("<verificador_integridade"),
                                                qsizetype(aposAberturaVerificador) - 1);
        if (ini < 0)
            return std::nullopt;
        const qsizetype fimAbertura = texto.indexOf(QLatin1Char('>'), ini);
        qsizetype fim;
        if (fimAbertura > 0 && texto.at(fimAbertura - 1) == QLatin1Char('/')) {
            fim = fimAbertura + 1;
        } else {
            const qsizetype fechamento = texto.indexOf(QLatin1String("</verificador_integridade"), fimAbertura);
            fim = fechamento < 0 ? -1 : texto.indexOf(QLatin1Char('>'), fechamento) + 1;
        }
        if (fimAbertura < 0 || fim <= 0)
            return std::nullopt;
        const qsizetype b0 = emBytes(documento, codificacao, ini);
        const qsizetype b1 = emBytes(documento, codificacao, fim);
        resultado.replace(b0, b1 - b0, elemento);
    } else {
        const qsizetype ini = texto.lastIndexOf(QLatin1String("</cabecalho"), qsizetype(fimCabecalho) - 1);
        if (ini < 0)
            return std::nullopt;
        resultado.insert(emBytes(documento, codificacao, ini), elemento + "\r\n");
    }
    return resultado;
}

QString EscapaTextoXml(const QString &texto)
{
    QString s;
    s.reserve(texto.size() + 16);
    const auto ucs4 = texto.toUcs4();
    for (const char32_t c : ucs4) {
        switch (c) {
        case U'&': s += QStringLiteral("&amp;"); continue;
        case U'<': s += QStringLiteral("&lt;"); continue;
        case U'>': s += QStringLiteral("&gt;"); continue;
        case U'"': s += QStringLiteral("&quot;"); continue;
        case U'\'': s += QStringLiteral("&apos;"); continue;
        default: break;
        }
        if (!caractereXmlValido(c))
            continue;
        if (c > 0xFF)
            acrescentaReferencia(s, c);
        else
            s += QChar(char16_t(c));
    }
    return s;
}

QString SecaoCDATA(const QString &texto)
{
    QString s = QStringLiteral("<![CDATA[");
    const auto ucs4 = texto.toUcs4();
    for (int i = 0; i < ucs4.size(); ++i) {
        const char32_t c = ucs4.at(i);
        if (!caractereXmlValido(c))
            continue;
        if (c > 0xFF) {
            s += QStringLiteral("]]>");
            acrescentaReferencia(s, c);
            s += QStringLiteral("<![CDATA[");
        } else if (c == U'>' && s.endsWith(QLatin1String("]]"))) {
            // "]]>" would end the section: close it between the brackets.
            s += QStringLiteral("]]><![CDATA[>");
        } else {
            s += QChar(char16_t(c));
        }
    }
    s += QStringLiteral("]]>");
    return s;
}

QByteArray CodificaLatin1Xml(const QString &texto)
{
    QByteArray b;
    b.reserve(texto.size());
    const auto ucs4 = texto.toUcs4();
    for (const char32_t c : ucs4) {
        if (c <= 0xFF)
            b += char(uchar(c));
        else
            b += "&#" + QByteArray::number(quint32(c)) + ';';
    }
    return b;
}

} // namespace quorvel

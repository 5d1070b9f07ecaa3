#include "media/documento_xml.h"

#include "media/erro_midia.h"
#include "util/mensagens_sistema.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>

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
            if (!pilha.empty() && pilha.back().coleta && !pilha.back().caminho.isEmpty())
                pilha.back().texto += r.text();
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
    QXmlStreamReader r(&f);
    DocumentoXmlLido d;
    percorre(r, limites, d.m_textos, d.m_raiz, d.m_filhosDados);
    return d;
}

DocumentoXmlLido LeDocumentoXmlDeDados(const QByteArray &dados, const LimitesXml &limites)
{
    if (dados.size() > limites.tamanhoMaximo)
        throw ErroDocumentoXml(QStringLiteral("Documento recusado: tamanho acima do limite de ")
                               + QString::number(limites.tamanhoMaximo) + QStringLiteral(" bytes"));
    QXmlStreamReader r(dados);
    DocumentoXmlLido d;
    percorre(r, limites, d.m_textos, d.m_raiz, d.m_filhosDados);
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

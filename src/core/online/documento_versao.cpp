/*
 * Reads and validates the version document, builds the addresses of that document and of the
 * installer, and compares versions as text with their points removed.
 */
#include "online/documento_versao.h"

#include "online/enderecos.h"
#include "util/profundidade.h"

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>
#include <QUrl>

namespace quorvel {

namespace {

QString textoFilho(const QDomElement &pai, const char *nome)
{
    return pai.firstChildElement(QLatin1String(nome)).text();
}

QString semPontos(QString versao)
{
    return versao.remove(QLatin1Char('.'));
}

} // namespace

bool NomeInstaladorSeguro(const QString &nome)
{
    // Anchored at the very end: "$" alone would also take a name that ends in
    // a line feed.
    static const QRegularExpression permitido(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._ -]{0,199}")));
    // Accepts 1 to 200 characters that start with a letter or digit: "setup 3.0.exe" passes, while
    // "../x.exe", "a..b", "x.exe." and "x.exe " are refused.
    return permitido.match(nome).hasMatch() && !nome.contains(QLatin1String(".."))
        && !nome.endsWith(QLatin1Char(' ')) && !nome.endsWith(QLatin1Char('.'));
}

std::optional<DocumentoVersao> LeDocumentoVersao(const QByteArray &conteudo, const QString &nomePrograma)
{
    // The DOM builds and frees its tree recursively: deep nesting is refused
    // before it is parsed.
    if (VerificaProfundidadeXml(conteudo))
        return std::nullopt;
    QDomDocument doc;
    if (!doc.setContent(conteudo))
        return std::nullopt;
    // Only the first element named after the program is read; elements for other programs are
    // ignored.
    const QDomElement programa = doc.documentElement().firstChildElement(nomePrograma);
    if (programa.isNull())
        return std::nullopt;

    DocumentoVersao d;
    d.arquivoInstalacao = textoFilho(programa, "arquivoInstalacao").trimmed();
    d.versaoAtual = textoFilho(programa, "versaoAtual").trimmed();
    // Not trimmed, so the message keeps its own line breaks and spacing.
    d.mensagemPre = textoFilho(programa, "mensagemPre");
    // Only exactly "S" after trimming counts as true; "s" or "Sim" give false.
    d.exibirMsgPre = textoFilho(programa, "exibirMsgPre").trimmed() == QLatin1String("S");
    d.permitirVersaoAnterior = textoFilho(programa, "permitirVersaoAnterior").trimmed() == QLatin1String("S");

    static const QRegularExpression hex64(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString digest = textoFilho(programa, "sha256ArquivoInstalacao").trimmed();
    // Anything but exactly 64 hex digits leaves the digest empty. Lower-casing makes it match the
    // hex that sha256DoArquivo produces.
    if (hex64.match(digest).hasMatch())
        d.sha256Instalacao = digest.toLower().toLatin1();

    if (d.versaoAtual.isEmpty() || !NomeInstaladorSeguro(d.arquivoInstalacao))
        return std::nullopt;
    return d;
}

QString UrlDocumentoVersao(const EnderecosOnline &enderecos)
{
    return enderecos.noSite(QLatin1String(CaminhoArquivosAplicativo) + QLatin1String(NomeArquivoVersao));
}

QString UrlInstalador(const EnderecosOnline &enderecos, const QString &arquivoInstalacao)
{
    // The name is percent-encoded, so a space becomes "%20".
    return enderecos.noSite(QLatin1String(CaminhoAplicativo))
        + QString::fromLatin1(QUrl::toPercentEncoding(arquivoInstalacao));
}

bool VersaoOfertadaMaior(const QString &ofertada, const QString &propria)
{
    return semPontos(ofertada) > semPontos(propria);
}

} // namespace quorvel

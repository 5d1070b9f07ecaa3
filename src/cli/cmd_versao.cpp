// quorvel-cli versao [--site URL] [--tempo-limite MS]
//
// Prints this program's version and, when the authority's site answers, the
// version it offers and whether it is newer:
//
//   Versão deste programa: 3.0.1.6
//   Versão disponível: 3.0.1.7
//   Atualização disponível: sim
//
// The site is --site URL, else the environment variable QUORVEL_SITE, else the
// default address. --tempo-limite is how long to wait for the site, in
// milliseconds (default 15000): for its answer, between two blocks of data,
// and for the whole document. Nothing is installed. Exit 0 when the offered
// version was read, 3 when the site did not answer or sent no valid version
// document, 2 on usage errors.

#include "comando.h"

#include "base/versao.h"
#include "online/documento_versao.h"
#include "online/download.h"
#include "online/enderecos.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace quorvel::cli {

namespace {

bool enderecoHttp(const QString &texto)
{
    const QUrl url(texto, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (esquema == QLatin1String("http") || esquema == QLatin1String("https"));
}

int versao(Contexto &ctx)
{
    EnderecosOnline enderecos = EnderecosOnline::padrao();
    const QString doAmbiente = qEnvironmentVariable("QUORVEL_SITE").trimmed();
    if (!doAmbiente.isEmpty())
        enderecos.site = doAmbiente;
    OpcoesDownload opcoes;
    opcoes.tamanhoMaximo = 1024 * 1024;
    opcoes.msConexao = 15000;
    opcoes.msInatividade = 15000;
    opcoes.msTotal = 15000;

    const QString uso = QStringLiteral("uso: versao [--site URL] [--tempo-limite MS]");
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        if (a == QLatin1String("--site") || a == QLatin1String("--tempo-limite")) {
            if (i + 1 >= ctx.args.size())
                return ctx.uso(QStringLiteral("a opção %1 exige um valor; ").arg(a) + uso);
            const QString valor = ctx.args.at(++i);
            if (a == QLatin1String("--site")) {
                enderecos.site = valor;
            } else {
                bool ok = false;
                const int ms = valor.toInt(&ok);
                if (!ok || ms <= 0)
                    return ctx.uso(QStringLiteral("tempo limite inválido: ") + valor);
                opcoes.msConexao = ms;
                opcoes.msInatividade = ms;
                opcoes.msTotal = ms;
            }
        } else {
            return ctx.uso(QStringLiteral("argumento inesperado: ") + a + QStringLiteral("; ") + uso);
        }
    }
    if (!enderecoHttp(enderecos.site))
        return ctx.uso(QStringLiteral("endereço de site inválido: ") + enderecos.site);

    const QString propria = VersaoAtual();
    *ctx.out << "Versão deste programa: " << propria << Qt::endl;

    QTemporaryDir pasta;
    if (!pasta.isValid())
        return ctx.erro(QStringLiteral("não foi possível criar uma pasta temporária"));
    const QString url = UrlDocumentoVersao(enderecos);
    const QString caminho = pasta.filePath(QLatin1String(NomeArquivoVersao));
    const ResultadoDownload r = BaixaArquivo(QUrl(url), caminho, opcoes);
    if (!r.ok())
        return ctx.erro(QStringLiteral("não foi possível obter a versão disponível em %1: %2").arg(url, r.erro));

    QFile arquivo(caminho);
    std::optional<DocumentoVersao> documento;
    if (arquivo.open(QIODevice::ReadOnly))
        documento = LeDocumentoVersao(arquivo.readAll());
    if (!documento)
        return ctx.erro(QStringLiteral("o documento de versões recebido de %1 não é válido").arg(url));

    *ctx.out << "Versão disponível: " << documento->versaoAtual << Qt::endl;
    *ctx.out << "Atualização disponível: "
             << (VersaoOfertadaMaior(documento->versaoAtual, propria) ? "sim" : "não") << Qt::endl;
    return SaidaOk;
}

const RegistroComando registro(QStringLiteral("versao"),
                               QStringLiteral("versao [--site URL] [--tempo-limite MS]   versão deste programa e a "
                                              "disponível no site"),
                               versao);

} // namespace

} // namespace quorvel::cli

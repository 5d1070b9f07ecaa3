/*
 * Opens the online help and the web links for the user. AbreAjuda downloads the help PDF into the
 * current folder when connected, checks that the file starts with the PDF signature, and hands it
 * to the opener. LinksWeb lists menu entries built from EnderecosOnline, while AbreLink and
 * AbrePaginaStatusHttp open an address only when connected. Status texts and messages go through
 * Interacao. Opening is done by an AbridorEndereco callable, and AbridorPadrao gives one that
 * passes to QDesktopServices.
 */
#include "online/ajuda.h"

#include "base/interacao.h"
#include "online/enderecos.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>

namespace quorvel {

// The default opener hands the URL to the desktop's default handler and returns whether the
// handler accepted it.
AbridorEndereco AbridorPadrao()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QString UrlAjuda(const EnderecosOnline &enderecos)
{
    return enderecos.noSite(QLatin1String(CaminhoArquivosAplicativo) + QLatin1String(NomeArquivoAjuda));
}

// True only when the file opens and its first five bytes are "%PDF-"; a shorter or unreadable file
// gives false.
static bool parecePdf(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

bool AbreAjuda(const QString &dirCorrente, const EnderecosOnline &enderecos, bool conectado,
               Interacao &interacao, const AbridorEndereco &abre, const OpcoesDownload &opcoes)
{
    bool aberto = false;
    if (conectado) {
        interacao.status(QStringLiteral("Fazendo download do arquivo de ajuda. Aguarde..."));
        const QString destino = QDir(dirCorrente).filePath(QLatin1String(NomeArquivoAjuda));
        // The options are copied so the caller's stay unchanged; an unset interaction falls back
        // to this one, and a non-positive size limit falls back to TamanhoMaximoAjuda.
        OpcoesDownload o = opcoes;
        if (!o.interacao)
            o.interacao = &interacao;
        if (o.tamanhoMaximo <= 0)
            o.tamanhoMaximo = TamanhoMaximoAjuda;
        // An answer that is not a PDF (an error page) is not the help document.
        aberto = DownloadArquivo(UrlAjuda(enderecos), destino, o) && parecePdf(destino)
            && abre(QUrl::fromLocalFile(destino));
    }
    // Being offline, a failed download, a non-PDF answer and a refused opener all end in the same
    // error message.
    if (!aberto)
        interacao.mensagem(QStringLiteral("Não foi possível realizar o download do arquivo de ajuda!"),
                           QString(), TipoMensagem::Erro);
    // The status is cleared on both outcomes, after any message.
    interacao.status(QString());
    return aberto;
}

QList<LinkWeb> LinksWeb(const EnderecosOnline &enderecos)
{
    const QString resolucoes = QString::fromUtf8(MenuResolucoes);
    // Entries with a group text go under the resolutions menu; the last field is set only for the
    // password entry.
    return {
        {resolucoes, QStringLiteral("4855/2015"),
         enderecos.noSite(QStringLiteral("/empresas/legislacao_tributaria/resolucoes/2015/rr4855_2015.htm")), false},
        {resolucoes, QStringLiteral("5029/2017"),
         enderecos.noSite(QStringLiteral("/empresas/legislacao_tributaria/resolucoes/2017/rr5029_2017.htm")), false},
        {QString(), QStringLiteral("Aplicativo - Página de Ajuda e Instalação"), enderecos.portalServicos, false},
        {QString(), QStringLiteral("MOXTAVRO - Transmissor Eletrônico de Dados "),
         enderecos.noSite(QStringLiteral("/empresas/moxtavro/")), false},
        {QString(), QStringLiteral("Obter ou alterar senha do KELDA"),
         enderecos.portalContribuinte + QStringLiteral("/sol/"), true},
    };
}

bool AbreLink(const QString &endereco, bool conectado, Interacao &interacao, const AbridorEndereco &abre)
{
    interacao.status(QStringLiteral("Carregando página. Aguarde..."));
    bool aberto = false;
    if (conectado)
        aberto = abre(QUrl(endereco));
    else
        interacao.mensagem(QStringLiteral("Sem conexão com a internet no momento!"));
    interacao.status(QString());
    return aberto;
}

bool AbrePaginaStatusHttp(const EnderecosOnline &enderecos, bool conectado, Interacao &interacao,
                          const AbridorEndereco &abre)
{
    // Offline, this warns and returns false without calling the opener, and it sets no status
    // text.
    if (!conectado) {
        interacao.mensagem(QStringLiteral(
            "Dispositivo sem conexão com a internet no momento!\nAs funcionalidades dependentes deste recurso "
            "ficarão indisponíveis,\ncomo por exemplo a transmissão dos dados à TAVRO."));
        return false;
    }
    return abre(QUrl(enderecos.paginaStatusHttp));
}

} // namespace quorvel

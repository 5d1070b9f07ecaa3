/*
 * Packs or unpacks a single file chosen by the user, for two menu tools and one button. Each entry
 * asks `interacao` for a file, builds the destination path with TrocaExtensao and may ask before
 * replacing an existing file. It then runs Comprimir or Descomprimir and catches ErroMidia so the
 * user sees a message instead of an exception. The menu tools show a "wait" panel with pMsgPanel
 * and always clear it before any message.
 */
#include "media/ferramentas_zib.h"

#include "media/compressao.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

// Caption for the dialogs and messages of the two menu tools; the media page button uses
// "Descomprimir" instead.
const QString TituloCompactacao = QStringLiteral("Compactação para .zib");

// Position of the extension's "." in the file name part of `caminho`, or -1.
qsizetype inicioExtensao(const QString &caminho)
{
    // Both separators are checked so Windows and Qt paths both work. A dot in a folder name sits
    // before the last separator and does not count: in "C:\a.b\arq" the last separator is at index
    // 6 and the dot at 4, so the result is -1. In ".zib" the dot at 0 still counts, because a
    // missing separator gives -1.
    const qsizetype barra = qMax(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
    const qsizetype ponto = caminho.lastIndexOf(QLatin1Char('.'));
    return ponto > barra ? ponto : -1;
}

QString extensaoMinuscula(const QString &caminho)
{
    const qsizetype p = inicioExtensao(caminho);
    // Lowercased so that a name like "X.ZIB" passes the ".zib" check in DescompactarArquivoZib.
    return p < 0 ? QString() : caminho.mid(p).toLower();
}

QString pastaExistenteOu(const QString &pasta, const QString &alternativa)
{
    // A folder that is stored but no longer exists falls back to `alternativa`, the same as an
    // empty one.
    return !pasta.isEmpty() && QFileInfo(pasta).isDir() ? pasta : alternativa;
}

} // namespace

QString TrocaExtensao(const QString &caminho, const QString &extensao)
{
    const qsizetype p = inicioExtensao(caminho);
    // "x/doc.xml" with ".zib" gives "x/doc.zib", and "x/doc" gives "x/doc.zib".
    return (p < 0 ? caminho : caminho.left(p)) + extensao;
}

QString DestinoCompactacaoZib(const QString &arquivoXml, const QString &dirZib)
{
    // Only the source's file name is kept; its folder is replaced by `dirZib`.
    return QDir(dirZib).filePath(TrocaExtensao(QFileInfo(arquivoXml).fileName(), QStringLiteral(".zib")));
}

QString CompactarArquivoParaZib(Interacao &interacao, const Pastas &pastas)
{
    const QString origem = interacao.escolheArquivoParaAbrir(QStringLiteral("Compactar um arquivo para .zib"),
                                                             pastas.DirXML(), QStringLiteral("Arquivos XML (*.xml)"));
    if (origem.isEmpty())
        return QString();
    const QString destino = DestinoCompactacaoZib(origem, pastas.DirZIB());
    // The replace question defaults to No. Declining ends the command with an empty result instead
    // of asking for another file.
    if (QFileInfo::exists(destino)
        && !interacao.confirma(QStringLiteral("O arquivo de destino da compactação (") + QDir::toNativeSeparators(destino)
                                   + QStringLiteral(") já existe!") + QStringLiteral("\n\n")
                                   + QStringLiteral("Deseja continuar mesmo assim sobrepondo o aquivo?"),
                               TituloCompactacao, Botao::Nao))
        return QString();

    // The panel stays up while compressing and is cleared on both outcomes, before any message is
    // shown.
    pMsgPanel(interacao, QStringLiteral("Compactando. Aguarde..."));
    try {
        Comprimir(origem, destino);
    } catch (const ErroMidia &e) {
        pMsgPanel(interacao, QString());
        interacao.mensagem(e.mensagem(), TituloCompactacao, TipoMensagem::Erro);
        return QString();
    }
    pMsgPanel(interacao, QString());
    return destino;
}

QString DescompactarArquivoZib(Interacao &interacao, const Pastas &pastas)
{
    // The loop repeats the choice after a wrong extension or a declined replacement. Only a
    // cancel, a failure or a success returns.
    for (;;) {
        const QString origem = interacao.escolheArquivoParaAbrir(QStringLiteral("Descompactar um arquivo .zib"),
                                                                 pastas.DirZIB(), QStringLiteral("*.zib"));
        if (origem.isEmpty())
            return QString();
        if (extensaoMinuscula(origem) != QLatin1String(".zib")) {
            interacao.mensagem(QStringLiteral("Extensão do arquivo selecionado deve corresponder a um tipo .zib!"),
                               TituloCompactacao, TipoMensagem::Aviso);
            continue;
        }
        // The document is written next to the source, in the same folder.
        const QString destino = TrocaExtensao(origem, QStringLiteral(".xml"));
        if (QFileInfo::exists(destino)
            && !interacao.confirma(QStringLiteral("O arquivo de destino da compactação (")
                                       + QDir::toNativeSeparators(destino) + QStringLiteral(") já existe!")
                                       + QStringLiteral("\n\n")
                                       + QStringLiteral("Deseja continuar mesmo assim sobrepondo o arquivo?"),
                                   TituloCompactacao, Botao::Nao))
            continue;

        pMsgPanel(interacao, QStringLiteral("Descompactando. Aguarde..."));
        try {
            Descomprimir(origem, destino);
        } catch (const ErroMidia &e) {
            pMsgPanel(interacao, QString());
            interacao.mensagem(e.mensagem(), TituloCompactacao, TipoMensagem::Erro);
            return QString();
        }
        pMsgPanel(interacao, QString());
        interacao.mensagem(QStringLiteral("Desompactação concluída para o mesmo diretório do arquivo fonte"),
                           TituloCompactacao);
        return destino;
    }
}

QString DescomprimirMidiaEscolhida(Interacao &interacao, const Pastas &pastas, QString &dirDescomp)
{
    const QString origem = interacao.escolheArquivoParaAbrir(QStringLiteral("Descomprimir"),
                                                             pastaExistenteOu(dirDescomp, pastas.DirZIB()),
                                                             QStringLiteral("Arquivos ZIB (*.zib)"));
    if (origem.isEmpty())
        return QString();
    const QString destino = TrocaExtensao(origem, QStringLiteral(".xml"));
    // On a cancel or a failure `dirDescomp` is left as it was. The ErroMidia text is replaced by a
    // general message.
    try {
        // A document chosen by mistake (destination = source) is refused by
        // the decompression without being touched.
        Descomprimir(origem, destino);
    } catch (const ErroMidia &) {
        interacao.mensagem(QStringLiteral("Erro ao descompactar o arquivo!"), QStringLiteral("Descomprimir"),
                           TipoMensagem::Erro);
        return QString();
    }
    // This is the folder of the chosen source, since the destination only changes the extension.
    dirDescomp = QFileInfo(destino).absolutePath();
    interacao.mensagem(QStringLiteral("Descompressão OK"), QStringLiteral("Descomprimir"));
    return destino;
}

} // namespace quorvel

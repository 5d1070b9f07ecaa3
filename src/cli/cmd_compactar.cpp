// quorvel-cli compactar / descompactar: pack a document into a media file and
// back, as the manual tools do.

#include "comando.h"

#include "media/compressao.h"
#include "media/ferramentas_zib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace quorvel;
using namespace quorvel::cli;

namespace {

// Asks before replacing an existing destination (the tools' question; --sim
// answers Yes). Returns false when the user declined.
bool podeSobrepor(Contexto &ctx, const QString &destino, const QString &palavraArquivo)
{
    // A missing destination needs no question; only an existing one is asked about.
    if (!QFileInfo::exists(destino))
        return true;
    // The default button is No, so only an explicit Yes, or --sim, lets the existing file be
    // replaced.
    return ctx.interacao->confirma(QStringLiteral("O arquivo de destino da compactação (")
                                       + QDir::toNativeSeparators(destino) + QStringLiteral(") já existe!")
                                       + QStringLiteral("\n\n")
                                       + QStringLiteral("Deseja continuar mesmo assim sobrepondo o ") + palavraArquivo
                                       + QLatin1Char('?'),
                                   QStringLiteral("Compactação para .zib"), Botao::Nao);
}

// Both commands share this body: it checks the arguments, works out the destination, asks before
// overwriting, runs the conversion and prints where it wrote; an ErroMidia from the conversion
// becomes an error exit.
int executa(Contexto &ctx, bool compactar)
{
    const QString nome = compactar ? QStringLiteral("compactar") : QStringLiteral("descompactar");
    // Only one or two arguments are accepted: the source and an optional destination.
    if (ctx.args.isEmpty() || ctx.args.size() > 2)
        return ctx.uso(QStringLiteral("uso: quorvel-cli ") + nome
                       + (compactar ? QStringLiteral(" ARQUIVO.xml [DESTINO.zib]")
                                    : QStringLiteral(" ARQUIVO.zib [DESTINO.xml]")));
    const QString origem = QFileInfo(ctx.args.at(0)).absoluteFilePath();
    // Only unpacking checks the source extension, ignoring case, so "m.ZIB" passes; packing takes
    // any source name.
    if (!compactar && QFileInfo(origem).suffix().toLower() != QLatin1String("zib"))
        return ctx.uso(QStringLiteral("Extensão do arquivo selecionado deve corresponder a um tipo .zib!"));
    QString destino;
    if (ctx.args.size() == 2) {
        // An explicit destination is made absolute against the current folder and used as given,
        // skipping the folder creation below.
        destino = QFileInfo(ctx.args.at(1)).absoluteFilePath();
    } else if (compactar) {
        // As the manual tool: into the ZIB folder of the data folder.
        const Pastas pastas(Pastas::resolveDirCorrente(ctx.pastaDados, QCoreApplication::applicationDirPath()));
        // Failing to create the ZIB folder stops before any question or write.
        if (!QDir().mkpath(pastas.DirZIB()))
            return ctx.erro(QStringLiteral("não foi possível criar a pasta ") + QDir::toNativeSeparators(pastas.DirZIB()));
        destino = DestinoCompactacaoZib(origem, pastas.DirZIB());
    } else {
        // Unpacking with no destination derives one from the source with the extension changed to
        // ".xml".
        destino = TrocaExtensao(origem, QStringLiteral(".xml"));
    }
    // Declining becomes an error exit and nothing is written.
    if (!podeSobrepor(ctx, destino, compactar ? QStringLiteral("aquivo") : QStringLiteral("arquivo")))
        return ctx.erro(QStringLiteral("o arquivo de destino já existe e não foi sobreposto (use --sim para sobrepor): ")
                        + QDir::toNativeSeparators(destino));
    try {
        if (compactar)
            Comprimir(origem, destino);
        else
            Descomprimir(origem, destino);
    } catch (const ErroMidia &e) {
        // The media error's own message is what the user sees.
        return ctx.erro(e.mensagem());
    }
    *ctx.out << QDir::toNativeSeparators(destino) << Qt::endl;
    // The destination path is printed only after a successful conversion.
    return SaidaOk;
}

// Static registration objects tie each command name and help line to executa with its direction.
const RegistroComando registroCompactar(
    QStringLiteral("compactar"),
    QStringLiteral("compactar ARQUIVO.xml [DESTINO.zib]   compacta o documento numa mídia .zib (em Arquivos_ZIB)"),
    [](Contexto &ctx) { return executa(ctx, true); });

const RegistroComando registroDescompactar(
    QStringLiteral("descompactar"),
    QStringLiteral("descompactar ARQUIVO.zib [DESTINO.xml] descompacta a mídia .zib no documento .xml"),
    [](Contexto &ctx) { return executa(ctx, false); });

} // namespace

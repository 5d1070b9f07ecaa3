/*
 * Saves files through QSaveFile, so the destination changes only when `commit` succeeds, and
 * reports each failure as a ResultadoOperacao built from `mensagemErroGravacao`. The byte-array
 * overload wraps its data in a writer callback. EscritaCompartilhada holds one process-wide
 * recursive mutex for as long as the object lives.
 */
#include "util/gravacao_segura.h"
#include "util/mensagens_sistema.h"

#include <QDir>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QSaveFile>

namespace quorvel {

// A function-local static is created on first use and its initialisation is thread-safe. Being
// recursive, it lets nested EscritaCompartilhada objects on one thread lock again without
// deadlock.
static QRecursiveMutex &mutexEscritaCompartilhada()
{
    static QRecursiveMutex mutex;
    return mutex;
}

EscritaCompartilhada::EscritaCompartilhada()
{
    mutexEscritaCompartilhada().lock();
}

EscritaCompartilhada::~EscritaCompartilhada()
{
    mutexEscritaCompartilhada().unlock();
}

QString mensagemErroGravacao(const QString &caminho, const QString &motivo)
{
    return QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(caminho)
           + QStringLiteral(": ") + motivo;
}

static ResultadoOperacao falha(const QString &caminho, const QString &motivo)
{
    return ResultadoOperacao::falha(mensagemErroGravacao(caminho, motivo));
}

ResultadoOperacao gravaArquivoSeguro(const QString &caminho, const EscritorDeArquivo &escreve)
{
    if (caminho.isEmpty())
        return falha(caminho, QStringLiteral("caminho vazio"));
    if (QFileInfo(caminho).isDir())
        return falha(caminho, QStringLiteral("o caminho é uma pasta"));

    QSaveFile arquivo(caminho);
    // Never write in place: the old file must survive any failure.
    arquivo.setDirectWriteFallback(false);
    if (!arquivo.open(QIODevice::WriteOnly))
        return falha(caminho, DescricaoErroArquivo(arquivo));

    QString motivo;
    // With no writer, nothing is written and the commit replaces the destination with an empty
    // file.
    const bool escreveu = escreve ? escreve(arquivo, motivo) : true;
    if (!escreveu || arquivo.error() != QFileDevice::NoError) {
        // The reason shown is the writer's own first, then the device error, then a generic text.
        if (arquivo.error() != QFileDevice::NoError && motivo.isEmpty())
            motivo = DescricaoErroArquivo(arquivo);
        if (motivo.isEmpty())
            motivo = QStringLiteral("gravação interrompida");
        // Discards the temporary file, leaving the destination untouched.
        arquivo.cancelWriting();
        return falha(caminho, motivo);
    }
    if (!arquivo.commit())
        return falha(caminho, DescricaoErroArquivo(arquivo));
    return ResultadoOperacao::sucesso();
}

ResultadoOperacao gravaArquivoSeguro(const QString &caminho, const QByteArray &conteudo)
{
    return gravaArquivoSeguro(caminho, [&conteudo](QIODevice &dispositivo, QString &) {
        // A short write counts as failure, so partial contents are never committed.
        return dispositivo.write(conteudo) == conteudo.size();
    });
}

} // namespace quorvel

/*
 * Computes SHA-1 and MD5 digests of files, and an MD5 of text, as hexadecimal strings. Every file
 * variant goes through digestoArquivo, which checks the path, opens the file read-only and feeds
 * it to QCryptographicHash in fixed blocks; the public functions only pick the algorithm and the
 * letter case. Any failure becomes an ErroMidia naming the path.
 */
#include "media/digestos.h"

#include "util/codificacao.h"
#include "util/mensagens_sistema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace quorvel {

namespace {

// Reads the file in blocks into the hash.
QByteArray digestoArquivo(const QString &caminho, QCryptographicHash::Algorithm algoritmo)
{
    // Every failure goes through this lambda, so each message is the native-separator path
    // followed by the reason; it throws and never returns.
    const auto falha = [&caminho](const QString &motivo) {
        throw ErroMidia(QStringLiteral("Não foi possível calcular o verificador do arquivo ")
                        + QDir::toNativeSeparators(caminho) + QStringLiteral(": ") + motivo + QLatin1Char('.'));
    };
    // Existence and the folder case are checked before opening, so each gets its own reason
    // instead of the generic open error.
    const QFileInfo info(caminho);
    if (!info.exists())
        falha(QStringLiteral("o arquivo não foi encontrado"));
    if (info.isDir())
        falha(QStringLiteral("o caminho indica uma pasta"));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        falha(DescricaoErroArquivo(arquivo));

    QCryptographicHash hash(algoritmo);
    // A fixed 64 KiB buffer keeps memory bounded whatever the file's size.
    std::vector<char> bloco(64 * 1024);
    for (;;) {
        const qint64 lidos = arquivo.read(bloco.data(), qint64(bloco.size()));
        // A negative count is a read error; zero below is end of file.
        if (lidos < 0)
            falha(DescricaoErroArquivo(arquivo));
        if (lidos == 0)
            break;
        hash.addData(QByteArrayView(bloco.data(), lidos));
    }
    return hash.result();
}

QString hexMaiusculo(const QByteArray &digesto)
{
    // toHex yields lower-case digits, which are upper-cased here: the bytes 0xAB 0x01 give "AB01".
    return QString::fromLatin1(digesto.toHex().toUpper());
}

} // namespace

QString GeraSHA1Arquivo(const QString &caminho)
{
    return hexMaiusculo(digestoArquivo(caminho, QCryptographicHash::Sha1));
}

QString GeraMD5Arquivo(const QString &caminho)
{
    return hexMaiusculo(digestoArquivo(caminho, QCryptographicHash::Md5));
}

QString GeraMD5ArquivoEnvio(const QString &caminho)
{
    // Same digest bytes as GeraMD5Arquivo, but left lower-case: 0xAB 0x01 gives "ab01".
    return QString::fromLatin1(digestoArquivo(caminho, QCryptographicHash::Md5).toHex());
}

QString GeraMD5Texto(const QString &texto)
{
    return hexMaiusculo(QCryptographicHash::hash(codificaWindows1252(texto), QCryptographicHash::Md5));
}


} // namespace quorvel

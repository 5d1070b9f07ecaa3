#include "media/digestos.h"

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
    const auto falha = [&caminho](const QString &motivo) {
        throw ErroMidia(QStringLiteral("Não foi possível calcular o verificador do arquivo ")
                        + QDir::toNativeSeparators(caminho) + QStringLiteral(": ") + motivo + QLatin1Char('.'));
    };
    const QFileInfo info(caminho);
    if (!info.exists())
        falha(QStringLiteral("o arquivo não foi encontrado"));
    if (info.isDir())
        falha(QStringLiteral("o caminho indica uma pasta"));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        falha(QStringLiteral("o arquivo não pôde ser aberto (") + arquivo.errorString() + QLatin1Char(')'));

    QCryptographicHash hash(algoritmo);
    std::vector<char> bloco(64 * 1024);
    for (;;) {
        const qint64 lidos = arquivo.read(bloco.data(), qint64(bloco.size()));
        if (lidos < 0)
            falha(QStringLiteral("erro de leitura (") + arquivo.errorString() + QLatin1Char(')'));
        if (lidos == 0)
            break;
        hash.addData(QByteArrayView(bloco.data(), lidos));
    }
    return hash.result();
}

QString hexMaiusculo(const QByteArray &digesto)
{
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
    return QString::fromLatin1(digestoArquivo(caminho, QCryptographicHash::Md5).toHex());
}

QString GeraMD5Texto(const QString &texto)
{
    return hexMaiusculo(QCryptographicHash::hash(CodificaWindows1252(texto), QCryptographicHash::Md5));
}

QByteArray CodificaWindows1252(const QString &texto)
{
    // Code points of the bytes 0x80 to 0x9F; 0 marks the five unassigned bytes.
    static constexpr char16_t Faixa80[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t u = texto.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) {
            r.append('?');  // one character outside the code page, held in two units
            ++i;
            continue;
        }
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r.append(char(u));
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 32; ++k) {
            if (Faixa80[k] != 0 && Faixa80[k] == u) {
                byte = char(0x80 + k);
                break;
            }
        }
        r.append(byte);
    }
    return r;
}

} // namespace quorvel

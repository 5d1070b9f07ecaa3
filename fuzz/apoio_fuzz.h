#pragma once

// Shared by the fuzz targets (fuzz_<reader>.cpp, one libFuzzer entry point
// each). A target includes this header, defines LLVMFuzzerTestOneInput and
// feeds the bytes to one reader; anything the reader must never do (crash,
// read out of bounds, hang, leak, exhaust memory, break a documented
// invariant) is reported by libFuzzer and the sanitizers.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quorvel::fuzz {

// The bytes libFuzzer gives, without a copy.
inline QByteArray bytes(const uint8_t *dados, size_t tamanho)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
}

// A folder for the readers that take a file path, one per process, in
// memory (/dev/shm) when the system has it.
inline const QString &pasta()
{
    static const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                           : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/quorvel-fuzz-XXXXXX"));
    static const QString caminho = dir.path();
    if (!dir.isValid()) {
        std::fprintf(stderr, "sem pasta temporária\n");
        std::abort();
    }
    return caminho;
}

// Writes the input to `nome` in that folder and returns the full path.
inline QString arquivo(const QString &nome, const uint8_t *dados, size_t tamanho)
{
    const QString caminho = pasta() + QLatin1Char('/') + nome;
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(reinterpret_cast<const char *>(dados), qint64(tamanho)) != qint64(tamanho)) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(caminho));
        std::abort();
    }
    return caminho;
}

// A broken invariant: report it as a crash so libFuzzer keeps the input.
inline void exige(bool condicao, const char *descricao)
{
    if (!condicao) {
        std::fprintf(stderr, "invariante violada: %s\n", descricao);
        std::abort();
    }
}

// Qt's warnings about malformed input are expected by the thousands.
inline void silenciaQt()
{
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &, const QString &msg) {
        if (tipo == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(msg));
            std::abort();
        }
    });
}

} // namespace quorvel::fuzz

// Every target silences Qt in its initialisation.
#define QUORVEL_FUZZ_INICIALIZA()                                                                    \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                             \
    {                                                                                                \
        quorvel::fuzz::silenciaQt();                                                                 \
        return 0;                                                                                    \
    }

/*
 * Compresses data into a single zlib stream and decompresses it again, either file to file or
 * within memory. Each direction has one streaming core that works on any QIODevice in 64 KiB
 * blocks, so memory use stays bounded whatever the input size. The file variants open the source,
 * open the destination as a QSaveFile, stream the data and then commit, so the destination is
 * replaced only after the whole stream was written. Every failure throws ErroMidia before the
 * commit. Messages give the path with native separators, or speak of "os dados" when the path is
 * empty, as it is in the in-memory calls.
 */
#include "media/compressao.h"
#include "util/mensagens_sistema.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <vector>

namespace quorvel {

namespace {

constexpr int NivelCompressao = 9;       // best compression
// A positive value of 15 selects the zlib wrapper, with its header and Adler-32 trailer, rather
// than raw deflate or gzip. inflateInit2 gets the same value, so only zlib-wrapped input is
// accepted.
constexpr int BitsJanela = 15;           // 32 KiB window, zlib wrapper
constexpr int NivelMemoria = 8;
// This is both the read size and the output buffer size; it is cast to uInt for avail_in and
// avail_out, which it fits easily.
constexpr qint64 TamanhoBloco = 64 * 1024;

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// Exact multiples of a MiB are shown in MiB and anything else in bytes: 134217728 gives "128 MiB",
// while 1572864 (1.5 MiB) gives "1572864 bytes".
QString textoLimite(qint64 limite)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (limite >= MiB && limite % MiB == 0)
        return QString::number(limite / MiB) + QStringLiteral(" MiB");
    return QString::number(limite) + QStringLiteral(" bytes");
}

// Builds the message of a failed step. `arquivo` is empty for data in memory.
[[noreturn]] void falhaCompactar(const QString &arquivo, const QString &motivo)
{
    if (arquivo.isEmpty())
        throw ErroMidia(QStringLiteral("Não foi possível compactar os dados: ") + motivo + QLatin1Char('.'));
    throw ErroMidia(QStringLiteral("Não foi possível compactar o arquivo ") + nativo(arquivo)
                    + QStringLiteral(": ") + motivo + QLatin1Char('.'));
}

[[noreturn]] void falhaDescompactar(const QString &arquivo, const QString &motivo)
{
    if (arquivo.isEmpty())
        throw ErroMidia(QStringLiteral("Não foi possível descompactar os dados: ") + motivo + QLatin1Char('.'));
    throw ErroMidia(QStringLiteral("Não foi possível descompactar o arquivo ") + nativo(arquivo)
                    + QStringLiteral(": ") + motivo + QLatin1Char('.'));
}

[[noreturn]] void falhaGravar(const QString &destino, const QString &motivo)
{
    if (destino.isEmpty())
        throw ErroMidia(QStringLiteral("Não foi possível gravar os dados: ") + motivo + QLatin1Char('.'));
    throw ErroMidia(QStringLiteral("Não foi possível gravar o arquivo ") + nativo(destino)
                    + QStringLiteral(": ") + motivo + QLatin1Char('.'));
}

// The destructor ends the stream on every exit, including the throws below. iniciado is set only
// after a successful init, so a stream that failed to start is never ended.
struct FluxoDeflate
{
    z_stream z{};
    bool iniciado = false;
    ~FluxoDeflate()
    {
        if (iniciado)
            deflateEnd(&z);
    }
};

struct FluxoInflate
{
    z_stream z{};
    bool iniciado = false;
    ~FluxoInflate()
    {
        if (iniciado)
            inflateEnd(&z);
    }
};

// A zero-byte chunk is skipped. A short write, such as on a full disk, is treated as a failure.
void grava(QIODevice &saida, const char *dados, qint64 n, const QString &destino)
{
    if (n > 0 && saida.write(dados, n) != n)
        falhaGravar(destino, DescricaoErroArquivo(saida));
}

// Compresses everything `entrada` holds into `saida`.
void comprimeFluxo(QIODevice &entrada, QIODevice &saida, const QString &origem, const QString &destino)
{
    FluxoDeflate f;
    if (deflateInit2(&f.z, NivelCompressao, Z_DEFLATED, BitsJanela, NivelMemoria, Z_DEFAULT_STRATEGY) != Z_OK)
        falhaCompactar(origem, QStringLiteral("memória insuficiente"));
    f.iniciado = true;

    std::vector<char> bufEntrada(TamanhoBloco);
    std::vector<char> bufSaida(TamanhoBloco);
    int modo = Z_NO_FLUSH;
    do {
        const qint64 lidos = entrada.read(bufEntrada.data(), TamanhoBloco);
        if (lidos < 0)
            falhaCompactar(origem, DescricaoErroArquivo(entrada));
        // A read of 0 bytes marks the end of input, and deflate is then called with Z_FINISH to
        // flush the rest and the trailer. Empty input still yields a complete, valid stream.
        modo = lidos == 0 ? Z_FINISH : Z_NO_FLUSH;
        f.z.next_in = reinterpret_cast<Bytef *>(bufEntrada.data());
        f.z.avail_in = static_cast<uInt>(lidos);
        do {
            f.z.next_out = reinterpret_cast<Bytef *>(bufSaida.data());
            f.z.avail_out = static_cast<uInt>(TamanhoBloco);
            const int r = deflate(&f.z, modo);
            if (r == Z_STREAM_ERROR)
                falhaCompactar(origem, QStringLiteral("falha interna do compactador"));
            grava(saida, bufSaida.data(), TamanhoBloco - f.z.avail_out, destino);
        } while (f.z.avail_out == 0);
    } while (modo != Z_FINISH);
}

// Decompresses the one zlib stream `entrada` holds into `saida`, refusing
// anything that unpacks to more than `limite` bytes.
void descomprimeFluxo(QIODevice &entrada, QIODevice &saida, const QString &origem, const QString &destino,
                      qint64 limite)
{
    FluxoInflate f;
    if (inflateInit2(&f.z, BitsJanela) != Z_OK)
        falhaDescompactar(origem, QStringLiteral("memória insuficiente"));
    f.iniciado = true;

    std::vector<char> bufEntrada(TamanhoBloco);
    std::vector<char> bufSaida(TamanhoBloco);
    qint64 totalLido = 0;
    qint64 totalProduzido = 0;
    bool fim = false;
    while (!fim) {
        const qint64 lidos = entrada.read(bufEntrada.data(), TamanhoBloco);
        if (lidos < 0)
            falhaDescompactar(origem, DescricaoErroArquivo(entrada));
        // The outer loop exits only on Z_STREAM_END, so running out of input first means the input
        // is damaged. It is reported as empty if nothing was read at all, and as truncated
        // otherwise.
        if (lidos == 0) {
            if (totalLido == 0)
                falhaDescompactar(origem, QStringLiteral("o conteúdo compactado está vazio"));
            falhaDescompactar(origem, QStringLiteral("o conteúdo compactado está incompleto (truncado)"));
        }
        totalLido += lidos;
        f.z.next_in = reinterpret_cast<Bytef *>(bufEntrada.data());
        f.z.avail_in = static_cast<uInt>(lidos);
        do {
            f.z.next_out = reinterpret_cast<Bytef *>(bufSaida.data());
            f.z.avail_out = static_cast<uInt>(TamanhoBloco);
            const int r = inflate(&f.z, Z_NO_FLUSH);
            if (r == Z_NEED_DICT || r == Z_DATA_ERROR || r == Z_STREAM_ERROR) {
                QString motivo = QStringLiteral("o conteúdo compactado está corrompido ou não é uma mídia .zib");
                if (f.z.msg)
                    motivo += QStringLiteral(" (") + QString::fromLatin1(f.z.msg) + QLatin1Char(')');
                falhaDescompactar(origem, motivo);
            }
            if (r == Z_MEM_ERROR)
                falhaDescompactar(origem, QStringLiteral("memória insuficiente"));
            const qint64 produzidos = TamanhoBloco - f.z.avail_out;
            totalProduzido += produzidos;
            // The check comes before the write, so saida never receives more than limite bytes.
            // The block that pushes the total past the limit is dropped and an exception is
            // thrown.
            if (totalProduzido > limite)
                falhaDescompactar(origem, QStringLiteral("o conteúdo descompactado excede o limite de ")
                                              + textoLimite(limite)
                                              + QStringLiteral("; a descompactação foi interrompida"));
            grava(saida, bufSaida.data(), produzidos, destino);
            // Bytes still left in avail_in after the end of the stream are rejected by the check
            // after the loop.
            if (r == Z_STREAM_END) {
                fim = true;
                break;
            }
        } while (f.z.avail_out == 0);
    }
    // A media file holds exactly one stream: bytes after its end mean the
    // file is damaged (or is not what it claims to be).
    if (f.z.avail_in > 0 || !entrada.atEnd())
        falhaDescompactar(origem, QStringLiteral("há dados após o fim do conteúdo compactado"));
}

// Existence and the directory case are tested first to give a specific reason. compactando only
// chooses the message prefix. The function returns normally only when the file is open.
void abreOrigem(QFile &arquivo, const QString &caminho, bool compactando)
{
    const QFileInfo info(caminho);
    QString motivo;
    if (!info.exists())
        motivo = QStringLiteral("o arquivo não foi encontrado");
    else if (info.isDir())
        motivo = QStringLiteral("o caminho indica uma pasta");
    else if (!arquivo.open(QIODevice::ReadOnly))
        motivo = DescricaoErroArquivo(arquivo);
    if (motivo.isEmpty())
        return;
    if (compactando)
        falhaCompactar(caminho, motivo);
    falhaDescompactar(caminho, motivo);
}

void abreDestino(QSaveFile &destino, const QString &caminho)
{
    // A directory is refused before QSaveFile tries to create its temporary file beside it.
    if (QFileInfo(caminho).isDir())
        falhaGravar(caminho, QStringLiteral("o caminho indica uma pasta"));
    if (!destino.open(QIODevice::WriteOnly))
        falhaGravar(caminho, DescricaoErroArquivo(destino));
}

void confirmaDestino(QSaveFile &destino, const QString &caminho)
{
    // Before the commit the existing destination is untouched; commit replaces it in one step.
    if (!destino.commit())
        falhaGravar(caminho, DescricaoErroArquivo(destino));
}

} // namespace

void Comprimir(const QString &origem, const QString &destino)
{
    QFile entrada(origem);
    // The source is opened before the destination, so a missing source never leaves a temporary
    // destination behind. It is closed before the commit.
    abreOrigem(entrada, origem, true);
    QSaveFile saida(destino);
    abreDestino(saida, destino);
    comprimeFluxo(entrada, saida, origem, destino);
    entrada.close();
    confirmaDestino(saida, destino);
}

void Descomprimir(const QString &midia, const QString &destino, qint64 limite)
{
    QFile entrada(midia);
    abreOrigem(entrada, midia, false);
    QSaveFile saida(destino);
    abreDestino(saida, destino);
    descomprimeFluxo(entrada, saida, midia, destino, limite);
    entrada.close();
    confirmaDestino(saida, destino);
}

QByteArray ComprimirDados(const QByteArray &dados)
{
    QBuffer entrada;
    entrada.setData(dados);
    entrada.open(QIODevice::ReadOnly);
    QByteArray resultado;
    QBuffer saida(&resultado);
    saida.open(QIODevice::WriteOnly);
    // Empty names make any failure message speak of data instead of a file.
    comprimeFluxo(entrada, saida, QString(), QString());
    return resultado;
}

QByteArray DescomprimirDados(const QByteArray &midia, qint64 limite)
{
    QBuffer entrada;
    entrada.setData(midia);
    entrada.open(QIODevice::ReadOnly);
    QByteArray resultado;
    QBuffer saida(&resultado);
    saida.open(QIODevice::WriteOnly);
    // This applies the same size limit and the same refusal of trailing bytes as the file variant.
    descomprimeFluxo(entrada, saida, QString(), QString(), limite);
    return resultado;
}

} // namespace quorvel

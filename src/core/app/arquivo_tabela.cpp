/*
 * Turns a Tabela into a self-contained little-endian binary form and back. SerializaTabela writes
 * a header (signature, version, a reserved word, and the total size, which is patched in once
 * known), then the field definitions, the row count, and one presence byte plus value for each
 * cell; a CRC-32 of everything before it closes the file. DesserializaTabela checks the signature,
 * version, exact size and CRC. It then walks the whole structure with a bounds-checked Leitor
 * before the table is touched, and reads the rows a second time into a Tabela::Carga.
 * GravaArquivoTabela and LeArquivoTabela wrap these with file I/O.
 */
#include "app/arquivo_tabela.h"

#include "app/tabela.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <zlib.h>

#include <cstring>

namespace quorvel {

namespace {

const char kAssinatura[8] = {'Q', 'V', 'T', 'A', 'B', '\r', '\n', '\x1A'};
// 20 bytes in all; the total-size field starts at offset 12 (8 + 2 + 2), which is where
// SerializaTabela patches it.
constexpr int kTamanhoCabecalho = 8 + 2 + 2 + 8; // magic, version, reserved, total size
constexpr int kTamanhoCrc = 4;
// Limits enforced only when reading, so a corrupt count or length is rejected before any
// allocation depends on it.
constexpr quint32 kMaximoCampos = 4096;
constexpr quint16 kMaximoNome = 256;
constexpr quint32 kMaximoTamanhoCampo = 1u << 20;
// Bounds memory whatever the file claims: a cell takes one byte on disk but
// about 9 to 17 bytes in memory. 16 million cells is four times the largest
// table the program keeps (100,000 stock items x 38 fields).
constexpr quint64 kMaximoCelulas = quint64(16) << 20;

// Appends values to `dados` in little-endian order. f64 stores the raw bit pattern of the double,
// so the value round-trips exactly.
class Escritor
{
public:
    QByteArray dados;
    void u8(quint8 v) { dados.append(char(v)); }
    void u16(quint16 v) { anexa(qToLittleEndian(v)); }
    void u32(quint32 v) { anexa(qToLittleEndian(v)); }
    void u64(quint64 v) { anexa(qToLittleEndian(v)); }
    void i64(qint64 v) { u64(quint64(v)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void bytes(const QByteArray &b) { dados.append(b); }

private:
    template <typename T> void anexa(T v) { dados.append(reinterpret_cast<const char *>(&v), sizeof v); }
};

// Reads with bounds checks; any read past the end sets `falhou`.
class Leitor
{
public:
    // `n` is the byte count; `m_fim` points one past the last readable byte.
    Leitor(const char *p, qint64 n) : m_p(p), m_fim(p + n) {}
    qint64 restante() const { return m_fim - m_p; }
    bool falhou = false;

    quint8 u8() { return le<quint8>(); }
    quint16 u16() { return qFromLittleEndian(le<quint16>()); }
    quint32 u32() { return qFromLittleEndian(le<quint32>()); }
    quint64 u64() { return qFromLittleEndian(le<quint64>()); }
    qint64 i64() { return qint64(u64()); }
    double f64()
    {
        const quint64 bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // A view of `n` bytes (empty and `falhou` when fewer remain).
    QByteArray bytes(quint64 n)
    {
        if (falhou || n > quint64(restante())) {
            falhou = true;
            return QByteArray();
        }
        // fromRawData does not copy, so the returned array is valid only while the buffer behind
        // `m_p` lives.
        QByteArray r = QByteArray::fromRawData(m_p, qsizetype(n));
        m_p += n;
        return r;
    }
    bool pula(quint64 n)
    {
        if (falhou || n > quint64(restante())) {
            falhou = true;
            return false;
        }
        m_p += n;
        return true;
    }

private:
    // On failure it returns a zero-initialised value and leaves the position unchanged, so a
    // caller can read several fields in a row and test `falhou` once.
    template <typename T> T le()
    {
        T v{};
        if (falhou || restante() < qint64(sizeof v)) {
            falhou = true;
            return v;
        }
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
        return v;
    }
    const char *m_p;
    const char *m_fim;
};

// A field as the file defines it. `destino` is its index in the target table, or negative when the
// table has no field of that name.
struct CampoArquivo
{
    QString nome;
    TipoCampo tipo = TipoCampo::Texto;
    quint32 tamanho = 0;
    int destino = -1;
};

// Accepts only the numeric range from Texto to Booleano; any other byte is reported as an unknown
// type.
bool tipoValido(quint8 t)
{
    return t >= quint8(TipoCampo::Texto) && t <= quint8(TipoCampo::Booleano);
}

// Packs the types other than text and float into 64 bits: a date as its Julian day, a time as ms
// since midnight, a boolean as 0/1. A date-time is stored as ms since the epoch, with its date and
// time read as if UTC, so the wall-clock value is kept with no zone shift.
qint64 inteiroDoValor(TipoCampo tipo, const QVariant &v)
{
    switch (tipo) {
    case TipoCampo::Data: return v.toDate().toJulianDay();
    case TipoCampo::Hora: return v.toTime().msecsSinceStartOfDay();
    case TipoCampo::DataHora: {
        const QDateTime dt = v.toDateTime();
        return QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
    }
    case TipoCampo::Booleano: return v.toBool() ? 1 : 0;
    default: return v.toLongLong();
    }
}

// Inverse of inteiroDoValor. A date-time is rebuilt from its UTC parts into a QDateTime without an
// explicit spec, so a stored 10:00 comes back as 10:00.
QVariant valorDoInteiro(TipoCampo tipo, qint64 i)
{
    switch (tipo) {
    case TipoCampo::Data: return QDate::fromJulianDay(i);
    case TipoCampo::Hora: return QTime::fromMSecsSinceStartOfDay(int(i));
    case TipoCampo::DataHora: {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(i, Qt::UTC);
        return QDateTime(utc.date(), utc.time());
    }
    case TipoCampo::Booleano: return i != 0;
    default: return i;
    }
}

} // namespace

QByteArray SerializaTabela(const Tabela &tabela)
{
    Escritor e;
    // Nine bytes per cell covers a presence byte plus an 8-byte value; texts may make the buffer
    // grow beyond this.
    e.dados.reserve(1024 + qsizetype(tabela.quantidadeTotal()) * tabela.quantidadeCampos() * 9);
    e.dados.append(kAssinatura, sizeof kAssinatura);
    e.u16(VersaoArquivoTabela);
    e.u16(0);
    e.u64(0); // total size, patched below
    const int n = tabela.quantidadeCampos();
    e.u32(quint32(n));
    for (const Campo &c : tabela.campos()) {
        const QByteArray nome = c.nome.toUtf8();
        e.u8(quint8(c.tipo));
        e.u32(quint32(c.tamanhoEfetivo()));
        // A name longer than 65535 UTF-8 bytes would wrap here; the reader rejects names of 0
        // bytes or more than 256.
        e.u16(quint16(nome.size()));
        e.bytes(nome);
    }
    const int linhas = tabela.quantidadeTotal();
    e.u64(quint64(linhas));
    for (int l = 0; l < linhas; ++l) {
        const Registro r = tabela.registroArmazenado(l);
        for (int f = 0; f < n; ++f) {
            // A null cell is a single 0 byte; any other cell is a 1 byte followed by its value.
            if (r.nulo(f)) {
                e.u8(0);
                continue;
            }
            e.u8(1);
            const TipoCampo tipo = tabela.campo(f).tipo;
            switch (tipo) {
            case TipoCampo::Texto: {
                const QByteArray t = r.texto(f).toUtf8();
                e.u32(quint32(t.size()));
                e.bytes(t);
                break;
            }
            case TipoCampo::Flutuante: e.f64(r.real(f)); break;
            case TipoCampo::Inteiro: e.i64(r.inteiro(f)); break;
            // Covers Data, Hora, DataHora and Booleano, each written as an 8-byte integer through
            // inteiroDoValor.
            default: e.i64(inteiroDoValor(tipo, r.valor(f))); break;
            }
        }
    }
    // The total includes the 4-byte CRC still to be appended. It must be patched before the CRC is
    // computed, because the CRC covers the header too.
    const quint64 total = quint64(e.dados.size()) + kTamanhoCrc;
    const quint64 totalLe = qToLittleEndian(total);
    std::memcpy(e.dados.data() + 12, &totalLe, sizeof totalLe);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(e.dados.constData()),
                            uInt(e.dados.size()));
    e.u32(quint32(crc));
    return e.dados;
}

bool GravaArquivoTabela(const Tabela &tabela, const QString &caminho, QString *erro)
{
    const QByteArray dados = SerializaTabela(tabela);
    QSaveFile arquivo(caminho);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size() || !arquivo.commit()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString());
        arquivo.cancelWriting();
        return false;
    }
    return true;
}

bool DesserializaTabela(Tabela &tabela, const QByteArray &dados, const QString &nomeArquivo, QString *erro)
{
    auto falha = [&](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    auto corrompido = [&](const QString &detalhe) {
        return falha(QStringLiteral("O arquivo %1 está corrompido: %2.").arg(nomeArquivo, detalhe));
    };

    // The signature is checked first, so a file of another kind gets its own message rather than a
    // corruption report.
    if (dados.size() < qsizetype(sizeof kAssinatura)
        || std::memcmp(dados.constData(), kAssinatura, sizeof kAssinatura) != 0)
        return falha(QStringLiteral("O arquivo %1 não é um arquivo de tabela do Quorvel.").arg(nomeArquivo));
    // The smallest acceptable file is 24 bytes: the header plus the CRC.
    if (dados.size() < kTamanhoCabecalho + kTamanhoCrc)
        return falha(QStringLiteral("O arquivo %1 está incompleto (truncado).").arg(nomeArquivo));

    Leitor cab(dados.constData() + sizeof kAssinatura, dados.size() - qsizetype(sizeof kAssinatura));
    const quint16 versao = cab.u16();
    // The reserved word is read only to advance past it.
    cab.u16();
    const quint64 total = cab.u64();
    if (versao != VersaoArquivoTabela)
        return falha(QStringLiteral("O arquivo %1 foi gravado em uma versão não suportada do formato de tabela (%2).")
                         .arg(nomeArquivo)
                         .arg(versao));
    // The stored total must equal the real size: larger means the file was cut short, and smaller
    // means bytes follow the table.
    if (total > quint64(dados.size()))
        return falha(QStringLiteral("O arquivo %1 está incompleto (truncado).").arg(nomeArquivo));
    if (total < quint64(dados.size()))
        return corrompido(QStringLiteral("há dados após o fim da tabela"));

    // `corpo` is everything before the CRC, which is exactly the range the CRC covers.
    const qsizetype corpo = dados.size() - kTamanhoCrc;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(dados.constData()), uInt(corpo));
    quint32 crcGravado;
    std::memcpy(&crcGravado, dados.constData() + corpo, sizeof crcGravado);
    if (quint32(crc) != qFromLittleEndian(crcGravado))
        return falha(
            QStringLiteral("O arquivo %1 está corrompido (soma de verificação não confere).").arg(nomeArquivo));

    // Structure, checked in full before the table is touched.
    Leitor l(dados.constData() + kTamanhoCabecalho, corpo - kTamanhoCabecalho);
    const quint32 nCampos = l.u32();
    // Each definition takes at least 7 bytes (type 1, size 4, name length 2), so with 100 bytes
    // left at most 14 fields can be genuine. This bounds the reserve below.
    if (l.falhou || nCampos > kMaximoCampos || quint64(nCampos) * 7 > quint64(l.restante()))
        return corrompido(QStringLiteral("quantidade de campos inválida (%1)").arg(nCampos));
    QVector<CampoArquivo> campos;
    campos.reserve(int(nCampos));
    QSet<QString> nomes;
    // Every part of a definition is read before one `falhou` test. A short read yields zeros,
    // which are never reported as a bad type or name.
    for (quint32 i = 0; i < nCampos; ++i) {
        CampoArquivo c;
        const quint8 tipo = l.u8();
        c.tamanho = l.u32();
        const quint16 tamNome = l.u16();
        const QByteArray nome = l.bytes(tamNome);
        if (l.falhou)
            return corrompido(QStringLiteral("definição de campo incompleta"));
        if (!tipoValido(tipo))
            return corrompido(QStringLiteral("tipo de campo desconhecido (%1)").arg(tipo));
        if (tamNome == 0 || tamNome > kMaximoNome)
            return corrompido(QStringLiteral("nome de campo inválido"));
        if (c.tamanho > kMaximoTamanhoCampo)
            return corrompido(QStringLiteral("tamanho de campo inválido (%1)").arg(c.tamanho));
        c.tipo = TipoCampo(tipo);
        c.nome = QString::fromUtf8(nome);
        // Names are compared in upper case, so "Preco" and "PRECO" count as the same field.
        if (nomes.contains(c.nome.toUpper()))
            return corrompido(QStringLiteral("campo repetido (%1)").arg(c.nome));
        nomes.insert(c.nome.toUpper());
        campos.append(c);
    }
    // The checks that follow divide instead of multiplying nLinhas by nCampos, so a huge row count
    // cannot overflow the comparison.
    const quint64 nLinhas = l.u64();
    if (l.falhou)
        return corrompido(QStringLiteral("quantidade de registros ausente"));
    // Every cell takes at least one byte.
    if ((nCampos == 0 && nLinhas != 0)
        || (nCampos > 0 && nLinhas > quint64(l.restante()) / nCampos)
        || (nCampos > 0 && nLinhas > kMaximoCelulas / nCampos))
        return corrompido(QStringLiteral("quantidade de registros incompatível com o tamanho do arquivo (%1)")
                              .arg(nLinhas));
    // Records where the rows begin, so the loading pass can restart there once the check pass has
    // consumed them.
    const char *inicioLinhas = dados.constData() + (corpo - l.restante());
    // Check pass only: values are skipped, text lengths are bounded by the bytes left, and every
    // non-text value takes exactly 8 bytes.
    for (quint64 r = 0; r < nLinhas; ++r) {
        for (const CampoArquivo &c : campos) {
            const quint8 marca = l.u8();
            if (l.falhou)
                return corrompido(QStringLiteral("registro %1 incompleto").arg(r + 1));
            if (marca > 1)
                return corrompido(QStringLiteral("marca de valor inválida no registro %1").arg(r + 1));
            if (marca == 0)
                continue;
            if (c.tipo == TipoCampo::Texto) {
                const quint32 n = l.u32();
                if (l.falhou || !l.pula(n))
                    return corrompido(QStringLiteral("texto além do fim dos dados no registro %1").arg(r + 1));
            } else if (!l.pula(8)) {
                return corrompido(QStringLiteral("registro %1 incompleto").arg(r + 1));
            }
        }
    }
    // The rows must end exactly at the CRC; any gap is corruption.
    if (l.restante() != 0)
        return corrompido(QStringLiteral("há dados após o último registro"));

    // Load.
    if (tabela.quantidadeCampos() == 0) {
        // A table without fields takes the file's definitions as they are.
        QVector<Campo> defs;
        for (const CampoArquivo &c : campos) {
            Campo d;
            d.nome = c.nome;
            d.tipo = c.tipo;
            d.tamanho = int(c.tamanho);
            d.alinhamento = Campo::alinhamentoPorTipo(c.tipo);
            defs.append(d);
        }
        tabela.defineCampos(defs);
    } else {
        // A table that already has fields keeps them, and the file's values are matched to them by
        // name below.
        tabela.esvazia();
    }
    // Fields the target table lacks get a negative `destino`; their values are still read, to keep
    // the reader aligned, and then dropped.
    for (CampoArquivo &c : campos)
        c.destino = tabela.indiceCampo(c.nome);

    // Reads the same bytes the check pass already validated, so its reads are not tested for
    // failure.
    Leitor v(inicioLinhas, dados.constData() + corpo - inicioLinhas);
    {
        // The braces end the Carga before primeiro is called.
        Tabela::Carga carga(tabela, int(nLinhas));
        for (quint64 r = 0; r < nLinhas; ++r) {
            carga.novaLinha();
            for (const CampoArquivo &c : campos) {
                if (v.u8() == 0)
                    continue;
                // With no target field, the file's own type is used, so `mesmoTipo` holds
                // trivially.
                const TipoCampo destino = c.destino >= 0 ? tabela.campo(c.destino).tipo : c.tipo;
                const bool mesmoTipo = destino == c.tipo;
                if (c.tipo == TipoCampo::Texto) {
                    // The text is decoded even when it will be dropped, because the reader must
                    // move past its bytes.
                    const QString t = QString::fromUtf8(v.bytes(v.u32()));
                    if (c.destino < 0)
                        continue;
                    // If the target field's type differs, the text goes through
                    // defineTextoConvertido; when that returns false, the cell becomes null.
                    if (mesmoTipo)
                        carga.defineTexto(c.destino, t);
                    else if (!carga.defineTextoConvertido(c.destino, t))
                        carga.defineNulo(c.destino);
                } else if (c.tipo == TipoCampo::Flutuante) {
                    const double d = v.f64();
                    if (c.destino >= 0)
                        carga.defineReal(c.destino, d);
                } else {
                    const qint64 i = v.i64();
                    if (c.destino < 0)
                        continue;
                    // Only Inteiro is passed through as is; dates, times and booleans are rebuilt
                    // as QVariant first.
                    if (c.tipo == TipoCampo::Inteiro)
                        carga.defineInteiro(c.destino, i);
                    else
                        carga.defineValor(c.destino, valorDoInteiro(c.tipo, i));
                }
            }
        }
    }
    tabela.primeiro();
    return true;
}

bool LeArquivoTabela(Tabela &tabela, const QString &caminho, QString *erro)
{
    // Existence is checked before opening, so a missing path gets its own message.
    const QFileInfo info(caminho);
    if (!info.exists() || !info.isFile()) {
        if (erro)
            *erro = QStringLiteral("O arquivo %1 não foi encontrado.").arg(caminho);
        return false;
    }
    // The size is checked again after reading, since the file may change in between. Reading at
    // most one byte more than the limit catches an oversized file without loading all of it.
    if (info.size() > TamanhoMaximoArquivoTabela) {
        if (erro)
            *erro = QStringLiteral("O arquivo %1 é grande demais para um arquivo de tabela (%2 bytes).")
                        .arg(caminho)
                        .arg(info.size());
        return false;
    }
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, arquivo.errorString());
        return false;
    }
    const QByteArray dados = arquivo.read(TamanhoMaximoArquivoTabela + 1);
    if (dados.size() > TamanhoMaximoArquivoTabela) {
        if (erro)
            *erro = QStringLiteral("O arquivo %1 é grande demais para um arquivo de tabela.").arg(caminho);
        return false;
    }
    return DesserializaTabela(tabela, dados, caminho, erro);
}

} // namespace quorvel

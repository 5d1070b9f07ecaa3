#include "base/arquivo_tabela.h"

#include "base/tabela.h"
#include "util/mensagens_sistema.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

const char kAssinatura[8] = {'Q', 'V', 'T', 'A', 'B', '\r', '\n', '\x1A'};
constexpr int kTamanhoCabecalho = 8 + 2 + 2 + 8; // magic, version, reserved, total size
constexpr int kTamanhoCrc = 4;
constexpr quint32 kMaximoCampos = 4096;
constexpr quint16 kMaximoNome = 256;
constexpr quint32 kMaximoTamanhoCampo = 1u << 20;

// What a loaded table takes, for the estimate that bounds memory whatever the
// file claims (a cell takes one byte on disk but 9 to over 70 in memory):
// per row, its id, free-slot, natural-order, view and sort entries; per row
// and field, the column slot and its null flag (a text slot is a QString);
// per text, its heap block as glibc hands it out (Qt's 16-byte header, UTF-16
// with a terminator, the allocator's 8 bytes, rounded up to 16, at least 32).
constexpr quint64 kMemoriaPorLinha = 32;
constexpr quint64 kMemoriaSlotTexto = sizeof(QString) + 1;
constexpr quint64 kMemoriaSlotValor = 8 + 1;
// A value of another type that becomes text (a number, a date).
constexpr quint64 kMemoriaValorComoTexto = 80;

quint64 memoriaDoTexto(quint64 bytesUtf8)
{
    if (bytesUtf8 == 0)
        return 0; // an empty text allocates nothing
    // UTF-8 never has fewer bytes than the text has UTF-16 units.
    const quint64 bloco = (16 + 2 * (bytesUtf8 + 1) + 8 + 15) & ~quint64(15);
    return std::max<quint64>(bloco, 32);
}

// Reads with bounds checks; any read past the end sets `falhou`.
class Leitor
{
public:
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

struct CampoArquivo
{
    QString nome;
    TipoCampo tipo = TipoCampo::Texto;
    quint32 tamanho = 0;
    int destino = -1;
};

bool tipoValido(quint8 t)
{
    return t >= quint8(TipoCampo::Texto) && t <= quint8(TipoCampo::Booleano);
}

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

namespace {

// The file's bytes written at a pointer into a buffer that grows by doubling
// (one cell at a time through QByteArray::append is most of the cost of a
// large table).
class EscritorRapido
{
public:
    explicit EscritorRapido(qsizetype reserva) : m_dados(std::max<qsizetype>(reserva, 64), Qt::Uninitialized) {}

    // Room for `n` more bytes; returns where they go.
    char *garante(qsizetype n)
    {
        if (m_usados + n > m_dados.size())
            m_dados.resize(std::max(m_dados.size() * 2, m_usados + n));
        return m_dados.data() + m_usados;
    }
    void avanca(qsizetype n) { m_usados += n; }
    template <typename T> void valor(T v)
    {
        v = qToLittleEndian(v);
        std::memcpy(garante(sizeof v), &v, sizeof v);
        avanca(sizeof v);
    }
    void u8(quint8 v)
    {
        *garante(1) = char(v);
        avanca(1);
    }
    void bytes(const char *p, qsizetype n)
    {
        std::memcpy(garante(n), p, size_t(n));
        avanca(n);
    }
    // u32 length + UTF-8 bytes of the text (the same bytes QString::toUtf8 gives).
    void texto(const QString &t)
    {
        const qsizetype n = t.size();
        char *inicio = garante(4 + 3 * n);
        char *p = inicio + 4;
        const char16_t *u = reinterpret_cast<const char16_t *>(t.constData());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = u[i];
            if (c < 0x80) {
                *p++ = char(c);
            } else if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                // Surrogates: left to Qt's encoder.
                const QByteArray utf8 = t.toUtf8();
                const quint32 tamanho = qToLittleEndian(quint32(utf8.size()));
                inicio = garante(4 + utf8.size());
                std::memcpy(inicio, &tamanho, 4);
                std::memcpy(inicio + 4, utf8.constData(), size_t(utf8.size()));
                avanca(4 + utf8.size());
                return;
            } else {
                *p++ = char(0xE0 | (c >> 12));
                *p++ = char(0x80 | ((c >> 6) & 0x3F));
                *p++ = char(0x80 | (c & 0x3F));
            }
        }
        const quint32 tamanho = qToLittleEndian(quint32(p - inicio - 4));
        std::memcpy(inicio, &tamanho, 4);
        avanca(p - inicio);
    }
    qsizetype tamanho() const { return m_usados; }
    char *dados() { return m_dados.data(); }
    QByteArray resultado()
    {
        m_dados.truncate(m_usados);
        return std::move(m_dados);
    }

private:
    QByteArray m_dados;
    qsizetype m_usados = 0;
};

} // namespace

namespace {

// The rows [de, ate) of the table (stored order) in the file's row form.
void serializaLinhas(const Tabela &tabela, const std::vector<TipoCampo> &tipos, int de, int ate, EscritorRapido &e)
{
    const int n = int(tipos.size());
    for (int l = de; l < ate; ++l) {
        const Registro r = tabela.registroArmazenado(l);
        for (int f = 0; f < n; ++f) {
            if (r.nulo(f)) {
                e.u8(0);
                continue;
            }
            e.u8(1);
            const TipoCampo tipo = tipos[size_t(f)];
            switch (tipo) {
            case TipoCampo::Texto: e.texto(r.texto(f)); break;
            case TipoCampo::Flutuante: {
                const double v = r.real(f);
                quint64 bits;
                std::memcpy(&bits, &v, sizeof bits);
                e.valor<quint64>(bits);
                break;
            }
            case TipoCampo::Inteiro: e.valor<quint64>(quint64(r.inteiro(f))); break;
            default: e.valor<quint64>(quint64(inteiroDoValor(tipo, r.valor(f)))); break;
            }
        }
    }
}

uLong crcDe(const char *dados, qsizetype tamanho)
{
    return crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(dados), z_size_t(tamanho));
}

} // namespace

QByteArray SerializaTabela(const Tabela &tabela)
{
    return SerializaTabela(tabela, 8192);
}

QByteArray SerializaTabela(const Tabela &tabela, int linhasParaDividir)
{
    const int linhas = tabela.quantidadeTotal();
    const qsizetype porLinha = qsizetype(tabela.quantidadeCampos()) * 9;
    // From `linhasParaDividir` rows on, the second half of the rows (and its
    // CRC) is made on another thread; the halves are joined and the CRCs
    // combined, so the bytes are those of one pass.
    const bool emDuas = linhas >= qMax(2, linhasParaDividir) && QThread::idealThreadCount() > 1;
    const int metade = emDuas ? linhas / 2 : linhas;
    EscritorRapido segunda(emDuas ? 64 + (linhas - metade) * porLinha : 0);
    uLong crcSegunda = 0;
    bool segundaFeita = false;
    std::vector<TipoCampo> tipos;
    for (const Campo &c : tabela.campos())
        tipos.push_back(c.tipo);
    std::thread outra;
    if (emDuas)
        outra = std::thread([&]() {
            try {
                serializaLinhas(tabela, tipos, metade, linhas, segunda);
                crcSegunda = crcDe(segunda.dados(), segunda.tamanho());
                segundaFeita = true;
            } catch (...) {
                // Written below on this thread.
            }
        });

    // Room for the whole file from the start (as one pass makes it), so that
    // joining the second half does not grow it again.
    EscritorRapido e(1024 + qsizetype(linhas) * porLinha);
    e.bytes(kAssinatura, sizeof kAssinatura);
    e.valor<quint16>(VersaoArquivoTabela);
    e.valor<quint16>(0);
    e.valor<quint64>(0); // total size, patched below
    const int n = tabela.quantidadeCampos();
    e.valor<quint32>(quint32(n));
    for (const Campo &c : tabela.campos()) {
        const QByteArray nome = c.nome.toUtf8();
        e.u8(quint8(c.tipo));
        e.valor<quint32>(quint32(c.tamanhoEfetivo()));
        e.valor<quint16>(quint16(nome.size()));
        e.bytes(nome.constData(), nome.size());
    }
    e.valor<quint64>(quint64(linhas));
    serializaLinhas(tabela, tipos, 0, metade, e);
    qsizetype tamanhoSegunda = 0;
    if (emDuas) {
        outra.join();
        if (!segundaFeita) {
            segunda = EscritorRapido(0);
            serializaLinhas(tabela, tipos, metade, linhas, segunda);
            crcSegunda = crcDe(segunda.dados(), segunda.tamanho());
        }
        tamanhoSegunda = segunda.tamanho();
    }
    const quint64 total = quint64(e.tamanho() + tamanhoSegunda) + kTamanhoCrc;
    const quint64 totalLe = qToLittleEndian(total);
    std::memcpy(e.dados() + 12, &totalLe, sizeof totalLe);
    uLong crc = crcDe(e.dados(), e.tamanho());
    if (emDuas) {
        crc = crc32_combine(crc, crcSegunda, z_off_t(tamanhoSegunda));
        e.bytes(segunda.dados(), tamanhoSegunda);
    }
    e.valor<quint32>(quint32(crc));
    return e.resultado();
}

namespace {

bool gravaBytesTabela(const QByteArray &dados, const QString &caminho, QString *erro)
{
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size() || !arquivo.commit()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, DescricaoErroArquivo(arquivo));
        arquivo.cancelWriting();
        return false;
    }
    return true;
}

// Whether the file at `caminho` holds exactly `bytes`.
bool arquivoTemOsBytes(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size())
        return false;
    constexpr qint64 kBloco = qint64(1) << 20;
    QByteArray bloco(int(kBloco), Qt::Uninitialized);
    qint64 pos = 0;
    while (pos < bytes.size()) {
        const qint64 n = f.read(bloco.data(), qMin(kBloco, qint64(bytes.size()) - pos));
        if (n <= 0 || std::memcmp(bloco.constData(), bytes.constData() + pos, size_t(n)) != 0)
            return false;
        pos += n;
    }
    return f.read(bloco.data(), 1) == 0;
}

// A file that already holds these bytes (a snapshot of a text file that did
// not change since) is left as it is. The outcome is not reported.
void gravaSeDiferente(const QByteArray &dados, const QString &caminho)
{
    if (!arquivoTemOsBytes(caminho, dados))
        gravaBytesTabela(dados, caminho, nullptr);
}

// The files queued by GravaArquivoTabelaSemAviso, written one after the
// other by one helper thread, started at the first one. The program's end waits for the queue (the object is destroyed at
// exit).
class GravacoesAoFundo
{
public:
    ~GravacoesAoFundo()
    {
        {
            std::lock_guard<std::mutex> trava(m_mutex);
            m_fim = true;
        }
        m_haTrabalho.notify_all();
        if (m_escritor.joinable())
            m_escritor.join();
    }

    void enfileira(QString caminho, QByteArray dados)
    {
        {
            std::lock_guard<std::mutex> trava(m_mutex);
            m_fila.emplace_back(std::move(caminho), std::move(dados));
            if (!m_escritor.joinable())
                m_escritor = std::thread([this]() { escreve(); });
        }
        m_haTrabalho.notify_one();
    }

    void aguarda()
    {
        std::unique_lock<std::mutex> trava(m_mutex);
        m_vazia.wait(trava, [this]() { return m_fila.empty() && !m_ocupado; });
    }

private:
    void escreve()
    {
        std::unique_lock<std::mutex> trava(m_mutex);
        for (;;) {
            m_haTrabalho.wait(trava, [this]() { return m_fim || !m_fila.empty(); });
            if (m_fila.empty())
                return; // m_fim, nothing left
            std::pair<QString, QByteArray> item = std::move(m_fila.front());
            m_fila.pop_front();
            m_ocupado = true;
            trava.unlock();
            gravaSeDiferente(item.second, item.first);
            item = {};
            trava.lock();
            m_ocupado = false;
            if (m_fila.empty())
                m_vazia.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_haTrabalho;
    std::condition_variable m_vazia;
    std::deque<std::pair<QString, QByteArray>> m_fila;
    bool m_ocupado = false;
    bool m_fim = false;
    std::thread m_escritor;
};

GravacoesAoFundo &gravacoesAoFundo()
{
    static GravacoesAoFundo g;
    return g;
}

} // namespace

bool GravaArquivoTabela(const Tabela &tabela, const QString &caminho, QString *erro)
{
    const QByteArray dados = SerializaTabela(tabela);
    AguardaGravacoesDeTabela(); // a queued older snapshot must not land after this one
    return gravaBytesTabela(dados, caminho, erro);
}

void GravaArquivoTabelaSemAviso(const Tabela &tabela, const QString &caminho)
{
    QByteArray dados = SerializaTabela(tabela);
    if (dados.size() < TamanhoGravacaoAoFundo) {
        AguardaGravacoesDeTabela();
        gravaSeDiferente(dados, caminho);
        return;
    }
    gravacoesAoFundo().enfileira(caminho, std::move(dados));
}

void AguardaGravacoesDeTabela()
{
    gravacoesAoFundo().aguarda();
}

namespace {

// What the structure check learns of a file.
struct Exame
{
    QVector<CampoArquivo> campos;
    quint64 linhas = 0;
    qsizetype inicioLinhas = 0; // offset of the first row
    qsizetype fimLinhas = 0;    // offset of the CRC
    quint64 memoria = 0;        // estimate, see MemoriaMaximaArquivoTabela
};

// Checks every byte of the file before the table is touched, and estimates
// the memory its rows would take in `tabela`. An estimate above
// `memoriaMaxima` stops the check as soon as it is known.
bool examina(const Tabela &tabela, const QByteArray &dados, const QString &nomeArquivo, QString *erro,
             quint64 memoriaMaxima, Exame &x)
{
    auto falha = [&](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    auto corrompido = [&](const QString &detalhe) {
        return falha(QStringLiteral("O arquivo %1 está corrompido: %2.").arg(nomeArquivo, detalhe));
    };
    auto grandeDemais = [&]() {
        return falha(QStringLiteral("O arquivo %1 é grande demais para um arquivo de tabela: carregá-lo ocuparia "
                                    "mais de %2 MiB de memória.")
                         .arg(nomeArquivo)
                         .arg(memoriaMaxima >> 20));
    };

    if (dados.size() < qsizetype(sizeof kAssinatura)
        || std::memcmp(dados.constData(), kAssinatura, sizeof kAssinatura) != 0)
        return falha(QStringLiteral("O arquivo %1 não é um arquivo de tabela do Quorvel.").arg(nomeArquivo));
    if (dados.size() < kTamanhoCabecalho + kTamanhoCrc)
        return falha(QStringLiteral("O arquivo %1 está incompleto (truncado).").arg(nomeArquivo));

    Leitor cab(dados.constData() + sizeof kAssinatura, dados.size() - qsizetype(sizeof kAssinatura));
    const quint16 versao = cab.u16();
    cab.u16();
    const quint64 total = cab.u64();
    if (versao != VersaoArquivoTabela)
        return falha(QStringLiteral("O arquivo %1 foi gravado em uma versão não suportada do formato de tabela (%2).")
                         .arg(nomeArquivo)
                         .arg(versao));
    if (total > quint64(dados.size()))
        return falha(QStringLiteral("O arquivo %1 está incompleto (truncado).").arg(nomeArquivo));
    if (total < quint64(dados.size()))
        return corrompido(QStringLiteral("há dados após o fim da tabela"));

    const qsizetype corpo = dados.size() - kTamanhoCrc;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(dados.constData()), uInt(corpo));
    quint32 crcGravado;
    std::memcpy(&crcGravado, dados.constData() + corpo, sizeof crcGravado);
    if (quint32(crc) != qFromLittleEndian(crcGravado))
        return falha(
            QStringLiteral("O arquivo %1 está corrompido (soma de verificação não confere).").arg(nomeArquivo));

    Leitor l(dados.constData() + kTamanhoCabecalho, corpo - kTamanhoCabecalho);
    const quint32 nCampos = l.u32();
    if (l.falhou || nCampos > kMaximoCampos || quint64(nCampos) * 7 > quint64(l.restante()))
        return corrompido(QStringLiteral("quantidade de campos inválida (%1)").arg(nCampos));
    QVector<CampoArquivo> &campos = x.campos;
    campos.reserve(int(nCampos));
    QSet<QString> nomes;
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
        if (nomes.contains(c.nome.toUpper()))
            return corrompido(QStringLiteral("campo repetido (%1)").arg(c.nome));
        nomes.insert(c.nome.toUpper());
        // Where its values go: the same-named field of a table with fields,
        // else the field the file defines.
        c.destino = tabela.quantidadeCampos() == 0 ? int(i) : tabela.indiceCampo(c.nome);
        campos.append(c);
    }
    const quint64 nLinhas = l.u64();
    if (l.falhou)
        return corrompido(QStringLiteral("quantidade de registros ausente"));
    // Every cell takes at least one byte.
    if ((nCampos == 0 && nLinhas != 0) || (nCampos > 0 && nLinhas > quint64(l.restante()) / nCampos))
        return corrompido(QStringLiteral("quantidade de registros incompatível com o tamanho do arquivo (%1)")
                              .arg(nLinhas));

    // The slots of every row, known before a cell is read (the row count is
    // bounded by the file's bytes, so this cannot overflow).
    auto textoNoDestino = [&](const CampoArquivo &c) {
        if (c.destino < 0)
            return false;
        return (tabela.quantidadeCampos() == 0 ? c.tipo : tabela.campo(c.destino).tipo) == TipoCampo::Texto;
    };
    quint64 porLinha = kMemoriaPorLinha;
    if (tabela.quantidadeCampos() == 0) {
        for (const CampoArquivo &c : campos)
            porLinha += c.tipo == TipoCampo::Texto ? kMemoriaSlotTexto : kMemoriaSlotValor;
    } else {
        for (const Campo &c : tabela.campos())
            porLinha += c.tipo == TipoCampo::Texto ? kMemoriaSlotTexto : kMemoriaSlotValor;
    }
    quint64 memoria = quint64(dados.size()) + nLinhas * porLinha;
    if (memoria > memoriaMaxima)
        return grandeDemais();

    x.inicioLinhas = corpo - l.restante();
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
                if (textoNoDestino(c))
                    memoria += memoriaDoTexto(n);
            } else {
                if (!l.pula(8))
                    return corrompido(QStringLiteral("registro %1 incompleto").arg(r + 1));
                if (textoNoDestino(c))
                    memoria += kMemoriaValorComoTexto;
            }
        }
        if (memoria > memoriaMaxima)
            return grandeDemais();
    }
    if (l.restante() != 0)
        return corrompido(QStringLiteral("há dados após o último registro"));
    x.linhas = nLinhas;
    x.fimLinhas = corpo;
    x.memoria = memoria;
    return true;
}

} // namespace

qint64 MemoriaEstimadaArquivoTabela(const Tabela &tabela, const QByteArray &dados)
{
    Exame x;
    if (!examina(tabela, dados, QString(), nullptr, std::numeric_limits<quint64>::max(), x))
        return -1;
    return qint64(std::min<quint64>(x.memoria, quint64(std::numeric_limits<qint64>::max())));
}

bool DesserializaTabela(Tabela &tabela, const QByteArray &dados, const QString &nomeArquivo, QString *erro,
                        qint64 memoriaMaxima)
{
    Exame x;
    if (!examina(tabela, dados, nomeArquivo, erro, quint64(std::max<qint64>(memoriaMaxima, 0)), x))
        return false;
    QVector<CampoArquivo> &campos = x.campos;
    const quint64 nLinhas = x.linhas;
    const char *inicioLinhas = dados.constData() + x.inicioLinhas;
    const qsizetype corpo = x.fimLinhas;

    // Load.
    if (tabela.quantidadeCampos() == 0) {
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
        tabela.esvazia();
    }
    for (CampoArquivo &c : campos)
        c.destino = tabela.indiceCampo(c.nome);

    Leitor v(inicioLinhas, dados.constData() + corpo - inicioLinhas);
    {
        Tabela::Carga carga(tabela, int(nLinhas));
        for (quint64 r = 0; r < nLinhas; ++r) {
            carga.novaLinha();
            for (const CampoArquivo &c : campos) {
                if (v.u8() == 0)
                    continue;
                const TipoCampo destino = c.destino >= 0 ? tabela.campo(c.destino).tipo : c.tipo;
                const bool mesmoTipo = destino == c.tipo;
                if (c.tipo == TipoCampo::Texto) {
                    const QString t = QString::fromUtf8(v.bytes(v.u32()));
                    if (c.destino < 0)
                        continue;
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
    AguardaGravacoesDeTabela(); // a snapshot still being written is read whole
    const QFileInfo info(caminho);
    if (!info.exists() || !info.isFile()) {
        if (erro)
            *erro = QStringLiteral("O arquivo %1 não foi encontrado.").arg(caminho);
        return false;
    }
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
            *erro = QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, DescricaoErroArquivo(arquivo));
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

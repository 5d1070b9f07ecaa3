// The stored results of the formula cells of an Excel 97-2003 workbook.
//
// The parsing library leaves formula cells empty; a spreadsheet program shows
// the result it saved with the formula. This reads that result straight from
// the file: the compound document's "Workbook" stream, its global records
// (sheet list, date system, number formats, cell formats) and the FORMULA
// records of one worksheet, with the STRING record that follows a text
// result. Every length and position is checked against what was read; chains
// and record walks are bounded by the data's size.

#include "stock/planilha_xls_formulas.h"

#include "stock/planilha_texto.h"

#include <QFile>
#include <QHash>

#include <cstring>

namespace quorvel::detalhe {

namespace {

quint16 u16(const QByteArray &d, qsizetype p)
{
    return quint16(quint8(d.at(p)) | (quint8(d.at(p + 1)) << 8));
}

quint32 u32(const QByteArray &d, qsizetype p)
{
    return quint32(u16(d, p)) | (quint32(u16(d, p + 2)) << 16);
}

constexpr quint32 FimDeCadeia = 0xFFFFFFFEu;

// The compound document (OLE2) container: just enough to read one stream.
class DocumentoComposto
{
public:
    explicit DocumentoComposto(const QByteArray &dados) : m_d(dados) {}

    bool abre()
    {
        if (m_d.size() < 512 || std::memcmp(m_d.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            return false;
        const quint16 deslocamento = u16(m_d, 30);
        if (deslocamento != 9 && deslocamento != 12)
            return false;
        m_setor = qsizetype(1) << deslocamento;
        const quint16 miniDeslocamento = u16(m_d, 32);
        if (miniDeslocamento != 6)
            return false;
        m_corte = u32(m_d, 56);
        m_inicioMiniFat = u32(m_d, 60);
        const quint32 inicioDiretorio = u32(m_d, 48);

        // The FAT: its sectors are listed in the header (109) and in the
        // DIFAT chain.
        QList<quint32> setoresFat;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(m_d, 76 + 4 * i);
            if (s < 0xFFFFFFFAu)
                setoresFat << s;
        }
        quint32 difat = u32(m_d, 68);
        const qsizetype porSetor = m_setor / 4;
        for (qsizetype passos = 0; difat < 0xFFFFFFFAu && passos < quantidadeSetores(); ++passos) {
            const qsizetype base = posicao(difat);
            if (base < 0)
                return false;
            for (qsizetype i = 0; i + 1 < porSetor; ++i) {
                const quint32 s = u32(m_d, base + 4 * i);
                if (s < 0xFFFFFFFAu)
                    setoresFat << s;
            }
            difat = u32(m_d, base + 4 * (porSetor - 1));
        }
        if (setoresFat.size() > quantidadeSetores())
            return false;
        m_fat.reserve(setoresFat.size() * porSetor);
        for (quint32 s : std::as_const(setoresFat)) {
            const qsizetype base = posicao(s);
            if (base < 0)
                return false;
            for (qsizetype i = 0; i < porSetor; ++i)
                m_fat << u32(m_d, base + 4 * i);
        }

        const auto diretorio = cadeia(inicioDiretorio, -1, m_fat, m_setor, [this](quint32 s) { return posicao(s); },
                                      m_d);
        if (!diretorio)
            return false;
        m_diretorio = *diretorio;
        return m_diretorio.size() >= 128;
    }

    // The stream of the first entry named one of `nomes` (any case).
    std::optional<QByteArray> fluxo(const QStringList &nomes) const
    {
        std::optional<QByteArray> miniFluxo;
        for (qsizetype e = 0; e + 128 <= m_diretorio.size(); e += 128) {
            const quint16 tamanhoNome = u16(m_diretorio, e + 64);
            const quint8 tipo = quint8(m_diretorio.at(e + 66));
            if (tamanhoNome < 2 || tamanhoNome > 64 || tipo != 2)
                continue;
            const QString nome = QString::fromUtf16(
                reinterpret_cast<const char16_t *>(m_diretorio.constData() + e), tamanhoNome / 2 - 1);
            bool procurado = false;
            for (const QString &n : nomes)
                procurado = procurado || nome.compare(n, Qt::CaseInsensitive) == 0;
            if (!procurado)
                continue;
            const quint32 inicio = u32(m_diretorio, e + 116);
            const qint64 tamanho = u32(m_diretorio, e + 120);
            if (tamanho > m_d.size())
                return std::nullopt;
            if (tamanho >= m_corte)
                return cadeia(inicio, tamanho, m_fat, m_setor, [this](quint32 s) { return posicao(s); }, m_d);
            // A small stream lies in the mini stream (the root entry's
            // stream), in 64-byte sectors chained by the mini FAT.
            const quint32 inicioRaiz = u32(m_diretorio, 116);
            const qint64 tamanhoRaiz = u32(m_diretorio, 120);
            if (tamanhoRaiz > m_d.size())
                return std::nullopt;
            const auto raiz = cadeia(inicioRaiz, tamanhoRaiz, m_fat, m_setor,
                                     [this](quint32 s) { return posicao(s); }, m_d);
            const auto miniFatBytes = cadeia(m_inicioMiniFat, -1, m_fat, m_setor,
                                             [this](quint32 s) { return posicao(s); }, m_d);
            if (!raiz || !miniFatBytes)
                return std::nullopt;
            QList<quint32> miniFat;
            for (qsizetype i = 0; i + 4 <= miniFatBytes->size(); i += 4)
                miniFat << u32(*miniFatBytes, i);
            const QByteArray &r = *raiz;
            return cadeia(inicio, tamanho, miniFat, 64,
                          [&r](quint32 s) { return qsizetype(s) * 64 + 64 <= r.size() ? qsizetype(s) * 64 : -1; }, r);
        }
        return std::nullopt;
    }

private:
    qsizetype quantidadeSetores() const { return m_d.size() / m_setor; }

    // Where sector `s` starts, or -1 when it lies outside the file.
    qsizetype posicao(quint32 s) const
    {
        const qint64 p = (qint64(s) + 1) * m_setor;
        return p + m_setor <= m_d.size() ? qsizetype(p) : -1;
    }

    // The bytes of a chain of sectors (`tamanho` < 0: the whole chain).
    template <typename Posicao>
    static std::optional<QByteArray> cadeia(quint32 inicio, qint64 tamanho, const QList<quint32> &fat,
                                            qsizetype setor, Posicao posicao, const QByteArray &origem)
    {
        QByteArray r;
        quint32 s = inicio;
        for (qsizetype passos = 0; s != FimDeCadeia; ++passos) {
            if (tamanho >= 0 && r.size() >= tamanho)
                break;
            if (passos > fat.size() || s >= quint32(fat.size()))
                return std::nullopt;
            const qsizetype p = posicao(s);
            if (p < 0)
                return std::nullopt;
            r.append(origem.constData() + p, setor);
            s = fat.at(qsizetype(s));
        }
        if (tamanho >= 0) {
            if (r.size() < tamanho)
                return std::nullopt;
            r.truncate(qsizetype(tamanho));
        }
        return r;
    }

    const QByteArray &m_d;
    qsizetype m_setor = 512;
    qint64 m_corte = 4096;
    quint32 m_inicioMiniFat = FimDeCadeia;
    QList<quint32> m_fat;
    QByteArray m_diretorio;
};

struct Registro
{
    quint16 tipo = 0;
    qsizetype inicio = 0; // first data byte
    qsizetype tamanho = 0;
};

// The records of a BIFF stream from `p`.
class Registros
{
public:
    Registros(const QByteArray &d, qsizetype p) : m_d(d), m_p(p) {}
    bool proximo(Registro &r)
    {
        if (m_p < 0 || m_p + 4 > m_d.size())
            return false;
        r.tipo = u16(m_d, m_p);
        r.tamanho = u16(m_d, m_p + 2);
        r.inicio = m_p + 4;
        if (r.inicio + r.tamanho > m_d.size())
            return false;
        m_p = r.inicio + r.tamanho;
        return true;
    }

private:
    const QByteArray &m_d;
    qsizetype m_p;
};

constexpr quint16 RegBof = 0x0809;
constexpr quint16 RegEof = 0x000A;
constexpr quint16 RegBoundSheet = 0x0085;
constexpr quint16 RegDateMode = 0x0022;
constexpr quint16 RegFormat = 0x041E;
constexpr quint16 RegXf = 0x00E0;
constexpr quint16 RegFormula = 0x0006;
constexpr quint16 RegString = 0x0207;
constexpr quint16 RegContinue = 0x003C;

// An unformatted Unicode text: `cch` characters from `p` with its flags byte
// first; characters past the record continue in CONTINUE records, each
// starting with a new flags byte. `fim` is the end of the first record.
QString textoUnicode(const QByteArray &d, qsizetype p, qsizetype fim, quint16 cch, Registros *continuacao)
{
    QString r;
    while (r.size() < cch) {
        if (p >= fim) {
            Registro c;
            if (!continuacao || !continuacao->proximo(c) || c.tipo != RegContinue || c.tamanho < 1)
                break;
            p = c.inicio;
            fim = c.inicio + c.tamanho;
        }
        const bool largo = quint8(d.at(p)) & 0x01;
        ++p;
        while (r.size() < cch && p < fim) {
            if (largo) {
                if (p + 2 > fim)
                    return r;
                r.append(QChar(u16(d, p)));
                p += 2;
            } else {
                r.append(QChar(quint8(d.at(p))));
                ++p;
            }
        }
    }
    return r;
}

// A text with a flags byte and no run or phonetic blocks as FORMAT and
// BOUNDSHEET hold it, within one record.
QString textoSimples(const QByteArray &d, qsizetype p, qsizetype fim, quint16 cch)
{
    return textoUnicode(d, p, fim, cch, nullptr);
}

QString textoErro(quint8 codigo)
{
    switch (codigo) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERRO");
    }
}

} // namespace

std::optional<ResultadosFormulasXls> LeResultadosFormulasXls(const QByteArray &arquivo, const QString &planilha)
{
    DocumentoComposto doc(arquivo);
    if (!doc.abre())
        return std::nullopt;
    const auto fluxo = doc.fluxo({QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (!fluxo)
        return std::nullopt;
    const QByteArray &d = *fluxo;

    // Global records: the worksheet's position, the date system and the
    // number format of every cell format.
    Registros globais(d, 0);
    Registro r;
    if (!globais.proximo(r) || r.tipo != RegBof)
        return std::nullopt;
    qint64 inicioPlanilha = -1;
    bool data1904 = false;
    QHash<int, QString> formatos;
    QList<int> formatoDoXf;
    while (globais.proximo(r) && r.tipo != RegEof) {
        const qsizetype fim = r.inicio + r.tamanho;
        if (r.tipo == RegBoundSheet && r.tamanho >= 8) {
            const quint8 cch = quint8(d.at(r.inicio + 6));
            if (inicioPlanilha < 0 && textoSimples(d, r.inicio + 7, fim, cch) == planilha)
                inicioPlanilha = u32(d, r.inicio);
        } else if (r.tipo == RegDateMode && r.tamanho >= 2) {
            data1904 = u16(d, r.inicio) == 1;
        } else if (r.tipo == RegFormat && r.tamanho >= 5) {
            formatos.insert(u16(d, r.inicio), textoSimples(d, r.inicio + 4, fim, u16(d, r.inicio + 2)));
        } else if (r.tipo == RegXf && r.tamanho >= 4) {
            formatoDoXf << u16(d, r.inicio + 2);
        }
    }
    if (inicioPlanilha < 0 || inicioPlanilha >= d.size())
        return std::nullopt;

    // The worksheet's formula cells.
    ResultadosFormulasXls resultados;
    Registros folha(d, qsizetype(inicioPlanilha));
    if (!folha.proximo(r) || r.tipo != RegBof)
        return std::nullopt;
    qint64 textoPendente = -1; // cell waiting for its STRING record
    while (folha.proximo(r) && r.tipo != RegEof) {
        if (r.tipo == RegString && textoPendente >= 0 && r.tamanho >= 3) {
            const quint16 cch = u16(d, r.inicio);
            resultados.insert(quint64(textoPendente), textoUnicode(d, r.inicio + 2, r.inicio + r.tamanho, cch, &folha));
            textoPendente = -1;
            continue;
        }
        if (r.tipo != RegFormula || r.tamanho < 20)
            continue;
        textoPendente = -1;
        const int linha = u16(d, r.inicio);
        const int coluna = u16(d, r.inicio + 2);
        const int xf = u16(d, r.inicio + 4);
        const qsizetype valor = r.inicio + 6;
        const quint64 chave = ChaveCelulaXls(linha, coluna);
        if (u16(d, valor + 6) == 0xFFFF) {
            switch (quint8(d.at(valor))) {
            case 0: // text: in the STRING record that follows
                textoPendente = qint64(chave);
                break;
            case 1:
                resultados.insert(chave, d.at(valor + 2) ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO"));
                break;
            case 2:
                resultados.insert(chave, textoErro(quint8(d.at(valor + 2))));
                break;
            default: // an empty text
                resultados.insert(chave, QString());
                break;
            }
            continue;
        }
        const quint64 bits = quint64(u32(d, valor)) | (quint64(u32(d, valor + 4)) << 32);
        double numero = 0;
        std::memcpy(&numero, &bits, sizeof numero);
        const int formato = xf >= 0 && xf < formatoDoXf.size() ? formatoDoXf.at(xf) : 0;
        const TipoFormatoNumero tipo = RetornaTipoFormatoNumero(formato, formatos.value(formato));
        std::optional<QString> data;
        if (tipo != TipoFormatoNumero::Numero)
            data = RetornaTextoDataPlanilha(numero, data1904, tipo);
        resultados.insert(chave, data ? *data : RetornaTextoNumeroPlanilha(numero));
    }
    return resultados;
}

} // namespace quorvel::detalhe

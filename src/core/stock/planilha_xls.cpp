// Excel 97-2003 workbooks (.xls), read with FreeXL. The library parses the
// whole workbook on opening, tells dates from numbers by the cells' formats
// and gives texts in UTF-8. This reader runs in the reading program
// (quorvel-xls); the program that imports talks to it through
// planilha_xls_processo.cpp. The library leaves formula cells empty: their
// stored results are read from the file by planilha_xls_formulas.cpp.
//
// Before the library sees a file, the first sector of the compound
// document's directory is checked here: FreeXL (1.0.6) converts each entry's
// name with the length the entry declares, without the format's limit of 64
// bytes, and so reads up to 64 KB past its sector buffer on a forged entry.

#include "stock/planilha_fonte.h"
#include "stock/planilha_texto.h"
#include "stock/planilha_xls_formulas.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <freexl.h>

namespace quorvel::detalhe {

namespace {

QString descricaoErroFreexl(int codigo)
{
    switch (codigo) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("memória insuficiente");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("cabeçalho do documento composto inválido");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("arquivo incompleto ou ilegível");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("pasta de trabalho não encontrada no documento");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("codificação de caracteres não suportada");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("estrutura adulterada");
    default:
        return QStringLiteral("estrutura inválida, código ") + QString::number(codigo);
    }
}

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" or "hh:mm:ss" as the library gives them.
QString textoDataFreexl(const char *texto)
{
    const QString t = QString::fromUtf8(texto);
    return RetornaTextoDataIso(t).value_or(t);
}

quint16 le16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 le32(const char *p)
{
    return quint32(le16(p)) | (quint32(le16(p + 2)) << 16);
}

// The directory sector the library reads on opening: every entry's name
// length must be at most 64 bytes (32 UTF-16 units with the
// terminator). Returns what is wrong, or an empty text. A file too short or
// not a compound document is left for the library to refuse.
QString problemaDiretorioDocumentoComposto(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray cabecalho = f.read(512);
    static const char assinatura[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (cabecalho.size() < 512 || !cabecalho.startsWith(QByteArray(assinatura, 8)))
        return {};
    // Sector shift 12 means 4096-byte sectors; the library takes anything
    // else as 512.
    const qint64 setor = le16(cabecalho.constData() + 30) == 12 ? 4096 : 512;
    const quint32 inicio = le32(cabecalho.constData() + 48);
    if (inicio >= 0xFFFFFFFAu)
        return {};
    if (!f.seek((qint64(inicio) + 1) * setor))
        return {};
    const QByteArray diretorio = f.read(setor);
    for (qsizetype e = 0; e + 128 <= diretorio.size(); e += 128) {
        const quint16 tamanhoNome = le16(diretorio.constData() + e + 64);
        if (tamanhoNome > 64)
            return QStringLiteral("nome de entrada do diretório com ") + QString::number(tamanhoNome)
                   + QStringLiteral(" bytes");
    }
    return {};
}

class FonteXls final : public FontePlanilha
{
public:
    explicit FonteXls(const LimitesLeituraPlanilha &limites) : m_limites(limites) {}
    ~FonteXls() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    bool abre(const QString &caminho, QString *erro) override;
    QStringList nomes() const override { return m_nomes; }
    std::optional<GradePlanilha> le(int indice, QString *erro) override;

private:
    LimitesLeituraPlanilha m_limites;
    QString m_caminho;
    const void *m_handle = nullptr;
    QStringList m_nomes;
};

bool FonteXls::abre(const QString &caminho, QString *erro)
{
    m_caminho = caminho;
    const QString problema = problemaDiretorioDocumentoComposto(caminho);
    if (!problema.isEmpty()) {
        *erro = MensagemPlanilhaDanificada(caminho, problema);
        return false;
    }
    const int rc = freexl_open(QFile::encodeName(caminho).constData(), &m_handle);
    if (rc != FREEXL_OK) {
        *erro = MensagemPlanilhaDanificada(caminho, descricaoErroFreexl(rc));
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED) {
        *erro = QStringLiteral("O arquivo ") + QFileInfo(caminho).fileName()
                + QStringLiteral(" está protegido por senha.");
        return false;
    }
    unsigned int quantidade = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &quantidade) != FREEXL_OK) {
        *erro = MensagemPlanilhaDanificada(caminho, QStringLiteral("lista de planilhas ilegível"));
        return false;
    }
    if (quantidade > unsigned(m_limites.planilhas)) {
        *erro = MensagemLimitePlanilha(caminho, QStringLiteral("mais de ")
                                                    + TextoQuantidade(m_limites.planilhas)
                                                    + QStringLiteral(" planilhas"));
        return false;
    }
    for (unsigned int i = 0; i < quantidade && i <= 0xFFFF; ++i) {
        const char *nome = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &nome) != FREEXL_OK
            || !nome) {
            *erro = MensagemPlanilhaDanificada(caminho, QStringLiteral("nome de planilha ilegível"));
            return false;
        }
        m_nomes.append(QString::fromUtf8(nome));
    }
    return true;
}

std::optional<GradePlanilha> FonteXls::le(int indice, QString *erro)
{
    const auto danificada = [&](const QString &detalhe) -> std::optional<GradePlanilha> {
        *erro = MensagemPlanilhaDanificada(m_caminho, detalhe);
        return std::nullopt;
    };
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(indice)) != FREEXL_OK)
        return danificada(QStringLiteral("planilha ilegível"));
    unsigned int linhas = 0;
    unsigned short colunas = 0;
    if (freexl_worksheet_dimensions(m_handle, &linhas, &colunas) != FREEXL_OK)
        return danificada(QStringLiteral("dimensões da planilha ilegíveis"));

    // Formula cells: the library gives nothing; the result stored with the
    // formula is read from the file.
    ResultadosFormulasXls formulas;
    {
        QFile f(m_caminho);
        if (f.open(QIODevice::ReadOnly) && f.size() <= m_limites.bytesArquivo && indice < m_nomes.size())
            formulas = LeResultadosFormulasXls(f.readAll(), m_nomes.at(indice)).value_or(ResultadosFormulasXls());
    }
    for (auto it = formulas.cbegin(); it != formulas.cend(); ++it) {
        linhas = std::max(linhas, unsigned(it.key() >> 16) + 1);
        colunas = std::max(colunas, static_cast<unsigned short>(std::min<quint64>((it.key() & 0xFFFF) + 1, 0xFFFF)));
    }

    MontadorGrade grade(m_limites);
    QString detalhe;
    for (unsigned int l = 0; l < linhas; ++l) {
        for (unsigned short c = 0; c < colunas; ++c) {
            FreeXL_CellValue v;
            const int rc = freexl_get_cell_value(m_handle, l, c, &v);
            if (rc != FREEXL_OK)
                return danificada(descricaoErroFreexl(rc));
            QString texto;
            switch (v.type) {
            case FREEXL_CELL_INT:
                texto = QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                texto = RetornaTextoNumeroPlanilha(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                texto = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                texto = v.value.text_value ? textoDataFreexl(v.value.text_value) : QString();
                break;
            default:
                break;
            }
            if (v.type == FREEXL_CELL_NULL) {
                const auto resultado = formulas.constFind(ChaveCelulaXls(int(l), int(c)));
                if (resultado != formulas.cend())
                    texto = resultado.value();
            }
            if (!grade.poe(int(l), int(c), texto, &detalhe)) {
                *erro = MensagemLimitePlanilha(m_caminho, detalhe);
                return std::nullopt;
            }
        }
    }
    auto g = grade.conclui(&detalhe);
    if (!g)
        *erro = MensagemLimitePlanilha(m_caminho, detalhe);
    return g;
}

} // namespace

std::unique_ptr<FontePlanilha> CriaFonteXlsDireta(const LimitesLeituraPlanilha &limites)
{
    return std::make_unique<FonteXls>(limites);
}

} // namespace quorvel::detalhe

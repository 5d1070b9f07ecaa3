// Excel 97-2003 workbooks (.xls), read with FreeXL. The library parses the
// whole workbook on opening, tells dates from numbers by the cells' formats
// and gives texts in UTF-8.

#include "stock/planilha_fonte.h"
#include "stock/planilha_texto.h"

#include <QFile>
#include <QFileInfo>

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

std::unique_ptr<FontePlanilha> CriaFonteXls(const LimitesLeituraPlanilha &limites)
{
    return std::make_unique<FonteXls>(limites);
}

} // namespace quorvel::detalhe

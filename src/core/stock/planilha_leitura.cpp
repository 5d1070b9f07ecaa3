/*
 * Opens a workbook, picks the reader for its format from its first bytes and hands out worksheet
 * grids, checking a limit at each step. LeitorPlanilha keeps its state in Dados. abre stores the
 * path, format, source and names only when every check passes. lePlanilha turns the 1-based
 * worksheet number into the source's index, and erro keeps the message of the last failing call.
 * MontadorGrade gathers cells given in any order into a grid padded to a rectangle.
 */
#include "stock/planilha_leitura.h"

#include "stock/planilha_fonte.h"

#include <QFile>
#include <QFileInfo>

namespace quorvel {

namespace detalhe {

QString TextoQuantidade(qint64 n)
{
    // Groups the digits of the absolute value from the right and puts the sign back afterwards.
    // For 1048576 the dots go in at index 4, then at index 1, giving "1.048.576"; -1234 gives
    // "-1.234".
    QString digitos = QString::number(n < 0 ? -n : n);
    for (int i = int(digitos.size()) - 3; i > 0; i -= 3)
        digitos.insert(i, u'.');
    return n < 0 ? u'-' + digitos : digitos;
}

QString MensagemPlanilhaDanificada(const QString &caminho, const QString &detalhe)
{
    return QStringLiteral("O arquivo ") + QFileInfo(caminho).fileName()
           + QStringLiteral(" está danificado ou não é uma planilha válida (") + detalhe
           + QStringLiteral(").");
}

QString MensagemLimitePlanilha(const QString &caminho, const QString &detalhe)
{
    return QStringLiteral("O arquivo ") + QFileInfo(caminho).fileName()
           + QStringLiteral(" excede o limite de leitura de planilhas: ") + detalhe + u'.';
}

static QString textoArea(qint64 linhas, qint64 colunas, qint64 celulas)
{
    return QStringLiteral("área usada de ") + TextoQuantidade(linhas) + QStringLiteral(" linhas por ")
           + TextoQuantidade(colunas) + QStringLiteral(" colunas passa de ") + TextoQuantidade(celulas)
           + QStringLiteral(" células");
}

bool MontadorGrade::poe(int linha, int coluna, const QString &texto, QString *detalhe)
{
    // An empty text is not stored and does not widen the grid, so empty cells never enlarge the
    // used range.
    if (texto.isEmpty())
        return true;
    if (linha >= m_limites.linhas) {
        *detalhe = QStringLiteral("mais de ") + TextoQuantidade(m_limites.linhas)
                   + QStringLiteral(" linhas");
        return false;
    }
    if (coluna >= m_limites.colunas) {
        *detalhe = QStringLiteral("mais de ") + TextoQuantidade(m_limites.colunas)
                   + QStringLiteral(" colunas");
        return false;
    }
    // The grid is padded to a rectangle, so the rectangle is what memory
    // holds: refuse it before it grows, not after (a few cells in far columns
    // on many rows would otherwise take gigabytes).
    const qint64 linhasArea = std::max<qint64>(m_linhas.size(), linha + 1);
    const qint64 colunasArea = std::max(m_colunas, coluna + 1);
    // Example: with 10 rows held and 3 columns, a cell at row 2, column 99 would make a 10 by 100
    // area of 1.000 cells. That area is checked against the limit before any row is resized.
    if (linhasArea * colunasArea > m_limites.celulas) {
        *detalhe = textoArea(linhasArea, colunasArea, m_limites.celulas);
        return false;
    }
    if (m_linhas.size() <= linha)
        m_linhas.resize(linha + 1);
    QStringList &l = m_linhas[linha];
    if (l.size() <= coluna)
        l.resize(coluna + 1);
    // Only a cell that was empty counts as newly filled, so writing the same cell twice does not
    // count it twice.
    if (l.at(coluna).isEmpty() && ++m_preenchidas > m_limites.celulas) {
        *detalhe = QStringLiteral("mais de ") + TextoQuantidade(m_limites.celulas)
                   + QStringLiteral(" células");
        return false;
    }
    l[coluna] = texto;
    m_colunas = std::max(m_colunas, coluna + 1);
    return true;
}

std::optional<GradePlanilha> MontadorGrade::conclui(QString *detalhe)
{
    GradePlanilha g;
    g.linhas = int(m_linhas.size());
    g.colunas = m_colunas;
    // Checks the padded rectangle once more, then pads each row to the widest column so every row
    // has `colunas` texts; the state is cleared after the move so the builder starts empty again.
    if (qint64(g.linhas) * g.colunas > m_limites.celulas) {
        *detalhe = textoArea(g.linhas, g.colunas, m_limites.celulas);
        return std::nullopt;
    }
    for (QStringList &l : m_linhas)
        l.resize(m_colunas);
    g.celulas = std::move(m_linhas);
    m_linhas.clear();
    m_colunas = 0;
    m_preenchidas = 0;
    return g;
}

} // namespace detalhe

QString GradePlanilha::texto(int linha, int coluna) const
{
    // Converts the spreadsheet's 1-based row and column to the 0-based lists; row 0, column 0 and
    // anything past the grid give an empty text.
    if (linha < 1 || linha > celulas.size())
        return QString();
    const QStringList &l = celulas.at(linha - 1);
    return coluna >= 1 && coluna <= l.size() ? l.at(coluna - 1) : QString();
}

FormatoPlanilha RetornaFormatoPlanilha(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return FormatoPlanilha::Desconhecido;
    // Only the first 8 bytes are compared against the two format signatures; an unreadable file,
    // or one that matches neither, is Desconhecido.
    const QByteArray inicio = f.read(8);
    if (inicio.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return FormatoPlanilha::Xlsx;
    if (inicio == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return FormatoPlanilha::Xls;
    return FormatoPlanilha::Desconhecido;
}

// Private state of LeitorPlanilha; aberta() is decided by fonte alone.
struct LeitorPlanilha::Dados
{
    LimitesLeituraPlanilha limites;
    QString caminho;
    FormatoPlanilha formato = FormatoPlanilha::Desconhecido;
    std::unique_ptr<detalhe::FontePlanilha> fonte;
    QStringList nomes;
    QString erro;
};

LeitorPlanilha::LeitorPlanilha(const LimitesLeituraPlanilha &limites) : d(new Dados)
{
    d->limites = limites;
}

LeitorPlanilha::~LeitorPlanilha() = default;

bool LeitorPlanilha::abre(const QString &caminho)
{
    // Closing first means a failed opening leaves the reader closed rather than still on the
    // previous workbook.
    fecha();
    d->erro.clear();
    const QFileInfo info(caminho);
    const QString nome = info.fileName();
    if (!info.isFile()) {
        d->erro = QStringLiteral("Arquivo não encontrado: ") + caminho;
        return false;
    }
    if (info.size() > d->limites.bytesArquivo) {
        d->erro = detalhe::MensagemLimitePlanilha(
            caminho, QStringLiteral("arquivo com mais de ")
                         + detalhe::TextoQuantidade(d->limites.bytesArquivo) + QStringLiteral(" bytes"));
        return false;
    }
    // The file is opened once only to tell an unreadable file apart from one that is not a
    // workbook.
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        d->erro = QStringLiteral("Não foi possível abrir o arquivo ") + nome + u'.';
        return false;
    }
    f.close();

    const FormatoPlanilha formato = RetornaFormatoPlanilha(caminho);
    std::unique_ptr<detalhe::FontePlanilha> fonte;
    if (formato == FormatoPlanilha::Xlsx)
        fonte = detalhe::CriaFonteXlsx(d->limites);
    else if (formato == FormatoPlanilha::Xls)
        fonte = detalhe::CriaFonteXls(d->limites);
    if (!fonte) {
        d->erro = QStringLiteral("O arquivo ") + nome
                  + QStringLiteral(" não é uma planilha do Excel (.xls ou .xlsx).");
        return false;
    }
    if (!fonte->abre(caminho, &d->erro))
        return false;
    d->nomes = fonte->nomes();
    // The worksheet count is known only after the source has opened the workbook, so this limit is
    // checked here; the names are dropped so nothing of the refused file stays.
    if (d->nomes.size() > d->limites.planilhas) {
        d->nomes.clear();
        d->erro = detalhe::MensagemLimitePlanilha(
            caminho, QStringLiteral("mais de ") + detalhe::TextoQuantidade(d->limites.planilhas)
                         + QStringLiteral(" planilhas"));
        return false;
    }
    d->caminho = caminho;
    d->formato = formato;
    d->fonte = std::move(fonte);
    return true;
}

void LeitorPlanilha::fecha()
{
    // The last error text is kept, so erro() still explains a failure after the reader is closed.
    d->fonte.reset();
    d->nomes.clear();
    d->caminho.clear();
    d->formato = FormatoPlanilha::Desconhecido;
}

bool LeitorPlanilha::aberta() const
{
    return d->fonte != nullptr;
}

FormatoPlanilha LeitorPlanilha::formato() const
{
    return d->formato;
}

QStringList LeitorPlanilha::nomesPlanilhas() const
{
    return d->nomes;
}

std::optional<GradePlanilha> LeitorPlanilha::lePlanilha(int numero)
{
    d->erro.clear();
    if (!d->fonte) {
        d->erro = QStringLiteral("Nenhum arquivo de planilha aberto.");
        return std::nullopt;
    }
    // Checked here against the names, so the source receives an index from 0 that it need not
    // check again.
    if (numero < 1 || numero > d->nomes.size()) {
        d->erro = QStringLiteral("A planilha ") + QString::number(numero)
                  + QStringLiteral(" não existe no arquivo ") + QFileInfo(d->caminho).fileName() + u'.';
        return std::nullopt;
    }
    return d->fonte->le(numero - 1, &d->erro);
}

QString LeitorPlanilha::erro() const
{
    return d->erro;
}

ResultadoNomesPlanilhas RetornaNomesPlanilhas(const QString &caminho, const LimitesLeituraPlanilha &limites)
{
    // A reader that lives only for this call; the workbook is closed when it goes out of scope.
    LeitorPlanilha leitor(limites);
    ResultadoNomesPlanilhas r;
    if (leitor.abre(caminho))
        r.nomes = leitor.nomesPlanilhas();
    else
        r.erro = leitor.erro();
    return r;
}

} // namespace quorvel

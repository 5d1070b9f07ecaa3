/*
 * Shows and drives the spreadsheet import page: a locate button, an import button, a worksheet
 * chooser, a path line, a notice and a read-only preview grid. Each button runs one command of the
 * owned ImportacaoPlanilha with m_ocupado set. If a refused sheet left the stock table empty, the
 * previous items are put back. The import's page data is then copied into the widgets by
 * mostraPaginaDados. The preview model holds a copy of the preview plus a per-column flag from
 * RetornaColunasEsmaecidas that picks each column's colour. The worksheet combo is refilled with
 * its signals blocked, so only a user's choice reaches selecionaPlanilha.
 */
#include "pagina_importacao_excel.h"

#include "base/arquivo_tabela.h"
#include "session/sessao.h"
#include "composicao_apuracao.h"
#include "stock/importacao_planilha.h"
#include "visualiza_texto.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel {

// The preview grid's contents: the worksheet's used range, row 1 first.
// A column is drawn black when its header is a field the purpose shows, and
// silver otherwise.
class ModeloPreviaPlanilha : public QAbstractTableModel
{
public:
    // Holds a reference to the stock table, which must outlive the model; it is passed to
    // RetornaColunasEsmaecidas on every define.
    ModeloPreviaPlanilha(const Tabela &estoque, QObject *pai) : QAbstractTableModel(pai), m_estoque(estoque) {}

    // The reset brackets the change so attached views drop their indexes before the row and column
    // counts move; the dimmed flags are recomputed against the stock table each time.
    void define(const PreviaPlanilha &previa)
    {
        beginResetModel();
        m_previa = previa;
        m_esmaecidas = RetornaColunasEsmaecidas(m_previa, m_estoque);
        endResetModel();
    }
    // An empty preview leaves zero rows, zero columns and no dimmed flags.
    void limpa() { define(PreviaPlanilha()); }
    // A column beyond the flag list counts as not importable, so any columns past the flags are
    // drawn silver.
    bool importavel(int coluna) const { return coluna >= 0 && coluna < m_esmaecidas.size() && !m_esmaecidas[coluna]; }

    // Flat table: a valid parent has no children, so only the root reports rows and columns.
    int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : m_previa.linhas(); }
    int columnCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : m_previa.colunas(); }
    QVariant data(const QModelIndex &i, int papel) const override
    {
        if (!i.isValid())
            return {};
        switch (papel) {
        case Qt::DisplayRole: return m_previa.texto(i.row(), i.column());
        // Black for importable columns, silver for the others; the same flag drives importavel().
        case Qt::ForegroundRole: return QColor(importavel(i.column()) ? Qt::black : QColor(0xC0, 0xC0, 0xC0));
        case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignTop);
        default: return {};
        }
    }

private:
    const Tabela &m_estoque;
    PreviaPlanilha m_previa;
    QVector<bool> m_esmaecidas;
};

PaginaImportacaoExcel::PaginaImportacaoExcel(ContextoApuracao &contexto, TfVisualizaTexto &textos, QWidget *parent)
    : QWidget(parent)
    , m_ctx(contexto)
    , m_textos(textos)
{
    setObjectName(QStringLiteral("PaginaImportacaoExcel"));
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    auto *barra = new QHBoxLayout;
    m_localizar = new QPushButton(QStringLiteral("Localizar Arquivo Excel    "), this);
    m_localizar->setObjectName(QStringLiteral("btSelecionarArquivoXLS"));
    m_localizar->setToolTip(QStringLiteral("Clique para localizar o arquivo Excel objeto da importação"));
    m_localizar->setMinimumHeight(40);
    barra->addWidget(m_localizar, 0, Qt::AlignBottom);
    m_importar = new QPushButton(QStringLiteral("Importar    "), this);
    m_importar->setObjectName(QStringLiteral("btValidarImportar"));
    m_importar->setToolTip(QStringLiteral("Clique para importar os dados do arquivo selecionado"));
    m_importar->setMinimumHeight(40);
    barra->addWidget(m_importar, 0, Qt::AlignBottom);
    m_gbPlanilhas = new QGroupBox(QStringLiteral("Planilhas:"), this);
    m_gbPlanilhas->setObjectName(QStringLiteral("gbPlanilhas"));
    auto *lPlanilhas = new QHBoxLayout(m_gbPlanilhas);
    lPlanilhas->setContentsMargins(4, 2, 4, 4);
    m_planilhas = new QComboBox(m_gbPlanilhas);
    m_planilhas->setObjectName(QStringLiteral("ComboPlanilhas"));
    m_planilhas->setMinimumWidth(260);
    lPlanilhas->addWidget(m_planilhas);
    barra->addWidget(m_gbPlanilhas);
    barra->addStretch(1);
    coluna->addLayout(barra);

    m_origem = new QLabel(this);
    m_origem->setObjectName(QStringLiteral("stOrigemArquivoExcel"));
    m_origem->setAlignment(Qt::AlignCenter);
    m_origem->setFrameShape(QFrame::Panel);
    m_origem->setFrameShadow(QFrame::Sunken);
    m_origem->setTextFormat(Qt::PlainText);
    m_origem->setMinimumHeight(20);
    m_origem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    coluna->addWidget(m_origem);
    m_aviso = new QLabel(QStringLiteral("Dados de colunas em cor esmaecida, quando houver,  indicam colunas excedentes "
                                        "não  importáveis (não é necessário removê-las)"),
                         this);
    m_aviso->setObjectName(QStringLiteral("stConteudoPlanilhaExcel"));
    m_aviso->setAlignment(Qt::AlignCenter);
    m_aviso->setStyleSheet(QStringLiteral("QLabel { background: yellow; }"));
    m_aviso->setVisible(false);
    coluna->addWidget(m_aviso);

    m_previa = new ModeloPreviaPlanilha(m_ctx.estoque(), this);
    m_grade = new QTableView(this);
    m_grade->setObjectName(QStringLiteral("StringGrid1"));
    m_grade->setModel(m_previa);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->horizontalHeader()->setVisible(false);
    m_grade->verticalHeader()->setDefaultSectionSize(20);
    m_grade->setWordWrap(false);
    coluna->addWidget(m_grade, 1);

    // The import object is created from the current environment and owned through the unique
    // pointer; its viewer hook shows reports in the shared modal text window.
    m_importacao = std::make_unique<ImportacaoPlanilha>(m_ctx.ambiente());
    m_importacao->visualizaTexto = [this](const QString &titulo, const QStringList &linhas) {
        m_textos.setWindowTitle(titulo);
        m_textos.defineTexto(linhas);
        m_textos.exec();
    };
    m_gbPlanilhas->setVisible(false);
    // activated fires only on a user's choice, not on setCurrentIndex, so the refill in
    // mostraPaginaDados never reselects a sheet.
    connect(m_planilhas, &QComboBox::activated, this, [this](int indice) { m_importacao->selecionaPlanilha(indice); });
    connect(m_localizar, &QPushButton::clicked, this, &PaginaImportacaoExcel::btSelecionarArquivoXLSClick);
    connect(m_importar, &QPushButton::clicked, this, &PaginaImportacaoExcel::btValidarImportarClick);
    // The path line starts empty, so "Importar" starts disabled.
    atualizaEstado();
}

PaginaImportacaoExcel::~PaginaImportacaoExcel() = default;

// A sheet refused by the cell checks imports nothing, but the import has
// emptied the table by then; left so, the next save (a typed item, a page
// change) would replace the stored items with nothing. The items set aside
// in the import snapshot come back.
void PaginaImportacaoExcel::devolveItensAnteriores(const ResultadoImportacaoPlanilha &r)
{
    Tabela &estoque = m_ctx.estoque();
    // Acts only on a cell-check failure that the import did not already restore and that left the
    // table empty; any other result, or a table still holding items, is left alone.
    if (r.situacao != ResultadoImportacaoPlanilha::ErrosNasCelulas || r.restaurada || !estoque.vazia())
        return;
    const QString tempo = m_ctx.sessao().pastas.arquivo(NomeArquivoTempoEstoques);
    QString erro;
    // A successful read resets the tag to 0 so the reloaded items do not count as unsaved; a
    // missing file passes silently, while a failed read shows its error text.
    if (QFileInfo::exists(tempo) && LeArquivoTabela(estoque, tempo, &erro))
        estoque.defineTag(0);
    else if (!erro.isEmpty())
        m_ctx.ui().mensagem(erro, TituloImportacaoExcel, TipoMensagem::Erro);
}

ImportacaoPlanilha &PaginaImportacaoExcel::importacao()
{
    return *m_importacao;
}

void PaginaImportacaoExcel::atualizaEstado()
{
    m_localizar->setEnabled(!m_ocupado);
    // A non-empty path line stands for a chosen file; its text comes from origemArquivo in
    // mostraPaginaDados.
    m_importar->setEnabled(!m_ocupado && !m_origem->text().isEmpty());
}

void PaginaImportacaoExcel::mostraPaginaDados(const ResultadoImportacaoPlanilha &r)
{
    // Everything shown comes from the import's page data, not from the result.
    Q_UNUSED(r);
    const PaginaImportacaoPlanilha &p = m_importacao->pagina();
    m_origem->setText(p.origemArquivo);
    m_gbPlanilhas->setVisible(p.grupoPlanilhasVisivel);
    m_gbPlanilhas->setTitle(p.tituloGrupoPlanilhas);
    {
        // The blocker lives only for the refill, so clear, addItems and setCurrentIndex emit
        // nothing; the enabled state is set after it ends.
        const QSignalBlocker bloqueio(m_planilhas);
        m_planilhas->clear();
        m_planilhas->addItems(p.planilhas);
        m_planilhas->setCurrentIndex(p.planilhaSelecionada);
    }
    m_planilhas->setEnabled(p.listaHabilitada);
    m_aviso->setVisible(p.avisoVisivel);
    m_previa->define(p.previa);
    // The widths of the import (8 pixels a character), and wide enough for
    // the texts in this font, so headers are not cut.
    const QFontMetrics fm(m_grade->font());
    // Only the first 200 rows are measured. Each column starts at the import's width, or
    // LarguraPadraoColunaPrevia when the list is short, and grows to the widest sampled text plus
    // 8 pixels; an import width of 80 with a widest text of 95 gives 103.
    const int amostra = qMin(p.previa.linhas(), 200);
    for (int c = 0; c < p.previa.colunas(); ++c) {
        int largura = c < p.previa.larguras.size() ? p.previa.larguras.at(c) : LarguraPadraoColunaPrevia;
        for (int l = 0; l < amostra; ++l)
            largura = qMax(largura, fm.horizontalAdvance(p.previa.texto(l, c)) + 8);
        m_grade->setColumnWidth(c, largura);
    }
    // Optional hook; when unset nothing is called.
    if (marcaTitulosDescritivos)
        marcaTitulosDescritivos();
    // Each command resets paginaMostrada to Nenhuma first, so a signal fires only when that
    // command asked for a page.
    if (p.paginaMostrada == PaginaEstoque::GradeEnvio)
        Q_EMIT mostrarGrade();
    else if (p.paginaMostrada == PaginaEstoque::Planilha)
        Q_EMIT mostrarPagina();
}

void PaginaImportacaoExcel::LimpaStringGrid()
{
    // The free function empties the import's own preview, with the UI passed in; the model then
    // copies that emptied preview.
    quorvel::LimpaStringGrid(m_importacao->pagina().previa, &m_ctx.ui());
    m_previa->define(m_importacao->pagina().previa);
}

void PaginaImportacaoExcel::btSelecionarArquivoXLSClick()
{
    // Locating is also ignored while the session's screen rules mark the main window as not
    // active.
    if (m_ocupado || !m_ctx.sessao().regras.tela.janelaPrincipalAtiva)
        return;
    // Both buttons are disabled before the command runs; m_ocupado is cleared before
    // mostraPaginaDados so the last atualizaEstado enables them again.
    m_ocupado = true;
    atualizaEstado();
    m_textos.limpa();
    m_ctx.ambiente(); // the selected company as it is now
    // Reset so a page switch is signalled only when this command sets one.
    m_importacao->pagina().paginaMostrada = PaginaEstoque::Nenhuma;
    const ResultadoImportacaoPlanilha r = m_importacao->LocalizaArquivoExcel();
    // Runs before the widgets are refreshed, so a restored table is already in place when the page
    // data is shown.
    devolveItensAnteriores(r);
    m_ocupado = false;
    mostraPaginaDados(r);
    atualizaEstado();
}

void PaginaImportacaoExcel::btValidarImportarClick()
{
    // Unlike locating, importing has no main-window check.
    if (m_ocupado)
        return;
    m_ocupado = true;
    atualizaEstado();
    m_ctx.ambiente();
    m_importacao->pagina().paginaMostrada = PaginaEstoque::Nenhuma;
    const ResultadoImportacaoPlanilha r = m_importacao->ImportaPlanilhaSelecionada();
    devolveItensAnteriores(r);
    m_ocupado = false;
    mostraPaginaDados(r);
    atualizaEstado();
}

} // namespace quorvel

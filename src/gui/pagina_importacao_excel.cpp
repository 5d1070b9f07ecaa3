#include "pagina_importacao_excel.h"

#include "app/sessao.h"
#include "composicao_apuracao.h"
#include "etapas_importacao_planilha.h"
#include "stock/planilha_leitura.h"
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
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel {

// The preview grid's contents: the worksheet's used range, row 1 first.
// A column is drawn black when its header is a field the purpose shows, and
// silver otherwise.
class ModeloPreviaPlanilha : public QAbstractTableModel
{
public:
    ModeloPreviaPlanilha(const Tabela &estoque, QObject *pai) : QAbstractTableModel(pai), m_estoque(estoque) {}

    void define(const GradePlanilha &grade)
    {
        beginResetModel();
        m_grade = grade;
        m_importavel.clear();
        for (int c = 1; c <= m_grade.colunas; ++c) {
            const int i = m_estoque.indiceCampo(m_grade.texto(1, c).trimmed());
            m_importavel << (i >= 0 && m_estoque.campo(i).visivel);
        }
        endResetModel();
    }
    void limpa() { define(GradePlanilha()); }
    const GradePlanilha &grade() const { return m_grade; }
    bool importavel(int coluna) const { return coluna >= 0 && coluna < m_importavel.size() && m_importavel[coluna]; }

    int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : m_grade.linhas; }
    int columnCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : m_grade.colunas; }
    QVariant data(const QModelIndex &i, int papel) const override
    {
        if (!i.isValid())
            return {};
        switch (papel) {
        case Qt::DisplayRole: return m_grade.texto(i.row() + 1, i.column() + 1);
        case Qt::ForegroundRole: return QColor(importavel(i.column()) ? Qt::black : QColor(0xC0, 0xC0, 0xC0));
        case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignTop);
        default: return {};
        }
    }

private:
    const Tabela &m_estoque;
    GradePlanilha m_grade;
    QVector<bool> m_importavel;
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

    connect(m_localizar, &QPushButton::clicked, this, &PaginaImportacaoExcel::btSelecionarArquivoXLSClick);
    connect(m_importar, &QPushButton::clicked, this, &PaginaImportacaoExcel::btValidarImportarClick);
    atualizaEstado();
}

PaginaImportacaoExcel::~PaginaImportacaoExcel() = default;

void PaginaImportacaoExcel::atualizaEstado()
{
    m_localizar->setEnabled(!m_ocupado);
    m_importar->setEnabled(!m_ocupado && !m_origem->text().isEmpty());
}

void PaginaImportacaoExcel::LimpaStringGrid()
{
    Interacao &ui = m_ctx.ui();
    ui.status(QStringLiteral("Excluindo dados temporários de importações anteriores..."));
    m_previa->limpa();
    ui.status(QString());
}

void PaginaImportacaoExcel::btSelecionarArquivoXLSClick()
{
    Sessao &s = m_ctx.sessao();
    Interacao &ui = m_ctx.ui();
    Tabela &estoque = m_ctx.estoque();
    if (m_ocupado || !s.JanelaPrincipalAtiva)
        return;
    m_origem->clear();
    if (marcaTitulosDescritivos)
        marcaTitulosDescritivos();
    const int n = estoque.quantidade();
    if (n > 0
        && ui.pergunta(QStringLiteral("Há ") + QString::number(n)
                           + QStringLiteral(" registros de estoque já incluídos para os parâmetros definidos!\n\nDeseja "
                                            "continuar com um nova importação, mesmo assim?"),
                       QStringLiteral("Importação de Excel"), {Botao::Sim, Botao::Nao}, Botao::Nao)
               != Botao::Sim) {
        Q_EMIT mostrarGrade();
        atualizaEstado();
        return;
    }
    ui.status(QStringLiteral("Aguarde..."));
    LimpaStringGrid();
    m_textos.limpa();
    m_ocupado = true;
    atualizaEstado();
    bool importar = false;
    const QString arquivo = ui.escolheArquivoParaAbrir(QStringLiteral("Localizar Arquivo Excel"),
                                                       s.config.pastaInicialUsuarios(),
                                                       QStringLiteral("Todos arquivos (*.*)"));
    if (!arquivo.isEmpty()) {
        const QFileInfo info(arquivo);
        const QString extensao = QLatin1Char('.') + info.suffix().toUpper();
        if (extensao == QLatin1String(".CSV")) {
            ui.mensagem(QStringLiteral("Para importar de arquivo CSV/TXT, informe esse parâmetro de origem dos dados a "
                                       "partir da tela de cadastro da empresa!"));
        } else if (extensao != QLatin1String(".XLS") && extensao != QLatin1String(".XLSX")) {
            ui.mensagem(QStringLiteral("Extensão inválida de arquivo para uso desta opção!"));
        } else {
            ui.status(QStringLiteral("Identificando planilhas do arquivo Excel: ") + arquivo
                      + QStringLiteral(". Aguarde..."));
            s.config.gravaPathUsuarios(info.absolutePath());
            m_gbPlanilhas->setVisible(true);
            m_origem->setText(arquivo);
            m_planilhas->clear();
            QStringList nomes;
            for (int tentativa = 0; tentativa < 3; ++tentativa) {
                QString erro;
                nomes = RetornaNomesPlanilhas(arquivo, &erro);
                if (erro.isEmpty())
                    break;
                ui.status(MensagemErroAberturaPlanilha);
            }
            m_planilhas->addItems(nomes);
            m_gbPlanilhas->setTitle(QStringLiteral("Planilha do arquivo Excel: quantidade = ")
                                    + QString::number(nomes.size()));
            m_planilhas->setEnabled(nomes.size() > 1);
            m_planilhas->setCurrentIndex(nomes.size() == 1 ? 0 : -1);
            if (nomes.size() < 2)
                importar = true;
            else
                ui.mensagem(QStringLiteral("Utilize a <caixa de seleção acima> para selecionar a planilha do arquivo "
                                           "Excel que contém os dados e clique em <Importar>"));
        }
    }
    m_ocupado = false;
    if (importar)
        btValidarImportarClick();
    if (!arquivo.isEmpty())
        Q_EMIT mostrarPagina();
    ui.status(QString());
    estoque.primeiro();
    atualizaEstado();
}

void PaginaImportacaoExcel::btValidarImportarClick()
{
    Interacao &ui = m_ctx.ui();
    if (m_ocupado)
        return;
    if (m_origem->text().isEmpty()) {
        ui.mensagem(QStringLiteral("Arquivo Excel não selecionado!"));
        return;
    }
    if (m_planilhas->currentIndex() < 0) {
        ui.mensagem(QStringLiteral("Planilha não selecionada!"));
        return;
    }
    m_ocupado = true;
    atualizaEstado();
    GanchosImportacaoPlanilha g;
    g.mostraPrevia = [this](const GradePlanilha &grade) {
        m_previa->define(grade);
        // 8 pixels per character of the longest text; never narrower.
        for (int c = 0; c < grade.colunas; ++c) {
            int maior = 0;
            for (int l = 1; l <= grade.linhas; ++l)
                maior = qMax(maior, int(grade.texto(l, c + 1).size()));
            if (maior * 8 > m_grade->columnWidth(c))
                m_grade->setColumnWidth(c, maior * 8);
        }
    };
    g.mostraAvisoColunas = [this](bool visivel) { m_aviso->setVisible(visivel); };
    g.exibeErros = [this](const QString &titulo, const QStringList &linhas) {
        m_textos.setWindowTitle(titulo);
        m_textos.defineTexto(linhas);
        m_textos.exec();
    };
    g.mostraGrade = [this] { Q_EMIT mostrarGrade(); };
    ImportaPlanilhaEstoque(m_ctx.ambiente(), m_ctx.sessao().pastas, m_origem->text(),
                           m_planilhas->currentIndex() + 1, g);
    m_ocupado = false;
    atualizaEstado();
}

} // namespace quorvel

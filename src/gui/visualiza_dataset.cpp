/*
 * Loads an NCM table file into the dialog's own table (not the session's) and shows it in a grid
 * with its own pop-up menu. A text filter matches the code or the description. Users of the
 * internal domain also get a panel for navigating, adding and posting rows and for saving the
 * table as TabNCM.bin or TabNCM.csv. `atualizaBotoes` keeps the Apply and Cancel buttons in step
 * with the filter text and the table's filter state; it runs after text changes, after the table
 * signals `dadosRedefinidos`, and after every load or filter change. Closing cancels any pending
 * edit and removes the filter.
 */
#include "visualiza_dataset.h"

#include "base/modelo_tabela.h"
#include "session/sessao.h"
#include "stock/arquivo_estoque.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Case-insensitive substring match on either column. For example, "0901" matches code "09011110"
// and "café" matches "Café torrado". The text is captured by value so the predicate can outlive
// the caller.
Filtro filtroCodigoOuDescricao(const QString &texto)
{
    return Filtro::predicado([texto](const Registro &r) {
        return r.texto(QStringLiteral("CD_NCM")).contains(texto, Qt::CaseInsensitive)
               || r.texto(QStringLiteral("DS_NCM")).contains(texto, Qt::CaseInsensitive);
    });
}

// The Apply button's normal label. It is restored whenever a filter's record count has replaced
// it.
const QString TextoAplicar = QStringLiteral("Aplicar filtro");

} // namespace

TfVisualizaDataSet::TfVisualizaDataSet(Sessao &sessao, QWidget *pai)
    : QDialog(pai)
    , m_sessao(sessao)
    , m_interacao(sessao.ui())
    , m_tabela(std::make_unique<Tabela>(QStringLiteral("cdsTabelaNCMAuxiliar")))
{
    setObjectName(QStringLiteral("fVisualizaDataSet"));
    setWindowTitle(QStringLiteral("Visualização geral de dados"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(1000, 600);
    setModal(true);
    DefineCamposTabelaNcm(*m_tabela);
    // CD_CEST and FL_FEM stay in the table but are not shown. The index on CD_NCM is made current
    // right after it is added.
    m_tabela->defineVisivel(QStringLiteral("CD_CEST"), false);
    m_tabela->defineVisivel(QStringLiteral("FL_FEM"), false);
    DefinicaoIndice indice;
    indice.nome = QStringLiteral("cdsTabelaNCMAuxiliarIndex1");
    indice.campos = QStringList{QStringLiteral("CD_NCM")};
    m_tabela->adicionaIndice(indice);
    m_tabela->defineIndiceAtual(QStringLiteral("cdsTabelaNCMAuxiliarIndex1"));
    m_tabela->defineFiltroSemCaixa(true);
    montaTela();
}

TfVisualizaDataSet::~TfVisualizaDataSet() = default;

void TfVisualizaDataSet::montaTela()
{
    auto *coluna = new QVBoxLayout(this);
    auto *gb = new QGroupBox(QStringLiteral("Digite um valor ou parte de um valor para as colunas Código ou "
                                            "Descrição NCM e clique em <Aplicar filtro>. "),
                             this);
    auto *lf = new QHBoxLayout(gb);
    m_filtro = new QLineEdit(gb);
    m_filtro->setObjectName(QStringLiteral("edFiltro"));
    m_aplicar = new QPushButton(TextoAplicar, gb);
    m_aplicar->setObjectName(QStringLiteral("btAplicarFiltro"));
    // The minimum width is measured on the longest expected count label, so "Encontrados N
    // registros" fits without resizing the row.
    m_aplicar->setMinimumWidth(m_aplicar->fontMetrics().horizontalAdvance(QStringLiteral("Encontrados 99.999 registros")) + 24);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar filtro"), gb);
    m_cancelar->setObjectName(QStringLiteral("btCancelarFiltro"));
    m_aviso = new QLabel(gb);
    m_aviso->setObjectName(QStringLiteral("stAviso"));
    lf->addWidget(m_filtro, 1);
    lf->addWidget(m_aplicar);
    lf->addWidget(m_cancelar);
    lf->addWidget(m_aviso);
    coluna->addWidget(gb);

    m_gerencial = new QWidget(this);
    m_gerencial->setObjectName(QStringLiteral("pnGerencial"));
    auto *lg = new QHBoxLayout(m_gerencial);
    lg->setContentsMargins(0, 0, 0, 0);
    Tabela &t = *m_tabela;
    // The helper is used only while this method runs. The lambdas it connects capture `t`, a
    // reference into `m_tabela`, which lives as long as the dialog.
    const auto navega = [&](const QString &texto, std::function<void()> acao) {
        auto *b = new QToolButton(m_gerencial);
        b->setText(texto);
        connect(b, &QToolButton::clicked, this, std::move(acao));
        lg->addWidget(b);
    };
    navega(QStringLiteral("|<"), [&t] { t.primeiro(); });
    navega(QStringLiteral("<"), [&t] { t.anterior(); });
    navega(QStringLiteral(">"), [&t] { t.proximo(); });
    navega(QStringLiteral(">|"), [&t] { t.ultimo(); });
    navega(QStringLiteral("+"), [this] {
        // With no current row the grid reports -1, so the new row goes to row 0. The editor opens
        // on the first column only if the insert succeeded.
        const int linha = qMax(0, m_grade->currentIndex().row());
        if (m_modelo->insertRows(linha, 1))
            m_grade->edit(m_modelo->index(linha, 0));
    });
    navega(QStringLiteral("✓"), [this] {
        // Focus moves to the grid first, away from any open cell editor, and then a pending edit
        // is posted.
        m_grade->setFocus();
        if (m_tabela->emEdicao())
            m_tabela->posta();
    });
    navega(QStringLiteral("✗"), [&t] { t.cancela(); });
    auto *salvarBin = new QPushButton(QStringLiteral("Salvar como TabNCM.bin"), m_gerencial);
    auto *salvarCsv = new QPushButton(QStringLiteral("Salvar como TabNCM.csv"), m_gerencial);
    lg->addSpacing(12);
    lg->addWidget(salvarBin);
    lg->addWidget(salvarCsv);
    lg->addStretch(1);
    coluna->addWidget(m_gerencial);

    m_grade = new GradeTabela(m_interacao, this);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    m_modelo = new ModeloTabela(m_tabela.get(), m_grade);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    coluna->addWidget(m_grade, 1);

    auto *menu = new QMenu(m_grade);
    menu->addAction(QStringLiteral("Contar"), this, [this] { ContarRegistros(*m_tabela, m_interacao); });
    menu->addAction(QStringLiteral("Exportar para CSV"), this, [this] {
        ExportaGradeParaCSV(*m_tabela, m_interacao, m_sessao.pastas.DirCSV() + QStringLiteral("/TabelaNCM.csv"));
    });
    connect(m_grade, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(m_grade->viewport()->mapToGlobal(p)); });

    connect(m_filtro, &QLineEdit::textChanged, this, &TfVisualizaDataSet::atualizaBotoes);
    // Enter applies the filter only when the button is enabled, so it follows the same length rule
    // as a click.
    connect(m_filtro, &QLineEdit::returnPressed, this, [this] {
        if (m_aplicar->isEnabled())
            AplicarFiltroClick();
    });
    connect(m_aplicar, &QPushButton::clicked, this, &TfVisualizaDataSet::AplicarFiltroClick);
    connect(m_cancelar, &QPushButton::clicked, this, &TfVisualizaDataSet::CancelarFiltroClick);
    connect(salvarBin, &QPushButton::clicked, this, &TfVisualizaDataSet::SalvarBinClick);
    connect(salvarCsv, &QPushButton::clicked, this, &TfVisualizaDataSet::SalvarCsvClick);
    connect(m_tabela.get(), &Tabela::dadosRedefinidos, this, &TfVisualizaDataSet::atualizaBotoes);
    atualizaBotoes();
}

void TfVisualizaDataSet::atualizaBotoes()
{
    // Apply needs more than 3 characters, so "0901" enables it and "090" does not. Cancel is
    // enabled only while the table is filtered.
    m_aplicar->setEnabled(m_filtro->text().size() > 3);
    m_cancelar->setEnabled(m_tabela->filtrado());
}

bool TfVisualizaDataSet::carrega(const QString &arquivo)
{
    // The filter and its labels are reset before loading, so a failed load does not leave the old
    // filter text behind.
    m_tabela->removeFiltro();
    m_filtro->clear();
    m_aplicar->setText(TextoAplicar);
    m_aviso->clear();
    const ResultadoOperacao carregada = CarregaArquivoTabelaNcm(*m_tabela, arquivo);
    if (!carregada) {
        m_interacao.mensagem(carregada.erro, QString(), TipoMensagem::Erro);
        return false;
    }
    // Only the authority's own staff edit and publish the table.
    const bool gerencial = m_sessao.identidade.dominioInterno();
    m_gerencial->setVisible(gerencial);
    m_grade->setEditTriggers(gerencial ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
    m_grade->resizeColumnsToContents();
    atualizaBotoes();
    return true;
}

int TfVisualizaDataSet::abre(const QString &arquivo)
{
    if (!carrega(arquivo))
        return QDialog::Rejected;
    return exec();
}

void TfVisualizaDataSet::AplicarFiltroClick()
{
    const QString texto = m_filtro->text().trimmed();
    // Four spaces enable the button, but the trimmed text is empty, so nothing happens.
    if (texto.isEmpty())
        return;
    m_aviso->setText(QStringLiteral("Aplicando o filtro para a expressao: ") + texto + QStringLiteral("..."));
    m_tabela->defineFiltro(filtroCodigoOuDescricao(texto));
    // When nothing matches, a message is shown and the filter is cancelled, so all rows come back.
    if (m_tabela->vazia()) {
        m_interacao.mensagem(QStringLiteral("Nenhum registro foi encontrado para a expressão: ") + texto
                             + QStringLiteral("\n\n") + QStringLiteral("Clique OK para exibir todos os registros"));
        CancelarFiltroClick();
        return;
    }
    // On a match, the button shows the count, for example "Encontrados 12 registros".
    m_aplicar->setText(QStringLiteral("Encontrados ") + QString::number(m_tabela->quantidade())
                       + QStringLiteral(" registros"));
    m_aviso->setText(QStringLiteral("Filtro aplicado"));
    atualizaBotoes();
}

void TfVisualizaDataSet::CancelarFiltroClick()
{
    m_tabela->removeFiltro();
    m_filtro->clear();
    m_aplicar->setText(TextoAplicar);
    m_aviso->clear();
    atualizaBotoes();
}

QString TfVisualizaDataSet::pastaAtualizaveis() const
{
    // The folder is created, with any missing parents, before each save.
    const QString pasta = m_sessao.pastas.arquivo(QStringLiteral("Tabelas_Atualizáveis"));
    QDir().mkpath(pasta);
    return pasta;
}

void TfVisualizaDataSet::SalvarBinClick()
{
    const QString caminho = pastaAtualizaveis() + QStringLiteral("/TabNCM.bin");
    m_interacao.status(QStringLiteral("Gravando dados para o arquivo ") + QDir::toNativeSeparators(caminho));
    // The rows are taken from the table as it is now. The status line shows the target path before
    // writing starts.
    if (GravaArquivoTabelaNcm(LinhasDaTabelaNcm(*m_tabela), caminho))
        m_interacao.mensagem(QStringLiteral("Gravação concluída!"));
    else
        m_interacao.mensagem(QStringLiteral("Ocorreu um erro ao gravar o arquivo!"), QString(), TipoMensagem::Erro);
}

void TfVisualizaDataSet::SalvarCsvClick()
{
    const QString caminho = pastaAtualizaveis() + QStringLiteral("/TabNCM.csv");
    m_interacao.status(QStringLiteral("Gravando dados para o arquivo ") + QDir::toNativeSeparators(caminho));
    if (GravaDadosComoCSV(*m_tabela, caminho, &m_interacao))
        m_interacao.mensagem(QStringLiteral("Gravação concluída!"));
    else
        m_interacao.mensagem(QStringLiteral("Ocorreu um erro ao gravar o arquivo!"), QString(), TipoMensagem::Erro);
}

void TfVisualizaDataSet::keyPressEvent(QKeyEvent *evento)
{
    // The first Escape clears an active filter, and only an Escape with no filter closes the
    // dialog.
    if (evento->key() == Qt::Key_Escape && m_tabela->filtrado()) {
        CancelarFiltroClick();
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfVisualizaDataSet::done(int resultado)
{
    // Discards any unposted edit and removes the filter, so the table is not left filtered or in
    // the middle of an edit between openings.
    m_tabela->cancela();
    m_tabela->removeFiltro();
    QDialog::done(resultado);
}

} // namespace quorvel

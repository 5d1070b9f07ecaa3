/*
 * Shows a declaration document, after it is decompressed, in a modal dialog with three tabs: the
 * XML text, the fixed-width text listing and a grid of the session's stock table
 * (`cdsDadosEstoque`). `carrega` reads the file and passes its bytes to the `VisualizadorMidia`,
 * and `mostraCarga` copies what that object produced into the panes. `abre` runs both steps and
 * shows the dialog maximized. Every grid menu action works on the same shared table, and the
 * enabled state of the menu items and the grid's background follow whether a filter is on. `done`
 * closes the viewer, clears the panes and undoes any filter, so the next opening starts from an
 * empty, unfiltered state.
 */
#include "visualiza_consulta.h"

#include "base/identidade.h"
#include "base/modelo_tabela.h"
#include "session/sessao.h"
#include "base/versao.h"
#include "online/enderecos.h"
#include "pagina_midias.h"
#include "relatorio_saida.h"
#include "view/exportacao_planilha.h"
#include "view/ferramentas_grade.h"
#include "view/fonte_fixa.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Colours the XML text: tags and their names, attribute names and values,
// comments, CDATA sections and the declaration. Works line by line (a
// comment or CDATA section that spans lines is followed through the block
// state).
class RealceXml : public QSyntaxHighlighter
{
public:
    // The highlighter is parented to the document it colours. The formats are built once here and
    // reused for every block.
    explicit RealceXml(QTextDocument *documento)
        : QSyntaxHighlighter(documento)
    {
        m_marca.setForeground(QColor(0, 0, 160));
        m_nome.setForeground(QColor(128, 0, 0));
        m_atributo.setForeground(QColor(200, 0, 0));
        m_valor.setForeground(QColor(0, 0, 255));
        m_comentario.setForeground(QColor(0, 128, 0));
        m_comentario.setFontItalic(true);
        m_cdata.setForeground(QColor(64, 64, 64));
        m_declaracao.setForeground(QColor(128, 0, 128));
    }

protected:
    void highlightBlock(const QString &texto) override
    {
        // The state value is stored as the block state, so a comment or CDATA section that is
        // still open at the end of a line carries over to the next line. The first block reports
        // -1, which is read as Normal.
        enum Estado { Normal = 0, EmComentario = 1, EmCdata = 2 };
        int i = 0;
        const int n = int(texto.size());
        int estado = previousBlockState() < 0 ? Normal : previousBlockState();
        while (i < n) {
            // Inside a comment or CDATA section, everything up to and including the closing marker
            // (3 characters) gets that format. If the marker is missing, the rest of the line gets
            // it and the state stays open.
            if (estado == EmComentario || estado == EmCdata) {
                const QString fim = estado == EmComentario ? QStringLiteral("-->") : QStringLiteral("]]>");
                const int f = int(texto.indexOf(fim, i));
                const int ate = f < 0 ? n : f + 3;
                setFormat(i, ate - i, estado == EmComentario ? m_comentario : m_cdata);
                i = ate;
                if (f >= 0)
                    estado = Normal;
                continue;
            }
            const int lt = int(texto.indexOf(QLatin1Char('<'), i));
            if (lt < 0)
                break;
            // `i` is left on the '<' so that the comment branch above colours the opening "<!--"
            // together with its body.
            if (texto.mid(lt, 4) == QLatin1String("<!--")) {
                estado = EmComentario;
                i = lt;
                continue;
            }
            // The CDATA opener is coloured as a tag, and scanning resumes after its 9 characters
            // inside the section.
            if (texto.mid(lt, 9) == QLatin1String("<![CDATA[")) {
                setFormat(lt, 9, m_marca);
                estado = EmCdata;
                i = lt + 9;
                continue;
            }
            // A tag with no '>' on this line is coloured to the end of the line. The state stays
            // Normal, so the next line does not continue the tag.
            const int gt = int(texto.indexOf(QLatin1Char('>'), lt));
            const int fim = gt < 0 ? n : gt + 1;
            const QString marca = texto.mid(lt, fim - lt);
            if (marca.startsWith(QLatin1String("<?"))) {
                setFormat(lt, fim - lt, m_declaracao);
            } else {
                // The whole tag is coloured first, and the name and attribute formats then
                // overwrite parts of it. For `a <b c="1"> d`: lt=2, fim=11, the name "b" gets
                // 3..4, the attribute "c" gets 5..6 and the value `"1"` gets 7..10.
                setFormat(lt, fim - lt, m_marca);
                // The regular expressions are static, so they are compiled once and shared by all
                // calls. Offsets inside the match are relative to `marca` and are shifted by `lt`
                // to map back to the block.
                static const QRegularExpression nome(QStringLiteral("^</?([\\w:.-]+)"));
                const auto mn = nome.match(marca);
                if (mn.hasMatch())
                    setFormat(lt + int(mn.capturedStart(1)), int(mn.capturedLength(1)), m_nome);
                static const QRegularExpression atributo(QStringLiteral("([\\w:.-]+)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
                auto it = atributo.globalMatch(marca);
                while (it.hasNext()) {
                    const auto m = it.next();
                    setFormat(lt + int(m.capturedStart(1)), int(m.capturedLength(1)), m_atributo);
                    setFormat(lt + int(m.capturedStart(2)), int(m.capturedLength(2)), m_valor);
                }
            }
            i = fim;
        }
        // Saves the state at the end of the line so the next block starts from it.
        setCurrentBlockState(estado);
    }

private:
    QTextCharFormat m_marca, m_nome, m_atributo, m_valor, m_comentario, m_cdata, m_declaracao;
};

// Builds one warning label per tab. It stays hidden until `mostraCarga` finds that the file is
// large.
QLabel *criaAviso(QWidget *pai)
{
    auto *l = new QLabel(AvisoArquivoMuitoGrande, pai);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    l->setVisible(false);
    return l;
}

// Read-only pane with no line wrap and always-visible scroll bars, so long fixed-width lines keep
// their columns aligned and scroll sideways instead of breaking.
QPlainTextEdit *criaTexto(const QString &nome, const QString &fonte, int pontos, QWidget *pai)
{
    auto *t = new QPlainTextEdit(pai);
    t->setObjectName(nome);
    t->setReadOnly(true);
    t->setLineWrapMode(QPlainTextEdit::NoWrap);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The layout's "Courier New" is the program's fixed-width font.
    QFont f = fonte == QLatin1String("Courier New") ? FonteLarguraFixa() : QFont(fonte);
    f.setPointSize(pontos);
    t->setFont(f);
    return t;
}

} // namespace

// Order matters here: `montaTela` must create the widgets before `defineControles` receives the
// status panel and progress bar. `lePadraoTitulosDaConfiguracao` needs both the radio buttons and
// `m_visualizador`.
TfVisualizaConsulta::TfVisualizaConsulta(Sessao &sessao, QWidget *pai)
    : QDialog(pai)
    , m_sessao(sessao)
    , m_interacao(sessao.ui())
{
    setObjectName(QStringLiteral("fVisualizaConsulta"));
    setWindowTitle(VersaoAtual() + QStringLiteral(" - Visualizador de resultados de consulta"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(1000, 600);
    setModal(true);

    OpcoesVisualizador opcoes;
    // The viewer's help address is built from the session's addresses plus the help path on the
    // site.
    opcoes.enderecoAjuda = EnderecosDaSessao(sessao).noSite(CaminhoAjudaNoSite);
    m_visualizador = std::make_unique<VisualizadorMidia>(sessao.dm, sessao.documento, m_interacao, opcoes);
    // The default filter value question is an input box owned by this dialog.
    // `definePedeValorFiltro` can replace it later.
    m_pedeValor = PedeValorFiltroCaixa(this);
    montaTela();
    m_interacao.defineControles(m_painel, m_barra);
    lePadraoTitulosDaConfiguracao();
}

TfVisualizaConsulta::~TfVisualizaConsulta() = default;

void TfVisualizaConsulta::montaTela()
{
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    coluna->setSpacing(4);

    auto *barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fechar = new QToolButton(barra);
    m_fechar->setObjectName(QStringLiteral("btFechar"));
    m_fechar->setText(QStringLiteral("&Fechar"));
    m_fechar->setToolTip(QStringLiteral("Finalizar visualização"));
    m_fechar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_fechar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_imprimir = new QToolButton(barra);
    m_imprimir->setObjectName(QStringLiteral("tbImprimir"));
    m_imprimir->setText(QStringLiteral("Resumo/Protocolo"));
    m_imprimir->setToolTip(QStringLiteral("Imprimir Resumo/Protocolo de transmissão"));
    m_imprimir->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_imprimir->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barra->addWidget(m_fechar);
    barra->addWidget(m_imprimir);
    coluna->addWidget(barra);

    auto *topo = new QHBoxLayout;
    auto *gbLocal = new QGroupBox(QStringLiteral("Local do arquivo:"), this);
    auto *local = new QVBoxLayout(gbLocal);
    m_midiaOrigem = new QLabel(gbLocal);
    m_midiaOrigem->setObjectName(QStringLiteral("stMidiaOrigem"));
    m_midiaOrigem->setTextFormat(Qt::PlainText);
    m_midiaOrigem->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
    m_midiaOrigem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    local->addWidget(m_midiaOrigem);
    topo->addWidget(gbLocal, 1);

    m_gbTitulos = new QGroupBox(
        QStringLiteral("Padrão de títulos de colunas  na próxima vez que gerar estas visualizações:"), this);
    m_gbTitulos->setObjectName(QStringLiteral("rgFormatoTituloColunas"));
    auto *titulos = new QHBoxLayout(m_gbTitulos);
    m_descritivo = new QRadioButton(QStringLiteral("Descritivo"), m_gbTitulos);
    m_estrutural = new QRadioButton(QStringLiteral("Padrão estrutura de tabela"), m_gbTitulos);
    auto *grupo = new QButtonGroup(m_gbTitulos);
    // The button ids are the `PadraoTitulos` enum values, so `idClicked` can cast the id straight
    // back into the option.
    grupo->addButton(m_descritivo, int(PadraoTitulos::Descritivo));
    grupo->addButton(m_estrutural, int(PadraoTitulos::EstruturaTabela));
    titulos->addWidget(m_descritivo);
    titulos->addWidget(m_estrutural);
    topo->addWidget(m_gbTitulos);
    m_ajudaTitulos = new QToolButton(this);
    m_ajudaTitulos->setObjectName(QStringLiteral("SpeedButton1"));
    m_ajudaTitulos->setText(QStringLiteral("?"));
    topo->addWidget(m_ajudaTitulos, 0, Qt::AlignBottom);
    coluna->addLayout(topo);

    auto *gbFormatos = new QGroupBox(QStringLiteral("Formatos:"), this);
    auto *formatos = new QVBoxLayout(gbFormatos);
    m_abas = new QTabWidget(gbFormatos);
    m_abas->setObjectName(QStringLiteral("PageControl1"));

    // Tabs are added in the order XML, Texto, Planilha so that their indices equal `AbaXml`,
    // `AbaTexto` and `AbaPlanilha`. `setTabVisible` and `m_avisos` rely on this.
    auto *abaXml = new QWidget(m_abas);
    auto *lXml = new QVBoxLayout(abaXml);
    m_avisos[AbaXml] = criaAviso(abaXml);
    m_xml = criaTexto(QStringLiteral("reXML"), QStringLiteral("Tahoma"), 12, abaXml);
    new RealceXml(m_xml->document());
    lXml->addWidget(m_avisos[AbaXml]);
    lXml->addWidget(m_xml, 1);
    m_abas->addTab(abaXml, QStringLiteral("XML"));

    auto *abaTexto = new QWidget(m_abas);
    auto *lTexto = new QVBoxLayout(abaTexto);
    m_avisos[AbaTexto] = criaAviso(abaTexto);
    m_texto = criaTexto(QStringLiteral("reDadosTexto"), QStringLiteral("Courier New"), 8, abaTexto);
    lTexto->addWidget(m_avisos[AbaTexto]);
    lTexto->addWidget(m_texto, 1);
    m_abas->addTab(abaTexto, QStringLiteral("Texto"));

    auto *abaPlanilha = new QWidget(m_abas);
    auto *lPlanilha = new QVBoxLayout(abaPlanilha);
    m_avisos[AbaPlanilha] = criaAviso(abaPlanilha);
    // The grid is read-only. Its model reads the session's stock table directly, so sorting or
    // filtering that table changes what the grid shows.
    m_grade = new GradeTabela(m_interacao, abaPlanilha);
    m_grade->setObjectName(QStringLiteral("GradePlanilha"));
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_modelo = new ModeloTabela(&m_sessao.dm.cdsDadosEstoque, m_grade);
    m_grade->setModel(m_modelo);
    lPlanilha->addWidget(m_avisos[AbaPlanilha]);
    lPlanilha->addWidget(m_grade, 1);
    m_abas->addTab(abaPlanilha, QStringLiteral("Planilha"));
    formatos->addWidget(m_abas);
    coluna->addWidget(gbFormatos, 1);

    // The progress bar and the status panel are only placed here. The window interaction object
    // drives them after the constructor passes them on.
    m_barra = new QProgressBar(this);
    m_barra->setObjectName(QStringLiteral("ProgressBar1"));
    m_barra->setTextVisible(false);
    m_barra->setFixedHeight(7);
    m_barra->setVisible(false);
    coluna->addWidget(m_barra);
    m_painel = new QLabel(this);
    m_painel->setObjectName(QStringLiteral("msgPanel"));
    m_painel->setTextFormat(Qt::PlainText);
    m_painel->setFixedHeight(18);
    m_painel->setStyleSheet(QStringLiteral("QLabel { background: #A6CAF0; color: blue; border: 1px solid gray; }"));
    coluna->addWidget(m_painel);

    montaMenuGrade();

    connect(m_fechar, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_imprimir, &QToolButton::clicked, this, &TfVisualizaConsulta::tbImprimirClick);
    // Changing the radio choice only updates the viewer option. It takes effect at the next
    // `carrega`, which reads the option before loading.
    connect(grupo, &QButtonGroup::idClicked, this, [this](int id) {
        m_visualizador->opcoes().padraoTitulos = static_cast<PadraoTitulos>(id);
    });
    connect(m_ajudaTitulos, &QToolButton::clicked, this, [this] {
        m_interacao.mensagem(QStringLiteral(
            "Use as opções <Descritivo> ou <Padrão> para atribuir um formato de sua preferência para os títulos "
            "das colunas da planilha ou do texto, na próxima vez que gerar esta visualização.\nUm formato "
            "descritivo e portanto mais detalhado ou o nome dado na estrutura da tabela que também refere-se aos "
            "nomes exigidos nos arquivos gerados como fontes para importação dos dados."));
    });
    // The tab widget reports -1 when it has no current tab, so that case is skipped.
    connect(m_abas, &QTabWidget::currentChanged, this, [this](int aba) {
        if (aba >= 0)
            m_interacao.status(m_abas->tabText(aba));
    });
}

// "Desativar filtro" starts disabled. `FiltrarClick` and `DesativarFiltroClick` keep the two
// filter items mutually exclusive.
void TfVisualizaConsulta::montaMenuGrade()
{
    m_menu = new QMenu(m_grade);
    m_filtrar = m_menu->addAction(QStringLiteral("&Filtrar"), this, &TfVisualizaConsulta::FiltrarClick);
    m_desativar =
        m_menu->addAction(QStringLiteral("&Desativar filtro"), this, &TfVisualizaConsulta::DesativarFiltroClick);
    m_desativar->setEnabled(false);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Classificar coluna atual"), this,
                      &TfVisualizaConsulta::ClassificarColunaAtualClick);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Contar linhas da planilha"), this, &TfVisualizaConsulta::ContarLinhasClick);
    m_menu->addAction(QStringLiteral("Somar quantidades/valores"), this, &TfVisualizaConsulta::SomarClick);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Exibir a linha em formato texto"), this,
                      &TfVisualizaConsulta::ExibirLinhaComoTextoClick);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Exportar para arquivo .CSV"), this, &TfVisualizaConsulta::ExportarCsvClick);
    m_menu->addAction(QStringLiteral("Exportar para Excel"), this, &TfVisualizaConsulta::ExportarExcelClick);
    // For a scroll-area widget the requested position is in viewport coordinates, so it is mapped
    // from the viewport to global coordinates.
    connect(m_grade, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_grade->viewport()->mapToGlobal(p)); });
}

// Only 1 selects the table-structure pattern, and any other value (0, -1, 2, …) selects
// Descritivo. Setting `checked` from code does not emit `idClicked`, so the option is also set
// directly.
void TfVisualizaConsulta::definePadraoTitulos(int padrao)
{
    const PadraoTitulos p = padrao == 1 ? PadraoTitulos::EstruturaTabela : PadraoTitulos::Descritivo;
    m_visualizador->opcoes().padraoTitulos = p;
    (p == PadraoTitulos::EstruturaTabela ? m_estrutural : m_descritivo)->setChecked(true);
}

void TfVisualizaConsulta::lePadraoTitulosDaConfiguracao()
{
    definePadraoTitulos(m_sessao.config.CamposEstruturais());
}

// Clears the panes and warnings and restores the unfiltered look of the grid and menu. It does not
// touch the table's filter itself.
void TfVisualizaConsulta::limpa()
{
    m_xml->clear();
    m_texto->clear();
    for (QLabel *a : m_avisos)
        a->setVisible(false);
    m_grade->setStyleSheet(QString());
    m_filtrar->setEnabled(true);
    m_desativar->setEnabled(false);
}

bool TfVisualizaConsulta::carrega(const QString &midia, const QString &documento)
{
    // The origin is shown before any check, so it is still displayed when loading fails.
    m_midiaOrigem->setText(QDir::toNativeSeparators(midia));
    limpa();
    QFile arquivo(documento);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        m_interacao.mensagem(QStringLiteral("Arquivo não localizado!"));
        return false;
    }
    // The suffix test is case-insensitive and uses `contains`. For example, "TempoImpress.xml"
    // passes, while "dados.txt" and "a.xml.bak" (suffix "bak") are refused.
    if (!QFileInfo(documento).suffix().toLower().contains(QLatin1String("xml"))) {
        m_interacao.mensagem(QStringLiteral("Arquivo deve corresponder a um padrão xml!"));
        return false;
    }
    m_visualizador->DefineDocumento(arquivo.readAll());
    // The title pattern is taken as it stood before loading and is given to the model only after a
    // successful load.
    const bool titulosDescritivos = m_visualizador->opcoes().padraoTitulos == PadraoTitulos::Descritivo;
    const VisualizadorMidia::Resultado r = m_visualizador->CarregaAoAtivar();
    // Any result other than `Falha` counts as loaded. A false return makes `abre` return Rejected
    // without showing the dialog.
    if (r == VisualizadorMidia::Resultado::Falha) {
        // Not well-formed: the parser's message was shown.
        m_visualizador->Fecha();
        return false;
    }
    m_modelo->defineTitulosDescritivos(titulosDescritivos);
    mostraCarga();
    return true;
}

void TfVisualizaConsulta::mostraCarga()
{
    // The cursor is moved to the start of both panes so each opens scrolled to the top.
    m_xml->setPlainText(m_visualizador->textoDocumento());
    m_xml->moveCursor(QTextCursor::Start);
    m_texto->setPlainText(m_visualizador->linhasTexto().join(QLatin1Char('\n')));
    m_texto->moveCursor(QTextCursor::Start);
    // When the viewer has no data tabs to show, Texto and Planilha are hidden and the XML tab is
    // selected instead.
    const bool dados = m_visualizador->abasDeDadosVisiveis();
    m_abas->setTabVisible(AbaTexto, dados);
    m_abas->setTabVisible(AbaPlanilha, dados);
    const bool grande = m_visualizador->arquivoGrande();
    for (QLabel *a : m_avisos)
        a->setVisible(grande);
    m_grade->resizeColumnsToContents();
    // The status text is saved before switching tabs and restored after, because the
    // `currentChanged` handler overwrites the status with the tab name.
    const QString status = m_painel->text();
    m_abas->setCurrentIndex(dados ? AbaTexto : AbaXml);
    m_interacao.status(status);
}

int TfVisualizaConsulta::abre(const QString &midia, const QString &documento)
{
    if (!carrega(midia, documento))
        return QDialog::Rejected;
    // `screen()` can be null, so geometry is set only when a screen is known. The window is then
    // maximized before the modal loop starts.
    if (const QScreen *tela = screen())
        setGeometry(tela->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

// Every way of closing (Fechar calls accept, Escape or the close box calls reject) passes through
// here. It releases the viewer and removes the filter from the shared stock table before the
// dialog ends.
void TfVisualizaConsulta::done(int resultado)
{
    m_visualizador->Fecha();
    limpa();
    DesfazerFiltro(m_sessao.dm.cdsDadosEstoque);
    QDialog::done(resultado);
}

void TfVisualizaConsulta::tbImprimirClick()
{
    // The report receives the viewer's report data and the user's domain in upper case.
    ExecutaRelatorioComSaida(m_visualizador->DadosRelatorio(), m_sessao.identidade.usuario().dominio.toUpper(),
                             m_interacao, this);
}

// --- Grid menu ------------------------------------------------------------------

void TfVisualizaConsulta::FiltrarClick()
{
    // If `Filtrar` returns false, the menu and grid stay as they were. On success, the silver
    // background marks the grid as filtered until the filter is undone.
    if (!Filtrar(&m_sessao.dm.cdsDadosEstoque, m_grade->campoSelecionado(), m_interacao, m_pedeValor))
        return;
    m_filtrar->setEnabled(false);
    m_desativar->setEnabled(true);
    m_grade->setStyleSheet(QStringLiteral("QTableView { background: silver; }"));
}

void TfVisualizaConsulta::DesativarFiltroClick()
{
    DesfazerFiltro(m_sessao.dm.cdsDadosEstoque);
    m_filtrar->setEnabled(true);
    m_desativar->setEnabled(false);
    m_grade->setStyleSheet(QString());
}

void TfVisualizaConsulta::ClassificarColunaAtualClick()
{
    // The grid is disabled while its table is sorted, so it takes no input during the reordering.
    m_grade->setEnabled(false);
    ClassificarColunaAtual(m_sessao.dm.cdsDadosEstoque, m_grade->campoSelecionado(), m_interacao);
    m_grade->setEnabled(true);
}

void TfVisualizaConsulta::ContarLinhasClick()
{
    ContarRegistros(m_sessao.dm.cdsDadosEstoque, m_interacao);
}

void TfVisualizaConsulta::SomarClick()
{
    SomarColuna(m_sessao.dm.cdsDadosEstoque, m_grade->campoSelecionado(), m_interacao);
}

void TfVisualizaConsulta::ExibirLinhaComoTextoClick()
{
    Tabela &itens = m_sessao.dm.cdsDadosEstoque;
    // Moves the table to the grid's selected row, if there is one, before that table is formatted
    // as text.
    if (m_grade->currentIndex().isValid())
        itens.vaiParaLinha(m_grade->currentIndex().row());
    // The text window lives on the stack. Its layout and children are parented to it and go away
    // when it returns. The Close button is mapped to reject.
    QDialog janela(this);
    janela.setWindowTitle(QStringLiteral("Visualização em formato texto"));
    janela.resize(900, 600);
    auto *l = new QVBoxLayout(&janela);
    QPlainTextEdit *texto = criaTexto(QStringLiteral("reTexto"), QStringLiteral("Courier New"), 9, &janela);
    texto->setPlainText(FormataComoTexto(itens).join(QLatin1Char('\n')));
    texto->moveCursor(QTextCursor::Start);
    l->addWidget(texto);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, &janela);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    l->addWidget(botoes);
    janela.exec();
}

void TfVisualizaConsulta::ExportarCsvClick()
{
    // Exports to the fixed name "dados.csv" inside the session's CSV folder.
    ExportaGradeParaCSV(m_sessao.dm.cdsDadosEstoque, m_interacao,
                        m_sessao.pastas.DirCSV() + QStringLiteral("/dados.csv"));
}

void TfVisualizaConsulta::ExportarExcelClick()
{
    const ResultadoExportacaoPlanilha r = ExportaParaExcelFormatado(
        m_sessao.dm.cdsDadosEstoque, m_interacao, EscritorPlanilhaXlsx(m_interacao, m_sessao.pastas.DirXLS()));
    // Only `Falha` shows an error here. Any other result shows nothing from this method.
    if (r == ResultadoExportacaoPlanilha::Falha)
        m_interacao.mensagem(ErroExportacao, QString(), TipoMensagem::Erro);
}

} // namespace quorvel

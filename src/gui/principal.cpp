#include "principal.h"

#include "app/interacao.h"
#include "app/memoria.h"
#include "app/versao.h"
#include "menu_principal.h"
#include "pagina_apuracao.h"
#include "pagina_empresas.h"
#include "painel_status.h"
#include "painel_topo.h"
#include "versoes.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace quorvel {

namespace {

// Makes the first visible tab (or `preferida`, when visible) current without
// running the tab-change handlers.
void reiniciaGuia(QTabWidget *guias, int preferida = -1)
{
    const QSignalBlocker bloqueio(guias);
    if (preferida >= 0 && guias->isTabVisible(preferida)) {
        guias->setCurrentIndex(preferida);
        return;
    }
    for (int i = 0; i < guias->count(); ++i) {
        if (guias->isTabVisible(i)) {
            guias->setCurrentIndex(i);
            return;
        }
    }
}

QAbstractItemView *gradeDe(QWidget *alvo)
{
    for (QWidget *w = alvo; w; w = w->parentWidget()) {
        if (auto *grade = qobject_cast<QAbstractItemView *>(w))
            return grade;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// Enter in a grid: the next column of the same row, from the last back to
// the first.
void avancaColuna(QAbstractItemView *grade)
{
    const QModelIndex atual = grade->currentIndex();
    QAbstractItemModel *modelo = grade->model();
    if (!modelo || !atual.isValid())
        return;
    const int colunas = modelo->columnCount(atual.parent());
    auto *tabela = qobject_cast<QTableView *>(grade);
    int coluna = atual.column();
    for (int passo = 0; passo < colunas; ++passo) {
        coluna = (coluna + 1) % colunas;
        if (!tabela || !tabela->isColumnHidden(coluna))
            break;
    }
    grade->setCurrentIndex(modelo->index(atual.row(), coluna, atual.parent()));
}

} // namespace

TfPrincipal::TfPrincipal(const Pastas &pastas, Interacao &interacao, QWidget *parent)
    : QMainWindow(parent)
    , m_pastas(pastas)
    , m_interacao(interacao)
{
    setObjectName(QStringLiteral("fPrincipal"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    montaJanela();
    m_versoes = new TfVersoes(this);

    // Creation steps, in order.
    m_pastas.CriaDiretorios();                                             // 1
    criaDocumentoParametros();                                             // 2
    setWindowTitle(VersaoAtual() + QStringLiteral(" ß - ")                 // 3
                   + QStringLiteral("Quorvel  -  Diretório: ")
                   + QDir::toNativeSeparators(m_pastas.DirCorrente()));
    criaListasDeTrabalho();                                                // 4
    recuperaEmpresas();                                                    // 5, 7
    mostraApuracao(false);                                                 // 6
    m_guias->setTabVisible(GuiaEmpresas, true);
    m_guias->setTabVisible(GuiaMidias, true);
    reiniciaGuia(m_guias, GuiaEmpresas);
    reiniciaGuia(m_empresas->PageControl2(), PaginaEmpresas::Lista);
    reiniciaGuia(m_apuracao->PageControl3());
    montaParametros();                                                     // 8

    ligaSinais();
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        setGeometry(tela->availableGeometry());
}

TfPrincipal::~TfPrincipal()
{
    qApp->removeEventFilter(this);
    liberaRecursos();
}

void TfPrincipal::montaJanela()
{
    m_menus = new MenuPrincipal(menuBar(), this);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnPrincipal"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_topo = new PainelTopo(central);
    m_topo->setMenuGerencial(m_menus->menuGerencial());
    layout->addWidget(m_topo);

    m_rolagem = new QScrollArea(central);
    m_rolagem->setObjectName(QStringLiteral("ScrollBox1"));
    m_rolagem->setWidgetResizable(true);
    m_rolagem->setFrameShape(QFrame::NoFrame);
    auto *conteudo = new QWidget(m_rolagem);
    conteudo->setObjectName(QStringLiteral("pnConteudo"));
    auto *coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(2);

    m_empresaSelecionada = new QLabel(conteudo);
    m_empresaSelecionada->setObjectName(QStringLiteral("stEmpresaSelecionada"));
    m_empresaSelecionada->setAlignment(Qt::AlignCenter);
    m_empresaSelecionada->setTextFormat(Qt::PlainText);
    m_empresaSelecionada->setStyleSheet(QStringLiteral(
        "QLabel { color: blue; font-family: Tahoma; font-size: 13px; font-weight: bold; }"));
    m_empresaSelecionada->setVisible(false);
    coluna->addWidget(m_empresaSelecionada);

    m_perfilEmpresa = new QLabel(conteudo);
    m_perfilEmpresa->setObjectName(QStringLiteral("PanelPerfilEmpresa"));
    m_perfilEmpresa->setFixedHeight(25);
    m_perfilEmpresa->setTextFormat(Qt::PlainText);
    m_perfilEmpresa->setAlignment(Qt::AlignCenter);
    m_perfilEmpresa->setStyleSheet(
        QStringLiteral("QLabel { background: silver; color: blue; }"));
    coluna->addWidget(m_perfilEmpresa);

    m_guias = new QTabWidget(conteudo);
    m_guias->setObjectName(QStringLiteral("PageControl1"));
    m_empresas = new PaginaEmpresas(m_guias);
    m_empresas->setObjectName(QStringLiteral("tsEmpresas"));
    m_guias->addTab(m_empresas, QStringLiteral("Empresas"));
    m_apuracao = new PaginaApuracao(m_guias);
    m_apuracao->setObjectName(QStringLiteral("tsApuracao"));
    m_guias->addTab(m_apuracao, QStringLiteral("Apuração"));
    m_midias = new QWidget(m_guias);
    m_midias->setObjectName(QStringLiteral("tsMidias"));
    m_guias->addTab(m_midias, QStringLiteral("Mídias geradas/transmitidas"));
    coluna->addWidget(m_guias, 1);

    m_status = new PainelStatus(conteudo);
    coluna->addWidget(m_status);

    m_rolagem->setWidget(conteudo);
    layout->addWidget(m_rolagem, 1);
    setCentralWidget(central);
}

void TfPrincipal::ligaSinais()
{
    connect(m_topo, &PainelTopo::finalizarPedido, this, &QWidget::close);
    connect(m_menus->Sair1(), &QAction::triggered, this, &QWidget::close);
    connect(m_menus->Verses1(), &QAction::triggered, this, &TfPrincipal::mostraVersoes);
    connect(m_guias, &QTabWidget::currentChanged, this, &TfPrincipal::aoTrocarGuiaPrincipal);
    connect(m_empresas->PageControl2(), &QTabWidget::currentChanged, this,
            &TfPrincipal::aoTrocarSubGuiaEmpresas);
    connect(m_empresas->PageParametros(), &QTabWidget::currentChanged, this,
            [this](int indice) {
                trocaGuiaParametros(indice);
                atualizaEstado();
            });
    connect(m_apuracao->PageControl3(), &QTabWidget::currentChanged, this,
            &TfPrincipal::atualizaEstado);
    // Whoever moves the bar, it shows exactly while its position is above 0.
    connect(m_status->ProgressBar1(), &QProgressBar::valueChanged, m_status,
            [this] {
                if (m_tag >= 0)
                    m_status->aplicaRegraDaBarra();
            });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TfPrincipal::aoMudarJanelaComFoco);
    qApp->installEventFilter(this);
}

// --- Creation steps of other modules -------------------------------------

// The empty parameters document (filled in montaParametros).
void TfPrincipal::criaDocumentoParametros() {}
// The shared work lists and the management allowlist.
void TfPrincipal::criaListasDeTrabalho() {}
// The company register from the company file; no company selected; the
// number of company records.
void TfPrincipal::recuperaEmpresas() {}
// The parameters document, its option groups and the lists of valid codes.
void TfPrincipal::montaParametros() {}
// On destruction: ConsiderarProcedimento off, work lists and parameters
// document freed, in-memory tables closed (errors ignored).
void TfPrincipal::liberaRecursos() {}

// --- State ----------------------------------------------------------------

void TfPrincipal::atualizaEstado()
{
    if (m_regrasPendentes)
        return;
    m_regrasPendentes = true;
    QTimer::singleShot(0, this, [this] {
        m_regrasPendentes = false;
        aplicaRegrasDeEstado();
    });
}

void TfPrincipal::aplicaRegrasDeEstado()
{
    if (m_tag < 0)
        return;
    m_status->aplicaRegraDaBarra();
    m_empresas->PageControl2()->setTabVisible(PaginaEmpresas::Cadastro, true);
    for (const auto &regra : m_regras)
        regra();
}

void TfPrincipal::adicionaRegraDeEstado(std::function<void()> regra)
{
    m_regras.push_back(std::move(regra));
}

void TfPrincipal::defineEmpresaSelecionada(const QString &linha)
{
    m_empresaSelecionada->setText(linha);
    m_empresaSelecionada->setVisible(!linha.isEmpty());
}

void TfPrincipal::definePerfilEmpresa(const QString &texto)
{
    m_perfilEmpresa->setText(texto);
}

void TfPrincipal::mostraApuracao(bool visivel)
{
    m_guias->setTabVisible(GuiaApuracao, visivel);
}

bool TfPrincipal::apuracaoVisivel() const
{
    return m_guias->isTabVisible(GuiaApuracao);
}

void TfPrincipal::aplicaAcessoGerencial(const AcessoGerencial &acesso)
{
    m_topo->btMensagensHttp()->setVisible(acesso.master);
    m_topo->mostraGerencial(acesso.dominioInterno && acesso.equipe);
    m_menus->mostraItensGerenciais(acesso.master, acesso.equipe);
}

void TfPrincipal::mostraVersoes()
{
    m_versoes->mostra();
}

// --- Activation -------------------------------------------------------------

void TfPrincipal::reiniciaGuias()
{
    reiniciaGuia(m_guias);
    reiniciaGuia(m_empresas->PageControl2());
    reiniciaGuia(m_empresas->PageParametros(), PaginaEmpresas::Finalidade);
    reiniciaGuia(m_apuracao->PageControl3());
    reiniciaGuia(m_apuracao->PageDigitacao());
}

void TfPrincipal::ativa()
{
    // A dialog shown by a step activates the window again when it closes;
    // that activation is the one already running.
    if (m_ativando || m_tag < 0)
        return;
    m_ativando = true;
    reiniciaGuias();                                       // 1
    preparaVisualizador();                                 // 2
    const AcessoGerencial acesso = acessoGerencial();
    m_topo->btMensagensHttp()->setVisible(acesso.master);  // 3
    habilitaListaEmpresas(false);                          // 4
    verificaInternetEVersao();                             // 5
    migraInstalacaoAnterior();                             // 6
    geraListaEmpresas();                                   // 7, 8
    preparaPesquisaNCM();                                  // 9
    m_apuracao->mostraTabelaFEM(false);
    carregaTabelaNCM();                                    // 10
    if (!decidePrimeiroUso()) {                            // 11
        m_ativando = false;
        close();
        return;
    }
    habilitaListaEmpresas(true);                           // 12
    limpaDigitacaoDireta();
    aplicaAcessoGerencial(acesso);                         // 13
    m_interacao.status(QStringLiteral("Concluído"));       // 14
    removeVersaoAnterior();                                // 15
    m_ativando = false;
    atualizaEstado();
}

void TfPrincipal::aoMudarJanelaComFoco(QWindow *janela)
{
    if (!janela)
        return; // the program lost the focus; coming back is not an activation
    const Qt::WindowType tipo = janela->type();
    if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::SplashScreen)
        return;
    if (janela != windowHandle()) {
        m_focoEraOutraJanela = true;
        return;
    }
    if (!m_focoEraOutraJanela)
        return;
    m_focoEraOutraJanela = false;
    QTimer::singleShot(0, this, &TfPrincipal::ativa);
}

// --- Tabs -------------------------------------------------------------------

void TfPrincipal::aoTrocarGuiaPrincipal(int)
{
    TrimAppMemorySize();
    atualizaEstado();
}

void TfPrincipal::aoTrocarSubGuiaEmpresas(int indice)
{
    m_interacao.status(QString());
    trocaSubGuiaEmpresas(indice);
    atualizaEstado();
}

// --- Close ------------------------------------------------------------------

void TfPrincipal::closeEvent(QCloseEvent *evento)
{
    if (m_tag >= 0) {
        m_tag = -1;                                        // 1
        gravaEmpresaSelecionada();                         // 2
        cancelaEdicaoEstoque();                            // 3
        if (estoqueComAlteracoes()) {                      // 4
            const Botao resposta = m_interacao.pergunta(
                QStringLiteral("Há dados não salvos!\nDeseja salvá-los?"), QStringLiteral("Atenção"),
                {Botao::Sim, Botao::Nao, Botao::Cancelar}, Botao::Sim);
            if (resposta == Botao::Sim)
                gravaEstoque();
        }
        // Also after saving the stock: company changes must not be lost.
        gravaEmpresasAlteradas();                          // 5
    }
    evento->accept();
}

// --- Keys (seen before the focused control) ----------------------------------

bool TfPrincipal::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType())
        return false;
    auto *alvo = static_cast<QWidget *>(objeto);
    if (alvo->window() != this || QApplication::activeModalWidget())
        return false;
    // A key not taken by its control travels up to the parents; only its
    // first delivery counts.
    QWidget *foco = QApplication::focusWidget();
    if (foco ? alvo != foco : alvo != this)
        return false;
    return trataTecla(alvo, static_cast<QKeyEvent *>(evento)->key());
}

bool TfPrincipal::trataTecla(QWidget *alvo, int tecla)
{
    switch (tecla) {
    case Qt::Key_Escape:
        escPressionado();
        return false;
    case Qt::Key_F2:
        embaralhaCampoComFoco();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<QMenuBar *>(alvo))
            return false;
        if (QAbstractItemView *grade = gradeDe(alvo)) {
            avancaColuna(grade);
            return true;
        }
        focusNextChild();
        return true;
    default:
        return false;
    }
}

} // namespace quorvel

#include "principal.h"

#include "janelas_tabela_ncm.h"

#include "base/inicializacao.h"
#include "base/interacao.h"
#include "base/memoria.h"
#include "session/ligacoes.h"
#include "session/sessao.h"
#include "base/versao.h"
#include "embaralha_janela.h"
#include "interacao_dialogos.h"
#include "media/ferramentas_zib.h"
#include "menu_principal.h"
#include "notas_fiscais_eletronicas.h"
#include "online/conexao.h"
#include "online/download.h"
#include "online/sobre.h"
#include "pagina_apuracao.h"
#include "pagina_empresas.h"
#include "pagina_empresas_cadastro.h"
#include "pagina_empresas_lista.h"
#include "pagina_empresas_selecao.h"
#include "pagina_midias.h"
#include "painel_status.h"
#include "painel_topo.h"
#include "registry/arquivo_empresas.h"
#include "registry/lista_empresas.h"
#include "registry/validacao_empresa.h"
#include "sobre.h"
#include "stock/arquivo_estoque.h"
#include "tables/carga_tabela_ncm.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/tabela_fem.h"
#include "versoes.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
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

// The top-level widget of a window, when it is one of the program's.
QWidget *widgetDaJanela(QWindow *janela)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == janela)
            return w;
    return nullptr;
}

const QString DicaListaEmpresas =
    QStringLiteral("Duplo clique na linha da empresa para abrir a tela de manutenção de dados");

} // namespace

ServicosPrincipal ServicosPrincipal::semRede()
{
    ServicosPrincipal s;
    s.testaConexao = [](const EnderecosOnline &) { return false; };
    s.download = [](const QString &, const QString &) { return false; };
    s.abre = [](const QUrl &) { return false; };
    s.verificaVersao = [](const ContextoAtualizacao &, Interacao &, const AcoesAtualizacao &) { return 0; };
    s.pastasNomenclatura = QStringList();
    return s;
}

TfPrincipal::TfPrincipal(const Pastas &pastas, Interacao &interacao, QWidget *parent,
                         ServicosPrincipal servicos)
    : QMainWindow(parent)
    , m_pastas(pastas)
    , m_interacao(interacao)
    , m_servicos(std::move(servicos))
{
    // The data module comes first: the tables, the settings, the parameters
    // document, then the field catalogue written to the application folder.
    QDir().mkpath(m_pastas.DirCorrente());
    m_sessao = std::make_unique<Sessao>(m_pastas, m_interacao);
    m_sessao->dm.DataModuleCreate(m_pastas, &m_interacao);

    setObjectName(QStringLiteral("fPrincipal"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);
    montaJanela();
    montaEmpresas();
    instalaPaginasDosModulos();
    m_versoes = new TfVersoes(this);

    // Creation steps, in order.
    m_pastas.CriaDiretorios();
    criaDocumentoParametros();
    setWindowTitle(VersaoAtual() + QStringLiteral(" ß - ")
                   + QStringLiteral("Quorvel  -  Diretório: ")
                   + QDir::toNativeSeparators(m_pastas.DirCorrente()));
    criaListasDeTrabalho();
    recuperaEmpresas();
    // The FEM table of the last import, as quorvel-cli loads it, so both
    // make the same declaration from the same data.
    CarregaTabelaFEMInicial(m_sessao->dm, m_pastas);
    mostraApuracao(false);
    m_guias->setTabVisible(GuiaEmpresas, true);
    m_guias->setTabVisible(GuiaMidias, true);
    reiniciaGuia(m_guias, GuiaEmpresas);
    reiniciaGuia(m_empresas->PageControl2(), PaginaEmpresas::Lista);
    reiniciaGuia(m_apuracao->PageControl3());
    montaParametros();

    ligaSinais();
    ligaMenus();
    adicionaRegraDeEstado([this] { aplicaRegrasDaJanela(); });
    registraSubGuiaEmpresas(m_empresas->PageControl2()->currentIndex());

    // The connectivity indicator: now and every 30 seconds.
    m_timerInternet = new QTimer(this);
    m_timerInternet->setObjectName(QStringLiteral("TimerStatusInternet"));
    m_timerInternet->setInterval(30000);
    connect(m_timerInternet, &QTimer::timeout, this, &TfPrincipal::verificaConexaoPeriodica);
    m_timerInternet->start();

    if (const QScreen *tela = QGuiApplication::primaryScreen())
        setGeometry(tela->availableGeometry());
}

TfPrincipal::~TfPrincipal()
{
    // Windows and focus change while the children go: nothing may reach
    // this object's slots once its own destructor has run.
    disconnect(qApp, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    encerraTrabalhoRede();
    liberaRecursos();
    // The pages look at the session: they go before it.
    delete takeCentralWidget();
}

void TfPrincipal::montaEmpresas()
{
    Sessao &s = *m_sessao;
    m_lista = new PaginaEmpresasLista(m_empresas->paginaLista());
    auto *layoutLista = new QVBoxLayout(m_empresas->paginaLista());
    layoutLista->setContentsMargins(0, 0, 0, 0);
    layoutLista->addWidget(m_lista);

    m_cadastro = new PaginaEmpresasCadastro(s, m_empresas->PageParametros(), m_empresas->paginaCadastro());
    m_empresas->paginaCadastro()->layout()->addWidget(m_cadastro);
    m_cadastro->fNotasFiscaisEletronicas()->setProperty(PropriedadeSemReativacao, true);

    s.regras.aoEfeito = [this](const EfeitoTela &efeito) { aplicaEfeito(efeito); };

    connect(m_lista, &PaginaEmpresasLista::linhaClicada, this, &TfPrincipal::clicaEmpresa);
    connect(m_lista, &PaginaEmpresasLista::linhaDuploClique, this, &TfPrincipal::selecionaEmpresa);
    connect(m_lista, &PaginaEmpresasLista::atualizarPedido, this, [this] {
        // The list box is empty while the list is rebuilt (and stays so when
        // that failed).
        const int selecionadaAntes = m_listaEmpresas.selecionada;
        m_listaEmpresas = ListaEmpresas();
        if (const std::optional<ListaEmpresasGerada> l = AtualizaListaEmpresas(*m_sessao, selecionadaAntes)) {
            m_listaEmpresas = l->lista;
            m_textoPerfilEmpresa = l->perfilEmpresa;
        }
        mostraEstadoEmpresas();
        atualizaEstado();
    });
    connect(m_cadastro, &PaginaEmpresasCadastro::estadoAlterado, this, &TfPrincipal::atualizaEstado);
    connect(m_cadastro, &PaginaEmpresasCadastro::empresaGravada, this, [this] {
        mostraEstadoEmpresas();
        atualizaEstado();
    });
}

// The pages and windows other modules build, put in their places.
void TfPrincipal::instalaPaginasDosModulos()
{
    // The stock pages of "Apuração" over the session, and their calls.
    m_apuracao->liga(*m_sessao);
    m_sessao->ganchos.criaCaixasValores = [this] { return m_apuracao->CriaCaixasDeEdicaoDeValores(); };
    m_sessao->ganchos.limpaPreviaPlanilha = [this] { m_apuracao->LimpaStringGrid(); };
    connect(this, &TfPrincipal::teclaEsc, m_apuracao, &PaginaApuracao::escPressionado);
    connect(this, &TfPrincipal::digitacaoDiretaLimpa, m_apuracao, &PaginaApuracao::LimpaCaixasDeEdicao);
    connect(m_apuracao, &PaginaApuracao::abrirCadastroEmpresa, this, [this] {
        m_guias->setCurrentIndex(GuiaEmpresas);
        mostraSubGuiaEmpresas(PaginaEmpresas::Cadastro);
    });
    adicionaRegraDeEstado([this] { m_apuracao->aplicaRegrasDeEstado(); });

    m_paginaMidias = new PaginaMidias(*m_sessao, m_midias);
    auto *layout = new QVBoxLayout(m_midias);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_paginaMidias);
    connect(m_guias, &QTabWidget::currentChanged, this, [this](int indice) {
        if (indice == GuiaMidias)
            m_paginaMidias->entraNaGuia();
    });
    connect(m_paginaMidias, &PaginaMidias::empresaClicada, this, &TfPrincipal::defineEmpresaSelecionada);
    // "Descomprimir" only for the staff entries of the allowlist.
    connect(this, &TfPrincipal::acessoGerencialDefinido, m_paginaMidias,
            [this](const AcessoGerencial &acesso) { m_paginaMidias->btDescomprimir()->setVisible(acesso.equipe); });
    m_paginaMidias->btDescomprimir()->setVisible(false);
    new JanelasTabelaNcm(*this, *m_sessao);
    defineJanelaSobre(new TfSobre(m_sessao->config.EmailSuporte(), this));
}

void TfPrincipal::ligaMenus()
{
    MenuPrincipal *m = m_menus;
    connect(m->Sobre1(), &QAction::triggered, this, &TfPrincipal::mostraSobre);
    m->Sobre1()->setEnabled(true);

    const QList<LinkWeb> links = LinksWeb(enderecos());
    const QList<QAction *> acoes = {m->Resolucao4855(), m->Resolucao5029(), m->PaginaAjuda1(),
                                    m->PaginaMoxtavro1(), m->SenhaKelda1()};
    for (const LinkWeb &link : links) {
        for (QAction *acao : acoes) {
            if (acao->text() != link.nome)
                continue;
            const QString endereco = link.endereco;
            connect(acao, &QAction::triggered, this, [this, acao, endereco] { abreLink(acao, endereco); });
            acao->setEnabled(true);
        }
    }

    connect(m->LocalMoxtavro1(), &QAction::triggered, this, &TfPrincipal::defineLocalMoxtavro);
    m->LocalMoxtavro1()->setEnabled(true);
    connect(m->CompactarZib1(), &QAction::triggered, this,
            [this] { CompactarArquivoParaZib(m_interacao, m_pastas); });
    m->CompactarZib1()->setEnabled(true);
    connect(m->DescompactarZib1(), &QAction::triggered, this,
            [this] { DescompactarArquivoZib(m_interacao, m_pastas); });
    m->DescompactarZib1()->setEnabled(true);

    connect(m_topo, &PainelTopo::ajudaPedida, this, &TfPrincipal::abreAjuda);
    m_topo->tbAjuda()->setEnabled(true);
    connect(m_topo, &PainelTopo::mensagensHttpPedidas, this, [this] {
        QToolButton *botao = m_topo->btMensagensHttp();
        botao->setEnabled(false);
        AbrePaginaStatusHttp(enderecos(), atualizaConexao(), m_interacao,
                             m_servicos.abre ? m_servicos.abre : AbridorPadrao());
        botao->setEnabled(true);
    });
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

// --- Creation steps ----------------------------------------------------------

// The parameters document, the work lists and the management allowlist are
// the session's (built with it, before the window).
void TfPrincipal::criaDocumentoParametros() {}
void TfPrincipal::criaListasDeTrabalho() {}

// The company register from the company file; no company selected; the
// number of company records.
void TfPrincipal::recuperaEmpresas()
{
    RecuperaBackupEmpresa(*m_sessao);
    m_sessao->Empresa.ID = 0;
}

// The option groups of the parameters document.
void TfPrincipal::montaParametros()
{
    m_cadastro->atualiza();
}

// On destruction: ConsiderarProcedimento off (the tables go with the session).
void TfPrincipal::liberaRecursos()
{
    if (m_sessao)
        m_sessao->defineConsiderarProcedimento(false);
}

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

void TfPrincipal::defineJanelaSobre(QDialog *janela)
{
    m_sobre = janela;
}

void TfPrincipal::mostraSobre()
{
    if (m_sobre) {
        m_sobre->exec();
        return;
    }
    m_interacao.mensagem(TextoSobre(m_sessao->config.EmailSuporte()).join(QLatin1Char('\n')) + QStringLiteral("\n\n") + RotuloVersaoSobre(),
                         QString::fromUtf8(TituloSobre));
}

EnderecosOnline TfPrincipal::enderecos() const
{
    const ConfigIni &config = m_sessao->config;
    return LeEnderecosOnline([&config](const QString &secao, const QString &chave, const QString &padrao) {
        return config.leTexto(secao, chave, padrao);
    });
}

bool TfPrincipal::atualizaConexao()
{
    const EnderecosOnline e = enderecos();
    mostraConexao(m_servicos.testaConexao ? m_servicos.testaConexao(e) : ConexaoInterNetOk(e));
    return m_conectado;
}

void TfPrincipal::mostraConexao(bool conectado)
{
    m_conectado = conectado;
    m_sessao->conectado = m_conectado; // the NCM search and the item rules read it
    m_topo->mostraConexao(m_conectado);
    Q_EMIT conexaoVerificada(m_conectado);
}

// --- Network work away from the window ---------------------------------------

namespace {

// What the network work runs with: only the request to stop, when the window
// goes while a download is still running.
class CancelamentoRede : public Interacao
{
public:
    explicit CancelamentoRede(const std::atomic<bool> &cancelar) : m_cancelar(cancelar) {}
    void mensagem(const QString &, const QString &, TipoMensagem) override {}
    Botao pergunta(const QString &, const QString &, const QList<Botao> &, Botao padrao) override { return padrao; }
    QString escolheArquivoParaAbrir(const QString &, const QString &, const QString &) override { return {}; }
    QString escolheArquivoParaSalvar(const QString &, const QString &, const QString &) override { return {}; }
    QString escolhePasta(const QString &, const QString &) override { return {}; }
    void status(const QString &) override {}
    void progresso(qint64, qint64) override {}
    bool cancelamentoPedido() override { return m_cancelar.load(); }

private:
    const std::atomic<bool> &m_cancelar;
};

} // namespace

// The real connection check, version document and published NCM table of
// one activation (or the timer's connection check), done on a thread of
// their own. Everything but the results is set before the thread starts;
// each result is written before its flag, and the flag is read before it.
struct TfPrincipal::TrabalhoRede
{
    bool fazConexao = false;
    bool fazDocumento = false;
    bool fazTabela = false;
    EnderecosOnline enderecos;
    QString urlDocumento, caminhoDocumento, urlTabela, caminhoTabela;
    OpcoesDownload opcoesDocumento, opcoesTabela;

    std::atomic<bool> cancelar{false};
    std::atomic<bool> conexaoPronta{false};
    std::atomic<bool> documentoPronto{false};
    std::atomic<bool> tabelaPronta{false};
    bool conectado = false;
    bool documentoBaixado = false;
    bool tabelaBaixada = false;

    bool conexaoMostrada = false; // window side only

    // Runs on the worker thread; `avisa` is called after each result.
    void executa(const std::function<void()> &avisa)
    {
        CancelamentoRede cancelamento(cancelar);
        if (fazConexao) {
            conectado = ConexaoInterNetOk(enderecos);
            conexaoPronta = true;
            avisa();
        }
        if (fazDocumento) {
            if (conectado && !cancelar) {
                OpcoesDownload o = opcoesDocumento;
                o.interacao = &cancelamento;
                documentoBaixado = DownloadArquivo(urlDocumento, caminhoDocumento, o);
            }
            documentoPronto = true;
            avisa();
        }
        if (fazTabela) {
            if (conectado && !cancelar) {
                OpcoesDownload o = opcoesTabela;
                o.interacao = &cancelamento;
                tabelaBaixada = DownloadArquivo(urlTabela, caminhoTabela, o);
            }
            tabelaPronta = true;
            avisa();
        }
    }
};

// Starts the activation's network work: the connection check (unless a
// replacement already gave it: then `m_conectado` holds it), the version
// document and the published NCM table, in that order, the downloads only
// when connected.
void TfPrincipal::iniciaTrabalhoRede(bool conexao, bool documento, bool tabela)
{
    // The work of an earlier activation has delivered all it had to; its
    // thread is at most ending.
    if (m_threadRede) {
        if (m_rede)
            m_rede->cancelar = true;
        m_threadRede->wait();
    }
    auto rede = std::make_shared<TrabalhoRede>();
    rede->fazConexao = conexao;
    rede->fazDocumento = documento;
    rede->fazTabela = tabela;
    rede->enderecos = enderecos();
    if (!conexao) {
        rede->conectado = m_conectado;
        rede->conexaoPronta = true;
    }
    const ContextoAtualizacao contexto;
    rede->urlDocumento = UrlDocumentoVersao(rede->enderecos);
    rede->caminhoDocumento = QDir(m_pastas.DirCorrente()).filePath(QLatin1String(NomeArquivoVersao));
    rede->opcoesDocumento = contexto.opcoesDocumento;
    rede->urlTabela =
        rede->enderecos.noSite(QLatin1String(CaminhoArquivosAplicativo) + QStringLiteral("TabNCM.bin"));
    rede->caminhoTabela = CaminhoTabelaNcmPublicada(m_pastas);
    rede->opcoesTabela.msTotal = PrazoDownloadTabelaNcmInicialMs;
    m_rede = rede;
    if (!conexao && !(m_conectado && (documento || tabela))) {
        // Nothing to do away from the window.
        rede->documentoPronto = true;
        rede->tabelaPronta = true;
        return;
    }
    // Each result resumes the activation if it waits for it (queued: it
    // runs on the window's thread).
    const auto avisa = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_aguardaRede)
                    continuaAtivacao();
            },
            Qt::QueuedConnection);
    };
    QThread *thread = QThread::create([rede, avisa] { rede->executa(avisa); });
    thread->setObjectName(QStringLiteral("quorvel-rede-ativacao"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_threadRede = thread;
    thread->start();
}

bool TfPrincipal::trabalhoRedeEmCurso() const
{
    return (m_threadRede && m_threadRede->isRunning()) || (m_threadConexao && m_threadConexao->isRunning());
}

// The window goes: running downloads are told to stop, and the threads are
// waited for (a connection check ends within its few seconds).
void TfPrincipal::encerraTrabalhoRede()
{
    m_aguardaRede = false;
    for (const auto &rede : {m_rede, m_redePeriodica})
        if (rede)
            rede->cancelar = true;
    for (QThread *thread : {m_threadRede.data(), m_threadConexao.data()}) {
        if (thread) {
            thread->wait();
            delete thread;
        }
    }
}

void TfPrincipal::verificaConexaoPeriodica()
{
    if (m_servicos.testaConexao) {
        atualizaConexao();
        return;
    }
    // The same check is still running (an earlier tick, or the activation's).
    if ((m_threadConexao && m_threadConexao->isRunning()) || (m_rede && !m_rede->conexaoPronta))
        return;
    auto rede = std::make_shared<TrabalhoRede>();
    rede->fazConexao = true;
    rede->enderecos = enderecos();
    m_redePeriodica = rede;
    const auto avisa = [this, rede] {
        QMetaObject::invokeMethod(
            this, [this, rede] { mostraConexao(rede->conectado); }, Qt::QueuedConnection);
    };
    QThread *thread = QThread::create([rede, avisa] { rede->executa(avisa); });
    thread->setObjectName(QStringLiteral("quorvel-rede-conexao"));
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_threadConexao = thread;
    thread->start();
}

void TfPrincipal::abreLink(QAction *acao, const QString &endereco)
{
    acao->setEnabled(false);
    AbreLink(endereco, m_conectado, m_interacao, m_servicos.abre ? m_servicos.abre : AbridorPadrao());
    acao->setEnabled(true);
}

void TfPrincipal::abreAjuda()
{
    m_topo->tbAjuda()->setEnabled(false);
    OpcoesDownload opcoes;
    opcoes.interacao = &m_interacao;
    AbreAjuda(m_pastas.DirCorrente(), enderecos(), atualizaConexao(), m_interacao,
              m_servicos.abre ? m_servicos.abre : AbridorPadrao(), opcoes);
    m_topo->tbAjuda()->setEnabled(true);
}

void TfPrincipal::defineLocalMoxtavro()
{
    EntradaTexto pede = m_servicos.pedeTexto;
    if (!pede) {
        pede = [this](const QString &titulo, const QString &rotulo, const QString &valor) -> std::optional<QString> {
            auto *dialogos = dynamic_cast<InteracaoDialogos *>(&m_interacao);
            if (dialogos && dialogos->semDialogos())
                return std::nullopt;
            bool ok = false;
            const QString texto = QInputDialog::getText(this, titulo, rotulo, QLineEdit::Normal, valor, &ok);
            if (!ok)
                return std::nullopt;
            return texto;
        };
    }
    DefineLocalMOXTAVRO(m_sessao->config, m_interacao, pede);
}

// --- Companies ----------------------------------------------------------------

void TfPrincipal::mostraEstadoEmpresas()
{
    Sessao &s = *m_sessao;
    m_lista->mostraLinhas(m_listaEmpresas.linhas, m_listaEmpresas.selecionada);
    defineEmpresaSelecionada(s.stEmpresaSelecionada);
    definePerfilEmpresa(m_textoPerfilEmpresa);
    m_cadastro->atualiza();
}

void TfPrincipal::clicaEmpresa(int linha)
{
    Sessao &s = *m_sessao;
    m_listaEmpresas.selecionada = linha;
    m_textoPerfilEmpresa = LocalizaRegistroEmpresa(s, m_listaEmpresas).perfilEmpresa;
    mostraEstadoEmpresas();
    atualizaEstado();
}

void TfPrincipal::selecionaEmpresa(int linha)
{
    Sessao &s = *m_sessao;
    m_listaEmpresas.selecionada = linha;
    s.regras.tela.janelaPrincipalAtiva = true; // the double click came from this window
    const SelecaoEmpresaTela r = SelecionaEmpresaDaLista(s, m_listaEmpresas);
    if (r.perfilEmpresa)
        m_textoPerfilEmpresa = *r.perfilEmpresa;
    if (r.habilitarControleDbEdit)
        m_habilitarControleDbEdit = *r.habilitarControleDbEdit;

    m_guias->setTabVisible(GuiaEmpresas, true);
    m_guias->setTabVisible(GuiaMidias, r.abaMidiasVisivel);
    mostraApuracao(r.abaApuracaoVisivel);
    if (r.modoEntrada != SelecaoEmpresaTela::SemModo)
        m_apuracao->mostraModoDeEntrada(PaginaApuracao::SubGuia(r.modoEntrada));
    if (m_apuracao->PageControl3()->isTabVisible(r.paginaApuracao))
        m_apuracao->PageControl3()->setCurrentIndex(r.paginaApuracao);
    if (r.fichaInclusao)
        m_apuracao->PageDigitacao()->setCurrentIndex(PaginaApuracao::FichaInclusao);
    if (m_guias->isTabVisible(r.abaAtiva))
        m_guias->setCurrentIndex(r.abaAtiva);
    mostraSubGuiaEmpresas(r.subAbaEmpresas == SelecaoEmpresaTela::SubAbaCadastro ? PaginaEmpresas::Cadastro
                                                                                 : PaginaEmpresas::Lista);
    mostraEstadoEmpresas();
    Q_EMIT empresaSelecionada(r);
    atualizaEstado();
}

void TfPrincipal::defineLinhaSelecionadaEmpresas(int linha)
{
    m_listaEmpresas.selecionada = linha;
    m_lista->mostraLinhas(m_listaEmpresas.linhas, m_listaEmpresas.selecionada);
}

// Rebuilds the company list; the list box is empty meanwhile.
void TfPrincipal::refazListaEmpresas()
{
    const int selecionadaAntes = m_listaEmpresas.selecionada;
    m_listaEmpresas = ListaEmpresas();
    const ListaEmpresasGerada gerada = GeraListaEmpresas(*m_sessao, selecionadaAntes);
    m_listaEmpresas = gerada.lista;
    m_textoPerfilEmpresa = gerada.perfilEmpresa;
}

void TfPrincipal::geraListaDeEmpresas()
{
    refazListaEmpresas();
    mostraEstadoEmpresas();
}

void TfPrincipal::mostraSubGuiaEmpresas(int indice)
{
    {
        const QSignalBlocker bloqueio(m_empresas->PageControl2());
        m_empresas->PageControl2()->setCurrentIndex(indice);
    }
    registraSubGuiaEmpresas(m_empresas->PageControl2()->currentIndex());
    atualizaEstado();
}

void TfPrincipal::registraSubGuiaEmpresas(int indice)
{
    Sessao &s = *m_sessao;
    const SubAbaEmpresas aba = indice == PaginaEmpresas::Cadastro ? SubAbaEmpresas::Cadastro
                               : indice == PaginaEmpresas::Sobre  ? SubAbaEmpresas::Sobre
                                                                  : SubAbaEmpresas::ListaDeEmpresas;
    s.regras.tela.subAbaEmpresas = aba;
    m_habilitarControleDbEdit = aba == SubAbaEmpresas::Cadastro;
}

void TfPrincipal::aplicaEfeito(const EfeitoTela &efeito)
{
    Sessao &s = *m_sessao;
    switch (efeito.tipo) {
    case EfeitoTela::MostraEmpresaSelecionada:
        // After a post or a cancel the record is at rest: the option groups
        // show its values again (a cancelled edit leaves the user's choices
        // behind), and the line's code is read from them.
        if (!s.dm.cdsEmpresas.emEdicao() && s.dm.cdsEmpresas.linhaAtual() >= 0) {
            SincronizaCadastro(s);
            m_cadastro->atualiza();
        }
        m_textoPerfilEmpresa = DefineCaptionEmpresa(s, true);
        break;
    case EfeitoTela::LimpaEmpresaSelecionada: s.stEmpresaSelecionada.clear(); break;
    case EfeitoTela::LimpaPainelEmpresa: m_textoPerfilEmpresa.clear(); break;
    case EfeitoTela::DesmarcaEmpresaSelecionada: s.Empresa.Selecionada = false; break;
    case EfeitoTela::OcultaAbaApuracao: mostraApuracao(false); break;
    case EfeitoTela::QuantidadeEmpresas: s.Empresa.Quantidade = efeito.numero; break;
    case EfeitoTela::DecodificaParametrosCadastro: DecodificaParametrosCadastro(s); break;
    case EfeitoTela::AtualizaLinhaListaEmpresas:
        AtualizaLinhaSelecionadaListaEmpresas(m_listaEmpresas, s.dm.cdsEmpresas);
        break;
    case EfeitoTela::MostraListaEmpresas:
        // Asked from inside a delete: the list is rebuilt once the table is
        // at rest.
        QTimer::singleShot(0, this, [this] {
            m_guias->setCurrentIndex(GuiaEmpresas);
            mostraSubGuiaEmpresas(PaginaEmpresas::Lista);
            if (m_sessao->regras.tela.janelaPrincipalAtiva)
                geraListaDeEmpresas();
        });
        break;
    default: break;
    }
    defineEmpresaSelecionada(s.stEmpresaSelecionada);
    definePerfilEmpresa(m_textoPerfilEmpresa);
    Q_EMIT efeitoTela(efeito);
}

void TfPrincipal::aplicaRegrasDaJanela()
{
    const int guia = m_guias->currentIndex();
    const bool deTrabalho = guia == GuiaEmpresas || guia == GuiaApuracao;
    m_cadastro->aplicaRegrasDeEstado(deTrabalho);
    if (deTrabalho)
        m_perfilEmpresa->setVisible(true);
    if (m_listaEmpresas.linhas.isEmpty())
        m_lista->defineDica(DicaCadastrarEmpresa);
    if (guia == GuiaEmpresas)
        m_lista->ListBoxEmpresas()->setToolTip(DicaListaEmpresas);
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
    // that activation is the one already running (also while a step waits
    // for the network).
    if (m_ativando || m_tag < 0)
        return;
    m_ativando = true;
    m_passoAtivacao = PassoAtivacao::Inicio;
    m_rede.reset();
    continuaAtivacao();
}

// Runs the activation steps from m_passoAtivacao on. A step that waits for
// the network sets m_aguardaRede and is run again when its result arrives.
void TfPrincipal::continuaAtivacao()
{
    m_aguardaRede = false;
    const auto termina = [this] {
        m_ativando = false;
        m_rede.reset();
    };
    while (m_ativando) {
        if (m_tag < 0) {                                   // the window is closing
            termina();
            return;
        }
        switch (m_passoAtivacao) {
        case PassoAtivacao::Inicio: {
            reiniciaGuias();
            registraSubGuiaEmpresas(m_empresas->PageControl2()->currentIndex());
            m_sessao->cadastro.abaAtiva = AbaParametros::Finalidade;
            preparaVisualizador();
            m_acessoAtivacao = acessoGerencial();
            m_topo->btMensagensHttp()->setVisible(m_acessoAtivacao.master);
            habilitaListaEmpresas(false);
            m_passoAtivacao = PassoAtivacao::InternetEVersao;
            break;
        }
        case PassoAtivacao::InternetEVersao:
            verificaInternetEVersao();
            if (m_aguardaRede)
                return;
            if (m_encerrando) {                            // a new version is being installed
                termina();
                return;
            }
            m_passoAtivacao = PassoAtivacao::Listas;
            break;
        case PassoAtivacao::Listas:
            migraInstalacaoAnterior();
            geraListaEmpresas();
            preparaPesquisaNCM();
            m_apuracao->mostraTabelaFEM(false);
            m_passoAtivacao = PassoAtivacao::TabelaNcm;
            break;
        case PassoAtivacao::TabelaNcm:
            carregaTabelaNCM();
            if (m_aguardaRede)
                return;
            m_passoAtivacao = PassoAtivacao::Conclusao;
            break;
        case PassoAtivacao::Conclusao: {
            if (!decidePrimeiroUso()) {
                termina();
                close();
                return;
            }
            habilitaListaEmpresas(true);
            limpaDigitacaoDireta();
            aplicaAcessoGerencial(m_acessoAtivacao);
            m_interacao.status(QStringLiteral("Concluído"));
            removeVersaoAnterior();
            termina();
            atualizaEstado();
            return;
        }
        }
    }
}

void TfPrincipal::aoMudarJanelaComFoco(QWindow *janela)
{
    if (!janela)
        return; // the program lost the focus; coming back is not an activation
    const Qt::WindowType tipo = janela->type();
    if (tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::SplashScreen)
        return;
    if (janela != windowHandle()) {
        // Message boxes, file and text dialogs, and windows that are part of
        // a screen (the NF-e keys) leave the main window active, as far as
        // the activation steps go: closing them does not run those steps
        // again (the first-run message would otherwise come back forever).
        QWidget *w = widgetDaJanela(janela);
        const bool parteDaJanela = w
            && (qobject_cast<QMessageBox *>(w) || qobject_cast<QFileDialog *>(w)
                || qobject_cast<QInputDialog *>(w) || w->property(PropriedadeSemReativacao).toBool());
        if (!parteDaJanela) {
            m_focoEraOutraJanela = true;
            m_sessao->regras.tela.janelaPrincipalAtiva = false;
        }
        return;
    }
    m_sessao->regras.tela.janelaPrincipalAtiva = true;
    if (!m_focoEraOutraJanela)
        return;
    m_focoEraOutraJanela = false;
    QTimer::singleShot(0, this, &TfPrincipal::ativa);
}

// --- Tabs -------------------------------------------------------------------

void TfPrincipal::aoTrocarGuiaPrincipal(int indice)
{
    TrimAppMemorySize();
    // The company parameter panel belongs to the working tabs; the media
    // tab writes its own status text, which goes when another tab is shown.
    m_perfilEmpresa->setVisible(indice != GuiaMidias);
    if (indice != GuiaMidias)
        m_interacao.status(QString());
    atualizaEstado();
}

void TfPrincipal::aoTrocarSubGuiaEmpresas(int indice)
{
    registraSubGuiaEmpresas(indice);
    m_interacao.status(QString());
    trocaSubGuiaEmpresas(indice);
    atualizaEstado();
}

// The user changed the sub-tab of "Empresas" (PageControl2Change).
void TfPrincipal::trocaSubGuiaEmpresas(int indice)
{
    Sessao &s = *m_sessao;
    Tabela &empresas = s.dm.cdsEmpresas;
    const bool lista = indice == PaginaEmpresas::Lista;

    // Leaving the registration: a valid record is posted, any other dropped.
    if (s.regras.tela.janelaPrincipalAtiva && lista && empresas.emEdicao()) {
        if (ValidaDadosEmpresa(s).isEmpty())
            empresas.posta();
        else
            empresas.cancela();
    }

    if (lista || m_listaEmpresas.linhas.isEmpty()) {
        if (s.dm.tagDsEmpresas > 0 || m_listaEmpresas.linhas.isEmpty() || lista)
            refazListaEmpresas();
        s.dm.tagDsEmpresas = 0;
    } else if (indice == PaginaEmpresas::Cadastro) {
        m_interacao.status(QStringLiteral("Atualizando dados..."));
        if (!m_listaEmpresas.temSelecao()) {
            m_interacao.status(QString());
            m_interacao.mensagem(QStringLiteral("Selecione uma empresa lista como referência!"));
            mostraSubGuiaEmpresas(PaginaEmpresas::Lista);
        } else {
            if (s.dm.cdsDadosEstoque.tag() > 0)
                GravaDadosEstoque(AmbienteEstoqueDaSessao(s));
            m_interacao.status(QStringLiteral("Gerando lista das empresas..."));
            mostraApuracao(false);
            LocalizaRegistroEmpresa(s, m_listaEmpresas);
            m_textoPerfilEmpresa = DefineCaptionEmpresa(s, true);
            s.cadastro.abaAtiva = AbaParametros::Finalidade;
            m_interacao.status(QString()); // done: no working text (and no hourglass) left behind
        }
    }

    // Always: the modality and reason groups of the record's purpose (the
    // selected company's when the record has none).
    s.defineConsiderarProcedimento(true);
    RegistroParametrosEmpresa registro = RegistroParametrosAtual(empresas);
    const QString codigo = RetornaParametrosEmpresa(registro);
    int finalidade = 0;
    const QChar digito = codigo.size() > 1 ? codigo.at(1) : QChar();
    if (!digito.isNull() && s.documento.faixaFinalidade.contains(digito))
        finalidade = digito.digitValue();
    else
        finalidade = s.Empresa.FL_FINALIDADE.toInt();
    PreencheParametrosModalidadeSubModalidade(s.cadastro, registro, finalidade);
    mostraEstadoEmpresas();
}

// The user changed the parameter tab (PageParametrosChange).
void TfPrincipal::trocaGuiaParametros(int indice)
{
    Sessao &s = *m_sessao;
    s.cadastro.abaAtiva = AbaParametros(qBound(0, indice, 3));
    if (s.cadastro.finalidade.escolhido() || indice <= 0)
        return;
    if (!ValidaDadosEmpresa(s).isEmpty())
        return;
    RegistroParametrosEmpresa registro = RegistroParametrosAtual(s.dm.cdsEmpresas);
    PreencheParametrosModalidadeSubModalidade(s.cadastro, registro, 0);
    AplicaDispositivoNoRegistro(s.dm.cdsEmpresas, registro);
    m_cadastro->atualiza();
}

// --- Activation steps ---------------------------------------------------------

void TfPrincipal::preparaVisualizador()
{
    Q_EMIT visualizadorPreparado(m_sessao->config.CamposEstruturais());
}

AcessoGerencial TfPrincipal::acessoGerencial() const
{
    const Identidade &id = m_sessao->identidade;
    AcessoGerencial a;
    a.dominioInterno = id.dominioInterno();
    a.master = id.ehGerenteMaster();
    a.equipe = id.ehGerenteEquipe();
    Q_EMIT const_cast<TfPrincipal *>(this)->acessoGerencialDefinido(a);
    return a;
}

void TfPrincipal::habilitaListaEmpresas(bool habilitada)
{
    m_lista->ListBoxEmpresas()->setEnabled(habilitada);
}

void TfPrincipal::verificaInternetEVersao()
{
    // The real checks go away from the window; replacements run here.
    if (!m_rede) {
        if (m_servicos.testaConexao)
            atualizaConexao();
        iniciaTrabalhoRede(!m_servicos.testaConexao, !m_servicos.verificaVersao, !m_servicos.download);
    }
    TrabalhoRede &rede = *m_rede;
    if (!rede.conexaoPronta) {
        m_aguardaRede = true;
        return;
    }
    if (!rede.conexaoMostrada) {
        rede.conexaoMostrada = true;
        if (rede.fazConexao)
            mostraConexao(rede.conectado);
    }
    if (!m_conectado)
        return;
    ContextoAtualizacao contexto;
    contexto.dirCorrente = m_pastas.DirCorrente();
    contexto.enderecos = enderecos();
    AcoesAtualizacao acoes = AcoesAtualizacao::padrao();
    // Ending for the installer goes through the close steps (saving).
    acoes.encerraPrograma = [this] {
        m_encerrando = true;
        QTimer::singleShot(0, this, &QWidget::close);
        return true;
    };
    if (m_servicos.abre)
        acoes.abre = m_servicos.abre;
    if (m_servicos.verificaVersao) {
        m_servicos.verificaVersao(contexto, m_interacao, acoes);
        return;
    }
    if (!rede.documentoPronto) {
        m_interacao.status(QString::fromUtf8(StatusPesquisandoVersoes));
        m_aguardaRede = true;
        return;
    }
    // The document arrived (or did not) away from the window.
    const bool documentoBaixado = rede.documentoBaixado;
    contexto.baixaDocumento = [documentoBaixado](const QString &, const QString &) { return documentoBaixado; };
    AtualizaVersaoAplicativo(contexto, m_interacao, acoes);
}

void TfPrincipal::migraInstalacaoAnterior()
{
    Sessao &s = *m_sessao;
    const QString anterior = m_servicos.pastaAnterior.value_or(pastaInstalacaoAnterior(m_pastas.DirCorrente()));
    const ResultadoMigracao r = CopiaInstalacaoAnterior(anterior, m_pastas, m_interacao);
    // The company list arrived after the register was loaded (empty, as
    // there was no company file): load it now, or the next company file
    // written would replace it with only the companies typed since.
    if (r.listaEmpresasCopiada && s.dm.cdsEmpresas.quantidadeTotal() == 0)
        RecuperaBackupEmpresa(s);
}

void TfPrincipal::geraListaEmpresas()
{
    m_sessao->defineConsiderarProcedimento(false);
    geraListaDeEmpresas();
}

void TfPrincipal::preparaPesquisaNCM()
{
    Q_EMIT pesquisaNcmPreparada();
}

void TfPrincipal::carregaTabelaNCM()
{
    Sessao &s = *m_sessao;
    const QString url =
        enderecos().noSite(QLatin1String(CaminhoArquivosAplicativo) + QStringLiteral("TabNCM.bin"));
    // Without a connection the published copy is not asked for (it could
    // only fail, after a long wait).
    FuncaoDownload baixa;
    if (m_conectado && m_servicos.download) {
        baixa = m_servicos.download;
    } else if (m_conectado) {
        // The published copy comes away from the window (started with the
        // version document when the version check ran here).
        if (!m_rede || !m_rede->fazTabela)
            iniciaTrabalhoRede(false, false, true);
        if (!m_rede->tabelaPronta) {
            m_interacao.status(QStringLiteral("Carregando dados..."));
            m_aguardaRede = true;
            return;
        }
        const bool baixada = m_rede->tabelaBaixada;
        baixa = [baixada](const QString &, const QString &) { return baixada; };
    }
    const QStringList nomenclatura = m_servicos.pastasNomenclatura.value_or(
        PastasNomenclaturaDistribuida(m_pastas, QCoreApplication::applicationDirPath()));
    const ResultadoCargaNcm r =
        CarregaTabelaNcmInicial(m_interacao, m_pastas, s.dm.cdsTabelaNCM, baixa, url, nomenclatura);
    Q_EMIT tabelaNcmCarregada(r.carregada);
}

bool TfPrincipal::decidePrimeiroUso()
{
    Sessao &s = *m_sessao;
    const DecisaoPrimeiraExecucao d =
        DecidePrimeiraExecucao(s.dm.cdsEmpresas.quantidadeTotal(), m_listaEmpresas.linhas.size(),
                               QDir::toNativeSeparators(m_pastas.DirCorrente()), s.config.EmailSuporte());
    m_lista->defineDica(d.dica);
    MostraPrimeiraExecucao(d, m_interacao);
    if (d.acao == AcaoPrimeiraExecucao::EncerrarAplicacao)
        return false;
    if (d.acao == AcaoPrimeiraExecucao::AbrirCadastro)
        mostraSubGuiaEmpresas(PaginaEmpresas::Cadastro);
    return true;
}

void TfPrincipal::limpaDigitacaoDireta()
{
    Q_EMIT digitacaoDiretaLimpa();
}

void TfPrincipal::removeVersaoAnterior()
{
    SubstituiTormisel(m_pastas, m_interacao);
}

// --- Close steps ----------------------------------------------------------------

void TfPrincipal::gravaEmpresaSelecionada()
{
    Sessao &s = *m_sessao;
    const Tabela &t = s.dm.cdsEmpresas;
    if (t.linhaAtual() < 0 && !t.emEdicao())
        return;
    const QString inscricao = t.texto(QStringLiteral("CD_IE")).trimmed();
    if (!inscricao.isEmpty())
        s.config.gravaSelecionada(inscricao);
}

void TfPrincipal::cancelaEdicaoEstoque()
{
    Tabela &t = m_sessao->dm.cdsDadosEstoque;
    if (t.emEdicao())
        t.cancela();
}

bool TfPrincipal::estoqueComAlteracoes() const
{
    return m_sessao->dm.cdsDadosEstoque.tag() > 0;
}

void TfPrincipal::gravaEstoque()
{
    GravaDadosEstoque(AmbienteEstoqueDaSessao(*m_sessao));
}

void TfPrincipal::gravaEmpresasAlteradas()
{
    Sessao &s = *m_sessao;
    if (s.dm.cdsEmpresas.tag() > 0)
        AtualizaLinhaSelecionadaListaEmpresas(m_listaEmpresas, s.dm.cdsEmpresas);
    GravaArquivoEmpresas(s);
}

// --- Keys -------------------------------------------------------------------------

void TfPrincipal::escPressionado()
{
    m_sessao->dm.cdsTabelaNCM.removeFiltro();
    Q_EMIT teclaEsc();
}

void TfPrincipal::embaralhaCampoComFoco()
{
    QWidget *foco = QApplication::focusWidget();
    QWidget *janela = QApplication::activeWindow();
    EmbaralhaJanela(janela ? janela : this, foco);
}

// --- Close ------------------------------------------------------------------

void TfPrincipal::closeEvent(QCloseEvent *evento)
{
    if (m_tag >= 0) {
        m_tag = -1; // closing: the activation steps stop
        gravaEmpresaSelecionada();
        cancelaEdicaoEstoque();
        if (estoqueComAlteracoes()) {
            const Botao resposta = m_interacao.pergunta(
                QStringLiteral("Há dados não salvos!\nDeseja salvá-los?"), QStringLiteral("Atenção"),
                {Botao::Sim, Botao::Nao, Botao::Cancelar}, Botao::Sim);
            if (resposta == Botao::Sim)
                gravaEstoque();
        }
        // Also after saving the stock: company changes must not be lost.
        gravaEmpresasAlteradas();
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

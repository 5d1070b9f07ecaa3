#pragma once

#include "base/pastas.h"
#include "media/envio_midias.h"
#include "online/ajuda.h"
#include "online/atualizacao.h"
#include "registry/lista_empresas.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QLabel;
class QScrollArea;
class QTabWidget;
class QThread;
class QTimer;

namespace quorvel {

class Interacao;
class MenuPrincipal;
class PaginaApuracao;
class PaginaEmpresas;
class PaginaEmpresasCadastro;
class PaginaEmpresasLista;
class PaginaMidias;
class PainelStatus;
class PainelTopo;
class TfVersoes;
struct EfeitoTela;
struct SelecaoEmpresaTela;
struct Sessao;

// What the main window reaches outside the process. Each member left empty
// does the real thing: the connection check against the configured site
// (ConexaoInterNetOk), DownloadArquivo, the desktop's opener, the version
// check (AtualizaVersaoAplicativo, ending the program through the window's
// close), the shipped nomenclature folders, a QInputDialog for text, and the
// folder of an earlier installation (pastaInstalacaoAnterior).
// Tests and scripts replace them.
struct ServicosPrincipal
{
    std::function<bool(const EnderecosOnline &)> testaConexao;
    FuncaoDownload download;
    AbridorEndereco abre;
    std::function<int(const ContextoAtualizacao &, Interacao &, const AcoesAtualizacao &)> verificaVersao;
    std::optional<QStringList> pastasNomenclatura;
    EntradaTexto pedeTexto;
    std::optional<QString> pastaAnterior;

    // Never reaches the network: no connection, downloads fail, nothing
    // opens, no shipped nomenclature.
    static ServicosPrincipal semRede();
};

// Who may use the management functions. Decided at each activation.
struct AcessoGerencial
{
    bool dominioInterno = false; // the user belongs to the authority's domain
    bool master = false;         // allowlisted with the "MASTER-" entry
    bool equipe = false;         // allowlisted with the staff entry
};

// The main window. From top to bottom: the tool bar with the "Internet:"
// group, the selected-company line `stEmpresaSelecionada`, the company
// parameter panel `PanelPerfilEmpresa`, the main tab control `PageControl1`
// ("Empresas", "Apuração", "Mídias geradas/transmitidas"), the status panel
// `msgPanel` and the progress bar `ProgressBar1`; above them the menu bar.
//
// The window owns a Sessao and the order of start, activation and close; the
// steps are the protected virtual methods below, called at their place in
// that order. Each step calls the core; steps that other pages carry out are
// announced by signals. The company list and the registration screen are
// PaginaEmpresasLista and PaginaEmpresasCadastro.
class TfPrincipal : public QMainWindow
{
    Q_OBJECT
public:
    // Creates the session (data module, settings, parameters document) and
    // runs the creation steps: working folders, caption, company file, tabs,
    // option groups.
    TfPrincipal(const Pastas &pastas, Interacao &interacao, QWidget *parent = nullptr,
                ServicosPrincipal servicos = {});
    ~TfPrincipal() override;

    const Pastas &pastas() const { return m_pastas; }
    Interacao &interacao() const { return m_interacao; }
    // The process-wide state of the work in progress. Other pages keep their
    // data here and wire the session's hooks (ganchos) to their modules.
    Sessao &sessao() const { return *m_sessao; }
    const ServicosPrincipal &servicos() const { return m_servicos; }

    PainelTopo *painelTopo() const { return m_topo; }
    MenuPrincipal *menus() const { return m_menus; }
    QLabel *stEmpresaSelecionada() const { return m_empresaSelecionada; }
    QLabel *PanelPerfilEmpresa() const { return m_perfilEmpresa; }
    QTabWidget *PageControl1() const { return m_guias; }
    PaginaEmpresas *paginaEmpresas() const { return m_empresas; }
    PaginaApuracao *paginaApuracao() const { return m_apuracao; }
    PaginaEmpresasLista *listaEmpresas() const { return m_lista; }
    PaginaEmpresasCadastro *cadastroEmpresas() const { return m_cadastro; }
    PaginaMidias *paginaMidiasGeradas() const { return m_paginaMidias; }
    QWidget *paginaMidias() const { return m_midias; }
    PainelStatus *painelStatus() const { return m_status; }
    TfVersoes *fVersoes() const { return m_versoes; }

    enum Guia { GuiaEmpresas = 0, GuiaApuracao = 1, GuiaMidias = 2 };

    // The tag is set to -1 by the first close step; from then on the state
    // rules are no longer applied.
    int tag() const { return m_tag; }

    // State rules: which controls are visible or enabled. atualizaEstado()
    // asks for them after a change (several requests in one pass of the event
    // loop are applied once); aplicaRegrasDeEstado() applies them now. Modules
    // add the rules of their controls with adicionaRegraDeEstado.
    void atualizaEstado();
    void aplicaRegrasDeEstado();
    void adicionaRegraDeEstado(std::function<void()> regra);

    // The selected company: the line above the tabs (hidden while empty), the
    // parameter panel, and the "Apuração" tab, shown only while a company is
    // selected.
    void defineEmpresaSelecionada(const QString &linha);
    void definePerfilEmpresa(const QString &texto);
    // The selected company's parameter panel text, as the company routines
    // last returned it (the panel may show a notice over it meanwhile).
    const QString &textoPerfilEmpresa() const { return m_textoPerfilEmpresa; }
    // The company list: its lines and the selected one, as the company
    // routines last returned them and the clicks changed them. The window
    // keeps the only copy; the list box shows it.
    const ListaEmpresas &linhasListaEmpresas() const { return m_listaEmpresas; }
    // Selects a line of the company list without a click (-1: none).
    void defineLinhaSelecionadaEmpresas(int linha);
    // The data-aware edit boxes work: set while "&Cadastro/Manutenção" is the
    // active sub-tab of "Empresas", and by a selection (typed data only).
    bool habilitarControleDbEdit() const { return m_habilitarControleDbEdit; }
    void mostraApuracao(bool visivel);
    bool apuracaoVisivel() const;

    // Shows or hides the management controls for the given user.
    void aplicaAcessoGerencial(const AcessoGerencial &acesso);

    // The activation steps; run whenever the window becomes active after
    // another window of the program (a dialog) or for the first time.
    // The real network work of the connection and version check and of the
    // NCM table load (connection check, version document, published NCM
    // table) runs away from the window: the steps
    // wait for it without holding the window, and go on, in order, when each
    // result arrives. An activation that comes meanwhile is the one running.
    void ativa();
    // True from the start of the activation steps until the last one ran.
    bool ativando() const { return m_ativando; }

    // The version history ("Versões").
    void mostraVersoes();

    // The About window ("&Sobre"): the window given to defineJanelaSobre,
    // shown modally; until one is given, the About texts in a message.
    void defineJanelaSobre(QDialog *janela);
    void mostraSobre();

    // --- Companies ------------------------------------------------------
    // A click on line `linha` of the company list (LocalizaRegistroEmpresa).
    void clicaEmpresa(int linha);
    // A double click on line `linha` (ListBoxEmpresasDblClick): selects the
    // company and shows its tabs.
    void selecionaEmpresa(int linha);
    // Rebuilds the company list (GeraListaEmpresas) and shows it.
    void geraListaDeEmpresas();
    // Shows the company state: list lines, selected-company line,
    // parameter panel, registration inputs and option groups. Call after
    // changing companies through the core.
    void mostraEstadoEmpresas();
    // Makes a sub-tab of "Empresas" current as the program does (the change
    // rules of a user's tab change do not run).
    void mostraSubGuiaEmpresas(int indice);

    // --- Connection -----------------------------------------------------
    // Checks the connection now and shows it in the "Internet:" group.
    bool atualizaConexao();
    // The timer TimerStatusInternet, every 30,000 ms: the real check runs
    // away from the window and is shown when it ends; none starts while one
    // (or the activation's) is still running.
    void verificaConexaoPeriodica();
    bool conectado() const { return m_conectado; }
    QTimer *TimerStatusInternet() const { return m_timerInternet; }
    EnderecosOnline enderecos() const;

    // Windows whose closing must not run the activation steps again (sub-
    // dialogs of a screen, like the NF-e keys window) carry this property
    // set to true. Message boxes and file or text dialogs never do.
    static constexpr const char *PropriedadeSemReativacao = "quorvelSemReativacao";

Q_SIGNALS:
    // A company was selected by a double click (after the tabs were set).
    void empresaSelecionada(const quorvel::SelecaoEmpresaTela &selecao);
    // A table rule asked for a window effect that the company screens do
    // not handle (stock grid, save and generate buttons).
    void efeitoTela(const quorvel::EfeitoTela &efeito);
    // Activation steps that other pages carry out.
    void visualizadorPreparado(int camposEstruturais);
    void acessoGerencialDefinido(const quorvel::AcessoGerencial &acesso);
    void pesquisaNcmPreparada();
    void tabelaNcmCarregada(bool carregada);
    void digitacaoDiretaLimpa();
    // Esc was pressed (the NCM filter is already off): clear the search box.
    void teclaEsc();
    void conexaoVerificada(bool conectado);

protected:
    // --- Activation, in order ----------------------------------------------
    // Each step does its part through the core; tests replace them to watch
    // the order.
    // Preset the viewer's column-title style ("CamposEstruturais").
    virtual void preparaVisualizador();
    // Who may use the management controls (asked at the start, applied at
    // the end).
    virtual AcessoGerencial acessoGerencial() const;
    // The company list is disabled while starting (false), enabled at the
    // end (true).
    virtual void habilitaListaEmpresas(bool habilitada);
    // Internet check and, when connected, the version check (may end the
    // program to install a new version).
    virtual void verificaInternetEVersao();
    // Copy the files of an earlier installation.
    virtual void migraInstalacaoAnterior();
    // ConsiderarProcedimento off; build the company list.
    virtual void geraListaEmpresas();
    // NCM search box and stock grid titles (the "Tabela FEM" sub-tab is
    // hidden here by the window itself).
    virtual void preparaPesquisaNCM();
    // Load the NCM table.
    virtual void carregaTabelaNCM();
    // First-run decision; returns false when the program must end.
    virtual bool decidePrimeiroUso();
    // Clear the direct-entry boxes.
    virtual void limpaDigitacaoDireta();
    // Remove the program this one replaced.
    virtual void removeVersaoAnterior();

    // --- Close, in order (the window first marks itself closing) -----------
    // Write the current company's state registration to "Selecionada".
    virtual void gravaEmpresaSelecionada();
    // Cancel a pending edit of the stock table.
    virtual void cancelaEdicaoEstoque();
    // The stock table has unsaved changes / save the stock file.
    virtual bool estoqueComAlteracoes() const;
    virtual void gravaEstoque();
    // Write the company file and its backup if companies changed.
    virtual void gravaEmpresasAlteradas();

    // --- Tabs and keys ----------------------------------------------------
    // Company sub-tab change (after the status line is cleared).
    virtual void trocaSubGuiaEmpresas(int indice);
    // Parameter tab change.
    virtual void trocaGuiaParametros(int indice);
    // Esc: switch the NCM table's filter off and clear the search box.
    virtual void escPressionado();
    // F2: scramble the text of the focused control.
    virtual void embaralhaCampoComFoco();

    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // Creation steps owned by other modules (plain methods, called from the
    // constructor in order; see principal.cpp).
    void montaJanela();
    void ligaSinais();
    void criaDocumentoParametros();
    void criaListasDeTrabalho();
    void recuperaEmpresas();
    void montaParametros();
    void liberaRecursos();
    void reiniciaGuias();
    void aoTrocarGuiaPrincipal(int indice);
    void aoTrocarSubGuiaEmpresas(int indice);
    void aoMudarJanelaComFoco(QWindow *janela);
    bool trataTecla(QWidget *alvo, int tecla);
    void montaEmpresas();
    void instalaPaginasDosModulos();
    void ligaMenus();
    void aplicaEfeito(const EfeitoTela &efeito);
    void aplicaRegrasDaJanela();
    void registraSubGuiaEmpresas(int indice);
    void refazListaEmpresas();
    void abreLink(QAction *acao, const QString &endereco);
    void abreAjuda();
    void defineLocalMoxtavro();
    // Network work of the activation and of the timer, away from the window.
    struct TrabalhoRede;
    void continuaAtivacao();
    void iniciaTrabalhoRede(bool conexao, bool documento, bool tabela);
    void mostraConexao(bool conectado);
    bool trabalhoRedeEmCurso() const;
    void encerraTrabalhoRede();

    Pastas m_pastas;
    Interacao &m_interacao;
    ServicosPrincipal m_servicos;
    std::unique_ptr<Sessao> m_sessao;
    bool m_conectado = false;
    bool m_encerrando = false;
    QTimer *m_timerInternet = nullptr;
    QPointer<QDialog> m_sobre;
    PaginaEmpresasLista *m_lista = nullptr;
    PaginaEmpresasCadastro *m_cadastro = nullptr;
    PaginaMidias *m_paginaMidias = nullptr;
    int m_tag = 0;
    bool m_ativando = false;
    // The next group of activation steps to run: the ones before the
    // network, the connection and version check, the lists, the NCM table
    // load, and the ones after it.
    enum class PassoAtivacao { Inicio, InternetEVersao, Listas, TabelaNcm, Conclusao };
    PassoAtivacao m_passoAtivacao = PassoAtivacao::Inicio;
    AcessoGerencial m_acessoAtivacao;
    bool m_aguardaRede = false;   // the current step waits for the network
    std::shared_ptr<TrabalhoRede> m_rede; // this activation's network work
    QPointer<QThread> m_threadRede;
    std::shared_ptr<TrabalhoRede> m_redePeriodica; // the timer's connection check
    QPointer<QThread> m_threadConexao;
    bool m_regrasPendentes = false;
    bool m_focoEraOutraJanela = true;
    std::vector<std::function<void()>> m_regras;

    PainelTopo *m_topo = nullptr;
    MenuPrincipal *m_menus = nullptr;
    QScrollArea *m_rolagem = nullptr;
    QLabel *m_empresaSelecionada = nullptr;
    QLabel *m_perfilEmpresa = nullptr;
    QString m_textoPerfilEmpresa;
    ListaEmpresas m_listaEmpresas;
    bool m_habilitarControleDbEdit = false;
    QTabWidget *m_guias = nullptr;
    PaginaEmpresas *m_empresas = nullptr;
    PaginaApuracao *m_apuracao = nullptr;
    QWidget *m_midias = nullptr;
    PainelStatus *m_status = nullptr;
    TfVersoes *m_versoes = nullptr;
};

} // namespace quorvel

#pragma once

#include "app/pastas.h"

#include <QMainWindow>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QTabWidget;

namespace quorvel {

class Interacao;
class MenuPrincipal;
class PaginaApuracao;
class PaginaEmpresas;
class PainelStatus;
class PainelTopo;
class TfVersoes;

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
// The window owns the order of start, activation and close. Steps that belong
// to other modules are the protected virtual methods below, called at their
// place in that order; each module fills its own.
class TfPrincipal : public QMainWindow
{
    Q_OBJECT
public:
    // Runs the creation steps: working folders, caption, tabs.
    TfPrincipal(const Pastas &pastas, Interacao &interacao, QWidget *parent = nullptr);
    ~TfPrincipal() override;

    const Pastas &pastas() const { return m_pastas; }
    Interacao &interacao() const { return m_interacao; }

    PainelTopo *painelTopo() const { return m_topo; }
    MenuPrincipal *menus() const { return m_menus; }
    QLabel *stEmpresaSelecionada() const { return m_empresaSelecionada; }
    QLabel *PanelPerfilEmpresa() const { return m_perfilEmpresa; }
    QTabWidget *PageControl1() const { return m_guias; }
    PaginaEmpresas *paginaEmpresas() const { return m_empresas; }
    PaginaApuracao *paginaApuracao() const { return m_apuracao; }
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
    void mostraApuracao(bool visivel);
    bool apuracaoVisivel() const;

    // Shows or hides the management controls for the given user.
    void aplicaAcessoGerencial(const AcessoGerencial &acesso);

    // The activation steps; run whenever the window becomes active after
    // another window of the program (a dialog) or for the first time.
    void ativa();

    // The version history ("Versões").
    void mostraVersoes();

protected:
    // --- Activation, in order ----------------------------------------------
    // 2: preset the viewer's column-title style ("CamposEstruturais").
    virtual void preparaVisualizador() {}
    // 3, 13: who may use the management controls.
    virtual AcessoGerencial acessoGerencial() const { return {}; }
    // 4 (false) and 12 (true): the company list is disabled while starting.
    virtual void habilitaListaEmpresas(bool) {}
    // 5: internet check and, when connected, the version check (may end the
    // program to install a new version).
    virtual void verificaInternetEVersao() {}
    // 6: copy the files of an earlier installation.
    virtual void migraInstalacaoAnterior() {}
    // 7, 8: ConsiderarProcedimento off; build the company list.
    virtual void geraListaEmpresas() {}
    // 9: NCM search box and stock grid titles (the "Tabela FEM" sub-tab is
    // hidden here by the window itself).
    virtual void preparaPesquisaNCM() {}
    // 10: load the NCM table.
    virtual void carregaTabelaNCM() {}
    // 11: first-run decision; returns false when the program must end.
    virtual bool decidePrimeiroUso() { return true; }
    // 12: clear the direct-entry boxes.
    virtual void limpaDigitacaoDireta() {}
    // 15: remove the program this one replaced.
    virtual void removeVersaoAnterior() {}

    // --- Close, in order (step 1, the tag, is the window's) -----------------
    // 2: write the current company's state registration to "Selecionada".
    virtual void gravaEmpresaSelecionada() {}
    // 3: cancel a pending edit of the stock table.
    virtual void cancelaEdicaoEstoque() {}
    // 4: the stock table has unsaved changes / save the stock file.
    virtual bool estoqueComAlteracoes() const { return false; }
    virtual void gravaEstoque() {}
    // 5: write the company file and its backup if companies changed.
    virtual void gravaEmpresasAlteradas() {}

    // --- Tabs and keys ----------------------------------------------------
    // Company sub-tab change (after the status line is cleared).
    virtual void trocaSubGuiaEmpresas(int) {}
    // Parameter tab change.
    virtual void trocaGuiaParametros(int) {}
    // Esc: switch the NCM table's filter off and clear the search box.
    virtual void escPressionado() {}
    // F2: scramble the text of the focused control.
    virtual void embaralhaCampoComFoco() {}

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

    Pastas m_pastas;
    Interacao &m_interacao;
    int m_tag = 0;
    bool m_ativando = false;
    bool m_regrasPendentes = false;
    bool m_focoEraOutraJanela = true;
    std::vector<std::function<void()>> m_regras;

    PainelTopo *m_topo = nullptr;
    MenuPrincipal *m_menus = nullptr;
    QScrollArea *m_rolagem = nullptr;
    QLabel *m_empresaSelecionada = nullptr;
    QLabel *m_perfilEmpresa = nullptr;
    QTabWidget *m_guias = nullptr;
    PaginaEmpresas *m_empresas = nullptr;
    PaginaApuracao *m_apuracao = nullptr;
    QWidget *m_midias = nullptr;
    PainelStatus *m_status = nullptr;
    TfVersoes *m_versoes = nullptr;
};

} // namespace quorvel

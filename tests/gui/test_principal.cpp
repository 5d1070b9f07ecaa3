/*
 * Google Test cases drive the program's main Qt window through its public accessors and
 * overridable steps. They check titles, tabs, menus, per-user visibility, status and progress
 * handling, deferred state rules, the close and activation sequences, key handling, layout bands,
 * and network checks that must not block the window. Most cases build a window over a temporary
 * folder. JanelaDeTeste connects a real dialog interaction, while PrincipalRegistrada overrides
 * the steps that reach other modules so each call appends a label to passos, and the order of
 * calls can be compared as one list. Scripted interactions queue answers and record status texts
 * and questions, and helpers wait on the event loop until a condition holds.
 */
#include "aplicacao_qt.h"
#include "base/versao.h"
#include "gtest_qt.h"
#include "interacao_dialogos.h"
#include "menu_principal.h"
#include "pagina_apuracao.h"
#include "pagina_empresas.h"
#include "painel_status.h"
#include "painel_topo.h"
#include "pasta_temporaria.h"
#include "principal.h"
#include "servidor_http.h"

#include "base/config_ini.h"
#include "online/enderecos.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Collects every tab caption in index order, hidden tabs included, because QTabWidget::count and
// tabText ignore tab visibility; a widget with no tabs gives an empty list.
QStringList textosDasGuias(const QTabWidget *guias)
{
    QStringList r;
    for (int i = 0; i < guias->count(); ++i)
        r << guias->tabText(i);
    return r;
}

// The main window with a dialog interaction connected, as the program starts it.
struct JanelaDeTeste
{
    // Declared first so it is destroyed last: members are destroyed in reverse order, so the
    // window is gone before its working folder is removed.
    PastaTemporaria pasta;
    InteracaoDialogos interacao;
    std::unique_ptr<TfPrincipal> janela;

    JanelaDeTeste()
    {
        // The services from semRede stand in for network calls, so building the window reaches no
        // site.
        janela = std::make_unique<TfPrincipal>(Pastas(pasta.caminho()), interacao, nullptr,
                                               ServicosPrincipal::semRede());
        // Linked only after construction, because the window takes the interaction by reference
        // and must exist before the interaction can point back at it.
        interacao.setJanelaPrincipal(janela.get());
    }
};

// The main window with every step of other modules recorded.
class PrincipalRegistrada : public TfPrincipal
{
public:
    // Uses the same services without network as JanelaDeTeste, so only the overridden steps
    // differ.
    PrincipalRegistrada(const Pastas &pastas, Interacao &interacao)
        : TfPrincipal(pastas, interacao, nullptr, ServicosPrincipal::semRede())
    {
    }

    // Ordered log of step labels; tests clear it after setup and compare it whole, so a missing,
    // repeated or reordered step fails.
    QStringList passos;
    // Returned by estoqueComAlteracoes; it decides whether closing asks about unsaved data.
    bool alterado = false;
    // Returned by acessoGerencial, so a test can choose the access that activation applies.
    AcessoGerencial acesso;

protected:
    // Each override records its label and skips the real work, so activation runs with no viewer,
    // network, migration, company scan or NCM load.
    void preparaVisualizador() override { passos << "visualizador"; }
    AcessoGerencial acessoGerencial() const override { return acesso; }
    void habilitaListaEmpresas(bool sim) override { passos << (sim ? "lista on" : "lista off"); }
    void verificaInternetEVersao() override { passos << "internet"; }
    void migraInstalacaoAnterior() override { passos << "migracao"; }
    void geraListaEmpresas() override { passos << "empresas"; }
    void preparaPesquisaNCM() override { passos << "pesquisa ncm"; }
    void carregaTabelaNCM() override { passos << "tabela ncm"; }
    // Always answers true; with that answer the activation case expects "lista on", "digitacao"
    // and "versao anterior" to follow.
    bool decidePrimeiroUso() override
    {
        passos << "primeiro uso";
        return true;
    }
    void limpaDigitacaoDireta() override { passos << "digitacao"; }
    void removeVersaoAnterior() override { passos << "versao anterior"; }

    // Records tag() at the moment of the save, so the close cases can check it; they expect "-1"
    // there.
    void gravaEmpresaSelecionada() override { passos << QStringLiteral("selecionada tag=%1").arg(tag()); }
    void cancelaEdicaoEstoque() override { passos << "cancela edicao"; }
    // Feeds the unsaved-data question from the alterado field set by each case.
    bool estoqueComAlteracoes() const override { return alterado; }
    void gravaEstoque() override { passos << "grava estoque"; }
    void gravaEmpresasAlteradas() override { passos << "grava empresas"; }

    // Key steps are only recorded, so the key case can count how often Esc and F2 reach the
    // window.
    void escPressionado() override { passos << "esc"; }
    void embaralhaCampoComFoco() override { passos << "f2"; }
    // The sub-tab index is put into the label; selecting Sobre is expected to log "subguia 2".
    void trocaSubGuiaEmpresas(int i) override { passos << QStringLiteral("subguia %1").arg(i); }
};

} // namespace

// Checks the window right after construction, before it is ever shown.
TEST(TfPrincipal, TituloGuiasEEstadoInicial)
{
    JanelaDeTeste t;
    TfPrincipal &j = *t.janela;

    // The folder is converted to native separators and given a trailing separator; on Windows,
    // "C:/x" plus "/" becomes "C:\x\".
    EXPECT_EQ(j.windowTitle(), VersaoAtual() + QStringLiteral(" ß - Quorvel  -  Diretório: ")
                                   + QDir::toNativeSeparators(t.pasta.caminho() + "/"));

    // Captions are compared exactly, including the "&" mnemonic markers stored in the tab text.
    EXPECT_EQ(textosDasGuias(j.PageControl1()),
              (QStringList{"Empresas", "Apuração", "Mídias geradas/transmitidas"}));
    EXPECT_EQ(textosDasGuias(j.paginaEmpresas()->PageControl2()),
              (QStringList{"Lista de empresas", "&Cadastro/Manutenção", "Sobre"}));
    EXPECT_EQ(textosDasGuias(j.paginaEmpresas()->PageParametros()),
              (QStringList{"Origem dos dados", "Finalidade", "Modalidade", "Motivos"}));
    EXPECT_EQ(textosDasGuias(j.paginaApuracao()->PageControl3()),
              (QStringList{"Modo digitação direta", "Modo importação de Excel",
                           "Modo Importar CSV/TXT", "Grade/Envio"}));
    EXPECT_EQ(textosDasGuias(j.paginaApuracao()->PageDigitacao()),
              (QStringList{"Ficha de inclusao", "Tabela NCM", "Tabela FEM"}));

    // "Apuração" hidden until a company is selected; "Empresas" and its list
    // in front.
    EXPECT_FALSE(j.apuracaoVisivel());
    // Both other top tabs stay visible while Apuração is hidden.
    EXPECT_TRUE(j.PageControl1()->isTabVisible(TfPrincipal::GuiaEmpresas));
    EXPECT_TRUE(j.PageControl1()->isTabVisible(TfPrincipal::GuiaMidias));
    EXPECT_EQ(j.PageControl1()->currentIndex(), int(TfPrincipal::GuiaEmpresas));
    EXPECT_EQ(j.paginaEmpresas()->PageControl2()->currentIndex(), int(PaginaEmpresas::Lista));

    // The selected-company line is hidden while empty.
    EXPECT_FALSE(j.stEmpresaSelecionada()->isVisibleTo(&j));
    // isVisibleTo(&j) is used because the window is never shown; plain isVisible would be false
    // for every child.
    j.defineEmpresaSelecionada("ID 1 - 0000000000001 - 1110 - EMPRESA");
    EXPECT_TRUE(j.stEmpresaSelecionada()->isVisibleTo(&j));
    j.defineEmpresaSelecionada(QString());
    EXPECT_FALSE(j.stEmpresaSelecionada()->isVisibleTo(&j));
    // Revealing Apuração does not depend on the selected-company line, which is empty again here.
    j.mostraApuracao(true);
    EXPECT_TRUE(j.apuracaoVisivel());

    // Working folders created, except Arquivos_TXT.
    const QStringList pastas = QDir(t.pasta.caminho()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(pastas, (QStringList{"Arquivos_BIN", "Arquivos_CSV", "Arquivos_Usuarios",
                                   "Arquivos_XLS", "Arquivos_XML", "Arquivos_ZIB"}));
}

TEST(TfPrincipal, BarraDeFerramentasEMenus)
{
    JanelaDeTeste t;
    TfPrincipal &j = *t.janela;
    PainelTopo *topo = j.painelTopo();

    // Expected caption, tooltip and enabled state per button; the trailing space in "&Ajuda " is
    // part of the exact match.
    struct Botao { QToolButton *botao; QString texto; QString dica; bool habilitado; };
    const Botao botoes[] = {
        {topo->tbAjuda(), "&Ajuda ", "Ajuda operacional geral", true},
        {topo->tbGerencial(), "&Gerencial", "Perfil gerencial", false}, // hidden until allowed
        {topo->tbFinalizar(), "&Finalizar", "Finalizar o aplicativo", true},
    };
    for (const Botao &b : botoes) {
        EXPECT_EQ(b.botao->text(), b.texto);
        EXPECT_EQ(b.botao->toolTip(), b.dica);
        // The streamed caption names the button whose enabled state failed.
        EXPECT_EQ(b.botao->isEnabled(), b.habilitado) << b.texto.toStdString();
    }
    EXPECT_FALSE(topo->gerencialVisivel());
    EXPECT_EQ(topo->gbInternet()->title(), QStringLiteral("Internet:"));
    EXPECT_EQ(topo->gbVersoes()->title(), QStringLiteral("Versões:"));
    // Both widgets start hidden; visibility is checked relative to the window because it is not
    // shown.
    EXPECT_FALSE(topo->gbVersoes()->isVisibleTo(&j));
    EXPECT_FALSE(topo->btMensagensHttp()->isVisibleTo(&j));
    // The connection label text follows the flag passed, in both directions.
    topo->mostraConexao(false);
    EXPECT_EQ(topo->textoConexao(), QStringLiteral("Não disponível"));
    topo->mostraConexao(true);
    EXPECT_EQ(topo->textoConexao(), QStringLiteral("Disponível"));

    // Menu bar: every item present and wired.
    struct Item { QString texto; bool habilitado; };
    QList<Item> barra;
    // Menu bar actions come in display order, so the list also checks the order of the items.
    for (QAction *a : j.menuBar()->actions())
        barra.append({a->text(), a->isEnabled()});
    const QList<Item> esperado = {{"&Sobre", true},  {"Versões", true},    {"&Links", true},
                                  {"Local MOXTAVRO", true}, {"Tabela NCM", true}, {"&Sair", true}};
    // ASSERT stops the case before the loop indexes past a shorter list.
    ASSERT_EQ(barra.size(), esperado.size());
    for (int i = 0; i < esperado.size(); ++i) {
        EXPECT_EQ(barra[i].texto, esperado[i].texto);
        EXPECT_EQ(barra[i].habilitado, esperado[i].habilitado) << esperado[i].texto.toStdString();
    }

    // One list captures order, separators as "-" and hidden actions marked " (oculto)";
    // QAction::isVisible is the action's own flag, so this works without showing the menu.
    auto textosVisiveis = [](QMenu *menu) {
        QStringList r;
        for (QAction *a : menu->actions())
            r << (a->isSeparator() ? QStringLiteral("-")
                                   : a->text() + (a->isVisible() ? "" : " (oculto)"));
        return r;
    };
    MenuPrincipal *m = j.menus();
    EXPECT_EQ(textosVisiveis(m->Links1()),
              (QStringList{"Resoluções", "Aplicativo - Página de Ajuda e Instalação",
                           "MOXTAVRO - Transmissor Eletrônico de Dados ",
                           "Obter ou alterar senha do KELDA (oculto)"}));
    EXPECT_EQ(textosVisiveis(m->Resolucoes1()), (QStringList{"4855/2015", "5029/2017"}));
    EXPECT_EQ(textosVisiveis(m->TabelaNCM1()),
              (QStringList{"Abrir", "Atualizar com base em tabela disponibilizada pela RFB (oculto)",
                           "Atualizar copiando a última tabela disponibilizada pela TAVRO-QX (oculto)"}));
    EXPECT_EQ(textosVisiveis(m->menuGerencial()),
              (QStringList{"Gera Tabela NCM - TabNCM.bin (oculto)", "Gera Tabela FEM - TabFEM.bin (oculto)",
                           "-", "Compactar um arquivo para .zib (oculto)",
                           "Descompactar um arquivo .zib (oculto)", "-",
                           "Tabela NCM - Manutenção (oculto)"}));
    // The Gerencial button opens the very same menu object, not a copy.
    EXPECT_EQ(topo->tbGerencial()->menu(), m->menuGerencial());

    QTableWidget grade;
    // criaMenuGrade is static and is expected to switch the grid to a custom context menu policy.
    QMenu *menuGrade = MenuPrincipal::criaMenuGrade(&grade);
    EXPECT_EQ(textosVisiveis(menuGrade),
              (QStringList{"&Filtrar", "&Desfazer filtro", "Contar", "-", "Exportar para:", "-",
                           "Classificar coluna selecionada"}));
    EXPECT_EQ(grade.contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST(TfPrincipal, AcessoGerencialPorUsuario)
{
    struct Caso
    {
        AcessoGerencial acesso;
        bool gerencial, geradores, ferramentas, http;
    };
    // Read by rows: the gerencial button follows the first and third flags together, the
    // generators and HTTP button follow the second, and the tools follow the third, as the last
    // row shows, where only the tools appear.
    const Caso casos[] = {
        {{false, false, false}, false, false, false, false},
        {{true, true, false}, false, true, false, true},
        {{true, false, true}, true, false, true, false},
        {{true, true, true}, true, true, true, true},
        {{false, false, true}, false, false, true, false}, // staff entry outside the domain
    };
    JanelaDeTeste t;
    TfPrincipal &j = *t.janela;
    // One window serves every row, so each call must also hide what an earlier row showed.
    for (const Caso &c : casos) {
        j.aplicaAcessoGerencial(c.acesso);
        // Prints dominioInterno, master and equipe, so a failure names its row.
        SCOPED_TRACE(testing::Message() << c.acesso.dominioInterno << c.acesso.master << c.acesso.equipe);
        EXPECT_EQ(j.painelTopo()->gerencialVisivel(), c.gerencial);
        EXPECT_EQ(j.painelTopo()->tbGerencial()->isEnabled(), c.gerencial);
        EXPECT_EQ(j.menus()->GeraTabelaNCM1()->isVisible(), c.geradores);
        EXPECT_EQ(j.menus()->GeraTabelaFEM1()->isVisible(), c.geradores);
        EXPECT_EQ(j.menus()->CompactarZib1()->isVisible(), c.ferramentas);
        EXPECT_EQ(j.menus()->ManutencaoNCM1()->isVisible(), c.ferramentas);
        EXPECT_EQ(j.painelTopo()->btMensagensHttp()->isVisibleTo(&j), c.http);
    }
}

TEST(TfPrincipal, ModoDeEntradaMostraUmaSoGuia)
{
    JanelaDeTeste t;
    PaginaApuracao *a = t.janela->paginaApuracao();
    // For each mode, exactly that mode's tab is visible; the grid/send tab stays visible in all
    // three.
    for (auto modo : {PaginaApuracao::DigitacaoDireta, PaginaApuracao::ImportacaoExcel,
                      PaginaApuracao::ImportacaoTexto}) {
        a->mostraModoDeEntrada(modo);
        for (auto g : {PaginaApuracao::DigitacaoDireta, PaginaApuracao::ImportacaoExcel,
                       PaginaApuracao::ImportacaoTexto})
            EXPECT_EQ(a->PageControl3()->isTabVisible(g), g == modo);
        EXPECT_TRUE(a->PageControl3()->isTabVisible(PaginaApuracao::GradeEnvio));
    }
}

TEST(TfPrincipal, TextoSobre)
{
    JanelaDeTeste t;
    QTextEdit *sobre = t.janela->paginaEmpresas()->textoSobre();
    EXPECT_TRUE(sobre->isReadOnly());
    const QString texto = sobre->toPlainText();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Parâmetros básicos - Orientações\n")));
    for (const char *trecho : {"Empresas -> Cadastro/Manutenção -> Origem dos dados", "(.csv)",
                               "(.xml)", "(.zib)", "Mídias geradas/Transmitidas"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(trecho))) << trecho;
    // The mask drops vertical alignment bits, so only the first paragraph's horizontal centring is
    // compared.
    EXPECT_EQ(int(sobre->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask),
              int(Qt::AlignHCenter));
}

TEST(TfPrincipal, LinhaDeStatusEBarraDeProgresso)
{
    JanelaDeTeste t;
    TfPrincipal &j = *t.janela;
    QLabel *painel = j.painelStatus()->msgPanel();
    QProgressBar *barra = j.painelStatus()->ProgressBar1();
    // The NCM search tab's hint line, shown only while the status is empty.
    auto *dica = j.paginaApuracao()->paginaDigitacao(PaginaApuracao::TabelaNCM)->findChild<QLabel *>("stMensagens");
    ASSERT_NE(dica, nullptr);

    struct CasoStatus { QString texto; Qt::CursorShape cursor; bool dicaVisivel; };
    // The two texts ending in "..." expect the wait cursor, the others the arrow; only the empty
    // text brings back the hint.
    const CasoStatus status[] = {
        {"Aguarde...", Qt::WaitCursor, false},
        {"Concluído", Qt::ArrowCursor, false},
        {"Carregando dados...", Qt::WaitCursor, false},
        {"", Qt::ArrowCursor, true},
    };
    for (const CasoStatus &c : status) {
        t.interacao.status(c.texto);
        EXPECT_EQ(painel->text(), c.texto);
        EXPECT_EQ(j.cursor().shape(), c.cursor) << c.texto.toStdString();
        // Checked against its own parent because neither the window nor the page is shown.
        EXPECT_EQ(dica->isVisibleTo(dica->parentWidget()), c.dicaVisivel) << c.texto.toStdString();
    }
    EXPECT_EQ(painel->objectName(), QStringLiteral("msgPanel"));

    struct CasoProgresso { qint64 posicao, maximo; bool visivel; };
    // Visible only while the bar's value is above zero. Totals beyond int must be scaled into the
    // bar's range without dropping 1 of 10000000000 to zero. Zero or negative positions hide it,
    // and a zero total with a position still shows it.
    const CasoProgresso progresso[] = {
        {0, 0, false},        {1, 10, true},   {10, 10, true}, {0, 10, false},
        {7, 0, true},         // unknown total
        {5000000000LL, 10000000000LL, true}, // beyond int
        {1, 10000000000LL, true},
        {-3, 10, false},
    };
    EXPECT_FALSE(barra->isVisibleTo(&j));
    for (const CasoProgresso &c : progresso) {
        t.interacao.progresso(c.posicao, c.maximo);
        SCOPED_TRACE(testing::Message() << c.posicao << " de " << c.maximo);
        EXPECT_EQ(barra->isVisibleTo(&j), c.visivel);
        // Ties the shown state to a positive value, and 323 keeps the value within the maximum
        // after scaling.
        EXPECT_EQ(barra->value() > 0, c.visivel);
        EXPECT_LE(barra->value(), barra->maximum());
    }
    // Whoever moves the bar directly gets the same rule.
    barra->setMaximum(100);
    barra->setValue(40);
    EXPECT_TRUE(barra->isVisibleTo(&j));
    barra->setValue(0);
    EXPECT_FALSE(barra->isVisibleTo(&j));
}

TEST(TfPrincipal, RegrasDeEstadoAgrupadasEParadasNoFechamento)
{
    PastaTemporaria pasta;
    InteracaoRoteirizada interacao;
    // Built with the remaining constructor arguments left at their defaults.
    TfPrincipal j(Pastas(pasta.caminho()), interacao);
    int aplicacoes = 0;
    j.adicionaRegraDeEstado([&aplicacoes] { ++aplicacoes; });

    // Three requests in a row must be merged: none runs at once, and exactly one runs once the
    // event loop turns.
    j.atualizaEstado();
    j.atualizaEstado();
    j.atualizaEstado();
    EXPECT_EQ(aplicacoes, 0); // not in the middle of the change
    ASSERT_TRUE(processaAte([&] { return aplicacoes > 0; }));
    // An extra turn of the loop would expose a second queued run.
    QCoreApplication::processEvents();
    EXPECT_EQ(aplicacoes, 1);

    // "&Cadastro/Manutenção" stays visible.
    j.paginaEmpresas()->PageControl2()->setTabVisible(PaginaEmpresas::Cadastro, false);
    j.aplicaRegrasDeEstado();
    EXPECT_TRUE(j.paginaEmpresas()->PageControl2()->isTabVisible(PaginaEmpresas::Cadastro));
    EXPECT_EQ(aplicacoes, 2);

    // After close, tag() is -1 and applying the rules does nothing: the count stays 2 and the
    // hidden tab stays hidden.
    j.close();
    EXPECT_EQ(j.tag(), -1);
    j.aplicaRegrasDeEstado();
    j.paginaEmpresas()->PageControl2()->setTabVisible(PaginaEmpresas::Cadastro, false);
    j.aplicaRegrasDeEstado();
    EXPECT_EQ(aplicacoes, 2);
    EXPECT_FALSE(j.paginaEmpresas()->PageControl2()->isTabVisible(PaginaEmpresas::Cadastro));
}

TEST(TfPrincipal, PassosDeFechamentoEmOrdem)
{
    struct Caso
    {
        bool alterado;
        Botao resposta;
        QStringList passos;
    };
    // Every close starts with these two steps in this order and ends by saving the companies.
    const QStringList sempre = {"selecionada tag=-1", "cancela edicao"};
    const Caso casos[] = {
        {false, Botao::Nenhum, sempre + QStringList{"grava empresas"}},
        {true, Botao::Sim, sempre + QStringList{"grava estoque", "grava empresas"}},
        {true, Botao::Nao, sempre + QStringList{"grava empresas"}},
        {true, Botao::Cancelar, sempre + QStringList{"grava empresas"}}, // does not stop the close
    };
    for (const Caso &c : casos) {
        PastaTemporaria pasta;
        InteracaoRoteirizada interacao;
        // Nenhum queues no answer; in that row nothing is changed, so no question should be asked.
        if (c.resposta != Botao::Nenhum)
            interacao.enfileiraResposta(c.resposta);
        PrincipalRegistrada j(Pastas(pasta.caminho()), interacao);
        j.alterado = c.alterado;
        // Shown so that close has a visible window to close and isVisible can be checked
        // afterwards.
        j.show();
        EXPECT_TRUE(j.close());
        // A repeated close must add nothing; the whole-list comparison below would catch a
        // duplicate step.
        j.close(); // a second close runs nothing again
        EXPECT_FALSE(j.isVisible());
        EXPECT_EQ(j.passos, c.passos);
        if (c.alterado) {
            // Exactly one dialog event is recorded when there is unsaved data.
            ASSERT_EQ(interacao.eventos().size(), 1);
            const EventoInteracao &e = interacao.eventos().first();
            EXPECT_EQ(e.texto, QStringLiteral("Há dados não salvos!\nDeseja salvá-los?"));
            EXPECT_EQ(e.titulo, QStringLiteral("Atenção"));
        } else {
            EXPECT_TRUE(interacao.perguntas().isEmpty());
        }
    }
}

TEST(TfPrincipal, AtivacaoEmOrdemReiniciaGuias)
{
    PastaTemporaria pasta;
    InteracaoRoteirizada interacao;
    PrincipalRegistrada j(Pastas(pasta.caminho()), interacao);
    // With this access the Gerencial button is expected visible after activation, by the same rule
    // as the access table.
    j.acesso = {true, false, true};
    // Moves every tab away from its starting index so the resets done by ativa can be seen.
    j.mostraApuracao(true);
    j.PageControl1()->setCurrentIndex(TfPrincipal::GuiaMidias);
    j.paginaEmpresas()->PageControl2()->setCurrentIndex(PaginaEmpresas::Sobre);
    j.paginaApuracao()->PageControl3()->setCurrentIndex(PaginaApuracao::GradeEnvio);
    // Drops anything logged during construction and setup, leaving only the activation steps.
    j.passos.clear();

    j.ativa();
    // The company list is disabled before the heavy steps and enabled again right after the
    // first-use decision.
    EXPECT_EQ(j.passos, (QStringList{"visualizador", "lista off", "internet", "migracao", "empresas",
                                     "pesquisa ncm", "tabela ncm", "primeiro uso", "lista on",
                                     "digitacao", "versao anterior"}));
    EXPECT_EQ(j.PageControl1()->currentIndex(), int(TfPrincipal::GuiaEmpresas));
    EXPECT_EQ(j.paginaEmpresas()->PageControl2()->currentIndex(), int(PaginaEmpresas::Lista));
    // The parameters tabs return to Finalidade, not to their first tab.
    EXPECT_EQ(j.paginaEmpresas()->PageParametros()->currentIndex(), int(PaginaEmpresas::Finalidade));
    EXPECT_EQ(j.paginaApuracao()->PageControl3()->currentIndex(), int(PaginaApuracao::DigitacaoDireta));
    // The FEM tab ends up hidden after activation.
    EXPECT_FALSE(j.paginaApuracao()->PageDigitacao()->isTabVisible(PaginaApuracao::TabelaFEM));
    EXPECT_TRUE(j.painelTopo()->gerencialVisivel());
    EXPECT_EQ(interacao.ultimoStatus(), QStringLiteral("Concluído"));
}

TEST(TfPrincipal, AtivaAoMostrarENovamenteDepoisDeUmDialogo)
{
    PastaTemporaria pasta;
    InteracaoDialogos interacao;
    PrincipalRegistrada j(Pastas(pasta.caminho()), interacao);
    interacao.setJanelaPrincipal(&j);
    // Counts full activations by the last step, which each complete run logs once.
    auto ativacoes = [&j] { return int(j.passos.count("versao anterior")); };

    // Activating the window starts the steps from the event loop, so the count is awaited rather
    // than checked at once.
    ASSERT_TRUE(ativaJanela(&j));
    ASSERT_TRUE(processaAte([&] { return ativacoes() == 1; }));
    EXPECT_EQ(j.painelStatus()->msgPanel()->text(), QStringLiteral("Concluído"));

    // Another window of the program: closing it activates the main window
    // again, and the steps run once more.
    QDialog outra(&j);
    // Registered before exec, which blocks until the dialog is closed by this handler.
    quandoModalAparecer([](QWidget *modal) { modal->close(); });
    outra.exec();
    ASSERT_TRUE(ativaJanela(&j));
    ASSERT_TRUE(processaAte([&] { return ativacoes() == 2; }));
    // An extra turn of the loop would reveal a late third activation.
    QCoreApplication::processEvents();
    EXPECT_EQ(ativacoes(), 2);

    // A message box is part of the step that shows it: closing it does not
    // start the steps again (a first-run message would come back forever).
    quandoModalAparecer([](QWidget *modal) { modal->close(); });
    interacao.mensagem("Aviso");
    ASSERT_TRUE(ativaJanela(&j));
    // Twenty turns of the loop give a stray activation time to run before the count is checked.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ativacoes(), 2);
}

TEST(TfPrincipal, TeclasVistasAntesDoControle)
{
    PastaTemporaria pasta;
    InteracaoRoteirizada interacao;
    PrincipalRegistrada j(Pastas(pasta.caminho()), interacao);
    QWidget *pagina = j.paginaEmpresas()->paginaLista();
    // The page has its layout already (a second one would be refused and
    // left without an owner).
    QLayout *layout = pagina->layout() ? pagina->layout() : new QVBoxLayout(pagina);
    auto *primeiro = new QLineEdit(pagina);
    auto *segundo = new QLineEdit(pagina);
    auto *grade = new QTableWidget(3, 3, pagina);
    layout->addWidget(primeiro);
    layout->addWidget(segundo);
    layout->addWidget(grade);
    ASSERT_TRUE(ativaJanela(&j));

    // Sends a key press synchronously and reports whether it was accepted; the result is ignored
    // below.
    auto tecla = [](QWidget *alvo, int codigo) {
        QKeyEvent e(QEvent::KeyPress, codigo, Qt::NoModifier);
        QCoreApplication::sendEvent(alvo, &e);
        return e.isAccepted();
    };

    // Enter moves the focus to the next control.
    primeiro->setFocus();
    ASSERT_TRUE(processaAte([&] { return primeiro->hasFocus(); }));
    // Delivery is synchronous, so the focus can be checked right after.
    tecla(primeiro, Qt::Key_Return);
    EXPECT_TRUE(segundo->hasFocus());

    // Enter in a grid walks the columns of the same row, back to the first.
    grade->setFocus();
    ASSERT_TRUE(processaAte([&] { return grade->hasFocus(); }));
    // Each pair is {starting column, expected column}; in this three-column grid, column 2 wraps
    // back to 0 in the same row.
    const int colunas[][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto &c : colunas) {
        grade->setCurrentCell(1, c[0]);
        // Uses the keypad Enter key, while the line edit case used Return, so both keys are
        // covered.
        tecla(grade, Qt::Key_Enter);
        EXPECT_EQ(grade->currentRow(), 1);
        EXPECT_EQ(grade->currentColumn(), c[1]);
        EXPECT_TRUE(grade->hasFocus());
    }

    // Esc and F2 reach their steps once, and the control still gets them.
    segundo->setFocus();
    ASSERT_TRUE(processaAte([&] { return segundo->hasFocus(); }));
    // Cleared so only the two keys below are compared.
    j.passos.clear();
    tecla(segundo, Qt::Key_Escape);
    tecla(segundo, Qt::Key_F2);
    // Each key is logged once and in the order sent.
    EXPECT_EQ(j.passos, (QStringList{"esc", "f2"}));
}

TEST(TfPrincipal, TrocaDeSubGuiaLimpaStatus)
{
    PastaTemporaria pasta;
    InteracaoRoteirizada interacao;
    PrincipalRegistrada j(Pastas(pasta.caminho()), interacao);
    // The status is set first so that clearing it on the tab change can be seen.
    interacao.status("Aguarde...");
    j.paginaEmpresas()->PageControl2()->setCurrentIndex(PaginaEmpresas::Sobre);
    EXPECT_EQ(interacao.ultimoStatus(), QString());
    EXPECT_EQ(j.passos, QStringList{"subguia 2"});
}

TEST(TfPrincipal, LeiauteSemCortesNemSobreposicoes)
{
    // The window at a common laptop size: the bands follow one another from
    // top to bottom inside the window, none overlapping the next.
    // QUORVEL_CAPTURA=<arquivo.png> also saves a picture of it.
    JanelaDeTeste t;
    TfPrincipal &j = *t.janela;
    // The size is set before show, so the first layout pass uses it.
    j.setGeometry(0, 0, 1366, 740);
    j.defineEmpresaSelecionada("ID 1 - 0000000000001 - 1110 - EMPRESA EXEMPLO LTDA");
    j.definePerfilEmpresa("Forma apuração: Normal     Finalidade: Restituição     ");
    j.mostraApuracao(true);
    t.interacao.status("Concluído");
    t.interacao.progresso(40, 100);
    j.show();
    QCoreApplication::processEvents();

    // Maps a widget's rectangle into window coordinates so bands from different parents can be
    // compared.
    auto faixa = [&j](QWidget *w) { return QRect(w->mapTo(&j, QPoint(0, 0)), w->size()); };
    // Expected top-to-bottom order of the window's bands.
    const QList<QWidget *> ordem = {j.menuBar(),
                                    j.painelTopo(),
                                    j.stEmpresaSelecionada(),
                                    j.PanelPerfilEmpresa(),
                                    j.PageControl1(),
                                    j.painelStatus()->msgPanel(),
                                    j.painelStatus()->ProgressBar1()};
    const QRect janela = j.rect();
    for (int i = 0; i < ordem.size(); ++i) {
        QWidget *w = ordem[i];
        SCOPED_TRACE(w->objectName().toStdString());
        ASSERT_TRUE(w->isVisible());
        EXPECT_TRUE(janela.contains(faixa(w))) << faixa(w).y() << "+" << faixa(w).height();
        // A band with a free height must not be squeezed below its minimum size hint.
        if (w->minimumHeight() != w->maximumHeight()) { // not of a fixed height
            EXPECT_GE(w->height(), w->minimumSizeHint().height());
        }
        if (i > 0) {
            // QRect::bottom is top + height - 1, so a band at top 0 with height 20 ends at 19 and
            // the next must start at 20 or lower down.
            EXPECT_GT(faixa(w).top(), faixa(ordem[i - 1]).bottom());
        }
    }
    // The help and finish buttons must lie wholly inside the top panel, and finish must not cover
    // the internet group.
    for (QToolButton *b : {j.painelTopo()->tbAjuda(), j.painelTopo()->tbFinalizar()})
        EXPECT_TRUE(faixa(j.painelTopo()).contains(faixa(b)));
    EXPECT_FALSE(faixa(j.painelTopo()->tbFinalizar()).intersects(faixa(j.painelTopo()->gbInternet())));

    // The picture is saved only when the variable names a file.
    const QString captura = qEnvironmentVariable("QUORVEL_CAPTURA");
    if (!captura.isEmpty())
        j.grab().save(captura);
}

// A site that trickles the version document one byte at a time does not hold
// the window: the activation returns to the event loop while the document
// comes, and goes on when the document's total deadline ends it: the
// published NCM table is asked for, and nothing is offered.
TEST(TfPrincipal, SiteQueGotejaNaoPrendeAAtivacao)
{
    ServidorHttp servidor;
    const QString documento = "/empresas/substituicao_tributaria/apuracao_estoque/files/parametros_Apuracoes_ST.txt";
    // A byte every 20 ms, never idle, whole only after many minutes.
    servidor.define(documento, RespostaHttp::gotejada("<?xml version=\"1.0\"?><parametros><quorvel><versaoAtual>9.9.9.9"
                                                      "</versaoAtual>" + QByteArray(100000, ' '),
                                                      20));
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    {
        ConfigIni config(pastas);
        GravaEnderecosOnline(EnderecosOnline{servidor.base()}, [&](const QString &secao, const QString &chave,
                                                                   const QString &valor) {
            config.gravaTexto(secao, chave, valor);
        });
    }
    // Starts without network and clears three hooks, so those three use the real behaviour against
    // the local server.
    ServicosPrincipal servicos = ServicosPrincipal::semRede();
    servicos.testaConexao = {};   // the real check: the loopback site answers
    servicos.verificaVersao = {}; // the real version check
    servicos.download = {};       // the real download of the published table
    InteracaoRoteirizada interacao;
    TfPrincipal j(pastas, interacao, nullptr, servicos);

    j.ativa();
    // ativa returns while the steps are still waiting for the network.
    EXPECT_TRUE(j.ativando()) << "the steps wait for the network away from the window";
    // This second call lands while the first is running; the single request counted below shows it
    // started nothing new.
    j.ativa(); // an activation meanwhile is the one running: no second check
    ASSERT_TRUE(processaAte([&] { return !j.ativando(); }));

    // Exactly one request for the version document and one for the published table.
    EXPECT_EQ(servidor.contagem(documento), 1);
    EXPECT_EQ(servidor.contagem(QString::fromLatin1(CaminhoArquivosAplicativo) + "TabNCM.bin"), 1);
    // The questions are joined with "|" so a failure shows any that were asked.
    EXPECT_TRUE(interacao.perguntas().isEmpty()) << interacao.perguntas().join("|").toStdString();
    EXPECT_TRUE(interacao.statusMostrados().contains(QStringLiteral("Concluído")));
}

// The 30 s connection check on a site that never answers: the window goes on
// at once, the indicator shows the answer when the check ends, and a tick
// that comes while one is still running starts no second check.
TEST(TfPrincipal, VerificacaoPeriodicaDaConexaoNaoPrendeAJanela)
{
    ServidorHttp servidor;
    // The server accepts the request and never answers.
    servidor.define("/", RespostaHttp::muda());
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    {
        ConfigIni config(pastas);
        // Starts from the default addresses and redirects only the site.
        EnderecosOnline enderecos = EnderecosOnline::padrao();
        enderecos.site = servidor.base();
        GravaEnderecosOnline(enderecos, [&](const QString &secao, const QString &chave, const QString &valor) {
            config.gravaTexto(secao, chave, valor);
        });
    }
    ServicosPrincipal servicos = ServicosPrincipal::semRede();
    servicos.testaConexao = {}; // the real check
    InteracaoRoteirizada interacao;
    TfPrincipal j(pastas, interacao, nullptr, servicos);
    QList<bool> respostas;
    // Records each result the window reports, in order.
    QObject::connect(&j, &TfPrincipal::conexaoVerificada, &j, [&](bool c) { respostas << c; });

    j.verificaConexaoPeriodica();
    // Nothing is reported synchronously; the result arrives later through the event loop.
    EXPECT_TRUE(respostas.isEmpty()) << "the check runs away from the window";
    // Waits until the server has received the first request.
    ASSERT_TRUE(processaAte([&] { return servidor.contagem("/") == 1; }));
    // A tick while the check is still running sends nothing, so the count stays 1.
    j.verificaConexaoPeriodica(); // still running: nothing new
    ASSERT_TRUE(processaAte([&] { return !respostas.isEmpty(); }));
    // A site that never answers counts as not connected.
    EXPECT_EQ(respostas, QList<bool>{false});
    EXPECT_FALSE(j.conectado());
    EXPECT_EQ(servidor.contagem("/"), 1);

    // Once the first check has ended, the next tick sends a second request.
    j.verificaConexaoPeriodica(); // the next tick checks again
    ASSERT_TRUE(processaAte([&] { return respostas.size() == 2; }));
    EXPECT_EQ(servidor.contagem("/"), 2);
}

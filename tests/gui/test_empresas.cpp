// The company screens of the main window, driven through their widgets over
// real company files in temporary folders.
#include "../core/registry/empresas_teste.h"
#include "ambiente_midias.h"
#include "aplicacao_qt.h"
#include "fonte_teste.h"
#include "base/inicializacao.h"
#include "base/modelo_tabela.h"
#include "session/sessao.h"
#include "gtest_qt.h"
#include "menu_principal.h"
#include "notas_fiscais_eletronicas.h"
#include "online/sobre.h"
#include "pagina_apuracao.h"
#include "pagina_empresas.h"
#include "pagina_empresas_cadastro.h"
#include "pagina_empresas_lista.h"
#include "pagina_empresas_selecao.h"
#include "pagina_grade_envio.h"
#include "pagina_midias.h"
#include "pagina_tabela_ncm.h"
#include "painel_topo.h"
#include "pasta_temporaria.h"
#include "principal.h"
#include "sobre.h"
#include "registry/arquivo_empresas.h"
#include "registry/chaves_nfe.h"
#include "registry/validacao_empresa.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Prefix of every refusal when saving an incomplete company; each expected refusal below is this
// text followed by its fault lines.
const QString recusa = QStringLiteral("Parâmetros de cadastro da empresa incompletos: \n\n");

// The main window over a temporary application folder, with scripted
// answers and no network.
struct Tela
{
    // Temporary folder; its path plus "/" is the application folder that the window and the
    // company file both use.
    PastaTemporaria pasta;
    // Records the messages, questions and status texts the window shows, and hands out answers
    // queued with enfileiraResposta. It outlives each window that abre builds, so what one window
    // showed is still there after a reopening.
    InteracaoRoteirizada interacao;
    // Held by pointer so that abre can replace the window over the same folder.
    std::unique_ptr<TfPrincipal> janela;

    // Builds the window at once. The default services have no network, so no test depends on a
    // connection unless it passes its own services.
    explicit Tela(ServicosPrincipal servicos = ServicosPrincipal::semRede()) { abre(std::move(servicos)); }

    void abre(ServicosPrincipal servicos = ServicosPrincipal::semRede())
    {
        // The old window is destroyed before the new one is built, so two windows never exist over
        // the same folder at the same time.
        janela.reset();
        janela = std::make_unique<TfPrincipal>(Pastas(pasta.caminho() + "/"), interacao, nullptr,
                                               std::move(servicos));
    }
    // Shortcuts to the window's session, its company table and the widgets that the tests drive.
    Sessao &s() const { return janela->sessao(); }
    Tabela &empresas() const { return s().dm.cdsEmpresas; }
    PaginaEmpresasCadastro *cad() const { return janela->cadastroEmpresas(); }
    QListWidget *lista() const { return janela->listaEmpresas()->ListBoxEmpresas(); }
    QTabWidget *subGuias() const { return janela->paginaEmpresas()->PageControl2(); }

    // Writes a company file with these companies (as the program writes it).
    void gravaEmpresas(const QList<Valores> &registros)
    {
        // A data module of its own, apart from the window's session. The window reads the file
        // only when it is built, so tests call abre after this.
        ModuloDados dm;
        for (const Valores &v : registros)
            acrescentaEmpresa(dm.cdsEmpresas, v);
        // A fatal assertion in a void helper returns from the helper only; the calling test goes
        // on.
        ASSERT_TRUE(GravaArquivoEmpresas(dm.cdsEmpresas, Pastas(pasta.caminho() + "/")));
    }

    // Linear search of the list's rows by the ID in each line's text; -1 when no row holds that
    // ID.
    int linhaDoId(int id) const
    {
        for (int i = 0; i < lista()->count(); ++i)
            if (IdDaLinha(lista()->item(i)->text()) == id)
                return i;
        return -1;
    }
    // Lines begin with the 13-character registration, then the ID right-aligned in 9 characters.
    // For ieA followed by "        1", mid(13, 9) gives "        1", which trims to "1" and
    // converts to 1.
    static int IdDaLinha(const QString &linha) { return linha.mid(13, 9).trimmed().toInt(); }

    // Emits the list's own signals instead of sending mouse events, so the window need not be
    // shown or laid out.
    void clicaLinha(int linha) { Q_EMIT lista()->itemClicked(lista()->item(linha)); }
    void duploClique(int linha) { Q_EMIT lista()->itemDoubleClicked(lista()->item(linha)); }
};

// Typing as the user does: one key press per character.
void digita(QWidget *alvo, const QString &texto)
{
    // The key code is the upper-case character and the event text is the character as typed. A
    // line edit inserts the event text, so lower-case input arrives as lower case.
    for (QChar c : texto) {
        QKeyEvent tecla(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(alvo, &tecla);
    }
}

void substitui(QLineEdit *caixa, const QString &texto)
{
    // Selecting everything first makes the typed text replace the old contents instead of being
    // appended to them.
    caixa->selectAll();
    digita(caixa, texto);
}

void escolhe(QComboBox *lista, int indice)
{
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice;
    // emitting it by hand reproduces a pick made in the list.
    lista->setCurrentIndex(indice);
    Q_EMIT lista->activated(indice);
}

void pressiona(QWidget *alvo, int tecla)
{
    // A key event with no text, for Return, F2 and Escape.
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
    QCoreApplication::sendEvent(alvo, &e);
}

// Starts from empresaValida(id), puts in the given registration and a name built from the ID, then
// applies mudancas. ID 2 gives "EMPRESA 2 LTDA", as the selected-company line expects.
Valores empresaDe(int id, const QString &ie, const Valores &mudancas = {})
{
    return com(empresaValida(id), com({{"CD_IE", ie}, {"NM_EMPRESA", QStringLiteral("EMPRESA %1 LTDA").arg(id)}},
                                      mudancas));
}

// A company of purpose 5 (no modality), with its two months.
Valores empresaFinalidade5(int id)
{
    // The reference date is emptied; DS_MES_APURACAO and DS_MES_RELV each hold month and year as
    // six digits.
    return empresaDe(id, ieB,
                     {{"FL_FINALIDADE", "5"},
                      {"DS_FINALIDADE", "5 - Complementação e/ou Restituição ST (Arts. 31-A a 31-I do Anexo XV"},
                      {"FL_MODALIDADE", "0"},
                      {"DS_MODALIDADE", "0 - Não aplicável"},
                      {"DS_DATABASE", ""},
                      {"DS_MES_APURACAO", "012024"},
                      {"DS_MES_RELV", "022024"},
                      {"DS_DISPOSITIVO", "DC - RICMS"},
                      {"NR_DISPOSITIVO", "48589"},
                      {"NR_DISPOSITIVO_ANO", "2023"}});
}

} // namespace

TEST(TelaEmpresas, CadastroPelaTelaRecusaCadaFaltaEGravaNoFechamento)
{
    // No company file exists in the fresh folder, so activation takes the first-run path.
    Tela t;
    TfPrincipal &j = *t.janela;
    PaginaEmpresasCadastro *c = t.cad();

    // First run: the message, then the registration screen.
    j.ativa();
    // Exactly one message: the first-run text, whose support address comes from the session's
    // configuration.
    ASSERT_EQ(t.interacao.mensagens().size(), 1);
    EXPECT_EQ(t.interacao.mensagens().first(), MensagemPrimeiraExecucao(t.s().config.EmailSuporte()));
    EXPECT_EQ(t.subGuias()->currentIndex(), int(PaginaEmpresas::Cadastro));
    EXPECT_EQ(j.listaEmpresas()->dica(), DicaCadastrarEmpresa);

    // Include puts the company table in insertion, which every later save attempt relies on.
    c->navegador(PaginaEmpresasCadastro::Incluir)->click();
    ASSERT_EQ(t.empresas().estado(), EstadoTabela::Insercao);

    // Returns the newest message only if the click added one, and an empty string otherwise.
    // Comparing counts makes "no refusal" show as an empty result.
    auto grava = [&] {
        const int antes = int(t.interacao.mensagens().size());
        c->navegador(PaginaEmpresasCadastro::Gravar)->click();
        return int(t.interacao.mensagens().size()) > antes ? t.interacao.mensagens().last() : QString();
    };

    // Nothing chosen: only the purpose is asked for.
    EXPECT_EQ(grava(), recusa + "Selecione primeiramente uma das opção da guia <Finalidade> de acordo com o "
                                "propósito para esta apuração");

    // Choosing the first purpose is what makes the modality options exist; the ASSERT_NE stops the
    // test before a null pointer is clicked.
    c->opcao(PaginaEmpresasCadastro::Finalidade, 0)->click();
    ASSERT_NE(c->opcao(PaginaEmpresasCadastro::Modalidade, 0), nullptr);
    c->opcao(PaginaEmpresasCadastro::Modalidade, 0)->click();
    // Choosing the modality fills the device number and its type with no typing.
    EXPECT_EQ(c->caixa("NR_DISPOSITIVO")->text(), QStringLiteral("4855"));
    EXPECT_EQ(c->cbDispositivo()->currentText(), QStringLiteral("RS - Resolução"));

    // The fault lines in the order the refusal lists them; the steps below edit this list in
    // place.
    QStringList faltas = {"Inscrição não informada!",
                          "CNPJ não informado!",
                          "Número de telefone não informado",
                          "Regime de apuração não selecionado",
                          "Nome do responsável não informado",
                          "Email não informado!",
                          "Nome empresarial não informado",
                          "Data de referência da apuração não informada",
                          "Vínculo empresarial não informado!"};
    // A lambda, so that each call joins the list as it stands at that moment; the expected text
    // ends with a newline after the last fault.
    auto esperado = [&]() -> QString { return recusa + faltas.join('\n') + '\n'; };
    EXPECT_EQ(grava(), esperado());

    // Each input put right in turn; a wrong value first where it has its own
    // message.
    struct Passo
    {
        // Label shown by SCOPED_TRACE when a step fails.
        const char *descricao;
        // The user action of this step, run against the registration widgets.
        std::function<void()> acao;
        // The fault line this step takes away from the expected refusal.
        QString falta;       // the line it removes
        QString novaFalta;   // the line that takes its place (empty: none)
    };
    // Order matters. Each step assumes the earlier ones were applied, and each wrong-value step is
    // followed by the right value, which removes the line that the wrong value put in.
    const Passo passos[] = {
        {"IE com DV errado", [&] { substitui(c->caixa("CD_IE"), "1234567890178"); },
         "Inscrição não informada!", "Inscrição inválida!"},
        {"IE válida", [&] { substitui(c->caixa("CD_IE"), ieA); }, "Inscrição inválida!", ""},
        {"CNPJ", [&] { substitui(c->caixa("CD_CNPJ"), cnpjA); }, "CNPJ não informado!", ""},
        {"telefone", [&] { substitui(c->caixa("DS_TELEFONE"), "(65) 3333-4444"); },
         "Número de telefone não informado", ""},
        {"regime", [&] { escolhe(c->cbRegime(), 0); }, "Regime de apuração não selecionado", ""},
        {"nome curto", [&] { substitui(c->caixa("NM_INFORMANTE"), "jose"); },
         "Nome do responsável não informado", "Nome do responsável: tamanho inválido"},
        {"nome", [&] { substitui(c->caixa("NM_INFORMANTE"), "jose da silva"); },
         "Nome do responsável: tamanho inválido", ""},
        {"email sem ponto", [&] { substitui(c->caixa("DS_EMAIL"), "jose@exemplo"); }, "Email não informado!",
         "Formato de email inválido (jose@exemplo)"},
        {"email", [&] { substitui(c->caixa("DS_EMAIL"), "jose@exemplo.com.br"); },
         "Formato de email inválido (jose@exemplo)", ""},
        {"empresa", [&] { substitui(c->caixa("NM_EMPRESA"), "comercial exemplo ltda"); },
         "Nome empresarial não informado", ""},
        {"data", [&] { digita(c->caixa("DS_DATABASE"), "31122023"); },
         "Data de referência da apuração não informada", ""},
        {"vínculo sem CPF", [&] { escolhe(c->cbTipoInformante(), 0); }, "Vínculo empresarial não informado!",
         "Vínculo empresarial: 1 - Sócio - CPF Inválido!"},
    };
    // For each step: apply the action, find its fault line, then drop it or replace it at the same
    // position, and compare the whole refusal.
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.descricao);
        p.acao();
        const int i = int(faltas.indexOf(p.falta));
        // Stops the test before removeAt or the index below runs with -1 when the expected line is
        // not in the list.
        ASSERT_GE(i, 0);
        // An empty novaFalta means the fault is gone; otherwise the new line keeps the old one's
        // position, as the refusal lists it.
        if (p.novaFalta.isEmpty())
            faltas.removeAt(i);
        else
            faltas[i] = p.novaFalta;
        EXPECT_EQ(grava(), esperado());
    }

    // The inputs show what the record holds.
    EXPECT_EQ(c->caixa("NM_INFORMANTE")->text(), QStringLiteral("JOSE DA SILVA"));
    // After the first link type is chosen, the document label asks for a CPF, which the last step
    // left out.
    EXPECT_EQ(c->stDocumento()->text(), QStringLiteral("Informe CPF"));
    // The eight typed digits "31122023" are held in the record as "31/12/2023".
    EXPECT_EQ(t.empresas().texto("DS_DATABASE"), QStringLiteral("31/12/2023"));

    // The last fault mended: stored.
    digita(c->caixa("CD_DOCUMENTO"), cpfA);
    // An empty result means the click added no message, so the save went through.
    EXPECT_EQ(grava(), QString());
    EXPECT_EQ(t.empresas().estado(), EstadoTabela::Navegacao);
    // The first company stored in an empty table gets ID 1.
    EXPECT_EQ(t.empresas().inteiro("ID"), 1);
    // Values stored though never typed (origin, purpose text, year) are checked along with typed
    // ones, and the name is held in upper case.
    const Valores gravados = {{"FL_ORIGEMDADOS", "1"},       {"FL_FINALIDADE", "1"},
                              {"DS_FINALIDADE", "1 - Pagamento"}, {"FL_MODALIDADE", "1"},
                              {"NM_EMPRESA", "COMERCIAL EXEMPLO LTDA"}, {"DS_REGIME", "1 - Simples Nacional"},
                              {"NR_DISPOSITIVO_ANO", "2015"},  {"CD_DOCUMENTO", cpfA}};
    for (const auto &g : gravados)
        EXPECT_EQ(t.empresas().texto(g.first), g.second) << g.first.toStdString();
    EXPECT_EQ(t.interacao.ultimoStatus(),
              QStringLiteral("Para selecionar uma empresa retorne à aba <Empresa>/<Lista empresas> e dê um "
                             "duplo clique sobre a linha desejada"));

    // Back on the list (the user's tab change): the company is listed.
    t.subGuias()->setCurrentIndex(PaginaEmpresas::Lista);
    ASSERT_EQ(t.lista()->count(), 1);
    // The line begins with the registration and then the ID padded to 9 characters, the layout
    // that IdDaLinha reads.
    EXPECT_TRUE(t.lista()->item(0)->text().startsWith(ieA + "        1  ")) << t.lista()->item(0)->text().toStdString();

    // The post wrote the company file (a crash now loses nothing); closing
    // keeps it, and the next start lists the company again.
    EXPECT_TRUE(QFile::exists(t.pasta.arquivo("Empresas.txt")));
    // Closing writes the file again and leaves a .bkp copy next to it.
    j.close();
    ASSERT_TRUE(QFile::exists(t.pasta.arquivo("Empresas.txt")));
    EXPECT_TRUE(QFile::exists(t.pasta.arquivo("Empresas.bkp")));
    // The configuration keeps the registration of the company stored last as the selected one.
    EXPECT_EQ(t.s().config.Selecionada(), ieA);
    // A new window over the same folder must find the company in the file; the listing proves it
    // read the file.
    t.abre();
    t.janela->ativa();
    ASSERT_EQ(t.lista()->count(), 1);
    EXPECT_EQ(Tela::IdDaLinha(t.lista()->item(0)->text()), 1);
}

TEST(TelaEmpresas, LinhaDaListaEDuploCliqueAbreApuracaoNaGuiaDaOrigem)
{
    Tela t;
    // Origins 1, 2 and 3 map to the three entry tabs checked in casos below.
    t.gravaEmpresas({empresaDe(1, ieA, {{"FL_ORIGEMDADOS", "1"}}), empresaDe(2, ieB, {{"FL_ORIGEMDADOS", "2"}}),
                     empresaDe(3, ieC, {{"FL_ORIGEMDADOS", "3"}}),
                     // not listed: its registration does not have 13 digits
                     empresaDe(4, "123")});
    // Reopened so the window reads the file that gravaEmpresas wrote.
    t.abre();
    TfPrincipal &j = *t.janela;
    j.ativa();
    // With companies in the file, activation shows no first-run message.
    EXPECT_TRUE(t.interacao.mensagens().isEmpty());

    // Heading and lines, in ID order (descending), in a fixed-pitch font.
    EXPECT_EQ(j.listaEmpresas()->stCabecalho()->text(),
              QStringLiteral("Inscrição           ID    Referência  Nome empresarial                                  "
                             "Regime apuração/Finalidade/Modalidade      "));
    esperaColunasAlinhadas(t.lista());
    // Three lines: ID 4 is left out by its short registration.
    ASSERT_EQ(t.lista()->count(), 3);
    // Descending ID order puts IDs 3, 2 and 1 in rows 0, 1 and 2, so row 2 is ID 1. The name is
    // padded to 50 characters before the profile.
    EXPECT_EQ(t.lista()->item(2)->text(),
              ieA + "        1    31/12/2023  " + QStringLiteral("EMPRESA 1 LTDA").leftJustified(50)
                  + "1-Simples Nacional 1-Pagamento 1-Estoque-ST");
    EXPECT_EQ(j.listaEmpresas()->dica(), DicaSelecionarEmpresa);

    // A click makes the line's record current and fills the company lines.
    t.clicaLinha(t.linhaDoId(2));
    EXPECT_EQ(t.empresas().inteiro("ID"), 2);
    EXPECT_EQ(j.stEmpresaSelecionada()->text(), "ID 2 - " + ieB + " - 1110 - EMPRESA 2 LTDA");
    EXPECT_EQ(j.PanelPerfilEmpresa()->text(),
              QStringLiteral("Forma apuração: 1 - Simples Nacional     Finalidade: 1 - Pagamento     "
                             "Modalidade: 1 - Estoque-ST     "));
    // The configuration remembers the clicked row's index, not the ID.
    EXPECT_EQ(t.s().config.PosListEmp(), t.linhaDoId(2));

    // A double click selects it and opens "Apuração" on the entry tab of
    // its data origin.
    struct Caso { int id; PaginaApuracao::SubGuia entrada; };
    const Caso casos[] = {{1, PaginaApuracao::DigitacaoDireta},
                          {2, PaginaApuracao::ImportacaoExcel},
                          {3, PaginaApuracao::ImportacaoTexto}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.id);
        QList<int> selecoes;
        // Connected again on each pass and disconnected right after the double click, so the
        // selections of one case are not counted in the next.
        QObject::connect(&j, &TfPrincipal::empresaSelecionada, &j,
                         [&selecoes](const SelecaoEmpresaTela &r) { selecoes << int(r.selecionada); });
        t.duploClique(t.linhaDoId(caso.id));
        // One emission per double click, with selecionada true.
        EXPECT_EQ(selecoes, QList<int>{1});
        QObject::disconnect(&j, &TfPrincipal::empresaSelecionada, &j, nullptr);
        EXPECT_TRUE(t.s().Empresa.Selecionada);
        EXPECT_EQ(t.s().Empresa.ID, caso.id);
        EXPECT_TRUE(j.apuracaoVisivel());
        EXPECT_EQ(j.PageControl1()->currentIndex(), int(TfPrincipal::GuiaApuracao));
        QTabWidget *apuracao = j.paginaApuracao()->PageControl3();
        // Only the entry tab that matches the origin is visible; the other two are hidden.
        for (auto g : {PaginaApuracao::DigitacaoDireta, PaginaApuracao::ImportacaoExcel,
                       PaginaApuracao::ImportacaoTexto})
            EXPECT_EQ(apuracao->isTabVisible(g), g == caso.entrada);
        EXPECT_EQ(apuracao->currentIndex(), int(caso.entrada));
        EXPECT_TRUE(j.stEmpresaSelecionada()->isVisibleTo(&j));
        EXPECT_TRUE(j.stEmpresaSelecionada()->text().startsWith(QStringLiteral("ID %1 - ").arg(caso.id)));
        EXPECT_TRUE(t.interacao.mensagens().isEmpty()) << t.interacao.mensagens().join('|').toStdString();
        // Back on the companies tab, so that the next double click starts from the list as a
        // user's would.
        j.PageControl1()->setCurrentIndex(TfPrincipal::GuiaEmpresas);
    }
    // The stock CSV path comes from the company selected last (ID 3, ieC), under Arquivos_CSV in
    // the application folder.
    EXPECT_EQ(t.s().ParametrosEstoque.ArquivoEstoque_Csv,
              t.pasta.caminho() + "/Arquivos_CSV/AE" + ieC + "_111_RS004855.2015_DR20231231.csv");
}

TEST(TelaEmpresas, TrocaDeSubGuiaValidaOuDescartaEdicaoEPedeEmpresaSelecionada)
{
    Tela t;
    t.gravaEmpresas({empresaDe(1, ieA), empresaDe(2, ieB)});
    t.abre();
    TfPrincipal &j = *t.janela;
    j.ativa();
    PaginaEmpresasCadastro *c = t.cad();

    // No line selected: the registration asks for one and goes back.
    j.defineLinhaSelecionadaEmpresas(-1);
    ASSERT_EQ(t.lista()->currentRow(), -1);
    // Asking for the registration with no row selected is refused and the tab goes back to the
    // list.
    t.subGuias()->setCurrentIndex(PaginaEmpresas::Cadastro);
    EXPECT_EQ(t.interacao.mensagens(), QStringList{"Selecione uma empresa lista como referência!"});
    EXPECT_EQ(t.subGuias()->currentIndex(), int(PaginaEmpresas::Lista));

    // Leaving the registration with an edit: invalid is dropped, valid posted.
    struct Caso { const char *telefone; QString esperado; };
    // A valid phone is posted. An invalid one is dropped, leaving the stored value, which here is
    // the value the first case's reset wrote back.
    const Caso casos[] = {{"(65) 9999-8888", "(65) 9999-8888"}, {"65 ABC", "(65) 3333-4444"}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.telefone);
        t.clicaLinha(t.linhaDoId(1));
        t.subGuias()->setCurrentIndex(PaginaEmpresas::Cadastro);
        ASSERT_EQ(t.subGuias()->currentIndex(), int(PaginaEmpresas::Cadastro));
        // Editing controls are on only while the registration tab is in front, and off again once
        // the list is back.
        EXPECT_TRUE(j.habilitarControleDbEdit());
        EXPECT_EQ(c->caixa("CD_IE")->text(), ieA);
        substitui(c->caixa("DS_TELEFONE"), QString::fromUtf8(caso.telefone));
        // Typing in a box is enough to put the table in edit state.
        ASSERT_EQ(t.empresas().estado(), EstadoTabela::Edicao);
        // Leaving the registration ends the edit either way: posted when valid, cancelled when
        // not. The table is back in navigation in both cases.
        t.subGuias()->setCurrentIndex(PaginaEmpresas::Lista);
        EXPECT_EQ(t.empresas().estado(), EstadoTabela::Navegacao);
        EXPECT_FALSE(j.habilitarControleDbEdit());
        // Repositions on ID 1 before reading, so the check reads the edited record.
        ASSERT_TRUE(t.empresas().localiza("ID", 1));
        EXPECT_EQ(t.empresas().texto("DS_TELEFONE"), caso.esperado);
        // Reset for the next case.
        if (caso.esperado != "(65) 3333-4444") {
            t.empresas().edita();
            t.empresas().defineTexto("DS_TELEFONE", "(65) 3333-4444");
            t.empresas().posta();
        }
    }
}

// A company saved in the registration shows its new line in the list at
// once (the file written, the list not rebuilt); the other lines stay.
TEST(TelaEmpresas, EmpresaGravadaAtualizaSuaLinhaNaLista)
{
    Tela t;
    t.gravaEmpresas({empresaDe(1, ieA), empresaDe(2, ieB)});
    t.abre();
    TfPrincipal &j = *t.janela;
    j.ativa();
    PaginaEmpresasCadastro *c = t.cad();
    // The row is remembered before the edit; the list is not rebuilt, so the same row must hold
    // the new text.
    const int linha = t.linhaDoId(2);
    ASSERT_GE(linha, 0);
    // Snapshot of the other company's line, to show that the save touched only the edited line.
    const QString outra = t.lista()->item(t.linhaDoId(1))->text();

    t.clicaLinha(linha);
    t.subGuias()->setCurrentIndex(PaginaEmpresas::Cadastro);
    ASSERT_EQ(t.subGuias()->currentIndex(), int(PaginaEmpresas::Cadastro));
    // Typed in lower case with accents; the list line and the file expect upper case.
    substitui(c->caixa("NM_EMPRESA"), QStringLiteral("mercearia são joão"));
    ASSERT_EQ(t.empresas().estado(), EstadoTabela::Edicao);
    c->navegador(PaginaEmpresasCadastro::Gravar)->click();
    // On failure the recorded messages are printed, since they would name the refused fields.
    ASSERT_EQ(t.empresas().estado(), EstadoTabela::Navegacao) << t.interacao.mensagens().join('|').toStdString();

    // Same layout as every list line: registration, ID padded to 9, date, name padded to 50, then
    // the profile.
    const QString esperada = ieB + "        2    31/12/2023  " + QStringLiteral("MERCEARIA SÃO JOÃO").leftJustified(50)
                             + "1-Simples Nacional 1-Pagamento 1-Estoque-ST";
    EXPECT_EQ(t.lista()->item(linha)->text(), esperada);
    // The selection stays on the edited row after the save.
    EXPECT_EQ(t.lista()->currentRow(), linha);
    EXPECT_EQ(t.lista()->item(t.linhaDoId(1))->text(), outra);
    EXPECT_EQ(j.linhasListaEmpresas().linhaSelecionada(), esperada);
    // The company file (Windows-1252, which holds these letters as Latin-1 does).
    EXPECT_TRUE(QString::fromLatin1(t.pasta.le("Empresas.txt")).contains(QStringLiteral("|MERCEARIA SÃO JOÃO|")));
}

TEST(TelaEmpresas, JanelaChavesNFeConfirmaECancela)
{
    // One character short of the 44 digits that the key message asks for.
    const QString chaveCurta = chaveA.left(43);
    struct Caso
    {
        // Case label for SCOPED_TRACE; "cancela" also chooses the cancel path inside the dialog
        // callback.
        const char *nome;
        QString restituicao, complementacao; // typed
        QList<Botao> respostas;              // to the question when all are empty
        bool confirmado;
        // The messages and questions expected, in order, from the whole case.
        QStringList mensagens, perguntas;
        // Key fields expected in the record after the window closes.
        QString restituicaoGravada, complementacaoGravada, operacoesGravada;
    };
    // Asked once per Confirm while both visible keys are empty.
    const QString pergunta = QStringLiteral("NFe não informada(s)!\n\nDeseja prosseguir sem estas informações?");
    // Each row: typed keys, queued answers, expected messages and questions, then the three stored
    // key fields.
    const Caso casos[] = {
        // Cancel after typing: the keys as they were.
        {"cancela", chaveB, "", {}, false, {}, {}, chaveA, "", chaveA},
        // A short key: the message, the window stays (closed here by Cancel).
        {"43 dígitos", chaveCurta, "", {}, false,
         {"Chave de acesso à NFe Restituição - ICMS ST: deve conter 44 dígitos!\n"}, {}, chaveA, "", chaveA},
        // Confirmed: the hidden own-operations key is erased.
        {"confirma", chaveB, chaveA, {}, true, {}, {}, chaveB, chaveA, ""},
        // All empty: No keeps the window open, Yes closes it.
        {"vazias", "", "", {Botao::Nao, Botao::Sim}, true, {}, {pergunta, pergunta}, "", "", ""},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh window and folder for each case, so every case starts from the same stored keys.
        Tela t;
        // Both the reimbursement and the own-operations keys start as chaveA; only the first of
        // these groups is visible in the window.
        t.gravaEmpresas({com(empresaFinalidade5(1), {{"NR_NF_REST", chaveA}, {"NR_NF_OP", chaveA}})});
        t.abre();
        TfPrincipal &j = *t.janela;
        j.ativa();
        t.clicaLinha(0);
        t.subGuias()->setCurrentIndex(PaginaEmpresas::Cadastro);
        PaginaEmpresasCadastro *c = t.cad();
        // State rules applied by hand; for purpose 5 they show the keys button, as the rules test
        // also expects.
        j.aplicaRegrasDeEstado();
        ASSERT_FALSE(c->btChavesNFe()->isHidden()); // key "50"
        // Answers queued before the window opens, so each question finds its answer.
        for (Botao b : caso.respostas)
            t.interacao.enfileiraResposta(b);

        TfNotasFiscaisEletronicas *nfe = c->fNotasFiscaisEletronicas();
        bool vistoAberto = false;
        // The callback runs while the keys window is open. That happens inside the button click
        // below, so all checks and clicks on the dialog take place there.
        quandoModalAparecer([&](QWidget *modal) {
            ASSERT_EQ(modal, nfe);
            EXPECT_EQ(nfe->windowTitle(), TituloJanelaChavesNFe());
            EXPECT_EQ(nfe->size(), QSize(600, 300));
            esperaColunasAlinhadas(nfe->caixa(GrupoNFe::Restituicao));
            EXPECT_FALSE(nfe->grupo(GrupoNFe::OperacoesProprias)->isVisibleTo(nfe));
            EXPECT_TRUE(nfe->grupo(GrupoNFe::Restituicao)->isVisibleTo(nfe));
            EXPECT_TRUE(nfe->grupo(GrupoNFe::Complementacao)->isVisibleTo(nfe));
            EXPECT_EQ(nfe->caixa(GrupoNFe::Restituicao)->text(), chaveA);
            // setText instead of typing: only the values reach the window.
            nfe->caixa(GrupoNFe::Restituicao)->setText(caso.restituicao);
            nfe->caixa(GrupoNFe::Complementacao)->setText(caso.complementacao);
            // The cancel case ends here: the typed keys must not reach the record.
            if (QString(caso.nome) == "cancela") {
                nfe->btCancelar()->click();
                return;
            }
            nfe->btConfirmar()->click();
            // Still visible after Confirm means Confirm was refused, by a message or by the answer
            // No.
            vistoAberto = nfe->isVisible();
            // In the empty case the first Confirm got No; a second Confirm meets the queued Yes.
            if (nfe->isVisible() && caso.respostas.size() > 1)
                nfe->btConfirmar()->click(); // asked again: Yes
            // Closes whatever window is still open, such as the one left by the short-key message.
            if (nfe->isVisible())
                nfe->btCancelar()->click();
        });
        c->btChavesNFe()->click();
        EXPECT_FALSE(nfe->isVisible());
        EXPECT_EQ(t.interacao.mensagens(), caso.mensagens);
        EXPECT_EQ(t.interacao.perguntas(), caso.perguntas);
        // The window stayed open after the first Confirm exactly when a message was shown or a
        // second answer was queued.
        EXPECT_EQ(vistoAberto, !caso.mensagens.isEmpty() || caso.respostas.size() > 1);
        EXPECT_EQ(t.empresas().texto("NR_NF_REST"), caso.restituicaoGravada);
        EXPECT_EQ(t.empresas().texto("NR_NF_PGTO"), caso.complementacaoGravada);
        // After a confirm the hidden own-operations key is empty, even though it held chaveA
        // before.
        EXPECT_EQ(t.empresas().texto("NR_NF_OP"), caso.operacoesGravada);
        // Closing it does not start the activation steps over.
        EXPECT_EQ(t.subGuias()->currentIndex(), int(PaginaEmpresas::Cadastro));
    }
}

TEST(TelaEmpresas, RegrasDeEstadoPorFinalidadeEModalidade)
{
    struct Caso
    {
        int finalidade, modalidade; // 1-based; 0 none
        // Whether each group or button is shown for this purpose and modality.
        bool data, mes, relv, nfe, periodos, ajudaData;
        // Expected width of the periods group, which differs between purposes that show it and
        // those that do not.
        int largura;
        // Expected title of the periods group; empty where the group is hidden.
        const char *titulo;
    };
    // Purpose 4 with each modality, purpose 5, and two purposes that use a reference date instead
    // of months.
    const Caso casos[] = {
        {4, 0, false, true, false, false, true, true, 370, "Períodos:"},
        {4, 1, false, true, true, true, true, true, 370, "Períodos:"},
        {4, 2, false, true, true, true, true, true, 370, "Períodos:"},
        {4, 3, false, true, false, true, true, true, 370, "Períodos:"},
        {5, 0, false, true, true, true, true, false, 370, "Períodos:"},
        {1, 4, true, false, false, false, false, false, 180, ""},
        {3, 0, true, false, false, false, false, false, 180, ""},
    };
    Tela t;
    TfPrincipal &j = *t.janela;
    j.ativa();
    // Removes the first-run message, so the check after the loop sees only what the clicks raised.
    t.interacao.limpa(); // the first-run message
    PaginaEmpresasCadastro *c = t.cad();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.finalidade << caso.modalidade);
        // Cases are 1-based and options 0-based: purpose 4 is option 3.
        c->opcao(PaginaEmpresasCadastro::Finalidade, caso.finalidade - 1)->click();
        if (caso.modalidade > 0)
            c->opcao(PaginaEmpresasCadastro::Modalidade, caso.modalidade - 1)->click();
        // The groups follow the choice only after the state rules are applied.
        j.aplicaRegrasDeEstado();
        EXPECT_EQ(!c->gbDataBase()->isHidden(), caso.data);
        EXPECT_EQ(!c->gbPeriodoApuracao()->isHidden(), caso.mes);
        EXPECT_EQ(!c->gbRelv()->isHidden(), caso.relv);
        EXPECT_EQ(!c->btChavesNFe()->isHidden(), caso.nfe);
        EXPECT_EQ(!c->gbPeriodos()->isHidden(), caso.periodos);
        EXPECT_EQ(!c->btAjudaDataBase()->isHidden(), caso.ajudaData);
        EXPECT_EQ(c->gbPeriodos()->width(), caso.largura);
        EXPECT_EQ(c->gbPeriodos()->title(), QString::fromUtf8(caso.titulo));
        // Modality tab shown for purposes 1 and 4, reasons for 4.
        QTabWidget *p = j.paginaEmpresas()->PageParametros();
        EXPECT_EQ(p->isTabVisible(PaginaEmpresas::Modalidade), caso.finalidade == 1 || caso.finalidade == 4);
        EXPECT_EQ(p->isTabVisible(PaginaEmpresas::Motivos), caso.finalidade == 4);
    }
    // None of the choices in the loop raised a message, not even modality 3 of purpose 4.
    EXPECT_TRUE(t.interacao.mensagens().isEmpty());

    // The reimbursement warning: modality 3 of purpose 4 chosen on its tab.
    c->opcao(PaginaEmpresasCadastro::Finalidade, 3)->click();
    // The modality tab is made current first. With it in front, the same choice that was silent in
    // the loop raises the warning.
    j.paginaEmpresas()->PageParametros()->setCurrentIndex(PaginaEmpresas::Modalidade);
    c->opcao(PaginaEmpresasCadastro::Modalidade, 2)->click();
    EXPECT_EQ(t.interacao.mensagens(), QStringList{TextoAvisoRessarcimento()});

    // The list hint while the tab "Empresas" is in front.
    EXPECT_EQ(t.lista()->toolTip(),
              QStringLiteral("Duplo clique na linha da empresa para abrir a tela de manutenção de dados"));
}

TEST(TelaEmpresas, EscF2EPromptsDoCadastro)
{
    Tela t;
    t.gravaEmpresas({empresaDe(1, ieA)});
    t.abre();
    TfPrincipal &j = *t.janela;
    j.ativa();
    t.clicaLinha(0);
    t.subGuias()->setCurrentIndex(PaginaEmpresas::Cadastro);
    // Focus changes below need the window really active, not just built.
    ASSERT_TRUE(ativaJanela(&j));
    PaginaEmpresasCadastro *c = t.cad();

    // Prompt and colour while an input has the focus.
    QLineEdit *cnpj = c->caixa("CD_CNPJ");
    cnpj->setFocus();
    // Waits until the box reports focus before reading the status and the colour it causes.
    ASSERT_TRUE(processaAte([&] { return cnpj->hasFocus(); }));
    EXPECT_EQ(t.interacao.ultimoStatus(), QStringLiteral("Informar o número do CNPJ"));
    // The focused box is highlighted through its style sheet; the highlight is removed once focus
    // moves away.
    EXPECT_TRUE(cnpj->styleSheet().contains("rgb(255, 255, 125)"));
    QLineEdit *mes = c->caixa("DS_DATABASE");
    mes->setFocus();
    ASSERT_TRUE(processaAte([&] { return mes->hasFocus(); }));
    EXPECT_EQ(t.interacao.ultimoStatus(), QStringLiteral("Informar Data referência da apuração (dd/mm/aaaa):"));
    EXPECT_TRUE(cnpj->styleSheet().isEmpty());

    // Enter: the next input.
    cnpj->setFocus();
    ASSERT_TRUE(processaAte([&] { return cnpj->hasFocus(); }));
    // Return moves focus away from the box instead of being kept by it.
    pressiona(cnpj, Qt::Key_Return);
    EXPECT_FALSE(cnpj->hasFocus());

    // F2: the CPF box (and its record) and the text panes are masked.
    auto *painel = new QTextEdit(j.paginaEmpresas()->paginaCadastro());
    painel->setPlainText("Relatório\nEmpresa\nNome: ABCDEFGHI\nOutra linha");
    QLineEdit *documento = c->caixa("CD_DOCUMENTO");
    // The masking finds the CPF box by its object name.
    ASSERT_EQ(documento->objectName(), QStringLiteral("dbeCPF_DOCUMENTO"));
    // Sent to whatever holds focus, as a real F2 would be.
    pressiona(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(documento->text(), QStringLiteral("5??9??2??2?"));
    EXPECT_EQ(t.empresas().texto("CD_DOCUMENTO"), QStringLiteral("5??9??2??2?"));
    // Only the text after "Nome: " is masked, every third character of it; the other lines stay
    // whole.
    EXPECT_EQ(painel->toPlainText(), QStringLiteral("Relatório\nEmpresa\nNome: AB?DE?GH?\nOutra linha"));
    // The mask changed the record as well; cancelling keeps the masked value from being stored.
    t.empresas().cancela();

    // Esc: the NCM table's filter goes, the search box is told.
    Tabela &ncm = t.s().dm.cdsTabelaNCM;
    // A filter set by hand, for Escape to remove.
    ncm.defineFiltro(Filtro::contem("DS_NCM", "x"));
    int avisos = 0;
    // Counts the teclaEsc signal that the search box is told through.
    QObject::connect(&j, &TfPrincipal::teclaEsc, &j, [&avisos] { ++avisos; });
    pressiona(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(ncm.filtrado());
    EXPECT_EQ(avisos, 1);
}

TEST(TelaEmpresas, AtivacaoConexaoVersaoPastaComEspacoEMigracao)
{
    // Connected: the indicator and the version check with the folder and site.
    {
        ServicosPrincipal servicos = ServicosPrincipal::semRede();
        QStringList versoes;
        // Connection reported as up; the version check only records the folder it was given and
        // returns 0.
        servicos.testaConexao = [](const EnderecosOnline &) { return true; };
        servicos.verificaVersao = [&versoes](const ContextoAtualizacao &c, Interacao &, const AcoesAtualizacao &) {
            versoes << c.dirCorrente;
            return 0;
        };
        Tela t(servicos);
        t.janela->ativa();
        // The version check ran once, with the application folder and its trailing slash.
        EXPECT_EQ(versoes, QStringList{t.pasta.caminho() + "/"});
        EXPECT_EQ(t.janela->painelTopo()->textoConexao(), QStringLiteral("Disponível"));
        // The internet status is polled every 30 seconds.
        EXPECT_EQ(t.janela->TimerStatusInternet()->interval(), 30000);
        EXPECT_TRUE(t.janela->TimerStatusInternet()->isActive());
    }
    // A first run from a folder with a space: the message, then the end.
    {
        PastaTemporaria pasta;
        InteracaoRoteirizada interacao;
        // The application folder has a space in its path, which activation refuses on a first run.
        const QString dir = pasta.caminho() + "/Meus Programas/App/";
        TfPrincipal j(Pastas(dir), interacao, nullptr, ServicosPrincipal::semRede());
        // Shown first, so that isVisible being false afterwards proves activation closed the
        // window.
        j.show();
        j.ativa();
        EXPECT_EQ(interacao.mensagens(), QStringList{MensagemPastaComEspacos});
        EXPECT_FALSE(j.isVisible());
        // The no-network services leave the indicator at "Não disponível".
        EXPECT_EQ(j.painelTopo()->textoConexao(), QStringLiteral("Não disponível"));
    }
    // An earlier installation's company list is copied and listed at once;
    // the company file written at close keeps its companies.
    {
        PastaTemporaria anterior;
        // Used only to write a company file in the program's own format.
        Tela fonte;
        fonte.gravaEmpresas({empresaDe(1, ieA), empresaDe(2, ieB)});
        ASSERT_TRUE(QFile::copy(fonte.pasta.arquivo("Empresas.txt"), anterior.arquivo("Empresas.txt")));
        ServicosPrincipal servicos = ServicosPrincipal::semRede();
        // The earlier installation is the folder holding the copied file; activation copies it
        // into the new folder and lists its companies.
        servicos.pastaAnterior = anterior.caminho() + "/";
        Tela t(servicos);
        t.janela->ativa();
        EXPECT_EQ(t.lista()->count(), 2);
        EXPECT_TRUE(t.interacao.mensagens().isEmpty()); // not a first run any more
        t.janela->close();
        Tela depois;
        // QFile::copy does not overwrite, so any file already at the destination is removed first.
        QFile::remove(depois.pasta.arquivo("Empresas.txt"));
        ASSERT_TRUE(QFile::copy(t.pasta.arquivo("Empresas.txt"), depois.pasta.arquivo("Empresas.txt")));
        // Reopened so that the window reads the copied file, proving that the file written at
        // close still holds both companies.
        depois.abre();
        depois.janela->ativa();
        EXPECT_EQ(depois.lista()->count(), 2);
    }
}

TEST(TelaEmpresas, MenusLocalMoxtavroLinksAjudaESobre)
{
    PastaTemporaria mox;
    // A folder without the program, given as the first answer.
    QDir().mkpath(mox.caminho() + "/sem");
    // An empty file with this name is enough for the folder to be accepted.
    QFile programa(mox.arquivo("MoxTavro.exe"));
    ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
    programa.close();

    QStringList pedidos;
    QStringList abertos;
    ServicosPrincipal servicos = ServicosPrincipal::semRede();
    QStringList respostas = {mox.caminho() + "/sem", mox.caminho()};
    // Records the value offered in each prompt and returns the queued answers in order; once they
    // run out it returns no value.
    servicos.pedeTexto = [&](const QString &, const QString &, const QString &valor) -> std::optional<QString> {
        pedidos << valor;
        if (respostas.isEmpty())
            return std::nullopt;
        return respostas.takeFirst();
    };
    // Records each link the window tries to open and reports success.
    servicos.abre = [&abertos](const QUrl &url) {
        abertos << url.toString();
        return true;
    };
    Tela t(servicos);
    TfPrincipal &j = *t.janela;

    // "Local MOXTAVRO": asked again until the folder holds the program.
    j.menus()->LocalMoxtavro1()->trigger();
    // Two prompts: the folder without the program is refused with a message, then the second
    // answer is kept.
    EXPECT_EQ(pedidos.size(), 2);
    // cleanPath removes differences such as a trailing slash between the stored path and the
    // folder.
    EXPECT_EQ(QDir::cleanPath(t.s().config.PathMOX()), QDir::cleanPath(mox.caminho()));
    EXPECT_TRUE(t.interacao.mensagens().contains(
        QStringLiteral("Programa Transmissor não encontrado no diretório informado!")));

    // Links and help without a connection.
    t.interacao.limpa();
    j.menus()->Resolucao4855()->trigger();
    j.painelTopo()->tbAjuda()->click();
    EXPECT_EQ(t.interacao.mensagens(),
              (QStringList{"Sem conexão com a internet no momento!",
                           "Não foi possível realizar o download do arquivo de ajuda!"}));
    // With no connection nothing is opened, and the menu entry stays enabled.
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_TRUE(j.menus()->Resolucao4855()->isEnabled());

    // About: its window, modal, with the same support address as the
    // first-run message (one setting).
    bool sobre = false;
    QString textoSobre;
    // Closes the About window, so that trigger returns; the cast tells whether the modal was the
    // About window.
    quandoModalAparecer([&](QWidget *modal) {
        auto *janelaSobre = qobject_cast<TfSobre *>(modal);
        sobre = janelaSobre != nullptr;
        if (janelaSobre)
            textoSobre = janelaSobre->texto()->toPlainText();
        modal->close();
    });
    j.menus()->Sobre1()->trigger();
    EXPECT_TRUE(sobre);
    const QString suporte = t.s().config.EmailSuporte();
    // Both texts take the address from config.EmailSuporte, so they cannot differ.
    EXPECT_TRUE(MensagemPrimeiraExecucao(suporte).contains(suporte));
    EXPECT_TRUE(textoSobre.endsWith(QStringLiteral("Suporte: ") + suporte)) << qPrintable(textoSobre);
}

TEST(TelaEmpresas, TelasCabemEmTelaDeNotebook)
{
    // The main window with a selected company and the registration screen
    // at 1366 x 768: every visible control inside its page, texts of the
    // inputs and options not cut. QUORVEL_CAPTURA_DIR=<pasta> also saves
    // pictures of both.
    Tela t;
    // A typed company, a purpose-5 company and one with origin 2 and a longer name, so that every
    // layout tried below has data.
    t.gravaEmpresas({empresaDe(1, ieA), empresaFinalidade5(2),
                     empresaDe(3, ieC, {{"FL_ORIGEMDADOS", "2"}, {"NM_EMPRESA", "COMERCIO DE ALIMENTOS"}})});
    QDir().mkpath(t.pasta.arquivo("Arquivos_ZIB"));
    // Test XML files compressed into .zib files under Arquivos_ZIB, so the media list has rows to
    // show.
    for (const QString &midia : {MidiaResumo, MidiaTransmitida})
        Comprimir(dadoDeTeste("view/" + QString(midia).replace(".zib", ".xml")),
                  t.pasta.arquivo("Arquivos_ZIB/" + midia));
    t.abre();
    TfPrincipal &j = *t.janela;
    // A 1366 x 768 geometry is set before activation, so every later layout has this size.
    j.setGeometry(0, 0, 1366, 768);
    int ativacoes = 0;
    // The test takes the first emission of this signal as the end of activation before it goes on.
    QObject::connect(&j, &TfPrincipal::digitacaoDiretaLimpa, &j, [&ativacoes] { ++ativacoes; });
    ASSERT_TRUE(ativaJanela(&j));
    ASSERT_TRUE(processaAte([&] { return ativacoes == 1; }));
    // Company 1 selected, then the companies tab brought back to the front.
    t.duploClique(t.linhaDoId(1));
    j.PageControl1()->setCurrentIndex(TfPrincipal::GuiaEmpresas);
    j.aplicaRegrasDeEstado();
    QCoreApplication::processEvents();
    const QString pasta = qEnvironmentVariable("QUORVEL_CAPTURA_DIR");
    if (!pasta.isEmpty())
        j.grab().save(pasta + "/principal_empresa_selecionada.png");

    // Checks that the page lies inside the window and each visible child inside the page. Buttons,
    // labels and combos must be at least as wide as their minimum size hint, so their texts are
    // not cut. Hidden widgets and separate windows are skipped.
    auto confere = [&j](QWidget *pagina) {
        const QRect area(pagina->mapTo(&j, QPoint(0, 0)), pagina->size());
        EXPECT_TRUE(j.rect().contains(area)) << pagina->objectName().toStdString();
        for (QWidget *w : pagina->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->isWindow())
                continue;
            const QRect r(w->mapTo(&j, QPoint(0, 0)), w->size());
            EXPECT_TRUE(area.contains(r)) << w->objectName().toStdString();
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w) || qobject_cast<QComboBox *>(w))
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
        }
    };
    confere(j.listaEmpresas());

    // The registration of the purpose-5 company, every group of it shown.
    t.clicaLinha(t.linhaDoId(2));
    t.subGuias()->setCurrentIndex(PaginaEmpresas::Cadastro);
    j.aplicaRegrasDeEstado();
    QCoreApplication::processEvents();
    EXPECT_TRUE(t.cad()->gbRelv()->isVisible());
    EXPECT_TRUE(t.cad()->btChavesNFe()->isVisible());
    if (!pasta.isEmpty())
        j.grab().save(pasta + "/cadastro_finalidade5.png");
    confere(t.cad());

    j.paginaEmpresas()->PageParametros()->setCurrentIndex(PaginaEmpresas::Finalidade);
    QCoreApplication::processEvents();
    confere(t.cad());
    // Company 1 with purpose 4 shows the reasons tab, whose layout is checked next.
    t.clicaLinha(t.linhaDoId(1));
    t.cad()->opcao(PaginaEmpresasCadastro::Finalidade, 3)->click();
    j.paginaEmpresas()->PageParametros()->setCurrentIndex(PaginaEmpresas::Motivos);
    j.aplicaRegrasDeEstado();
    QCoreApplication::processEvents();
    if (!pasta.isEmpty())
        j.grab().save(pasta + "/cadastro_finalidade4.png");
    confere(t.cad());

    // The NCM search of a typed company's direct entry: its notice, at the
    // bottom of the page, is on screen.
    t.subGuias()->setCurrentIndex(PaginaEmpresas::Lista);
    // Company 1 has the default origin, so the direct-entry tab is the one that opens.
    t.duploClique(t.linhaDoId(1));
    PaginaApuracao *apuracao = j.paginaApuracao();
    ASSERT_EQ(j.PageControl1()->currentIndex(), int(TfPrincipal::GuiaApuracao));
    apuracao->PageControl3()->setCurrentIndex(PaginaApuracao::DigitacaoDireta);
    apuracao->PageDigitacao()->setCurrentIndex(PaginaApuracao::TabelaNCM);
    j.aplicaRegrasDeEstado();
    QCoreApplication::processEvents();
    if (!pasta.isEmpty())
        j.grab().save(pasta + "/tabela_ncm.png");
    QLabel *aviso = apuracao->tabelaNcm()->stMensagens();
    ASSERT_TRUE(aviso->isVisible());
    const QRect tela(0, 0, 1366, 768);
    // The window kept the size it was given after all the tab changes.
    EXPECT_EQ(j.size(), tela.size());
    EXPECT_TRUE(tela.contains(QRect(aviso->mapTo(&j, QPoint(0, 0)), aviso->size())))
        << "notice at y " << aviso->mapTo(&j, QPoint(0, 0)).y() << ", window height " << j.height();
    // The visible part equals the whole label, so the page does not clip the notice.
    EXPECT_EQ(aviso->visibleRegion().boundingRect(), aviso->rect()) << "the notice is not cut by its page";
    EXPECT_GE(aviso->width(), aviso->minimumSizeHint().width());

    // The media list: the protocol number and the generation time are
    // shown whole (the columns after the first ones are reached with the
    // horizontal scroll bar).
    j.PageControl1()->setCurrentIndex(TfPrincipal::GuiaMidias);
    QCoreApplication::processEvents();
    if (!pasta.isEmpty())
        j.grab().save(pasta + "/midias.png");
    PaginaMidias *midias = j.paginaMidiasGeradas();
    QTableView *grade = midias->GradeMidias();
    ASSERT_GT(grade->model()->rowCount(), 0);
    Tabela &tabelaMidias = t.s().dm.cdsArquivosTransmissiveis;
    // For each column: keep its width, resize it to fit contents, check that the kept width was at
    // least that, then put the width back.
    for (const char *campo : {"NR_PROTOCOLO", "DT_GERACAO_XML"}) {
        // Maps the table field to the grid column; the cast takes the grid's model as a
        // ModeloTabela.
        const int coluna = static_cast<ModeloTabela *>(grade->model())
                               ->colunaDoCampo(tabelaMidias.indiceCampo(QLatin1String(campo)));
        ASSERT_GE(coluna, 0) << campo;
        const int largura = grade->columnWidth(coluna);
        grade->resizeColumnToContents(coluna); // what its texts and title need
        EXPECT_GE(largura, grade->columnWidth(coluna)) << campo;
        // The original width is restored, so the check leaves the grid as the window laid it out.
        grade->setColumnWidth(coluna, largura);

    }
    EXPECT_GT(tabelaMidias.quantidade(), 0);
}

// What the window shows after each step stays true to the data: the status
// line and the company panel follow the main tab, no working text is left
// behind, the save button tells a save made by a page change, and a
// cancelled edit gives the selected-company line its code back.
TEST(TelaEmpresas, EstadoDaJanelaAposTrocasDeGuiaGravacaoECancelamento)
{
    Tela t;
    // Company 1 has origin 2, so its selection opens the Excel import tab.
    t.gravaEmpresas({empresaDe(1, ieA, {{"FL_ORIGEMDADOS", "2"}}), empresaDe(2, ieB)});
    t.abre();
    TfPrincipal &j = *t.janela;
    j.ativa();
    t.duploClique(t.linhaDoId(1));
    ASSERT_TRUE(t.s().Empresa.Selecionada);
    const QString linhaSelecionada = j.stEmpresaSelecionada()->text();
    EXPECT_EQ(linhaSelecionada, "ID 1 - " + ieA + " - 1110 - EMPRESA 1 LTDA");

    // Media tab: its status text and no company panel; back on a working
    // tab, the panel is back and the media text is gone.
    j.PageControl1()->setCurrentIndex(TfPrincipal::GuiaMidias);
    // The status text and panel follow the tab only after the state rules run.
    j.aplicaRegrasDeEstado();
    EXPECT_EQ(t.interacao.ultimoStatus(), QStringLiteral("Lista de arquivos XML transmitidos (azul), transmissíveis (cinza)"));
    EXPECT_FALSE(j.PanelPerfilEmpresa()->isVisibleTo(&j));
    j.PageControl1()->setCurrentIndex(TfPrincipal::GuiaApuracao);
    j.aplicaRegrasDeEstado();
    // On a working tab the status line is empty; the media text does not linger.
    EXPECT_EQ(t.interacao.ultimoStatus(), QString());
    EXPECT_TRUE(j.PanelPerfilEmpresa()->isVisibleTo(&j));

    // An item typed and posted: the save button offers the save. Opening the
    // registration saves it (a page change): the button says so.
    PaginaGradeEnvio *grade = j.paginaApuracao()->gradeEnvio();
    Tabela &estoque = t.s().dm.cdsDadosEstoque;
    // The row is added with the table's events off, so no handler reacts to the test's own
    // insertion.
    estoque.defineEventosAtivos(false);
    ASSERT_TRUE(estoque.acrescenta());
    estoque.defineTexto(QStringLiteral("CD_NCM"), QStringLiteral("22030000"));
    ASSERT_TRUE(estoque.posta());
    estoque.defineEventosAtivos(true);
    // Tag 1 is what the window reads as unsaved items; the save made by the page change sets it
    // back to 0.
    estoque.defineTag(1);
    j.aplicaRegrasDeEstado();
    EXPECT_EQ(grade->btGravarDadosEstoque()->text(), QStringLiteral("Gravar em arquivo"));
    EXPECT_TRUE(grade->btGravarDadosEstoque()->isEnabled());
    j.PageControl1()->setCurrentIndex(TfPrincipal::GuiaEmpresas);
    t.clicaLinha(t.linhaDoId(1));
    t.subGuias()->setCurrentIndex(PaginaEmpresas::Cadastro);
    j.aplicaRegrasDeEstado();
    // Opening the registration was enough to store the items, with no click on the save button.
    EXPECT_EQ(estoque.tag(), 0) << "the page change saved the items";
    EXPECT_EQ(grade->btGravarDadosEstoque()->text(), QStringLiteral("Dados gravados"));
    EXPECT_FALSE(grade->btGravarDadosEstoque()->isEnabled());
    EXPECT_FALSE(t.interacao.statusMostrados().isEmpty());
    // No progress text ending in "..." is left on the status line after the save.
    EXPECT_FALSE(t.interacao.ultimoStatus().contains(QStringLiteral("..."))) << qPrintable(t.interacao.ultimoStatus());

    // Another purpose chosen, then the edit cancelled: the line shows the
    // stored record's code again.
    t.cad()->opcao(PaginaEmpresasCadastro::Finalidade, 1)->click();
    // Choosing another purpose put the company table in edit state.
    ASSERT_TRUE(t.empresas().emEdicao());
    t.empresas().cancela();
    // Lets queued events run before the selected-company line is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(j.stEmpresaSelecionada()->text(), linhaSelecionada);
}

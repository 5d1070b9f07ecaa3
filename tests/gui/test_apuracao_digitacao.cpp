/*
 * Drives the direct-typing form of the Apuração page over an AmbienteApuracao session. Each test
 * selects a company of a given purpose and modality, usually activates the page so geometry and
 * visibility are real, then works through the navigator bar, the value boxes and the NCM search
 * page. Results are read back from the stock table, the page's widgets and the messages and
 * questions recorded by the scripted interaction. Calls to a.ui.limpa() between steps keep each
 * message check to the step just run.
 */
#include "apuracao_teste.h"

#include "grade_dados.h"
#include "navegador_tabela.h"
#include "pagina_grade_envio.h"
#include "pagina_tabela_ncm.h"
#include "base/modelo_tabela.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Describes each box by its own object name and its parent's, such as
// "dbeQT_PRODMERC/gbQT_PRODMERC", so order and group can be compared in one list.
QStringList nomes(const QList<CaixaCampo *> &caixas)
{
    QStringList r;
    for (CaixaCampo *c : caixas)
        r << c->objectName() + "/" + c->parentWidget()->objectName();
    return r;
}

// Reads the memo's text colour from its palette, which is how the red and blue states of the
// reminder are told apart.
QColor corTexto(const QPlainTextEdit *memo)
{
    return memo->palette().color(QPalette::Text);
}

} // namespace

// The value boxes follow the purpose: one per visible numeric field after the
// base fields, in field order, side by side, all of the width rule.
TEST(ApuracaoDigitacao, CaixasDeValoresPorFinalidade)
{
    // campos lists the expected value boxes in field order. indicador tells whether the type
    // indicator must be visible.
    struct Caso
    {
        QString finalidade, modalidade;
        QStringList campos;
        bool indicador;
    };
    // Modality 4 adds the operation fields to the purpose 1 list. Purposes 2 and 5 have their own
    // fields and no indicator.
    const Caso casos[] = {
        {"1", "1", {"QT_PRODMERC", "VR_UNITARIO_PMPF", "VR_BC_ST", "PC_REDUCAO_BC", "PC_MVA", "ALQ_ICMS_ST", "VR_ICMS_ST"}, true},
        {"1", "4",
         {"QT_PRODMERC", "VR_UNITARIO_PMPF", "VR_BC_ST", "VR_BC_ICMS_OP", "PC_REDUCAO_BC", "PC_MVA", "ALQ_ICMS_ST",
          "ALQ_MEDIA_ICMS_OP", "VR_ICMS_ST", "VR_ICMS_OP"},
         true},
        {"2", "0", {"QT_PRODMERC", "VR_FEM", "VR_ICMS_TOTAL_RESTITUIR"}, false},
        {"5", "0",
         {"QT_PROD_ST_COMP", "QT_PROD_ST_REST", "VR_ICMS_ST_COMP", "VR_FEM_ST_COMP", "VR_ICMS_ST_REST", "VR_FEM_ST_REST"},
         false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QString(c.finalidade + c.modalidade).toStdString());
        AmbienteApuracao a;
        const bool selecionada = a.seleciona(c.finalidade, c.modalidade);
        ASSERT_TRUE(selecionada) << a.ui.mensagens().join("|").toStdString();
        // Checks run only on an active, shown page, because hidden widgets report no useful
        // position or visibility.
        ASSERT_TRUE(ativaJanela(a.pagina.get()));
        QStringList esperado;
        for (const QString &campo : c.campos)
            esperado << "dbe" + campo + "/gb" + campo;
        const QList<CaixaCampo *> caixas = a.ficha()->caixasValores();
        EXPECT_EQ(nomes(caixas), esperado);
        EXPECT_EQ(a.ficha()->DbTipoValor()->isVisible(), c.indicador);
        // The expected width comes from the class's own rule applied to the panel width and the
        // box count, so any change to the rule moves test and layout together.
        const int largura = DigitacaoDireta::larguraCaixaValor(a.ficha()->pnValores()->width(), caixas.size());
        // Starting at -1 lets the first group, at x 0 or more, pass the left-to-right check.
        int x = -1;
        for (CaixaCampo *caixa : caixas) {
            QWidget *grupo = caixa->parentWidget();
            EXPECT_EQ(grupo->width(), largura) << grupo->objectName().toStdString();
            EXPECT_GT(grupo->x(), x) << grupo->objectName().toStdString();
            x = grupo->x();
            EXPECT_TRUE(static_cast<QGroupBox *>(grupo)->title().endsWith(':'));
        }
        if (c.indicador) { // at the panel's left
            EXPECT_LT(a.ficha()->DbTipoValor()->x(), a.ficha()->gbValores()->x());
        }
    }
    // Worked values of the rule: a panel 1000 wide with 3 boxes gives 150 per box, and one 400
    // wide gives 126. Neither is a plain third of the width.
    EXPECT_EQ(DigitacaoDireta::larguraCaixaValor(1000, 3), 150);
    EXPECT_EQ(DigitacaoDireta::larguraCaixaValor(400, 3), 126);
}

// Purpose 11: typed into the boxes and posted by the navigator bar; leaving the
// NCM code fills the description; the item is counted as unsaved.
TEST(ApuracaoDigitacao, Finalidade11DigitadaEGravada)
{
    AmbienteApuracao a;
    a.seleciona("1", "1");
    ASSERT_TRUE(ativaJanela(a.pagina.get()));
    DigitacaoDireta *f = a.ficha();
    // An empty table shows "Vazio" instead of a count.
    EXPECT_EQ(f->edTotalRegistros()->text(), "Vazio");
    f->navegador()->aciona(NavegadorTabela::Incluir);
    EXPECT_EQ(a.estoque().estado(), EstadoTabela::Insercao);
    EXPECT_FALSE(f->edIdentificador()->isVisible()); // hidden while inserting

    a.preenche("CD_SPED", "P-001");
    a.preenche("TP_UNIDADE", "UN");
    a.preenche("CD_NCM", "22021000");
    // Focusing the next box is what leaves CD_NCM and runs the description lookup.
    a.entra(a.caixa("CD_EAN13")); // leaving the NCM code
    // The tab and the CR LF in the table's description are dropped, not turned into spaces.
    EXPECT_EQ(f->lbDescricaoNcm()->text(), "Águascom açúcarou aromatizadas");
    f->opcaoTipoValor(0)->click(); // 1-PMPF
    a.preenche("QT_PRODMERC", "3");
    // The decimal comma is accepted: "10,999" is stored as 10.999.
    a.preenche("VR_UNITARIO_PMPF", "10,999");
    a.preenche("ALQ_ICMS_ST", "18");
    a.preenche("VR_BC_ST", "32");
    a.preenche("VR_ICMS_ST", "5,93");
    f->navegador()->aciona(NavegadorTabela::Gravar);

    // No message means the item rules accepted the row.
    EXPECT_EQ(a.ui.mensagens(), QStringList());
    Tabela &t = a.estoque();
    ASSERT_EQ(t.estado(), EstadoTabela::Navegacao);
    ASSERT_EQ(t.quantidade(), 1);
    // The first posted row is given NR_REGISTRO 1.
    EXPECT_EQ(t.texto("NR_REGISTRO"), "1");
    EXPECT_EQ(t.texto("CD_SPED"), "P-001");
    EXPECT_EQ(t.texto("CD_NCM"), "22021000");
    EXPECT_EQ(t.texto("DS_PRODMERC"), "Águascom açúcarou aromatizadas");
    EXPECT_EQ(t.texto("TP_VALOR"), "1");
    EXPECT_DOUBLE_EQ(t.real("VR_UNITARIO_PMPF"), 10.999);
    EXPECT_DOUBLE_EQ(t.real("VR_ICMS_ST"), 5.93);
    // After the post the tag is 1, the counter reads 1, and the send grid's save button is
    // enabled.
    EXPECT_EQ(t.tag(), 1);
    EXPECT_EQ(f->edTotalRegistros()->text(), "1");
    EXPECT_TRUE(f->edIdentificador()->isVisible());
    EXPECT_EQ(f->edIdentificador()->text(), "1");
    EXPECT_TRUE(a.pagina->gradeEnvio()->btGravarDadosEstoque()->isEnabled());
}

// Purpose 14: a post the item rules refuse shows their lines and keeps what
// was typed; the corrected item posts.
TEST(ApuracaoDigitacao, Finalidade14RecusadaDepoisAceita)
{
    AmbienteApuracao a;
    a.seleciona("1", "4");
    ASSERT_TRUE(ativaJanela(a.pagina.get()));
    DigitacaoDireta *f = a.ficha();
    f->navegador()->aciona(NavegadorTabela::Incluir);
    a.preenche("CD_SPED", "P-002");
    a.preenche("TP_UNIDADE", "CX");
    a.preenche("CD_NCM", "84713012");
    f->opcaoTipoValor(0)->click();
    a.preenche("VR_UNITARIO_PMPF", "5");
    // Only the code, unit, NCM, indicator and unit value have been typed. The three missing values
    // come back as one message, one line each, named by their grid titles.
    f->navegador()->aciona(NavegadorTabela::Gravar);

    // The lines name the fields by the titles the grid shows.
    EXPECT_EQ(a.ui.mensagens(), QStringList({"Oper.PMPF - Prod.Quantidade não informada\nOper.PMPF - Vr.BC_ST não "
                                             "informado\nOper.PMPF - Vr.ICMS-ST não informado"}));
    Tabela &t = a.estoque();
    // A refused post stays in insertion and adds no row. The boxes and the indicator keep what was
    // typed.
    EXPECT_EQ(t.estado(), EstadoTabela::Insercao);
    EXPECT_EQ(t.quantidade(), 0);
    EXPECT_EQ(a.caixa("VR_UNITARIO_PMPF")->text(), "5");
    EXPECT_EQ(a.caixa("CD_SPED")->text(), "P-002");
    EXPECT_TRUE(f->opcaoTipoValor(0)->isChecked());

    a.ui.limpa();
    a.preenche("QT_PRODMERC", "1");
    a.preenche("VR_UNITARIO_PMPF", "10");
    a.preenche("VR_BC_ST", "10");
    a.preenche("VR_ICMS_ST", "1,8");
    f->navegador()->aciona(NavegadorTabela::Gravar);
    EXPECT_EQ(a.ui.mensagens(), QStringList());
    EXPECT_EQ(t.estado(), EstadoTabela::Navegacao);
    ASSERT_EQ(t.quantidade(), 1);
    // The description comes from NCM 84713012, filled when the NCM box was left in the first
    // attempt.
    EXPECT_EQ(t.texto("DS_PRODMERC"), "Máquinas portáteis de peso inferior a 3,5 kg");
    EXPECT_DOUBLE_EQ(t.real("VR_BC_ST"), 10);
}

// "1-PMPF" zeroes and locks the margin and reduction boxes; "2-MVA" frees them.
TEST(ApuracaoDigitacao, IndicadorPmpfMva)
{
    AmbienteApuracao a;
    a.seleciona("1", "1");
    ASSERT_TRUE(ativaJanela(a.pagina.get()));
    DigitacaoDireta *f = a.ficha();
    f->navegador()->aciona(NavegadorTabela::Incluir);
    CaixaCampo *mva = a.caixa("PC_MVA");
    CaixaCampo *reducao = a.caixa("PC_REDUCAO_BC");
    // Before any indicator is chosen, the margin box is locked.
    EXPECT_FALSE(mva->isEnabled()); // nothing chosen yet
    f->opcaoTipoValor(1)->click();  // 2-MVA
    EXPECT_TRUE(mva->isEnabled());
    EXPECT_TRUE(reducao->isEnabled());
    // Typed values reach the table straight away, while the row is still being inserted.
    a.preenche("PC_MVA", "40");
    a.preenche("PC_REDUCAO_BC", "10");
    EXPECT_DOUBLE_EQ(a.estoque().real("PC_MVA"), 40);

    // Choosing PMPF writes "1" to TP_VALOR, zeroes both percentages, and locks their boxes with a
    // grey C0C0C0 base.
    f->opcaoTipoValor(0)->click(); // 1-PMPF
    EXPECT_EQ(a.estoque().texto("TP_VALOR"), "1");
    EXPECT_DOUBLE_EQ(a.estoque().real("PC_MVA"), 0);
    EXPECT_DOUBLE_EQ(a.estoque().real("PC_REDUCAO_BC"), 0);
    EXPECT_FALSE(mva->isEnabled());
    EXPECT_FALSE(reducao->isEnabled());
    EXPECT_EQ(mva->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));

    // Going back to MVA unlocks the boxes but keeps the zero: the 40 typed earlier is not
    // restored.
    f->opcaoTipoValor(1)->click();
    EXPECT_TRUE(mva->isEnabled());
    EXPECT_DOUBLE_EQ(a.estoque().real("PC_MVA"), 0);
    EXPECT_NE(mva->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
}

// Entering a box shows its help (and the hint strip) on light yellow; without
// an indicator the reminder blinks red and blue; leaving empties the memo.
TEST(ApuracaoDigitacao, AjudaDicaELembrete)
{
    AmbienteApuracao a;
    a.seleciona("1", "1");
    ASSERT_TRUE(ativaJanela(a.pagina.get()));
    DigitacaoDireta *f = a.ficha();
    f->navegador()->aciona(NavegadorTabela::Incluir);
    QPlainTextEdit *memo = f->MemoAjudas();

    // Entering the first value box and then VR_BC_ST catches the reminder in its two looks: red
    // with asterisks, then blue with spaces.
    a.entra(a.caixa("QT_PRODMERC"));
    EXPECT_EQ(memo->toPlainText(), "\n\n***** Selecione um item da caixa <Indicador do Tipo> *****");
    EXPECT_EQ(corTexto(memo), QColor(Qt::red));
    // The focused box turns light yellow (FF FF 7D) and loses that colour when focus moves on.
    EXPECT_EQ(a.caixa("QT_PRODMERC")->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x7D));
    a.entra(a.caixa("VR_BC_ST"));
    EXPECT_EQ(memo->toPlainText(), "\n\n    Selecione um item da caixa <Indicador do Tipo>    ");
    EXPECT_EQ(corTexto(memo), QColor(Qt::blue));
    EXPECT_NE(a.caixa("QT_PRODMERC")->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x7D));

    f->opcaoTipoValor(0)->click();
    EXPECT_EQ(memo->toPlainText(), ""); // the click clears the memo
    a.entra(a.caixa("VR_UNITARIO_PMPF"));
    EXPECT_EQ(memo->toPlainText(),
              "\n\nInformar com o valor do PMPF correspondente (Art.4º, II, 'a' da Resolução 4.855/2015)");
    EXPECT_EQ(corTexto(memo), QColor(Qt::blue));
    EXPECT_EQ(f->stMsgHint()->text(), "Valor unitário ou PMPF");
    a.entra(a.caixa("CD_SPED"));
    EXPECT_TRUE(memo->toPlainText().startsWith("\n\nCódigo SPED: Informar com o mesmo código"));
    EXPECT_EQ(f->stMsgHint()->text(), "Código da escrituração digital - SPED");
    // Focus moves off the form, through the navigator to a checkbox on another page. Once events
    // run, the memo is empty.
    f->navegador()->setFocus();
    a.pagina->gradeEnvio()->cbExibirTitulos()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(memo->toPlainText(), "");
}

// The NCM code box: a code of fewer than 8 digits clears the description; the
// search page filters as the user types and a double click copies the code.
TEST(ApuracaoDigitacao, PesquisaNcmECopiaPorDuploClique)
{
    AmbienteApuracao a;
    a.seleciona("1", "1");
    ASSERT_TRUE(ativaJanela(a.pagina.get()));
    DigitacaoDireta *f = a.ficha();
    f->navegador()->aciona(NavegadorTabela::Incluir);
    a.preenche("CD_NCM", "22011000");
    a.entra(a.caixa("CD_SPED"));
    EXPECT_EQ(f->lbDescricaoNcm()->text(), "Águas minerais");
    a.entra(a.caixa("CD_NCM"));
    // End then Backspace removes the last digit, so 22011000 becomes the seven-digit 2201100. That
    // clears both the label and DS_PRODMERC.
    tecla(a.caixa("CD_NCM"), Qt::Key_End);
    tecla(a.caixa("CD_NCM"), Qt::Key_Backspace);
    EXPECT_EQ(a.caixa("CD_NCM")->text(), "2201100");
    EXPECT_EQ(f->lbDescricaoNcm()->text(), "");
    EXPECT_EQ(a.estoque().texto("DS_PRODMERC"), "");

    // Without the installed table file the search refuses.
    f->btPesquisarCodigo()->click();
    EXPECT_EQ(a.ui.mensagens().value(0), "A tabela de códigos NCM não foi encontrada!\n\nRecarregue o aplicativo "
                                         "para tentar recuperar esses dados.");
    // Writes the in-memory NCM rows to the installed table's path, so the second search click can
    // open the page.
    ASSERT_TRUE(GravaArquivoTabelaNcm(LinhasDaTabelaNcm(a.s->dm.cdsTabelaNCM),
                                      CaminhoTabelaNcmInstalada(a.s->pastas)));
    a.ui.limpa();
    f->btPesquisarCodigo()->click();
    EXPECT_EQ(a.ui.mensagens(), QStringList());
    // A successful search switches the digitation control to the NCM page.
    EXPECT_EQ(a.pagina->PageDigitacao()->currentIndex(), PaginaApuracao::TabelaNCM);

    PaginaTabelaNcm *ncm = a.pagina->tabelaNcm();
    Tabela &tabela = a.s->dm.cdsTabelaNCM;
    EXPECT_TRUE(ncm->GroupBox25()->title().startsWith("Digite parte de um valor da coluna "));
    // The code column chosen by a click on one of its cells.
    GradeDados *grade = ncm->gradeNCM();
    // Clicking a cell of column 0 makes the code column the one searched.
    Q_EMIT grade->clicked(grade->model()->index(0, 0));
    EXPECT_EQ(ncm->campoAtivo(), CampoNcm::Codigo);
    EXPECT_EQ(ncm->GroupBox25()->title(),
              "Digite parte de um código NCM para pesquisar na coluna selecionada (Código NCM)");
    struct Passo
    {
        QString texto;
        int linhas;
        QString mensagem;
    };
    // "8471" matches two codes. "847a" is refused with a message, and the two rows stay. "22"
    // matches 22011000 and 22021000.
    const Passo passos[] = {
        {"8471", 2, ""},
        {"847a", 2, "Informe apenas dígitos para pesquisar na coluna de Código NCM ou clique em outra coluna para "
                    "mudar o foco da pesquisa!"},
        {"22", 2, ""},
    };
    for (const Passo &p : passos) {
        a.ui.limpa();
        ncm->ButtonedEdit1()->setText(p.texto);
        EXPECT_EQ(tabela.quantidade(), p.linhas) << p.texto.toStdString();
        EXPECT_EQ(a.ui.mensagens().value(0), p.mensagem) << p.texto.toStdString();
        EXPECT_TRUE(ncm->btExibirTodosNCM()->isEnabled());
    }
    // Clicking column 1 switches the search to descriptions, where "MINERAIS" matches one row even
    // though the table's text is not in capitals.
    Q_EMIT grade->clicked(grade->model()->index(0, 1));
    EXPECT_EQ(ncm->campoAtivo(), CampoNcm::Descricao);
    ncm->ButtonedEdit1()->setText("MINERAIS");
    EXPECT_EQ(tabela.quantidade(), 1);

    // Another code already in the item: the question; Sim copies.
    a.ui.enfileiraResposta(Botao::Sim);
    // "águas" keeps both water rows. The double click on row 1 copies 22021000, as the checks
    // below show.
    ncm->ButtonedEdit1()->setText("águas");
    ASSERT_EQ(tabela.quantidade(), 2);
    Q_EMIT grade->doubleClicked(grade->model()->index(1, 1));
    // The question is built from what the item still holds: the seven-digit "2201100" and an empty
    // description.
    EXPECT_EQ(a.ui.perguntas(), QStringList({RetornaPerguntaSubstituicaoNcm("2201100", "")}));
    EXPECT_EQ(a.estoque().texto("CD_NCM"), "22021000");
    EXPECT_EQ(a.estoque().texto("DS_PRODMERC"), "Águascom açúcarou aromatizadas");
    // Copying a code returns the digitation control to the insertion form, with the new code in
    // its box.
    EXPECT_EQ(a.pagina->PageDigitacao()->currentIndex(), PaginaApuracao::FichaInclusao);
    EXPECT_EQ(a.caixa("CD_NCM")->text(), "22021000");

    // The same code again: no question. Esc empties the search.
    a.ui.limpa();
    a.pagina->PageDigitacao()->setCurrentIndex(PaginaApuracao::TabelaNCM);
    EXPECT_FALSE(tabela.filtrado()); // showing the page removes the filter
    Q_EMIT grade->clicked(grade->model()->index(0, 0));
    ncm->ButtonedEdit1()->setText("2202");
    // The double-clicked code equals the item's code, so nothing is asked.
    Q_EMIT grade->doubleClicked(grade->model()->index(0, 0));
    EXPECT_EQ(a.ui.perguntas(), QStringList());
    // Esc empties the search box. Afterwards the table is no longer filtered down below its four
    // rows.
    a.pagina->escPressionado();
    EXPECT_FALSE(tabela.filtrado() && tabela.quantidade() < 4);
    EXPECT_EQ(ncm->ButtonedEdit1()->text(), "");
}

// Titles: the grid box switches grid titles and box captions between titles
// and field names; "Caixas: Campo/Label" twice returns the captions.
TEST(ApuracaoDigitacao, TitulosDescritivosEEstruturais)
{
    AmbienteApuracao a;
    a.seleciona("1", "1");
    // This checkbox on the send grid page switches both the grid headers and the group captions,
    // and its state is kept in config.DescTitulo.
    QCheckBox *titulos = a.pagina->gradeEnvio()->cbExibirTitulos();
    ModeloTabela *modelo = a.pagina->gradeEnvio()->gradeEnvio()->modelo();
    const int coluna = modelo->colunaDoCampo(a.estoque().indiceCampo("QT_PRODMERC"));
    auto *grupo = static_cast<QGroupBox *>(a.caixa("QT_PRODMERC")->parentWidget());
    titulos->setChecked(true);
    EXPECT_EQ(modelo->headerData(coluna, Qt::Horizontal).toString(), "Prod.Quantidade");
    titulos->setChecked(false);
    EXPECT_EQ(modelo->headerData(coluna, Qt::Horizontal).toString(), "QT_PRODMERC");
    EXPECT_EQ(grupo->title(), "QT_PRODMERC:");
    EXPECT_FALSE(a.s->config.DescTitulo());
    titulos->setChecked(true);
    EXPECT_EQ(modelo->headerData(coluna, Qt::Horizontal).toString(), "Prod.Quantidade");
    EXPECT_EQ(grupo->title(), "Prod.Quantidade:");
    EXPECT_TRUE(a.s->config.DescTitulo());

    // Each call flips the captions alone, between field names and titles. Two calls bring back the
    // titles.
    a.ficha()->btCampoLabelClick();
    EXPECT_EQ(grupo->title(), "QT_PRODMERC:");
    a.ficha()->btCampoLabelClick();
    EXPECT_EQ(grupo->title(), "Prod.Quantidade:");
}

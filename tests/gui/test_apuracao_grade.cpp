/*
 * Drives the stock grid page of the apuration screen through an AmbienteApuracao fixture. Each
 * test selects parameters, seeds stock rows with acrescentaItem, switches tabs of PageControl3 and
 * clicks buttons or triggers menu actions, then checks the table, the button states and the files
 * written. Dialog answers and file names are queued beforehand with a.ui.enfileiraResposta and
 * enfileiraArquivo, and the prompts shown are read back from perguntas and mensagens. a.ui.limpa
 * clears those records between steps so each check sees only its own prompts. Modal text windows
 * are inspected by a quandoModalAparecer callback, which has to be registered before the click
 * that opens the window.
 */
#include "apuracao_teste.h"
#include "fonte_teste.h"

#include "base/modelo_tabela.h"
#include "grade_dados.h"
#include "menu_grade.h"
#include "navegador_tabela.h"
#include "pagina_grade_envio.h"
#include "pagina_importacao_excel.h"
#include "stock/planilha_leitura.h"
#include "visualiza_texto.h"

#include <QPlainTextEdit>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Items of purpose 11 that pass the item rules (and one that does not).
void acrescentaItem(AmbienteApuracao &a, const QString &sped, const QString &ncm, const QString &qt,
                    const QString &bc = "32", const QString &icms = "5,93")
{
    // Events are switched off while the row is appended, filled and posted, so no table handler
    // runs mid-fill; they are switched back on only after posta.
    Tabela &t = a.estoque();
    t.defineEventosAtivos(false);
    t.acrescenta();
    // All values are text in decimal-comma form. bc defaults to "32" and icms to "5,93";
    // GeracaoDoEnvio passes bc "31,99" to get an item the report flags as below the calculated
    // result.
    const QList<QPair<QString, QString>> valores{
        {"CD_SPED", sped},   {"CD_NCM", ncm}, {"DS_PRODMERC", "Produto " + sped}, {"TP_UNIDADE", "UN"},
        {"TP_VALOR", "1"},   {"QT_PRODMERC", qt}, {"VR_UNITARIO_PMPF", "10,999"}, {"ALQ_ICMS_ST", "18"},
        {"VR_BC_ST", bc},    {"VR_ICMS_ST", icms}, {"PC_MVA", "0"}, {"PC_REDUCAO_BC", "0"}};
    for (const auto &v : valores)
        t.defineTexto(v.first, v.second);
    // Numbering follows quantidadeTotal, so the first item gets 1, the second 2, the third 3.
    t.defineInteiro("NR_REGISTRO", t.quantidadeTotal() + 1);
    t.posta();
    t.defineEventosAtivos(true);
}

} // namespace

// Changing the stock sub-tab saves pending items; NR_REGISTRO is read-only on
// the grid page only; the grid page enables "Gerar envio"; the spreadsheet
// page starts with "Importar    " disabled.
TEST(ApuracaoGrade, TrocaDePaginas)
{
    AmbienteApuracao a;
    // Every test here requires the selection to succeed before it touches the page.
    ASSERT_TRUE(a.seleciona("1", "1"));
    acrescentaItem(a, "P1", "22011000", "3");
    // Tag 1 marks the table as holding unsaved items; leaving for the grid page must save them and
    // reset the tag to 0, which the next two checks confirm.
    a.estoque().defineTag(1);
    // Disabled beforehand, so the isEnabled check below proves that entering the grid page turns
    // it on.
    a.pagina->gradeEnvio()->btGerarXML()->setEnabled(false);
    a.pagina->PageControl3()->setCurrentIndex(PaginaApuracao::GradeEnvio);
    EXPECT_EQ(a.estoque().tag(), 0);
    EXPECT_TRUE(QFile::exists(a.s->ParametrosEstoque.ArquivoEstoque_Csv));
    const int nr = a.estoque().indiceCampo("NR_REGISTRO");
    EXPECT_TRUE(a.estoque().campo(nr).somenteLeitura);
    EXPECT_TRUE(a.pagina->gradeEnvio()->btGerarXML()->isEnabled());
    EXPECT_EQ(a.pagina->gradeEnvio()->btGerarXML()->toolTip(),
              "Ao considerar concluída a base de dados, clique para gerar o XML para envio");
    // Nothing has changed since the save done on the tab change, so the save button starts
    // disabled.
    EXPECT_FALSE(a.pagina->gradeEnvio()->btGravarDadosEstoque()->isEnabled());

    // Back on the direct-entry page, NR_REGISTRO must be editable again.
    a.pagina->PageControl3()->setCurrentIndex(PaginaApuracao::DigitacaoDireta);
    EXPECT_FALSE(a.estoque().campo(nr).somenteLeitura);
    // The Excel tab is made available before it is selected; its import button must start disabled
    // because no workbook has been chosen.
    a.pagina->mostraModoDeEntrada(PaginaApuracao::ImportacaoExcel);
    a.pagina->PageControl3()->setCurrentIndex(PaginaApuracao::ImportacaoExcel);
    EXPECT_FALSE(a.pagina->importacaoExcel()->btValidarImportar()->isEnabled());

    // "Gravar em arquivo": enabled by a change, "Dados gravados" after the save.
    a.pagina->PageControl3()->setCurrentIndex(PaginaApuracao::GradeEnvio);
    PaginaGradeEnvio *g = a.pagina->gradeEnvio();
    // An edit posted through the navigator sets the tag back to 1, which is what enables "Gravar
    // em arquivo".
    a.estoque().edita();
    a.estoque().defineTexto("CD_SPED", "P1-B");
    g->navegador()->aciona(NavegadorTabela::Gravar);
    EXPECT_EQ(a.estoque().tag(), 1);
    EXPECT_TRUE(g->btGravarDadosEstoque()->isEnabled());
    EXPECT_EQ(g->btGravarDadosEstoque()->text(), "Gravar em arquivo");
    g->btGravarDadosEstoque()->click();
    EXPECT_FALSE(g->btGravarDadosEstoque()->isEnabled());
    EXPECT_EQ(g->btGravarDadosEstoque()->text(), "Dados gravados");

    // Ctrl+Delete in the grid is refused; the navigator's delete asks.
    a.ui.limpa();
    tecla(g->gradeEnvio(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(a.ui.mensagens(), QStringList({"Exclusão não permitida por esse método!"}));
    // No answer is queued, so the confirmation gets the default No and the one item remains.
    g->navegador()->aciona(NavegadorTabela::Excluir); // default answer: No
    EXPECT_EQ(a.ui.perguntas(), QStringList({"Confirma exclusão deste registro?"}));
    EXPECT_EQ(a.estoque().quantidade(), 1);
}

// "Gerar envio" from the grid page: the confirmation, then the document and
// the media file; with an item in error, the report in the text window and
// no file.
TEST(ApuracaoGrade, GeracaoDoEnvio)
{
    AmbienteApuracao a;
    ASSERT_TRUE(a.seleciona("1", "1"));
    acrescentaItem(a, "P1", "22011000", "3");
    acrescentaItem(a, "P2", "84713012", "3");
    a.pagina->PageControl3()->setCurrentIndex(PaginaApuracao::GradeEnvio);
    PaginaGradeEnvio *g = a.pagina->gradeEnvio();
    // The path is kept so the file can be deleted later; its absence at the end then proves the
    // refused attempt wrote nothing.
    const QString zib = a.s->ParametrosEstoque.ArquivoEstoque_Zib;

    // Yes answers the question about the apuration being finished; without it nothing would be
    // generated.
    a.ui.enfileiraResposta(Botao::Sim);
    g->btGerarXML()->click();
    ASSERT_EQ(a.ui.perguntas().size(), 1);
    EXPECT_TRUE(a.ui.perguntas().at(0).startsWith("Esta apuração já se encontra como finalizada?"));
    ASSERT_FALSE(a.ui.mensagens().isEmpty());
    // On failure, all recorded messages are printed joined by "|" to show what was said instead.
    EXPECT_TRUE(a.ui.mensagens().last().startsWith("Arquivo XML gerado como AE1234567890179_111_"))
        << a.ui.mensagens().join("|").toStdString();
    EXPECT_TRUE(QFile::exists(zib));
    EXPECT_TRUE(QFile::exists(a.s->ParametrosEstoque.ArquivoEstoque_Xml));
    EXPECT_TRUE(g->btGerarXML()->isEnabled());

    // An item below the minimum: the report, nothing rewritten.
    QFile::remove(zib);
    // The BC of 31,99 is just under the 32 of the other items, which makes this item fail the
    // minimum check.
    acrescentaItem(a, "P3", "22011000", "3", "31,99");
    QStringList relatorio;
    QString titulo;
    // Runs for every modal that opens. Only the text window is inspected: its width is the larger
    // of 900 and 80 percent of the screen width, e.g. 1536 on a 1920-pixel screen. Each modal is
    // closed so the click can return.
    quandoModalAparecer([&](QWidget *w) {
        if (auto *janela = qobject_cast<TfVisualizaTexto *>(w)) {
            relatorio = janela->linhas();
            titulo = janela->windowTitle();
            const QRect tela = QGuiApplication::primaryScreen()->geometry();
            EXPECT_EQ(janela->width(), qMax(900, tela.width() * 80 / 100));
            EXPECT_FALSE(janela->btAbrirComExcel()->isVisible());
            esperaColunasAlinhadas(janela->memo());
        }
        w->close();
    });
    a.ui.limpa();
    // Yes again for the finished question; the inconsistency message then comes first.
    a.ui.enfileiraResposta(Botao::Sim);
    g->btGerarXML()->click();
    EXPECT_EQ(a.ui.mensagens().value(0), "Detectadas inconsistências que impedem a geração do arquivo XML para "
                                         "envio!\n\nClique OK para ver o relatório");
    EXPECT_TRUE(titulo.contains(" - Regime apuração: 1 - Simples Nacional | Finalidade: 1 - Pagamento | Modalidade "
                                "1 - Estoque-ST"));
    ASSERT_GE(relatorio.size(), 3);
    EXPECT_EQ(relatorio.at(1), QString(220, '-'));
    EXPECT_TRUE(relatorio.at(2).contains("(31,99) inferior ao resultado do cálculo")) << relatorio.at(2).toStdString();
    EXPECT_FALSE(QFile::exists(zib));

    // The report can be saved from the text window.
    TfVisualizaTexto *textos = a.pagina->fVisualizaTexto();
    const QString destino = a.pasta.arquivo("relatorio.txt");
    a.ui.enfileiraArquivo(destino);
    EXPECT_EQ(textos->acaoSalvar()->text(), "Salvar este conteúdo em um arquivo-texto");
    textos->acaoSalvar()->trigger();
    QStringList salvas;
    ASSERT_TRUE(LeLinhasArquivoTexto(destino, salvas));
    EXPECT_EQ(salvas.value(2), relatorio.at(2));
}

// The grid pop-up menu on the stock grid: filter, undo, count, sort toggle,
// and the CSV and spreadsheet exports (read back by the spreadsheet reader).
TEST(ApuracaoGrade, FerramentasDaGrade)
{
    AmbienteApuracao a;
    ASSERT_TRUE(a.seleciona("1", "1"));
    acrescentaItem(a, "P1", "22011000", "5");
    acrescentaItem(a, "P2", "84713012", "3");
    // Two of the three items share NCM 22011000, so the filter leaves two rows. Quantities 5, 3
    // and 4 give distinct orders when sorted.
    acrescentaItem(a, "P3", "22011000", "4");
    a.pagina->PageControl3()->setCurrentIndex(PaginaApuracao::GradeEnvio);
    GradeDados *grade = a.pagina->gradeEnvio()->gradeEnvio();
    MenuGrade *menu = a.pagina->gradeEnvio()->menuGrade();
    Tabela &t = a.estoque();
    EXPECT_FALSE(menu->DesfazerFiltro1()->isEnabled());

    // colunaDoCampo maps a field index to its grid column, because grid columns need not follow
    // field order.
    const int colNcm = grade->modelo()->colunaDoCampo(t.indiceCampo("CD_NCM"));
    grade->setCurrentIndex(grade->model()->index(0, colNcm));
    QString perguntado;
    // Replaces the value dialog. The preset value is the current cell, row 0's NCM 22011000, and
    // returning true accepts it.
    menu->pedeValor = [&](const QString &titulo, const QString &, QString &valor) {
        perguntado = titulo + "=" + valor;
        return true;
    };
    menu->Filtrar1()->trigger();
    EXPECT_EQ(perguntado, "Pesquisa de Cód.NCM=22011000");
    EXPECT_EQ(t.quantidade(), 2);
    EXPECT_FALSE(menu->Filtrar1()->isEnabled());
    EXPECT_TRUE(menu->DesfazerFiltro1()->isEnabled());
    // While filtered, the grid base turns grey (C0C0C0); the filter action stays disabled until it
    // is undone.
    EXPECT_EQ(grade->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    menu->DesfazerFiltro1()->trigger();
    EXPECT_EQ(t.quantidade(), 3);
    EXPECT_TRUE(menu->Filtrar1()->isEnabled());

    menu->Contar1()->trigger();
    EXPECT_EQ(a.ui.mensagens().value(0), "Quantidade atual de registros: 3");

    const int colQt = grade->modelo()->colunaDoCampo(t.indiceCampo("QT_PRODMERC"));
    grade->setCurrentIndex(grade->model()->index(0, colQt));
    // Sorting toggles on the current column: first ascending (P2 with 3 first), then descending
    // (P1 with 5 first).
    menu->Classificar1()->trigger();
    EXPECT_EQ(t.indiceAtual(), "QT_PRODMERC_ASC");
    EXPECT_EQ(t.registro(0).texto("CD_SPED"), "P2");
    menu->Classificar1()->trigger();
    EXPECT_EQ(t.indiceAtual(), "QT_PRODMERC_DESC");
    EXPECT_EQ(t.registro(0).texto("CD_SPED"), "P1");

    const QString csv = a.pasta.arquivo("grade");
    // The file name is queued without an extension; the export appends ".csv". The file has 4
    // lines: the header and three items.
    a.ui.enfileiraArquivo(csv);
    menu->CSVTXT1()->trigger();
    QStringList linhas;
    ASSERT_TRUE(LeLinhasArquivoTexto(csv + ".csv", linhas));
    EXPECT_EQ(linhas.size(), 4);
    EXPECT_TRUE(linhas.at(0).startsWith("Nr.Registro|Cód.SPED|Cód.NCM|"));

    const QString xlsx = a.pasta.arquivo("grade.xlsx");
    a.ui.enfileiraArquivo(xlsx);
    // The spreadsheet is read back with the sheet reader. Indices are 1-based: row 1 holds
    // headers, with Cód.SPED in column 2 after Nr.Registro. Row 2 is P1 because the descending
    // sort is still active.
    menu->Excel1()->trigger();
    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(xlsx)) << leitor.erro().toStdString();
    EXPECT_EQ(leitor.nomesPlanilhas(), QStringList({"Consulta_1"}));
    const auto planilha = leitor.lePlanilha(1);
    ASSERT_TRUE(planilha.has_value());
    EXPECT_EQ(planilha->linhas, 4);
    EXPECT_EQ(planilha->texto(1, 2), "Cód.SPED");
    EXPECT_EQ(planilha->texto(2, 2), "P1");
}

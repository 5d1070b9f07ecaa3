/*
 * Exercises the two stock import pages of the apuration screen, the CSV/TXT text page and the
 * Excel page. gravaPlanilha writes an xlsx with every column typed as text, and gravaTexto writes
 * raw UTF-8 files. itemExistente seeds one saved item, so the tests can check the prompt about
 * items already present and that a refused import leaves that item in place. Each test queues Yes
 * answers and file paths before clicking the locate button. It then compares the recorded
 * messages, the preview grid, the stock table and the files produced.
 */
#include "apuracao_teste.h"

#include "pagina_grade_envio.h"
#include "pagina_importacao_excel.h"
#include "pagina_importacao_texto.h"
#include "stock/planilha_escrita.h"
#include "visualiza_texto.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Header for purpose 2, restitution. It mixes case, pads " CD_NCM " with spaces and ends with the
// surplus OBSERVACAO column, so the import must match names regardless of case and spacing. Its 9
// columns put OBSERVACAO at index 8 and VR_ICMS_TOTAL_RESTITUIR, 23 characters long, at index 6.
const QStringList kCabecalho20{"cd_sped",     " CD_NCM ",    "CD_EAN13", "DS_PRODMERC", "TP_UNIDADE",
                               "QT_PRODMERC", "VR_ICMS_TOTAL_RESTITUIR", "VR_FEM",   "OBSERVACAO"};

// A write failure is reported with EXPECT, so the test goes on. The path is returned so a call can
// be used inline as an argument.
QString gravaPlanilha(const QString &caminho, const QStringList &cabecalho, const QList<QStringList> &linhas)
{
    ConteudoPlanilha c;
    for (const QString &t : cabecalho)
        c.colunas << ColunaPlanilha{t, TipoColunaPlanilha::Texto};
    c.linhas = linhas;
    const ResultadoGravacaoPlanilha gravada = GravaPlanilhaXlsx(caminho, c);
    EXPECT_TRUE(gravada) << gravada.erro.toStdString();
    return caminho;
}

void gravaTexto(const QString &caminho, const QString &texto)
{
    QFile f(caminho);
    // An ASSERT inside a void helper only returns from the helper; the calling test continues.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
}

// One stock item already in the table and saved.
void itemExistente(AmbienteApuracao &a)
{
    // The item is posted and then stored with GravaDadosEstoque, so it counts as already saved for
    // the selected parameters.
    Tabela &t = a.estoque();
    t.defineEventosAtivos(false);
    t.acrescenta();
    t.defineTexto("CD_SPED", "ANTIGO");
    t.defineTexto("CD_NCM", "22011000");
    t.defineTexto("QT_PRODMERC", "9");
    t.posta();
    GravaDadosEstoque(a.pagina->contexto()->ambiente());
}

} // namespace

// "Localizar o arquivo csv/txt     ": a purpose-20 file with its columns in
// another order, lower case and a surplus column is imported and the grid
// page shown; one without VR_FEM is refused and the items stay.
TEST(ApuracaoImportacao, ArquivoTexto)
{
    AmbienteApuracao a;
    // With these arguments the text-import tab is visible, as the next check requires.
    ASSERT_TRUE(a.seleciona("2", "0", "3"));
    EXPECT_TRUE(a.pagina->PageControl3()->isTabVisible(PaginaApuracao::ImportacaoTexto));
    const QString bom = a.pasta.arquivo("ESTOQUE.TXT");
    // Columns are in another order and lower case, with a surplus obs column. Each line ends with
    // a pipe and CRLF. Values use a decimal comma, so 3,25 must read back as 3.25.
    gravaTexto(bom, "obs|vr_fem|qt_prodmerc|cd_sped|cd_ncm|cd_ean13|ds_prodmerc|tp_unidade|vr_icms_total_restituir|\r\n"
                    "x|1,5|10|P1|22011000||Água|UN|3,25|\r\n"
                    "y|2|4|P2|84713012||Notebook|UN|7|\r\n");
    a.ui.enfileiraArquivo(bom);
    a.pagina->importacaoTexto()->btPesquisarArquivoCSV()->click();
    // No message at all means the import went through silently, moving to the grid page with
    // titles shown.
    EXPECT_EQ(a.ui.mensagens(), QStringList());
    ASSERT_EQ(a.estoque().quantidade(), 2);
    EXPECT_EQ(a.estoque().registro(1).texto("CD_SPED"), "P2");
    EXPECT_DOUBLE_EQ(a.estoque().registro(0).real("VR_ICMS_TOTAL_RESTITUIR"), 3.25);
    EXPECT_EQ(a.pagina->PageControl3()->currentIndex(), PaginaApuracao::GradeEnvio);
    EXPECT_TRUE(QFile::exists(a.s->ParametrosEstoque.ArquivoEstoque_Csv));
    EXPECT_TRUE(a.pagina->gradeEnvio()->cbExibirTitulos()->isChecked());

    const QString sem = a.pasta.arquivo("ESTOQUE2.TXT");
    gravaTexto(sem, "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|VR_ICMS_TOTAL_RESTITUIR|\r\n"
                    "P9|22011000||Água|UN|1|1|\r\n");
    a.ui.limpa();
    // Yes answers the question about the two items in the grid. The file is then refused for
    // lacking VR_FEM, so the count stays 2.
    a.ui.enfileiraResposta(Botao::Sim); // go on with items in the grid
    a.ui.enfileiraArquivo(sem);
    a.pagina->importacaoTexto()->btPesquisarArquivoCSV()->click();
    EXPECT_EQ(a.ui.perguntas(), QStringList({"Há 2 registros de estoque na grade de dados!\n\nDeseja continuar com "
                                             "uma nova importação, mesmo assim?"}));
    ASSERT_EQ(a.ui.mensagens().size(), 1);
    EXPECT_TRUE(a.ui.mensagens().at(0).startsWith("O arquivo selecionado <ESTOQUE2.TXT> está em desacordo"));
    EXPECT_TRUE(a.ui.mensagens().at(0).contains("VR_FEM ( Vr.FEM )"));
    EXPECT_EQ(a.estoque().quantidade(), 2);
}

// A one-worksheet workbook is imported as soon as it is located; the surplus
// column is drawn in silver and the items replace the previous ones.
TEST(ApuracaoImportacao, PlanilhaImportadaAoLocalizar)
{
    AmbienteApuracao a;
    ASSERT_TRUE(a.seleciona("2", "0", "2"));
    itemExistente(a);
    PaginaImportacaoExcel *p = a.pagina->importacaoExcel();
    const QString arquivo =
        gravaPlanilha(a.pasta.arquivo("estoque.xlsx"), kCabecalho20,
                      {{"P1", "22011000", "", "Água\nmineral", "UN", "10", "3,25", "1,5", "nota"},
                       {"P2", "84713012", "789", "Notebook", "UN", "4", "7", "2", ""}});
    // Yes answers the question about the one existing item. The import then replaces it with the
    // two sheet rows.
    a.ui.enfileiraResposta(Botao::Sim);
    a.ui.enfileiraArquivo(arquivo);
    p->btSelecionarArquivoXLS()->click();

    EXPECT_EQ(a.ui.perguntas(), QStringList({"Há 1 registros de estoque já incluídos para os parâmetros definidos!"
                                             "\n\nDeseja continuar com um nova importação, mesmo assim?"}));
    EXPECT_EQ(a.ui.mensagens(), QStringList({"Concluído!\n\nApós a conferência dos dados, clique na opção <Gerar XML "
                                             "para envio> disponível na guia <Grade>"}));
    EXPECT_EQ(p->stOrigemArquivoExcel()->text(), arquivo);
    EXPECT_EQ(p->ComboPlanilhas()->count(), 1);
    // With a single worksheet the combo is disabled and the import runs straight after locating
    // the file.
    EXPECT_FALSE(p->ComboPlanilhas()->isEnabled());
    EXPECT_EQ(p->gbPlanilhas()->title(), "Planilha do arquivo Excel: quantidade = 1");
    EXPECT_EQ(a.pagina->PageControl3()->currentIndex(), PaginaApuracao::ImportacaoExcel);
    EXPECT_FALSE(p->stConteudoPlanilhaExcel()->isVisibleTo(p));

    QAbstractItemModel *previa = p->StringGrid1()->model();
    // Three preview rows: the header and two data rows. The surplus column's data cells are drawn
    // in silver and the known columns in black.
    ASSERT_EQ(previa->rowCount(), 3);
    ASSERT_EQ(previa->columnCount(), 9);
    EXPECT_EQ(previa->index(0, 8).data().toString(), "OBSERVACAO");
    EXPECT_EQ(previa->index(1, 8).data(Qt::ForegroundRole).value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(previa->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    // Widened to 8 pixels per character of the longest text.
    EXPECT_GE(p->StringGrid1()->columnWidth(6), 8 * 23);

    Tabela &t = a.estoque();
    ASSERT_EQ(t.quantidade(), 2);
    EXPECT_EQ(t.registro(0).texto("CD_SPED"), "P1");
    // The line break inside the cell is dropped, so "Água\nmineral" is stored as "Águamineral".
    EXPECT_EQ(t.registro(0).texto("DS_PRODMERC"), "Águamineral");
    // NR_REGISTRO is renumbered from 1 for the imported rows, so the second row is "2".
    EXPECT_EQ(t.registro(1).texto("NR_REGISTRO"), "2");
    EXPECT_DOUBLE_EQ(t.registro(1).real("VR_FEM"), 2);
    QStringList linhas;
    ASSERT_TRUE(LeLinhasArquivoTexto(a.s->ParametrosEstoque.ArquivoEstoque_Csv, linhas));
    // The stored CSV has a header and the two imported items; the old item is gone.
    EXPECT_EQ(linhas.size(), 3);
    EXPECT_TRUE(QFile::exists(a.s->pastas.arquivo("TempoEstoques.bin")));
}

// Refusals: a header without VR_FEM (the yellow notice) and a cell that is
// not a number (the text window); the previous items stay in both.
TEST(ApuracaoImportacao, PlanilhaRecusada)
{
    AmbienteApuracao a;
    ASSERT_TRUE(a.seleciona("2", "0", "2"));
    itemExistente(a);
    PaginaImportacaoExcel *p = a.pagina->importacaoExcel();

    QStringList semFem = kCabecalho20;
    // removeAll matches exactly, so only the VR_FEM column goes; the row is given 8 cells to
    // match.
    semFem.removeAll("VR_FEM");
    const QString arquivo = gravaPlanilha(a.pasta.arquivo("sem_fem.xlsx"), semFem,
                                          {{"P1", "22011000", "", "Água", "UN", "10", "3,25", ""}});
    a.ui.enfileiraResposta(Botao::Sim);
    a.ui.enfileiraArquivo(arquivo);
    p->btSelecionarArquivoXLS()->click();
    // Two messages in order: the notice naming the missing column, then the failure of the import.
    ASSERT_EQ(a.ui.mensagens().size(), 2);
    EXPECT_EQ(a.ui.mensagens().at(0),
              "A planilha selecionada do arquivo <sem_fem.xlsx> está em desacordo com a formatação estabelecida no "
              "manual. As colunas abaixo são esperadas na primeira linha da planilha, para a finalidade: 2 - "
              "Restituição Estoque-ST/FEM\n\nVR_FEM ( Vr.FEM )\n\n\nVeja instruções de preparação da planilha no "
              "tópico <OBTENDO OS DADOS A PARTIR DE UMA PLANILHA DO EXCEL> da opção de ajuda");
    EXPECT_EQ(a.ui.mensagens().at(1), "Não foi possível concluir a importação devido a inconsistências encontradas!");
    EXPECT_TRUE(p->stConteudoPlanilhaExcel()->isVisibleTo(p));
    ASSERT_EQ(a.estoque().quantidade(), 1);
    EXPECT_EQ(a.estoque().texto("CD_SPED"), "ANTIGO");

    // Cells refused: the report in the text window, nothing imported, the
    // previous item back in the table.
    const QString celulas = gravaPlanilha(a.pasta.arquivo("celulas.xlsx"), kCabecalho20,
                                          {{"P1", "22011000", "", "Água", "UN", "1.234,5", "3", "1", ""},
                                           {"P2", "22011000", "", "Água", "", "abc", "3", "1", ""}});
    QStringList relatorio;
    QString titulo;
    // Captures the report and title of the text window and closes every modal so the click can
    // return.
    quandoModalAparecer([&](QWidget *w) {
        auto *janela = qobject_cast<TfVisualizaTexto *>(w);
        if (janela) {
            relatorio = janela->linhas();
            titulo = janela->windowTitle();
        }
        w->close();
    });
    a.ui.limpa();
    a.ui.enfileiraResposta(Botao::Sim);
    a.ui.enfileiraArquivo(celulas);
    p->btSelecionarArquivoXLS()->click();
    EXPECT_FALSE(p->stConteudoPlanilhaExcel()->isVisibleTo(p));
    EXPECT_TRUE(titulo.endsWith(" - Validação 1: Relação de erros ou informações faltosas detectados nos campos da "
                                "planilha Excel"));
    EXPECT_EQ(relatorio, QStringList({"Linha      2 Campo QT_PRODMERC (1.234,5) inválido (Use somente separador de "
                                      "casas decimais) ",
                                      "Linha      3 Campo TP_UNIDADE não informado(a)",
                                      "Linha      3 Campo QT_PRODMERC (abc) inválido"}));
    // This refusal shows only the report window, with no message box.
    EXPECT_EQ(a.ui.mensagens(), QStringList());
    ASSERT_EQ(a.estoque().quantidade(), 1);
    EXPECT_EQ(a.estoque().texto("CD_SPED"), "ANTIGO");
}

// "Importar    " without a file or without a worksheet.
TEST(ApuracaoImportacao, ImportarSemArquivoOuPlanilha)
{
    AmbienteApuracao a;
    ASSERT_TRUE(a.seleciona("2", "0", "2"));
    PaginaImportacaoExcel *p = a.pagina->importacaoExcel();
    // Called directly with no workbook chosen.
    p->btValidarImportarClick();
    EXPECT_EQ(a.ui.mensagens(), QStringList({"Arquivo Excel não selecionado!"}));

    const QString ods = a.pasta.arquivo("dados.ods");
    // Only the extension matters here: the .ods file is refused on its name.
    gravaTexto(ods, "x");
    a.ui.limpa();
    a.ui.enfileiraArquivo(ods);
    p->btSelecionarArquivoXLS()->click();
    // The upper-case .CSV extension is still recognised as CSV. The message directs the user to
    // set the data origin on the company screen instead.
    a.ui.enfileiraArquivo(a.pasta.arquivo("dados.CSV"));
    p->btSelecionarArquivoXLS()->click();
    EXPECT_EQ(a.ui.mensagens(),
              QStringList({"Extensão inválida de arquivo para uso desta opção!",
                           "Para importar de arquivo CSV/TXT, informe esse parâmetro de origem dos dados a partir da "
                           "tela de cadastro da empresa!"}));
    // After both refusals no workbook is loaded, so import stays disabled.
    EXPECT_FALSE(p->btValidarImportar()->isEnabled());
}

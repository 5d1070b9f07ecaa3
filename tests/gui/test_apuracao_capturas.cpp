// Pictures of the "Apuração" pages inside the main window, for review: run
// with QUORVEL_CAPTURAS=<folder> (under a real X server, such as Xvfb at
// 1366 x 768); skipped otherwise.
#include "apuracao_teste.h"

#include "navegador_tabela.h"
#include "pagina_grade_envio.h"
#include "pagina_importacao_excel.h"
#include "principal.h"
#include "stock/planilha_escrita.h"

#include <QDir>
#include <QRadioButton>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Puts an AmbienteApuracao session behind a real main window, so the pictures show the pages as
// the user sees them. The folder to write to comes from QUORVEL_CAPTURAS.
struct Captura
{
    AmbienteApuracao a;
    std::unique_ptr<TfPrincipal> janela;
    QString pasta;

    Captura(const QString &finalidade, const QString &modalidade, const QString &origem)
    {
        pasta = qEnvironmentVariable("QUORVEL_CAPTURAS");
        // The pages of the fixture, inside the main window.
        a.pagina.reset();
        // The fixture's own page is dropped before the window is created. The hooks that pointed
        // at it are replaced below by ones that capture the window's page p.
        janela = std::make_unique<TfPrincipal>(a.s->pastas, a.ui);
        PaginaApuracao *p = janela->paginaApuracao();
        p->liga(*a.s);
        a.s->conectado = true;
        GanchosEmpresas &g = a.s->ganchos;
        g.criaCaixasValores = [p] { return p->CriaCaixasDeEdicaoDeValores(); };
        g.limpaPreviaPlanilha = [p] { p->LimpaStringGrid(); };
        janela->show();
        ativaJanela(janela.get());
        // The activation steps run from the event loop; they reset the tabs.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        // The company is selected only after the event loop has run the activation steps, so their
        // tab reset cannot undo the tab and entry mode chosen below.
        EXPECT_TRUE(SelecionaEmpresaDeTeste(*a.s, empresaApuracao(finalidade, modalidade, origem)));
        a.s->defineConsiderarProcedimento(true);
        janela->mostraApuracao(true);
        // The window is told of the selection and shown the Apuração tab directly, the way the
        // main window's own selection path would show it.
        janela->defineEmpresaSelecionada(a.s->stEmpresaSelecionada);
        janela->PageControl1()->setCurrentIndex(TfPrincipal::GuiaApuracao);
        // Only origin "2" maps to the Excel import here; every other origin, including "3", shows
        // direct typing.
        p->mostraModoDeEntrada(origem == "2" ? PaginaApuracao::ImportacaoExcel : PaginaApuracao::DigitacaoDireta);
    }
    PaginaApuracao *pagina() { return janela->paginaApuracao(); }
    // Runs pending events so layout, focus colours and help text settle, then saves a grab of the
    // whole main window as nome inside the folder. A failed save only fails the expectation.
    void foto(const QString &nome)
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(janela->grab().save(QDir(pasta).filePath(nome)));
    }
};

} // namespace

// Each block builds its own Captura, so every picture starts from a fresh temporary folder and
// session.
TEST(ApuracaoCapturas, Telas)
{
    if (qEnvironmentVariableIsEmpty("QUORVEL_CAPTURAS"))
        GTEST_SKIP() << "QUORVEL_CAPTURAS não definida";
    {
        // Purpose 1, modality 1: a partly typed insert with focus left on the unit value box, so
        // that box's help and yellow base appear in the picture.
        Captura c("1", "1", "1");
        DigitacaoDireta *f = c.pagina()->fichaInclusao();
        f->navegador()->aciona(NavegadorTabela::Incluir);
        CaixaCampo *sped = f->caixa("CD_SPED");
        sped->setFocus();
        digita(sped, "PRD-000123");
        f->caixa("CD_NCM")->setFocus();
        digita(f->caixa("CD_NCM"), "22021000");
        f->caixa("TP_UNIDADE")->setFocus();
        digita(f->caixa("TP_UNIDADE"), "UN");
        f->opcaoTipoValor(0)->click();
        f->caixa("QT_PRODMERC")->setFocus();
        f->caixa("QT_PRODMERC")->selectAll();
        digita(f->caixa("QT_PRODMERC"), "12");
        f->caixa("VR_UNITARIO_PMPF")->setFocus();
        c.foto("digitacao_11.png");
    }
    {
        // Purpose 5: the insert is left with focus on the first supplement value box.
        Captura c("5", "0", "1");
        DigitacaoDireta *f = c.pagina()->fichaInclusao();
        f->navegador()->aciona(NavegadorTabela::Incluir);
        f->caixa("VR_ICMS_ST_COMP")->setFocus();
        c.foto("digitacao_50.png");
    }
    {
        // Excel origin: a 30-row sheet whose first header is lower-case and which ends in an extra
        // column. Every third row (3, 6, 9 …) carries "conferir" in that extra column; the picture
        // is taken after the import button has run.
        Captura c("2", "0", "2");
        ConteudoPlanilha conteudo;
        for (const char *t : {"cd_sped", "CD_NCM", "CD_EAN13", "DS_PRODMERC", "TP_UNIDADE", "QT_PRODMERC",
                              "VR_ICMS_TOTAL_RESTITUIR", "OBSERVACAO DO ESTOQUE"})
            conteudo.colunas << ColunaPlanilha{QString::fromUtf8(t), TipoColunaPlanilha::Texto};
        for (int i = 1; i <= 30; ++i)
            conteudo.linhas << QStringList{QStringLiteral("P%1").arg(i), "22011000", "7891234567890",
                                           "Água mineral sem gás 500 ml", "UN", QString::number(i * 3), "3,25",
                                           i % 3 ? "" : "conferir"};
        const QString arquivo = c.a.pasta.arquivo("estoque.xlsx");
        ASSERT_TRUE(GravaPlanilhaXlsx(arquivo, conteudo));
        // The queued path is the answer the file dialog opened by the button receives.
        c.a.ui.enfileiraArquivo(arquivo);
        c.pagina()->importacaoExcel()->btSelecionarArquivoXLS()->click();
        c.foto("planilha_recusada.png");
    }
    {
        Captura c("1", "1", "1");
        // The 25 rows are added with events off, so no item rule checks them. Odd rows get
        // 22011000 and even rows get 84713012.
        Tabela &t = c.a.estoque();
        t.defineEventosAtivos(false);
        for (int i = 1; i <= 25; ++i) {
            t.acrescenta();
            t.defineInteiro("NR_REGISTRO", i);
            t.defineTexto("CD_SPED", QStringLiteral("PRD-%1").arg(i, 4, 10, QLatin1Char('0')));
            t.defineTexto("CD_NCM", i % 2 ? "22011000" : "84713012");
            t.defineTexto("DS_PRODMERC", i % 2 ? "Águas minerais" : "Máquinas portáteis de peso inferior a 3,5 kg");
            t.defineTexto("TP_UNIDADE", "UN");
            t.defineTexto("TP_VALOR", "1");
            t.defineReal("QT_PRODMERC", i);
            t.defineReal("VR_UNITARIO_PMPF", 10.999);
            t.defineReal("VR_BC_ST", i * 11);
            t.defineReal("ALQ_ICMS_ST", 18);
            t.defineReal("VR_ICMS_ST", i * 1.98);
            t.posta();
        }
        // Tag 1 is the value a typed and posted item leaves behind, as the typing test checks.
        // Here it is set by hand.
        t.defineTag(1);
        c.pagina()->PageControl3()->setCurrentIndex(PaginaApuracao::GradeEnvio);
        // Refreshes the send grid page after the tab switch, so it reflects the rows and tag set
        // above.
        c.pagina()->gradeEnvio()->atualizaEstado();
        c.foto("grade_envio.png");
    }
}

// The media page: the catalogue in the grid with its colours and marks,
// marking, the registration filter, the viewer on a double click and a
// sending through the transmitter stand-in (a real process).

#include "ambiente_midias.h"
#include "aplicacao_qt.h"
#include "fonte_teste.h"
#include "base/modelo_tabela.h"
#include "gtest_qt.h"
#include "media/catalogo_midias.h"
#include "pagina_midias.h"
#include "variaveis_ambiente.h"
#include "visualiza_consulta.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// The sending test checks that MoxTavro.exe in this folder is executable, then stores the folder
// with gravaPathMOX so the page starts that process.
const QString &PastaStandIn = PastaTransmissorDeTeste;

// The stand-in's options for one test.
using OpcoesTransmissor = VariaveisAmbiente;

// Adds to AmbienteMidias a shown media page over its session, plus helpers that find, click and
// read grid cells by media name and field name.
struct PaginaDeTeste : AmbienteMidias
{
    std::unique_ptr<PaginaMidias> pagina;

    // The default three media match the quantidade of 3 that ListaAsMidiasComCoresEMarcas expects;
    // the window is sized and shown so that cells have on-screen rectangles that the pixel checks
    // can read.
    explicit PaginaDeTeste(const QStringList &midias = {MidiaResumo, MidiaFinalidade5, MidiaTransmitida})
        : AmbienteMidias(midias)
    {
        pagina = std::make_unique<PaginaMidias>(*sessao);
        pagina->resize(1300, 500);
        pagina->show();
        // entraNaGuia runs the page's entry step, and processEvents then runs pending events
        // before any test reads the grid.
        pagina->entraNaGuia();
        QApplication::processEvents();
    }

    // Goes from a field name to its index in the media table, then to the column the table model
    // shows it in, so tests never depend on column order.
    int coluna(const QString &campo)
    {
        return pagina->GradeMidias()->modeloTabela()->colunaDoCampo(midias().indiceCampo(campo));
    }
    QRect celula(const QString &midia, const QString &campo)
    {
        // Scrolling first brings the cell into the viewport, so visualRect gives a rectangle that
        // clica and fundo can use there; both work in viewport coordinates for this reason.
        GradeTabela *g = pagina->GradeMidias();
        const QModelIndex i = g->model()->index(linhaDe(midia), coluna(campo));
        g->scrollTo(i);
        return g->visualRect(i);
    }
    // A real click (press and release) in the middle of a cell.
    void clica(const QString &midia, const QString &campo)
    {
        // The events go to the viewport because the cell rectangle is relative to it; mapToGlobal
        // supplies the matching screen position.
        QWidget *alvo = pagina->GradeMidias()->viewport();
        const QPointF ponto = celula(midia, campo).center();
        QMouseEvent aperta(QEvent::MouseButtonPress, ponto, alvo->mapToGlobal(ponto), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        // The release reports NoButton as the buttons still held, since the left button has just
        // been let go.
        QMouseEvent solta(QEvent::MouseButtonRelease, ponto, alvo->mapToGlobal(ponto), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(alvo, &aperta);
        QApplication::sendEvent(alvo, &solta);
    }
    // The colour of a cell's background, taken at its right end (away from the text).
    QColor fundo(const QString &midia, const QString &campo)
    {
        const QRect r = celula(midia, campo);
        // Samples two pixels inside the cell's right edge on its middle row; a cell spanning x 100
        // to 199 is read at x 197.
        return imagemDe(pagina->GradeMidias()->viewport()).pixelColor(r.right() - 2, r.center().y());
    }
    bool temTique(const QString &midia)
    {
        const QImage imagem = imagemDe(pagina->GradeMidias()->viewport());
        const QRect r = celula(midia, QStringLiteral("FL_ENVIAR"));
        // Scans every pixel of the Enviar cell for a strongly green one. (0,128,0) counts as a
        // tick, while Prata (192,192,192) and Azul (2,91,189) do not, since both have blue of 80
        // or more.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = imagem.pixelColor(x, y);
                if (c.green() > 90 && c.red() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    }
};

// Colours are compared through name(), the #rrggbb text, so alpha plays no part.
const QColor Azul(2, 91, 189);
const QColor Prata(192, 192, 192);

} // namespace

TEST(PaginaMidias, ListaAsMidiasComCoresEMarcas)
{
    PaginaDeTeste t;
    EXPECT_EQ(t.midias().quantidade(), 3);
    EXPECT_EQ(t.pagina->stLocalizacaoArquivosXML()->text(),
              QStringLiteral("Local de origem dos arquivos gerados: ") + QDir::toNativeSeparators(t.pastas.DirZIB()))
        << "the location line names the ZIB folder";
    EXPECT_EQ(t.pagina->Lista_IE()->count(), 1);
    esperaColunasAlinhadas(t.pagina->Lista_IE());
    EXPECT_FALSE(t.pagina->btEnviar()->isEnabled());
    EXPECT_EQ(t.interacao.ultimoStatus(), QStringLiteral("Lista de arquivos XML transmitidos (azul), transmissíveis (cinza)"));

    struct Caso
    {
        QString midia;
        QString campo;
        QColor fundo;
    };
    const Caso casos[] = {
        {MidiaTransmitida, QStringLiteral("NM_EMPRESA"), Azul},
        {MidiaTransmitida, QStringLiteral("FL_TRANSMITIDO"), Azul},
        {MidiaResumo, QStringLiteral("NM_EMPRESA"), Prata},
        {MidiaResumo, QStringLiteral("FL_TRANSMITIDO"), Prata},
        {MidiaFinalidade5, QStringLiteral("DS_REGIME"), Prata},
    };
    // One failing case names its media and field, so the message shows which cell had the wrong
    // background.
    for (const Caso &c : casos)
        EXPECT_EQ(t.fundo(c.midia, c.campo).name(), c.fundo.name()) << c.midia.toStdString() << " " << c.campo.toStdString();

    // Marking by a real click on the "Enviar" cell: the tick appears and the send button is enabled.
    EXPECT_FALSE(t.temTique(MidiaResumo));
    t.clica(MidiaResumo, QStringLiteral("FL_ENVIAR"));
    // Runs the work queued by the click before the field and the pixels are read.
    QApplication::processEvents();
    EXPECT_EQ(t.campo(MidiaResumo, QStringLiteral("FL_ENVIAR")), QStringLiteral("S"));
    EXPECT_TRUE(t.temTique(MidiaResumo));
    EXPECT_TRUE(t.pagina->btEnviar()->isEnabled());

    // A second click takes the mark away again.
    t.clica(MidiaResumo, QStringLiteral("FL_ENVIAR"));
    QApplication::processEvents();
    EXPECT_EQ(t.campo(MidiaResumo, QStringLiteral("FL_ENVIAR")), QString());
    EXPECT_FALSE(t.temTique(MidiaResumo));
    EXPECT_FALSE(t.pagina->btEnviar()->isEnabled());

    // A transmitted row is not marked: the message says when it went.
    t.interacao.limpa();
    // Clicking a transmitted row yields exactly one message and leaves FL_ENVIAR empty.
    t.clica(MidiaTransmitida, QStringLiteral("FL_ENVIAR"));
    ASSERT_EQ(t.interacao.mensagens().size(), 1);
    EXPECT_TRUE(t.interacao.mensagens().first().startsWith(QStringLiteral("Arquivo já transmitido em ")))
        << t.interacao.mensagens().first().toStdString();
    EXPECT_EQ(t.campo(MidiaTransmitida, QStringLiteral("FL_ENVIAR")), QString());
}

TEST(PaginaMidias, FiltroPorInscricaoEExibirTodos)
{
    PaginaDeTeste t;
    // Calls the page's click handler directly with row and column, so no pixel geometry is
    // involved; the mark it sets is what keeps btEnviar enabled after filtering.
    t.pagina->GradeMidiasCellClick(t.linhaDe(MidiaResumo), t.coluna(QStringLiteral("FL_ENVIAR")));
    // Index 0 is the only registration in the list, as the first test checks, so the filter keeps
    // all three rows.
    t.pagina->Lista_IEClick(0);
    EXPECT_TRUE(t.midias().filtrado());
    EXPECT_EQ(t.midias().quantidade(), 3) << "every fixture belongs to the one registration";
    EXPECT_TRUE(t.pagina->btExibirTodos()->isEnabled());
    EXPECT_TRUE(t.pagina->btEnviar()->isEnabled()) << "a marked row stays visible";

    // Clearing the filter also disables btExibirTodos, since there is nothing left to undo.
    t.pagina->btExibirTodosClick();
    EXPECT_FALSE(t.midias().filtrado());
    EXPECT_FALSE(t.pagina->btExibirTodos()->isEnabled());
}

TEST(PaginaMidias, DuploCliqueAbreOVisualizadorEDesmarcaALinha)
{
    PaginaDeTeste t;
    // The row is marked first so the test can show that opening it clears the mark.
    t.pagina->GradeMidiasCellClick(t.linhaDe(MidiaResumo), t.coluna(QStringLiteral("FL_ENVIAR")));
    ASSERT_EQ(t.campo(MidiaResumo, QStringLiteral("FL_ENVIAR")), QStringLiteral("S"));

    QStringList abas;
    QString origem;
    int linhasGrade = -1;
    QString primeiraLinhaTexto;
    bool xmlSomenteLeitura = false;
    QString xml;
    // The handler is registered before the double click because the viewer is modal. It records
    // the visible tabs and contents, then clicks btFechar so the dialog returns; any other modal
    // is left open.
    quandoModalAparecer([&](QWidget *modal) {
        auto *v = qobject_cast<TfVisualizaConsulta *>(modal);
        if (!v)
            return;
        for (int i = 0; i < v->PageControl1()->count(); ++i)
            if (v->PageControl1()->isTabVisible(i))
                abas << v->PageControl1()->tabText(i);
        origem = v->stMidiaOrigem()->text();
        linhasGrade = v->GradePlanilha()->model()->rowCount();
        primeiraLinhaTexto = v->reDadosTexto()->document()->firstBlock().text();
        xmlSomenteLeitura = v->reXML()->isReadOnly();
        xml = v->reXML()->toPlainText();
        v->btFechar()->click();
    });
    t.pagina->GradeMidiasDblClick(t.linhaDe(MidiaResumo));

    EXPECT_EQ(abas, (QStringList{QStringLiteral("XML"), QStringLiteral("Texto"), QStringLiteral("Planilha")}));
    EXPECT_EQ(origem, QDir::toNativeSeparators(t.pastas.DirZIB() + QLatin1Char('/') + MidiaResumo));
    // The Planilha grid of the viewer shows 3 rows for MidiaResumo.
    EXPECT_EQ(linhasGrade, 3);
    EXPECT_EQ(primeiraLinhaTexto, QStringLiteral("VISUALIZAÇÃO SIMPLIFICADA PARA FINS DE CONFERÊNCIA"));
    EXPECT_TRUE(xmlSomenteLeitura);
    EXPECT_TRUE(xml.contains(QStringLiteral("<NomeEmpresarial><![CDATA[Comércio Ávila & Filhos Ltda]]>")))
        << "the document is shown decoded from its declared encoding";
    EXPECT_TRUE(QFileInfo::exists(t.pastas.arquivo(QStringLiteral("TempoImpress.xml"))));
    EXPECT_EQ(t.campo(MidiaResumo, QStringLiteral("FL_ENVIAR")), QString()) << "opening a row unmarks it";
    EXPECT_EQ(t.sessao->dm.cdsDadosEstoque.tag(), 0) << "viewed items are never offered for saving";
}

TEST(PaginaMidias, DuploCliqueEmMidiaApagadaAvisa)
{
    PaginaDeTeste t;
    // The file is removed from the ZIB folder before the double click, so the page must report it
    // missing and still leave the grid enabled.
    QFile::remove(t.pastas.DirZIB() + QLatin1Char('/') + MidiaResumo);
    t.interacao.limpa();
    t.pagina->GradeMidiasDblClick(t.linhaDe(MidiaResumo));
    EXPECT_EQ(t.interacao.mensagens(), QStringList{QStringLiteral("Arquivo não localizado!")});
    EXPECT_TRUE(t.pagina->GradeMidias()->isEnabled());
}

TEST(PaginaMidias, EnvioPeloTransmissorPintaALinhaDeAzulComOProtocolo)
{
    PaginaDeTeste t;
    ASSERT_TRUE(QFileInfo(PastaStandIn + QStringLiteral("MoxTavro.exe")).isExecutable())
        << "build the moxtavro target first";
    ASSERT_TRUE(t.sessao->config.gravaPathMOX(PastaStandIn));
    // The transmitter process reads these environment variables; the protocol and time given here
    // are the values later found in NR_PROTOCOLO and HR_PROTOCOLO.
    OpcoesTransmissor opcoes({{"MOXTAVRO_DATA", "05/03/2024"},
                              {"MOXTAVRO_HORA", "14:15:16"},
                              {"MOXTAVRO_PROTOCOLO", "QX0000000041"}});
    // Answers yes to the confirmation, which is recorded in perguntas and checked after the send.
    t.interacao.respondeSim(true);

    t.pagina->GradeMidiasCellClick(t.linhaDe(MidiaResumo), t.coluna(QStringLiteral("FL_ENVIAR")));
    ASSERT_TRUE(t.pagina->btEnviar()->isEnabled());
    EXPECT_EQ(t.fundo(MidiaResumo, QStringLiteral("NM_EMPRESA")).name(), Prata.name());
    t.interacao.limpa();
    t.pagina->btEnviar()->click();
    // Runs pending events so the grid is repainted before the colours and the tick are read.
    QApplication::processEvents();

    EXPECT_EQ(t.interacao.perguntas(), QStringList{QStringLiteral("Confirma transmissão dos arquivos selecionados?")});
    EXPECT_EQ(t.campo(MidiaResumo, QStringLiteral("FL_TRANSMITIDO")), QStringLiteral("Sim"));
    EXPECT_EQ(t.campo(MidiaResumo, QStringLiteral("NR_PROTOCOLO")), QStringLiteral("QX0000000041"));
    EXPECT_EQ(t.campo(MidiaResumo, QStringLiteral("HR_PROTOCOLO")), QStringLiteral("14:15:16"));
    EXPECT_NE(t.campo(MidiaResumo, QStringLiteral("FL_ENVIAR")), QStringLiteral("S")) << "sent rows are unmarked";
    EXPECT_FALSE(t.temTique(MidiaResumo));
    // MidiaFinalidade5 was never marked, so it keeps "Não" even though the send went through.
    EXPECT_EQ(t.campo(MidiaFinalidade5, QStringLiteral("FL_TRANSMITIDO")), QStringLiteral("Não"))
        << "an unmarked row is not sent";
    EXPECT_EQ(t.fundo(MidiaResumo, QStringLiteral("NM_EMPRESA")).name(), Azul.name());
    EXPECT_FALSE(t.pagina->btEnviar()->isEnabled()) << "no marked row is left";
}

TEST(PaginaMidias, AnulacaoSoAbreParaLinhaQueNaoEAnulacao)
{
    PaginaDeTeste t;
    // A cancellation request not yet transmitted is refused with its message.
    Tabela &m = t.midias();
    // The edit goes through vaiParaLinha, edita, defineTexto and posta in that order; posta
    // commits the new DS_TIPO to the table the page shows.
    ASSERT_TRUE(m.vaiParaLinha(t.linhaDe(MidiaFinalidade5)));
    ASSERT_TRUE(m.edita());
    m.defineTexto(QStringLiteral("DS_TIPO"), TipoAnulacao);
    ASSERT_TRUE(m.posta());
    // btAnularEnviosClick acts on the grid's current row, so that row is selected before the
    // click.
    t.pagina->GradeMidias()->setCurrentIndex(
        t.pagina->GradeMidias()->model()->index(t.linhaDe(MidiaFinalidade5), 0));
    t.interacao.limpa();
    t.pagina->btAnularEnviosClick();
    EXPECT_EQ(t.interacao.mensagens(),
              QStringList{QStringLiteral("Esta linha já corresponde a um pedido de anulação gerada!\n\nPara efetivar "
                                         "esta notificação ao Fisco é necessário transmitir o arquivo.")});
}

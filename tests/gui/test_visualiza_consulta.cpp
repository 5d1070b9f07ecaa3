// The media viewer window and the protocol report written from it as a PDF
// file (read back with pdftotext).

#include "ambiente_midias.h"
#include "aplicacao_qt.h"
#include "fonte_teste.h"
#include "gtest_qt.h"
#include "relatorio_saida.h"
#include "visualiza_consulta.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Fixture: the media environment built with an empty list, plus one viewer window bound to its
// session. The window outlives each `carrega`, so a test can load twice into the same window.
struct VisualizadorDeTeste : AmbienteMidias
{
    std::unique_ptr<TfVisualizaConsulta> janela;

    VisualizadorDeTeste() : AmbienteMidias(QStringList()) { janela = std::make_unique<TfVisualizaConsulta>(*sessao); }

    // Loads a fixture the way the media page hands it over (decompressed
    // into TempoImpress.xml) and shows the window without a modal loop.
    bool carrega(const QString &midia)
    {
        // Example: "x.zib" is looked up as the fixture "view/x.xml". Every ".zib" in the name is
        // replaced.
        const QString xml = QString(midia).replace(QLatin1String(".zib"), QLatin1String(".xml"));
        const QString documento = pastas.arquivo(QStringLiteral("TempoImpress.xml"));
        // QFile::copy does not overwrite an existing file, so the previous document is removed
        // first.
        QFile::remove(documento);
        QFile::copy(dadoDeTeste(QStringLiteral("view/") + xml), documento);
        // The window gets the media's path inside the ZIB folder and reads the decompressed copy.
        const bool ok = janela->carrega(pastas.DirZIB() + QLatin1Char('/') + midia, documento);
        janela->show();
        // Events queued by showing the window are handled before the test inspects it.
        QApplication::processEvents();
        return ok;
    }
};

// Runs pdftotext with layout kept, writing to standard output ("-"). If pdftotext cannot start or
// does not finish within 60 s, a marker text is returned, so the `contains` checks fail and show
// it.
QString textoDoPdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("<pdftotext não terminou>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The window opens on the text tab, and the grid has 3 rows. Choosing the structural title pattern
// leaves the open grid's headers as they are. After accept and a reload, column 0 is titled with
// the dataset's first field name.
TEST(VisualizaConsulta, MostraAsTresAbasEOsTitulosPedidos)
{
    VisualizadorDeTeste t;
    ASSERT_TRUE(t.carrega(MidiaResumo));
    TfVisualizaConsulta &v = *t.janela;
    EXPECT_TRUE(v.PageControl1()->isTabVisible(TfVisualizaConsulta::AbaTexto));
    EXPECT_TRUE(v.PageControl1()->isTabVisible(TfVisualizaConsulta::AbaPlanilha));
    EXPECT_EQ(v.PageControl1()->currentIndex(), int(TfVisualizaConsulta::AbaTexto));
    esperaColunasAlinhadas(v.reDadosTexto());
    EXPECT_TRUE(v.reDadosTexto()->isReadOnly());
    EXPECT_FALSE(v.aviso(TfVisualizaConsulta::AbaTexto)->isVisible()) << "three items are not a large file";
    EXPECT_EQ(v.GradePlanilha()->model()->rowCount(), 3);
    EXPECT_EQ(v.msgPanel()->text(), t.interacao.ultimoStatus());

    // The title pattern takes effect at the next load: field names as titles.
    const auto tituloColuna0 = [&] { return v.GradePlanilha()->model()->headerData(0, Qt::Horizontal).toString(); };
    const QString descritivo = tituloColuna0();
    v.opcaoEstrutural()->click();
    EXPECT_EQ(tituloColuna0(), descritivo);
    v.accept();
    ASSERT_TRUE(t.carrega(MidiaResumo));
    EXPECT_EQ(tituloColuna0(), t.sessao->dm.cdsDadosEstoque.campo(0).nome);
    EXPECT_NE(descritivo, tituloColuna0());
}

TEST(VisualizaConsulta, GradeRecusaDeleteEFiltraPelaColunaAtual)
{
    VisualizadorDeTeste t;
    ASSERT_TRUE(t.carrega(MidiaResumo));
    TfVisualizaConsulta &v = *t.janela;
    GradeTabela *g = v.GradePlanilha();
    g->setCurrentIndex(g->model()->index(0, 0));
    t.interacao.limpa();
    // Delete is sent once plain and once with Ctrl. Both must be refused, giving two identical
    // messages and no row removed.
    for (const Qt::KeyboardModifiers mod : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Delete, mod);
        QApplication::sendEvent(g, &tecla);
    }
    EXPECT_EQ(t.interacao.mensagens(), QStringList(2, QStringLiteral("Exclusão não permitida por esse método!")));
    EXPECT_EQ(g->model()->rowCount(), 3);

    // "&Filtrar" on the current column with the first row's value.
    v.definePedeValorFiltro([](const QString &, const QString &, QString &) { return true; });
    v.Filtrar1()->trigger();
    EXPECT_TRUE(t.sessao->dm.cdsDadosEstoque.filtrado());
    EXPECT_FALSE(v.Filtrar1()->isEnabled());
    EXPECT_TRUE(v.DesativarFiltro1()->isEnabled());
    v.DesativarFiltro1()->trigger();
    EXPECT_FALSE(t.sessao->dm.cdsDadosEstoque.filtrado());
    EXPECT_EQ(g->model()->rowCount(), 3);
}

TEST(VisualizaConsulta, ExportarCsvAcrescentaAExtensao)
{
    VisualizadorDeTeste t;
    ASSERT_TRUE(t.carrega(MidiaResumo));
    // The chosen name has no extension; the export appends ".csv". The 4 CRLF line ends are the
    // title line and three items.
    t.interacao.enfileiraArquivo(t.pasta.arquivo(QStringLiteral("dados")));
    t.janela->ExportarCsvClick();
    const QByteArray csv = t.pasta.le(QStringLiteral("dados.csv"));
    EXPECT_EQ(csv.count("\r\n"), 4) << "title line and three items";
}

// For each media, the print button opens the options window, and the callback picks file output,
// names the file without extension, and accepts. The PDF read back must hold the expected texts
// and lack the absent ones.
TEST(VisualizaConsulta, RelatorioGravadoEmPdfPelaJanelaDeOpcoes)
{
    struct Caso
    {
        QString midia;
        QStringList esperado;
        QStringList ausente;
    };
    const Caso casos[] = {
        {MidiaResumo,
         {QStringLiteral("RESUMO - APURAÇÃO DE ESTOQUE, RESTITUIÇÕES E COMPLEMENTAÇÕES - TAVRO/QX - Página 1"),
          QStringLiteral("Arquivo não transmitido (Envio facultativo para este regime de apuração)"),
          QStringLiteral("Data de geração deste RESUMO")},
         {QStringLiteral("Autenticação protocolo")}},
        {MidiaTransmitida,
         {QStringLiteral("PROTOCOLO-RESUMO DA TRANSMISSÃO DE DADOS À TAVRO/QX - Página 1"),
          QStringLiteral("Número protocolo"), QStringLiteral("202400012345"),
          QStringLiteral("Autenticação protocolo")},
         {QStringLiteral("Arquivo não transmitido")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.midia.toStdString());
        VisualizadorDeTeste t;
        ASSERT_TRUE(t.carrega(c.midia));
        const QString pdf = t.pasta.arquivo(QStringLiteral("protocolo"));
        QString titulo;
        quandoModalAparecer([&](QWidget *modal) {
            // Any modal other than the options window is closed, so no other dialog can hold up
            // the print.
            auto *opcoes = qobject_cast<TfOpcoesSaida *>(modal);
            if (!opcoes) {
                modal->close();
                return;
            }
            titulo = opcoes->windowTitle();
            opcoes->opcaoArquivo()->click();
            opcoes->defineArquivo(pdf);
            opcoes->accept();
        });
        t.janela->tbImprimir()->click();
        EXPECT_EQ(titulo, QStringLiteral("Opções de saída"));
        const QString texto = textoDoPdf(pdf + QStringLiteral(".pdf"));
        for (const QString &e : c.esperado)
            EXPECT_TRUE(texto.contains(e)) << e.toStdString() << "\n---\n" << texto.toStdString();
        for (const QString &a : c.ausente)
            EXPECT_FALSE(texto.contains(a)) << a.toStdString();
        // After a successful print the status panel must be empty.
        EXPECT_EQ(t.interacao.ultimoStatus(), QString()) << "the status panel is cleared at the end";
    }
}

// Closing the options window counts as cancelling: no PDF file and no message.
TEST(VisualizaConsulta, RelatorioCanceladoNaJanelaDeOpcoesNaoGravaNada)
{
    VisualizadorDeTeste t;
    ASSERT_TRUE(t.carrega(MidiaResumo));
    quandoModalAparecer([](QWidget *modal) { modal->close(); });
    t.janela->tbImprimir()->click();
    EXPECT_TRUE(QDir(t.pasta.caminho()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    EXPECT_TRUE(t.interacao.mensagens().isEmpty());
}

// An XML document that is never closed is refused, with exactly one message.
TEST(VisualizaConsulta, DocumentoMalFormadoNaoAbre)
{
    VisualizadorDeTeste t;
    const QString documento = t.pasta.escreve(QStringLiteral("TempoImpress.xml"), "<arquivo><dados>");
    EXPECT_FALSE(t.janela->carrega(t.pastas.DirZIB() + QStringLiteral("/x.zib"), documento));
    EXPECT_EQ(t.interacao.mensagens().size(), 1) << "the parser's message";
}

/*
 * Sends one protocol report page to the output the user picks. ExecutaRelatorioComSaida gives
 * ExecutaRelatorioProtocolo a callback. With the finished page in hand, that callback shows
 * TfOpcoesSaida and then writes a PDF, opens a print dialog and paints on the chosen printer, or
 * shows a maximized preview whose toolbar gains a PDF save action. The preview and the printer
 * both paint through ImprimeDescricaoPagina, which reports page 1 on the status first. Paths read
 * back from the dialog or from the preview's save action pass through comExtensaoPdf, so they end
 * in .pdf.
 */
#include "relatorio_saida.h"

#include "base/interacao.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Trims the path and appends .pdf unless the suffix already is pdf in any case. For example, " rel
// " gives "rel.pdf", "rel.PDF" stays as it is and "rel.txt" becomes "rel.txt.pdf". An empty or
// blank path stays empty, and callers read that as no file chosen.
QString comExtensaoPdf(QString caminho)
{
    caminho = caminho.trimmed();
    if (!caminho.isEmpty() && QFileInfo(caminho).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        caminho += QStringLiteral(".pdf");
    return caminho;
}

// Fills the %p placeholder on a copy of FormatoStatusPagina; for page 1, "%p" becomes "1".
QString statusPagina(int pagina)
{
    return QString(FormatoStatusPagina).replace(QLatin1String("%p"), QString::number(pagina));
}

// Setup shared by the preview and the printer paths: the job title, the page's own size and
// portrait orientation. setFullPage(false) makes painting coordinates start at the printable area,
// not at the paper edge.
void preparaImpressora(QPrinter &impressora, const DescricaoPagina &pagina)
{
    impressora.setDocName(TituloTrabalhoImpressao);
    impressora.setPageSize(pagina.tamanho);
    impressora.setPageOrientation(QPageLayout::Portrait);
    impressora.setFullPage(false);
}

} // namespace

// --- "Opções de saída" ---------------------------------------------------------

TfOpcoesSaida::TfOpcoesSaida(QWidget *pai)
    : QDialog(pai)
{
    // This object name is what SondaTeste reports as the window's name.
    setObjectName(QStringLiteral("fOpcoesSaida"));
    setWindowTitle(TituloOpcoesSaida);
    auto *coluna = new QVBoxLayout(this);

    auto *grupo = new QGroupBox(QStringLiteral("Saída do relatório"), this);
    auto *opcoes = new QVBoxLayout(grupo);
    m_previa = new QRadioButton(QStringLiteral("Pré-visualização"), grupo);
    m_impressora = new QRadioButton(QStringLiteral("Impressora"), grupo);
    m_arquivo = new QRadioButton(QStringLiteral("Arquivo"), grupo);
    opcoes->addWidget(m_previa);
    opcoes->addWidget(m_impressora);
    opcoes->addWidget(m_arquivo);
    coluna->addWidget(grupo);

    // The file controls are enabled only while the Arquivo option is checked (see atualiza).
    auto *gbArquivo = new QGroupBox(QStringLiteral("Arquivo"), this);
    auto *form = new QFormLayout(gbArquivo);
    m_formato = new QComboBox(gbArquivo);
    // Only PDF is offered; the item data holds its filter pattern.
    m_formato->addItem(QStringLiteral("Adobe Acrobat (PDF)"), QStringLiteral("*.pdf"));
    form->addRow(QStringLiteral("Formato:"), m_formato);
    auto *linha = new QHBoxLayout;
    m_nome = new QLineEdit(gbArquivo);
    m_nome->setMinimumWidth(320);
    m_procurar = new QToolButton(gbArquivo);
    m_procurar->setText(QStringLiteral("..."));
    linha->addWidget(m_nome, 1);
    linha->addWidget(m_procurar);
    form->addRow(QStringLiteral("Nome:"), linha);
    coluna->addWidget(gbArquivo);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    coluna->addWidget(botoes);

    // Goes to the overridden accept, so a file destination without a name is caught before the
    // dialog closes.
    connect(botoes, &QDialogButtonBox::accepted, this, &TfOpcoesSaida::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // toggled fires both for the button turned off and for the one turned on, so the file controls
    // follow every change of destination.
    for (QRadioButton *r : {m_previa, m_impressora, m_arquivo})
        connect(r, &QRadioButton::toggled, this, &TfOpcoesSaida::atualiza);
    // Browsing starts from the typed name. A cancelled dialog returns empty and leaves the field
    // untouched; otherwise the choice is shown with native separators and with .pdf ensured.
    connect(m_procurar, &QToolButton::clicked, this, [this] {
        const QString escolhido = QFileDialog::getSaveFileName(this, TituloOpcoesSaida, m_nome->text(),
                                                               FiltroArquivoPdf);
        if (!escolhido.isEmpty())
            m_nome->setText(QDir::toNativeSeparators(comExtensaoPdf(escolhido)));
    });
    // Preview is the default destination, so the file controls start disabled.
    m_previa->setChecked(true);
    atualiza();
}

void TfOpcoesSaida::atualiza()
{
    const bool arquivo = m_arquivo->isChecked();
    m_formato->setEnabled(arquivo);
    m_nome->setEnabled(arquivo);
    m_procurar->setEnabled(arquivo);
}

// Impressora is tested before Arquivo, and preview is the fallback when neither is checked.
DestinoRelatorio TfOpcoesSaida::destino() const
{
    if (m_impressora->isChecked())
        return DestinoRelatorio::Impressora;
    if (m_arquivo->isChecked())
        return DestinoRelatorio::Arquivo;
    return DestinoRelatorio::PreVisualizacao;
}

// Checking one radio button unchecks the others in its group, and the toggled connections then
// update the file controls.
void TfOpcoesSaida::defineDestino(DestinoRelatorio destino)
{
    (destino == DestinoRelatorio::Impressora ? m_impressora
     : destino == DestinoRelatorio::Arquivo  ? m_arquivo
                                             : m_previa)
        ->setChecked(true);
}

QString TfOpcoesSaida::arquivo() const
{
    // Converts to '/' separators before the suffix is ensured; typing "relatorio" gives
    // "relatorio.pdf". Any other destination yields an empty string even if a name is typed.
    return destino() == DestinoRelatorio::Arquivo ? comExtensaoPdf(QDir::fromNativeSeparators(m_nome->text()))
                                                  : QString();
}

void TfOpcoesSaida::defineArquivo(const QString &caminho)
{
    // Shown with native separators; the .pdf suffix is added only when arquivo() reads the name
    // back.
    m_nome->setText(QDir::toNativeSeparators(caminho));
}

void TfOpcoesSaida::accept()
{
    // A file output needs a name: ask for one instead of closing.
    if (destino() == DestinoRelatorio::Arquivo && arquivo().isEmpty()) {
        // Opens the browse dialog synchronously. If it is cancelled the name stays empty and the
        // options dialog stays open.
        m_procurar->click();
        if (arquivo().isEmpty())
            return;
    }
    QDialog::accept();
}

// --- Printer and preview ---------------------------------------------------------

void ImprimeDescricaoPagina(const DescricaoPagina &pagina, QPrinter &impressora, Interacao &interacao)
{
    // Set before painting, and always page 1, since one DescricaoPagina is painted.
    interacao.status(statusPagina(1));
    QPainter pintor;
    // If begin fails, nothing is painted and no error is reported from here.
    if (pintor.begin(&impressora)) {
        PintaDescricaoPagina(pintor, pagina);
        pintor.end();
    }
}

void MostraPreVisualizacao(const DescricaoPagina &pagina, Interacao &interacao, QWidget *pai)
{
    // Lives on the stack for as long as the preview runs; the preview repaints into it through
    // paintRequested.
    QPrinter impressora(QPrinter::HighResolution);
    preparaImpressora(impressora, pagina);
    QPrintPreviewDialog previa(&impressora, pai);
    previa.setObjectName(QStringLiteral("fPreVisualizacao"));
    previa.setWindowTitle(TituloPreVisualizacao);
    // Captures pagina and interacao by reference. This holds because exec below blocks until the
    // preview closes, while those arguments are still alive.
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [&pagina, &interacao](QPrinter *p) { ImprimeDescricaoPagina(pagina, *p, interacao); });
    // If the preview widget is found, its zoom is set from a percentage: for example, 125 gives a
    // factor of 1.25. Otherwise the default zoom stays.
    if (auto *widget = previa.findChild<QPrintPreviewWidget *>()) {
        widget->setZoomMode(QPrintPreviewWidget::CustomZoom);
        widget->setZoomFactor(ZoomPreVisualizacao / 100.0);
    }
    // Saving from the preview: the same page as a PDF file.
    if (auto *barra = previa.findChild<QToolBar *>()) {
        barra->addSeparator();
        QAction *salvar = barra->addAction(QStringLiteral("Salvar PDF"));
        salvar->setToolTip(QStringLiteral("Salvar como arquivo Adobe Acrobat (PDF)"));
        // Captures previa, pagina and interacao by reference, which stay valid while exec runs. A
        // cancelled save dialog gives an empty path that comExtensaoPdf keeps empty, so nothing is
        // written. A failed write is shown as an error message.
        QObject::connect(salvar, &QAction::triggered, &previa, [&] {
            const QString caminho = comExtensaoPdf(
                QFileDialog::getSaveFileName(&previa, TituloPreVisualizacao, QString(), FiltroArquivoPdf));
            if (caminho.isEmpty())
                return;
            const ResultadoOperacao gravada = GravaDescricaoPaginaPdf(pagina, caminho);
            if (!gravada)
                interacao.mensagem(gravada.erro, QString(), TipoMensagem::Erro);
        });
    }
    // Maximized; the screen's size also where no window manager maximizes.
    if (const QScreen *tela = pai ? pai->screen() : QGuiApplication::primaryScreen())
        previa.setGeometry(tela->availableGeometry());
    // The maximized flag is added to the current window state, not put in its place.
    previa.setWindowState(previa.windowState() | Qt::WindowMaximized);
    previa.exec();
}

// The callback returns whether the page was delivered and fills erro on failure. Cancelling at any
// step returns false with erro untouched.
bool ExecutaRelatorioComSaida(const DadosRelatorioProtocolo &dados, const QString &dominioRede,
                              Interacao &interacao, QWidget *pai)
{
    return ExecutaRelatorioProtocolo(
        dados, dominioRede, interacao, [&](const DescricaoPagina &pagina, QString &erro) {
            TfOpcoesSaida opcoes(pai);
            // Closing or cancelling the options dialog ends the run as not delivered.
            if (opcoes.exec() != QDialog::Accepted)
                return false;
            switch (opcoes.destino()) {
            case DestinoRelatorio::Arquivo:
                interacao.status(statusPagina(1));
            {
                // arquivo() is not empty here, because accept refuses to close on a file
                // destination without a name.
                const ResultadoOperacao gravada = GravaDescricaoPaginaPdf(pagina, opcoes.arquivo());
                erro = gravada.erro;
                return gravada.ok;
            }
            case DestinoRelatorio::Impressora: {
                // Checked before the print dialog, so a machine with no printer gets this message
                // and no print dialog.
                if (QPrinterInfo::availablePrinters().isEmpty()) {
                    erro = QStringLiteral("Nenhuma impressora instalada neste equipamento!");
                    return false;
                }
                QPrinter impressora(QPrinter::HighResolution);
                preparaImpressora(impressora, pagina);
                QPrintDialog escolha(&impressora, pai);
                escolha.setWindowTitle(QStringLiteral("Imprimir"));
                // Cancelling the print dialog means not delivered.
                if (escolha.exec() != QDialog::Accepted)
                    return false;
                ImprimeDescricaoPagina(pagina, impressora, interacao);
                return true;
            }
            case DestinoRelatorio::PreVisualizacao:
                MostraPreVisualizacao(pagina, interacao, pai);
                // The preview counts as delivered once it closes, whether or not anything was
                // printed or saved from it.
                return true;
            }
            // Reached only if destino() returns a value outside the three enumerators.
            return false;
        });
}

} // namespace quorvel

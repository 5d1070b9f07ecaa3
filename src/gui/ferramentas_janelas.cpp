/*
 * Adapts the program's Interacao and the ModeloTabela grids to window widgets. InteracaoJanela
 * forwards every call to a base Interacao and also mirrors status text and progress into a label
 * and bar that one window supplies. DelegadoMarcacao asks an appearance rule for each cell's
 * colours and optional mark picture, and ImagemMarcacao draws that picture. GradeTabela swallows
 * the Delete key. The two factory functions return closures that open an input box or a save
 * dialog followed by the xlsx writer.
 */
#include "ferramentas_janelas.h"

#include "view/escritor_planilha_xlsx.h"

#include "base/modelo_tabela.h"
#include "stock/planilha_escrita.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace quorvel {

// --- InteracaoJanela ---------------------------------------------------------

void InteracaoJanela::defineControles(QLabel *painel, QProgressBar *barra)
{
    // Both are held as QPointer, so a label or bar destroyed before this object is simply skipped
    // by status and progresso.
    m_painel = painel;
    m_barra = barra;
}

void InteracaoJanela::mensagem(const QString &texto, const QString &titulo, TipoMensagem tipo)
{
    m_base.mensagem(texto, titulo, tipo);
}

Botao InteracaoJanela::pergunta(const QString &texto, const QString &titulo, const QList<Botao> &botoes,
                                Botao padrao)
{
    return m_base.pergunta(texto, titulo, botoes, padrao);
}

QString InteracaoJanela::escolheArquivoParaAbrir(const QString &titulo, const QString &pasta,
                                                 const QString &filtro)
{
    return m_base.escolheArquivoParaAbrir(titulo, pasta, filtro);
}

QString InteracaoJanela::escolheArquivoParaSalvar(const QString &titulo, const QString &caminhoSugerido,
                                                  const QString &filtro)
{
    return m_base.escolheArquivoParaSalvar(titulo, caminhoSugerido, filtro);
}

QString InteracaoJanela::escolhePasta(const QString &titulo, const QString &pasta)
{
    return m_base.escolhePasta(titulo, pasta);
}

void InteracaoJanela::status(const QString &texto)
{
    // The window's own panel is written before the call is forwarded to the base.
    if (m_painel)
        m_painel->setText(texto);
    m_base.status(texto);
}

void InteracaoJanela::progresso(qint64 posicao, qint64 maximo)
{
    if (m_barra) {
        // QProgressBar counts in int; large counts are scaled.
        const qint64 escala = maximo > 1000000 ? maximo / 1000000 + 1 : 1;
        m_barra->setMaximum(int(qMax<qint64>(1, maximo / escala)));
        m_barra->setValue(int(qMax<qint64>(0, posicao / escala)));
        // A position of 0 hides the bar, so reporting 0 at the end of a task clears it.
        m_barra->setVisible(posicao > 0);
    }
    m_base.progresso(posicao, maximo);
}

bool InteracaoJanela::cancelamentoPedido()
{
    return m_base.cancelamentoPedido();
}

// --- Pictures ------------------------------------------------------------------

QPixmap ImagemMarcacao(int imagem)
{
    // The 16×16 pixmap starts transparent, so only the box and the tick cover the cell background;
    // any number other than 1 gives the empty box.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(QColor(64, 64, 64), 1));
    pintor.setBrush(Qt::white);
    pintor.drawRect(QRectF(1.5, 1.5, 12, 12));
    if (imagem == 1) {
        pintor.setPen(QPen(QColor(0, 128, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tique[] = {{4, 8}, {6.8, 11}, {12, 4.5}};
        pintor.drawPolyline(tique, 3);
    }
    return p;
}

// --- DelegadoMarcacao ---------------------------------------------------------

DelegadoMarcacao::DelegadoMarcacao(Aparencia aparencia, QObject *pai)
    : QStyledItemDelegate(pai), m_aparencia(std::move(aparencia))
{
}

void DelegadoMarcacao::paint(QPainter *pintor, const QStyleOptionViewItem &opcao, const QModelIndex &indice) const
{
    const auto *modelo = qobject_cast<const ModeloTabela *>(indice.model());
    Tabela *tabela = modelo ? modelo->tabela() : nullptr;
    const int campo = modelo ? modelo->campoDaColuna(indice.column()) : -1;
    // The default painting is used when the model is not a ModeloTabela, the column maps to no
    // field, or the row lies past the table's record count.
    if (!tabela || campo < 0 || indice.row() >= tabela->quantidade()) {
        QStyledItemDelegate::paint(pintor, opcao, indice);
        return;
    }
    const AparenciaCelulaMarcada a = m_aparencia(tabela->registro(indice.row()), tabela->campo(campo).nome);
    QStyleOptionViewItem o(opcao);
    initStyleOption(&o, indice);
    // Clearing the selected state keeps the rule's row colours on the current cell; the focus
    // state is left alone, so only the focus frame marks that cell.
    o.state &= ~QStyle::State_Selected;
    o.backgroundBrush = a.fundo;
    o.palette.setColor(QPalette::Text, a.texto);
    // The text is cleared before the item is drawn, so the picture drawn afterwards never overlaps
    // it.
    if (a.imagemMarca)
        o.text.clear();
    QStyle *estilo = o.widget ? o.widget->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &o, pintor, o.widget);
    if (a.imagemMarca) {
        const QPixmap imagem = ImagemMarcacao(*a.imagemMarca);
        const QRect r = o.rect;
        // The picture is centred in the cell's rectangle.
        pintor->drawPixmap(r.x() + (r.width() - imagem.width()) / 2, r.y() + (r.height() - imagem.height()) / 2,
                           imagem);
    }
}

// --- GradeTabela -------------------------------------------------------------

GradeTabela::GradeTabela(Interacao &interacao, QWidget *pai)
    : QTableView(pai)
    , m_interacao(interacao)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

ModeloTabela *GradeTabela::modeloTabela() const
{
    return qobject_cast<ModeloTabela *>(model());
}

int GradeTabela::campoSelecionado() const
{
    const ModeloTabela *m = modeloTabela();
    if (!m || !currentIndex().isValid())
        return -1;
    return m->campoDaColuna(currentIndex().column());
}

void GradeTabela::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Delete) {
        // Accepting the event and returning keeps QTableView from processing the key, so Delete
        // has no effect on the grid beyond the message.
        evento->accept();
        m_interacao.mensagem(QStringLiteral("Exclusão não permitida por esse método!"));
        return;
    }
    QTableView::keyPressEvent(evento);
}

// --- Input boxes -------------------------------------------------------------

std::optional<QString> PedeTextoCaixa(QWidget *pai, const QString &titulo, const QString &rotulo,
                                      const QString &valor)
{
    bool ok = false;
    const QString texto = QInputDialog::getText(pai, titulo, rotulo, QLineEdit::Normal, valor, &ok);
    if (!ok)
        return std::nullopt;
    return texto;
}

PedeValorFiltro PedeValorFiltroCaixa(QWidget *pai)
{
    // The closure keeps the parent pointer, so pai must still be alive whenever the filter asks;
    // on cancel it returns false and leaves valor unchanged.
    return [pai](const QString &titulo, const QString &rotulo, QString &valor) {
        const auto texto = PedeTextoCaixa(pai, titulo, rotulo, valor);
        if (!texto)
            return false;
        valor = *texto;
        return true;
    };
}

// --- Spreadsheet writer -------------------------------------------------------

EscritorPlanilha EscritorPlanilhaXlsx(Interacao &interacao, const QString &pastaInicial)
{
    // The Interacao is captured by reference and must outlive the returned writer; the starting
    // folder is copied.
    return [&interacao, pastaInicial](const PlanilhaExportacao &planilha, QString &erro) {
        QString caminho = interacao.escolheArquivoParaSalvar(
            QStringLiteral("Exportar para Excel"), QDir(pastaInicial).filePath(QStringLiteral("Consulta_1.xlsx")),
            QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"));
        // An empty path means the save dialog was cancelled: it counts as success and erro is not
        // touched.
        if (caminho.isEmpty())
            return true;
        // For example, "relatorio" becomes "relatorio.xlsx", while "Dados.XLSX" is kept as typed.
        if (!caminho.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            caminho += QStringLiteral(".xlsx");
        const ConteudoPlanilha conteudo = ConteudoDaExportacao(planilha);
        const ResultadoGravacaoPlanilha gravada = GravaPlanilhaXlsx(caminho, conteudo);
        erro = gravada.erro;
        return bool(gravada);
    };
}

} // namespace quorvel

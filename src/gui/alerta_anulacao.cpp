/*
 * Builds and runs the modal dialog where the user marks transmitted media rows for cancellation
 * and generates the cancellation file. The widgets only feed and mirror an EstadoAnulacao value
 * (m_estado). The decisions are made by free functions that take the session's
 * cdsArquivosTransmissiveis table: AtivaAnulacao each time the dialog is shown, MudaAbaAnulacao on
 * each tab change, ClicaCelulaAnulacao on grid clicks, and GeraArquivoAnulacao on acceptance.
 * FechaAnulacao runs on every close that done() lets through. The outcome of the last generation
 * stays in m_resultado, which is reset on each showing.
 */
#include "alerta_anulacao.h"

#include "base/modelo_tabela.h"
#include "session/sessao.h"
#include "view/texto_justificado.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The appearance function matches this name ignoring case, but DBGrid1CellClick compares it
// exactly with ==.
const QString CampoAnular = QStringLiteral("FL_ANULAR");

// Unmarked rows black on white, marked rows black on silver; the "Anular"
// cell shows its mark picture.
AparenciaCelulaMarcada aparenciaAnulacao(const Registro &linha, const QString &campo)
{
    AparenciaCelulaMarcada a;
    // The background depends only on the row's mark, so every cell of a marked row turns light
    // grey, whichever column is painted.
    a.fundo = LinhaMarcadaParaAnulacao(linha) ? QColor(Qt::lightGray) : QColor(Qt::white);
    a.texto = Qt::black;
    // Only the FL_ANULAR cell gets the mark picture; the match ignores case, so a field named
    // fl_anular also qualifies.
    if (campo.compare(CampoAnular, Qt::CaseInsensitive) == 0)
        a.imagemMarca = RetornaImagemAnular(linha);
    return a;
}

// PlainText keeps texts such as "<Anular>" and "<Justificativas>" from being read as rich-text
// tags and vanishing; word wrap lets the long sentences fit the window.
QLabel *linha(const QString &texto, QWidget *pai)
{
    auto *l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace

// The widgets are built once here. The cancellation state itself is prepared in showEvent, each
// time the dialog is shown.
TfAlertaAnulacaoEnvios::TfAlertaAnulacaoEnvios(Sessao &sessao, QWidget *pai)
    : QDialog(pai)
    , m_sessao(sessao)
    , m_interacao(sessao.ui())
{
    setObjectName(QStringLiteral("fAlertaAnulacaoEnvios"));
    setWindowTitle(QStringLiteral("Alerta de confirmação de cancelamento de envios"));
    // These flags give a title bar with a close button but no minimise or maximise buttons; for a
    // QDialog, closing through the title bar ends in a rejection.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    montaTela();
    resize(1300, 720);
}

TfAlertaAnulacaoEnvios::~TfAlertaAnulacaoEnvios() = default;

void TfAlertaAnulacaoEnvios::montaTela()
{
    auto *coluna = new QVBoxLayout(this);
    m_abas = new QTabWidget(this);
    m_abas->setObjectName(QStringLiteral("PageControl1"));

    // "Orientação e confirmação"
    auto *orientacao = new QWidget(m_abas);
    auto *lo = new QVBoxLayout(orientacao);
    m_orientacao = new QTextEdit(orientacao);
    m_orientacao->setObjectName(QStringLiteral("MemoOrientacao"));
    m_orientacao->setReadOnly(true);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(16);
    m_orientacao->setFont(tahoma);
    // Joining with newlines makes each orientation line its own paragraph, so the whole-document
    // selection below centres every one of them.
    m_orientacao->setPlainText(TextoOrientacaoAnulacao().join(QLatin1Char('\n')));
    QTextCursor cursor(m_orientacao->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centrado;
    centrado.setAlignment(Qt::AlignCenter);
    cursor.mergeBlockFormat(centrado);
    // The five lines are long for 16 points: each wraps once at this
    // window's width, so the box shows ten lines without scrolling.
    m_orientacao->setFixedHeight(QFontMetrics(tahoma).lineSpacing() * 10 + 16);
    m_orientacao->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lo->addWidget(m_orientacao);

    m_grade = new GradeTabela(m_interacao, orientacao);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    // Cells are never edited in place: marking happens through DBGrid1CellClick.
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model reads the session's table directly, so marks made by ClicaCelulaAnulacao show
    // through it. It is parented to the grid and is destroyed with it.
    m_modelo = new ModeloTabela(&m_sessao.dm.cdsArquivosTransmissiveis, m_grade);
    m_grade->setModel(m_modelo);
    // The delegate calls aparenciaAnulacao for each cell it paints.
    m_grade->setItemDelegate(new DelegadoMarcacao(aparenciaAnulacao, m_grade));
    lo->addWidget(m_grade, 1);
    auto *legenda = linha(
        QStringLiteral("Use a coluna <Anular> para indicar os arquivos de envios para solicitar sua desconsideração"),
        orientacao);
    legenda->setAlignment(Qt::AlignCenter);
    lo->addWidget(legenda);
    m_leitura = new QCheckBox(QStringLiteral("Li e entendi a orientação acima e selecionei os arquivos"), orientacao);
    m_leitura->setObjectName(QStringLiteral("CheckBoxLeitura"));
    lo->addWidget(m_leitura);
    lo->addWidget(linha(QStringLiteral("Se necessário use a guia <Justificativas> para digitar ou colar um texto "
                                       "livre com a finalidade de melhor elucidar este comunicado"),
                        orientacao));
    auto *botoes = new QHBoxLayout;
    m_gerar = new QPushButton(QStringLiteral("Gerar arquivo de anulação"), orientacao);
    m_gerar->setObjectName(QStringLiteral("btGerar"));
    // Stays disabled until m_estado.gerarHabilitado() allows it; the reading-checkbox handler and
    // showEvent recompute it.
    m_gerar->setEnabled(false);
    m_desistir = new QPushButton(QStringLiteral("Desistir"), orientacao);
    m_desistir->setObjectName(QStringLiteral("btDesistir"));
    botoes->addStretch(1);
    botoes->addWidget(m_gerar);
    botoes->addWidget(m_desistir);
    lo->addLayout(botoes);
    m_abas->addTab(orientacao, QStringLiteral("Orientação e confirmação"));

    // "Justificativas"
    auto *justificativas = new QWidget(m_abas);
    auto *lj = new QVBoxLayout(justificativas);
    m_dispensar = new QCheckBox(QStringLiteral("Dispensar justificativas sugeridas nesta guia"), justificativas);
    m_dispensar->setObjectName(QStringLiteral("cbDispensarComplementacoes"));
    lj->addWidget(m_dispensar);
    m_memo = new QPlainTextEdit(justificativas);
    m_memo->setObjectName(QStringLiteral("MemoJustificativas"));
    lj->addWidget(m_memo, 1);
    m_abas->addTab(justificativas, QStringLiteral("Justificativas"));
    coluna->addWidget(m_abas);

    // toggled also fires on programmatic setChecked, as in showEvent and done, so the state and
    // the Gerar button follow those changes too.
    connect(m_leitura, &QCheckBox::toggled, this, [this](bool marcado) {
        m_estado.CheckBoxLeitura = marcado;
        m_gerar->setEnabled(m_estado.gerarHabilitado());
    });
    // Uses clicked rather than toggled, so only a user click runs the dispensing logic. The memo
    // is copied into the state first so AlternaDispensaJustificativas works on what the user
    // typed, and its result is written back into the memo.
    connect(m_dispensar, &QCheckBox::clicked, this, [this](bool marcado) {
        m_estado.MemoJustificativas = m_memo->toPlainText();
        AlternaDispensaJustificativas(m_estado, marcado);
        m_memo->setPlainText(m_estado.MemoJustificativas);
    });
    // Gerar goes through accept(), so done(Accepted) does the actual generation. Desistir rejects.
    connect(m_gerar, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_desistir, &QPushButton::clicked, this, &QDialog::reject);
    // Every tab switch, whether by the user or by setCurrentIndex, reaches aoMudarAba unless the
    // signal is blocked.
    connect(m_abas, &QTabWidget::currentChanged, this, &TfAlertaAnulacaoEnvios::aoMudarAba);
    // The view's column is passed on as is; DBGrid1CellClick maps it to a table field.
    connect(m_grade, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { DBGrid1CellClick(i.row(), i.column()); });
}

void TfAlertaAnulacaoEnvios::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Cleared so that ultimoResultado reports only what happened during this showing.
    m_resultado = {};
    // Resets the table and m_estado for a new round before the widgets are set from the state.
    AtivaAnulacao(m_sessao.dm.cdsArquivosTransmissiveis, m_estado);
    {
        // The blocker keeps the restored tab from running aoMudarAba, and with it MudaAbaAnulacao,
        // while the dialog opens.
        const QSignalBlocker bloqueio(m_abas);
        m_abas->setCurrentIndex(m_estado.abaAtiva);
    }
    // Through toggled, this also copies the flag back into m_estado.
    m_leitura->setChecked(m_estado.CheckBoxLeitura);
    m_gerar->setEnabled(m_estado.gerarHabilitado());
    m_grade->resizeColumnsToContents();
}

void TfAlertaAnulacaoEnvios::aoMudarAba(int aba)
{
    // Reentry guard: the setCurrentIndex below emits currentChanged again, which would otherwise
    // call MudaAbaAnulacao recursively.
    if (m_trocandoAba)
        return;
    m_trocandoAba = true;
    // The tab returned here may differ from the one requested; that tab is the one brought to the
    // front.
    const int frente = MudaAbaAnulacao(m_sessao.dm.cdsArquivosTransmissiveis, m_estado, aba, m_interacao);
    m_abas->setCurrentIndex(frente);
    m_trocandoAba = false;
}

void TfAlertaAnulacaoEnvios::DBGrid1CellClick(int linha, int coluna)
{
    Tabela &midias = m_sessao.dm.cdsArquivosTransmissiveis;
    // A negative value means the column maps to no field, and the click then counts as outside the
    // Anular column.
    const int campo = m_modelo->campoDaColuna(coluna);
    const bool colunaAnular = campo >= 0 && midias.campo(campo).nome == CampoAnular;
    ClicaCelulaAnulacao(midias, m_estado, linha, colunaAnular);
}

void TfAlertaAnulacaoEnvios::sincronizaEstado()
{
    m_estado.CheckBoxLeitura = m_leitura->isChecked();
    m_estado.cbDispensarComplementacoes = m_dispensar->isChecked();
    m_estado.MemoJustificativas = m_memo->toPlainText();
}

void TfAlertaAnulacaoEnvios::done(int resultado)
{
    Tabela &midias = m_sessao.dm.cdsArquivosTransmissiveis;
    // Only acceptance tries to generate. A rejection (Desistir, the close button or Escape) goes
    // straight to FechaAnulacao.
    if (resultado != QDialog::Rejected) {
        // The memo and the dispensing checkbox are not mirrored on every change, so their current
        // values are copied in here.
        sincronizaEstado();
        const TEmpresa &e = m_sessao.Empresa;
        // The context bundles the folders, the company header fields, the user, the justified-text
        // formatter and the clock set through defineRelogio.
        ContextoAnulacao contexto{m_sessao.pastas,
                                  EmpresaCabecalho{e.CD_IE, e.FL_FINALIDADE, e.DS_DATABASE, e.DS_MES_APURACAO},
                                  m_sessao.identidade.usuario(),
                                  [](QStringList &lista, const QString &texto, int largura) {
                                      GeraTextoJustificado(lista, texto, largura);
                                  },
                                  m_relogio};
        // Grid repaints are suspended while the table is processed and resumed afterwards.
        m_grade->setUpdatesEnabled(false);
        m_resultado = GeraArquivoAnulacao(midias, m_estado, contexto, m_interacao);
        m_grade->setUpdatesEnabled(true);
        // Reflects any change generation made to the reading flag; through toggled this also
        // recomputes the Gerar button.
        m_leitura->setChecked(m_estado.CheckBoxLeitura);
        if (!m_resultado.podeFechar)
            return; // a question was declined or no row is marked: the window stays
        // The dialog may close but nothing was generated, so the caller sees a rejection.
        if (!m_resultado.gerado)
            resultado = QDialog::Rejected;
    }
    // Runs for a rejection and for any acceptance allowed to close, before the base class hides
    // the dialog.
    FechaAnulacao(midias);
    QDialog::done(resultado);
}

} // namespace quorvel

/*
 * Builds the grid page for the stock table: a navigator bar, a record count, the save and generate
 * buttons, a no-movement box and a titles box above a data grid, all bound to the context's stock
 * table. The table's insert, remove, reset and state signals, and every navigator action, lead to
 * atualizaEstado. That method reads the table's tag as the pending-changes marker to enable the
 * save button and pick its caption. Generation takes the session's hooks, replaces three of them
 * with this window's actions, and runs the core generator with the button disabled and a reentry
 * flag set. An event filter keeps the generate button's tooltip in step with its enabled state and
 * guards the grid's focus and Ctrl+Delete.
 */
#include "pagina_grade_envio.h"

#include "session/ligacoes.h"
#include "base/modelo_tabela.h"
#include "session/sessao.h"
#include "composicao_apuracao.h"
#include "grade_dados.h"
#include "menu_grade.h"
#include "navegador_tabela.h"
#include "stock/arquivo_estoque.h"
#include "visualiza_texto.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

PaginaGradeEnvio::PaginaGradeEnvio(ContextoApuracao &contexto, TfVisualizaTexto &textos, QWidget *parent)
    : QWidget(parent)
    , m_ctx(contexto)
    , m_textos(textos)
{
    setObjectName(QStringLiteral("PaginaGradeEnvio"));
    Tabela &t = m_ctx.estoque();
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    auto *barra = new QHBoxLayout;
    m_navegador = new NavegadorTabela(t, this);
    m_navegador->setObjectName(QStringLiteral("DBNavigatorGrade"));
    // After each navigator button the stock table's events are set active again and the page state
    // is recomputed, because a navigator action can change the record count or the pending state.
    m_navegador->depoisDaAcao = [this](NavegadorTabela::Botao) {
        m_ctx.estoque().defineEventosAtivos(true);
        atualizaEstado();
    };
    barra->addWidget(m_navegador);
    barra->addWidget(new QLabel(QStringLiteral("Total de registros:"), this));
    m_total = new QLabel(QStringLiteral("Vazio"), this);
    m_total->setObjectName(QStringLiteral("lbTotalRegistros"));
    m_total->setMinimumWidth(60);
    barra->addWidget(m_total);
    m_gravar = new QPushButton(QStringLiteral("Gravar em arquivo"), this);
    m_gravar->setObjectName(QStringLiteral("btGravarDadosEstoque"));
    m_gravar->setEnabled(false);
    barra->addWidget(m_gravar);
    m_gerar = new QPushButton(QStringLiteral("Gerar envio"), this);
    m_gerar->setObjectName(QStringLiteral("btGerarXML"));
    // Filtering this button lets eventFilter refresh its tooltip on every enable or disable,
    // including the disabling that btGerarXMLClick does during generation.
    m_gerar->installEventFilter(this);
    barra->addWidget(m_gerar);
    m_semMovimento = new QCheckBox(QStringLiteral("Gerar como SEM MOVIMENTO"), this);
    m_semMovimento->setObjectName(QStringLiteral("cbGerarSemMovimento"));
    barra->addWidget(m_semMovimento);
    barra->addStretch(1);
    m_titulos = new QCheckBox(QStringLiteral("Exibir títulos descritivos para as colunas desta grade"), this);
    m_titulos->setObjectName(QStringLiteral("cbExibirTitulos"));
    m_titulos->setToolTip(QStringLiteral("Alternar entre títulos descritivos e estruturais"));
    m_titulos->setChecked(true);
    barra->addWidget(m_titulos);
    coluna->addLayout(barra);

    m_grade = new GradeDados(t, this);
    m_grade->setObjectName(QStringLiteral("gradeEnvio"));
    m_grade->installEventFilter(this);
    // The returned menu is kept so menuGrade() can hand it out.
    m_menu = AnexaMenuGrade(m_grade, m_ctx.sessao().pastas, m_ctx.ui());
    coluna->addWidget(m_grade, 1);

    connect(m_gravar, &QPushButton::clicked, this, &PaginaGradeEnvio::btGravarDadosEstoqueClick);
    connect(m_gerar, &QPushButton::clicked, this, &PaginaGradeEnvio::btGerarXMLClick);
    connect(m_semMovimento, &QCheckBox::toggled, this, [this](bool marcado) {
        DefineGerarSemMovimento(m_ctx.sessao(), marcado);
    });
    // Both row-count signals go to the same slot; the loop only avoids writing the connect twice.
    for (auto sinal : {&Tabela::linhaInserida, &Tabela::linhaRemovida})
        connect(&t, sinal, this, &PaginaGradeEnvio::atualizaEstado);
    connect(&t, &Tabela::dadosRedefinidos, this, &PaginaGradeEnvio::atualizaEstado);
    connect(&t, &Tabela::estadoMudou, this, &PaginaGradeEnvio::atualizaEstado);
    // Runs once so the tooltip, the save button and the count match the table before any signal
    // arrives; m_gerar starts enabled, so the tooltip starts as the generation hint.
    atualizaDicaGerar();
    atualizaEstado();
}

void PaginaGradeEnvio::atualizaEstado()
{
    Tabela &t = m_ctx.estoque();
    // A positive tag counts as pending. For example, tag 3 enables the button with "Gravar em
    // arquivo"; tag 0 after a pending update shows "Dados gravados"; tag 0 with nothing pending
    // before leaves the caption as it was.
    const bool pendente = t.tag() > 0;
    m_gravar->setEnabled(pendente);
    if (pendente)
        m_gravar->setText(QStringLiteral("Gravar em arquivo"));
    else if (m_pendente)
        // The changes were saved, by this button or by a save another step
        // made (a page or company change).
        m_gravar->setText(QStringLiteral("Dados gravados"));
    // Kept so the next call can tell a change from pending to saved, which sets "Dados gravados",
    // apart from a table that never had pending changes.
    m_pendente = pendente;
    // "Vazio" appears only when both quantidade() and quantidadeTotal() are zero; otherwise the
    // number shown is quantidade(), so quantidade 0 with quantidadeTotal 5 shows "0".
    m_total->setText(t.quantidade() == 0 && t.quantidadeTotal() == 0 ? QStringLiteral("Vazio")
                                                                      : QString::number(t.quantidade()));
}

void PaginaGradeEnvio::atualizaDicaGerar()
{
    m_gerar->setToolTip(m_gerar->isEnabled()
                            ? QStringLiteral("Ao considerar concluída a base de dados, clique para gerar o XML para envio")
                            : QStringLiteral("Arquivo vazio"));
}

bool PaginaGradeEnvio::eventFilter(QObject *objeto, QEvent *evento)
{
    // EnabledChange also arrives when btGerarXMLClick disables and re-enables the button, so the
    // tooltip reads "Arquivo vazio" while generation runs.
    if (objeto == m_gerar && evento->type() == QEvent::EnabledChange)
        atualizaDicaGerar();
    if (objeto == m_grade) {
        // Focusing the grid sets the table's events active, as the navigator callback does.
        if (evento->type() == QEvent::FocusIn)
            m_ctx.estoque().defineEventosAtivos(true);
        if (evento->type() == QEvent::KeyPress) {
            auto *tecla = static_cast<QKeyEvent *>(evento);
            // Returning true consumes Ctrl+Delete so the grid never receives it; plain Delete and
            // all other keys go on to the base filter.
            if (tecla->key() == Qt::Key_Delete && (tecla->modifiers() & Qt::ControlModifier)) {
                m_ctx.ui().mensagem(QStringLiteral("Exclusão não permitida por esse método!"));
                return true;
            }
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void PaginaGradeEnvio::btGravarDadosEstoqueClick()
{
    // A successful save disables the button with the saved caption; atualizaEstado then recomputes
    // both from the tag.
    if (GravarEmArquivo(m_ctx.ambiente())) {
        m_gravar->setText(QStringLiteral("Dados gravados"));
        m_gravar->setEnabled(false);
    }
    atualizaEstado();
    // With tag 0, the saved caption is forced even when m_pendente was already false, a case in
    // which atualizaEstado alone leaves the caption unchanged.
    if (m_ctx.estoque().tag() == 0)
        m_gravar->setText(QStringLiteral("Dados gravados"));
}

void PaginaGradeEnvio::btGerarXMLClick()
{
    // m_gerando blocks a second generation from starting while GeraEnvioDaSessao is still running,
    // for example from a dialog's event loop opened by a hook.
    if (m_gerando)
        return;
    m_gerando = true;
    Sessao &s = m_ctx.sessao();
    Tabela &estoque = m_ctx.estoque();
    // A record in edit that fails to post stops the click before generation; the flag is cleared
    // so a later click can try again.
    if (estoque.emEdicao() && !estoque.posta()) {
        m_gerando = false;
        return;
    }
    GanchosGeracao g = GanchosGeracaoDaSessao(s);
    // The registration request leaves as a signal, the report goes to the shared modal text viewer
    // with the session company's fields, and pending stock is saved through the same path as the
    // save button.
    g.abreCadastroEmpresa = [this] { Q_EMIT abrirCadastroEmpresa(); };
    g.exibeRelatorio = [&](const QString &titulo, const QStringList &linhas) {
        EmpresaArquivoTexto e;
        e.CD_IE = s.Empresa.CD_IE;
        e.FL_REGIME = s.Empresa.FL_REGIME;
        e.FL_FINALIDADE = s.Empresa.FL_FINALIDADE;
        e.FL_MODALIDADE = s.Empresa.FL_MODALIDADE;
        e.FL_SUBMODALIDADE = s.Empresa.FL_SUBMODALIDADE;
        e.NM_EMPRESA = s.Empresa.NM_EMPRESA;
        m_textos.defineEmpresa(e);
        m_textos.defineArquivoEstoque(s.ParametrosEstoque.ArquivoEstoque_Csv);
        m_textos.setWindowTitle(titulo);
        m_textos.defineTexto(linhas);
        m_textos.exec();
    };
    g.gravaEstoquePendente = [this] {
        // Saves only when the button is enabled, that is, when the last state update saw a
        // positive tag.
        if (m_gravar->isEnabled())
            btGravarDadosEstoqueClick();
    };

    // Disabled for the whole generation, which also switches the tooltip through the filter; it is
    // re-enabled afterwards whatever the generator did.
    m_gerar->setEnabled(false);
    // The box's current state is written to the session right before generating, not only when it
    // is toggled.
    DefineGerarSemMovimento(s, m_semMovimento->isChecked());
    GeraEnvioDaSessao(s, g);
    m_gerar->setEnabled(true);
    m_gerando = false;
    // Generation can save or change the table, so the count and the save button are recomputed at
    // the end.
    atualizaEstado();
}

} // namespace quorvel

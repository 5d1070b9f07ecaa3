/*
 * Builds the Apuração tab's nested tab widgets at construction and, on the first liga() call,
 * fills them with the direct-entry form, the NCM and FEM tables, the Excel and text imports and
 * the grid/send page, all sharing one ContextoApuracao owned here. The pages talk to each other
 * through connections made in liga(): imports switch to the grid sub-tab, a code picked in the NCM
 * table goes back into the form, and every sub-tab change saves pending stock and resets some
 * buttons. liga() also chains a handler onto the session's table-rule effects, which the
 * destructor puts back before deleting the pages and then the context. Most methods that reach the
 * pages return early until liga() has run.
 */
#include "pagina_apuracao.h"

#include "base/memoria.h"
#include "base/modelo_tabela.h"
#include "session/sessao.h"
#include "caixa_campo.h"
#include "composicao_apuracao.h"
#include "digitacao_direta.h"
#include "grade_dados.h"
#include "menu_grade.h"
#include "pagina_grade_envio.h"
#include "pagina_importacao_excel.h"
#include "pagina_importacao_texto.h"
#include "pagina_tabela_fem.h"
#include "pagina_tabela_ncm.h"
#include "stock/arquivo_estoque.h"
#include "stock/visibilidade_campos.h"
#include "visualiza_texto.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Creates an empty page owned by the tab widget and appends it, so a tab's index is its order of
// creation; the SubGuia and GuiaDigitacao enums rely on that order.
QWidget *novaPagina(QTabWidget *guias, const char *nome, const QString &titulo)
{
    auto *p = new QWidget(guias);
    p->setObjectName(QLatin1String(nome));
    guias->addTab(p, titulo);
    return p;
}

// Gives the page a margin-free layout holding only the content widget; called once per page, since
// a widget takes a single layout.
void poeNaPagina(QWidget *pagina, QWidget *conteudo)
{
    auto *l = new QVBoxLayout(pagina);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(conteudo);
}

} // namespace

PaginaApuracao::PaginaApuracao(QWidget *parent)
    : QWidget(parent)
    , m_subGuias(new QTabWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subGuias->setObjectName(QStringLiteral("PageControl3"));
    layout->addWidget(m_subGuias);

    // Only this sub-tab gets an inner tab widget; the other three stay empty until liga() lays a
    // page into each.
    QWidget *digitacao =
        novaPagina(m_subGuias, "tsDigitacaoDireta", QStringLiteral("Modo digitação direta"));
    auto *layoutDigitacao = new QVBoxLayout(digitacao);
    layoutDigitacao->setContentsMargins(2, 2, 2, 2);
    m_digitacao = new QTabWidget(digitacao);
    m_digitacao->setObjectName(QStringLiteral("PageDigitacao"));
    // Creation order gives indices 0, 1 and 2, matching FichaInclusao, TabelaNCM and TabelaFEM.
    novaPagina(m_digitacao, "tsFichaInclusao", QStringLiteral("Ficha de inclusao"));
    novaPagina(m_digitacao, "tsTabelaNCM", QStringLiteral("Tabela NCM"));
    novaPagina(m_digitacao, "tsTabelaFEM", QStringLiteral("Tabela FEM"));
    layoutDigitacao->addWidget(m_digitacao);

    // Created in SubGuia order, so these land at indices 1, 2 and 3.
    novaPagina(m_subGuias, "tsImportacaoExcel", QStringLiteral("Modo importação de Excel"));
    novaPagina(m_subGuias, "tsImportacaoTexto", QStringLiteral("Modo Importar CSV/TXT"));
    novaPagina(m_subGuias, "tsGradeEnvio", QStringLiteral("Grade/Envio"));
}

PaginaApuracao::~PaginaApuracao()
{
    // Restores the effect handler that was in place before liga(), so the session stops calling
    // into this widget once it is gone.
    if (m_ctx)
        m_ctx->sessao().regras.aoEfeito = m_efeitoAnterior;
    // The pages go before the context they work on.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_ctx.reset();
}

QWidget *PaginaApuracao::pagina(SubGuia guia) const
{
    // Index lookup; setTabVisible hides a tab without removing it, so the enum values stay valid
    // indices.
    return m_subGuias->widget(guia);
}

QWidget *PaginaApuracao::paginaDigitacao(GuiaDigitacao guia) const
{
    return m_digitacao->widget(guia);
}

void PaginaApuracao::mostraModoDeEntrada(SubGuia modo)
{
    // Only the three entry sub-tabs are touched, so Grade/Envio always stays visible; a mode
    // outside the three, such as GradeEnvio, hides all three.
    for (SubGuia g : {DigitacaoDireta, ImportacaoExcel, ImportacaoTexto})
        m_subGuias->setTabVisible(g, g == modo);
}

void PaginaApuracao::mostraTabelaFEM(bool visivel)
{
    m_digitacao->setTabVisible(TabelaFEM, visivel);
}

void PaginaApuracao::liga(Sessao &sessao)
{
    // A second call is ignored, so the pages and the effect chain are built only once per widget.
    if (m_ctx)
        return;
    m_ctx = std::make_unique<ContextoApuracao>(sessao);
    Interacao &ui = sessao.ui();
    // One text viewer, shared by the Excel import and the grid/send pages.
    m_textos = new TfVisualizaTexto(sessao.pastas, ui, this);

    m_ficha = new quorvel::DigitacaoDireta(*m_ctx, this);
    poeNaPagina(paginaDigitacao(FichaInclusao), m_ficha);
    m_ncm = new PaginaTabelaNcm(sessao.dm.cdsTabelaNCM, ui, this);
    poeNaPagina(paginaDigitacao(TabelaNCM), m_ncm);
    AnexaMenuGrade(m_ncm->gradeNCM(), sessao.pastas, ui);
    m_fem = new PaginaTabelaFem(sessao.dm.cdsTabelaFEM, this);
    poeNaPagina(paginaDigitacao(TabelaFEM), m_fem);
    AnexaMenuGrade(m_fem->DBGrid2(), sessao.pastas, ui);
    m_excel = new PaginaImportacaoExcel(*m_ctx, *m_textos, this);
    poeNaPagina(pagina(ImportacaoExcel), m_excel);
    m_texto = new PaginaImportacaoTexto(*m_ctx, this);
    poeNaPagina(pagina(ImportacaoTexto), m_texto);
    m_grade = new PaginaGradeEnvio(*m_ctx, *m_textos, this);
    poeNaPagina(pagina(GradeEnvio), m_grade);

    // Shared by both imports: after an import the grid sub-tab comes to the front.
    const auto mostraGrade = [this] { m_subGuias->setCurrentIndex(GradeEnvio); };
    connect(m_excel, &PaginaImportacaoExcel::mostrarGrade, this, mostraGrade);
    connect(m_excel, &PaginaImportacaoExcel::mostrarPagina, this,
            [this] { m_subGuias->setCurrentIndex(ImportacaoExcel); });
    connect(m_texto, &PaginaImportacaoTexto::mostrarGrade, this, mostraGrade);
    // The imports switch the titles to the descriptive ones; the box follows.
    const auto segueTitulos = [this] {
        // Reads the stored state rather than taking a value, so the box follows what the import
        // set; if it changes, its toggled signal then applies the titles through
        // ExibeLabelDadosEstoque.
        m_grade->cbExibirTitulos()->setChecked(m_ctx->ambienteAtual().estado.tituloDescritivo);
    };
    m_excel->marcaTitulosDescritivos = segueTitulos;
    m_texto->marcaTitulosDescritivos = segueTitulos;
    connect(m_grade->cbExibirTitulos(), &QCheckBox::toggled, this, &PaginaApuracao::ExibeLabelDadosEstoque);
    connect(m_grade, &PaginaGradeEnvio::abrirCadastroEmpresa, this, &PaginaApuracao::abrirCadastroEmpresa);

    connect(m_ficha, &DigitacaoDireta::pesquisaNcmPedida, this, [this] { m_digitacao->setCurrentIndex(TabelaNCM); });
    // The chosen code is copied into the form, the form tab comes back, and its CD_NCM box takes
    // the focus when the form has one.
    connect(m_ncm, &PaginaTabelaNcm::codigoEscolhido, this, [this](const QString &codigo, const QString &descricao) {
        m_ficha->copiaCodigoNcm(codigo, descricao);
        m_digitacao->setCurrentIndex(FichaInclusao);
        if (QWidget *c = m_ficha->caixa(QStringLiteral("CD_NCM")))
            c->setFocus();
    });
    connect(m_subGuias, &QTabWidget::currentChanged, this, &PaginaApuracao::aoTrocarSubGuia);
    connect(m_digitacao, &QTabWidget::currentChanged, this, &PaginaApuracao::aoTrocarGuiaDigitacao);

    // Effects the table rules ask of these pages (record count, "Gravar em
    // arquivo", "Gerar envio"); an effect handler already set keeps running.
    m_efeitoAnterior = sessao.regras.aoEfeito;
    // Captured by value, so the new handler keeps calling the old one whatever later happens to
    // m_efeitoAnterior.
    auto anterior = m_efeitoAnterior;
    sessao.regras.aoEfeito = [this, anterior](const EfeitoTela &e) {
        // The previous handler runs first, then this page's own reaction.
        if (anterior)
            anterior(e);
        aoEfeito(int(e.tipo), e.numero, e.texto);
    };
    {
        // Signals blocked so the initial check state does not run ExibeLabelDadosEstoque; only the
        // grid model is set, on the next line.
        const QSignalBlocker bloqueio(m_grade->cbExibirTitulos());
        m_grade->cbExibirTitulos()->setChecked(m_ctx->ambienteAtual().estado.tituloDescritivo);
    }
    m_grade->gradeEnvio()->modelo()->defineTitulosDescritivos(m_ctx->ambienteAtual().estado.tituloDescritivo);
}

// Effects other than the three below are ignored; none of the handled ones uses the number.
void PaginaApuracao::aoEfeito(int tipo, int, const QString &texto)
{
    switch (EfeitoTela::Tipo(tipo)) {
    case EfeitoTela::HabilitaGravarEmArquivo:
        // The button's caption comes from the effect's text.
        m_grade->btGravarDadosEstoque()->setText(texto);
        m_grade->btGravarDadosEstoque()->setEnabled(true);
        break;
    case EfeitoTela::HabilitaGerarEnvio:
        m_grade->btGerarXML()->setEnabled(true);
        break;
    case EfeitoTela::QuantidadeRegistrosEstoque:
        m_grade->atualizaEstado();
        break;
    default:
        break;
    }
}

void PaginaApuracao::aoTrocarSubGuia(int indice)
{
    if (!m_ctx)
        return;
    Interacao &ui = m_ctx->ui();
    // Clears the status line and the form help, trims memory and saves pending stock before the
    // new sub-tab shows, so it works on stored records.
    ui.status(QString());
    m_ficha->limpaAjuda();
    TrimAppMemorySize();
    GravaEstoqueSePendente(m_ctx->ambiente());
    // The record number can be typed only outside the grid page.
    m_ctx->estoque().defineSomenteLeitura(QStringLiteral("NR_REGISTRO"), indice == GradeEnvio);
    switch (indice) {
    case DigitacaoDireta:
        // Entering direct entry always lands on the form tab.
        m_digitacao->setCurrentIndex(FichaInclusao);
        break;
    case ImportacaoExcel:
        // The validate/import button starts disabled each time the Excel sub-tab is entered.
        m_excel->btValidarImportar()->setEnabled(false);
        break;
    case GradeEnvio:
        // Enabled on every entry to the grid, before atualizaEstado below runs.
        m_grade->btGerarXML()->setEnabled(true);
        break;
    default:
        break;
    }
    m_grade->atualizaEstado();
}

void PaginaApuracao::aoTrocarGuiaDigitacao(int indice)
{
    // Only the NCM tab needs work on this switch.
    if (!m_ctx || indice != TabelaNCM)
        return;
    GravaEstoqueSePendente(m_ctx->ambiente());
    Tabela &t = m_ctx->estoque();
    // A record exists when one is being edited or the table has rows; otherwise the NCM page gets
    // an empty code.
    const bool temRegistro = t.emEdicao() || !t.vazia();
    m_ncm->aoMostrar(temRegistro ? t.texto(QStringLiteral("CD_NCM")) : QString());
}

bool PaginaApuracao::defineCamposVisiveis(const QString &finaModa)
{
    if (!m_ctx)
        return false;
    AmbienteEstoque &amb = m_ctx->ambiente();
    // Any negative result counts as failure; zero or more is success.
    return RetornaCamposVisiveisEstoque(amb, m_ctx->estoque(), finaModa, true) >= 0;
}

bool PaginaApuracao::CriaCaixasDeEdicaoDeValores()
{
    // Also false before liga(), when there is no form yet.
    return m_ficha && m_ficha->CriaCaixasDeEdicaoDeValores();
}

void PaginaApuracao::LimpaCaixasDeEdicao()
{
    if (m_ficha)
        m_ficha->LimpaCaixasDeEdicao();
}

void PaginaApuracao::LimpaStringGrid()
{
    if (m_excel)
        m_excel->LimpaStringGrid();
}

void PaginaApuracao::ExibeLabelDadosEstoque(bool descritivos)
{
    if (!m_ctx)
        return;
    // Applies the title style to the stock environment, the grid model and the form in turn, then
    // brings the box in line with signals blocked so this slot is not re-entered.
    quorvel::ExibeLabelDadosEstoque(m_ctx->ambiente(), descritivos);
    m_grade->gradeEnvio()->modelo()->defineTitulosDescritivos(descritivos);
    m_ficha->aplicaTitulos(descritivos);
    if (m_grade->cbExibirTitulos()->isChecked() != descritivos) {
        const QSignalBlocker bloqueio(m_grade->cbExibirTitulos());
        m_grade->cbExibirTitulos()->setChecked(descritivos);
    }
}

void PaginaApuracao::escPressionado()
{
    if (m_ncm)
        m_ncm->limpaFiltro();
}

void PaginaApuracao::aplicaRegrasDeEstado()
{
    if (!m_ctx)
        return;
    // The form's rules run only while it is the visible tab; the other pages are updated on every
    // pass.
    if (m_subGuias->currentIndex() == DigitacaoDireta && m_digitacao->currentIndex() == FichaInclusao)
        m_ficha->aplicaRegras();
    m_excel->atualizaEstado();
    m_ncm->atualizaEstado();
    m_grade->atualizaEstado();
}

} // namespace quorvel

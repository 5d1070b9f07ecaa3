/*
 * Builds the direct-entry page for stock items: fixed code boxes, an NCM box with its lookup, a
 * value-type indicator, a row of value boxes made from the table's extra numeric fields, a hint
 * strip and a help memo. Every box is a CaixaCampo on the session's stock table. The table's
 * signals lead into carregaRegistro, which reloads the boxes, labels and indicator, recounts the
 * records and reapplies the PMPF/MVA rules, with m_carregando guarding against reentry. Entering a
 * box shows the field's help; leaving it clears the help and may reapply the rules or look up the
 * NCM description. CriaCaixasDeEdicaoDeValores builds the value boxes, and the navigator calls
 * gravaCaixasPendentes before most actions.
 */
#include "digitacao_direta.h"

#include "session/sessao.h"
#include "caixa_campo.h"
#include "composicao_apuracao.h"
#include "navegador_tabela.h"
#include "stock/ajuda_campos.h"
#include "stock/visibilidade_campos.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/busca_ncm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Background of the box that has the focus.
const QColor CorFoco(0xFF, 0xFF, 0x7D);
// Background of the MVA and base-reduction boxes while indicator 1 disables them.
const QColor CorPrata(0xC0, 0xC0, 0xC0);

// An invalid colour restores the application's default Base colour for this widget; aoSair and the
// non-1 indicator branches rely on this to undo a tint.
void pintaFundo(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor.isValid() ? cor : QApplication::palette(w).color(QPalette::Base));
    w->setPalette(p);
}

// The hint strip above the help memo, and the indicator group it may clear.
class DicaDigitacao : public PainelDica
{
public:
    // The QPointer members become null if the label or group is destroyed, and the two calls then
    // do nothing.
    DicaDigitacao(QLabel *faixa, QButtonGroup *opcoes) : m_faixa(faixa), m_opcoes(opcoes) {}
    void exibeDica(const QString &texto) override
    {
        if (m_faixa)
            m_faixa->setText(texto);
    }
    void limpaIndicadorTipo() override
    {
        if (!m_opcoes)
            return;
        // Exclusivity is switched off during the loop because an exclusive group will not uncheck
        // its checked button.
        m_opcoes->setExclusive(false);
        for (QAbstractButton *b : m_opcoes->buttons())
            b->setChecked(false);
        m_opcoes->setExclusive(true);
    }

private:
    QPointer<QLabel> m_faixa;
    QPointer<QButtonGroup> m_opcoes;
};

QGroupBox *grupo(QWidget *pai, const char *nome, const QString &titulo)
{
    auto *g = new QGroupBox(titulo, pai);
    g->setObjectName(QLatin1String(nome));
    return g;
}

// The field holding the value-type indicator, stored as the text "1" or "2".
const QString CampoTipoValor = QStringLiteral("TP_VALOR");

} // namespace

DigitacaoDireta::DigitacaoDireta(ContextoApuracao &contexto, QWidget *parent)
    : QWidget(parent)
    , m_ctx(contexto)
{
    // montaTela runs first because the hint object needs the strip and option group it creates.
    // The session's stock environment then sends its hints to this page.
    setObjectName(QStringLiteral("FichaInclusao"));
    montaTela();
    m_dica = std::make_unique<DicaDigitacao>(m_stMsgHint, m_opcoesTipo);
    m_ctx.sessao().ambienteEstoque.dica = m_dica.get();

    Tabela &t = m_ctx.estoque();
    const auto recarrega = [this] { carregaRegistro(); };
    // A change of current record, a change of table state or a full data reload each reload the
    // whole page.
    connect(&t, &Tabela::registroAtualMudou, this, recarrega);
    connect(&t, &Tabela::estadoMudou, this, recarrega);
    connect(&t, &Tabela::dadosRedefinidos, this, recarrega);
    // A changed row matters only when it is the current record.
    connect(&t, &Tabela::linhaAlterada, this, [this](int linha) {
        if (linha == m_ctx.estoque().linhaAtual())
            carregaRegistro();
    });
    // Inserts and removals only change the record count.
    connect(&t, &Tabela::linhaInserida, this, &DigitacaoDireta::atualizaTotal);
    connect(&t, &Tabela::linhaRemovida, this, &DigitacaoDireta::atualizaTotal);
    carregaRegistro();
}

DigitacaoDireta::~DigitacaoDireta()
{
    // Focus leaving the boxes while the window closes must not reach here.
    for (CaixaCampo *c : m_caixasFixas + m_caixasValores)
        c->disconnect(this);
    // The session's hint pointer is cleared only if it still points here, so a hint object
    // installed later is left alone.
    if (m_ctx.sessao().ambienteEstoque.dica == m_dica.get())
        m_ctx.sessao().ambienteEstoque.dica = nullptr;
}

// The tool bar: item count, navigator, item number and the titles button.
QHBoxLayout *DigitacaoDireta::montaBarra(Tabela &t)
{
    auto *barra = new QHBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("Total de registros:"), this));
    // Shows "Vazio" until atualizaTotal first runs.
    m_total = new QLineEdit(QStringLiteral("Vazio"), this);
    m_total->setObjectName(QStringLiteral("edTotalRegistros"));
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_total->setFixedWidth(80);
    m_total->setAlignment(Qt::AlignCenter);
    barra->addWidget(m_total);
    m_navegador = new NavegadorTabela(t, this);
    m_navegador->setObjectName(QStringLiteral("DBNavigatorDigitacao"));
    // Cancel and delete run whatever has been typed. Every other button first writes the pending
    // texts and is refused while any of them still cannot be read.
    m_navegador->antesDaAcao = [this](NavegadorTabela::Botao b) {
        if (b == NavegadorTabela::Cancelar || b == NavegadorTabela::Excluir)
            return true;
        return gravaCaixasPendentes();
    };
    m_navegador->depoisDaAcao = [this](NavegadorTabela::Botao) {
        // Loads and imports switch the table events off; typing needs them.
        m_ctx.estoque().defineEventosAtivos(true);
        // Reloading after the action shows the record the navigator moved to or saved.
        carregaRegistro();
    };
    barra->addWidget(m_navegador);
    barra->addSpacing(12);
    m_rotuloIdentificador = new QLabel(QStringLiteral("Identificador:"), this);
    barra->addWidget(m_rotuloIdentificador);
    m_identificador = new QLineEdit(this);
    m_identificador->setObjectName(QStringLiteral("dbeNR_REGISTRO"));
    m_identificador->setReadOnly(true);
    m_identificador->setFocusPolicy(Qt::NoFocus);
    m_identificador->setFixedWidth(80);
    barra->addWidget(m_identificador);
    m_btCampoLabel = new QPushButton(QStringLiteral("Caixas: Campo/Label"), this);
    m_btCampoLabel->setObjectName(QStringLiteral("btCampoLabel"));
    m_btCampoLabel->setToolTip(
        QStringLiteral("Alterna os títulos das caixas entre o nome do campo ou a descrição correspondente"));
    m_btCampoLabel->setVisible(false);
    connect(m_btCampoLabel, &QPushButton::clicked, this, &DigitacaoDireta::btCampoLabelClick);
    barra->addWidget(m_btCampoLabel);
    barra->addStretch(1);
    return barra;
}

// The code boxes: SPED/Sintegra code, EAN-13 and unit.
QHBoxLayout *DigitacaoDireta::montaCodigos(Tabela &t)
{
    auto *codigos = new QHBoxLayout;
    // Each fixed box sits in its own group box stretched by the given factor (3:2:2 for SPED,
    // EAN-13 and unit). It is wired to the focus handlers and joins m_caixasFixas so reloads and
    // pending writes reach it.
    const auto caixaFixa = [&](const char *nomeGrupo, const QString &titulo, const QString &campo,
                               const QString &dica, int estica) {
        QGroupBox *g = grupo(this, nomeGrupo, titulo);
        auto *l = new QHBoxLayout(g);
        l->setContentsMargins(4, 2, 4, 4);
        auto *c = new CaixaCampo(t, campo, g);
        if (!dica.isEmpty())
            c->setToolTip(dica);
        l->addWidget(c);
        codigos->addWidget(g, estica);
        ligaCaixa(c);
        m_caixasFixas << c;
        return c;
    };
    caixaFixa("gbCD_SPED", QStringLiteral("Código do produto: SPED/Sintegra:"), QStringLiteral("CD_SPED"),
              QString(), 3);
    caixaFixa("gbCD_EAN13", QStringLiteral("Código EAN-13"), QStringLiteral("CD_EAN13"),
              QStringLiteral("Informe código EAN-13 "), 2);
    caixaFixa("gbTP_UNIDADE", QStringLiteral("Unidade de inventário do produto:"), QStringLiteral("TP_UNIDADE"),
              QStringLiteral("Unidade (Ex: Caixa, Milheiro, Cento, Dúzia, KG, Tonelada, Unidade, etc...)"), 2);
    return codigos;
}

// The NCM box with its search button, and the NCM description.
QHBoxLayout *DigitacaoDireta::montaLinhaNcm(Tabela &t)
{
    auto *linhaNcm = new QHBoxLayout;
    QGroupBox *gbNcm = grupo(this, "gbCD_NCM", QStringLiteral("Código NCM:"));
    auto *lNcm = new QHBoxLayout(gbNcm);
    lNcm->setContentsMargins(4, 2, 4, 4);
    m_btPesquisar = new QPushButton(QStringLiteral("..."), gbNcm);
    m_btPesquisar->setObjectName(QStringLiteral("btPesquisarCodigo"));
    m_btPesquisar->setToolTip(QStringLiteral("Clique aqui para pesquisar na tabela de NCM "));
    m_btPesquisar->setFixedWidth(30);
    connect(m_btPesquisar, &QPushButton::clicked, this, &DigitacaoDireta::btPesquisarCodigoClick);
    lNcm->addWidget(m_btPesquisar);
    m_ncm = new CaixaCampo(t, QStringLiteral("CD_NCM"), gbNcm);
    // Exactly eight digits; the blanks of the mask are not stored.
    m_ncm->setInputMask(QStringLiteral("99999999;_"));
    m_ncm->setToolTip(QStringLiteral("Informe o código NCM ou clique em <...> para pesquisar"));
    m_ncm->setFixedWidth(90);
    lNcm->addWidget(m_ncm);
    ligaCaixa(m_ncm);
    m_caixasFixas << m_ncm;
    // aoEditarNcm clears the description while the code is still incomplete.
    connect(m_ncm, &CaixaCampo::editado, this, &DigitacaoDireta::aoEditarNcm);
    linhaNcm->addWidget(gbNcm);
    QGroupBox *gbDesc = grupo(this, "gbDS_PRODMERC", QStringLiteral("Descrição NCM (não digitável):"));
    auto *lDesc = new QHBoxLayout(gbDesc);
    lDesc->setContentsMargins(4, 2, 4, 4);
    m_descricaoNcm = new QLabel(gbDesc);
    m_descricaoNcm->setObjectName(QStringLiteral("dbtDS_PRODMERC"));
    m_descricaoNcm->setTextFormat(Qt::PlainText);
    m_descricaoNcm->setStyleSheet(QStringLiteral("QLabel { color: grey; }"));
    m_descricaoNcm->setWordWrap(true);
    m_descricaoNcm->setMinimumHeight(30);
    // The Ignored horizontal policy lets a long description wrap inside the group instead of
    // widening the window.
    m_descricaoNcm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lDesc->addWidget(m_descricaoNcm);
    linhaNcm->addWidget(gbDesc, 1);
    return linhaNcm;
}

// The value-type indicator and the panel of the purpose's value boxes.
QHBoxLayout *DigitacaoDireta::montaValores()
{
    auto *valores = new QHBoxLayout;
    m_tipoValor = grupo(this, "DbTipoValor", QStringLiteral("Indicador do Tipo:"));
    m_tipoValor->setToolTip(QStringLiteral(
        "Vr.Unitário:  1=Preço Médio Praticado a Consumidor Final  2=MVA (Margem Valor Agregado)"));
    auto *lTipo = new QGridLayout(m_tipoValor);
    lTipo->setContentsMargins(4, 2, 4, 4);
    m_opcoesTipo = new QButtonGroup(m_tipoValor);
    const QString itens[] = {QStringLiteral("1-PMPF"), QStringLiteral("2-MVA")};
    for (int i = 0; i < 2; ++i) {
        auto *r = new QRadioButton(itens[i], m_tipoValor);
        r->setObjectName(QStringLiteral("rbTipoValor%1").arg(i + 1));
        // Button ids are 1 and 2, matching the stored TP_VALOR text; opcaoTipoValor maps index 0
        // or 1 to these ids.
        m_opcoesTipo->addButton(r, i + 1);
        lTipo->addWidget(r, 0, i);
    }
    // idClicked fires for user clicks but not for the setChecked calls in carregaRegistro.
    connect(m_opcoesTipo, &QButtonGroup::idClicked, this, &DigitacaoDireta::aoEscolherTipoValor);
    // CriaCaixasDeEdicaoDeValores shows this group only when the table has a visible TP_VALOR
    // field.
    m_tipoValor->setVisible(false);
    valores->addWidget(m_tipoValor, 0, Qt::AlignTop);
    m_gbValores = grupo(this, "gbEdicaoValores", QStringLiteral("Edição de valores - Finalidade: "));
    auto *lValores = new QVBoxLayout(m_gbValores);
    lValores->setContentsMargins(2, 2, 2, 2);
    m_pnValores = new QWidget(m_gbValores);
    m_pnValores->setObjectName(QStringLiteral("pnValores"));
    m_layoutValores = new QHBoxLayout(m_pnValores);
    m_layoutValores->setContentsMargins(0, 0, 0, 0);
    m_layoutValores->setSpacing(0);
    // The trailing stretch keeps the value boxes packed to the left; new boxes are inserted just
    // before it.
    m_layoutValores->addStretch(1);
    // Resizes of the panel are caught in eventFilter to recompute the box widths.
    m_pnValores->installEventFilter(this);
    lValores->addWidget(m_pnValores);
    valores->addWidget(m_gbValores, 1);
    return valores;
}

void DigitacaoDireta::montaTela()
{
    Tabela &t = m_ctx.estoque();
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    coluna->setSpacing(4);
    coluna->addLayout(montaBarra(t));
    coluna->addLayout(montaCodigos(t));
    coluna->addLayout(montaLinhaNcm(t));
    coluna->addLayout(montaValores());

    // Hint strip and help memo.
    m_stMsgHint = new QLabel(this);
    m_stMsgHint->setObjectName(QStringLiteral("stMsgHint"));
    m_stMsgHint->setAlignment(Qt::AlignCenter);
    m_stMsgHint->setTextFormat(Qt::PlainText);
    m_stMsgHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    coluna->addWidget(m_stMsgHint);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoAjudas"));
    m_memo->setReadOnly(true);
    m_memo->setFocusPolicy(Qt::NoFocus);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    coluna->addWidget(m_memo, 1);
}

// The focus signals drive the yellow background, the help memo and the rules that run when a box
// is left.
void DigitacaoDireta::ligaCaixa(CaixaCampo *caixa)
{
    connect(caixa, &CaixaCampo::entrou, this, &DigitacaoDireta::aoEntrar);
    connect(caixa, &CaixaCampo::saiu, this, &DigitacaoDireta::aoSair);
}

// Each box gets an even share of 95% of the panel width, capped at 150. Example: a 600-pixel panel
// with 5 boxes gives 600*95/100/5 = 114; with 2 boxes it gives 285, capped to 150. No boxes gives
// 150.
int DigitacaoDireta::larguraCaixaValor(int larguraPainel, int quantidade)
{
    if (quantidade <= 0)
        return 150;
    return qMin(150, int(larguraPainel * 95 / 100 / quantidade));
}

// Case-insensitive lookup that searches the fixed boxes first; returns nullptr when no box shows
// the field.
CaixaCampo *DigitacaoDireta::caixa(const QString &campo) const
{
    for (CaixaCampo *c : m_caixasFixas)
        if (c->campo().compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    for (CaixaCampo *c : m_caixasValores)
        if (c->campo().compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

QRadioButton *DigitacaoDireta::opcaoTipoValor(int indice) const
{
    return qobject_cast<QRadioButton *>(m_opcoesTipo->button(indice + 1));
}

int DigitacaoDireta::indicadorEscolhido() const
{
    // checkedId is -1 when nothing is checked, and that is reported as 0.
    const int id = m_opcoesTipo->checkedId();
    return id < 0 ? 0 : id;
}

void DigitacaoDireta::LimpaCaixasDeEdicao()
{
    // Deleting the group box also deletes its child CaixaCampo and takes the group out of the
    // layout.
    for (CaixaCampo *c : m_caixasValores)
        delete c->parentWidget(); // the group box
    m_caixasValores.clear();
}

bool DigitacaoDireta::CriaCaixasDeEdicaoDeValores()
{
    Sessao &s = m_ctx.sessao();
    const AmbienteEstoque &amb = m_ctx.ambiente();
    // Returns false, leaving the existing boxes untouched, when the document rejects the company's
    // FinaModa.
    if (!s.documento.finaModaValida(amb.empresa.FinaModa))
        return false;
    LimpaCaixasDeEdicao();
    Tabela &t = m_ctx.estoque();
    // Controls stay disabled while fields change and the boxes are rebuilt, and are re-enabled
    // near the end.
    t.desabilitaControles();
    m_gbValores->setTitle(QStringLiteral("Edição de valores - Finalidade: ") + s.Empresa.DS_FINALIDADE
                          + QStringLiteral(" - Modalidade: ") + s.Empresa.DS_MODALIDADE);
    m_pnValores->setVisible(false);
    // Only the fields after the base stock fields are candidates. Each one is made writable, but
    // only visible numeric fields get a box.
    for (int i = CamposBaseEstoque().size(); i < t.quantidadeCampos(); ++i) {
        t.defineSomenteLeitura(t.campo(i).nome, false);
        const Campo &c = t.campo(i);
        if (!c.visivel || !tipoNumerico(c.tipo))
            continue;
        auto *g = new QGroupBox(c.rotuloOuNome() + QLatin1Char(':'), m_pnValores);
        g->setObjectName(QStringLiteral("gb") + c.nome);
        g->setAlignment(Qt::AlignRight);
        auto *l = new QHBoxLayout(g);
        l->setContentsMargins(3, 2, 3, 3);
        auto *caixa = new CaixaCampo(t, c.nome, g);
        // Shows 0 until the carregaRegistro call below loads the record.
        caixa->setText(QStringLiteral("0"));
        l->addWidget(caixa);
        ligaCaixa(caixa);
        // count()-1 is the position of the trailing stretch.
        m_layoutValores->insertWidget(m_layoutValores->count() - 1, g);
        m_caixasValores << caixa;
    }
    // eventFilter applies the same formula again whenever the panel is resized later.
    const int largura = larguraCaixaValor(m_pnValores->width(), m_caixasValores.size());
    for (CaixaCampo *c : m_caixasValores)
        c->parentWidget()->setFixedWidth(largura);
    const int tipo = t.indiceCampo(CampoTipoValor);
    m_tipoValor->setVisible(tipo >= 0 && t.campo(tipo).visivel);
    // Table events are turned back on so typing and navigation reach the page.
    t.defineEventosAtivos(true);
    m_pnValores->setVisible(true);
    t.habilitaControles();
    // The titles follow the stock environment's descriptive-title setting.
    aplicaTitulos(m_ctx.ambiente().estado.tituloDescritivo);
    carregaRegistro();
    m_ctx.ui().status(QStringLiteral("Concluído"));
    return true;
}

bool DigitacaoDireta::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only resizes of the value panel matter, and only once boxes exist.
    if (objeto == m_pnValores && evento->type() == QEvent::Resize && !m_caixasValores.isEmpty()) {
        const int largura = larguraCaixaValor(m_pnValores->width(), m_caixasValores.size());
        for (CaixaCampo *c : m_caixasValores)
            c->parentWidget()->setFixedWidth(largura);
    }
    return QWidget::eventFilter(objeto, evento);
}

// Also syncs each group's visibility with its field's visible flag.
void DigitacaoDireta::aplicaTitulos(bool descritivos)
{
    Tabela &t = m_ctx.estoque();
    for (CaixaCampo *c : m_caixasValores) {
        const int i = t.indiceCampo(c->campo());
        if (i < 0)
            continue;
        auto *g = static_cast<QGroupBox *>(c->parentWidget());
        g->setVisible(t.campo(i).visivel);
        g->setTitle(TituloCampoEstoque(t.campo(i), descritivos) + QLatin1Char(':'));
    }
}

void DigitacaoDireta::btCampoLabelClick()
{
    // Each click applies the opposite of the mode this button stored last, then stores the mode it
    // applied.
    aplicaTitulos(!m_captionsDeCampo);
    m_captionsDeCampo = !m_captionsDeCampo;
}

void DigitacaoDireta::aoEntrar(CaixaCampo *caixa)
{
    // Yellow while focused; aoSair restores the default background.
    pintaFundo(caixa, CorFoco);
    AmbienteEstoque &amb = m_ctx.ambiente();
    // The indicator counts only while its group is shown; an unchecked group gives 0.
    const IndicadorTipo indicador =
        m_tipoValor->isVisibleTo(this) ? IndicadorTipo(indicadorEscolhido()) : IndicadorTipo::Nenhum;
    const QString ajuda = RetornaAjudaCampo(amb, caixa->campo(), amb.empresa.FinaModa, indicador, m_dica.get());
    QPalette p = m_memo->palette();
    // The help colour follows fonteAjudaVermelha, read after RetornaAjudaCampo has run: red when
    // set, blue otherwise.
    p.setColor(QPalette::Text, amb.estado.fonteAjudaVermelha ? QColor(Qt::red) : QColor(Qt::blue));
    m_memo->setPalette(p);
    m_memo->setPlainText(QStringLiteral("\n\n") + ajuda);
    // A value box takes the focus with nothing selected, the caret after
    // the value.
    if (m_caixasValores.contains(caixa)) {
        caixa->deselect();
        caixa->end(false);
    }
}

void DigitacaoDireta::aoSair(CaixaCampo *caixa)
{
    pintaFundo(caixa, QColor());
    // Leaving the MVA or base-reduction box reapplies the indicator rules.
    if (caixa->campo() == QLatin1String("PC_MVA") || caixa->campo() == QLatin1String("PC_REDUCAO_BC"))
        aplicaRegras();
    limpaAjuda();
    // Leaving the NCM box tries to fill in its description.
    if (caixa == m_ncm)
        aoSairNcm();
}

void DigitacaoDireta::limpaAjuda()
{
    m_memo->clear();
}

void DigitacaoDireta::aoSairNcm()
{
    Tabela &t = m_ctx.estoque();
    // Only a record being edited on a visible page gets the description filled in.
    if (!t.emEdicao() || !isVisible())
        return;
    QString descricao;
    // When the trimmed code is found in the NCM index, the cleaned description is written into the
    // record and shown.
    if (m_ctx.indiceNcm().localiza(m_ncm->text().trimmed(), &descricao)) {
        t.defineTexto(QStringLiteral("DS_PRODMERC"), RetornaLimpaDescricaoNCM(descricao));
        m_descricaoNcm->setText(t.texto(QStringLiteral("DS_PRODMERC")));
    }
}

void DigitacaoDireta::aoEditarNcm()
{
    Sessao &s = m_ctx.sessao();
    Tabela &t = m_ctx.estoque();
    // Only typing while a company is selected and the main window is active counts; hasFocus
    // screens out changes made by code.
    if (!s.Empresa.Selecionada || !s.regras.tela.janelaPrincipalAtiva || !m_ncm->hasFocus())
        return;
    // Fewer than eight characters (the mask stores no blanks) means the code is incomplete, e.g.
    // "12345". Any description left from an earlier code is then cleared, opening edit state if
    // needed.
    if (m_ncm->text().size() < 8) {
        if (!t.emEdicao())
            t.edita();
        t.defineTexto(QStringLiteral("DS_PRODMERC"), QString());
        m_descricaoNcm->clear();
    }
}

void DigitacaoDireta::btPesquisarCodigoClick()
{
    Sessao &s = m_ctx.sessao();
    Interacao &ui = m_ctx.ui();
    Tabela &ncm = s.dm.cdsTabelaNCM;
    // Removing the filter gives the search the whole NCM table.
    ncm.removeFiltro();
    if (!m_ctx.conectado()) {
        ui.mensagem(QStringLiteral("Sem conexão com a internet no momento!\n\nAlgumas funções não estarão "
                                   "disponiveis no aplicativo, especialmente em relação a \"download\" de "
                                   "tabelas utilizadas, entre elas a tabela de NCM"));
        return;
    }
    const QString arquivo = CaminhoTabelaNcmInstalada(s.pastas);
    if (!QFile::exists(arquivo)) {
        ui.mensagem(QStringLiteral("A tabela de códigos NCM não foi encontrada!\n\nRecarregue o aplicativo para "
                                   "tentar recuperar esses dados."));
        return;
    }
    // An empty table is loaded from the installed file. Otherwise the table is positioned at the
    // typed code, or at its first row when the code is not found.
    if (ncm.quantidadeTotal() == 0) {
        ui.mensagem(QStringLiteral("A tabela de códigos NCM vazia!\nClique OK e aguarde carga dos dados."));
        ui.status(QStringLiteral("Aguarde..."));
        QString erro;
        if (!CarregaArquivoTabelaNcm(ncm, arquivo, &erro))
            ui.mensagem(erro, QString(), TipoMensagem::Erro);
        ui.status(QString());
    } else {
        const QString codigo = m_ncm->text().trimmed();
        if (!codigo.isEmpty() && !m_ctx.indiceNcm().posiciona(codigo))
            ncm.primeiro();
    }
    // Emitted after every branch that does not return early, including a failed load.
    Q_EMIT pesquisaNcmPedida();
}

// Receives a chosen NCM code. Replacing a different non-empty code asks first, with No as the
// default answer.
void DigitacaoDireta::copiaCodigoNcm(const QString &codigo, const QString &descricao)
{
    Tabela &t = m_ctx.estoque();
    const bool temRegistro = t.emEdicao() || !t.vazia();
    const QString atual = temRegistro ? t.texto(QStringLiteral("CD_NCM")) : QString();
    bool copia = true;
    if (!atual.isEmpty() && atual != codigo) {
        copia = m_ctx.ui().pergunta(RetornaPerguntaSubstituicaoNcm(atual, t.texto(QStringLiteral("DS_PRODMERC"))),
                                    QStringLiteral("Atenção"), {Botao::Sim, Botao::Nao}, Botao::Nao)
                == Botao::Sim;
    }
    if (copia) {
        if (!t.emEdicao())
            t.edita();
        t.defineTexto(QStringLiteral("CD_NCM"), codigo);
        t.defineTexto(QStringLiteral("DS_PRODMERC"), RetornaLimpaDescricaoNCM(descricao));
        carregaRegistro();
    }
    // Focus returns to the NCM box whether or not the code was copied.
    m_ncm->setFocus();
}

void DigitacaoDireta::aoEscolherTipoValor(int id)
{
    // carregaRegistro checks the buttons from code; any click that arrives while it runs is
    // ignored here.
    if (m_carregando)
        return;
    Tabela &t = m_ctx.estoque();
    if (!t.emEdicao())
        t.edita();
    // Stores the id, 1 or 2, as the TP_VALOR text.
    t.defineTexto(CampoTipoValor, QString::number(id));
    DbTipoValorClick();
}

// Indicator 1 (PMPF) writes 0 to MVA and base reduction, reloads those boxes and disables them in
// silver. Indicator 2 enables them. With no indicator chosen they stay disabled.
void DigitacaoDireta::DbTipoValorClick()
{
    limpaAjuda();
    Tabela &t = m_ctx.estoque();
    const int indicador = indicadorEscolhido();
    for (const QString &campo : {QStringLiteral("PC_MVA"), QStringLiteral("PC_REDUCAO_BC")}) {
        CaixaCampo *c = nullptr;
        for (CaixaCampo *v : m_caixasValores)
            if (v->campo() == campo)
                c = v;
        if (!c)
            continue;
        if (indicador == 1) {
            pintaFundo(c, CorPrata);
            if (!t.emEdicao())
                t.edita();
            t.defineReal(campo, 0);
            // The buffer now holds 0, which differs from any earlier typed value, so carrega
            // replaces the box text.
            c->carrega();
            c->setEnabled(false);
        } else {
            pintaFundo(c, QColor());
            c->setEnabled(indicador == 2);
        }
    }
}

// Stops at the first box whose text still cannot be written, warns using the field's label and
// focuses that box. Returns true when every box is clear.
bool DigitacaoDireta::gravaCaixasPendentes()
{
    Tabela &t = m_ctx.estoque();
    for (CaixaCampo *c : m_caixasFixas + m_caixasValores) {
        if (c->gravaPendente())
            continue;
        const int i = t.indiceCampo(c->campo());
        m_ctx.ui().mensagem(QStringLiteral("'") + c->text() + QStringLiteral("' não é um valor válido para o campo ")
                                + (i >= 0 ? t.campo(i).rotuloOuNome() : c->campo()),
                            QString(), TipoMensagem::Aviso);
        c->setFocus();
        return false;
    }
    return true;
}

void DigitacaoDireta::atualizaTotal()
{
    Tabela &t = m_ctx.estoque();
    // "Vazio" appears only for a truly empty table: no visible rows, no edit in progress, tag 0
    // and a total of 0. Otherwise the visible count is shown.
    m_total->setText(t.vazia() && !t.emEdicao() && t.tag() == 0 && t.quantidadeTotal() == 0
                         ? QStringLiteral("Vazio")
                         : QString::number(t.quantidade()));
}

void DigitacaoDireta::carregaRegistro()
{
    // Guard against table signals raised by the reloads below.
    if (m_carregando)
        return;
    m_carregando = true;
    Tabela &t = m_ctx.estoque();
    for (CaixaCampo *c : m_caixasFixas + m_caixasValores)
        c->carrega();
    // An insert in progress counts as a record even when the table is empty.
    const bool temRegistro = t.emEdicao() || !t.vazia();
    m_descricaoNcm->setText(temRegistro ? t.texto(QStringLiteral("DS_PRODMERC")) : QString());
    m_identificador->setText(temRegistro ? t.texto(QStringLiteral("NR_REGISTRO")) : QString());
    const QString tipo = temRegistro && t.temCampo(CampoTipoValor) ? t.texto(CampoTipoValor) : QString();
    // Exclusivity is switched off so both buttons can be unchecked when TP_VALOR is empty or holds
    // another value.
    m_opcoesTipo->setExclusive(false);
    for (int id = 1; id <= 2; ++id)
        m_opcoesTipo->button(id)->setChecked(tipo == QString::number(id));
    m_opcoesTipo->setExclusive(true);
    atualizaTotal();
    aplicaRegras();
    m_carregando = false;
}

void DigitacaoDireta::aplicaRegras()
{
    Tabela &t = m_ctx.estoque();
    // The record number shows while browsing or editing, not while inserting.
    const bool mostraNumero = t.estado() == EstadoTabela::Navegacao || t.estado() == EstadoTabela::Edicao;
    m_identificador->setVisible(mostraNumero);
    m_rotuloIdentificador->setVisible(mostraNumero);
    // The PMPF/MVA rules apply only while the indicator group is shown.
    if (!m_tipoValor->isVisibleTo(this))
        return;
    const int indicador = indicadorEscolhido();
    for (CaixaCampo *c : m_caixasValores) {
        if (c->campo() != QLatin1String("PC_MVA") && c->campo() != QLatin1String("PC_REDUCAO_BC"))
            continue;
        // Unlike DbTipoValorClick, this sets only the box text to 0,00 and does not write the
        // table.
        if (indicador == 1) {
            pintaFundo(c, CorPrata);
            c->setText(QStringLiteral("0,00"));
            c->setEnabled(false);
        } else {
            pintaFundo(c, QColor());
            c->setEnabled(indicador == 2);
        }
    }
}

} // namespace quorvel

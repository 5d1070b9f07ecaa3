/*
 * Lays out the company registration screen: line edits and combo boxes tied by field name to the
 * companies table, a record navigator, the period and legal-provision groups, and one radio group
 * per parameter tab. Typing and choices go into the current record through editaRegistro, which
 * puts the table in edit mode first; the table's change signals come back through atualizaCaixas,
 * which rewrites only controls whose shown value differs. The radio groups show the session's
 * EscolhasCadastro, and a click runs the core handler while m_atualizando holds back the
 * table-driven refreshes until it finishes. An event filter colours the focused control and puts
 * its help in the status line.
 */
#include "pagina_empresas_cadastro.h"

#include "session/sessao.h"
#include "notas_fiscais_eletronicas.h"
#include "pagina_empresas_selecao.h"
#include "registry/validacao_empresa.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const QString campoRegime = QStringLiteral("DS_REGIME");
const QString campoTipoInformante = QStringLiteral("TP_INFORMANTE");
const QString campoDocumento = QStringLiteral("CD_DOCUMENTO");

// An edit mask of the table ("!99/99/0099;1;_") in Qt's notation: Qt's "9"
// is a required digit and "0" an optional one, the other way round.
struct Mascara
{
    // The Qt input mask: the converted format, ';' and the blank character; empty when the table
    // gives no mask.
    QString qt;
    // True when the mask's second part is "1": literals such as '/' are stored with the value.
    bool gravaLiterais = false;
    // Blank character, taken from the mask's third part when there is one.
    QChar branco = QLatin1Char('_');
};

// Example: "!99/99/0099;1;_" loses the '!', swaps the digits to "00/00/9900", keeps literals and
// becomes "00/00/9900;_".
Mascara converteMascara(const QString &mascara)
{
    Mascara m;
    // An empty mask leaves qt empty, which callers read as an unmasked field.
    if (mascara.isEmpty())
        return m;
    const QStringList partes = mascara.split(QLatin1Char(';'));
    // QStringList::value gives an empty string for a missing part, so one- or two-part masks still
    // convert.
    QString formato = partes.value(0);
    formato.remove(QLatin1Char('!'));
    for (QChar &c : formato) {
        if (c == QLatin1Char('9'))
            c = QLatin1Char('0');
        else if (c == QLatin1Char('0'))
            c = QLatin1Char('9');
    }
    m.gravaLiterais = partes.value(1) == QLatin1String("1");
    // Only the first character of the third part is used.
    if (!partes.value(2).isEmpty())
        m.branco = partes.value(2).at(0);
    m.qt = formato + QLatin1Char(';') + m.branco;
    return m;
}

QString estiloFoco()
{
    const QColor c = CorFocoCadastroEmpresa();
    return QStringLiteral("background: rgb(%1, %2, %3);").arg(c.red()).arg(c.green()).arg(c.blue());
}

void marcaSomenteLeitura(QLineEdit *caixa)
{
    caixa->setReadOnly(true);
    // Set through a style sheet; eventFilter skips read-only boxes, so the focus colour never
    // replaces this.
    caixa->setStyleSheet(QStringLiteral("QLineEdit { background: silver; }"));
}

} // namespace

PaginaEmpresasCadastro::PaginaEmpresasCadastro(Sessao &sessao, QTabWidget *parametros, QWidget *parent)
    : QWidget(parent)
    , m_sessao(sessao)
    , m_parametros(parametros)
{
    setObjectName(QStringLiteral("pnCadastroEmpresa"));
    m_nfe = new TfNotasFiscaisEletronicas(sessao.ui(), this);

    // Three columns: the company and its informant; the periods, the legal
    // provision and the NF-e keys; the parameter tabs.
    auto *colunas = new QHBoxLayout;
    colunas->addWidget(montaFormulario(), 1, Qt::AlignTop);
    colunas->addWidget(montaPeriodos(), 0, Qt::AlignTop);
    auto *esquerda = new QVBoxLayout;
    esquerda->setSpacing(6);
    esquerda->addWidget(montaNavegador());
    esquerda->addLayout(colunas);
    esquerda->addStretch(1);

    // Parameter tabs: one option group per tab.
    const QString titulos[] = {QStringLiteral("Origem dos dados:"), QStringLiteral("Finalidade:"),
                               QStringLiteral("Modalidade:"), QStringLiteral("Motivos:")};
    // Tab index g is taken as Grupo(g), and the titles follow the same order; the tab widget needs
    // its four pages before this runs.
    for (int g = 0; g < 4; ++g)
        novoGrupoOpcoes(Grupo(g), titulos[g], m_parametros->widget(g));
    m_parametros->setMinimumWidth(440);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(esquerda, 1);
    layout->addWidget(m_parametros);

    // The table's signals are connected before the first atualiza, so the screen starts from the
    // current record.
    ligaTabela();
    // Application-wide focus changes are needed to see the focus leave a whole group, which no
    // event of a single control reports; disconnected in the destructor.
    connect(qApp, &QApplication::focusChanged, this, &PaginaEmpresasCadastro::aoTrocarFoco);
    connect(m_parametros, &QTabWidget::currentChanged, this, [this](int indice) {
        // Clamped to 0–3 before it is stored as the active parameter tab; currentChanged reports
        // -1 when no tab is current.
        m_sessao.cadastro.abaAtiva = AbaParametros(qBound(0, indice, 3));
    });
    atualiza();
}

PaginaEmpresasCadastro::~PaginaEmpresasCadastro()
{
    // The focus moves while the child widgets are destroyed, after this
    // destructor: the application must no longer call aoTrocarFoco then.
    disconnect(qApp, nullptr, this, nullptr);
}

// --- Building ---------------------------------------------------------------

QWidget *PaginaEmpresasCadastro::montaNavegador()
{
    auto *barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("NavegadorEmpresas"));
    auto *layout = new QHBoxLayout(barra);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    struct Def { const char *nome; const char *texto; const char *dica; QStyle::StandardPixmap icone; };
    const Def defs[] = {
        {"btIncluirEmpresa", "Incluir", "Incluir uma nova empresa", QStyle::SP_FileDialogNewFolder},
        {"btExcluirEmpresa", "Excluir", "Excluir esta empresa", QStyle::SP_TrashIcon},
        {"btEditarEmpresa", "Editar", "Editar os dados desta empresa", QStyle::SP_FileDialogContentsView},
        {"btGravarEmpresa", "Gravar", "Gravar os dados da empresa", QStyle::SP_DialogSaveButton},
        {"btCancelarEmpresa", "Cancelar", "Cancelar as alterações", QStyle::SP_DialogCancelButton},
    };
    // Button i goes into m_navegador[i] and aoNavegar gets BotaoNavegador(i), so the order of defs
    // must match that enum.
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton(barra);
        b->setObjectName(QLatin1String(defs[i].nome));
        b->setText(QString::fromUtf8(defs[i].texto));
        b->setToolTip(QString::fromUtf8(defs[i].dica));
        b->setIcon(style()->standardIcon(defs[i].icone));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(86);
        layout->addWidget(b);
        m_navegador[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { aoNavegar(BotaoNavegador(i)); });
    }
    layout->addStretch(1);
    return barra;
}

QLineEdit *PaginaEmpresasCadastro::novaCaixa(const QString &campo, QWidget *pai, const QString &nome)
{
    auto *caixa = new QLineEdit(pai);
    // Default object name is "dbe" followed by the field name.
    caixa->setObjectName(nome.isEmpty() ? QStringLiteral("dbe") + campo : nome);
    const Tabela &t = empresas();
    const int i = t.indiceCampo(campo);
    // A field the table lacks gets neither mask nor length limit; a field with a mask gets the Qt
    // mask, otherwise the length is capped at the field's effective size.
    if (i >= 0) {
        const Mascara m = converteMascara(t.campo(i).mascaraEdicao);
        if (!m.qt.isEmpty())
            caixa->setInputMask(m.qt);
        else
            caixa->setMaxLength(t.campo(i).tamanhoEfetivo());
    }
    // Two maps: by field for refreshes and lookups, by control for the event filter's help text.
    m_caixas.insert(campo, caixa);
    m_campoDoControle.insert(caixa, campo);
    caixa->installEventFilter(this);
    // textEdited fires only on the user's typing, not on setText, so refreshes from the table do
    // not write back.
    connect(caixa, &QLineEdit::textEdited, this, [this, campo, caixa] { aoDigitar(campo, caixa); });
    return caixa;
}

QWidget *PaginaEmpresasCadastro::montaFormulario()
{
    auto *quadro = new QGroupBox(QStringLiteral("Dados da empresa e do responsável pelas informações"), this);
    quadro->setObjectName(QStringLiteral("gbDadosEmpresa"));
    auto *grade = new QGridLayout(quadro);
    grade->setHorizontalSpacing(8);
    grade->setVerticalSpacing(4);
    int linha = 0;
    auto rotulo = [quadro](const QString &texto) {
        auto *r = new QLabel(texto, quadro);
        r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return r;
    };

    // Registration, single-registration box and its help.
    QLineEdit *ie = novaCaixa(QStringLiteral("CD_IE"), quadro);
    ie->setMaximumWidth(150);
    m_ieUnica = new QCheckBox(QStringLiteral("IE única"), quadro);
    m_ieUnica->setObjectName(QStringLiteral("dbcFL_IE_UNICA"));
    m_ajudaIe = new QToolButton(quadro);
    m_ajudaIe->setObjectName(QStringLiteral("btAjudaInscricaoUnica"));
    m_ajudaIe->setText(QStringLiteral("?"));
    m_ajudaIe->setToolTip(TituloAjudaInscricaoUnica());
    auto *linhaIe = new QHBoxLayout;
    linhaIe->addWidget(ie);
    linhaIe->addWidget(m_ieUnica);
    linhaIe->addWidget(m_ajudaIe);
    linhaIe->addStretch(1);
    grade->addWidget(rotulo(QStringLiteral("Inscrição Estadual-QX:")), linha, 0);
    grade->addLayout(linhaIe, linha++, 1);

    QLineEdit *cnpj = novaCaixa(QStringLiteral("CD_CNPJ"), quadro);
    cnpj->setMaximumWidth(150);
    grade->addWidget(rotulo(QStringLiteral("CNPJ:")), linha, 0);
    grade->addWidget(cnpj, linha++, 1, Qt::AlignLeft);

    grade->addWidget(rotulo(QStringLiteral("Nome empresarial:")), linha, 0);
    grade->addWidget(novaCaixa(QStringLiteral("NM_EMPRESA"), quadro), linha++, 1);

    m_regime = new QComboBox(quadro);
    m_regime->setObjectName(QStringLiteral("dblDS_REGIME"));
    m_regime->addItems(ItensRegimeApuracao());
    m_regime->setMinimumWidth(220);
    grade->addWidget(rotulo(QStringLiteral("Regime de apuração:  ")), linha, 0);
    grade->addWidget(m_regime, linha++, 1, Qt::AlignLeft);

    m_tipoInformante = new QComboBox(quadro);
    m_tipoInformante->setObjectName(QStringLiteral("dblTP_INFORMANTE"));
    m_tipoInformante->addItems(ItensTipoInformante());
    m_tipoInformante->setMinimumWidth(220);
    grade->addWidget(rotulo(QStringLiteral("Vínculo empresarial:")), linha, 0);
    grade->addWidget(m_tipoInformante, linha++, 1, Qt::AlignLeft);

    m_legendaDocumento = rotulo(QStringLiteral("Documento:"));
    m_legendaDocumento->setObjectName(QStringLiteral("stDocumento"));
    // Named explicitly; its label text changes with the informant type in atualizaCaixas.
    QLineEdit *documento = novaCaixa(campoDocumento, quadro, QStringLiteral("dbeCPF_DOCUMENTO"));
    documento->setMaximumWidth(150);
    grade->addWidget(m_legendaDocumento, linha, 0);
    grade->addWidget(documento, linha++, 1, Qt::AlignLeft);

    grade->addWidget(rotulo(QStringLiteral("Nome:")), linha, 0);
    grade->addWidget(novaCaixa(QStringLiteral("NM_INFORMANTE"), quadro), linha++, 1);
    grade->addWidget(rotulo(QStringLiteral("email :")), linha, 0);
    grade->addWidget(novaCaixa(QStringLiteral("DS_EMAIL"), quadro), linha++, 1);
    QLineEdit *telefone = novaCaixa(QStringLiteral("DS_TELEFONE"), quadro);
    telefone->setMaximumWidth(150);
    grade->addWidget(rotulo(QStringLiteral("Telefone:")), linha, 0);
    grade->addWidget(telefone, linha++, 1, Qt::AlignLeft);
    grade->setColumnStretch(1, 1);

    // The combo boxes join the same focus handling as the line edits; activated fires only on a
    // user's choice.
    for (QComboBox *lista : {m_regime, m_tipoInformante}) {
        const QString campo = lista == m_regime ? campoRegime : campoTipoInformante;
        m_campoDoControle.insert(lista, campo);
        lista->installEventFilter(this);
        connect(lista, qOverload<int>(&QComboBox::activated), this,
                [this, campo, lista] { aoEscolherLista(campo, lista); });
    }
    connect(m_ieUnica, &QCheckBox::clicked, this, [this](bool marcado) {
        // With no record to edit, the box is reset from the table, undoing the click.
        if (!editaRegistro(true)) {
            atualizaCaixas();
            return;
        }
        // Stored as "S" or "N"; atualizaCaixas checks the box only for "S".
        empresas().defineTexto(QStringLiteral("FL_IE_UNICA"), marcado ? QStringLiteral("S") : QStringLiteral("N"));
    });
    connect(m_ajudaIe, &QToolButton::clicked, this, &PaginaEmpresasCadastro::perguntaInscricaoUnica);
    return quadro;
}

QWidget *PaginaEmpresasCadastro::montaPeriodos()
{
    auto *faixa = new QWidget(this);
    faixa->setObjectName(QStringLiteral("pnPeriodos"));
    auto *layout = new QVBoxLayout(faixa);
    layout->setContentsMargins(0, 0, 0, 0);

    m_gbDataBase = new QGroupBox(QStringLiteral("Data referência da apuração (dd/mm/aaaa):"), faixa);
    m_gbDataBase->setObjectName(QStringLiteral("gbDataBase"));
    m_gbDataBase->setMinimumWidth(270);
    auto *data = new QHBoxLayout(m_gbDataBase);
    data->addWidget(novaCaixa(QStringLiteral("DS_DATABASE"), m_gbDataBase));
    m_ajudaData = new QToolButton(m_gbDataBase);
    m_ajudaData->setObjectName(QStringLiteral("btAjudaDataBase"));
    m_ajudaData->setText(QStringLiteral("?"));
    data->addWidget(m_ajudaData);
    layout->addWidget(m_gbDataBase, 0, Qt::AlignLeft);

    m_gbPeriodos = new QGroupBox(faixa);
    m_gbPeriodos->setObjectName(QStringLiteral("gbPeriodos"));
    auto *periodos = new QHBoxLayout(m_gbPeriodos);
    periodos->setContentsMargins(4, 4, 4, 4);
    m_gbMes = new QGroupBox(QStringLiteral("Mês de referência (mm/aaaa):"), m_gbPeriodos);
    m_gbMes->setObjectName(QStringLiteral("gbPeriodoApuracao"));
    (new QHBoxLayout(m_gbMes))->addWidget(novaCaixa(QStringLiteral("DS_MES_APURACAO"), m_gbMes));
    m_gbRelv = new QGroupBox(QStringLiteral("Lançamento-RELV (mm/aaaa):"), m_gbPeriodos);
    m_gbRelv->setObjectName(QStringLiteral("gbRelv"));
    (new QHBoxLayout(m_gbRelv))->addWidget(novaCaixa(QStringLiteral("DS_MES_RELV"), m_gbRelv));
    periodos->addWidget(m_gbMes);
    periodos->addWidget(m_gbRelv);
    periodos->addStretch(1);
    layout->addWidget(m_gbPeriodos, 0, Qt::AlignLeft);

    m_gbDispositivo = new QGroupBox(QStringLiteral("Dispositivo legal:"), faixa);
    m_gbDispositivo->setObjectName(QStringLiteral("gbDispositivo"));
    auto *dispositivo = new QHBoxLayout(m_gbDispositivo);
    m_dispositivo = new QComboBox(m_gbDispositivo);
    m_dispositivo->setObjectName(QStringLiteral("dblDS_DISPOSITIVO"));
    m_dispositivo->addItems(m_sessao.cadastro.dispositivoItens);
    m_dispositivo->setEnabled(false); // set by the program
    dispositivo->addWidget(m_dispositivo);
    QLineEdit *numero = novaCaixa(QStringLiteral("NR_DISPOSITIVO"), m_gbDispositivo);
    numero->setMaximumWidth(70);
    QLineEdit *ano = novaCaixa(QStringLiteral("NR_DISPOSITIVO_ANO"), m_gbDispositivo);
    ano->setMaximumWidth(50);
    // Number and year of the legal provision are only shown: read-only, with the silver
    // background.
    marcaSomenteLeitura(numero);
    marcaSomenteLeitura(ano);
    dispositivo->addWidget(numero);
    dispositivo->addWidget(ano);
    layout->addWidget(m_gbDispositivo, 0, Qt::AlignLeft);

    m_chavesNfe = new QPushButton(QStringLiteral("Informar chaves NFe"), faixa);
    m_chavesNfe->setObjectName(QStringLiteral("btChavesNFe"));
    m_chavesNfe->setToolTip(QStringLiteral("Clique para informar o(s) número(s) de acesso(s) à(s) NFe"));
    layout->addWidget(m_chavesNfe, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(m_ajudaData, &QToolButton::clicked, this,
            [this] { m_sessao.ui().mensagem(TextoAjudaDataReferencia()); });
    connect(m_chavesNfe, &QPushButton::clicked, this, &PaginaEmpresasCadastro::abreChavesNFe);
    return faixa;
}

QGroupBox *PaginaEmpresasCadastro::novoGrupoOpcoes(Grupo grupo, const QString &titulo, QWidget *pagina)
{
    // Indexed by Grupo: Origem, Finalidade, Modalidade, Motivo.
    static const char *nomes[] = {"rgOrigemDados", "rgFinalidade", "rgModalidade", "rgMotivos"};
    auto *layoutPagina = new QVBoxLayout(pagina);
    auto *caixa = new QGroupBox(titulo, pagina);
    caixa->setObjectName(QLatin1String(nomes[grupo]));
    // The layout is not kept; mostraGrupo reaches it through caixa->layout() to add the radio
    // buttons.
    new QVBoxLayout(caixa);
    layoutPagina->addWidget(caixa, 0, Qt::AlignLeft | Qt::AlignTop);
    layoutPagina->addStretch(1);
    m_grupos[grupo] = caixa;
    // Button ids are the item indices given in mostraGrupo, so idClicked hands over the chosen
    // index directly.
    m_botoes[grupo] = new QButtonGroup(caixa);
    connect(m_botoes[grupo], &QButtonGroup::idClicked, this,
            [this, grupo](int indice) { aoClicarOpcao(grupo, indice); });
    return caixa;
}

void PaginaEmpresasCadastro::ligaTabela()
{
    Tabela &t = empresas();
    // Skipped while aoClicarOpcao runs its core handlers, which may change the record several
    // times; it refreshes once at the end.
    auto atualizaSe = [this] {
        if (!m_atualizando)
            atualizaCaixas();
    };
    connect(&t, &Tabela::registroAtualMudou, this, atualizaSe);
    connect(&t, &Tabela::estadoMudou, this, atualizaSe);
    connect(&t, &Tabela::dadosRedefinidos, this, atualizaSe);
    connect(&t, &Tabela::linhaAlterada, this, atualizaSe);
}

// --- Access -----------------------------------------------------------------

Tabela &PaginaEmpresasCadastro::empresas() const
{
    return m_sessao.dm.cdsEmpresas;
}

bool PaginaEmpresasCadastro::temRegistro() const
{
    const Tabela &t = empresas();
    // A record being inserted counts even when no row is current.
    return t.emEdicao() || t.linhaAtual() >= 0;
}

QLineEdit *PaginaEmpresasCadastro::caixa(const QString &campo) const
{
    return m_caixas.value(campo);
}

QAbstractButton *PaginaEmpresasCadastro::opcao(Grupo grupo, int indice) const
{
    return m_botoes[grupo]->button(indice);
}

bool PaginaEmpresasCadastro::editaRegistro(bool inserindoSeVazia)
{
    Tabela &t = empresas();
    if (t.emEdicao())
        return true;
    // With no current row, only a caller that allows insertion goes on to edit.
    if (t.linhaAtual() < 0 && !inserindoSeVazia)
        return false;
    return t.edita(); // an empty table gets a new record
}

// --- Showing ------------------------------------------------------------------

void PaginaEmpresasCadastro::atualiza()
{
    atualizaCaixas();
    atualizaGrupos();
}

QString PaginaEmpresasCadastro::valorDaCaixa(const QString &campo, const QLineEdit *caixa) const
{
    const Tabela &t = empresas();
    const int i = t.indiceCampo(campo);
    // A field the table lacks converts an empty mask, so the raw text is returned.
    const Mascara m = converteMascara(i >= 0 ? t.campo(i).mascaraEdicao : QString());
    if (m.qt.isEmpty())
        return caixa->text();
    // Masked: nothing typed is an empty value; literals are kept only when
    // the mask says so; blanks become spaces.
    const QString mostrado = caixa->displayText();
    bool temDigito = false;
    // Example with "00/00/9900;_" and nothing typed: the shown "__/__/____" has no digit, so the
    // value is empty instead of the leftover slashes.
    for (QChar c : mostrado)
        temDigito = temDigito || c.isDigit();
    if (!temDigito)
        return QString();
    QString valor;
    const QString formato = m.qt.section(QLatin1Char(';'), 0, 0);
    // Example: "12/03/2024" is kept whole when literals are stored; otherwise the '/' at format
    // positions 2 and 5 is dropped, giving "12032024".
    for (int k = 0; k < mostrado.size(); ++k) {
        const bool literal = k < formato.size() && formato.at(k) != QLatin1Char('0')
                             && formato.at(k) != QLatin1Char('9');
        if (literal && !m.gravaLiterais)
            continue;
        // Blank characters become spaces, then the value is trimmed.
        valor += mostrado.at(k) == m.branco ? QLatin1Char(' ') : mostrado.at(k);
    }
    return valor.trimmed();
}

void PaginaEmpresasCadastro::atualizaCaixas()
{
    const Tabela &t = empresas();
    const bool registro = temRegistro();
    auto valor = [&](const QString &campo) {
        return registro && t.temCampo(campo) ? t.texto(campo) : QString();
    };
    for (auto it = m_caixas.cbegin(); it != m_caixas.cend(); ++it) {
        QLineEdit *caixa = it.value();
        // The control being typed into is skipped, so its cursor and partial input are not
        // replaced.
        if (caixa == m_digitando)
            continue;
        const QString texto = valor(it.key());
        // Compared through valorDaCaixa, so a masked box that differs from the record only in
        // literals or blanks is not rewritten.
        if (valorDaCaixa(it.key(), caixa) != texto) {
            const QSignalBlocker bloqueio(caixa);
            caixa->setText(texto);
        }
    }
    for (QComboBox *lista : {m_regime, m_tipoInformante}) {
        if (lista == m_digitando)
            continue;
        const QSignalBlocker bloqueio(lista);
        // The stored value is trimmed before the lookup; no match gives index -1, an empty combo.
        lista->setCurrentIndex(lista->findText(valor(m_campoDoControle.value(lista)).trimmed()));
    }
    {
        const QSignalBlocker bloqueio(m_dispositivo);
        m_dispositivo->setCurrentIndex(m_dispositivo->findText(valor(QStringLiteral("DS_DISPOSITIVO"))));
    }
    // Checked only for "S" after trimming; no record means unchecked.
    m_ieUnica->setChecked(valor(QStringLiteral("FL_IE_UNICA")).trimmed() == QLatin1String("S"));
    m_legendaDocumento->setText(
        RetornaTipoDocumentoResponsavel(valor(campoTipoInformante), m_legendaDocumento->text()));
    atualizaNavegador();
}

void PaginaEmpresasCadastro::atualizaNavegador()
{
    const Tabela &t = empresas();
    const bool editando = t.emEdicao();
    const bool temLinha = t.linhaAtual() >= 0;
    // While editing only Gravar and Cancelar are on; otherwise Incluir always, Excluir and Editar
    // only with a current row.
    m_navegador[Incluir]->setEnabled(!editando);
    m_navegador[Excluir]->setEnabled(!editando && temLinha);
    m_navegador[Editar]->setEnabled(!editando && temLinha);
    m_navegador[Gravar]->setEnabled(editando);
    m_navegador[Cancelar]->setEnabled(editando);
}

void PaginaEmpresasCadastro::mostraGrupo(Grupo grupo, const GrupoOpcoes &opcoes)
{
    QGroupBox *caixa = m_grupos[grupo];
    QButtonGroup *botoes = m_botoes[grupo];
    QStringList atuais;
    for (QAbstractButton *b : botoes->buttons())
        atuais << b->text();
    // Buttons are rebuilt only when the item texts differ, so repeated refreshes keep the existing
    // buttons.
    if (atuais != opcoes.itens) {
        for (QAbstractButton *b : botoes->buttons()) {
            botoes->removeButton(b);
            delete b;
        }
        for (int i = 0; i < opcoes.itens.size(); ++i) {
            auto *b = new QRadioButton(opcoes.itens.at(i), caixa);
            // Named after the group and the index, such as "rgFinalidade_2".
            b->setObjectName(QStringLiteral("%1_%2").arg(caixa->objectName()).arg(i));
            botoes->addButton(b, i);
            caixa->layout()->addWidget(b);
        }
    }
    // A group with nothing chosen shows no checked button.
    botoes->setExclusive(false);
    // An exclusive group will not uncheck its checked button, hence exclusivity is off around this
    // loop; an index with no button, such as -1, leaves all unchecked.
    for (QAbstractButton *b : botoes->buttons())
        b->setChecked(botoes->id(b) == opcoes.indice);
    botoes->setExclusive(true);
    caixa->setVisible(opcoes.visivel);
    // The minimum width is only set when positive; zero or less keeps the previous one.
    if (opcoes.largura > 0)
        caixa->setMinimumWidth(opcoes.largura);
}

void PaginaEmpresasCadastro::atualizaGrupos()
{
    const EscolhasCadastro &c = m_sessao.cadastro;
    mostraGrupo(Origem, c.origemDados);
    mostraGrupo(Finalidade, c.finalidade);
    mostraGrupo(Modalidade, c.modalidade);
    mostraGrupo(Motivo, c.motivo);
    // Blocked so hiding or switching tabs here does not write back to abaAtiva through
    // currentChanged.
    const QSignalBlocker bloqueio(m_parametros);
    m_parametros->setTabVisible(Origem, true);
    m_parametros->setTabVisible(Finalidade, c.abaFinalidadeVisivel);
    m_parametros->setTabVisible(Modalidade, c.abaModalidadeVisivel);
    m_parametros->setTabVisible(Motivo, c.abaMotivosVisivel);
    // The remembered tab is restored only when visible; otherwise the tab widget keeps its current
    // one.
    if (m_parametros->isTabVisible(int(c.abaAtiva)))
        m_parametros->setCurrentIndex(int(c.abaAtiva));
}

void PaginaEmpresasCadastro::aplicaRegrasDeEstado(bool guiaDeTrabalho)
{
    const EscolhasCadastro &c = m_sessao.cadastro;
    // Purposes 4 and 5: two period groups side by side.
    if (c.finalidade.indice > 2) {
        m_gbPeriodos->setFixedWidth(370);
        m_gbPeriodos->setTitle(QStringLiteral("Períodos:"));
        // 370 / 2 - 5 = 180 px for the month group.
        m_gbMes->setFixedWidth(370 / 2 - 5);
    } else {
        m_gbPeriodos->setFixedWidth(180);
        m_gbPeriodos->setTitle(QString());
    }
    const bool data = DataBaseVisivel(c);
    const bool mes = MesReferenciaVisivel(c);
    const bool relv = MesRelvVisivel(c);
    m_gbDataBase->setVisible(data);
    m_gbMes->setVisible(mes);
    m_gbRelv->setVisible(relv);
    const QString chave = FinaModaDaTela(c);
    // Shown only for the purpose–modality keys "41", "42", "43" and "50" from FinaModaDaTela.
    m_chavesNfe->setVisible(chave == QLatin1String("41") || chave == QLatin1String("42")
                            || chave == QLatin1String("43") || chave == QLatin1String("50"));
    // Outside the working tab the periods band and the date help keep their visibility.
    if (guiaDeTrabalho) {
        m_gbPeriodos->setVisible(relv || mes);
        // The 0-based radio index plus one is the purpose number, so the help shows for index 3.
        m_ajudaData->setVisible(c.finalidade.indice + 1 == 4);
    }
}

// --- Reactions ------------------------------------------------------------------

void PaginaEmpresasCadastro::aoDigitar(const QString &campo, QLineEdit *caixa)
{
    // Upper-casing keeps the cursor where it was; setText does not emit textEdited again.
    if (campo == QLatin1String("NM_EMPRESA") || campo == QLatin1String("NM_INFORMANTE")) {
        const QString maiusculas = caixa->text().toUpper();
        if (maiusculas != caixa->text()) {
            const int cursor = caixa->cursorPosition();
            caixa->setText(maiusculas);
            caixa->setCursorPosition(cursor);
        }
    }
    // Marked as being typed into, so refreshes triggered by defineTexto and the one below leave
    // its text alone.
    m_digitando = caixa;
    if (editaRegistro(true))
        empresas().defineTexto(campo, valorDaCaixa(campo, caixa));
    m_digitando = nullptr;
    atualizaCaixas();
    Q_EMIT estadoAlterado();
}

void PaginaEmpresasCadastro::aoEscolherLista(const QString &campo, QComboBox *lista)
{
    m_digitando = lista;
    if (editaRegistro(true))
        empresas().defineTexto(campo, lista->currentText());
    m_digitando = nullptr;
    atualizaCaixas();
    Q_EMIT estadoAlterado();
}

void PaginaEmpresasCadastro::aoClicarOpcao(Grupo grupo, int indice)
{
    EscolhasCadastro &c = m_sessao.cadastro;
    Tabela &t = empresas();
    // Holds back ligaTabela's refreshes during the core handlers; atualiza then refreshes boxes
    // and groups once.
    m_atualizando = true;
    switch (grupo) {
    case Origem:
        c.origemDados.indice = indice;
        ClicaOrigemDados(c);
        // Only edits a row that exists; a parameter click never creates a record.
        editaRegistro(false);
        break;
    case Finalidade: {
        // The purpose works on a copy of the record's parameters, which
        // AplicaDispositivoNoRegistro writes back.
        RegistroParametrosEmpresa registro = RegistroParametrosAtual(t);
        ClicaFinalidade(c, registro, indice);
        AplicaDispositivoNoRegistro(t, registro);
        break;
    }
    case Modalidade:
        EscolheModalidade(c, indice, m_sessao.ui());
        editaRegistro(false);
        break;
    case Motivo:
        c.motivo.indice = indice;
        editaRegistro(false);
        break;
    }
    m_atualizando = false;
    atualiza();
    Q_EMIT estadoAlterado();
}

void PaginaEmpresasCadastro::aoTrocarFoco(QWidget *antes, QWidget *depois)
{
    // Leaving the data-origin or purpose group gives it its normal width.
    auto dentro = [](QWidget *w, QWidget *grupo) { return w && grupo->isAncestorOf(w); };
    bool mudou = false;
    if (dentro(antes, m_grupos[Origem]) && !dentro(depois, m_grupos[Origem])) {
        SaiOrigemDados(m_sessao.cadastro);
        m_grupos[Origem]->setMinimumWidth(m_sessao.cadastro.origemDados.largura);
        // The origin group is also shrunk to its new size hint; the purpose group only gets the
        // new minimum.
        m_grupos[Origem]->resize(m_grupos[Origem]->minimumSizeHint());
        mudou = true;
    }
    if (dentro(antes, m_grupos[Finalidade]) && !dentro(depois, m_grupos[Finalidade])) {
        SaiFinalidade(m_sessao.cadastro);
        m_grupos[Finalidade]->setMinimumWidth(m_sessao.cadastro.finalidade.largura);
        mudou = true;
    }
    if (mudou)
        updateGeometry();
}

void PaginaEmpresasCadastro::aoNavegar(BotaoNavegador botao)
{
    Tabela &t = empresas();
    // The navigator is the user's own act: the table rules run.
    m_sessao.defineConsiderarProcedimento(true);
    switch (botao) {
    case Incluir:
        if (t.insere()) {
            SincronizaCadastro(m_sessao); // a new record starts with nothing chosen
            if (QLineEdit *ie = caixa(QStringLiteral("CD_IE")))
                ie->setFocus();
        }
        break;
    case Excluir:
        // A successful delete is reported with the same signal as a save.
        if (t.exclui())
            Q_EMIT empresaGravada();
        break;
    case Editar:
        t.edita();
        break;
    case Gravar:
        if (t.posta())
            Q_EMIT empresaGravada();
        break;
    case Cancelar:
        // After cancelling, the session's choices are brought back in line with the table.
        t.cancela();
        SincronizaCadastro(m_sessao);
        break;
    }
    // Every button, whether its table call succeeded or not, ends with a full refresh and
    // estadoAlterado.
    atualiza();
    Q_EMIT estadoAlterado();
}

void PaginaEmpresasCadastro::abreChavesNFe()
{
    const EscolhasCadastro &c = m_sessao.cadastro;
    // Radio index to 1-based number, 0 when nothing is chosen; index 2 is sent as 3.
    const int finalidade = c.finalidade.escolhido() ? c.finalidade.indice + 1 : 0;
    const int modalidade = c.modalidade.escolhido() ? c.modalidade.indice + 1 : 0;
    m_nfe->abre(empresas(), finalidade, modalidade);
    // The dialog works on the same table, so the boxes are refreshed once it closes.
    atualizaCaixas();
}

void PaginaEmpresasCadastro::perguntaInscricaoUnica()
{
    // The answer is stored only when a record can be edited or created.
    const QString valor = PerguntaInscricaoUnica(m_sessao.ui());
    if (editaRegistro(true))
        empresas().defineTexto(QStringLiteral("FL_IE_UNICA"), valor);
    atualizaCaixas();
}

// --- Prompts ------------------------------------------------------------------

QString PaginaEmpresasCadastro::legendaDoGrupo(QWidget *campo) const
{
    // Walks up from the control's parent to this widget and returns the nearest group box's title,
    // or empty when there is none.
    for (QWidget *w = campo->parentWidget(); w && w != this; w = w->parentWidget())
        if (auto *grupo = qobject_cast<QGroupBox *>(w))
            return grupo->title();
    return QString();
}

bool PaginaEmpresasCadastro::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::FocusIn && evento->type() != QEvent::FocusOut)
        return QWidget::eventFilter(objeto, evento);
    // A drop-down list opening or closing moves the focus to its popup and
    // back: the control keeps its look. Changing a combo box's style sheet
    // while its popup is being shown rebuilds the popup under Qt's feet.
    if (static_cast<QFocusEvent *>(evento)->reason() == Qt::PopupFocusReason)
        return QWidget::eventFilter(objeto, evento);
    auto *controle = qobject_cast<QWidget *>(objeto);
    const QString campo = m_campoDoControle.value(objeto);
    // Only controls registered in m_campoDoControle, the line edits and the two combo boxes, are
    // coloured.
    if (!controle || campo.isEmpty())
        return QWidget::eventFilter(objeto, evento);
    auto *caixa = qobject_cast<QLineEdit *>(controle);
    // Read-only boxes keep their silver style sheet and give no help.
    if (caixa && caixa->isReadOnly())
        return QWidget::eventFilter(objeto, evento);
    const QString classe = QLatin1String(controle->metaObject()->className());
    // Drop-down lists are coloured through their palette: a style sheet
    // set on a combo box as it takes the focus from a click rebuilds its
    // popup while the click is opening it, and the program dies.
    const bool lista = qobject_cast<QComboBox *>(controle) != nullptr;
    if (evento->type() == QEvent::FocusIn) {
        if (lista) {
            QPalette p = controle->palette();
            p.setColor(QPalette::Button, CorFocoCadastroEmpresa());
            p.setColor(QPalette::Base, CorFocoCadastroEmpresa());
            controle->setPalette(p);
        } else {
            controle->setStyleSheet(classe + QStringLiteral(" { ") + estiloFoco() + QStringLiteral(" }"));
        }
        // The status line shows the field's help, with the enclosing group's title.
        m_sessao.ui().status(DicaCampoEmpresa(campo, legendaDoGrupo(controle)));
    } else {
        if (lista)
            controle->setPalette(QPalette());
        else
            controle->setStyleSheet(QString());
        m_sessao.ui().status(QString());
    }
    // The event always goes on to the base filter and so to the control.
    return QWidget::eventFilter(objeto, evento);
}

} // namespace quorvel

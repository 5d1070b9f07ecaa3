/*
 * A modal dialog where the user edits the current company record's NF-e keys, with one group box
 * and one line edit for each GrupoNFe. abre reads the keys from the record and passes them, with
 * finalidade and modalidade, to an EdicaoChavesNFe. That object decides which groups are shown and
 * which keys fill the boxes; after that abre runs the dialog. Confirming and cancelling both get
 * their keys from that object and then go through gravaNoRegistro, which writes to the record only
 * when a key differs. The table pointer and the edit object are set only while abre runs.
 */
#include "notas_fiscais_eletronicas.h"

#include "base/interacao.h"
#include "base/tabela.h"
#include "view/fonte_fixa.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Order used by every loop; the widget arrays are indexed by int(g).
constexpr GrupoNFe grupos[] = {GrupoNFe::Complementacao, GrupoNFe::Restituicao,
                               GrupoNFe::OperacoesProprias};

// Each group's record field name, also used in the object names ("gb…" and "dbe…"); an unknown
// value gives an empty name.
const char *campoDoGrupo(GrupoNFe g)
{
    switch (g) {
    case GrupoNFe::Complementacao: return "NR_NF_PGTO";
    case GrupoNFe::Restituicao: return "NR_NF_REST";
    case GrupoNFe::OperacoesProprias: return "NR_NF_OP";
    }
    return "";
}

} // namespace

// Title bar with no system buttons, so the dialog closes through Confirmar, Cancelar or Escape,
// and Escape goes to reject.
TfNotasFiscaisEletronicas::TfNotasFiscaisEletronicas(Interacao &interacao, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_interacao(interacao)
    , m_confirmar(new QPushButton(QStringLiteral("Confirmar"), this))
    , m_cancelar(new QPushButton(QStringLiteral("Cancelar"), this))
    , m_instrucao(new QLabel(InstrucaoJanelaChavesNFe(), this))
{
    setObjectName(QStringLiteral("fNotasFiscaisEletronicas"));
    setWindowTitle(TituloJanelaChavesNFe());
    setFixedSize(600, 300);
    setModal(true);

    const QFont fixa = FonteLarguraFixa(10);
    auto *layout = new QVBoxLayout(this);
    for (GrupoNFe g : grupos) {
        const int i = int(g);
        m_grupos[i] = new QGroupBox(TituloGrupoNFe(g), this);
        m_grupos[i]->setObjectName(QStringLiteral("gb") + QLatin1String(campoDoGrupo(g)));
        auto *caixa = new QHBoxLayout(m_grupos[i]);
        m_caixas[i] = new QLineEdit(m_grupos[i]);
        m_caixas[i]->setObjectName(QStringLiteral("dbe") + QLatin1String(campoDoGrupo(g)));
        m_caixas[i]->setFont(fixa);
        m_caixas[i]->setMaxLength(60); // longer than a key, so a wrong length is reported
        caixa->addWidget(m_caixas[i]);
        layout->addWidget(m_grupos[i]);
    }
    layout->addStretch(1);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    m_confirmar->setObjectName(QStringLiteral("btConfirmar"));
    m_cancelar->setObjectName(QStringLiteral("btCancelar"));
    // With both buttons not auto-default, pressing Enter in a key box presses neither button.
    m_confirmar->setAutoDefault(false);
    m_cancelar->setAutoDefault(false);
    botoes->addWidget(m_confirmar);
    botoes->addWidget(m_cancelar);
    botoes->addStretch(1);
    layout->addLayout(botoes);
    m_instrucao->setObjectName(QStringLiteral("stInstrucao"));
    m_instrucao->setAlignment(Qt::AlignCenter);
    m_instrucao->setStyleSheet(QStringLiteral("QLabel { color: blue; }"));
    layout->addWidget(m_instrucao);

    connect(m_confirmar, &QPushButton::clicked, this, &TfNotasFiscaisEletronicas::confirma);
    connect(m_cancelar, &QPushButton::clicked, this, &TfNotasFiscaisEletronicas::reject);
}

TfNotasFiscaisEletronicas::~TfNotasFiscaisEletronicas() = default;

QGroupBox *TfNotasFiscaisEletronicas::grupo(GrupoNFe g) const
{
    return m_grupos[int(g)];
}

QLineEdit *TfNotasFiscaisEletronicas::caixa(GrupoNFe g) const
{
    return m_caixas[int(g)];
}

bool TfNotasFiscaisEletronicas::abre(Tabela &empresas, int finalidade, int modalidade)
{
    m_empresas = &empresas;
    ChavesNFe atuais;
    // With no current row and no edit in progress, the keys stay empty.
    if (empresas.linhaAtual() >= 0 || empresas.emEdicao()) {
        for (GrupoNFe g : grupos)
            ChaveDoGrupo(atuais, g) = empresas.texto(QLatin1String(campoDoGrupo(g)));
    }
    // A fresh edit state for each opening; it sets group visibility and the initial texts of the
    // boxes.
    m_edicao = std::make_unique<EdicaoChavesNFe>(atuais, finalidade, modalidade);
    for (GrupoNFe g : grupos) {
        m_grupos[int(g)]->setVisible(m_edicao->grupos().mostrado(g));
        m_caixas[int(g)]->setText(ChaveDoGrupo(m_edicao->lembradas(), g));
    }
    // Centres the dialog on the parent's screen, or on the primary screen when there is no parent.
    if (const QScreen *tela = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    const bool confirmado = exec() == QDialog::Accepted;
    // Cleared after exec returns, so a later confirma or reject cannot touch the table.
    m_edicao.reset();
    m_empresas = nullptr;
    return confirmado;
}

void TfNotasFiscaisEletronicas::confirma()
{
    if (!m_edicao)
        return;
    ChavesNFe digitadas;
    for (GrupoNFe g : grupos)
        ChaveDoGrupo(digitadas, g) = m_caixas[int(g)]->text();
    const FechamentoChavesNFe r = m_edicao->confirma(digitadas, m_interacao);
    // When the edit state does not allow closing, the dialog stays open with the typed keys kept.
    if (!r.fecha)
        return;
    gravaNoRegistro(r.chaves);
    accept();
}

void TfNotasFiscaisEletronicas::reject()
{
    // Cancelling can still write to the record: cancela returns keys, and gravaNoRegistro writes
    // them if they differ from the record.
    if (m_edicao)
        gravaNoRegistro(m_edicao->cancela().chaves);
    QDialog::reject();
}

void TfNotasFiscaisEletronicas::gravaNoRegistro(const ChavesNFe &chaves)
{
    if (!m_empresas)
        return;
    Tabela &t = *m_empresas;
    bool difere = false;
    // The comparison needs a current row or an edit in progress; without either, difere stays
    // false and nothing is written, even when keys were typed.
    if (t.linhaAtual() >= 0 || t.emEdicao())
        for (GrupoNFe g : grupos)
            difere = difere || t.texto(QLatin1String(campoDoGrupo(g))) != ChaveDoGrupo(chaves, g);
    if (!difere)
        return; // nothing to write: the record is left as it is
    // Puts the current row into edit when needed; if edita fails, nothing is written. The record
    // is left in edit and not posted here.
    if (!t.emEdicao() && (t.linhaAtual() < 0 || !t.edita()))
        return;
    for (GrupoNFe g : grupos)
        t.defineTexto(QLatin1String(campoDoGrupo(g)), ChaveDoGrupo(chaves, g));
}

} // namespace quorvel

#include "pagina_empresas_lista.h"

#include "registry/lista_empresas.h"
#include "view/fonte_fixa.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QFont fonteFixa()
{
    return FonteLarguraFixa(10);
}

} // namespace

PaginaEmpresasLista::PaginaEmpresasLista(QWidget *parent)
    : QWidget(parent)
    , m_cabecalho(new QLabel(CabecalhoListaEmpresas, this))
    , m_lista(new QListWidget(this))
    , m_dica(new QLabel(this))
    , m_atualizar(new QPushButton(QStringLiteral("Atualizar esta lista"), this))
{
    setObjectName(QStringLiteral("pnListaEmpresas"));
    const QFont fixa = fonteFixa();

    // The heading sits over the list's text: same font, same left inset.
    m_cabecalho->setObjectName(QStringLiteral("stCabecalhoListaEmpresas"));
    m_cabecalho->setFont(fixa);
    m_cabecalho->setTextFormat(Qt::PlainText);
    m_cabecalho->setStyleSheet(QStringLiteral("QLabel { color: navy; font-weight: bold; }"));
    m_cabecalho->setContentsMargins(m_lista->frameWidth() + 2, 0, 0, 0);
    // A narrow window cuts the heading as it cuts the lines below it.
    m_cabecalho->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_lista->setObjectName(QStringLiteral("ListBoxEmpresas"));
    m_lista->setFont(fixa);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_dica->setObjectName(QStringLiteral("stDicaListaEmpresas"));
    m_dica->setTextFormat(Qt::PlainText);
    m_dica->setStyleSheet(QStringLiteral("QLabel { color: blue; font-weight: bold; }"));

    m_atualizar->setObjectName(QStringLiteral("btAtualizarListaEmpresas"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    layout->addWidget(m_cabecalho);
    layout->addWidget(m_lista, 1);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(m_dica, 1);
    rodape->addWidget(m_atualizar);
    layout->addLayout(rodape);

    // The list emits a click also for the release that ends a double click.
    // That release came after the selection had opened Apuração: taken as a
    // click, it made the company's record current again, posting the record
    // the selection left in edit, and the rules after a post hid Apuração.
    m_lista->viewport()->installEventFilter(this);
    connect(m_lista, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (m_fimDeDuploClique) {
            m_fimDeDuploClique = false;
            return;
        }
        Q_EMIT linhaClicada(m_lista->row(item));
    });
    connect(m_lista, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { Q_EMIT linhaDuploClique(m_lista->row(item)); });
    connect(m_atualizar, &QPushButton::clicked, this, &PaginaEmpresasLista::atualizarPedido);
}

bool PaginaEmpresasLista::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_lista->viewport()) {
        if (evento->type() == QEvent::MouseButtonDblClick)
            m_fimDeDuploClique = true;
        else if (evento->type() == QEvent::MouseButtonPress)
            m_fimDeDuploClique = false;
    }
    return QWidget::eventFilter(objeto, evento);
}

void PaginaEmpresasLista::mostraLinhas(const QStringList &linhas, int selecionada)
{
    const QSignalBlocker bloqueio(m_lista);
    if (this->linhas() != linhas) {
        m_lista->clear();
        m_lista->addItems(linhas);
    }
    if (selecionada >= 0 && selecionada < m_lista->count())
        m_lista->setCurrentRow(selecionada);
    else
        m_lista->setCurrentRow(-1);
}

QStringList PaginaEmpresasLista::linhas() const
{
    QStringList r;
    r.reserve(m_lista->count());
    for (int i = 0; i < m_lista->count(); ++i)
        r << m_lista->item(i)->text();
    return r;
}

int PaginaEmpresasLista::linhaSelecionada() const
{
    return m_lista->currentRow();
}

void PaginaEmpresasLista::defineDica(const QString &texto)
{
    m_dica->setText(texto);
}

QString PaginaEmpresasLista::dica() const
{
    return m_dica->text();
}

} // namespace quorvel

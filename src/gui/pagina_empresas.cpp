/*
 * Builds the Empresas tab as two levels of tab widgets plus a read-only orientation text. The list
 * and registration pages are left empty here, for other code to fill, and are reached through
 * getters that look pages up by index. Tab indices follow creation order, which the SubGuia and
 * GuiaParametro enums mirror.
 */
#include "pagina_empresas.h"

#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Appends an empty page owned by the tab widget; the new tab's index is its order of creation.
QWidget *pagina(QTabWidget *guias, const char *nome, const QString &titulo)
{
    auto *p = new QWidget(guias);
    p->setObjectName(QLatin1String(nome));
    guias->addTab(p, titulo);
    return p;
}

} // namespace

// Plain strings; the constructor joins them with a blank line between entries, so each entry
// becomes its own paragraph.
QStringList PaginaEmpresas::paragrafosSobre()
{
    return {
        QStringLiteral("Parâmetros básicos - Orientações"),
        QStringLiteral("Os dados cadastrais da empresa e os parâmetros da declaração constituem a base "
                       "das mídias enviadas à TAVRO e dos arquivos relacionados a elas, mantidos em "
                       "subpastas da pasta do aplicativo."),
        QStringLiteral("Algumas declarações são identificadas apenas pela finalidade; outras, também "
                       "pela modalidade e/ou pelo motivo."),
        QStringLiteral("As empresas confirmadas formam a lista apresentada a cada início do "
                       "aplicativo. Um duplo clique numa linha da lista abre a guia \"Apuração\" para "
                       "aquela empresa."),
        QStringLiteral("O cadastro admite qualquer número de empresas, de modo que um representante "
                       "possa manter todas as empresas sob sua responsabilidade. Os dados podem vir da "
                       "digitação direta ou de arquivos de planilha ou de texto, conforme descrito na "
                       "ajuda."),
        QStringLiteral("A origem preferencial dos dados é escolhida em \"Empresas -> "
                       "Cadastro/Manutenção -> Origem dos dados\" (digitação direta, Excel ou texto). "
                       "A mudança da origem não altera a forma de criação dos arquivos, e uma "
                       "importação descarta os registros já armazenados."),
        QStringLiteral("A partir desses dados o sistema cria o arquivo de estoque (.csv), o arquivo base "
                       "da mídia (.xml) e o arquivo de mídia compactado (.zib) que é enviado à TAVRO. "
                       "Um duplo clique numa linha da guia \"Mídias geradas/Transmitidas\" exibe o "
                       "arquivo de mídia como texto, como planilha e como XML."),
        QStringLiteral("Renomear esses arquivos faz perder a referência necessária para recuperá-los "
                       "ou revisá-los posteriormente."),
        QStringLiteral("Consulte a ajuda do aplicativo para as orientações gerais."),
    };
}

PaginaEmpresas::PaginaEmpresas(QWidget *parent)
    : QWidget(parent)
    , m_subGuias(new QTabWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subGuias->setObjectName(QStringLiteral("PageControl2"));
    layout->addWidget(m_subGuias);

    // Index 0 (Lista); no layout is set here, the page stays empty until something else fills it.
    pagina(m_subGuias, "tsListaEmpresas", QStringLiteral("Lista de empresas"));

    QWidget *cadastro = pagina(m_subGuias, "tsCadastro", QStringLiteral("&Cadastro/Manutenção"));
    auto *layoutCadastro = new QVBoxLayout(cadastro);
    // The parameter tabs are created in GuiaParametro order, with no layout set on their pages.
    m_parametros = new QTabWidget(cadastro);
    m_parametros->setObjectName(QStringLiteral("PageParametros"));
    pagina(m_parametros, "tsOrigemDados", QStringLiteral("Origem dos dados"));
    pagina(m_parametros, "tsFinalidade", QStringLiteral("Finalidade"));
    pagina(m_parametros, "tsModalidade", QStringLiteral("Modalidade"));
    pagina(m_parametros, "tsMotivos", QStringLiteral("Motivos"));
    layoutCadastro->addWidget(m_parametros);

    QWidget *sobre = pagina(m_subGuias, "tsSobre", QStringLiteral("Sobre"));
    auto *layoutSobre = new QVBoxLayout(sobre);
    m_sobre = new QTextEdit(sobre);
    m_sobre->setObjectName(QStringLiteral("reSobre"));
    m_sobre->setReadOnly(true);
    // Vertical bar always shown, horizontal never: long paragraphs wrap instead of scrolling
    // sideways.
    m_sobre->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_sobre->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(16);
    m_sobre->setFont(fonte);
    QPalette cores = m_sobre->palette();
    cores.setColor(QPalette::Text, QColor(0, 102, 204)); // the system's hot-light blue
    m_sobre->setPalette(cores);
    // With "\n\n" between entries, setPlainText yields one block per paragraph and an empty block
    // between each pair.
    m_sobre->setPlainText(paragrafosSobre().join(QStringLiteral("\n\n")));
    // Alignment is a block format, so a cursor selecting the whole document merges centring into
    // every block at once.
    QTextCursor tudo(m_sobre->document());
    tudo.select(QTextCursor::Document);
    QTextBlockFormat centrado;
    centrado.setAlignment(Qt::AlignHCenter);
    tudo.mergeBlockFormat(centrado);
    // Puts the caret at the start, so the view opens at the heading.
    m_sobre->moveCursor(QTextCursor::Start);
    layoutSobre->addWidget(m_sobre);
}

QWidget *PaginaEmpresas::paginaLista() const
{
    // Index lookups; nothing here hides or removes these tabs, so each enum value matches its
    // page.
    return m_subGuias->widget(Lista);
}

QWidget *PaginaEmpresas::paginaCadastro() const
{
    return m_subGuias->widget(Cadastro);
}

QWidget *PaginaEmpresas::paginaParametro(GuiaParametro guia) const
{
    return m_parametros->widget(guia);
}

} // namespace quorvel

#include "pagina_apuracao.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QWidget *novaPagina(QTabWidget *guias, const char *nome, const QString &titulo)
{
    auto *p = new QWidget(guias);
    p->setObjectName(QLatin1String(nome));
    guias->addTab(p, titulo);
    return p;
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

    QWidget *digitacao =
        novaPagina(m_subGuias, "tsDigitacaoDireta", QStringLiteral("Modo digitação direta"));
    auto *layoutDigitacao = new QVBoxLayout(digitacao);
    m_digitacao = new QTabWidget(digitacao);
    m_digitacao->setObjectName(QStringLiteral("PageDigitacao"));
    novaPagina(m_digitacao, "tsFichaInclusao", QStringLiteral("Ficha de inclusao"));
    novaPagina(m_digitacao, "tsTabelaNCM", QStringLiteral("Tabela NCM"));
    novaPagina(m_digitacao, "tsTabelaFEM", QStringLiteral("Tabela FEM"));
    layoutDigitacao->addWidget(m_digitacao);

    novaPagina(m_subGuias, "tsImportacaoExcel", QStringLiteral("Modo importação de Excel"));
    novaPagina(m_subGuias, "tsImportacaoTexto", QStringLiteral("Modo Importar CSV/TXT"));
    novaPagina(m_subGuias, "tsGradeEnvio", QStringLiteral("Grade/Envio"));
}

QWidget *PaginaApuracao::pagina(SubGuia guia) const
{
    return m_subGuias->widget(guia);
}

QWidget *PaginaApuracao::paginaDigitacao(GuiaDigitacao guia) const
{
    return m_digitacao->widget(guia);
}

void PaginaApuracao::mostraModoDeEntrada(SubGuia modo)
{
    for (SubGuia g : {DigitacaoDireta, ImportacaoExcel, ImportacaoTexto})
        m_subGuias->setTabVisible(g, g == modo);
}

void PaginaApuracao::mostraTabelaFEM(bool visivel)
{
    m_digitacao->setTabVisible(TabelaFEM, visivel);
}

} // namespace quorvel

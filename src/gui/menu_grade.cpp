/*
 * Builds the context menu of a data grid and runs one of the core's grid tools for each entry,
 * always on the grid's table and its selected column. The grid is held through a QPointer, so each
 * handler checks it (and its table) first and does nothing once the grid is gone. Filtering and
 * undoing swap which of their two actions is enabled and repaint the grid, so exactly one of them
 * is usable at a time. Exports are written to the CSV folder given by Pastas. AnexaMenuGrade
 * creates the menu and opens it where the grid is right-clicked.
 */
#include "menu_grade.h"

#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"
#include "grade_dados.h"
#include "ferramentas_janelas.h"
#include "view/exportacao_planilha.h"

#include <QApplication>
#include <QDir>

namespace quorvel {


// The menu is a child of the grid, so Qt deletes it together with the grid.
MenuGrade::MenuGrade(GradeDados *grade, const Pastas &pastas, Interacao &interacao)
    : QMenu(grade)
    , m_grade(grade)
    , m_pastaExportacao(pastas.DirCSV())
    , m_ui(interacao)
{
    setObjectName(QStringLiteral("PopupMenuGrade"));
    m_filtrar = addAction(QStringLiteral("&Filtrar"), this, &MenuGrade::filtra);
    m_desfazer = addAction(QStringLiteral("&Desfazer filtro"), this, &MenuGrade::desfazFiltro);
    m_desfazer->setEnabled(false);
    m_contar = addAction(QStringLiteral("Contar"), this, &MenuGrade::conta);
    addSeparator();
    QMenu *exportar = addMenu(QStringLiteral("Exportar para:"));
    m_excel = exportar->addAction(QStringLiteral("Excel"), this, &MenuGrade::exportaExcel);
    m_csv = exportar->addAction(QStringLiteral("CSV/TXT"), this, &MenuGrade::exportaCsv);
    addSeparator();
    m_classificar = addAction(QStringLiteral("Classificar coluna selecionada"), this, &MenuGrade::classifica);

    // Default filter prompt, a dialog over the grid; callers can replace the public member before
    // the first filter.
    pedeValor = PedeValorFiltroCaixa(m_grade);
}

void MenuGrade::pintaGrade(bool filtrada)
{
    if (!m_grade)
        return;
    // Only the Base colour changes; when the filter is undone it takes the application palette's
    // Base for this widget, not a saved value.
    QPalette p = m_grade->palette();
    p.setColor(QPalette::Base, filtrada ? QColor(0xC0, 0xC0, 0xC0) : QApplication::palette(m_grade).color(QPalette::Base));
    m_grade->setPalette(p);
}

void MenuGrade::filtra()
{
    if (!m_grade)
        return;
    // When Filtrar returns false, the actions and the grid colour stay as they were.
    if (!Filtrar(m_grade->tabela(), m_grade->campoSelecionado(), m_ui, pedeValor))
        return;
    m_filtrar->setEnabled(false);
    m_desfazer->setEnabled(true);
    pintaGrade(true);
}

void MenuGrade::desfazFiltro()
{
    if (!m_grade || !m_grade->tabela())
        return;
    DesfazerFiltro(*m_grade->tabela());
    m_filtrar->setEnabled(true);
    m_desfazer->setEnabled(false);
    pintaGrade(false);
}

void MenuGrade::conta()
{
    if (m_grade && m_grade->tabela())
        ContarRegistros(*m_grade->tabela(), m_ui);
}

void MenuGrade::classifica()
{
    if (m_grade && m_grade->tabela())
        Classificar(*m_grade->tabela(), m_grade->campoSelecionado(), m_ui);
}

void MenuGrade::exportaCsv()
{
    if (!m_grade || !m_grade->tabela())
        return;
    // Target is folder + '/' + table name + ".csv"; for a table named "Empresas" that is
    // "<folder>/Empresas.csv".
    ExportaGradeParaCSV(*m_grade->tabela(), m_ui,
                        m_pastaExportacao + QLatin1Char('/') + m_grade->tabela()->nome() + QStringLiteral(".csv"));
}

void MenuGrade::exportaExcel()
{
    if (!m_grade || !m_grade->tabela())
        return;
    // Only the Falha result produces an error message here; any other result gets no further
    // handling in this method.
    const ResultadoExportacaoPlanilha r =
        ExportaParaExcelFormatado(*m_grade->tabela(), m_ui, EscritorPlanilhaXlsx(m_ui, m_pastaExportacao));
    if (r == ResultadoExportacaoPlanilha::Falha)
        m_ui.mensagem(ErroExportacao, QString(), TipoMensagem::Erro);
}

MenuGrade *AnexaMenuGrade(GradeDados *grade, const Pastas &pastas, Interacao &interacao)
{
    auto *menu = new MenuGrade(grade, pastas, interacao);
    // The menu is the connection's context, so the connection ends when the menu is deleted; the
    // click point is mapped from the grid's viewport to screen coordinates.
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grade, &QWidget::customContextMenuRequested, menu,
                     [grade, menu](const QPoint &ponto) { menu->popup(grade->viewport()->mapToGlobal(ponto)); });
    return menu;
}

} // namespace quorvel

#pragma once

#include "view/ferramentas_grade.h"

#include <QMenu>
#include <QPointer>

namespace quorvel {

class GradeDados;
class Interacao;
class Pastas;

// The grid pop-up menu shared by the data grids of the main window:
// "&Filtrar", "&Desfazer filtro" (disabled at start), "Contar", "Exportar
// para:" ("Excel", "CSV/TXT") and "Classificar coluna selecionada". Each
// entry runs the grid tool of the core on the grid's table and selected
// column. Filtering paints the grid silver; undoing it paints it back.
class MenuGrade : public QMenu
{
    Q_OBJECT
public:
    MenuGrade(GradeDados *grade, const Pastas &pastas, Interacao &interacao);

    QAction *Filtrar1() const { return m_filtrar; }
    QAction *DesfazerFiltro1() const { return m_desfazer; }
    QAction *Contar1() const { return m_contar; }
    QAction *Excel1() const { return m_excel; }
    QAction *CSVTXT1() const { return m_csv; }
    QAction *Classificar1() const { return m_classificar; }

    // Asks for the filter value; the default shows an input dialog.
    PedeValorFiltro pedeValor;

    void filtra();
    void desfazFiltro();
    void conta();
    void exportaExcel();
    void exportaCsv();
    void classifica();

private:
    void pintaGrade(bool filtrada);

    QPointer<GradeDados> m_grade;
    QString m_pastaExportacao;
    Interacao &m_ui;
    QAction *m_filtrar;
    QAction *m_desfazer;
    QAction *m_contar;
    QAction *m_excel;
    QAction *m_csv;
    QAction *m_classificar;
};

// Attaches a new MenuGrade to `grade` as its context menu.
MenuGrade *AnexaMenuGrade(GradeDados *grade, const Pastas &pastas, Interacao &interacao);

} // namespace quorvel

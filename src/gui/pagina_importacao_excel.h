#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

namespace quorvel {

class ContextoApuracao;
class ModeloPreviaPlanilha;
class TfVisualizaTexto;
struct GradePlanilha;

// "Modo importação de Excel": locating the workbook ("Localizar Arquivo
// Excel    "), the worksheet list ("Planilhas:"), the path line, the yellow
// notice shown after a failed header check, and the preview grid whose
// surplus columns are drawn in silver; "Importar    " checks the worksheet
// and replaces the stock items with its rows.
class PaginaImportacaoExcel : public QWidget
{
    Q_OBJECT
public:
    PaginaImportacaoExcel(ContextoApuracao &contexto, TfVisualizaTexto &textos, QWidget *parent = nullptr);
    ~PaginaImportacaoExcel() override;

    QPushButton *btSelecionarArquivoXLS() const { return m_localizar; }
    QPushButton *btValidarImportar() const { return m_importar; }
    QGroupBox *gbPlanilhas() const { return m_gbPlanilhas; }
    QComboBox *ComboPlanilhas() const { return m_planilhas; }
    QLabel *stOrigemArquivoExcel() const { return m_origem; }
    QLabel *stConteudoPlanilhaExcel() const { return m_aviso; }
    QTableView *StringGrid1() const { return m_grade; }
    ModeloPreviaPlanilha *previa() const { return m_previa; }

    void btSelecionarArquivoXLSClick();
    void btValidarImportarClick();
    // `LimpaStringGrid`: empties the preview.
    void LimpaStringGrid();
    // "Importar    " is enabled exactly while a file path is shown.
    void atualizaEstado();

    // Ticks the descriptive-titles box of the grid page.
    std::function<void()> marcaTitulosDescritivos;

Q_SIGNALS:
    void mostrarGrade();
    void mostrarPagina();

private:
    ContextoApuracao &m_ctx;
    TfVisualizaTexto &m_textos;
    bool m_ocupado = false;
    QPushButton *m_localizar;
    QPushButton *m_importar;
    QGroupBox *m_gbPlanilhas;
    QComboBox *m_planilhas;
    QLabel *m_origem;
    QLabel *m_aviso;
    QTableView *m_grade;
    ModeloPreviaPlanilha *m_previa;
};

} // namespace quorvel

#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

namespace quorvel {

class ContextoApuracao;
class ImportacaoPlanilha;
class ModeloPreviaPlanilha;
class TfVisualizaTexto;
struct ResultadoImportacaoPlanilha;

// "Modo importação de Excel": locating the workbook ("Localizar Arquivo
// Excel    "), the worksheet list ("Planilhas:"), the path line, the yellow
// notice shown after a failed header check, and the preview grid whose
// surplus columns are drawn in silver; "Importar    " checks the worksheet
// and replaces the stock items with its rows. The commands are the core's
// spreadsheet import (ImportacaoPlanilha); the page shows its page data.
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

    // Makes the grid page's titles box follow the titles mode.
    std::function<void()> marcaTitulosDescritivos;
    // The import's page data (for tests and the state rules).
    ImportacaoPlanilha &importacao();

Q_SIGNALS:
    void mostrarGrade();
    void mostrarPagina();

private:
    void mostraPaginaDados(const ResultadoImportacaoPlanilha &r);
    void devolveItensAnteriores(const ResultadoImportacaoPlanilha &r);

    ContextoApuracao &m_ctx;
    std::unique_ptr<ImportacaoPlanilha> m_importacao;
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

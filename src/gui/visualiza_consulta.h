#pragma once

#include "ferramentas_janelas.h"
#include "view/visualizador_midia.h"

#include <QDialog>

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace quorvel {

struct Sessao;
class ModeloTabela;

// The media viewer: shows the declaration document of a media file as its
// XML text ("XML", read-only, coloured), as the fixed-width listing made for
// checking by eye ("Texto") and as a grid of the stock items ("Planilha",
// with its own pop-up menu). "Resumo/Protocolo" prints the transmission
// protocol report. Created once and reused; shown modally.
class TfVisualizaConsulta : public QDialog
{
    Q_OBJECT
public:
    enum Aba { AbaXml = 0, AbaTexto = 1, AbaPlanilha = 2 };

    explicit TfVisualizaConsulta(Sessao &sessao, QWidget *pai = nullptr);
    ~TfVisualizaConsulta() override;

    VisualizadorMidia &visualizador() { return *m_visualizador; }

    QToolButton *btFechar() const { return m_fechar; }
    QToolButton *tbImprimir() const { return m_imprimir; }
    QLabel *stMidiaOrigem() const { return m_midiaOrigem; }
    QGroupBox *rgFormatoTituloColunas() const { return m_gbTitulos; }
    QRadioButton *opcaoDescritivo() const { return m_descritivo; }
    QRadioButton *opcaoEstrutural() const { return m_estrutural; }
    QToolButton *SpeedButton1() const { return m_ajudaTitulos; }
    QTabWidget *PageControl1() const { return m_abas; }
    QPlainTextEdit *reXML() const { return m_xml; }
    QPlainTextEdit *reDadosTexto() const { return m_texto; }
    GradeTabela *GradePlanilha() const { return m_grade; }
    QMenu *menuGrade() const { return m_menu; }
    QLabel *aviso(Aba aba) const { return m_avisos[aba]; }
    QProgressBar *ProgressBar1() const { return m_barra; }
    QLabel *msgPanel() const { return m_painel; }

    // Grid menu items.
    QAction *Filtrar1() const { return m_filtrar; }
    QAction *DesativarFiltro1() const { return m_desativar; }

    // The column title pattern for the next load (CONFIG.ini
    // [PARAMETROS] CamposEstruturais: 0 "Descritivo", 1 "Padrão estrutura de
    // tabela"); read at creation and whenever the main window is activated.
    void definePadraoTitulos(int padrao);
    void lePadraoTitulosDaConfiguracao();

    // Opening: shows `midia` as the origin and loads the decompressed
    // document `documento` (TempoImpress.xml). A document that does not
    // parse shows the parser's message and the viewer stays closed (false).
    bool carrega(const QString &midia, const QString &documento);
    // carrega() and, when it loaded, shows the viewer modally.
    int abre(const QString &midia, const QString &documento);

    // "Resumo/Protocolo".
    void tbImprimirClick();

    // Grid menu actions on the grid's table.
    void FiltrarClick();
    void DesativarFiltroClick();
    void ClassificarColunaAtualClick();
    void ContarLinhasClick();
    void SomarClick();
    void ExibirLinhaComoTextoClick();
    void ExportarCsvClick();
    void ExportarExcelClick();

    // The filter value question (an input box unless replaced).
    void definePedeValorFiltro(PedeValorFiltro pede) { m_pedeValor = std::move(pede); }

protected:
    void done(int resultado) override;

private:
    void montaTela();
    void montaMenuGrade();
    void mostraCarga();
    void limpa();

    Sessao &m_sessao;
    InteracaoJanela m_interacao;
    std::unique_ptr<VisualizadorMidia> m_visualizador;
    PedeValorFiltro m_pedeValor;

    QToolButton *m_fechar = nullptr;
    QToolButton *m_imprimir = nullptr;
    QLabel *m_midiaOrigem = nullptr;
    QGroupBox *m_gbTitulos = nullptr;
    QRadioButton *m_descritivo = nullptr;
    QRadioButton *m_estrutural = nullptr;
    QToolButton *m_ajudaTitulos = nullptr;
    QTabWidget *m_abas = nullptr;
    QPlainTextEdit *m_xml = nullptr;
    QPlainTextEdit *m_texto = nullptr;
    GradeTabela *m_grade = nullptr;
    ModeloTabela *m_modelo = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_filtrar = nullptr;
    QAction *m_desativar = nullptr;
    QLabel *m_avisos[3] = {nullptr, nullptr, nullptr};
    QProgressBar *m_barra = nullptr;
    QLabel *m_painel = nullptr;
};

} // namespace quorvel

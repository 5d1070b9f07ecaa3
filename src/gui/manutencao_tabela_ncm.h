#pragma once

#include "ferramentas_janelas.h"
#include "online/ajuda.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace quorvel {

struct Sessao;
class IndiceTabelaNcm;
class ModeloTabela;
class Tabela;

// "Manutenção Gerencial da Tabela NCM": the authority's staff complete the
// NCM table (typed in the grid or imported from a text list on the tab
// "Importar-NCM") and write it as Arquivos_BIN/TabNCM.bin for publication.
// The table is its own (cdsManutencaoNcm), loaded on each showing from the
// authority's site or, failing that, from the installed file.
class TfManutencaoTabelaNCM : public QDialog
{
    Q_OBJECT
public:
    explicit TfManutencaoTabelaNCM(Sessao &sessao, QWidget *pai = nullptr);
    ~TfManutencaoTabelaNCM() override;

    Tabela &cdsManutencaoNcm() { return *m_tabela; }
    int quantidadeInicial() const { return m_quantidadeInicial; }

    GradeTabela *grade() const { return m_grade; }
    QLineEdit *edPesquisa() const { return m_pesquisa; }
    QPushButton *btFiltrarColuna() const { return m_filtrarColuna; }
    QPushButton *btCancelarFiltro() const { return m_cancelarFiltro; }
    QPushButton *btLocalizarArquivo() const { return m_localizar; }
    QToolButton *btGerarBinario() const { return m_gerar; }
    QToolButton *btAjuda() const { return m_ajuda; }
    QTabWidget *abas() const { return m_abas; }
    QMenu *menuGrade() const { return m_menu; }
    QAction *ExcluirRegistro1() const { return m_excluir; }
    QLabel *msgPanel() const { return m_painel; }

    // The downloads and the opening of the help document (tests replace them).
    void defineDownload(FuncaoDownload download) { m_download = std::move(download); }
    void defineAbridor(AbridorEndereco abre) { m_abre = std::move(abre); }
    void definePedeValorFiltro(PedeValorFiltro pede) { m_pedeValor = std::move(pede); }

    // Activation: loads the table (see CarregaTabelaManutencaoNcm).
    void carrega();

    void pesquisa(const QString &texto);
    void FiltrarColunaAtivaClick();
    void CancelarFiltroClick();
    void ExcluirRegistroClick();
    void LocalizarArquivoTextoClick();
    void GerarArquivoBinarioClick();
    void AjudaClick();

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void done(int resultado) override;

private:
    void montaTela();

    Sessao &m_sessao;
    InteracaoJanela m_interacao;
    std::unique_ptr<Tabela> m_tabela;
    std::unique_ptr<IndiceTabelaNcm> m_indiceNcm;
    int m_quantidadeInicial = -1;
    FuncaoDownload m_download;
    AbridorEndereco m_abre;
    PedeValorFiltro m_pedeValor;

    QTabWidget *m_abas = nullptr;
    GradeTabela *m_grade = nullptr;
    ModeloTabela *m_modelo = nullptr;
    QLineEdit *m_pesquisa = nullptr;
    QPushButton *m_filtrarColuna = nullptr;
    QPushButton *m_cancelarFiltro = nullptr;
    QPushButton *m_localizar = nullptr;
    QToolButton *m_gerar = nullptr;
    QToolButton *m_ajuda = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_excluir = nullptr;
    QLabel *m_painel = nullptr;
};

} // namespace quorvel

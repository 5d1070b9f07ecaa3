#pragma once

#include "ferramentas_janelas.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quorvel {

struct Sessao;
class ModeloTabela;
class Tabela;

// "Visualização geral de dados": the installed NCM table file shown in a
// grid (its own table, cdsTabelaNCMAuxiliar), with a filter on code or
// description. Inside the authority's own domain a management panel lets the
// staff edit the rows and save them for publication
// (Tabelas_Atualizáveis/TabNCM.bin and TabNCM.csv).
class TfVisualizaDataSet : public QDialog
{
    Q_OBJECT
public:
    explicit TfVisualizaDataSet(Sessao &sessao, QWidget *pai = nullptr);
    ~TfVisualizaDataSet() override;

    Tabela &cdsTabelaNCMAuxiliar() { return *m_tabela; }
    GradeTabela *grade() const { return m_grade; }
    QLineEdit *edFiltro() const { return m_filtro; }
    QPushButton *btAplicarFiltro() const { return m_aplicar; }
    QPushButton *btCancelarFiltro() const { return m_cancelar; }
    QLabel *aviso() const { return m_aviso; }
    QWidget *painelGerencial() const { return m_gerencial; }

    // Loads the table file (the filter cleared first); false when it could
    // not be read (the reason is shown).
    bool carrega(const QString &arquivo);
    // carrega() and, when loaded, shows the window modally.
    int abre(const QString &arquivo);

    void AplicarFiltroClick();
    void CancelarFiltroClick();
    void SalvarBinClick();
    void SalvarCsvClick();

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void done(int resultado) override;

private:
    void montaTela();
    void atualizaBotoes();
    QString pastaAtualizaveis() const;

    Sessao &m_sessao;
    InteracaoJanela m_interacao;
    std::unique_ptr<Tabela> m_tabela;
    GradeTabela *m_grade = nullptr;
    ModeloTabela *m_modelo = nullptr;
    QLineEdit *m_filtro = nullptr;
    QPushButton *m_aplicar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QLabel *m_aviso = nullptr;
    QWidget *m_gerencial = nullptr;
};

} // namespace quorvel

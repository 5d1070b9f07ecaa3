#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace quorvel {

class ContextoApuracao;
class GradeDados;
class MenuGrade;
class NavegadorTabela;
class TfVisualizaTexto;

// "Grade/Envio": the stock items in a grid with its navigator bar, "Gravar em
// arquivo" / "Dados gravados", "Gerar envio" with "Gerar como SEM
// MOVIMENTO", and the descriptive-titles box. Ctrl+Delete in the grid is
// refused: items are deleted through the navigator bar, which asks.
class PaginaGradeEnvio : public QWidget
{
    Q_OBJECT
public:
    PaginaGradeEnvio(ContextoApuracao &contexto, TfVisualizaTexto &textos, QWidget *parent = nullptr);

    GradeDados *gradeEnvio() const { return m_grade; }
    MenuGrade *menuGrade() const { return m_menu; }
    NavegadorTabela *navegador() const { return m_navegador; }
    QLabel *lbTotalRegistros() const { return m_total; }
    QPushButton *btGravarDadosEstoque() const { return m_gravar; }
    QPushButton *btGerarXML() const { return m_gerar; }
    QCheckBox *cbGerarSemMovimento() const { return m_semMovimento; }
    QCheckBox *cbExibirTitulos() const { return m_titulos; }

    void btGravarDadosEstoqueClick();
    void btGerarXMLClick();
    // "Gravar em arquivo" enabled exactly while there are unsaved changes;
    // the record count.
    void atualizaEstado();

Q_SIGNALS:
    // The generation asks for the company registration sub-tab.
    void abrirCadastroEmpresa();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void atualizaDicaGerar();

    ContextoApuracao &m_ctx;
    TfVisualizaTexto &m_textos;
    NavegadorTabela *m_navegador;
    QLabel *m_total;
    QPushButton *m_gravar;
    QPushButton *m_gerar;
    QCheckBox *m_semMovimento;
    QCheckBox *m_titulos;
    GradeDados *m_grade;
    MenuGrade *m_menu;
    bool m_gerando = false;
    bool m_pendente = false; // unsaved changes at the last state update
};

} // namespace quorvel

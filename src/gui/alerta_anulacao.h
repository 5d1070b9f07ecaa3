#pragma once

#include "ferramentas_janelas.h"
#include "media/anulacao_envios.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace quorvel {

struct Sessao;
class ModeloTabela;

// "Alerta de confirmação de cancelamento de envios": lists the transmitted
// media, lets the user mark those to cancel ("Anular" column), read the
// orientation and add a justification, and writes the cancellation document
// as a new media file when it closes with "Gerar arquivo de anulação".
class TfAlertaAnulacaoEnvios : public QDialog
{
    Q_OBJECT
public:
    enum Aba { AbaOrientacao = 0, AbaJustificativas = 1 };

    explicit TfAlertaAnulacaoEnvios(Sessao &sessao, QWidget *pai = nullptr);
    ~TfAlertaAnulacaoEnvios() override;

    QTabWidget *PageControl1() const { return m_abas; }
    QTextEdit *textoOrientacao() const { return m_orientacao; }
    GradeTabela *DBGrid1() const { return m_grade; }
    QCheckBox *CheckBoxLeitura() const { return m_leitura; }
    QCheckBox *cbDispensarComplementacoes() const { return m_dispensar; }
    QPlainTextEdit *MemoJustificativas() const { return m_memo; }
    QPushButton *btGerar() const { return m_gerar; }
    QPushButton *btDesistir() const { return m_desistir; }

    const EstadoAnulacao &estado() const { return m_estado; }
    const ResultadoAnulacao &ultimoResultado() const { return m_resultado; }

    // The clock of the file name (tests fix it).
    void defineRelogio(Relogio relogio) { m_relogio = std::move(relogio); }

    void DBGrid1CellClick(int linha, int coluna);

protected:
    void showEvent(QShowEvent *evento) override;
    void done(int resultado) override;

private:
    void montaTela();
    void aoMudarAba(int aba);
    void sincronizaEstado();

    Sessao &m_sessao;
    InteracaoJanela m_interacao;
    EstadoAnulacao m_estado;
    ResultadoAnulacao m_resultado;
    Relogio m_relogio;
    bool m_trocandoAba = false;

    QTabWidget *m_abas = nullptr;
    QTextEdit *m_orientacao = nullptr;
    GradeTabela *m_grade = nullptr;
    ModeloTabela *m_modelo = nullptr;
    QCheckBox *m_leitura = nullptr;
    QCheckBox *m_dispensar = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_gerar = nullptr;
    QPushButton *m_desistir = nullptr;
};

} // namespace quorvel

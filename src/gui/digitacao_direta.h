#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quorvel {

class CaixaCampo;
class ContextoApuracao;
class NavegadorTabela;
class PainelDica;
class Tabela;

// "Ficha de inclusao", the entry form of "Modo digitação direta": the tool
// bar (record count, navigator bar, "Identificador:", "Caixas:
// Campo/Label"), the fixed boxes of the base fields, the NCM code with its
// search button and the description, the "Indicador do Tipo:" group and the
// value boxes of the selected purpose, the hint strip and the help memo.
class DigitacaoDireta : public QWidget
{
    Q_OBJECT
public:
    explicit DigitacaoDireta(ContextoApuracao &contexto, QWidget *parent = nullptr);
    ~DigitacaoDireta() override;

    // `CriaCaixasDeEdicaoDeValores`: one value box for every visible numeric
    // field after the six base fields, side by side in field order. False
    // (nothing changed) when the company's purpose code is not valid.
    bool CriaCaixasDeEdicaoDeValores();
    // `LimpaCaixasDeEdicao`: destroys the value boxes.
    void LimpaCaixasDeEdicao();

    // The value boxes, in field order.
    QList<CaixaCampo *> caixasValores() const { return m_caixasValores; }
    CaixaCampo *caixa(const QString &campo) const; // fixed or value box, null when none

    QGroupBox *DbTipoValor() const { return m_tipoValor; }
    QRadioButton *opcaoTipoValor(int indice) const; // 0 "1-PMPF", 1 "2-MVA"
    QGroupBox *gbValores() const { return m_gbValores; }
    QWidget *pnValores() const { return m_pnValores; }
    QLabel *stMsgHint() const { return m_stMsgHint; }
    QPlainTextEdit *MemoAjudas() const { return m_memo; }
    QPushButton *btCampoLabel() const { return m_btCampoLabel; }
    QPushButton *btPesquisarCodigo() const { return m_btPesquisar; }
    QLineEdit *edTotalRegistros() const { return m_total; }
    QLineEdit *edIdentificador() const { return m_identificador; }
    QLabel *lbDescricaoNcm() const { return m_descricaoNcm; }
    NavegadorTabela *navegador() const { return m_navegador; }

    // Width of each value box for `quantidade` boxes in a panel `larguraPainel` wide.
    static int larguraCaixaValor(int larguraPainel, int quantidade);

    // `DbTipoValorClick`.
    void DbTipoValorClick();
    // Box captions: titles (true) or field names (false), as the titles mode
    // changes; "Caixas: Campo/Label" flips them.
    void aplicaTitulos(bool descritivos);
    void btCampoLabelClick();

    // Hands typed texts to the table; false (after a message) when one
    // cannot be read.
    bool gravaCaixasPendentes();
    // Clears the help memo.
    void limpaAjuda();
    // Shows the values of the current record.
    void carregaRegistro();
    // State rules of the form, run from the main window's hook: the record
    // number only while browsing or editing; the MVA and reduction boxes
    // follow the value-type indicator.
    void aplicaRegras();

    // Puts the code chosen on the NCM search page into the item.
    void copiaCodigoNcm(const QString &codigo, const QString &descricao);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

Q_SIGNALS:
    // The search button asks for the NCM search page.
    void pesquisaNcmPedida();

private:
    void montaTela();
    QHBoxLayout *montaBarra(Tabela &t);
    QHBoxLayout *montaCodigos(Tabela &t);
    QHBoxLayout *montaLinhaNcm(Tabela &t);
    QHBoxLayout *montaValores();
    void aoEntrar(CaixaCampo *caixa);
    void aoSair(CaixaCampo *caixa);
    void aoEditarNcm();
    void aoSairNcm();
    void btPesquisarCodigoClick();
    void aoEscolherTipoValor(int id);
    void ligaCaixa(CaixaCampo *caixa);
    void atualizaTotal();
    int indicadorEscolhido() const; // 0 none, 1 PMPF, 2 MVA

    ContextoApuracao &m_ctx;
    std::unique_ptr<PainelDica> m_dica;
    QLineEdit *m_total = nullptr;
    NavegadorTabela *m_navegador = nullptr;
    QLabel *m_rotuloIdentificador = nullptr;
    QLineEdit *m_identificador = nullptr;
    QPushButton *m_btCampoLabel = nullptr;
    bool m_captionsDeCampo = true; // next click shows field names
    QList<CaixaCampo *> m_caixasFixas;
    CaixaCampo *m_ncm = nullptr;
    QPushButton *m_btPesquisar = nullptr;
    QLabel *m_descricaoNcm = nullptr;
    QGroupBox *m_tipoValor = nullptr;
    QButtonGroup *m_opcoesTipo = nullptr;
    QGroupBox *m_gbValores = nullptr;
    QWidget *m_pnValores = nullptr;
    QHBoxLayout *m_layoutValores = nullptr;
    QList<CaixaCampo *> m_caixasValores;
    QLabel *m_stMsgHint = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    bool m_carregando = false;
};

} // namespace quorvel

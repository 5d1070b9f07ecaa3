#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace quorvel {

class Tabela;
class TfNotasFiscaisEletronicas;
struct GrupoOpcoes;
struct Sessao;

// The sub-tab "&Cadastro/Manutenção": the registration of the current company
// record. Its inputs are bound to the record (typing edits it, a record
// change refreshes them); the navigator inserts, edits, posts, cancels and
// deletes through the company table, whose rules validate and ask; the
// parameter tabs "Origem dos dados", "Finalidade", "Modalidade" and
// "Motivos" show the option groups of the session's registration choices
// and call the core's reactions when clicked.
//
// Inputs are named "dbe" + field ("dbeCD_IE"); the document box, which holds
// a CPF for most informant types, is "dbeCPF_DOCUMENTO" so F2 masks it.
class PaginaEmpresasCadastro : public QWidget
{
    Q_OBJECT
public:
    // Lays out `parametros` (the parameter tabs) beside the inputs.
    PaginaEmpresasCadastro(Sessao &sessao, QTabWidget *parametros, QWidget *parent = nullptr);
    ~PaginaEmpresasCadastro() override;

    // Edit boxes by field: CD_IE, CD_CNPJ, NM_EMPRESA, NM_INFORMANTE,
    // CD_DOCUMENTO, DS_EMAIL, DS_TELEFONE, DS_DATABASE, DS_MES_APURACAO,
    // DS_MES_RELV, NR_DISPOSITIVO, NR_DISPOSITIVO_ANO.
    QLineEdit *caixa(const QString &campo) const;
    QComboBox *cbRegime() const { return m_regime; }
    QComboBox *cbTipoInformante() const { return m_tipoInformante; }
    QComboBox *cbDispositivo() const { return m_dispositivo; }
    QCheckBox *ckIeUnica() const { return m_ieUnica; }
    QLabel *stDocumento() const { return m_legendaDocumento; }
    QToolButton *btAjudaInscricao() const { return m_ajudaIe; }
    QToolButton *btAjudaDataBase() const { return m_ajudaData; }
    QPushButton *btChavesNFe() const { return m_chavesNfe; }
    QGroupBox *gbDataBase() const { return m_gbDataBase; }
    QGroupBox *gbPeriodos() const { return m_gbPeriodos; }
    QGroupBox *gbPeriodoApuracao() const { return m_gbMes; }
    QGroupBox *gbRelv() const { return m_gbRelv; }
    QGroupBox *gbDispositivo() const { return m_gbDispositivo; }

    // Navigator.
    enum BotaoNavegador { Incluir, Excluir, Editar, Gravar, Cancelar };
    QToolButton *navegador(BotaoNavegador botao) const { return m_navegador[botao]; }

    // Option groups of the parameter tabs (0 origin, 1 purpose, 2 modality,
    // 3 reason) and their buttons.
    enum Grupo { Origem = 0, Finalidade = 1, Modalidade = 2, Motivo = 3 };
    QGroupBox *grupo(Grupo grupo) const { return m_grupos[grupo]; }
    QAbstractButton *opcao(Grupo grupo, int indice) const;

    // The NF-e keys window (created with the screen, shown on demand).
    TfNotasFiscaisEletronicas *fNotasFiscaisEletronicas() const { return m_nfe; }

    // Refreshes the inputs from the current record and the option groups
    // from the registration choices.
    void atualiza();
    void atualizaGrupos();

    // The screen's part of the main window's state rules: the period groups
    // by purpose and modality, the NF-e button, and (only while the main tab
    // is "Empresas" or "Apuração", `guiaDeTrabalho`) the period frame and the
    // reference-date help button.
    void aplicaRegrasDeEstado(bool guiaDeTrabalho);

Q_SIGNALS:
    // Something the state rules look at changed (a choice, a record).
    void estadoAlterado();
    // The navigator posted or deleted a company.
    void empresaGravada();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QLineEdit *novaCaixa(const QString &campo, QWidget *pai, const QString &nome = QString());
    QGroupBox *novoGrupoOpcoes(Grupo grupo, const QString &titulo, QWidget *pagina);
    QWidget *montaNavegador();
    QWidget *montaFormulario();
    QWidget *montaPeriodos();
    void ligaTabela();

    Tabela &empresas() const;
    bool temRegistro() const;
    // Puts the current record in edit mode (an empty table gets a new
    // record, as typing into a bound box does). False when refused.
    bool editaRegistro(bool inserindoSeVazia);
    void atualizaCaixas();
    void atualizaNavegador();
    void mostraGrupo(Grupo grupo, const GrupoOpcoes &opcoes);
    void aoDigitar(const QString &campo, QLineEdit *caixa);
    void aoEscolherLista(const QString &campo, QComboBox *lista);
    void aoClicarOpcao(Grupo grupo, int indice);
    void aoTrocarFoco(QWidget *antes, QWidget *depois);
    void aoNavegar(BotaoNavegador botao);
    void abreChavesNFe();
    void perguntaInscricaoUnica();
    QString valorDaCaixa(const QString &campo, const QLineEdit *caixa) const;
    QString legendaDoGrupo(QWidget *campo) const;

    Sessao &m_sessao;
    QTabWidget *m_parametros;
    QHash<QString, QLineEdit *> m_caixas;
    QHash<QObject *, QString> m_campoDoControle; // inputs with a status prompt
    QPointer<QWidget> m_digitando;               // the input being typed into
    bool m_atualizando = false;
    QComboBox *m_regime = nullptr;
    QComboBox *m_tipoInformante = nullptr;
    QComboBox *m_dispositivo = nullptr;
    QCheckBox *m_ieUnica = nullptr;
    QLabel *m_legendaDocumento = nullptr;
    QToolButton *m_ajudaIe = nullptr;
    QToolButton *m_ajudaData = nullptr;
    QPushButton *m_chavesNfe = nullptr;
    QGroupBox *m_gbDataBase = nullptr;
    QGroupBox *m_gbPeriodos = nullptr;
    QGroupBox *m_gbMes = nullptr;
    QGroupBox *m_gbRelv = nullptr;
    QGroupBox *m_gbDispositivo = nullptr;
    QToolButton *m_navegador[5] = {};
    QGroupBox *m_grupos[4] = {};
    QButtonGroup *m_botoes[4] = {};
    TfNotasFiscaisEletronicas *m_nfe = nullptr;
};

} // namespace quorvel

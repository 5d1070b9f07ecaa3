#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace quorvel {

// The buttons a message box or question can show. The texts the user sees are
// "Sim", "Não", "Cancelar" and "OK".
enum class Botao { Nenhum, Ok, Sim, Nao, Cancelar };

enum class TipoMensagem { Informacao, Aviso, Erro, Pergunta };

QString textoBotao(Botao botao);

// Everything a workflow asks or tells the user goes through this interface:
// messages, questions, file and folder choices, the status line, the progress
// bar and the request to cancel long work. The desktop program implements it
// with dialogs and its main window; tests and quorvel-cli use
// InteracaoRoteirizada.
class Interacao
{
public:
    virtual ~Interacao();

    // A modal message with an OK button.
    virtual void mensagem(const QString &texto, const QString &titulo = QString(),
                          TipoMensagem tipo = TipoMensagem::Informacao) = 0;

    // A question. `botoes` lists the buttons in the order shown, `padrao` is
    // the default button (the one Enter presses). Returns the button chosen.
    virtual Botao pergunta(const QString &texto, const QString &titulo,
                           const QList<Botao> &botoes, Botao padrao) = 0;

    // File and folder choices. An empty result means the user cancelled.
    // `filtro` uses Qt's "Descrição (*.ext *.ext2);;Outro (*.x)" form.
    virtual QString escolheArquivoParaAbrir(const QString &titulo, const QString &pasta,
                                            const QString &filtro) = 0;
    virtual QString escolheArquivoParaSalvar(const QString &titulo, const QString &caminhoSugerido,
                                             const QString &filtro) = 0;
    virtual QString escolhePasta(const QString &titulo, const QString &pasta) = 0;

    // The status line (pMsgPanel). A text containing "..." means "working".
    virtual void status(const QString &texto) = 0;

    // The progress bar: shown while posicao > 0; reset to 0 when the work ends.
    virtual void progresso(qint64 posicao, qint64 maximo) = 0;

    // Polled between steps of long work; true when the user asked to stop
    // (Escape in the desktop program). Only a request made while a task runs
    // counts (see TarefaLonga): one made while the program was idle is
    // forgotten, so it cannot stop the next task. A task that sees a request
    // asks the user before stopping (ConfirmaCancelamento).
    virtual bool cancelamentoPedido() = 0;

    // A long task starts and ends (nested tasks count once). Use TarefaLonga.
    virtual void inicioTarefa() {}
    virtual void fimTarefa() {}

    // Convenience: a Yes/No question.
    bool confirma(const QString &texto, const QString &titulo, Botao padrao = Botao::Nao);
};

// One event recorded by InteracaoRoteirizada, for tests and for the CLI.
struct EventoInteracao
{
    enum Tipo { Mensagem, Pergunta, Arquivo, Status, Progresso };
    Tipo tipo = Mensagem;
    QString texto;
    QString titulo;
    Botao resposta = Botao::Nenhum;
};

// A headless Interacao with scripted answers. Questions take the next scripted
// answer; with none left, the default button (or Sim, when `respondeSim` is
// set, as quorvel-cli's --sim asks). File choices take the next scripted path,
// or empty (cancelled). Every message and question is recorded in order, and
// optionally echoed through `eco` (the CLI prints them on standard error).
class InteracaoRoteirizada : public Interacao
{
public:
    InteracaoRoteirizada() = default;

    void mensagem(const QString &texto, const QString &titulo, TipoMensagem tipo) override;
    Botao pergunta(const QString &texto, const QString &titulo, const QList<Botao> &botoes,
                   Botao padrao) override;
    QString escolheArquivoParaAbrir(const QString &titulo, const QString &pasta,
                                    const QString &filtro) override;
    QString escolheArquivoParaSalvar(const QString &titulo, const QString &caminhoSugerido,
                                     const QString &filtro) override;
    QString escolhePasta(const QString &titulo, const QString &pasta) override;
    void status(const QString &texto) override;
    void progresso(qint64 posicao, qint64 maximo) override;
    bool cancelamentoPedido() override;
    void inicioTarefa() override;
    void fimTarefa() override;

    // Script.
    void respondeSim(bool sim) { m_respondeSim = sim; }
    void enfileiraResposta(Botao resposta) { m_respostas.push_back(resposta); }
    void enfileiraArquivo(const QString &caminho) { m_arquivos.push_back(caminho); }
    // Cancel once `progresso` has been called this many times (-1: never).
    void cancelaAposProgressos(int n) { m_cancelarApos = n; }
    // The request stands from now on, like a key held down; it is reported
    // only while a task runs.
    void cancela() { m_cancelado = true; }
    void setEco(std::function<void(const EventoInteracao &)> eco) { m_eco = std::move(eco); }

    // What happened.
    const QList<EventoInteracao> &eventos() const { return m_eventos; }
    QStringList mensagens() const;   // texts of messages, in order
    QStringList perguntas() const;   // texts of questions, in order
    QStringList statusMostrados() const;
    QString ultimoStatus() const { return m_ultimoStatus; }
    qint64 ultimaPosicao() const { return m_posicao; }
    int chamadasProgresso() const { return m_chamadasProgresso; }
    int tarefasEmCurso() const { return m_tarefas; }
    // Polls of cancelamentoPedido made while no task ran (always answered false).
    int consultasForaDeTarefa() const { return m_consultasForaDeTarefa; }
    void limpa();

private:
    void registra(const EventoInteracao &e);

    bool m_respondeSim = false;
    std::deque<Botao> m_respostas;
    std::deque<QString> m_arquivos;
    QList<EventoInteracao> m_eventos;
    QString m_ultimoStatus;
    qint64 m_posicao = 0;
    int m_chamadasProgresso = 0;
    int m_cancelarApos = -1;
    bool m_cancelado = false;
    int m_tarefas = 0;
    int m_consultasForaDeTarefa = 0;
    std::function<void(const EventoInteracao &)> m_eco;
};

// Marks a long task for its whole scope: while one runs, a cancel request
// (Escape) counts. `interacao` may be null.
class TarefaLonga
{
public:
    explicit TarefaLonga(Interacao &interacao) : m_interacao(&interacao) { m_interacao->inicioTarefa(); }
    explicit TarefaLonga(Interacao *interacao) : m_interacao(interacao)
    {
        if (m_interacao)
            m_interacao->inicioTarefa();
    }
    ~TarefaLonga()
    {
        if (m_interacao)
            m_interacao->fimTarefa();
    }
    TarefaLonga(const TarefaLonga &) = delete;
    TarefaLonga &operator=(const TarefaLonga &) = delete;

private:
    Interacao *m_interacao;
};

// Polls the cancel request; when there is one, asks `texto` (title `titulo`,
// Yes/No, default No). True when the user confirmed and the work must stop.
bool ConfirmaCancelamento(Interacao &interacao,
                          const QString &texto = QStringLiteral("Confirma cancelamento?"),
                          const QString &titulo = QStringLiteral("Interrupção de Tarefa"));

} // namespace quorvel

namespace quorvel {

// The status line. A text containing "..." means "working" (the desktop
// program shows the hourglass); an empty text clears the line.
inline void pMsgPanel(Interacao &interacao, const QString &texto)
{
    interacao.status(texto);
}

} // namespace quorvel

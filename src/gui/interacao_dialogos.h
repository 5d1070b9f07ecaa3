#pragma once

#include "base/interacao.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace quorvel {

// The desktop program's Interacao: modal message boxes whose buttons read
// "Sim", "Não", "Cancelar" and "OK", file dialogs, and the main window's
// status line and progress bar.
//
// The status line follows the usual rule: on the application's active window
// (else the main window) the label named "msgPanel" (any case) shows the text,
// a label named "stMensagens" there is visible exactly while the text is
// empty, and the main window shows the hourglass while the text contains
// "...". Progress goes to the main window's bar "ProgressBar1", visible
// exactly while its position is above 0.
//
// Long work keeps the window painting: progresso and cancelamentoPedido
// process pending events (at most every few tens of milliseconds, so polling
// in a tight loop stays cheap). An Escape key pressed in the main window while
// a task runs (inicioTarefa .. fimTarefa) and no modal dialog is open sets the
// cancel request; cancelamentoPedido reports it once and clears it. An Escape
// pressed with no task running only does what the focused window does with
// it, and a request still pending when a task ends is dropped.
//
// Without dialogs (setSemDialogos, or QUORVEL_SEM_DIALOGOS=1 in the
// environment through semDialogosPeloAmbiente): messages and questions are
// written to standard error, questions take their default button and file
// choices are cancelled. Scripts and the tests run the program this way.
class InteracaoDialogos : public QObject, public Interacao
{
    Q_OBJECT
public:
    explicit InteracaoDialogos(QObject *parent = nullptr);
    ~InteracaoDialogos() override;

    // The window whose status line, progress bar and cursor this uses, and
    // the parent of dialogs. May be null (before the main window exists).
    void setJanelaPrincipal(QWidget *janela);
    QWidget *janelaPrincipal() const { return m_janela; }

    void setSemDialogos(bool sem) { m_semDialogos = sem; }
    bool semDialogos() const { return m_semDialogos; }
    static bool semDialogosPeloAmbiente();

    void mensagem(const QString &texto, const QString &titulo = QString(),
                  TipoMensagem tipo = TipoMensagem::Informacao) override;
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
    bool tarefaEmCurso() const { return m_tarefas > 0; }

    // Aguarde: shows `texto` in the given label and applies the cursor rule.
    void aguarde(QLabel *rotulo, const QString &texto);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QWidget *pai() const;
    void aplicaCursor(const QString &texto);
    void processaEventos();

    QPointer<QWidget> m_janela;
    bool m_semDialogos = false;
    bool m_cancelar = false;
    int m_tarefas = 0;
    QElapsedTimer m_ultimosEventos;
};

} // namespace quorvel

/*
 * Implements Interacao's shared helpers and the scripted InteracaoRoteirizada. Every recorded call
 * goes through registra, which appends the event first and then echoes it, so the event list keeps
 * call order. Questions take answers from the answer queue, and file and folder choices take them
 * from the path queue. Progress calls can set the cancel flag, which cancelamentoPedido reports
 * only while the inicioTarefa/fimTarefa count is above zero.
 */
#include "base/interacao.h"

namespace quorvel {

QString textoBotao(Botao botao)
{
    switch (botao) {
    case Botao::Ok: return QStringLiteral("OK");
    case Botao::Sim: return QStringLiteral("Sim");
    case Botao::Nao: return QStringLiteral("Não");
    case Botao::Cancelar: return QStringLiteral("Cancelar");
    // Nenhum, and any value the switch does not list, falls through to an empty text.
    case Botao::Nenhum: break;
    }
    return QString();
}

Interacao::~Interacao() = default;

bool Interacao::confirma(const QString &texto, const QString &titulo, Botao padrao)
{
    // Any answer other than Sim counts as No, including Nenhum or Cancelar when they come from the
    // script.
    return pergunta(texto, titulo, {Botao::Sim, Botao::Nao}, padrao) == Botao::Sim;
}

bool ConfirmaCancelamento(Interacao &interacao, const QString &texto, const QString &titulo)
{
    // Without a pending request no question is shown, so callers can poll between steps at no
    // visible cost.
    if (!interacao.cancelamentoPedido())
        return false;
    return interacao.confirma(texto, titulo, Botao::Nao);
}

void InteracaoRoteirizada::registra(const EventoInteracao &e)
{
    m_eventos.append(e);
    if (m_eco)
        m_eco(e);
}

void InteracaoRoteirizada::mensagem(const QString &texto, const QString &titulo, TipoMensagem)
{
    registra({EventoInteracao::Mensagem, texto, titulo, Botao::Ok});
}

Botao InteracaoRoteirizada::pergunta(const QString &texto, const QString &titulo,
                                     const QList<Botao> &botoes, Botao padrao)
{
    // Precedence is the next queued answer, then Sim if respondeSim is set and Sim is offered,
    // then padrao. For example, with an empty queue, respondeSim on, {Sim, Nao} and padrao Nao,
    // the answer is Sim.
    Botao resposta = padrao;
    if (!m_respostas.empty()) {
        resposta = m_respostas.front();
        m_respostas.pop_front();
    } else if (m_respondeSim && botoes.contains(Botao::Sim)) {
        resposta = Botao::Sim;
    }
    // A Nenhum answer becomes the first button offered, so callers only get Nenhum when no buttons
    // were given.
    if (resposta == Botao::Nenhum && !botoes.isEmpty())
        resposta = botoes.first();
    registra({EventoInteracao::Pergunta, texto, titulo, resposta});
    return resposta;
}

QString InteracaoRoteirizada::escolheArquivoParaAbrir(const QString &titulo, const QString &,
                                                      const QString &)
{
    QString caminho;
    // An exhausted queue yields an empty path, which callers read as cancelled.
    if (!m_arquivos.empty()) {
        caminho = m_arquivos.front();
        m_arquivos.pop_front();
    }
    registra({EventoInteracao::Arquivo, caminho, titulo, Botao::Nenhum});
    return caminho;
}

QString InteracaoRoteirizada::escolheArquivoParaSalvar(const QString &titulo, const QString &,
                                                       const QString &filtro)
{
    return escolheArquivoParaAbrir(titulo, QString(), filtro);
}

QString InteracaoRoteirizada::escolhePasta(const QString &titulo, const QString &)
{
    return escolheArquivoParaAbrir(titulo, QString(), QString());
}

void InteracaoRoteirizada::status(const QString &texto)
{
    m_ultimoStatus = texto;
    registra({EventoInteracao::Status, texto, QString(), Botao::Nenhum});
}

void InteracaoRoteirizada::progresso(qint64 posicao, qint64)
{
    m_posicao = posicao;
    ++m_chamadasProgresso;
    // With cancelaAposProgressos(3), the third call sets the flag, and the flag stays set until
    // limpa.
    if (m_cancelarApos >= 0 && m_chamadasProgresso >= m_cancelarApos)
        m_cancelado = true;
}

bool InteracaoRoteirizada::cancelamentoPedido()
{
    // Polls made while no task runs are counted and answered false, but the flag stays set for the
    // next task.
    if (m_tarefas == 0) {
        ++m_consultasForaDeTarefa;
        return false;
    }
    return m_cancelado;
}

void InteracaoRoteirizada::inicioTarefa()
{
    ++m_tarefas;
}

void InteracaoRoteirizada::fimTarefa()
{
    if (m_tarefas > 0)
        --m_tarefas;
}

static QStringList textosDoTipo(const QList<EventoInteracao> &eventos, EventoInteracao::Tipo tipo)
{
    QStringList r;
    for (const auto &e : eventos)
        if (e.tipo == tipo)
            r << e.texto;
    return r;
}

QStringList InteracaoRoteirizada::mensagens() const
{
    return textosDoTipo(m_eventos, EventoInteracao::Mensagem);
}

QStringList InteracaoRoteirizada::perguntas() const
{
    return textosDoTipo(m_eventos, EventoInteracao::Pergunta);
}

QStringList InteracaoRoteirizada::statusMostrados() const
{
    return textosDoTipo(m_eventos, EventoInteracao::Status);
}

void InteracaoRoteirizada::limpa()
{
    // Script settings, the queues, the task count and the out-of-task poll count are kept.
    m_eventos.clear();
    m_ultimoStatus.clear();
    m_posicao = 0;
    m_chamadasProgresso = 0;
    m_cancelado = false;
}

} // namespace quorvel

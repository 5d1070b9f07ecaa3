/*
 * Downloads one address into a file. BaixaArquivo checks the address, opens a QSaveFile beside the
 * destination, runs a Transferencia and then either commits the file or discards it. Transferencia
 * makes one GET per redirect hop; aguarda runs a local event loop in which header, data, progress
 * and timer callbacks fill the shared ResultadoDownload until the reply finishes. executa then
 * either judges a redirect and loops, or concludes. The first failure recorded is the one
 * reported, and all of a failure's data is discarded.
 */
#include "online/download.h"

#include "base/interacao.h"
#include "online/rede.h"
#include "util/mensagens_sistema.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

namespace quorvel {

namespace {

using Falha = ResultadoDownload::Falha;

int portaEfetiva(const QUrl &url)
{
    return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80);
}

bool mesmaOrigem(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portaEfetiva(a) == portaEfetiva(b);
}

bool redirecionamentoPermitido(const QUrl &de, const QUrl &para)
{
    if (!rede::enderecoAceito(para))
        return false;
    const bool seguro = de.scheme().toLower() == QLatin1String("https")
        && para.scheme().toLower() == QLatin1String("https");
    // A hop from https to https may go to any host. Any other hop must keep scheme, host and port,
    // so https to http on another host is refused.
    return seguro || mesmaOrigem(de, para);
}

bool status2xx(int status)
{
    return status >= 200 && status < 300;
}

// One download in progress: the reply, the temporary file and the limits.
class Transferencia
{
public:
    // Keeps references, so the file, the options and the result must outlive the object;
    // BaixaArquivo uses it as a temporary over its own locals.
    Transferencia(const QUrl &url, QSaveFile &arquivo, const OpcoesDownload &opcoes,
                  ResultadoDownload &resultado)
        : m_arquivo(arquivo), m_opcoes(opcoes), m_r(resultado), m_atual(url)
    {
    }

    void executa()
    {
        // With msTotal at 0 or below, the deadline stays Forever and no total limit applies.
        if (m_opcoes.msTotal > 0)
            m_prazo.setRemainingTime(m_opcoes.msTotal);
        QNetworkAccessManager gerente;
        rede::configuraProxy(gerente);
        // Redirects are followed here, hop by hop, so each one is judged
        // before anything is asked of the new address.
        for (;;) {
            QNetworkRequest req = rede::requisicaoSemCache(m_atual);
            req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            m_resposta = gerente.get(req);
            // Limits Qt's own buffer to 64 KiB; leDisponivel drains it on each readyRead, so a
            // large body never sits in memory.
            m_resposta->setReadBufferSize(64 * 1024);
            aguarda();

            const QUrl para = redirecionamento();
            if (!para.isEmpty()) {
                // The 3xx status is kept, so a refused redirect still reports it.
                m_r.statusHttp = statusAtual();
                descarta();
                if (!aceitaRedirecionamento(para))
                    return;
                // The next round asks for the address that aceitaRedirecionamento stored in
                // m_atual.
                continue;
            }
            conclui();
            descarta();
            return;
        }
    }

private:
    void aguarda()
    {
        // relogio starts with the connection limit, and each header or data event restarts it with
        // the inactivity limit. prazoTotal enforces the whole download's deadline, and
        // sondaCancelamento asks about cancelling every 100 ms while an Interacao exists.
        QEventLoop laco;
        QTimer relogio;
        relogio.setSingleShot(true);
        QTimer sondaCancelamento;
        sondaCancelamento.setInterval(100);
        QTimer prazoTotal;
        prazoTotal.setSingleShot(true);
        QObject::connect(&prazoTotal, &QTimer::timeout, [this] { prazoEsgotado(); });
        if (!m_prazo.isForever()) {
            if (m_prazo.hasExpired()) {
                // An already expired deadline fails at once. falha aborts the running reply, and
                // executa then just discards it.
                prazoEsgotado();
                return;
            }
            // At least 1 ms, so a deadline that has almost run out still fires.
            prazoTotal.start(int(qMax<qint64>(1, m_prazo.remainingTime())));
        }

        QObject::connect(&relogio, &QTimer::timeout, [this] {
            falha(Falha::TempoEsgotado,
                  QStringLiteral("O servidor %1 não respondeu no tempo limite.").arg(m_atual.host()));
        });
        QObject::connect(&sondaCancelamento, &QTimer::timeout, [this] { verificaCancelamento(); });
        QObject::connect(m_resposta, &QNetworkReply::metaDataChanged, [this, &relogio] {
            relogio.start(m_opcoes.msInatividade);
            examinaCabecalho();
        });
        QObject::connect(m_resposta, &QNetworkReply::readyRead, [this, &relogio] {
            relogio.start(m_opcoes.msInatividade);
            leDisponivel();
        });
        QObject::connect(m_resposta, &QNetworkReply::downloadProgress, [this](qint64 recebido, qint64 total) {
            // Progress is shown only for a 2xx answer, so error pages and redirects do not move
            // the bar. An unknown total (negative) is passed on as 0.
            if (m_opcoes.interacao && status2xx(statusAtual()))
                m_opcoes.interacao->progresso(recebido, qMax<qint64>(total, 0));
            verificaCancelamento();
        });
        QObject::connect(m_resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);

        relogio.start(m_opcoes.msConexao);
        if (m_opcoes.interacao)
            sondaCancelamento.start();
        // A reply that has already finished emits no finished signal, so the loop would never end.
        if (!m_resposta->isFinished())
            laco.exec(QEventLoop::ExcludeUserInputEvents);
        relogio.stop();
        sondaCancelamento.stop();
        prazoTotal.stop();
        // The lambdas capture timers that live on this stack frame; disconnecting keeps later
        // signals from reaching them.
        QObject::disconnect(m_resposta, nullptr, nullptr, nullptr);
    }

    void prazoEsgotado()
    {
        // The seconds are rounded up: 1500 ms is shown as 2 seconds.
        falha(Falha::TempoEsgotado, QStringLiteral("O download de %1 não terminou no tempo total de %2 segundos.")
                                        .arg(m_atual.toDisplayString())
                                        .arg((m_opcoes.msTotal + 999) / 1000));
    }

    void descarta()
    {
        delete m_resposta;
        m_resposta = nullptr;
        // Resets the progress display between hops and at the end.
        if (m_opcoes.interacao)
            m_opcoes.interacao->progresso(0, 0);
    }

    // The address a finished 3xx answer points to (empty when it is not one).
    QUrl redirecionamento() const
    {
        if (m_r.falha != Falha::Nenhuma)
            return QUrl();
        const int status = statusAtual();
        // Only these codes are followed; 300 or 304 fall through to conclui, which reports them as
        // an HTTP status failure.
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
            return QUrl();
        const QUrl para = m_resposta->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        return para.isEmpty() ? QUrl() : m_atual.resolved(para);
    }

    bool aceitaRedirecionamento(const QUrl &alvo)
    {
        // Counted before the check: with maxRedirecionamentos 5, five hops are followed and the
        // sixth is refused.
        ++m_redirecionamentos;
        if (m_redirecionamentos > m_opcoes.maxRedirecionamentos || !redirecionamentoPermitido(m_atual, alvo)) {
            m_r.urlFinal = m_atual;
            m_r.falha = Falha::Redirecionamento;
            m_r.erro = QStringLiteral("Redirecionamento recusado para %1.").arg(alvo.toDisplayString());
            return false;
        }
        m_atual = alvo;
        return true;
    }

    void falha(Falha tipo, const QString &texto)
    {
        // Only the first failure is kept, so the errors that follow an abort do not replace the
        // real cause.
        if (m_r.falha == Falha::Nenhuma) {
            m_r.falha = tipo;
            m_r.erro = texto;
        }
        // An error status is left to end by itself (Qt reports its own error
        // for it when the body ends; aborting would race with that): its body
        // is discarded, and only an unusually long one is cut short.
        if (tipo != Falha::StatusHttp && m_resposta && !m_resposta->isFinished())
            m_resposta->abort();
    }

    void verificaCancelamento()
    {
        // The question waits for the user while the transfer goes on; polls
        // made meanwhile (timer, progress) do not ask again.
        if (!m_opcoes.interacao || m_perguntando)
            return;
        // The flag is cleared after the answer, so the next poll may ask again when the user
        // declined.
        m_perguntando = true;
        const bool confirmado = ConfirmaCancelamento(*m_opcoes.interacao);
        m_perguntando = false;
        if (confirmado)
            falha(Falha::Cancelado, QStringLiteral("Download cancelado pelo usuário."));
    }

    int statusAtual() const
    {
        // 0 while no status line has arrived.
        return m_resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    void examinaCabecalho()
    {
        const int status = statusAtual();
        if (status < 200 || (status >= 300 && status < 400))
            return;  // not yet known, or a redirect (judged when it ends)
        m_r.statusHttp = status;
        if (!status2xx(status)) {
            falha(Falha::StatusHttp, QStringLiteral("O servidor respondeu com o status HTTP %1.").arg(status));
            return;
        }
        const QVariant tamanho = m_resposta->header(QNetworkRequest::ContentLengthHeader);
        // An announced length above the maximum fails before any body is read. Without that
        // header, leDisponivel enforces the limit as data arrives.
        if (m_opcoes.tamanhoMaximo > 0 && tamanho.isValid()
            && tamanho.toLongLong() > m_opcoes.tamanhoMaximo)
            excedeu();
    }

    void excedeu()
    {
        falha(Falha::TamanhoExcedido, QStringLiteral("O arquivo de %1 excede o tamanho máximo de %2 bytes.")
                                          .arg(m_atual.toDisplayString())
                                          .arg(m_opcoes.tamanhoMaximo));
    }

    void leDisponivel()
    {
        if (m_r.falha != Falha::Nenhuma || !status2xx(statusAtual())) {
            // After a failure, or on a non-2xx answer, the body is read and thrown away so the
            // reply keeps draining. Past LimiteDescarte (1 MiB) the reply is aborted.
            m_descartados += m_resposta->skip(m_resposta->bytesAvailable());
            if (m_descartados > LimiteDescarte && !m_resposta->isFinished())
                m_resposta->abort();
            return;
        }
        char bloco[16 * 1024];
        for (;;) {
            const qint64 n = m_resposta->read(bloco, sizeof bloco);
            if (n <= 0)
                break;
            // Checked before writing, so the file never holds more than the maximum: with a
            // maximum of 100, 90 bytes written and a 20-byte block, 110 exceeds it and nothing of
            // the block is written.
            if (m_opcoes.tamanhoMaximo > 0 && m_r.bytes + n > m_opcoes.tamanhoMaximo) {
                excedeu();
                return;
            }
            // A short write counts as a write failure.
            if (m_arquivo.write(bloco, n) != n) {
                falha(Falha::Gravacao, QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                           .arg(m_arquivo.fileName(), DescricaoErroArquivo(m_arquivo)));
                return;
            }
            m_r.bytes += n;
        }
    }

    void conclui()
    {
        // The address of the last hop, after any redirects.
        m_r.urlFinal = m_atual;
        const int status = statusAtual();
        // A reply without a status (0) keeps the status recorded earlier.
        if (status != 0)
            m_r.statusHttp = status;
        m_r.tipoConteudo = m_resposta->header(QNetworkRequest::ContentTypeHeader).toString();
        if (m_r.falha != Falha::Nenhuma)
            return;

        // Takes in the data that arrived together with the end of the reply.
        leDisponivel();
        if (m_r.falha != Falha::Nenhuma)
            return;

        const QNetworkReply::NetworkError erro = m_resposta->error();
        // The order of the cases decides the failure type: an HTTP status of 400 or more wins,
        // then a timeout, then a partial body or a 2xx status (Incompleto), and otherwise a
        // connection failure.
        if (erro != QNetworkReply::NoError) {
            if (m_r.statusHttp >= 400) {
                m_r.falha = Falha::StatusHttp;
                m_r.erro = QStringLiteral("O servidor respondeu com o status HTTP %1.").arg(m_r.statusHttp);
            } else if (erro == QNetworkReply::TimeoutError) {
                m_r.falha = Falha::TempoEsgotado;
                m_r.erro = QStringLiteral("O servidor %1 não respondeu no tempo limite.").arg(m_atual.host());
            } else if (m_r.bytes > 0 || status2xx(m_r.statusHttp)) {
                m_r.falha = Falha::Incompleto;
                m_r.erro = QStringLiteral("O download de %1 foi interrompido antes do fim: %2")
                               .arg(m_atual.toDisplayString(), m_resposta->errorString());
            } else {
                m_r.falha = Falha::Conexao;
                m_r.erro = QStringLiteral("Falha de conexão com %1: %2")
                               .arg(m_atual.host(), m_resposta->errorString());
            }
            return;
        }
        // Reached with no network error but a status outside 2xx, such as a 3xx without a target.
        if (!status2xx(m_r.statusHttp)) {
            m_r.falha = Falha::StatusHttp;
            m_r.erro = QStringLiteral("O servidor respondeu com o status HTTP %1.").arg(m_r.statusHttp);
            return;
        }
        const QVariant anunciado = m_resposta->header(QNetworkRequest::ContentLengthHeader);
        // Fewer bytes than announced, for example 800 of 1000, means the transfer ended early.
        if (anunciado.isValid() && anunciado.toLongLong() != m_r.bytes) {
            m_r.falha = Falha::Incompleto;
            m_r.erro = QStringLiteral("O download de %1 foi interrompido antes do fim (%2 de %3 bytes).")
                           .arg(m_atual.toDisplayString())
                           .arg(m_r.bytes)
                           .arg(anunciado.toLongLong());
        }
    }

    QSaveFile &m_arquivo;
    const OpcoesDownload &m_opcoes;
    ResultadoDownload &m_r;
    // Guards against nested cancellation questions.
    bool m_perguntando = false;
    QUrl m_atual;
    QNetworkReply *m_resposta = nullptr;
    int m_redirecionamentos = 0;
    QDeadlineTimer m_prazo{QDeadlineTimer::Forever};  // the whole download's deadline
    qint64 m_descartados = 0;  // bytes of error pages and redirects thrown away
    static constexpr qint64 LimiteDescarte = 1024 * 1024;
};

} // namespace

ResultadoDownload BaixaArquivo(const QUrl &url, const QString &destino, const OpcoesDownload &opcoes)
{
    TarefaLonga tarefa(opcoes.interacao);
    ResultadoDownload r;
    r.urlFinal = url;
    // A refused address fails before any file is created.
    if (!rede::enderecoAceito(url)) {
        r.falha = Falha::EnderecoInvalido;
        r.erro = QStringLiteral("Endereço inválido para download: %1").arg(url.toDisplayString());
        return r;
    }

    // The answer goes to a temporary file beside the destination, which is
    // replaced only once everything arrived.
    QSaveFile arquivo(destino);
    // Without the fallback, a destination whose temporary file cannot be made fails to open rather
    // than being written in place.
    arquivo.setDirectWriteFallback(false);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        r.falha = Falha::Gravacao;
        r.erro = QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(destino, DescricaoErroArquivo(arquivo));
        return r;
    }

    Transferencia(url, arquivo, opcoes, r).executa();

    if (!r.ok()) {
        // Discards the temporary file; the destination keeps its earlier content.
        arquivo.cancelWriting();
        return r;
    }
    // The commit replaces the destination with the complete file; a failure there is a write
    // failure.
    if (!arquivo.commit()) {
        r.falha = Falha::Gravacao;
        r.erro = QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(destino, DescricaoErroArquivo(arquivo));
    }
    return r;
}

bool DownloadArquivo(const QString &url, const QString &destino, const OpcoesDownload &opcoes)
{
    // Keeps only success or failure; the failure type and message are lost.
    return BaixaArquivo(QUrl(url), destino, opcoes).ok();
}

} // namespace quorvel

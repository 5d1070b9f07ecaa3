/*
 * Checks whether an address answers by sending a HEAD request and waiting, in a local event loop
 * that ignores user input, until headers arrive, the reply ends or the time limit aborts it. Any
 * HTTP status counts as an answer.
 */
#include "online/conexao.h"

#include "online/enderecos.h"
#include "online/rede.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace quorvel {

bool EnderecoResponde(const QString &endereco, int msLimite)
{
    const QUrl url(endereco);
    // An address that rede::enderecoAceito refuses gives false before any request is made.
    if (!rede::enderecoAceito(url))
        return false;

    QNetworkAccessManager gerente;
    rede::configuraProxy(gerente);
    QNetworkRequest req = rede::requisicaoSemCache(url);
    // Manual redirects make a 3xx count as the answer itself instead of being followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *resposta = gerente.head(req);

    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    // Aborting makes the reply finish, which ends the loop through the finished connection.
    QObject::connect(&limite, &QTimer::timeout, resposta, &QNetworkReply::abort);
    // The loop ends as soon as headers arrive; the body is not awaited.
    QObject::connect(resposta, &QNetworkReply::metaDataChanged, &laco, &QEventLoop::quit);
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    limite.start(msLimite);
    // A reply that has already finished emits no further signal, so waiting for it would last
    // forever.
    if (!resposta->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    limite.stop();

    // Any status line means the site is there, even 404 or 405.
    const bool respondeu = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0;
    // Disconnected before the abort, so the abort's signals reach neither the loop nor the timer
    // that are about to go. The reply is deleted here because the manager that owns it is local.
    QObject::disconnect(resposta, nullptr, nullptr, nullptr);
    resposta->abort();
    delete resposta;
    return respondeu;
}

bool ConexaoInterNetOk(const EnderecosOnline &enderecos, int msLimite)
{
    return EnderecoResponde(enderecos.site + QLatin1Char('/'), msLimite);
}

QString TextoStatusInternet(bool conectado)
{
    return conectado ? QStringLiteral("Disponível") : QStringLiteral("Não disponível");
}

} // namespace quorvel

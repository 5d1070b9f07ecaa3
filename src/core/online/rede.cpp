/*
 * Builds what outgoing requests share: the User-Agent, the test for a fetchable address, a proxy
 * policy that sends loopback hosts direct, and a request that skips caches. Callers apply
 * configuraProxy to their manager and build each request with requisicaoSemCache.
 */
#include "online/rede.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>

namespace quorvel {

QString AgenteHttp()
{
    // Without an application object there is no program path, so the fixed name is used; with a
    // path such as "/opt/x/app" the result is "app".
    if (QCoreApplication::instance()) {
        const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (!nome.isEmpty())
            return nome;
    }
    return QStringLiteral("quorvel");
}

namespace rede {

namespace {

bool hostLocal(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress endereco(host);
    return !endereco.isNull() && endereco.isLoopback();
}

class FabricaProxy : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &consulta) override
    {
        if (hostLocal(consulta.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return QNetworkProxyFactory::systemProxyForQuery(consulta);
    }
};

} // namespace

bool enderecoAceito(const QUrl &url)
{
    const QString esquema = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (esquema == QLatin1String("http") || esquema == QLatin1String("https"));
}

void configuraProxy(QNetworkAccessManager &gerente)
{
    gerente.setProxyFactory(new FabricaProxy);  // the manager takes ownership
}

QNetworkRequest requisicaoSemCache(const QUrl &url)
{
    QNetworkRequest req(url);
    // The two attributes together keep the manager's cache, if it has one, from answering or
    // storing. The headers ask the same of caches along the way.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    req.setRawHeader("Cache-Control", "no-cache");
    req.setRawHeader("Pragma", "no-cache");
    // Tables and installers are taken byte for byte; the announced length then
    // is the length of the file.
    req.setRawHeader("Accept-Encoding", "identity");
    req.setHeader(QNetworkRequest::UserAgentHeader, AgenteHttp());
    return req;
}

} // namespace rede

} // namespace quorvel

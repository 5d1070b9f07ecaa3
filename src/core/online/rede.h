#pragma once

// Pieces shared by the download and the connection check.

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace quorvel {

// The User-Agent sent with every request: the program file's name.
QString AgenteHttp();

namespace rede {

// Only http and https addresses with a host are fetched.
bool enderecoAceito(const QUrl &url);

// The system's proxy settings, except for loopback addresses (always direct).
void configuraProxy(QNetworkAccessManager &gerente);

// A request that bypasses every cache and asks for the body as stored.
QNetworkRequest requisicaoSemCache(const QUrl &url);

} // namespace rede

} // namespace quorvel

#pragma once

// Pieces shared by the download and the connection check.

#include <QNetworkRequest>
#include <QUrl>

class QNetworkAccessManager;

namespace quorvel::rede {

// Only http and https addresses with a host are fetched.
bool enderecoAceito(const QUrl &url);

// The system's proxy settings, except for loopback addresses (always direct).
void configuraProxy(QNetworkAccessManager &gerente);

// A request that bypasses every cache and asks for the body as stored.
QNetworkRequest requisicaoSemCache(const QUrl &url);

} // namespace quorvel::rede

#pragma once

#include "online/rede.h" // AgenteHttp

#include <QString>
#include <QUrl>

namespace quorvel {

class Interacao;

// How a download behaves. Times are in milliseconds.
struct OpcoesDownload
{
    int msConexao = 15000;        // limit until the server starts answering
    int msInatividade = 30000;    // limit with no bytes arriving once it answered
    // Limit for the whole download, redirects included, however steadily the
    // bytes arrive (a server that sends one byte at a time never trips the
    // idle limit). 0 = none.
    int msTotal = 10 * 60 * 1000;
    qint64 tamanhoMaximo = 0;     // bytes; 0 = no limit
    int maxRedirecionamentos = 5;
    // Progress (bytes received, total or 0) and the user's request to stop.
    Interacao *interacao = nullptr;
};

struct ResultadoDownload
{
    enum Falha {
        Nenhuma,
        EnderecoInvalido,   // not an http(s) address
        Gravacao,           // the destination could not be created or written
        Conexao,            // connection refused, name not found, reset...
        TempoEsgotado,      // no answer, no data or not the whole body within the limits
        StatusHttp,         // the server answered with a status other than 2xx
        Incompleto,         // fewer bytes than the server announced
        TamanhoExcedido,    // larger than tamanhoMaximo
        Redirecionamento,   // a redirect that is not allowed, or too many
        Cancelado,          // the user asked to stop
    };

    Falha falha = Nenhuma;
    int statusHttp = 0;     // last HTTP status seen (0 when none)
    qint64 bytes = 0;       // bytes received
    QString tipoConteudo;   // Content-Type of the answer
    QUrl urlFinal;          // address after redirects
    QString erro;           // Portuguese description of the failure

    bool ok() const { return falha == Nenhuma; }
};

// Downloads `url` into the file `destino`.
//
// The answer is streamed to a temporary file beside `destino`, which replaces
// `destino` only when the whole body arrived with a 2xx status; on any failure
// `destino` is left exactly as it was (an earlier good copy survives). Caches
// are bypassed. Redirects are followed only from https to https or within the
// same origin. Only http and https addresses are accepted. The call blocks on
// a local event loop (user input is held back), so it serves both the desktop
// program and the command line; it needs a QCoreApplication.
//
// A 2xx answer is saved whatever it holds: callers judge the file by its size
// or content (an HTML page where a table was expected, for instance).
ResultadoDownload BaixaArquivo(const QUrl &url, const QString &destino,
                               const OpcoesDownload &opcoes = OpcoesDownload());

// The same, reporting only success.
bool DownloadArquivo(const QString &url, const QString &destino,
                     const OpcoesDownload &opcoes = OpcoesDownload());

} // namespace quorvel

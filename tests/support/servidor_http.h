#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>

namespace quorvel::teste {

// Creates the QCoreApplication the network classes need, once, when a test
// program has none.
void garanteAplicacaoQt();

// What the test server answers on one path.
struct RespostaHttp
{
    enum Modo {
        Normal,
        Truncada,  // announces more bytes than it sends, then closes
        Muda,      // accepts the request and never answers
        SemTamanho, // no Content-Length: the body ends when the connection closes
        Gotejada,   // announces the whole body, then sends it one byte at a time
    };
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = "application/octet-stream";
    QList<QPair<QByteArray, QByteArray>> cabecalhos;  // extra header lines
    Modo modo = Normal;

    static RespostaHttp ok(const QByteArray &corpo, const QByteArray &tipo = "application/octet-stream");
    static RespostaHttp erro(int status, const QByteArray &corpo = "<html><body>Erro</body></html>");
    static RespostaHttp redireciona(const QString &para, int status = 302);
    static RespostaHttp truncada(const QByteArray &corpoParcial, qint64 tamanhoAnunciado);
    static RespostaHttp muda();
    static RespostaHttp semTamanho(const QByteArray &corpo);
    // One byte every `msEntreBytes`: never idle for long, never done soon.
    static RespostaHttp gotejada(const QByteArray &corpo, int msEntreBytes);

    qint64 tamanhoAnunciado = -1;  // Truncada only
    int msEntreBytes = 0;          // Gotejada only
};

struct RequisicaoRecebida
{
    QByteArray metodo;
    QByteArray caminho;
    QMap<QByteArray, QByteArray> cabecalhos;  // names in lower case
};

// A small HTTP/1.1 server on 127.0.0.1 (port chosen by the system), running
// in its own thread so the test thread may block on a download or on a child
// process. Paths without an answer get 404.
class ServidorHttp
{
public:
    ServidorHttp();
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp &) = delete;
    ServidorHttp &operator=(const ServidorHttp &) = delete;

    quint16 porta() const;
    QString base() const;                          // "http://127.0.0.1:PORTA"
    QString url(const QString &caminho) const;     // base() + caminho

    void define(const QString &caminho, const RespostaHttp &resposta);
    QList<RequisicaoRecebida> requisicoes() const;
    int contagem(const QString &caminho) const;    // requests received on the path

private:
    struct Estado;
    std::unique_ptr<Estado> m;
};

} // namespace quorvel::teste

/*
 * Runs a local HTTP/1.1 server on a worker thread, so a test can block while the server answers.
 * The constructor starts the thread and waits until the QTcpServer listens on a port the system
 * picks. Each accepted socket buffers bytes until the blank line that ends the headers, then
 * answers once, from the routes that define fills or with a 404. The test thread reads and changes
 * the routes and the received requests under one mutex. The destructor deletes the server in its
 * own thread before stopping that thread.
 */
#include "servidor_http.h"

#include <QCoreApplication>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace quorvel::teste {

// QCoreApplication keeps references to argc and argv, so both are static and outlive the instance;
// when an application already exists, nothing is created.
void garanteAplicacaoQt()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nome[] = "quorvel-teste";
    static char *argv[] = {nome, nullptr};
    new QCoreApplication(argc, argv);  // lives until the test program ends
}

RespostaHttp RespostaHttp::ok(const QByteArray &corpo, const QByteArray &tipo)
{
    RespostaHttp r;
    r.corpo = corpo;
    r.tipo = tipo;
    return r;
}

RespostaHttp RespostaHttp::erro(int status, const QByteArray &corpo)
{
    RespostaHttp r;
    r.status = status;
    r.corpo = corpo;
    r.tipo = "text/html";
    return r;
}

RespostaHttp RespostaHttp::redireciona(const QString &para, int status)
{
    RespostaHttp r;
    r.status = status;
    r.tipo = "text/html";
    r.cabecalhos.append({"Location", para.toUtf8()});
    return r;
}

// Content-Length comes from tamanhoAnunciado while only corpoParcial is written, e.g. 10 bytes
// sent under a length of 100, and then the connection closes.
RespostaHttp RespostaHttp::truncada(const QByteArray &corpoParcial, qint64 tamanhoAnunciado)
{
    RespostaHttp r;
    r.corpo = corpoParcial;
    r.modo = Truncada;
    r.tamanhoAnunciado = tamanhoAnunciado;
    return r;
}

RespostaHttp RespostaHttp::semTamanho(const QByteArray &corpo)
{
    RespostaHttp r;
    r.corpo = corpo;
    r.modo = SemTamanho;
    return r;
}

RespostaHttp RespostaHttp::gotejada(const QByteArray &corpo, int msEntreBytes)
{
    RespostaHttp r;
    r.corpo = corpo;
    r.modo = Gotejada;
    r.msEntreBytes = msEntreBytes;
    return r;
}

RespostaHttp RespostaHttp::muda()
{
    RespostaHttp r;
    r.modo = Muda;
    return r;
}

namespace {

QByteArray frase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Splits the request line at single spaces and needs at least a method and a path. Header lines
// without a colon are skipped, names are lower-cased, and a repeated name keeps its last value.
bool interpreta(const QByteArray &cabecalho, RequisicaoRecebida &req)
{
    const QList<QByteArray> linhas = cabecalho.split('\n');
    if (linhas.isEmpty())
        return false;
    const QList<QByteArray> partes = linhas.first().trimmed().split(' ');
    if (partes.size() < 2)
        return false;
    req.metodo = partes.at(0);
    req.caminho = partes.at(1);
    for (int i = 1; i < linhas.size(); ++i) {
        const QByteArray linha = linhas.at(i).trimmed();
        const int dois = linha.indexOf(':');
        if (dois > 0)
            req.cabecalhos.insert(linha.left(dois).trimmed().toLower(), linha.mid(dois + 1).trimmed());
    }
    return true;
}

} // namespace

struct ServidorHttp::Estado
{
    QThread thread;
    QObject *dono = nullptr;    // lives in `thread`
    QTcpServer *servidor = nullptr;
    quint16 porta = 0;

    // Guards rotas and recebidas, which the test thread uses through define, requisicoes and
    // contagem while the server thread answers.
    mutable QMutex mutex;
    QHash<QString, RespostaHttp> rotas;
    QList<RequisicaoRecebida> recebidas;

    // Records every request, matched or not, before looking up its path. The lookup is exact, so a
    // query string is part of the key.
    RespostaHttp respostaPara(const RequisicaoRecebida &req)
    {
        QMutexLocker trava(&mutex);
        recebidas.append(req);
        const auto it = rotas.constFind(QString::fromUtf8(req.caminho));
        if (it != rotas.constEnd())
            return *it;
        return RespostaHttp::erro(404, "<html><body>Página não encontrada</body></html>");
    }

    void responde(QTcpSocket *s, const RequisicaoRecebida &req)
    {
        const RespostaHttp r = respostaPara(req);
        // A silent answer writes nothing and does not disconnect: the socket stays open until the
        // client leaves or the server is deleted.
        if (r.modo == RespostaHttp::Muda)
            return;
        const qint64 anunciado = r.modo == RespostaHttp::Truncada ? r.tamanhoAnunciado : r.corpo.size();
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + frase(r.status) + "\r\n";
        saida += "Content-Type: " + r.tipo + "\r\n";
        if (r.modo != RespostaHttp::SemTamanho)
            saida += "Content-Length: " + QByteArray::number(anunciado) + "\r\n";
        saida += "Connection: close\r\n";
        for (const auto &[nome, valor] : r.cabecalhos)
            saida += nome + ": " + valor + "\r\n";
        saida += "\r\n";
        // A HEAD request skips the drip and gets the headers alone, which still announce the full
        // body length.
        if (r.modo == RespostaHttp::Gotejada && req.metodo != "HEAD") {
            s->write(saida);
            // The timer belongs to the socket: it stops when the client goes.
            auto *gota = new QTimer(s);
            // The count of bytes sent is shared by every call of the timer; one tick after the
            // last byte, the timer stops and the connection closes.
            auto enviados = std::make_shared<qsizetype>(0);
            QObject::connect(gota, &QTimer::timeout, s, [s, gota, enviados, corpo = r.corpo] {
                if (*enviados >= corpo.size()) {
                    gota->stop();
                    s->disconnectFromHost();
                    return;
                }
                s->write(corpo.constData() + *enviados, 1);
                ++*enviados;
            });
            gota->start(r.msEntreBytes);
            return;
        }
        if (req.metodo != "HEAD")
            saida += r.corpo;
        s->write(saida);
        s->disconnectFromHost();
    }

    void aceita()
    {
        // Drains every pending connection in one call; each socket gets its own buffer and its own
        // answered flag.
        while (QTcpSocket *s = servidor->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            auto respondido = std::make_shared<bool>(false);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer, respondido] {
                buffer->append(s->readAll());
                const int fim = buffer->indexOf("\r\n\r\n");
                // Bytes may arrive in pieces, so nothing happens until the header-ending blank
                // line is buffered; the flag keeps later reads, such as a request body, from
                // drawing a second answer.
                if (*respondido || fim < 0)
                    return;
                *respondido = true;
                RequisicaoRecebida req;
                if (interpreta(buffer->left(fim), req))
                    responde(s, req);
                else
                    s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    }
};

ServidorHttp::ServidorHttp()
    : m(std::make_unique<Estado>())
{
    garanteAplicacaoQt();
    m->dono = new QObject;
    m->dono->moveToThread(&m->thread);
    QObject::connect(&m->thread, &QThread::finished, m->dono, &QObject::deleteLater);
    m->thread.start();
    Estado *e = m.get();
    // The blocking queued call makes the constructor wait until the server thread has tried to
    // listen, so porta is set before any test reads it; if listening fails, it stays 0.
    QMetaObject::invokeMethod(
        m->dono,
        [e] {
            e->servidor = new QTcpServer(e->dono);
            if (e->servidor->listen(QHostAddress(QHostAddress::LocalHost), 0))
                e->porta = e->servidor->serverPort();
            QObject::connect(e->servidor, &QTcpServer::newConnection, e->servidor, [e] { e->aceita(); });
        },
        Qt::BlockingQueuedConnection);
}

ServidorHttp::~ServidorHttp()
{
    Estado *e = m.get();
    // The server belongs to the server thread, so it is deleted there, and the thread is stopped
    // only afterwards.
    QMetaObject::invokeMethod(
        m->dono,
        [e] {
            delete e->servidor;  // closes every connection still open
            e->servidor = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m->thread.quit();
    m->thread.wait();
}

quint16 ServidorHttp::porta() const
{
    return m->porta;
}

QString ServidorHttp::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m->porta);
}

QString ServidorHttp::url(const QString &caminho) const
{
    return base() + caminho;
}

void ServidorHttp::define(const QString &caminho, const RespostaHttp &resposta)
{
    QMutexLocker trava(&m->mutex);
    m->rotas.insert(caminho, resposta);
}

QList<RequisicaoRecebida> ServidorHttp::requisicoes() const
{
    QMutexLocker trava(&m->mutex);
    return m->recebidas;
}

// Compares the raw path of every recorded request, so a path with a query string is counted apart
// from the bare path.
int ServidorHttp::contagem(const QString &caminho) const
{
    QMutexLocker trava(&m->mutex);
    int n = 0;
    for (const RequisicaoRecebida &r : m->recebidas)
        if (QString::fromUtf8(r.caminho) == caminho)
            ++n;
    return n;
}

} // namespace quorvel::teste

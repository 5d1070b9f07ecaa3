// MoxTavro.exe - stand-in for the tax authority's transmitter program.
//
// Usage:  MoxTavro.exe DOCUMENTO.xml [DOCUMENTO.xml ...]
//
// Every argument is the path of one declaration or cancellation document. An
// argument that holds line breaks is split at them, so the command line the
// desktop program builds (each path followed by CR LF, unquoted) is read the
// same way as separate arguments; spaces never split a path.
//
// For each document it "transmits", it writes into the same file the texts of
// arquivo/cabecalho/protocolo/data ("dd/mm/yyyy"), hora ("hh:mm:ss") and numero
// (the protocol number). The edit is textual and in place: only the contents of
// those three elements change (an empty <data/> becomes <data>...</data>; a
// missing one is added at the end of <protocolo>); every other byte of the file
// stays as it was. The file is replaced atomically.
//
// A document is not transmitted, and is left untouched, when it cannot be read,
// is not well-formed, has no cabecalho/protocolo, or has an empty or missing
// cabecalho/verificador_integridade (a real transmitter refuses unsealed
// documents). Those cases are reported on standard error.
//
// Options, from the environment:
//   MOXTAVRO_NAO_TRANSMITIR=PADRÕES  file-name patterns (wildcards * and ?,
//                                    case-insensitive, separated by ";") of
//                                    documents to leave untransmitted: the file
//                                    is not touched, so its numero stays empty.
//   MOXTAVRO_FALHAR=1                fail at once: touch nothing, exit code 1.
//   MOXTAVRO_FALHAR=depois           transmit as usual, then exit with code 1.
//   MOXTAVRO_MALFORMAR=PADRÕES       documents matching these patterns are
//                                    transmitted and then left malformed (the
//                                    closing tag of the document element is cut).
//   MOXTAVRO_DATA=dd/mm/yyyy         protocol date   (default: today).
//   MOXTAVRO_HORA=hh:mm:ss           protocol time   (default: now; at most 10
//                                    characters).
//   MOXTAVRO_PROTOCOLO=NUMERO        protocol number of the first document
//                                    transmitted (at most 20 characters); each
//                                    further document gets the number with its
//                                    trailing digits increased by one, keeping
//                                    their width. Default: yyyyMMddhhmmss0001.
//   MOXTAVRO_ENCERRAR_CHAMADOR=1     after transmitting (and writing the log),
//                                    kill the program that started it
//                                    (SIGKILL to the parent process; POSIX
//                                    only): a crash between the transmission
//                                    and the read-back.
//   MOXTAVRO_LOG=ARQUIVO             append one JSON line per run to ARQUIVO:
//                                    {"argumentos": [every argument exactly as
//                                    received], "pasta": working folder,
//                                    "documentos": [{"arquivo", "situacao"
//                                    ("transmitido", "nao_transmitido" or "erro"),
//                                    "numero"}], "codigo": exit code}.
//
// Exit codes: 0 done; 1 a document could not be processed or failure was
// asked for; 2 usage error or invalid option.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#if defined(Q_OS_UNIX)
#include <csignal>
#include <unistd.h>
#endif
#include <optional>
#include <vector>

namespace {

void erro(const QString &texto)
{
    std::fprintf(stderr, "MoxTavro: %s\n", texto.toLocal8Bit().constData());
}

// One element found by the scanner: byte positions in the document.
struct Elemento
{
    QByteArray caminho;      // "arquivo/cabecalho/protocolo"
    QByteArray nome;
    qsizetype inicio = 0;    // '<' of the start tag
    qsizetype fimAbertura = 0;  // just after the '>' of the start tag
    qsizetype fimConteudo = 0;  // '<' of the end tag (= fimAbertura when self-closing)
    qsizetype fim = 0;       // just after the end tag
    bool vazioFechado = false;  // written as <nome/>
};

bool caractereDeNome(char c)
{
    return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '\0');
}

// Lists every element of a well-formed document with its byte positions.
// Only markup characters (all ASCII) are looked at, so any single-byte or UTF-8
// text passes through untouched. Returns nothing when the markup is not
// understood.
std::optional<std::vector<Elemento>> examina(const QByteArray &d)
{
    std::vector<Elemento> elementos;
    std::vector<size_t> abertos;
    const qsizetype n = d.size();
    qsizetype i = 0;
    const auto comeca = [&](qsizetype p, const char *s) {
        return d.mid(p, qsizetype(qstrlen(s))) == QByteArray(s);
    };
    while (i < n) {
        i = d.indexOf('<', i);
        if (i < 0)
            break;
        qsizetype j;
        if (comeca(i, "<!--")) {
            j = d.indexOf("-->", i + 4);
            if (j < 0)
                return std::nullopt;
            i = j + 3;
        } else if (comeca(i, "<![CDATA[")) {
            j = d.indexOf("]]>", i + 9);
            if (j < 0)
                return std::nullopt;
            i = j + 3;
        } else if (comeca(i, "<?")) {
            j = d.indexOf("?>", i + 2);
            if (j < 0)
                return std::nullopt;
            i = j + 2;
        } else if (comeca(i, "<!")) {
            // Document type declaration, possibly with an internal subset.
            int colchetes = 0;
            char aspas = 0;
            for (j = i + 2; j < n; ++j) {
                const char c = d.at(j);
                if (aspas) {
                    if (c == aspas)
                        aspas = 0;
                } else if (c == '"' || c == '\'') {
                    aspas = c;
                } else if (c == '[') {
                    ++colchetes;
                } else if (c == ']') {
                    --colchetes;
                } else if (c == '>' && colchetes <= 0) {
                    break;
                }
            }
            if (j >= n)
                return std::nullopt;
            i = j + 1;
        } else if (i + 1 < n && d.at(i + 1) == '/') {
            j = d.indexOf('>', i);
            if (j < 0 || abertos.empty())
                return std::nullopt;
            Elemento &e = elementos[abertos.back()];
            abertos.pop_back();
            e.fimConteudo = i;
            e.fim = j + 1;
            i = j + 1;
        } else {
            Elemento e;
            e.inicio = i;
            j = i + 1;
            while (j < n && caractereDeNome(d.at(j)))
                ++j;
            e.nome = d.mid(i + 1, j - i - 1);
            char aspas = 0;
            for (; j < n; ++j) {
                const char c = d.at(j);
                if (aspas) {
                    if (c == aspas)
                        aspas = 0;
                } else if (c == '"' || c == '\'') {
                    aspas = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= n || e.nome.isEmpty())
                return std::nullopt;
            e.fimAbertura = j + 1;
            e.vazioFechado = d.at(j - 1) == '/';
            QByteArray pai;
            if (!abertos.empty())
                pai = elementos[abertos.back()].caminho + '/';
            e.caminho = pai + e.nome;
            if (e.vazioFechado) {
                e.fimConteudo = e.fimAbertura;
                e.fim = e.fimAbertura;
            }
            elementos.push_back(e);
            if (!e.vazioFechado)
                abertos.push_back(elementos.size() - 1);
            i = j + 1;
        }
    }
    if (!abertos.empty())
        return std::nullopt;
    return elementos;
}

const Elemento *primeiro(const std::vector<Elemento> &elementos, const QByteArray &caminho,
                         qsizetype dentroDe = 0, qsizetype ate = -1)
{
    for (const auto &e : elementos)
        if (e.caminho == caminho && e.inicio >= dentroDe && (ate < 0 || e.fim <= ate))
            return &e;
    return nullptr;
}

bool bemFormado(const QByteArray &d, QString *mensagem)
{
    QXmlStreamReader leitor(d);
    while (!leitor.atEnd())
        leitor.readNext();
    if (leitor.hasError()) {
        *mensagem = leitor.errorString() + QStringLiteral(" (linha ") + QString::number(leitor.lineNumber())
                    + QLatin1Char(')');
        return false;
    }
    return true;
}

QByteArray escapa(const QString &texto)
{
    QString t = texto;
    t.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    t.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    t.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return t.toLatin1();
}

struct Edicao
{
    qsizetype inicio;
    qsizetype tamanho;
    QByteArray texto;
};

// Writes the three protocol texts into `doc`. Returns false (with a reason)
// when the document cannot take them.
bool preencheProtocolo(QByteArray &doc, const QString &data, const QString &hora, const QString &numero,
                       QString *motivo)
{
    const auto elementos = examina(doc);
    if (!elementos) {
        *motivo = QStringLiteral("estrutura do documento não reconhecida");
        return false;
    }
    const Elemento *protocolo = primeiro(*elementos, "arquivo/cabecalho/protocolo");
    if (!protocolo) {
        *motivo = QStringLiteral("documento sem cabecalho/protocolo");
        return false;
    }
    const Elemento *verificador = primeiro(*elementos, "arquivo/cabecalho/verificador_integridade");
    if (!verificador || doc.mid(verificador->fimAbertura, verificador->fimConteudo - verificador->fimAbertura)
                            .trimmed()
                            .isEmpty()) {
        *motivo = QStringLiteral("documento sem verificador de integridade; não transmitido");
        return false;
    }

    const std::pair<QByteArray, QByteArray> valores[] = {
        {"data", escapa(data)}, {"hora", escapa(hora)}, {"numero", escapa(numero)}};
    std::vector<Edicao> edicoes;
    QByteArray faltantes;
    for (const auto &[nome, valor] : valores) {
        const Elemento *e = primeiro(*elementos, "arquivo/cabecalho/protocolo/" + nome, protocolo->inicio,
                                     protocolo->fim);
        if (!e) {
            faltantes += '<' + nome + '>' + valor + "</" + nome + '>';
        } else if (e->vazioFechado) {
            // <data/> or <data attr="x" /> becomes <data attr="x">valor</data>.
            QByteArray abertura = doc.mid(e->inicio, e->fimAbertura - e->inicio);
            abertura.chop(2);
            while (abertura.endsWith(' ') || abertura.endsWith('\t') || abertura.endsWith('\r')
                   || abertura.endsWith('\n'))
                abertura.chop(1);
            edicoes.push_back({e->inicio, e->fim - e->inicio, abertura + '>' + valor + "</" + nome + '>'});
        } else {
            edicoes.push_back({e->fimAbertura, e->fimConteudo - e->fimAbertura, valor});
        }
    }
    if (!faltantes.isEmpty()) {
        if (protocolo->vazioFechado) {
            QByteArray abertura = doc.mid(protocolo->inicio, protocolo->fimAbertura - protocolo->inicio);
            abertura.chop(2);
            edicoes.push_back({protocolo->inicio, protocolo->fim - protocolo->inicio,
                               abertura.trimmed() + '>' + faltantes + "</protocolo>"});
        } else {
            edicoes.push_back({protocolo->fimConteudo, 0, faltantes});
        }
    }
    std::sort(edicoes.begin(), edicoes.end(), [](const Edicao &a, const Edicao &b) { return a.inicio > b.inicio; });
    for (const auto &ed : edicoes)
        doc.replace(ed.inicio, ed.tamanho, ed.texto);
    return true;
}

QList<QRegularExpression> padroes(const char *variavel)
{
    QList<QRegularExpression> r;
    const QStringList partes = qEnvironmentVariable(variavel).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &p : partes) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            r << QRegularExpression(QRegularExpression::wildcardToRegularExpression(t),
                                    QRegularExpression::CaseInsensitiveOption);
    }
    return r;
}

bool casa(const QList<QRegularExpression> &lista, const QString &caminho)
{
    const QString nome = QFileInfo(caminho).fileName();
    return std::any_of(lista.begin(), lista.end(),
                       [&nome](const QRegularExpression &re) { return re.match(nome).hasMatch(); });
}

// "QX0009" -> "QX0010": the trailing digits increased by one, width kept.
QString proximoNumero(const QString &numero)
{
    QString r = numero;
    qsizetype i = r.size() - 1;
    while (i >= 0 && r.at(i).isDigit()) {
        if (r.at(i) != QLatin1Char('9')) {
            r[i] = QChar(r.at(i).unicode() + 1);
            return r;
        }
        r[i] = QLatin1Char('0');
        --i;
    }
    return r.insert(i + 1, QLatin1Char('1'));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QStringList argumentos = app.arguments().mid(1);
    QJsonObject registro{{QStringLiteral("argumentos"), QJsonArray::fromStringList(argumentos)},
                         {QStringLiteral("pasta"), QDir::currentPath()}};
    QJsonArray relatorio;
    const QString arquivoLog = qEnvironmentVariable("MOXTAVRO_LOG");
    const auto termina = [&](int codigo) {
        if (!arquivoLog.isEmpty()) {
            registro.insert(QStringLiteral("documentos"), relatorio);
            registro.insert(QStringLiteral("codigo"), codigo);
            QFile log(arquivoLog);
            if (log.open(QIODevice::WriteOnly | QIODevice::Append))
                log.write(QJsonDocument(registro).toJson(QJsonDocument::Compact) + '\n');
            else
                erro(QStringLiteral("não foi possível gravar o registro ") + arquivoLog);
        }
        return codigo;
    };

    QStringList documentos;
    static const QRegularExpression quebra(QStringLiteral("[\r\n]+"));
    for (const QString &a : std::as_const(argumentos))
        documentos << a.split(quebra, Qt::SkipEmptyParts);
    if (documentos.isEmpty()) {
        erro(QStringLiteral("uso: MoxTavro.exe DOCUMENTO.xml [DOCUMENTO.xml ...]"));
        return termina(2);
    }

    const QDateTime agora = QDateTime::currentDateTime();
    const QString data = qEnvironmentVariableIsSet("MOXTAVRO_DATA") ? qEnvironmentVariable("MOXTAVRO_DATA")
                                                                    : agora.toString(QStringLiteral("dd/MM/yyyy"));
    const QString hora = qEnvironmentVariableIsSet("MOXTAVRO_HORA") ? qEnvironmentVariable("MOXTAVRO_HORA")
                                                                    : agora.toString(QStringLiteral("hh:mm:ss"));
    QString numero = qEnvironmentVariableIsSet("MOXTAVRO_PROTOCOLO")
                         ? qEnvironmentVariable("MOXTAVRO_PROTOCOLO")
                         : agora.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("0001");
    if (data.isEmpty() || hora.isEmpty() || hora.size() > 10 || numero.isEmpty() || numero.size() > 20) {
        erro(QStringLiteral("opção inválida: MOXTAVRO_DATA, MOXTAVRO_HORA (até 10 caracteres) e "
                            "MOXTAVRO_PROTOCOLO (até 20 caracteres) não podem ser vazios nem longos demais"));
        return termina(2);
    }

    const QString falhar = qEnvironmentVariable("MOXTAVRO_FALHAR").trimmed().toLower();
    if (falhar == QLatin1String("1")) {
        erro(QStringLiteral("falha na transmissão (MOXTAVRO_FALHAR)"));
        return termina(1);
    }
    const QList<QRegularExpression> naoTransmitir = padroes("MOXTAVRO_NAO_TRANSMITIR");
    const QList<QRegularExpression> malformar = padroes("MOXTAVRO_MALFORMAR");

    int codigo = 0;
    for (const QString &caminho : std::as_const(documentos)) {
        QJsonObject item{{QStringLiteral("arquivo"), caminho}};
        const auto falha = [&](const QString &motivo) {
            erro(caminho + QStringLiteral(": ") + motivo);
            item.insert(QStringLiteral("situacao"), QStringLiteral("erro"));
            relatorio.append(item);
            codigo = 1;
        };

        if (casa(naoTransmitir, caminho)) {
            item.insert(QStringLiteral("situacao"), QStringLiteral("nao_transmitido"));
            relatorio.append(item);
            continue;
        }
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly)) {
            falha(QStringLiteral("não foi possível abrir o documento (") + arquivo.errorString() + QLatin1Char(')'));
            continue;
        }
        QByteArray doc = arquivo.readAll();
        arquivo.close();

        QString motivo;
        if (!bemFormado(doc, &motivo)) {
            falha(QStringLiteral("documento mal formado: ") + motivo);
            continue;
        }
        if (!preencheProtocolo(doc, data, hora, numero, &motivo)) {
            falha(motivo);
            continue;
        }
        if (!bemFormado(doc, &motivo)) {
            falha(QStringLiteral("o preenchimento do protocolo deixaria o documento mal formado: ") + motivo);
            continue;
        }
        if (casa(malformar, caminho)) {
            const qsizetype fim = doc.lastIndexOf("</arquivo>");
            if (fim >= 0)
                doc.truncate(fim);
        }

        QSaveFile saida(caminho);
        if (!saida.open(QIODevice::WriteOnly) || saida.write(doc) != doc.size() || !saida.commit()) {
            falha(QStringLiteral("não foi possível gravar o documento (") + saida.errorString() + QLatin1Char(')'));
            continue;
        }
        std::printf("Transmitido: %s - protocolo %s\n", QDir::toNativeSeparators(caminho).toLocal8Bit().constData(),
                    numero.toLocal8Bit().constData());
        item.insert(QStringLiteral("situacao"), QStringLiteral("transmitido"));
        item.insert(QStringLiteral("numero"), numero);
        relatorio.append(item);
        numero = proximoNumero(numero);
    }

    if (falhar == QLatin1String("depois")) {
        erro(QStringLiteral("falha ao encerrar a transmissão (MOXTAVRO_FALHAR)"));
        codigo = 1;
    }
    std::fflush(stdout);
    const int saida = termina(codigo);
#if defined(Q_OS_UNIX)
    if (qEnvironmentVariable("MOXTAVRO_ENCERRAR_CHAMADOR") == QLatin1String("1"))
        ::kill(::getppid(), SIGKILL);
#endif
    return saida;
}

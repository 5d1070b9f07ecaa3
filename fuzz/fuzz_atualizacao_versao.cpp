// The version check and self-update as the program runs it: the version
// document comes from an HTTP server on 127.0.0.1, served the way the first
// byte says (whole, without a length, announcing more than it sends, under an
// error status, behind a redirect), and the installer it names is served too.
// The application folder holds the user's files; whatever the document and
// the server say, those files stay as they were, the installer is not even
// asked for without a SHA-256 in the document, it runs only when its bytes
// match that SHA-256, and an installer that does not run is not kept.
//
// First byte: bits 0-2 how the document is served, bit 3 whether the
// installer is served, bit 4 whether it is cut short, bits 5-6 the answer to
// the install question (the default button, Sim, Não). The rest is the
// document. The installer served is always the same bytes, whose SHA-256 the
// seeds and the dictionary carry.

#include "apoio_fuzz.h"

#include "servidor_http.h"

#include "base/interacao.h"
#include "online/atualizacao.h"

#include <QCryptographicHash>
#include <QDirIterator>

#include <map>
#include <memory>

using namespace quorvel;

namespace {

const QByteArray Instalador = QByteArrayLiteral("MZ\x90\x00 instalador de teste do Quorvel");

// The user's files in the application folder, with their bytes.
const std::map<QString, QByteArray> &arquivosDoUsuario()
{
    static const std::map<QString, QByteArray> arquivos = {
        {QStringLiteral("Empresas.txt"), QByteArrayLiteral("ID|CNPJ|RAZAO|\r\n1|12345678000195|Açúcar Ltda|\r\n")},
        {QStringLiteral("Empresas.bkp"), QByteArrayLiteral("ID|CNPJ|RAZAO|\r\n")},
        {QStringLiteral("CONFIG.ini"), QByteArrayLiteral("[PARAMETROS]\r\nSelecionada=0012345678901\r\n")},
        {QStringLiteral("Arquivos_BIN/TabNCM.bin"), QByteArrayLiteral("QVTAB\r\n\x1a tabela")},
        {QStringLiteral("Arquivos_CSV/AE0012345678901_1500_RS004855_2015_MA032024.csv"),
         QByteArrayLiteral("CD_NCM|\r\n22030000|\r\n")},
    };
    return arquivos;
}

QString pastaAplicativo()
{
    return fuzz::pasta() + QStringLiteral("/aplicativo/");
}

void preparaPasta()
{
    QDir(pastaAplicativo()).removeRecursively();
    for (const auto &[nome, conteudo] : arquivosDoUsuario()) {
        const QString caminho = pastaAplicativo() + nome;
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) {
            std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(caminho));
            std::abort();
        }
    }
}

QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray sha256(const QByteArray &dados)
{
    return QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
}

// Every file below `pasta` whose bytes are the installer's.
QStringList copiasDoInstalador(const QString &pasta)
{
    QStringList copias;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        if (QFileInfo(caminho).size() == Instalador.size() && le(caminho) == Instalador)
            copias << caminho;
    }
    return copias;
}

teste::RespostaHttp comoServido(const QByteArray &corpo, int modo, const QString &redirecionamento)
{
    using teste::RespostaHttp;
    switch (modo) {
    case 1:
        return RespostaHttp::semTamanho(corpo);
    case 2:
        return RespostaHttp::truncada(corpo, corpo.size() + 1);
    case 3:
        return RespostaHttp::erro(500, corpo);
    case 4:
        return RespostaHttp::redireciona(redirecionamento);
    case 5:
        return RespostaHttp::ok(corpo, "text/html; charset=utf-8");
    case 6: {
        RespostaHttp r = RespostaHttp::ok(corpo);
        r.cabecalhos.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("identity")));
        return r;
    }
    default:
        return RespostaHttp::ok(corpo, "text/plain");
    }
}

// One server for many runs; replaced now and then so its record of requests
// stays small.
teste::ServidorHttp &servidor()
{
    static std::unique_ptr<teste::ServidorHttp> s;
    static int usos = 0;
    if (!s || ++usos % 2000 == 0) {
        s.reset();
        s = std::make_unique<teste::ServidorHttp>();
    }
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::silenciaQt();
    teste::garanteAplicacaoQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 1)
        return 0;
    const uint8_t controle = dados[0];
    const QByteArray documento(reinterpret_cast<const char *>(dados + 1), qsizetype(tamanho - 1));

    preparaPasta();
    teste::ServidorHttp &http = servidor();

    ContextoAtualizacao contexto;
    contexto.dirCorrente = pastaAplicativo();
    contexto.enderecos.site = http.base();
    contexto.versaoPropria = QStringLiteral("1.0.0.0");
    for (OpcoesDownload *o : {&contexto.opcoesDocumento, &contexto.opcoesInstalador}) {
        o->msConexao = 2000;
        o->msInatividade = 2000;
    }

    const QString caminhoDocumento =
        QUrl(UrlDocumentoVersao(contexto.enderecos)).path(QUrl::FullyEncoded);
    const QString outroCaminho = QStringLiteral("/outro/parametros.txt");
    const int modoDocumento = controle & 7;
    http.define(caminhoDocumento, comoServido(documento, modoDocumento, http.url(outroCaminho)));
    http.define(outroCaminho, teste::RespostaHttp::ok(documento, "text/plain"));

    // The installer is served on the path the document names, when it names
    // one the program would ask for.
    const auto doc = LeDocumentoVersao(documento);
    QString caminhoInstalador;
    if (doc)
        caminhoInstalador = QUrl(UrlInstalador(contexto.enderecos, doc->arquivoInstalacao)).path(QUrl::FullyEncoded);
    if (doc && (controle & 8))
        http.define(caminhoInstalador, (controle & 16)
                                           ? teste::RespostaHttp::truncada(Instalador.left(10), Instalador.size())
                                           : teste::RespostaHttp::ok(Instalador));
    const int pedidosAntes = caminhoInstalador.isEmpty() ? 0 : http.contagem(caminhoInstalador);

    InteracaoRoteirizada interacao;
    switch ((controle >> 5) & 3) {
    case 1:
        interacao.enfileiraResposta(Botao::Sim);
        break;
    case 2:
        interacao.enfileiraResposta(Botao::Nao);
        break;
    default:
        break;
    }

    QStringList iniciados;
    AcoesAtualizacao acoes;
    acoes.iniciaInstalador = [&iniciados](const QString &programa, const QStringList &) {
        iniciados << programa;
        return true;
    };
    acoes.encerraPrograma = [] { return true; };
    acoes.interrompePrograma = [] { return false; };
    acoes.espera = [](int) {};
    acoes.arquivoEmUso = [](const QString &) { return false; };
    acoes.abre = [](const QUrl &) { return true; };

    AtualizaVersaoAplicativo(contexto, interacao, acoes);

    // The user's files are untouched.
    for (const auto &[nome, conteudo] : arquivosDoUsuario()) {
        const QString caminho = pastaAplicativo() + nome;
        fuzz::exige(QFileInfo::exists(caminho), "a atualização apagou um arquivo do usuário");
        fuzz::exige(le(caminho) == conteudo, "a atualização alterou um arquivo do usuário");
    }

    // An installer the document gives no SHA-256 for is not even asked for.
    if (!doc || doc->sha256Instalacao.isEmpty())
        fuzz::exige(caminhoInstalador.isEmpty() || http.contagem(caminhoInstalador) == pedidosAntes,
                    "instalador sem SHA-256 baixado");

    // An installer runs only when the document vouches for its bytes, and it
    // is never one of the user's files.
    fuzz::exige(iniciados.size() <= 1, "o instalador foi iniciado mais de uma vez");
    for (const QString &programa : iniciados) {
        fuzz::exige(doc && !doc->sha256Instalacao.isEmpty(), "instalador iniciado sem SHA-256 no documento");
        fuzz::exige(sha256(le(programa)) == doc->sha256Instalacao, "instalador iniciado com outro conteúdo");
        for (const auto &par : arquivosDoUsuario())
            fuzz::exige(QFileInfo(programa) != QFileInfo(pastaAplicativo() + par.first),
                        "um arquivo do usuário foi iniciado como instalador");
    }
    // An installer that does not run is not kept either.
    if (iniciados.isEmpty())
        fuzz::exige(copiasDoInstalador(fuzz::pasta()).isEmpty(), "instalador não verificado ficou gravado");
    return 0;
}

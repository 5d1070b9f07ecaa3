/*
 * Runs the version check and self-update, and builds the texts it shows. AtualizaVersaoAplicativo
 * downloads and reads the version document, compares versions and checks for a running earlier
 * installer. It then makes a fresh folder, asks the user, downloads the installer only when the
 * document carries a digest, compares the file's SHA-256, starts it and ends the program. Every
 * effect outside the process goes through AcoesAtualizacao, so tests can replace them. The only
 * state shared between steps is the folder this update created, which every early exit after its
 * creation, except a failure to start the installer, removes again.
 */
#include "online/atualizacao.h"

#include "base/interacao.h"
#include "base/versao.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>

namespace quorvel {

namespace {

// The first four characters of a text joined by "." ("3017" gives "3.0.1.7").
// The shared string utilities have the same rule; kept here so this file
// stands on its own.
QString formataVersaoCompacta(const QString &texto)
{
    QStringList partes;
    for (int i = 0; i < qMin<qsizetype>(4, texto.size()); ++i)
        partes << texto.mid(i, 1);
    return partes.join(QLatin1Char('.'));
}

// Returns the digest as lower-case hex so it compares directly with
// DocumentoVersao::sha256Instalacao, which LeDocumentoVersao lower-cases. It returns empty when
// the file cannot be opened or read; the caller has already refused an empty expected digest, so
// an empty result never matches.
QByteArray sha256DoArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return QByteArray();
    return hash.result().toHex();
}

// Tries the normal ending first and the immediate one only when that reports failure; an action
// left empty is skipped. Returns 0 when either succeeds, otherwise FalhaAoEncerrar (4).
int encerra(const AcoesAtualizacao &acoes)
{
    if (acoes.encerraPrograma && acoes.encerraPrograma())
        return 0;
    if (acoes.interrompePrograma && acoes.interrompePrograma())
        return 0;
    return FalhaAoEncerrar;
}

} // namespace

AcoesAtualizacao AcoesAtualizacao::padrao()
{
    AcoesAtualizacao a;
    a.iniciaInstalador = [](const QString &programa, const QStringList &argumentos) {
        // The installer runs detached, with its own folder as working directory, so it outlives
        // this process.
        return QProcess::startDetached(programa, argumentos, QFileInfo(programa).absolutePath());
    };
    a.encerraPrograma = [] {
        // Without an application instance there is no event loop to quit; returning false makes
        // encerra fall back to interrompePrograma.
        if (!QCoreApplication::instance())
            return false;
        QCoreApplication::quit();
        return true;
    };
    // std::exit does not return, so this default never reports failure.
    a.interrompePrograma = []() -> bool { std::exit(0); };
    // Runs a local event loop that quits after `ms`, so timers, network and painting go on while
    // the installer window appears; user input is held back meanwhile.
    a.espera = [](int ms) {
        QEventLoop laco;
        QTimer::singleShot(ms, &laco, &QEventLoop::quit);
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    };
    // With this default, instaladorAnteriorEmUso always answers false unless the caller supplies a
    // real check.
    a.arquivoEmUso = [](const QString &) { return false; };
    a.abre = AbridorPadrao();
    return a;
}

QString MensagemNovaVersao(const DocumentoVersao &documento)
{
    return QStringLiteral("Nova versão disponível: ") + documento.versaoAtual + QStringLiteral("\n\n")
        + documento.mensagemPre + QStringLiteral("\n\n")
        + QStringLiteral("Clique OK para prosseguir com a atualização da versão");
}

QString PerguntaAtualizacao(const QString &versaoPropria, const QString &versaoOfertada,
                            const QString &pastaInstalador, const QString &paginaAplicativo)
{
    QString ofertadaSemPontos = versaoOfertada;
    ofertadaSemPontos.remove(QLatin1Char('.'));
    return QStringLiteral("Senhor usuário,\n\nEncontra-se disponível uma nova versão deste aplicativo.\n\n"
                          "Minha versão.......: ")
        + versaoPropria + QStringLiteral("\n") + QStringLiteral("Versão exigida.....: ")
        + formataVersaoCompacta(ofertadaSemPontos) + QStringLiteral(" ou superior") + QStringLiteral("\n\n")
        + QStringLiteral("Siga os passos: ") + QStringLiteral("\n") + QStringLiteral(" 1. Clique em SIM; ")
        + QStringLiteral("\n") + QStringLiteral(" 2. Aguarde até que a versão atual finalize; ")
        + QStringLiteral("\n")
        + QStringLiteral(" 3. Verifique possível minimização da janela de instalação, maximizando-a;")
        + QStringLiteral("\n") + QStringLiteral(" 4. Prossiga clicando nas opções sugeridas pelo instalador. ")
        + QStringLiteral("\n\n")
        + QStringLiteral("Na hipótese de erro durante a instalação, favor instalar pelo arquivo <")
        + QLatin1String(NomeInstaladorBaixado) + QStringLiteral("> disponível na pasta <")
        + QDir::toNativeSeparators(pastaInstalador) + QStringLiteral(">")
        + QStringLiteral("\n\n")
        + QStringLiteral("O programa instalador poderá ficar minimizado na barra inferior de tarefas, verifique.")
        + QStringLiteral("\n\n")
        + QStringLiteral("A versão atual encontra-se também disponível na página da TAVRO pelo link: ")
        + paginaAplicativo + QStringLiteral("\n\n") + QStringLiteral("Deseja instalar a nova versão agora?");
}

QString MensagemAtualizacaoRecusada(const QString &paginaAplicativo)
{
    return QStringLiteral("A atualização da versão é necessária para o aproveitamento de novos recursos ou "
                          "funcionalidades além de outras eventuais correções de erros de versões "
                          "anteriores!\n\nNas hipóteses de impossibilidade de atualizar por este recurso a "
                          "versão de instalação fica disponível na página da TAVRO-QX (")
        + paginaAplicativo + QStringLiteral(").\n\nEsta aplicação será encerrada.");
}

QString PastaAtualizacoes(const ContextoAtualizacao &contexto)
{
    // An explicit dirAtualizacoes wins. Otherwise the folder is dirCorrente plus
    // NomePastaAtualizacoes; cleanPath removes duplicate separators and "." parts in either case.
    if (!contexto.dirAtualizacoes.isEmpty())
        return QDir::cleanPath(contexto.dirAtualizacoes);
    return QDir::cleanPath(QDir(contexto.dirCorrente).filePath(QLatin1String(NomePastaAtualizacoes)));
}

QString MensagemInstaladorNaoVerificado(const QString &paginaAplicativo)
{
    return QStringLiteral("Não foi possível confirmar a autenticidade do programa instalador baixado; por "
                          "segurança ele não será executado.\n\nInstale a nova versão a partir da página da "
                          "TAVRO-QX (")
        + paginaAplicativo + QStringLiteral("), que será aberta agora.");
}

namespace {

// The version document, downloaded afresh to `caminhoDocumento` and read;
// nothing when it cannot be downloaded or read: an old copy left in the
// folder says nothing about today's version.
std::optional<DocumentoVersao> baixaDocumentoVersao(const ContextoAtualizacao &contexto,
                                                    const QString &caminhoDocumento, Interacao &interacao)
{
    OpcoesDownload opcoesDocumento = contexto.opcoesDocumento;
    // Only filled in when the caller left it null, so progress and cancellation go to the same
    // Interacao as the rest of the check.
    if (!opcoesDocumento.interacao)
        opcoesDocumento.interacao = &interacao;
    const QString urlDocumento = UrlDocumentoVersao(contexto.enderecos);
    // An injected baixaDocumento takes precedence; opcoesDocumento then goes unused.
    const bool documentoBaixado = contexto.baixaDocumento
                                      ? contexto.baixaDocumento(urlDocumento, caminhoDocumento)
                                      : DownloadArquivo(urlDocumento, caminhoDocumento, opcoesDocumento);
    if (!documentoBaixado)
        return std::nullopt;
    QFile arquivoDocumento(caminhoDocumento);
    if (!arquivoDocumento.open(QIODevice::ReadOnly))
        return std::nullopt;
    // LeDocumentoVersao returns nothing for malformed or incomplete content, which keeps that
    // failure silent too.
    return LeDocumentoVersao(arquivoDocumento.readAll(), contexto.nomePrograma);
}

// An installer of an earlier update, in its own folder below
// `pastaAtualizacoes`, that is still running.
bool instaladorAnteriorEmUso(const QString &pastaAtualizacoes, const AcoesAtualizacao &acoes)
{
    if (!acoes.arquivoEmUso)
        return false;
    // Looks at each immediate subfolder, the per-update folders, for a file with the fixed
    // installer name. A missing pastaAtualizacoes gives an empty list and so false; the first
    // installer in use ends the search.
    for (const QString &anterior : QDir(pastaAtualizacoes).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString caminho =
            pastaAtualizacoes + QLatin1Char('/') + anterior + QLatin1Char('/') + QLatin1String(NomeInstaladorBaixado);
        if (QFileInfo::exists(caminho) && acoes.arquivoEmUso(caminho))
            return true;
    }
    return false;
}

} // namespace

int AtualizaVersaoAplicativo(const ContextoAtualizacao &contexto, Interacao &interacao,
                             const AcoesAtualizacao &acoes)
{
    const QDir pasta(contexto.dirCorrente);
    const QString pagina = contexto.enderecos.paginaAplicativo();

    interacao.status(QString::fromUtf8(StatusPesquisandoVersoes));
    const std::optional<DocumentoVersao> documento =
        baixaDocumentoVersao(contexto, pasta.filePath(QLatin1String(NomeArquivoVersao)), interacao);
    // No document, or one that cannot be read, ends the check silently with 0.
    if (!documento)
        return 0;

    const QString propria = contexto.versaoPropria.isEmpty() ? VersaoAtual() : contexto.versaoPropria;
    if (!VersaoOfertadaMaior(documento->versaoAtual, propria))
        return 0;

    if (documento->exibirMsgPre)
        interacao.mensagem(MensagemNovaVersao(*documento), QString::fromUtf8(TituloAtualizacao));

    const QString pastaAtualizacoes = PastaAtualizacoes(contexto);
    // Checked before any folder is made, so this way out leaves nothing behind.
    if (instaladorAnteriorEmUso(pastaAtualizacoes, acoes)) {
        interacao.mensagem(QString::fromUtf8(MensagemInstaladorEmUso), QString::fromUtf8(TituloAtualizacao),
                           TipoMensagem::Aviso);
        return 0;
    }

    // A folder made for this update alone (mkdtemp: it did not exist), so
    // the download can neither replace nor take the place of any other file.
    // It is made before the question, which tells the user where the
    // installer will be; every way out that does not download into it
    // removes it again (and "Atualizacoes" too when this update made it).
    const bool pastaAtualizacoesExistia = QFileInfo(pastaAtualizacoes).isDir();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(pastaAtualizacoes)) {
        interacao.mensagem(QString::fromUtf8(MensagemFalhaInstalador), QString::fromUtf8(TituloAtualizacao),
                           TipoMensagem::Erro);
        return 0;
    }
    // QTemporaryDir replaces "XXXXXX" with unique characters and only succeeds when it creates a
    // new folder.
    QTemporaryDir pastaDestaAtualizacao(pastaAtualizacoes + QStringLiteral("/versao-XXXXXX"));
    if (!pastaDestaAtualizacao.isValid()) {
        if (!pastaAtualizacoesExistia)
            QDir().rmdir(pastaAtualizacoes);
        interacao.mensagem(QString::fromUtf8(MensagemFalhaInstalador), QString::fromUtf8(TituloAtualizacao),
                           TipoMensagem::Erro);
        return 0;
    }
    // The folder must survive this function: the installer is started from it and keeps running
    // after the program ends.
    pastaDestaAtualizacao.setAutoRemove(false);
    const QString caminhoInstalador = pastaDestaAtualizacao.filePath(QLatin1String(NomeInstaladorBaixado));
    // Removes what this update created: its installer, then its folder
    // (rmdir leaves a folder that somehow holds anything else).
    const auto removeEstaAtualizacao = [&]() {
        QFile::remove(caminhoInstalador);
        QDir().rmdir(pastaDestaAtualizacao.path());
        if (!pastaAtualizacoesExistia)
            QDir().rmdir(pastaAtualizacoes);
    };

    // Installing ends the program: No is the safe default.
    const bool instalar = interacao.confirma(
        PerguntaAtualizacao(propria, documento->versaoAtual, pastaDestaAtualizacao.path(), pagina),
        QString::fromUtf8(TituloAtualizacao), Botao::Nao);
    if (!instalar) {
        // The folder is removed before the refusal message, and the program ends whatever the user
        // does with that message.
        removeEstaAtualizacao();
        interacao.mensagem(MensagemAtualizacaoRecusada(pagina), QString::fromUtf8(TituloAtualizacao));
        return encerra(acoes);
    }

    // Always returns 0: the program keeps running and the user is sent to the program's page when
    // an opener is available.
    const auto naoVerificado = [&]() {
        interacao.mensagem(MensagemInstaladorNaoVerificado(pagina), QString::fromUtf8(TituloAtualizacao),
                           TipoMensagem::Aviso);
        if (acoes.abre)
            acoes.abre(QUrl(pagina));
        return 0;
    };
    // Only an installer whose digest the version document vouches for is
    // ever saved: without one, nothing is downloaded at all.
    if (documento->sha256Instalacao.isEmpty()) {
        removeEstaAtualizacao();
        return naoVerificado();
    }

    // As with the document, the download reports to this Interacao unless the caller chose
    // another.
    OpcoesDownload opcoesInstalador = contexto.opcoesInstalador;
    if (!opcoesInstalador.interacao)
        opcoesInstalador.interacao = &interacao;
    // The address uses the name the document offers, percent-encoded. The file is always saved
    // under NomeInstaladorBaixado.
    if (!DownloadArquivo(UrlInstalador(contexto.enderecos, documento->arquivoInstalacao), caminhoInstalador,
                         opcoesInstalador)) {
        removeEstaAtualizacao();
        interacao.mensagem(QString::fromUtf8(MensagemFalhaInstalador), QString::fromUtf8(TituloAtualizacao),
                           TipoMensagem::Erro);
        return 0;
    }

    // A file that does not match the digest is removed, so that nobody
    // starts it by hand either.
    if (sha256DoArquivo(caminhoInstalador) != documento->sha256Instalacao) {
        removeEstaAtualizacao();
        return naoVerificado();
    }

    interacao.status(QString::fromUtf8(StatusPreparandoInstalador));
    // Adds the owner's execute bit so the file can be started as a program on systems that keep
    // such bits.
    QFile::setPermissions(caminhoInstalador,
                          QFile::permissions(caminhoInstalador) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // Here the verified installer and its folder are left in place, which matches the question's
    // advice to install from that folder when something goes wrong.
    if (!acoes.iniciaInstalador || !acoes.iniciaInstalador(caminhoInstalador, QStringList())) {
        interacao.mensagem(QString::fromUtf8(MensagemFalhaInstalador), QString::fromUtf8(TituloAtualizacao),
                           TipoMensagem::Erro);
        return 0;
    }
    if (acoes.espera)
        acoes.espera(4000);
    // Returns 0 when the program could be ended, otherwise FalhaAoEncerrar.
    return encerra(acoes);
}

} // namespace quorvel

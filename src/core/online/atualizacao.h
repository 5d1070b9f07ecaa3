#pragma once

#include "online/ajuda.h"
#include "online/documento_versao.h"
#include "online/download.h"
#include "online/enderecos.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

class Interacao;

// The actions of the version check that reach outside the process. The
// defaults do the real thing; tests replace them to observe.
struct AcoesAtualizacao
{
    // Starts the installer as a process with an argument list (never through
    // a shell). False when it could not be started.
    // Default: QProcess::startDetached(programa, argumentos, its folder).
    std::function<bool(const QString &programa, const QStringList &argumentos)> iniciaInstalador;
    // Asks the program to end normally; false when that failed.
    // Default: QCoreApplication::quit(). The desktop program passes the main
    // window's close, so its close steps (saving) run.
    std::function<bool()> encerraPrograma;
    // Ends the process at once; returns only when that failed. Default: exit(0).
    std::function<bool()> interrompePrograma;
    // Waits while the installer's window comes up. Default: a local event loop.
    std::function<void(int ms)> espera;
    // Whether the installer file is in use (IsFileInUse). Default: never.
    std::function<bool(const QString &caminho)> arquivoEmUso;
    // Opens the program's page when the installer cannot be trusted.
    AbridorEndereco abre;

    static AcoesAtualizacao padrao();
};

struct ContextoAtualizacao
{
    QString dirCorrente;         // the application folder (receives the document and the installer)
    EnderecosOnline enderecos = EnderecosOnline::padrao();
    QString nomePrograma = QLatin1String(NomeProgramaVersao);
    QString versaoPropria;       // empty: VersaoAtual()
    OpcoesDownload opcoesDocumento = limitaTamanho(1024 * 1024);
    OpcoesDownload opcoesInstalador = limitaTamanho(Q_INT64_C(1024) * 1024 * 1024);

    static OpcoesDownload limitaTamanho(qint64 bytes)
    {
        OpcoesDownload o;
        o.tamanhoMaximo = bytes;
        return o;
    }
};

// Result of AtualizaVersaoAplicativo when ending the program failed.
inline constexpr int FalhaAoEncerrar = 4;

// The version check and self-update, run at every activation of the main
// window while connected. Downloads the version document into the
// application folder and, when it offers a newer version, tells and asks the
// user through `interacao`. Yes downloads the installer and starts it only
// when its SHA-256 matches the one the document carries, then ends the
// program; an installer that cannot be verified is deleted and never run, and
// the user is sent to the program's page. No ends the program after a
// message. Every failure of the check itself (no document, unreadable
// document) is silent. Returns 0, or 4 when ending the program failed.
int AtualizaVersaoAplicativo(const ContextoAtualizacao &contexto, Interacao &interacao,
                             const AcoesAtualizacao &acoes = AcoesAtualizacao::padrao());

// The texts of the check, for the window and for tests.
QString MensagemNovaVersao(const DocumentoVersao &documento);
QString PerguntaAtualizacao(const QString &versaoPropria, const QString &versaoOfertada,
                            const QString &arquivoInstalacao, const QString &paginaAplicativo);
QString MensagemAtualizacaoRecusada(const QString &paginaAplicativo);
QString MensagemInstaladorNaoVerificado(const QString &paginaAplicativo);
// The texts below are UTF-8: take them with QString::fromUtf8.
inline constexpr const char *TituloAtualizacao = "Atualização de versão";
inline constexpr const char *StatusPesquisandoVersoes = "Pesquisando novas versões...";
inline constexpr const char *MensagemInstaladorEmUso =
    "O programa instalador já está em uso no momento!\n\nProvável minimização da janela - Verifique.\n\n"
    "Certifique a existência do instalador na barra inferior e clique nele para maximização de sua janela, "
    "encerre sua versão em uso e prossiga com a instalação.";
inline constexpr const char *MensagemFalhaInstalador =
    "Não foi possível realizar o download do arquivo de instalação!";
inline constexpr const char *StatusPreparandoInstalador =
    "Preparando... Aguarde até aparecer a tela do instalador que pode demorar alguns segundos contados do "
    "encerramento da versão atual";

} // namespace quorvel

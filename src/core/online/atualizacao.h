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

// The name under which a downloaded installer is saved; the name the version
// document offers is only shown to the user.
inline constexpr const char *NomeInstaladorBaixado = "instalador_quorvel.exe";
// The folder, inside the application folder, that holds one folder per
// update; nothing else is ever written there.
inline constexpr const char *NomePastaAtualizacoes = "Atualizacoes";

struct ContextoAtualizacao
{
    QString dirCorrente;         // the application folder (receives the version document)
    // Where the installers go: a new folder of its own for each update is
    // created below it. Empty: dirCorrente + NomePastaAtualizacoes.
    QString dirAtualizacoes;
    EnderecosOnline enderecos = EnderecosOnline::padrao();
    QString nomePrograma = QLatin1String(NomeProgramaVersao);
    QString versaoPropria;       // empty: VersaoAtual()
    // The version document is asked for at every start-up: a few seconds at
    // most, however the server behaves.
    OpcoesDownload opcoesDocumento = limita(1024 * 1024, 5000, PrazoDocumentoVersaoMs);
    OpcoesDownload opcoesInstalador = limita(Q_INT64_C(1024) * 1024 * 1024, 30000, 60 * 60 * 1000);
    // Brings the version document (address, destination in dirCorrente);
    // false when it did not arrive. Empty: DownloadArquivo with
    // opcoesDocumento. The desktop program downloads it beforehand, away
    // from its window, and passes the result here.
    std::function<bool(const QString &url, const QString &destino)> baixaDocumento;

    static constexpr int PrazoDocumentoVersaoMs = 10000;

    static OpcoesDownload limita(qint64 bytes, int msEspera, int msTotal)
    {
        OpcoesDownload o;
        o.tamanhoMaximo = bytes;
        o.msConexao = msEspera;
        o.msInatividade = msEspera;
        o.msTotal = msTotal;
        return o;
    }
};

// Result of AtualizaVersaoAplicativo when ending the program failed.
inline constexpr int FalhaAoEncerrar = 4;

// The version check and self-update, run at every activation of the main
// window while connected. Downloads the version document into the
// application folder and, when it offers a newer version, tells and asks the
// user through `interacao` (No is the default answer). Yes downloads the
// installer, but only when the document carries its SHA-256: into a new
// folder made for this update (never the application folder), under
// NomeInstaladorBaixado; it is started only when its digest matches, then
// the program ends. An installer without a digest is never downloaded; one
// whose digest does not match is deleted with its folder and never run; in
// both cases the user is sent to the program's page. No file the update did
// not create itself is ever replaced or deleted. No ends the program after a
// message. Every failure of the check itself (no document, unreadable
// document) is silent. Returns 0, or 4 when ending the program failed.
int AtualizaVersaoAplicativo(const ContextoAtualizacao &contexto, Interacao &interacao,
                             const AcoesAtualizacao &acoes = AcoesAtualizacao::padrao());

// The texts of the check, for the window and for tests.
QString MensagemNovaVersao(const DocumentoVersao &documento);
// `pastaInstalador` is the folder this update saves its installer in
// (NomeInstaladorBaixado), named in the question so that the user can find
// the installer there if the installation fails.
QString PerguntaAtualizacao(const QString &versaoPropria, const QString &versaoOfertada,
                            const QString &pastaInstalador, const QString &paginaAplicativo);
QString MensagemAtualizacaoRecusada(const QString &paginaAplicativo);
QString MensagemInstaladorNaoVerificado(const QString &paginaAplicativo);
// The folder that receives installers for `contexto`.
QString PastaAtualizacoes(const ContextoAtualizacao &contexto);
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

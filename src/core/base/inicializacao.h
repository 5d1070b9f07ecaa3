#pragma once

// The headless steps of the main window's activation: copying the files of an
// earlier installation, retiring the old TORMISEL program, and the first-run
// decision. Messages and status texts go through Interacao; the window acts
// on the results.

#include "base/interacao.h"
#include "base/pastas.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// Folder of the earlier installation, with a trailing separator: on Windows
// "\TAVRO\Apuracao_Estoque_TAVRO_QX\" on the drive (or UNC share) of the
// application folder; elsewhere "TAVRO/Apuracao_Estoque_TAVRO_QX/" below the
// mount point of the file system that holds the application folder (the
// closest thing to its drive).
QString pastaInstalacaoAnterior(const QString &dirCorrente);

struct ResultadoMigracao
{
    bool listaEmpresasCopiada = false;
    QStringList arquivosCopiados; // "Arquivos_XML/x.xml", in copy order
    QStringList falhas;           // files that could not be copied (ignored)
    bool tormiselRenomeado = false;
};

// Copies what the earlier installation in `pastaAnterior` left, never
// overwriting anything:
//  - "Empresas.txt", when the application folder has none, after the status
//    "Copiando lista de empresas...";
//  - for each working folder (Arquivos_Usuarios, Arquivos_XML, Arquivos_XLS,
//    Arquivos_CSV, Arquivos_ZIB, Arquivos_TXT, Arquivos_BIN) present there,
//    each of its files (subfolders are not copied) that the same folder below
//    the application folder lacks, after the status "Copiando arquivo " +
//    name; a missing destination folder is created for it;
//  - when `pastaAnterior` is not the application folder and holds
//    "TORMISEL.exe", renames it to "_TORMISEL.exe".
// A failure skips that file only. Running it again copies nothing twice.
ResultadoMigracao CopiaInstalacaoAnterior(const QString &pastaAnterior, const Pastas &pastas,
                                          Interacao &interacao);

enum class ResultadoTormisel { Ausente, Excluido, NaoExcluido };

// When the application folder holds "TORMISEL.exe": tells the user that this
// program replaces it, deletes it and reports whether that worked.
ResultadoTormisel SubstituiTormisel(const Pastas &pastas, Interacao &interacao);

// Status texts and messages of activation.
extern const QString TextoCopiandoListaEmpresas;  // "Copiando lista de empresas..."
extern const QString TextoCopiandoArquivo;        // "Copiando arquivo " (+ name)
extern const QString DicaSelecionarEmpresa;
extern const QString DicaCadastrarEmpresa;
extern const QString MensagemAvisoTormisel;
extern const QString MensagemTormiselExcluido;
extern const QString MensagemTormiselNaoExcluido;
extern const QString MensagemPastaComEspacos;

// First-run message, ending with " (" + support address + ")".
QString MensagemPrimeiraExecucao(const QString &emailSuporte);

enum class AcaoPrimeiraExecucao {
    Nenhuma,           // companies exist: just show the hint
    AbrirCadastro,     // show `mensagem`, then open "&Cadastro/Manutenção"
    EncerrarAplicacao, // show `mensagem`, then end the application
};

struct DecisaoPrimeiraExecucao
{
    QString dica;     // hint line of the company list
    AcaoPrimeiraExecucao acao = AcaoPrimeiraExecucao::Nenhuma;
    QString mensagem; // empty with Nenhuma
};

// The first-run decision, from the number of company records and of lines in
// the company list. With no record: a folder path (as the user sees it,
// native separators) without spaces, or inside "c:\program files (x86)"
// (compared in lower case), opens the registration; any other path with a
// space ends the application.
DecisaoPrimeiraExecucao DecidePrimeiraExecucao(int quantidadeEmpresas, int linhasDaLista,
                                               const QString &dirCorrente, const QString &emailSuporte);

// Shows the decision's message, if any (an error box when the application
// must end).
void MostraPrimeiraExecucao(const DecisaoPrimeiraExecucao &decisao, Interacao &interacao);

} // namespace quorvel

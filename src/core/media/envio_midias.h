#pragma once

// Handing media to the authority's transmitter program MOXTAVRO
// ("MoxTavro.exe") and reading its protocol back.
//
// The contract with the transmitter: before it starts, the XML folder holds
// only the documents to transmit ("AE*.xml"), each sealed. It is started as
// one process, in the root folder, never through a shell. On Windows it gets
// its own command line: its path, a space, and each document's full path
// followed by CR LF, unquoted (so a data folder with a space is refused
// there before anything is asked). Elsewhere each path is its own argument,
// so spaces or shell characters pass unchanged. The program waits until it
// ends (no time limit; the exit code is not read), then reads back every
// document: those with a protocol become "Sim" in the media table and are
// packed again. An XML copy holding a protocol its media file lacks is
// never deleted before it is packed.

#include "base/identidade.h"
#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"
#include "media/catalogo_midias.h"
#include "util/resultado.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class ConfigIni;

// The transmitter program's file name.
extern const QString ProgramaMOXTAVRO; // "MoxTavro.exe"

// Whether this build starts the transmitter with its own command line (the
// paths each followed by CR LF): true on Windows. Elsewhere the paths go as
// an argument list.
#if defined(Q_OS_WIN)
inline constexpr bool TransmissorPorLinhaDeComando = true;
#else
inline constexpr bool TransmissorPorLinhaDeComando = false;
#endif

// How the transmitter is started for a list of documents.
struct ChamadaTransmissor
{
    bool linhaDeComando = false;
    QString programa;          // folder + "MoxTavro.exe"
    QStringList argumentos;    // argument list: each document's full path
    QString argumentosNativos; // command-line form: each path followed by CR LF
    QString linha;             // command-line form: programa + " " + argumentosNativos
};

// Builds the start of the transmitter. `linhaDeComando` true gives the
// command-line form (Windows separators, nothing quoted), false the
// argument list. Pure: the same on every platform.
ChamadaTransmissor MontaChamadaTransmissor(const QString &pastaMox, const QStringList &documentos,
                                           bool linhaDeComando);

// Whether sending must be refused because the application folder holds a
// space: only the command-line form cannot carry one.
bool PastaRecusadaPeloTransmissor(const QString &pastaAplicacao, bool linhaDeComando);

// The transmitter folder (always with a trailing separator): the default
// folder when it holds "MoxTavro.exe", whatever is stored; otherwise the
// stored value's folder when it names a file (has an extension); otherwise
// the stored value (the default when empty) with a trailing separator.
QString RetornaPastaMOX(const QString &pathMoxArmazenado, const QString &pastaPadrao);

struct OpcoesEnvio
{
    // CONFIG.ini [PATH] "PathMOX" as stored (ConfigIni::PathMOX()).
    QString pathMoxArmazenado;
    // The transmitter's default folder (ConfigIni::PathMOXPadrao()).
    QString pastaPadrao;
    // Who sends: inside the authority's network the question differs.
    IdentidadeUsuario identidade;
    // Opens the transmitter's page on the authority's web site
    // (AcessaPaginaMOXTAVRO); called when the user asks for the download.
    std::function<void()> acessaPaginaMOXTAVRO;
    // Called about every 100 ms while the transmitter runs (the desktop
    // program keeps its window painted here).
    std::function<void()> aoAguardar;
    // The command-line form's rule: a data folder with a space is refused
    // (the transmitter's line cannot carry it). Follows the platform.
    bool recusaPastaComEspaco = TransmissorPorLinhaDeComando;
};

struct ResultadoEnvio
{
    bool confirmado = false;       // the user confirmed the sending
    bool transmissorIniciado = false;
    QStringList documentos;        // the documents handed to the transmitter
    QStringList transmitidos;      // media file names whose rows became "Sim"
    QStringList recuperados;       // media files given the protocol an earlier run left in its XML copy
    bool pastaRecusada = false;    // the data folder holds a space (command-line form)
};

// `btEnviarClick`: sends the rows of the media table (of its view: the
// registration filter applies) marked FL_ENVIAR "S". Questions, refusals
// and errors go through `interacao` with the program's texts. The current
// row is restored at the end.
ResultadoEnvio EnviaMidiasSelecionadas(Tabela &midias, CatalogoMidias &catalogo, const Pastas &pastas,
                                       Interacao &interacao, const OpcoesEnvio &opcoes);

// Steps of the sending, usable on their own:
// Packs first every protocol that only an XML copy holds
// (RecuperaProtocolosPendentes), then empties the XML folder of "AE*.xml"
// (but a copy whose protocol could not be packed) and unpacks there the media
// files of the marked rows; each document without an integrity digest gets
// the send-time digest (lower-case MD5 of the unpacked file). A file that
// does not unpack or parse, that already carries a protocol, or whose XML
// copy was kept, is reported and left out. Returns the documents' full paths
// in table order.
QStringList PreparaDocumentosParaEnvio(Tabela &midias, const Pastas &pastas, Interacao &interacao,
                                       ProtocolosPendentes *pendentes = nullptr);

// Starts `pastaMox` + "MoxTavro.exe" with the documents (MontaChamadaTransmissor
// in this platform's form) in the root folder and waits until it ends. Not
// ok, with the reason, when it could not be started.
ResultadoOperacao ExecutaTransmissor(const QString &pastaMox, const QStringList &documentos,
                                     const std::function<void()> &aoAguardar);

// An input box: returns the text typed, or nothing when cancelled.
using EntradaTexto =
    std::function<std::optional<QString>(const QString &titulo, const QString &rotulo, const QString &valor)>;

// Menu "Local MOXTAVRO" (`CaminhoMOX1Click`): asks for the transmitter's
// folder until the user confirms one that exists and holds "MoxTavro.exe",
// then stores it (with its trailing separator) under "PathMOX". Returns
// false when cancelled or when the settings could not be written.
bool DefineLocalMOXTAVRO(ConfigIni &config, Interacao &interacao, const EntradaTexto &pedeTexto);

} // namespace quorvel

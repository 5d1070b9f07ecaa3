#pragma once

// Handing media to the authority's transmitter program MOXTAVRO
// ("MoxTavro.exe") and reading its protocol back.
//
// The contract with the transmitter: before it starts, the XML folder holds
// only the documents to transmit ("AE*.xml"), each sealed. It is started as
// one process, in the root folder, with each document's full path as its own
// argument (never a command line for a shell, so paths with spaces or
// shell characters pass unchanged). The program waits until it ends (no time
// limit; the exit code is not read), then reads back every document: those
// with a protocol become "Sim" in the media table and are packed again.

#include "app/identidade.h"
#include "app/interacao.h"
#include "app/pastas.h"
#include "app/tabela.h"
#include "media/catalogo_midias.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class ConfigIni;

// The transmitter program's file name.
extern const QString ProgramaMOXTAVRO; // "MoxTavro.exe"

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
};

struct ResultadoEnvio
{
    bool confirmado = false;       // the user confirmed the sending
    bool transmissorIniciado = false;
    QStringList documentos;        // the documents handed to the transmitter
    QStringList transmitidos;      // media file names whose rows became "Sim"
};

// `btEnviarClick`: sends the rows of the media table (of its view: the
// registration filter applies) marked FL_ENVIAR "S". Questions, refusals
// and errors go through `interacao` with the program's texts. The current
// row is restored at the end.
ResultadoEnvio EnviaMidiasSelecionadas(Tabela &midias, CatalogoMidias &catalogo, const Pastas &pastas,
                                       Interacao &interacao, const OpcoesEnvio &opcoes);

// Steps of the sending, usable on their own:
// Empties the XML folder of "AE*.xml" and unpacks there the media files of
// the marked rows; each document without an integrity digest gets the
// send-time digest (lower-case MD5 of the unpacked file). A file that does not
// unpack or parse is reported and left out. Returns the documents' full paths
// in table order.
QStringList PreparaDocumentosParaEnvio(Tabela &midias, const Pastas &pastas, Interacao &interacao);

// Starts `pastaMox` + "MoxTavro.exe" with the documents as arguments in the
// root folder and waits until it ends. False (with `erro`) when it could not
// be started.
bool ExecutaTransmissor(const QString &pastaMox, const QStringList &documentos,
                        const std::function<void()> &aoAguardar, QString *erro);

// An input box: returns the text typed, or nothing when cancelled.
using EntradaTexto =
    std::function<std::optional<QString>(const QString &titulo, const QString &rotulo, const QString &valor)>;

// Menu "Local MOXTAVRO" (`CaminhoMOX1Click`): asks for the transmitter's
// folder until the user confirms one that exists and holds "MoxTavro.exe",
// then stores it (with its trailing separator) under "PathMOX". Returns
// false when cancelled or when the settings could not be written.
bool DefineLocalMOXTAVRO(ConfigIni &config, Interacao &interacao, const EntradaTexto &pedeTexto);

} // namespace quorvel

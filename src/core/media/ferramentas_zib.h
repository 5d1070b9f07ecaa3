#pragma once

#include "base/interacao.h"
#include "base/pastas.h"

#include <QString>

namespace quorvel {

// The manual tools that pack and unpack single files: two entries of the
// management menu and the "Descomprimir" button of the media page. Every
// choice, question and message goes through `interacao`; errors are shown,
// never thrown. The source file is never deleted.

// `caminho` with its extension (the part from the last "." of the file name)
// replaced by `extensao` (".zib", ".xml"); appended when there is none.
QString TrocaExtensao(const QString &caminho, const QString &extensao);

// Where "Compactar um arquivo para .zib" writes: the ZIB folder + the chosen
// file's name with ".zib" as its extension.
QString DestinoCompactacaoZib(const QString &arquivoXml, const QString &dirZib);

// Menu "Compactar um arquivo para .zib": chooses an XML file in the XML
// folder, asks before replacing an existing media file and compresses it into
// the ZIB folder. Returns the media file written, or empty when cancelled,
// declined or failed.
QString CompactarArquivoParaZib(Interacao &interacao, const Pastas &pastas);

// Menu "Descompactar um arquivo .zib": chooses a ".zib" file in the ZIB folder
// (again while the choice is not a ".zib" or replacing is declined) and
// decompresses it to the same path with ".xml". Returns the document written,
// or empty.
QString DescompactarArquivoZib(Interacao &interacao, const Pastas &pastas);

// Button "Descomprimir" of the media page. `dirDescomp` is the folder kept in
// CONFIG.ini [PARAMETROS] "DirDescomp": the dialog opens there (the ZIB folder
// when it is empty or no longer exists); after a successful decompression it
// receives the folder of the produced ".xml", which the caller then stores.
// Returns the document written, or empty.
QString DescomprimirMidiaEscolhida(Interacao &interacao, const Pastas &pastas, QString &dirDescomp);

} // namespace quorvel

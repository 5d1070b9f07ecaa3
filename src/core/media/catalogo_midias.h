#pragma once

// The media catalogue: the media table (`cdsArquivosTransmissiveis`) built
// from the ".zib" files of the ZIB folder, refreshed after a transmission,
// and the media page's rules that work on it (marking for sending, the
// registration filter, the row colours).
//
// Everything the page shows or asks goes through Interacao; what the window
// draws is returned as data.

#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"
#include "media/catalogo_xml.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorvel {

class DocumentoParametros;

// Name prefix of the cancellation documents ("AE" + 13 zeros + "_99999_DG").
extern const QString PrefixoArquivoAnulacao;

// The values of the media record's text fields.
extern const QString TipoFacultativo; // "Facultativo"
extern const QString TipoObrigatorio; // "Obrigatório"
extern const QString TipoAnulacao;    // "Anulação"
extern const QString TransmitidoSim;  // "Sim"
extern const QString TransmitidoNao;  // "Não"

// What the media page keeps between builds.
struct CatalogoMidias
{
    // `Lista_IE`: each state registration found, in its display form
    // (FormataINSC with "QX"), sorted and without duplicates.
    QStringList Lista_IE;
    // `CatalogoXml`: the catalogue record of the last document read.
    TCatalogoXml CatalogoXml;
};

struct ResultadoCatalogo
{
    // The location line: "Local de origem dos arquivos gerados: " + ZIB folder.
    QString localizacao;
    int arquivos = 0;    // media files listed
    int lidos = 0;       // media files decompressed and read (new or newer)
    bool semArquivos = false;
};

// `DescompactaArquivosZib`: builds the media table from the ZIB folder (the
// first build, table tag 0, empties it and the registration list) or
// refreshes it (later builds read only the files that are new or newer than
// their rows). Removes the registration filter first; afterwards the table
// is ordered by generation date, newest first (index "INDEX1"), on its first
// row. A document that does not parse is reported ("parser message" + "\n" +
// "Arquivo: " + name) and gets no row; other failures skip the file.
ResultadoCatalogo DescompactaArquivosZib(Tabela &midias, CatalogoMidias &catalogo, const Pastas &pastas,
                                         Interacao &interacao);

// `AtualizaTransmissoes`: after the transmitter ended, reads every "AE*.xml"
// of the XML folder; each document that carries the protocol (responsible
// stamp, protocol time and number) is packed again into its media file and
// its row becomes "Sim" with the protocol, unmarked for sending. A document
// that does not parse is reported and ends the update at once. Returns the
// media file names whose rows were updated, in listing order. With
// `entregues` (the documents' paths handed to the transmitter), only those
// are read.
QStringList AtualizaTransmissoes(Tabela &midias, CatalogoMidias &catalogo, const Pastas &pastas,
                                 Interacao &interacao, const QStringList *entregues = nullptr);

// Whether a document read back carries the transmitter's protocol: its time
// and number, and, for a declaration, the responsible person's stamp (a
// cancellation request has none).
bool DocumentoTemProtocolo(const TCatalogoXml &catalogo, const QString &nomeArquivo);

struct ProtocolosPendentes
{
    QStringList recuperados; // media files packed again with the protocol of their XML copy
    QStringList retidos;     // media files whose XML copy holds a protocol that could not be packed
};

// Before the XML folder is emptied: every "AE*.xml" there that carries a
// protocol its media file does not hold yet (a run ended between the
// transmitter and the packing) is packed into its media file and its row
// marked sent, as after a transmission. A copy that cannot be packed is
// listed as kept: it must not be deleted, nor its media file sent again.
ProtocolosPendentes RecuperaProtocolosPendentes(Tabela &midias, const Pastas &pastas);

// Fills the current row of the media table (in edit) from a catalogue
// record: `nomeArquivo` is the media file's name, `dataArquivo` its
// last-modified time. A row of a document without a protocol shows no
// protocol.
void PreencheLinhaMidia(Tabela &midias, const TCatalogoXml &catalogo, const QString &nomeArquivo,
                        const QDateTime &dataArquivo);

// `DS_TIPO` of a document.
QString RetornaTipoEnvio(const TCatalogoXml &catalogo, const QString &nomeArquivo);

// Whether a media file name is a cancellation document's.
bool EhArquivoAnulacao(const QString &nomeArquivo);

// ---------------------------------------------------------------------------
// The media page's rules.

// `RetornaTemArquivoParaEnvio`: the table is not empty and some row (of the
// view) has FL_ENVIAR "S" (any case). The current row stays.
bool RetornaTemArquivoParaEnvio(const Tabela &midias);

struct ResultadoMarcacao
{
    QString linhaEmpresa;       // the selected-company line: the row's NM_ARQUIVO
    QString InscricaoClicada;   // first 15 characters of NM_ARQUIVO
    bool marcou = false;        // FL_ENVIAR was toggled
    bool btEnviarHabilitado = false;
};

// `GradeMidiasCellClick` on the FL_ENVIAR column (`colunaEnviar` true) or
// any other column, for the row at `linha` of the view. Refusals show their
// messages. A cancellation document is not refused for its name (it carries
// no regime or purpose code) so that it can be sent like any media file.
ResultadoMarcacao MarcaLinhaParaEnvio(Tabela &midias, int linha, bool colunaEnviar,
                                      const DocumentoParametros &parametros, Interacao &interacao);

// `Lista_IEClick`: filters the table to the registration chosen (its display
// form). Returns whether the send button is enabled (a marked row is visible).
bool FiltraPorInscricao(Tabela &midias, const QString &itemLista);

// `btExibirTodosClick`: removes the registration filter.
void ExibeTodos(Tabela &midias);

// Row colours of the media list, for one cell.
enum class EstiloCelulaMidia {
    NaoTransmitido,        // red on silver: the FL_TRANSMITIDO cell holding "Não",
                           // or the DS_TIPO cell holding "Anulação" of a row not transmitted
    Transmitido,           // white on blue (2, 91, 189)
    Transmissivel,         // black on silver
};
EstiloCelulaMidia RetornaEstiloCelulaMidia(const Registro &linha, const QString &campo);
QColor CorTexto(EstiloCelulaMidia estilo);
QColor CorFundo(EstiloCelulaMidia estilo);
// Image of the FL_ENVIAR cell: 1 when marked ("S"), 0 otherwise.
int RetornaImagemEnviar(const Registro &linha);

} // namespace quorvel

#pragma once

// Cancellation requests: the logic of the window "Alerta de confirmação de
// cancelamento de envios" over the media table, and the cancellation
// document. The document has the declaration's header and lists, in `dados`,
// the transmitted media the user marked (FL_ANULAR "S"); it is sealed and
// packed into the ZIB folder like any media file, and is then sent like one.
//
// Every field value written into the document is escaped, so a company name
// holding "&" or "<" keeps the document well-formed; characters ISO-8859-1
// cannot hold ("€") are kept as character references.

#include "base/identidade.h"
#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"
#include "media/documento_cabecalho.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

// The paragraph justifier (`GeraTextoJustificado`): clears `lista` and fills
// it with the text laid out in justified lines of `largura` characters.
using Justificador = std::function<void(QStringList &lista, const QString &texto, int largura)>;
// The clock the file name is taken from.
using Relogio = std::function<QDateTime()>;

// The five lines of the orientation text, as shown (the last one starts
// with a tab).
const QStringList &TextoOrientacaoAnulacao();

// The window's state.
struct EstadoAnulacao
{
    enum Aba { Orientacao = 0, Justificativas = 1 };
    int abaAtiva = Orientacao;
    bool CheckBoxLeitura = false;              // "Li e entendi a orientação acima e selecionei os arquivos"
    bool cbDispensarComplementacoes = false;   // "Dispensar justificativas sugeridas nesta guia"
    QString MemoJustificativas;
    QString TextoJustificativas;               // kept while the dispensing box is checked
    QString InscricaoClicada;
    // "Gerar arquivo de anulação" is enabled exactly while the box is checked.
    bool gerarHabilitado() const { return CheckBoxLeitura; }
};

// Opening rule for a command on the media list: true when the window may
// open for the current row; otherwise shows why not.
bool PodeAbrirAnulacao(const Registro &linhaAtual, Interacao &interacao);

// Activation: first tab, reading box unchecked, only transmitted rows
// ("FL_TRANSMITIDO='Sim'"), FL_ANULAR shown and FL_ENVIAR hidden.
void AtivaAnulacao(Tabela &midias, EstadoAnulacao &estado);
// Close: FL_ENVIAR shown, FL_ANULAR hidden, filter removed.
void FechaAnulacao(Tabela &midias);
// Tab change; returns the tab now in front (the first one, with a message,
// when "Justificativas" is asked for while no row is listed).
int MudaAbaAnulacao(const Tabela &midias, EstadoAnulacao &estado, int aba, Interacao &interacao);
// `cbDispensarComplementacoesClick`: checking keeps the memo's text and
// empties it; unchecking puts the kept text back.
void AlternaDispensaJustificativas(EstadoAnulacao &estado, bool marcado);
// `DBGrid1CellClick` on row `linha` of the view: remembers the clicked
// registration; a click in the FL_ANULAR column toggles the mark.
void ClicaCelulaAnulacao(Tabela &midias, EstadoAnulacao &estado, int linha, bool colunaAnular);
// Drawing: a marked row is drawn on silver; the FL_ANULAR cell shows image 1
// when marked, 0 otherwise.
bool LinhaMarcadaParaAnulacao(const Registro &linha);
int RetornaImagemAnular(const Registro &linha);

// "AE0000000000000_99999_DG" + "yyyymmdd_hhmmss" of `quando` (no extension).
QString RetornaNomeArquivoAnulacao(const QDateTime &quando);

// The `dados` content of the cancellation document for the marked
// transmitted rows of the view, in view order, as lines.
QStringList RetornaLinhasDadosAnulacao(const Tabela &midias, const QString &justificativa,
                                       const IdentidadeUsuario &identidade, const Justificador &justificador);

struct ContextoAnulacao
{
    Pastas pastas;
    EmpresaCabecalho empresa;       // the selected company (registration and period)
    IdentidadeUsuario identidade;   // decides the `ambiente` element
    Justificador justificador;      // GeraTextoJustificado; when empty the lines are kept as typed
    Relogio relogio;                // when empty, the current local time
};

struct ResultadoAnulacao
{
    bool podeFechar = false;  // false: a question was declined or no row is marked
    bool gerado = false;
    QString arquivoXml;
    QString arquivoZib;
};

// Closing with OK (`FormCloseQuery`): the questions, the document, its
// packing and the messages.
ResultadoAnulacao GeraArquivoAnulacao(Tabela &midias, EstadoAnulacao &estado, const ContextoAnulacao &contexto,
                                      Interacao &interacao);

} // namespace quorvel

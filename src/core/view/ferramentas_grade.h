#pragma once

// The tools every data grid offers on its pop-up menu, as operations over the
// grid's table: pipe-separated export, sort toggle, filter by a value, undo
// the filter, row count and column sum. A grid's "selected column" is given
// as the index of its table field (-1 when the column shows no data field).
// Messages and questions go through Interacao.

#include "util/decimal.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class Interacao;
class Tabela;

// Texts of the tools.
extern const QString ErroExportacao; // "Ocorreu um erro ao tentar exportar os dados atuais!"

// ---------------------------------------------------------------------------
// Pipe-separated export

// The export line of the header (each visible field's display label followed
// by "|") and of the current row (each visible field's display text with ";"
// turned into "!", a text value longer than 12 characters that starts with a
// digit preceded by "'", each followed by "|").
QString LinhaTitulosCSV(const Tabela &tabela);
QString LinhaValoresCSV(const Tabela &tabela, int linha);

// `ExpCSV`: writes the table's visible fields to `arquivo` (Windows-1252, CR
// LF), atomically: the header line, then one line per row of the table's view
// from the first. A cancel request (Interacao::cancelamentoPedido) asks
// "Confirma cancelamento?"; Sim stops after the current row and the rows
// written so far are saved. The current row and the controls are restored.
// Then the message "Dados exportados com sucesso para: ..." or "Tarefa
// cancelada pelo usuário!\nArquivo salvo parcialmente.". When the file could
// not be written nothing is shown and the result carries the write error.
struct ResultadoExportacaoCsv
{
    bool ok = false;
    QString erro; // "Não foi possível gravar o arquivo <arquivo>: <motivo>" when not ok
};
ResultadoExportacaoCsv ExpCSV(Tabela &tabela, const QString &arquivo, Interacao &interacao);

// The chosen name with ".csv" appended unless its extension is exactly
// ".csv" ("dados" -> "dados.csv", "dados.CSV" -> "dados.CSV.csv").
QString NomeArquivoCSV(const QString &escolhido);

// The menu action "Exportar para arquivo .CSV" / "CSV/TXT": asks for the file
// (save dialog starting at `caminhoSugerido`), appends ".csv" when needed and
// runs ExpCSV; a failure shows ErroExportacao. False when cancelled or failed.
bool ExportaGradeParaCSV(Tabela &tabela, Interacao &interacao, const QString &caminhoSugerido);

// ---------------------------------------------------------------------------
// Sort

// `Classificar`: toggles the order of the table by field `campo` between the
// indexes <field>_ASC and <field>_DESC (created on first use, kept defined).
// A column without a data field: "Classificação não aplicável a esta coluna!".
bool Classificar(Tabela &tabela, int campo, Interacao &interacao);

// The viewer's "Classificar coluna atual": drops the table's indexes and
// orders it by `campo` ascending, then moves to the first row.
bool ClassificarColunaAtual(Tabela &tabela, int campo, Interacao &interacao);

// ---------------------------------------------------------------------------
// Filter

// Asks for the filter value: caption, prompt and (in and out) the value. False
// when the user cancelled.
using PedeValorFiltro = std::function<bool(const QString &titulo, const QString &rotulo, QString &valor)>;

// `Filtrar`: filters the table to the rows whose field `campo` equals the
// value the user gives (preset with the current row's value). Refusals, in
// order: no table, empty table, empty current value, a field type other than
// text or number. Returns true when the filter is on.
bool Filtrar(Tabela *tabela, int campo, Interacao &interacao, const PedeValorFiltro &pedeValor);

// `DesfazerFiltro`: clears the filter when the table is filtered.
void DesfazerFiltro(Tabela &tabela);

// ---------------------------------------------------------------------------
// Count and sum

// `ContarRegistros`: "Quantidade atual de registros: " + count, only when the
// table has rows; the current row is kept.
void ContarRegistros(Tabela &tabela, Interacao &interacao);

// `SomarColuna`: the sum of a numeric field over the table's view, each value
// rounded to 4 decimal places, kept exact; the table is left at its end.
// Message "Soma do campo <label> é :\n<sum>". Not numeric: "Aplicável somente
// a campos númericos". Empty table: nothing. Returns the sum when computed.
std::optional<Decimal> SomarColuna(Tabela &tabela, int campo, Interacao &interacao);

// The sum as shown: dot thousands, comma decimals, up to four decimals
// without trailing zeros ("0,3", "20,5", "1.234,0625", "7").
QString FormataSomaColuna(const Decimal &soma);

} // namespace quorvel

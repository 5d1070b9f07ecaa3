#pragma once

// The batch summary: one row per company (ID, state registration, name,
// purpose, items, errors with the first message, media file, sent or not,
// protocol number, result), then the totals. Written as
//  - CSV: Windows-1252, fields separated by ";", lines ended by CR LF, as
//    spreadsheet programs in Brazil read it. A field holding ";", a quote, a
//    line break or blanks at either end is quoted ("" inside); a field that
//    starts with "=", "+", "-", "@", a tab or a CR gets a leading "'", so a
//    company name can never become a formula in the spreadsheet. Characters
//    Windows-1252 lacks become "?".
//  - HTML: one page in UTF-8 with everything inline (style and a small
//    script that sorts the table by the column whose heading is clicked),
//    errors in red. Every text is escaped.
//  - text for standard output: the same cells separated by "|".

#include "session/lote.h"
#include "util/resultado.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// The column headings.
QStringList CabecalhoResumoLote();

// A company's cells, in the order of the headings.
QStringList CelulasResumoLote(AcaoLote acao, const EmpresaLote &empresa);

// The totals row: "Totais", the number of companies, the sums of items and
// errors, the numbers of media files and of sent ones, and the count of
// each result.
QStringList TotaisResumoLote(AcaoLote acao, const TotaisLote &totais);

// The title: "Resumo do lote: validação" (geração, envio).
QString TituloResumoLote(AcaoLote acao);

QByteArray ResumoLoteCsv(AcaoLote acao, const QList<EmpresaLote> &empresas);
QByteArray ResumoLoteHtml(AcaoLote acao, const QList<EmpresaLote> &empresas, const QDateTime &momento);
// Header, rows and totals, "|"-separated, one line each (no line ends).
QStringList ResumoLoteTexto(AcaoLote acao, const QList<EmpresaLote> &empresas);

// Whether `caminho` names a summary form: ".html"/".htm" or ".csv" (any case).
bool ExtensaoResumoLoteValida(const QString &caminho);

// What writing the summary gives: `ok`, or the Portuguese message
// "Não foi possível gravar o arquivo <caminho>: <motivo>".
using ResultadoGravacaoResumo = ResultadoOperacao;

// Writes the summary to `caminho` in the form its extension names,
// atomically; any other extension is refused and nothing is written.
ResultadoGravacaoResumo GravaResumoLote(const QString &caminho, AcaoLote acao, const QList<EmpresaLote> &empresas,
                                        const QDateTime &momento);

} // namespace quorvel

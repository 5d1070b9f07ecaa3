#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

// Writing of the formatted spreadsheet export: one worksheet with the column
// titles in row 1 and one row per table row from row 2, each cell formatted by
// its column's type, and every column as wide as its longest text. The file is
// an Open XML workbook (.xlsx) written without a spreadsheet program, and it is
// written atomically: a failure or a cancellation leaves the target as it was.

// Texts the export shows when it cannot start or fails while filling cells.
inline const QString MensagemExcelIncompativel = QStringLiteral("Versão do MS-Excel incompatível");
inline const QString MensagemErroConversaoExcel =
    QStringLiteral("Erro detectado durante a conversão da consulta para o MS-Excel");

// Column types, by the type of the table field behind the column.
enum class TipoColunaPlanilha {
    Texto,     // text, blob, memo: the text, format "@"
    Inteiro,   // integer fields: blue positive and red negative whole numbers
    Decimal,   // floating-point, currency, BCD: 2 to 10 decimals, same colours
    Data,      // a date, "dd/mm/yyyy"
    DataHora,  // date and time, "dd/mm/yyyy hh:mm:ss"
    Outro,     // any other field: the text, no format
};

// Number formats written into the workbook, in the file's own (English) form;
// a Portuguese spreadsheet shows them as "[azul]#.##0;[vermelho]-#.##0" and
// "[azul]#.##0,00########;[vermelho]-#.##0,00########".
inline const QString FormatoCelulaTexto = QStringLiteral("@");
inline const QString FormatoCelulaInteiro = QStringLiteral("[Blue]#,##0;[Red]-#,##0");
inline const QString FormatoCelulaDecimal =
    QStringLiteral("[Blue]#,##0.00########;[Red]-#,##0.00########");
inline const QString FormatoCelulaData = QStringLiteral("dd/mm/yyyy");
inline const QString FormatoCelulaDataHora = QStringLiteral("dd/mm/yyyy hh:mm:ss");

struct ColunaPlanilha
{
    QString titulo;
    TipoColunaPlanilha tipo = TipoColunaPlanilha::Texto;
};

// What goes into the workbook. Values are texts as the program shows them:
// numbers with a comma as decimal separator (thousands dots allowed), dates
// "dd/mm/yyyy", date-times "dd/mm/yyyy hh:mm[:ss]". An empty value leaves
// the cell empty and unformatted. A value its column type cannot read is
// written as text, so nothing is lost; a text longer than a cell can hold
// (32.767 characters) is cut there.
struct ConteudoPlanilha
{
    QString nomePlanilha = QStringLiteral("Consulta_1");
    QList<ColunaPlanilha> colunas;
    QList<QStringList> linhas;
};

// Called after each data row with the rows written and the total; returning
// false cancels the export.
using ProgressoPlanilha = std::function<bool(qint64 feitas, qint64 total)>;

enum class SituacaoGravacaoPlanilha {
    Gravada,
    Cancelada,  // nothing was written
    Falhou,     // nothing was written; see erro
};

struct ResultadoGravacaoPlanilha
{
    SituacaoGravacaoPlanilha situacao = SituacaoGravacaoPlanilha::Falhou;
    QString erro; // "Não foi possível gravar a planilha <caminho>: <motivo>" when it failed

    explicit operator bool() const { return situacao == SituacaoGravacaoPlanilha::Gravada; }
};

ResultadoGravacaoPlanilha GravaPlanilhaXlsx(const QString &caminho, const ConteudoPlanilha &conteudo,
                                            const ProgressoPlanilha &progresso = {});

// Readers of value texts shared with the export (comma decimals, thousands
// dots in whole groups only); false when the text is not such a value.
bool LeInteiroPlanilha(const QString &texto, double *valor);
bool LeDecimalPlanilha(const QString &texto, double *valor);

} // namespace quorvel

#pragma once

#include "stock/planilha_escrita.h"

// The formatted spreadsheet export of a grid's table (ExportaParaExcelFormatado)
// as data: which columns, their titles, and each cell's value and number
// format by field type (PreencheCelulaExcel). Writing the workbook file is
// one injected call (EscritorPlanilha), so this logic does not depend on the
// spreadsheet writer.

#include "base/tabela.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace quorvel {

class Interacao;

// Number formats of the cells, as the export sets them.
// Cell formats: FormatoCelulaTexto, FormatoCelulaInteiro and
// FormatoCelulaDecimal of stock/planilha_escrita.h (stored in the file's own
// form; a Portuguese spreadsheet shows "[azul]#.##0;[vermelho]-#.##0").

struct CelulaPlanilha
{
    enum class Formato {
        Manter,   // the cell's number format is left unchanged
        Definir,  // set to `formato`
        Limpar,   // cleared (empty value)
    };
    Formato acaoFormato = Formato::Manter;
    QString formato;
    // The value: QString, qint64, double, QDate or QDateTime; invalid for none.
    QVariant valor;
};

// `PreencheCelulaExcel`: one cell from a field type and the value's text (the
// plain text form of the table value: comma decimals, "dd/mm/yyyy" dates).
//   text                  "@", the text
//   integer               FormatoCelulaInteiro, the text read as an integer
//   floating point        FormatoCelulaDecimal, the text read as a decimal number
//   date / date-time      format unchanged, the text read as a date / date and time
//   any other             format unchanged, the text; a text of digits (and blanks)
//                         longer than 11 characters in single quotes
// An empty text writes no value and clears the number format.
CelulaPlanilha PreencheCelulaExcel(TipoCampo tipo, const QString &textoValor);

// The workbook as the export fills it: one worksheet, row 1 the display
// labels of the visible fields, then one row per table row.
struct PlanilhaExportacao
{
    QString nomeAba = QStringLiteral("Consulta_1");
    QStringList titulos;
    QVector<QVector<CelulaPlanilha>> linhas;
    bool ajustarLarguras = true; // fit the width of all columns
};

// Writes the workbook; false with a reason when it could not.
using EscritorPlanilha = std::function<bool(const PlanilhaExportacao &planilha, QString &erro)>;

// The workbook of the table's visible fields over its whole view.
PlanilhaExportacao MontaPlanilhaExportacao(const Tabela &tabela);

enum class ResultadoExportacaoPlanilha { Gravada, NaoConfirmada, Cancelada, Indisponivel, Falha };

// `ExportaParaExcelFormatado`: above 1000 rows asks to go on (No by default);
// status "Exportando dados para planilha Excel..."; without a writer shows
// "Versão do MS-Excel incompatível"; walks the rows with progress, where a
// cancel request asks "Confirma cancelamento desta exportação?" (Sim stops:
// nothing is written, "Exportação cancelada pelo usuário com <pct> do
// conteúdo total"); then hands the workbook to `escritor` (a failure shows
// "Erro detectado durante a conversão da consulta para o MS-Excel"). Ends with
// status "Concluído" and the progress reset; the current row is kept.
ResultadoExportacaoPlanilha ExportaParaExcelFormatado(Tabela &tabela, Interacao &interacao,
                                                      const EscritorPlanilha &escritor);

} // namespace quorvel

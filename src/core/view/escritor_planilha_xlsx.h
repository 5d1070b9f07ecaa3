#pragma once

#include "stock/planilha_escrita.h"
#include "view/exportacao_planilha.h"

#include <QString>

namespace quorvel {

// The formatted spreadsheet export written as an .xlsx file: the workbook
// that ExportaParaExcelFormatado fills, handed to GravaPlanilhaXlsx.

// The writer's content for a filled workbook. Each column takes its type from
// its cells' number formats (text, integer, decimal) or values (date,
// date-time); a column of empty cells only, or of cells left unformatted,
// is written as given. Values become the texts the writer reads: comma
// decimals, "dd/mm/yyyy" dates, "dd/mm/yyyy hh:mm:ss" date-times.
ConteudoPlanilha ConteudoDaExportacao(const PlanilhaExportacao &planilha);

// An EscritorPlanilha that writes `caminho` (atomically). When `ultimoErro`
// is given, a failure's reason is copied there too.
EscritorPlanilha EscritorArquivoXlsx(const QString &caminho, QString *ultimoErro = nullptr);

} // namespace quorvel

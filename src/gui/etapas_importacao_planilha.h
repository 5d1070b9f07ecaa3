#pragma once

// The spreadsheet import of the stock items ("Importar    " of "Modo
// importação de Excel") over the core's spreadsheet reader and stock loader.
// The window supplies the preview, the yellow notice, the text window and
// the grid page through hooks; everything else is here, without widgets.
//
// This stands in for the core's own spreadsheet import until that one is
// available; the page calls only ImportaPlanilhaEstoque.

#include "stock/adaptadores_tabela.h" // first: see there

#include "stock/ambiente_estoque.h"
#include "stock/planilha_leitura.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

class Pastas;

struct GanchosImportacaoPlanilha
{
    std::function<void(const GradePlanilha &grade)> mostraPrevia;
    std::function<void(bool visivel)> mostraAvisoColunas;
    // Shows the cell report modally (caption, lines).
    std::function<void(const QString &titulo, const QStringList &linhas)> exibeErros;
    std::function<void()> mostraGrade;
};

struct ResultadoImportacaoPlanilha
{
    bool importada = false;       // the items were replaced by the sheet's rows
    bool inconsistente = false;   // the inconsistency mark was set
    bool restaurada = false;      // the previous items were brought back
    int itens = 0;
    QStringList erros;            // the cell report, when the rows were refused
};

// The import snapshot "TempoEstoques.bin" in the application folder.
QString ArquivoTempoEstoques(const Pastas &pastas);

// Header lines of the fields the purpose shows (all but the table's last
// field) that row 1 lacks: "<field> ( <title> )".
QStringList ColunasAusentesPlanilha(const Tabela &estoque, const QStringList &cabecalho);
// Count check of the importable (visible) fields: "Coluna < X > não
// encontrada" and "Coluna < X > com mais de uma ocorrência < n >".
QStringList ContagemColunasPlanilha(const Tabela &estoque, const QStringList &cabecalho);
// The cell checks of the data rows; `comValores` tells whether a row with
// values was found.
QStringList VerificaLinhasPlanilha(const Tabela &estoque, const GradePlanilha &grade, bool *comValores,
                                   Interacao *interacao = nullptr);

// Reads worksheet `numero` (1 = first) of `arquivo`, checks it and, when it
// is clean, replaces the stock items with its rows.
ResultadoImportacaoPlanilha ImportaPlanilhaEstoque(AmbienteEstoque &amb, const Pastas &pastas, const QString &arquivo,
                                                   int numero, const GanchosImportacaoPlanilha &ganchos);

} // namespace quorvel

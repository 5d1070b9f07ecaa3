#pragma once

#include "base/tabela.h"

#include <QDomDocument>
#include <QList>
#include <QString>

namespace quorvel {

class Interacao;
class Pastas;

// The data module (Tdm): owns every in-memory table of the program and the
// field catalogue document for the life of the process. Windows and
// workflows receive it by reference (there is no global instance).
//
// Tables, in creation order, with their filter mode and index:
//   cdsEmpresas                company record; filters ignore case; declares
//                              "INDEX1" (ID descending), none in use (the
//                              company file loader adds and selects "INDEX_ID")
//   cdsHints                   hint row; filters respect case; declares
//                              "cdsHintsIndex1" (CD_FINAMODA, ignoring case)
//   cdsTabelaNCM               NCM row; filters ignore case; declares
//                              "cdsTabelaNCMIndex1" (CD_NCM, ignoring case)
//   cdsArquivosTransmissiveis  media record; filters ignore case; uses
//                              "cdsArquivosTransmissiveisIndex1" (DT_ARQUIVO desc)
//   cdsTabelaFEM               FEM row; filters ignore case; uses "INDEX_NCM" (CD_NCM)
//   cdsDadosEstoque            stock item record (38 fields); filters ignore
//                              case; ordered by NR_REGISTRO ascending
//   cdsTotais                  totals record: the stock fields' names, types,
//                              sizes and labels; filters respect case
//
// Table rules (events) are installed separately by RegrasTabelas.
class ModuloDados
{
public:
    // Creates the seven tables with their fields, labels, widths, formats,
    // masks, tags, visibility and indexes. Touches no file.
    ModuloDados();
    ModuloDados(const ModuloDados &) = delete;
    ModuloDados &operator=(const ModuloDados &) = delete;

    // The start of the data module (DataModuleCreate): builds the catalogue
    // text, parses it into XMLDicio, saves it as "XmlDicio.xml" in the
    // application folder (replacing any user edit), activates the catalogue
    // and empties the stock table. A parse or write failure is shown through
    // `interacao` (when given) and start-up goes on; the result tells whether
    // both succeeded.
    bool DataModuleCreate(const Pastas &pastas, Interacao *interacao);

    // Emptying the stock table: cancels a pending insert or edit and removes
    // every row, with the bound controls frozen meanwhile.
    void LimpaDadosAtuaisDoEstoque();

    // Aligns every field of `tabela` by its type (dates and times centred,
    // numbers right, others left), overriding any declared alignment.
    static void AlinhaCamposPorTipo(Tabela &tabela);

    // The tables in creation order, and lookup by name ("cdsEmpresas"...).
    QList<Tabela *> tabelas();
    Tabela *tabela(const QString &nome);

    Tabela cdsEmpresas{QStringLiteral("cdsEmpresas")};
    Tabela cdsHints{QStringLiteral("cdsHints")};
    Tabela cdsTabelaNCM{QStringLiteral("cdsTabelaNCM")};
    Tabela cdsArquivosTransmissiveis{QStringLiteral("cdsArquivosTransmissiveis")};
    Tabela cdsTabelaFEM{QStringLiteral("cdsTabelaFEM")};
    Tabela cdsDadosEstoque{QStringLiteral("cdsDadosEstoque")};
    Tabela cdsTotais{QStringLiteral("cdsTotais")};

    // The field catalogue document and whether it is active (parsed).
    QDomDocument XMLDicio;
    bool XMLDicioAtivo = false;

    // The tag of the company data source: counts new company IDs handed out.
    int tagDsEmpresas = 0;

private:
    void criaEmpresas();
    void criaHints();
    void criaTabelaNCM();
    void criaArquivosTransmissiveis();
    void criaTabelaFEM();
    void criaDadosEstoque();
    void criaTotais();
};

} // namespace quorvel

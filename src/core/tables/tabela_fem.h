#pragma once

#include "base/pastas.h"
#include "base/tabela.h"

#include <QString>
#include <QStringList>

namespace quorvel {

class Interacao;
class ModuloDados;

// The FEM table (cdsTabelaFEM): NCM codes or code prefixes with the minimum
// value-added margin that item validation applies to items valued by margin.

// The answer of a margin lookup (TParametrosFEM).
struct TParametrosFEM
{
    bool existe = false;
    double MVA = 0.0;
};

// Margin lookup of an NCM code in the FEM table as it stands: for the first
// 8, 5, 4 and 2 characters of the code (trimmed), in this order, the first
// row of the table (in its index order) whose CD_NCM equals that prefix,
// without regard to case, answers when its FL_APLICAR is "Sim"; a row found
// without "Sim" lets the search go on. Never fails; an empty table, or one
// without the FEM fields, gives existe false and MVA 0.
TParametrosFEM RetornaParametrosFEM(const Tabela &cdsTabelaFEM, const QString &codigoNcm);

// The folder of the published tables below the application folder, and the
// two copies of the FEM table file.
QString PastaTabelasAtualizaveis(const Pastas &pastas);        // <DirCorrente>Tabelas_Atualizáveis
QString ArquivoTabFEMPublicada(const Pastas &pastas);          // .../Tabelas_Atualizáveis/TabFEM.bin
QString ArquivoTabFEMUsuarios(const Pastas &pastas);           // <DirUsuarios>/TabFEM.bin

struct ResultadoImportacaoFEM
{
    bool escolhido = false;   // a file was chosen (false: the user cancelled)
    bool ok = false;          // rows imported and both files written
    int linhas = 0;           // rows in the FEM table
    QString erro;             // what went wrong (already shown to the user)
    bool conteudoInvalido = false; // the text yields no rows or holds a value that cannot be read
    QStringList arquivosGravados;
};

// The FEM import of the management menu ("Gera Tabela FEM - TabFEM.bin"):
// the user chooses the pipe-separated FEM text (`arquivo`, when given,
// replaces the choice); the FEM table is emptied and filled from it; the
// table is written as TabFEM.bin in the users' folder and as the published
// copy in "Tabelas_Atualizáveis" (created when missing), and "Concluído!" is
// shown. A text that yields no rows, a value that cannot be read and a file
// that cannot be read or written are reported and nothing is published.
// The status line is cleared at the end in every case.
ResultadoImportacaoFEM ImportaTabFEMbin(ModuloDados &dm, const Pastas &pastas, Interacao &interacao,
                                        const QString &arquivo = QString());

struct ResultadoCargaFEM
{
    bool carregada = false;
    QString arquivo; // the FEM file loaded
    QString erro;    // a FEM file that could not be read
};

// The FEM table at start, the same for every front end: the last FEM import
// kept on disk, that is the users' copy (<DirUsuarios>/TabFEM.bin), else the
// published copy (Tabelas_Atualizáveis/TabFEM.bin). A copy that cannot be
// read is passed over (its reason in `erro`, nothing shown); without a good
// one the table stays empty.
ResultadoCargaFEM CarregaTabelaFEMInicial(ModuloDados &dm, const Pastas &pastas);

} // namespace quorvel

#pragma once

#include "stock/fontes_regras_item.h"
#include "stock/registro_item.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

// What the item rules take from the selected company and the program state.
// Null pointers are allowed: no title provider makes no field visible and
// titles every field by its name; no NCM lookup acts as an empty NCM table;
// no FEM lookup finds no row; no hint strip or notice list drops the texts.
struct ContextoRegrasItem
{
    QString regime;                // the regime digit of the selected company
    QString finaModa;              // its purpose code ("11" ... "50")
    QString regimeFinaModaValidas; // the valid regime/purpose codes, "110|220|111|..."
    const CamposDaFinalidade *campos = nullptr;
    const ConsultaNcm *ncm = nullptr;
    const ConsultaFem *fem = nullptr;
    PainelDica *dica = nullptr;
    QStringList *avisos = nullptr; // notices kept apart from the errors (empty NCM table)
    bool conectado = false;        // the machine reports an internet connection
    bool paginaMidiasAtiva = false; // the main window shows its media page
};

// Notices shown in the hint strip for an item that declares no values.
QString AvisoGravacaoSemValores(); // "Gravação sem valores declarados - presumidamente como <SEM MOVIMENTO>"
QString AvisoSemValores();         // "Sem valores declarados"

// The mode 2 line prefix: "- Registro: " + position left-aligned in 7 blanks
// (longer numbers cut to 7) + " ".
QString PrefixoRegistro(int posicao);

// Checks the item against the general rules and the rules of the purpose and
// appends one line per error to `erros` (never clears it). Modo 1: one item
// being stored ("- Campo: " before the general lines, nothing before the
// purpose lines); Modo 2: every item at generation (PrefixoRegistro of the
// item's position before every line). The item may change: visible empty
// numeric fields become 0, an empty DS_PRODMERC takes the NCM description,
// and with purpose 11 by margin PC_MVA is raised to the FEM table's margin.
// Returns true when the purpose checks ran to their end or the item declares
// no values; false when they stopped early (also on a failure inside the
// checks, such as a field the record lacks, which ends them quietly).
bool RetornaErrosDoRegistroAtualDoEstoque(int Modo, RegistroItem &DataSet, const ContextoRegrasItem &contexto,
                                          QStringList &erros);

// The same checks over many items of one record (a table whose current row
// moves through its rows): the fields the rules name, the visible numeric
// fields and the regime/purpose check are looked up once, when it is built
// (from a copy of `contexto`). The record's fields and the visible set must
// not change while it is in use.
class VerificadorItens
{
public:
    VerificadorItens(int Modo, RegistroItem &DataSet, const ContextoRegrasItem &contexto);
    ~VerificadorItens();
    VerificadorItens(const VerificadorItens &) = delete;
    VerificadorItens &operator=(const VerificadorItens &) = delete;

    // RetornaErrosDoRegistroAtualDoEstoque for the record's current item.
    bool verifica(QStringList &erros);

private:
    struct Plano;
    std::unique_ptr<Plano> m_plano;
    RegistroItem &m_registro;
};

// Adds the item into the totals record: every numeric totals field whose name
// contains neither "ALQ_" nor "PC_" and that the item also has; floating-point
// fields as exact decimal sums, integer fields as integer sums.
void TotalizaRegistroDataSet(const RegistroItem &DataSet, RegistroItem &totais);

} // namespace quorvel

#pragma once

#include "base/tabela.h"
#include "stock/ambiente_estoque.h"

#include <QDomElement>
#include <QString>
#include <QStringList>

namespace quorvel {

// Which stock fields a purpose shows, their titles and short hints, driven by
// the field catalogue (XMLDicio of the data module).

// The six base fields, visible for every purpose: NR_REGISTRO, CD_SPED,
// CD_NCM, CD_EAN13, DS_PRODMERC, TP_UNIDADE.
const QStringList &CamposBaseEstoque();

// Expected number of visible fields (base fields included) of a purpose
// code: 11 -> 14, 12 -> 10, 13 -> 10, 14 -> 17, 20 -> 9, 30 -> 13,
// 41/42/43 -> 10, 50 -> 12; -1 for any other code.
int QuantidadeVisivelEsperada(const QString &FinaModa);

// Sets the visible fields of `DataSet` for the purpose code `FinaModa`:
//  - a code among the ten: stores its expected count in
//    amb.estado.QuantidadeVisivelEsperadaParaFinalidade, hides every field,
//    then walks the catalogue and, for each entry whose field DataSet has and
//    whose visibility lists the code, shows the field, titles it by
//    "ds_titulo_<code>" when the entry has no common title (the others keep
//    the data model's title), aligns it by type and, when it has a hint
//    ("ds_hint", else "ds_hint_<code>"), adds (field, code, hint) to cdsHints
//    unless that pair is there. Returns the number of fields made visible.
//  - another code with amb.empresa.parametrosIncompletos: returns -1 and,
//    when ExibirMsg, shows the message that the expected count (of the last
//    recognised purpose) does not match; nothing changes.
//  - another code otherwise: returns 0; nothing changes.
// An error while walking the catalogue ends the walk quietly with the count
// reached so far.
int RetornaCamposVisiveisEstoque(AmbienteEstoque &amb, Tabela &DataSet, const QString &FinaModa, bool ExibirMsg);

// The fields a stored declaration carries: the base fields of DataSet are
// shown, every other field hidden, then each field named by a child element
// of `Nodo` (an item element of a declaration; names compared without regard
// to case) is shown. Names that match no field are ignored. Returns the
// number of visible fields. `ExibirMsg` is accepted for symmetry; nothing is
// shown.
int RetornaCamposVisiveisEstoqueViaNodo(Tabela &DataSet, const QDomElement &Nodo, bool ExibirMsg = false);

// The "Indicador do Tipo:" choice (TP_VALOR: "1-PMPF", "2-MVA") is shown only
// for purposes 11 and 14.
bool IndicadorTipoVisivel(const QString &FinaModa);

// The title a field shows: its descriptive title (display label, the name
// when it has none) or, in structural mode, its name.
QString TituloCampoEstoque(const Campo &campo, bool descritivo);

// Switches between descriptive titles and field names for the stock columns
// and boxes (amb.estado.tituloDescritivo) and stores the choice as
// [BOOL] DescTitulo in CONFIG.ini (when amb.config is set). False when the
// setting could not be written (the mode changes all the same).
bool ExibeLabelDadosEstoque(AmbienteEstoque &amb, bool FormatoDescritivo);

} // namespace quorvel

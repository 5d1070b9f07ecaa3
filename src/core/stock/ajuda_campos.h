#pragma once

#include "stock/adaptadores_tabela.h"

#include "stock/ambiente_estoque.h"

#include <QString>

namespace quorvel {

// The choice of the "Indicador do Tipo:" group (TP_VALOR) on the
// direct-entry screen.
enum class IndicadorTipo { Nenhum = 0, PMPF = 1, MVA = 2 };

// The long help shown while the user types into a stock field.
//
// The hint strip (`dica`, when given) shows the short hint of (Campo,
// FinaModa) from cdsHints, or is cleared. Fixed texts answer CD_SPED,
// TP_UNIDADE, CD_EAN13 and CD_NCM for every purpose. For the other fields,
// while the indicator group is shown (purposes 11 and 14) with nothing
// chosen, the result is a blinking reminder that alternates, call after
// call, between the starred text in red and the blank-padded one in blue
// (amb.estado.fonteAjudaVermelha tells the colour). Otherwise the font is
// blue and the text is the field's help for the purpose, or empty.
QString RetornaAjudaCampo(AmbienteEstoque &amb, const QString &Campo, const QString &FinaModa,
                          IndicadorTipo indicador, PainelDica *dica = nullptr);

// The help text alone, without reminder, hint or colour (empty when the
// pair has none). `indicador` matters only for VR_UNITARIO_PMPF.
QString TextoAjudaCampo(const QString &Campo, const QString &FinaModa, IndicadorTipo indicador);

} // namespace quorvel

#pragma once

class QWidget;

namespace quorvel {

// F2 (`EmbaralhaTexto`) on a window: masks the personal data it shows with
// the core's rules (registry/embaralha.h). In order: every edit box whose
// name contains "CPF" (a box bound to a record changes the record, as typing
// would); the focused grid, when it shows a table, from its current row on
// (at most 51 rows; the masked rows count as unsaved changes of the table);
// every multi-line text box, from its third line on. Read-only states are
// kept.
void EmbaralhaJanela(QWidget *janela, QWidget *foco);

} // namespace quorvel

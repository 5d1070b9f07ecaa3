#pragma once

class QObject;

namespace quorvel {

// Loads Qt's own Brazilian Portuguese texts (file dialogs, print preview,
// standard buttons and context menus), from Qt's translations folder. The
// translators are children of `dono` and stop when it goes. Returns whether
// Qt's base texts were found (Debian: qt6-translations-l10n).
bool CarregaTraducoesQt(QObject *dono);

} // namespace quorvel

#pragma once

#include <QFont>

namespace quorvel {

// The fixed-width font of every window and report that lines text up in
// columns (the company list, the media list, the text views, the viewer, the
// NF-e keys window, the protocol report's "Courier New" lines).
//
// The choice does not depend on how the desktop configures its fonts: the
// first installed family of FamiliasLarguraFixa (the set-up installs
// "DejaVu Sans Mono"), with a monospace style hint; without any of them the
// system's fixed font. `pontos` <= 0 keeps the family's default size.
QFont FonteLarguraFixa(qreal pontos = 0);

// The preferred families, in order.
QStringList FamiliasLarguraFixa();

} // namespace quorvel

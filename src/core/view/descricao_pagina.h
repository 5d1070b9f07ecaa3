#pragma once

// A printed page described as a list of texts at absolute positions, so the
// layout can be checked without rendering and then painted on any paged
// device: a PDF file here (QPdfWriter), the preview and the printer in the
// desktop program (QPrinter).
//
// Fitting to the page. Layouts are written in characters (rules of 190 "-"
// or "=" in a 9-point monospaced font are about 36 cm long, wider than a
// portrait A4 sheet), so the painter fits each line between its x position
// and the right limit of the sheet: the sheet width less a right margin of
// 1 cm (or the device's own right margin, when larger).
//   - A rule (TextoPosicionado::regua) is drawn with only as many of its
//     characters as fit, measured with the font's real advance.
//   - Any other text that would overrun the limit is drawn in a
//     proportionally smaller size, never below 4 points, so no value is lost;
//     only a text that overruns even at 4 points is clipped at the sheet edge.
// Texts are drawn with their baseline at y.
//
// Font names are the layout's ("Arial", "Courier New"); where the system
// lacks them the closest sans-serif / monospaced font is used.

#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include "util/resultado.h"

class QPainter;

namespace quorvel {

struct TextoPosicionado
{
    double x = 0;          // cm from the sheet's left edge
    double y = 0;          // cm from the sheet's top edge (baseline)
    QString texto;
    QString fonte;         // family name
    double pontos = 9;     // size in points
    bool negrito = false;
    bool regua = false;    // a rule: drawn only as far as it fits
};

struct DescricaoPagina
{
    QPageSize tamanho{QPageSize::A4}; // always portrait
    QString titulo;                   // document title of the PDF
    QList<TextoPosicionado> textos;   // in drawing order

    // The texts in drawing order (handy for checks).
    QStringList linhas() const;
    // The first text that starts with `prefixo`, or nullptr.
    const TextoPosicionado *procura(const QString &prefixo) const;
};

// Right margin kept free of text, in cm.
constexpr double MargemDireitaCm = 1.0;

// Smallest size a line is shrunk to, in points.
constexpr double TamanhoMinimoPontos = 4.0;

// Paints the page on an active painter. When the painter's device is a paged
// device (QPdfWriter, QPrinter), its page layout decides the sheet size and
// where the painter's origin lies (at the margins unless in full-page mode);
// any other device is taken as a sheet of the description's size painted from
// its top-left corner.
void PintaDescricaoPagina(QPainter &painter, const DescricaoPagina &pagina);

// Writes the page as a one-page A4 portrait PDF file, atomically (the old
// file stays untouched on failure). On failure the result is not ok, with
// "Não foi possível gravar o arquivo <caminho>: <motivo>".
ResultadoOperacao GravaDescricaoPaginaPdf(const DescricaoPagina &pagina, const QString &caminho);

} // namespace quorvel

#pragma once

#include <QString>

namespace quorvel {

// Number formats with fixed Brazilian separators: comma for decimals, dot for
// thousands. The system locale is never consulted, so every regional setting
// gives the same text.

// Formats `valor` with a picture format in the style of Delphi's FormatFloat:
//   "0"   a digit, always written (zeros fill on the left / right);
//   "#"   a digit, written only when significant;
//   "."   the decimal point (written as ",");
//   ","   anywhere in the integer part: thousands grouping (written as ".");
//   "E+", "E-", "e+", "e-" followed by "0"s: scientific notation;
//   'xx' or "xx" quoted text, copied as it stands;
//   ";"   separates sections: positive;negative;zero.
// Any other character ("%", "R$", blanks...) is copied as a literal, so
// "0.00%" writes 12,5 as "12,50%" (the value is NOT multiplied by 100: the
// program stores percentages already scaled). Rounding is half away from zero
// on the decimal form of the value (2,675 with "0.00" gives "2,68"). With a
// negative section the value is written without its sign; without one a "-"
// precedes the number, unless it rounds to zero. An empty format gives the
// general form of FloatToStr.
QString FormatFloat(const QString &formato, double valor);

// General form of a floating-point value: up to 15 significant digits, no
// thousands separator, comma decimals, no trailing zeros ("1234,5", "0,1",
// "-3", "1E20" for very large or small magnitudes, like Delphi's FloatToStr).
QString FloatToStr(double valor);

// Reads a number typed in Brazilian form. Accepts an optional sign, digits,
// "," as the decimal separator and "." as thousands grouping ("1.234,56").
// A text without a comma whose dots do not form groups of three digits is
// read with the dot as the decimal point ("1.5" -> 1,5; "1.234" -> 1234).
// Blanks around the number are ignored. `ok` (optional) tells whether the
// whole text was a number; on failure the result is 0.
double LeNumeroBrasileiro(const QString &texto, bool *ok = nullptr);

// Reads a number as outside files write it (pipe-separated texts, the cells
// of a spreadsheet): an optional sign, digits and at most one decimal
// separator, "," or "." alike ("0.125" and "0,125" are both 0,125). There is
// no thousands separator: a text with both separators, or with more than one
// of them ("1.234,5", "1.250.000"), is not a number. Blanks around the
// number are ignored. `ok` (optional) tells whether the text was a number;
// on failure the result is 0.
double LeNumeroImportado(const QString &texto, bool *ok = nullptr);

} // namespace quorvel

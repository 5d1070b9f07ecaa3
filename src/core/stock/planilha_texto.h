#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// How cell values of a spreadsheet become the texts the importer checks.
//
// A cell gives its stored value, not its display: a number comes out with up
// to 15 significant digits, a comma as decimal separator and no thousands
// separator ("1234,5", "0,3", "7891234567890"), whatever number format the
// cell has; very large or very small numbers use an exponent ("1E20",
// "1,5E-7"). Only a date or time format changes the text: such a cell gives
// "dd/mm/yyyy", "dd/mm/yyyy hh:mm:ss" when the value has a time of day, or
// "hh:mm:ss" for a time alone under a time-only format.

// What a number format makes of a number.
enum class TipoFormatoNumero {
    Numero,  // anything that is not a date or time
    Data,    // a date, possibly with a time of day
    Hora,    // a time of day only (h, m, s without d or y)
};

// Classifies a cell's number format: `id` is the format number (the built-in
// ones 14-22, 27-36, 45-47 and 50-58 are dates and times), `codigo` the format
// text when the workbook defines one (it takes precedence; quoted text,
// escaped characters and bracketed colours or locales are ignored).
TipoFormatoNumero RetornaTipoFormatoNumero(int id, const QString &codigo = QString());

// A number as the importer sees it (see above).
QString RetornaTextoNumeroPlanilha(double valor);

// A date serial number under a date or time format; `data1904` for workbooks
// counting from 1904. Empty when the value is no date between 1900 (or 1904)
// and 9999: the caller then shows the number.
std::optional<QString> RetornaTextoDataPlanilha(double serial, bool data1904,
                                                TipoFormatoNumero tipo);

// An ISO 8601 date or date-time ("2024-03-05", "2024-03-05T10:20:30",
// "2024-03-05 10:20:30") or a time ("10:20:30") in the forms above; empty
// when the text is none of these.
std::optional<QString> RetornaTextoDataIso(const QString &iso);

} // namespace quorvel

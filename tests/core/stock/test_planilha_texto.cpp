/*
 * Table-driven tests of the text conversions in planilha_texto. They cover how a cell number is
 * written (comma decimal, 15 significant digits, E notation at the extremes), how a number format
 * id plus its code is classed as Numero, Data or Hora, how date serials become text in the 1900
 * and 1904 systems, and how ISO strings are turned into the same day/month/year layout. Each
 * failing case prints its input through the streamed value.
 */
#include "gtest_qt.h"
#include "stock/planilha_texto.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(TextoPlanilha, NumerosComoOImportadorVe)
{
    struct Caso
    {
        double valor;
        QString texto;
    };
    // The sign of -0.0 is dropped. 123456789012345 (15 digits) stays plain while 1e15 switches to
    // E form. On the small side, 0.00001 stays plain but 0.0000015 becomes 1,5E-6. 2/3 is rounded
    // at the 15th significant digit, ending in 7.
    const Caso casos[] = {
        {0, "0"},
        {-0.0, "0"},
        {12, "12"},
        {-7, "-7"},
        {1234.5, "1234,5"},
        {0.1 + 0.2, "0,3"},         // 15 significant digits hide the binary error
        {10.25 + 10.25, "20,5"},
        {7891234567890, "7891234567890"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-1.5e20, "-1,5E20"},
        {0.0001, "0,0001"},
        {0.00001, "0,00001"},
        {0.0000015, "1,5E-6"},
        {2.0 / 3.0, "0,666666666666667"},
        {1000000, "1000000"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(RetornaTextoNumeroPlanilha(c.valor), c.texto) << c.valor;
}

TEST(TextoPlanilha, FormatosDeDataEHora)
{
    struct Caso
    {
        int id;
        QString codigo;
        TipoFormatoNumero tipo;
    };
    const auto N = TipoFormatoNumero::Numero;
    const auto D = TipoFormatoNumero::Data;
    const auto H = TipoFormatoNumero::Hora;
    // With an empty code the built-in id decides: 14, 17 and 22 are dates, 18, 21 and 45 are
    // times, and 0, 2, 4 and 49 are numbers. Id 164 has no built-in meaning, so its code is read
    // instead. Text in quotes such as "dias" and bracketed parts such as colours or "[$-416]"
    // decide nothing. "mm" next to ":ss" is read as minutes, so "mm:ss" is a time, while "mmm-yy"
    // is a date.
    const Caso casos[] = {
        {0, "", N},
        {2, "", N},
        {4, "", N},
        {14, "", D},
        {17, "", D},
        {18, "", H},
        {21, "", H},
        {22, "", D},
        {45, "", H},
        {49, "", N},  // "@"
        {164, "General", N},
        {164, "dd/mm/yyyy", D},
        {164, "[$-416]d/m/yyyy;@", D},
        {164, "mmm-yy", D},
        {164, "hh:mm", H},
        {164, "[h]:mm:ss", H},
        {164, "mm:ss", H},
        {164, "h:mm AM/PM", H},
        {164, "dd/mm/yyyy hh:mm:ss", D},
        {164, "#,##0.00", N},
        {164, "0%", N},
        {164, "0.00E+00", N},
        {164, "[Blue]#,##0;[Red]-#,##0", N},
        {164, "_-\"R$\"* #,##0.00_-;\\-\"R$\"* #,##0.00_-", N},
        {164, "0 \"dias\"", N},
        {164, "#,##0;dd/mm/yyyy", N},  // only the first section counts
        {14, "0.00", N},               // a workbook's own code overrides the built-in one
    };
    for (const Caso &c : casos)
        EXPECT_EQ(RetornaTipoFormatoNumero(c.id, c.codigo), c.tipo) << c.id << " " << c.codigo.toStdString();
}

TEST(TextoPlanilha, NumerosDeSerieDeDatas)
{
    const auto D = TipoFormatoNumero::Data;
    const auto H = TipoFormatoNumero::Hora;
    struct Caso
    {
        double serial;
        bool data1904;
        TipoFormatoNumero tipo;
        std::optional<QString> texto;
    };
    // The fraction is the time of day, so .75 gives 18:00:00. A fraction within rounding of 1
    // moves to the next midnight and drops the time. The 1900 system counts a 29/02/1900 at serial
    // 60. The 1904 system starts at serial 0. A Hora value of one day or more is written as a full
    // date. Past 31/12/9999 or below zero there is no text.
    const Caso casos[] = {
        {45356, false, D, "05/03/2024"},
        {45356.75, false, D, "05/03/2024 18:00:00"},
        {45356.99999, false, D, "05/03/2024 23:59:59"},
        {45356.9999999, false, D, "06/03/2024"},   // rounds to the next midnight
        {1, false, D, "01/01/1900"},
        {59, false, D, "28/02/1900"},
        {60, false, D, "29/02/1900"},              // the day the 1900 system invents
        {61, false, D, "01/03/1900"},
        {0, true, D, "01/01/1904"},
        {45356, true, D, "06/03/2028"},
        {0.5, false, H, "12:00:00"},
        {0.5, false, D, "31/12/1899 12:00:00"},
        {1.25, false, H, "01/01/1900 06:00:00"},   // more than a day is a date
        {2958465, false, D, "31/12/9999"},
        {2958466, false, D, std::nullopt},
        {-1, false, D, std::nullopt},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(RetornaTextoDataPlanilha(c.serial, c.data1904, c.tipo), c.texto) << c.serial;
}

TEST(TextoPlanilha, DatasIso)
{
    struct Caso
    {
        QString iso;
        std::optional<QString> texto;
    };
    // Fractions of a second are dropped, and a midnight time is left out entirely. An impossible
    // day or any trailing character gives no text rather than a partial date.
    const Caso casos[] = {
        {"2024-03-05", "05/03/2024"},
        {"2024-03-05T10:20:30", "05/03/2024 10:20:30"},
        {"2024-03-05 10:20:30", "05/03/2024 10:20:30"},
        {"2024-03-05T10:20:30.250", "05/03/2024 10:20:30"},
        {"2024-03-05T00:00:00", "05/03/2024"},
        {"10:20:30", "10:20:30"},
        {"2024-02-30", std::nullopt},
        {"2024-03-05X", std::nullopt},
        {"ontem", std::nullopt},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(RetornaTextoDataIso(c.iso), c.texto) << c.iso.toStdString();
}

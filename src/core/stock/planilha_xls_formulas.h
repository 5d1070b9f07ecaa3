#pragma once

// The stored results of formula cells in an Excel 97-2003 workbook, read
// from the file itself (the parsing library leaves those cells empty).

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace quorvel::detalhe {

inline quint64 ChaveCelulaXls(int linha, int coluna)
{
    return (quint64(quint32(linha)) << 16) | quint16(coluna);
}

// Cell (ChaveCelulaXls) -> the text the cell gives, as for a value cell:
// numbers and dates as planilha_texto.h makes them, "VERDADEIRO"/"FALSO",
// error codes ("#DIV/0!"), texts as stored.
using ResultadosFormulasXls = QHash<quint64, QString>;

// The formula results of the worksheet named `planilha` of the workbook file
// `arquivo`. Nothing when the file or its records cannot be followed (the
// cells then stay as the library read them).
std::optional<ResultadosFormulasXls> LeResultadosFormulasXls(const QByteArray &arquivo, const QString &planilha);

} // namespace quorvel::detalhe

#pragma once

// Internal to the spreadsheet reader: what each file format supplies, and the
// pieces they share. Callers use planilha_leitura.h.

#include "stock/planilha_leitura.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel::detalhe {

// One workbook format. Error texts are complete messages for the user.
class FontePlanilha
{
public:
    virtual ~FontePlanilha() = default;
    virtual bool abre(const QString &caminho, QString *erro) = 0;
    virtual QStringList nomes() const = 0;
    // `indice` from 0, already checked against nomes().
    virtual std::optional<GradePlanilha> le(int indice, QString *erro) = 0;
};

std::unique_ptr<FontePlanilha> CriaFonteXlsx(const LimitesLeituraPlanilha &limites);
// .xls through the reading program, in a process of its own.
std::unique_ptr<FontePlanilha> CriaFonteXls(const LimitesLeituraPlanilha &limites);
// .xls parsed in this process by FreeXL: what the reading program runs.
std::unique_ptr<FontePlanilha> CriaFonteXlsDireta(const LimitesLeituraPlanilha &limites);

// --- The .xls reading program -------------------------------------------
//
//   quorvel-xls LIMITES ARQUIVO [PLANILHA]
//
// LIMITES is ArgumentoLimitesXls; PLANILHA the worksheet index from 0. The
// program opens the workbook, lists its worksheets and, when PLANILHA is
// given, reads that one, then writes the answer (CodificaRespostaLeitorXls)
// to its standard output and ends with status 0. Anything else (a crash, a
// signal, a memory or time limit, a malformed answer) is a failed reading.
//
// The answer, little-endian: "QXLS1\n", then either 'E' and the message
// (u32 length + UTF-8), or 'N' with the worksheet count (u32) and the names,
// optionally followed by 'G' with the row and column counts (u32 each) and
// every cell text row by row.
struct RespostaLeitorXls
{
    QString erro; // complete message for the user; empty when read
    QStringList nomes;
    std::optional<GradePlanilha> grade;
};

QByteArray CodificaRespostaLeitorXls(const RespostaLeitorXls &resposta);
// nullopt when the bytes are not a well-formed answer within `limites`.
std::optional<RespostaLeitorXls> DecodificaRespostaLeitorXls(const QByteArray &dados,
                                                             const LimitesLeituraPlanilha &limites);
QString ArgumentoLimitesXls(const LimitesLeituraPlanilha &limites);
bool LeArgumentoLimitesXls(const QString &argumento, LimitesLeituraPlanilha &limites);
// The program: QUORVEL_LEITOR_XLS when set, else quorvel-xls beside the
// running program, else (installed) PREFIX/lib/quorvel/quorvel-xls, else the
// one of the build; empty when none exists.
QString CaminhoLeitorXls();

// Messages naming the workbook by its file name.
QString MensagemPlanilhaDanificada(const QString &caminho, const QString &detalhe);
QString MensagemLimitePlanilha(const QString &caminho, const QString &detalhe);
// A count with thousands dots ("1.048.576").
QString TextoQuantidade(qint64 n);

// Builds a used range from cells given in any order; only cells with a text
// count. Rows and columns are from 0.
class MontadorGrade
{
public:
    explicit MontadorGrade(const LimitesLeituraPlanilha &limites) : m_limites(limites) {}

    // False with `detalhe` set when a limit is passed.
    bool poe(int linha, int coluna, const QString &texto, QString *detalhe);
    // The grid padded to a rectangle; empty with `detalhe` set when the
    // rectangle passes the cell limit.
    std::optional<GradePlanilha> conclui(QString *detalhe);

private:
    LimitesLeituraPlanilha m_limites;
    QList<QStringList> m_linhas;
    int m_colunas = 0;
    qint64 m_preenchidas = 0;
};

} // namespace quorvel::detalhe

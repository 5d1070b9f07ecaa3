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
std::unique_ptr<FontePlanilha> CriaFonteXls(const LimitesLeituraPlanilha &limites);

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

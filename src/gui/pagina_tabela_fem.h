#pragma once

#include <QWidget>

namespace quorvel {

class GradeDados;
class Tabela;

// "Tabela FEM": the FEM table in a read-only grid (`DBGrid2`); a click on a
// cell puts the selection on the first column.
class PaginaTabelaFem : public QWidget
{
    Q_OBJECT
public:
    explicit PaginaTabelaFem(Tabela &tabelaFem, QWidget *parent = nullptr);
    GradeDados *DBGrid2() const { return m_grade; }

private:
    GradeDados *m_grade;
};

} // namespace quorvel

#pragma once

#include "stock/adaptadores_tabela.h"
#include "stock/fontes_regras_item.h"
#include "tables/tabela_fem.h"

#include <QList>
#include <QMetaObject>

#include <memory>

namespace quorvel {

class Tabela;

// The FEM lookup of the item rules over the FEM table as it stands now: the
// rows are indexed again (ConsultaFemTabela) on the first query after the
// table changed (a load, an import, an edit), so a lookup never answers from
// rows that are gone.
class ConsultaFemAtualizada : public ConsultaFem
{
public:
    explicit ConsultaFemAtualizada(const Tabela &cdsTabelaFEM);
    ~ConsultaFemAtualizada() override;
    ConsultaFemAtualizada(const ConsultaFemAtualizada &) = delete;
    ConsultaFemAtualizada &operator=(const ConsultaFemAtualizada &) = delete;

    MargemFem RetornaParametrosFEM(const QString &codigoNcm) const override;

private:
    const Tabela &m_tabela;
    QList<QMetaObject::Connection> m_conexoes;
    mutable bool m_sujo = true;
    mutable int m_linhas = -1;
    mutable std::unique_ptr<ConsultaFemTabela> m_consulta;
};

} // namespace quorvel

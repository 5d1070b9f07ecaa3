#pragma once

#include <QString>

#include <vector>

namespace quorvel {

// One row of the NCM table (cdsTabelaNCM): CD_NCM, CD_CEST, DS_NCM, FL_FEM.
// The NCM routines work over a plain vector of these rows; the in-memory
// table converts to and from it field by field.
struct LinhaNcm
{
    QString codigo;     // CD_NCM, 8 characters in an installed table
    QString descricao;  // DS_NCM
    QString cest;       // CD_CEST
    QString fem;        // FL_FEM

    bool operator==(const LinhaNcm &o) const
    {
        return codigo == o.codigo && descricao == o.descricao && cest == o.cest && fem == o.fem;
    }
};

using LinhasNcm = std::vector<LinhaNcm>;

// Field sizes of the NCM table.
constexpr int TamanhoCodigoNcm = 8;
constexpr int TamanhoDescricaoNcm = 300;

} // namespace quorvel

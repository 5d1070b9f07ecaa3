#pragma once

// Builds NCM tables for tests whose translation unit cannot include
// base/tabela.h (those that include the item rules' headers).

#include "tables/linha_ncm.h"

#include <memory>

namespace quorvel {
class Tabela;
}

namespace quorvel::teste {

struct ApagaTabela
{
    void operator()(Tabela *t) const;
};
using TabelaNcmTeste = std::unique_ptr<Tabela, ApagaTabela>;

// A table with the NCM fields holding `linhas`.
TabelaNcmTeste novaTabelaNcm(const LinhasNcm &linhas);
// Appends and posts one row.
void acrescentaLinhaNcm(Tabela &tabela, const QString &codigo, const QString &descricao);
// Empties the table.
void esvaziaTabelaNcm(Tabela &tabela);

} // namespace quorvel::teste

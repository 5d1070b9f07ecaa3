/*
 * Wraps creating, filling and emptying an NCM Tabela in functions so callers need only a forward
 * declaration of Tabela, and ApagaTabela deletes it where its type is complete.
 */
#include "tabela_ncm_apoio.h"

#include "base/tabela.h"
#include "tables/arquivo_tabela_ncm.h"

namespace quorvel::teste {

void ApagaTabela::operator()(Tabela *t) const
{
    delete t;
}

TabelaNcmTeste novaTabelaNcm(const LinhasNcm &linhas)
{
    TabelaNcmTeste t(new Tabela(QStringLiteral("cdsTabelaNCM")));
    // Fields must exist before PreencheTabelaNcm writes rows into them.
    DefineCamposTabelaNcm(*t);
    PreencheTabelaNcm(*t, linhas);
    return t;
}

void acrescentaLinhaNcm(Tabela &tabela, const QString &codigo, const QString &descricao)
{
    tabela.acrescenta();
    tabela.defineTexto(QStringLiteral("CD_NCM"), codigo);
    tabela.defineTexto(QStringLiteral("DS_NCM"), descricao);
    tabela.posta();
}

void esvaziaTabelaNcm(Tabela &tabela)
{
    tabela.esvazia();
}

} // namespace quorvel::teste

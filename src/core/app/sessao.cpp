#include "app/sessao.h"

namespace quorvel {

Sessao::Sessao(const Pastas &p, Interacao &i)
    : pastas(p)
    , config(p)
    , identidade(identidadeDoSistema(), ParametrosGerencia::deConfig(config))
    , interacao(&i)
{
    MontaGruposParametros(documento, cadastro);
    cadastro.regrasAtivas = ConsiderarProcedimento;
    ParametrosEstoque.ArquivoEmpresa_txt = pastas.arquivo(QStringLiteral("Empresas.txt"));
}

void Sessao::defineConsiderarProcedimento(bool ativas)
{
    ConsiderarProcedimento = ativas;
    cadastro.regrasAtivas = ativas;
}

} // namespace quorvel

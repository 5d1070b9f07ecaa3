/*
 * Builds a session from the folders and the interaction object, points the rule callbacks back at
 * this session, loads parameters and online addresses, and finally connects the modules.
 */
#include "app/sessao.h"

#include "app/ligacoes.h"
#include "registry/arquivo_empresas.h"
#include "registry/validacao_empresa.h"

namespace quorvel {

Sessao::Sessao(const Pastas &p, Interacao &i)
    : pastas(p)
    , config(p)
    , identidade(identidadeDoSistema(), ParametrosGerencia::deConfig(config))
    , interacao(&i)
    , regras(dm, i)
{
    // The lambdas capture `this`, so `regras` must not call them after the session is gone.
    regras.cadastro = &cadastro;
    regras.validaEmpresa = [this](Tabela &) { return ValidaDadosEmpresa(*this); };
    regras.regravaArquivoEmpresas = [this](Tabela &t) { RegravaArquivoEmpresas(t, pastas); };
    regras.gravaArquivoEmpresas = [this](Tabela &) { GravaArquivoEmpresas(*this); };
    regras.instala();
    MontaGruposParametros(documento, cadastro);
    cadastro.regrasAtivas = ConsiderarProcedimento;
    ParametrosEstoque.ArquivoEmpresa_txt = pastas.arquivo(QStringLiteral("Empresas.txt"));
    enderecos = LeEnderecosOnline(
        [this](const QString &secao, const QString &chave, const QString &padrao) {
            return config.leTexto(secao, chave, padrao);
        });
    LigaModulos(*this);
}

// Keeps the session flag and `cadastro.regrasAtivas` equal, as the constructor sets them.
void Sessao::defineConsiderarProcedimento(bool ativas)
{
    ConsiderarProcedimento = ativas;
    cadastro.regrasAtivas = ativas;
}

} // namespace quorvel

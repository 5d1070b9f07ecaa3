#include "session/sessao.h"

#include "session/ligacoes.h"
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

AmbienteEmpresas Sessao::ambienteEmpresas()
{
    return AmbienteEmpresas{pastas, config, dm, documento, cadastro, *interacao,
                            Empresa, ParametrosEstoque, ParametrosCadastro, MaiorID,
                            UltimaIeSelecionada, SufixoInscricaoUnica, ErroBasicoEmpresa,
                            ErroDadosEmpresa, HabilitarControleDbEdit, iFatorBase,
                            ConsiderarProcedimento, ListBoxEmpresas, stEmpresaSelecionada,
                            PanelPerfilEmpresa, GruposChavesNFe, JanelaPrincipalAtiva, ganchos};
}

void Sessao::defineConsiderarProcedimento(bool ativas)
{
    ambienteEmpresas().defineConsiderarProcedimento(ativas);
}

} // namespace quorvel

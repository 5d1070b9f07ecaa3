/*
 * Builds the session's members in declaration order, reading the settings from the folders before
 * the identity uses them. The constructor then attaches the register choices to the rules and
 * installs them, and fills the parameter groups. Only after that do the stock file path and the
 * web addresses come from the settings. LigaModulos runs last, once every member exists.
 */
#include "session/sessao.h"

#include "session/ligacoes.h"

namespace quorvel {

Sessao::Sessao(const Pastas &p, Interacao &i)
    : pastas(p)
    , config(p)
    , identidade(identidadeDoSistema(), ParametrosGerencia::deConfig(config))
    , interacao(&i)
    , regras(dm, i)
{
    // The rules get the register choices before instala runs.
    regras.cadastro = &cadastro;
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

// Builds a fresh register view at each call from this session's members.
AmbienteEmpresas Sessao::ambienteEmpresas()
{
    return AmbienteEmpresas{pastas, config, dm, documento, cadastro, *interacao,
                            Empresa, ParametrosEstoque, ParametrosCadastro, MaiorID,
                            UltimaIeSelecionada, SufixoInscricaoUnica, ErroBasicoEmpresa,
                            ErroDadosEmpresa, iFatorBase,
                            ConsiderarProcedimento, stEmpresaSelecionada,
                            GruposChavesNFe, regras.tela.janelaPrincipalAtiva, ganchos};
}

// Goes through the register view so the flag and the screen's copy change together.
void Sessao::defineConsiderarProcedimento(bool ativas)
{
    ambienteEmpresas().defineConsiderarProcedimento(ativas);
}

} // namespace quorvel

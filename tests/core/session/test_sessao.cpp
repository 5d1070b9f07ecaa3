#include "session/sessao.h"

#include "base/interacao.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "registry/ambiente_empresas.h"
#include "session/ligacoes.h"
#include "stock/adaptadores_tabela.h"
#include "stock/fontes_regras_item.h"
#include "tables/arquivo_tabela_ncm.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

// The main window's activity is one value: what the window sets in the
// rules' screen state is what the register reads and what the stock rules
// read after a post. Active, the change counter goes up; inactive, it is set
// to 1.
TEST(Sessao, AtividadeDaJanelaPrincipalEhUmSoValor)
{
    struct Caso
    {
        bool ativa;
        int tagDepois;
    };
    for (const Caso c : {Caso{true, 6}, Caso{false, 1}}) {
        SCOPED_TRACE(c.ativa);
        PastaTemporaria pasta;
        InteracaoRoteirizada ui;
        Sessao s(Pastas(pasta.caminho()), ui);
        s.defineConsiderarProcedimento(true);
        s.regras.tela.janelaPrincipalAtiva = !c.ativa;
        s.regras.tela.janelaPrincipalAtiva = c.ativa;
        EXPECT_EQ(s.ambienteEmpresas().JanelaPrincipalAtiva, c.ativa);

        // What follows a stock row's post (the rule run on its own: the
        // session's item checks would refuse an empty row).
        Tabela &e = s.dm.cdsDadosEstoque;
        e.defineTag(5);
        s.regras.EstoqueDepoisDePostar(e);
        EXPECT_EQ(e.tag(), c.tagDepois);
    }
}

// The register's view of the session writes into the session's own values.
TEST(Sessao, AmbienteDasEmpresasAlteraASessao)
{
    PastaTemporaria pasta;
    InteracaoRoteirizada ui;
    Sessao s(Pastas(pasta.caminho()), ui);
    const AmbienteEmpresas a = s;

    a.defineConsiderarProcedimento(false);
    EXPECT_FALSE(s.ConsiderarProcedimento);
    EXPECT_FALSE(s.regras.ConsiderarProcedimento);
    EXPECT_FALSE(s.cadastro.regrasAtivas);
    s.defineConsiderarProcedimento(true);
    EXPECT_TRUE(a.ConsiderarProcedimento);
    EXPECT_TRUE(s.cadastro.regrasAtivas);

    a.MaiorID = 41;
    a.UltimaIeSelecionada = QStringLiteral("1234567890179-1");
    a.stEmpresaSelecionada = QStringLiteral("ID 1 - ção");
    s.regras.tela.janelaPrincipalAtiva = false;
    EXPECT_EQ(s.regras.MaiorID, 41);
    EXPECT_EQ(s.UltimaIeSelecionada, QStringLiteral("1234567890179-1"));
    EXPECT_EQ(s.stEmpresaSelecionada, QStringLiteral("ID 1 - ção"));
    EXPECT_FALSE(a.JanelaPrincipalAtiva);
    EXPECT_EQ(&a.ui(), &ui);
}

// The direct-entry screen's hint strip is held by the stock environment
// alone: the item rules built from the session, and the item check the
// table rules run before a post, write their hints there.
TEST(Sessao, DicaDaDigitacaoDiretaFicaNoAmbienteDoEstoque)
{
    PastaTemporaria pasta;
    InteracaoRoteirizada ui;
    Sessao s(Pastas(pasta.caminho()), ui);
    PainelDicaMemoria dica;
    s.ambienteEstoque.dica = &dica;
    Tabela &e = s.dm.cdsDadosEstoque;
    const CamposDaFinalidadeTabela campos(e, true);
    EXPECT_EQ(ContextoRegrasItemDaSessao(s, campos).dica, &dica);

    // Purpose 14 with no value at all clears the value-type indicator.
    s.Empresa.FL_REGIME = QStringLiteral("1");
    s.Empresa.FL_FINALIDADE = QStringLiteral("1");
    s.Empresa.FL_MODALIDADE = QStringLiteral("4");
    e.defineEventosAtivos(false);
    ASSERT_TRUE(e.acrescenta());
    e.defineTexto("TP_VALOR", "1");
    ASSERT_TRUE(s.regras.validaItemEstoque);
    s.regras.validaItemEstoque(e);
    EXPECT_EQ(dica.indicadorLimpo, 1);
}

// The selected-company line is one value: what the register writes is what
// the table rules' delete message names, with no window to copy it across.
TEST(Sessao, LinhaDaEmpresaSelecionadaEhUmSoValor)
{
    PastaTemporaria pasta;
    InteracaoRoteirizada ui;
    Sessao s(Pastas(pasta.caminho()), ui);
    const AmbienteEmpresas a = s;
    const QString linha = QStringLiteral("ID 2 - 1234567890123 - 1110 - AÇÃO & CIA");

    a.stEmpresaSelecionada = linha;
    EXPECT_EQ(s.regras.tela.textoEmpresaSelecionada, linha);
    s.regras.EmpresaDepoisDeExcluir(s.dm.cdsEmpresas);
    ASSERT_FALSE(ui.mensagens().isEmpty());
    EXPECT_TRUE(ui.mensagens().last().startsWith(linha + QStringLiteral("\n\nexcluído com sucesso!")))
        << ui.mensagens().last().toStdString();

    s.regras.tela.textoEmpresaSelecionada.clear();
    EXPECT_TRUE(s.stEmpresaSelecionada.isEmpty());
}

// "Gerar envio" reaches the session's modules directly: the register, the
// item rules' lookups, the NCM table and its installed file, the stock
// environment and the table rules. The stand-ins and the window's save stay
// empty.
TEST(Sessao, GeracaoRecebeOsModulosDaSessao)
{
    PastaTemporaria pasta;
    InteracaoRoteirizada ui;
    Sessao s(Pastas(pasta.caminho()), ui);
    s.Empresa.FL_REGIME = QStringLiteral("1");
    s.Empresa.FL_FINALIDADE = QStringLiteral("1");
    s.Empresa.FL_MODALIDADE = QStringLiteral("4");
    s.conectado = true;

    const GanchosGeracao g = GanchosGeracaoDaSessao(s);
    ASSERT_TRUE(g.empresas.has_value());
    EXPECT_EQ(&g.empresas->ErroDadosEmpresa, &s.ErroDadosEmpresa);
    EXPECT_EQ(&g.empresas->dm, &s.dm);
    ASSERT_TRUE(g.regrasItem.has_value());
    EXPECT_EQ(g.regrasItem->regime, QStringLiteral("1"));
    EXPECT_EQ(g.regrasItem->finaModa, QStringLiteral("14"));
    EXPECT_EQ(g.regrasItem->regimeFinaModaValidas, s.documento.RegimeFinaModaValidas);
    EXPECT_EQ(g.regrasItem->ncm, &s.consultaNcm);
    EXPECT_EQ(g.regrasItem->fem, &s.consultaFem);
    EXPECT_EQ(g.regrasItem->avisos, &s.slErrosDescNCM);
    EXPECT_TRUE(g.regrasItem->conectado);
    EXPECT_EQ(g.regrasItem->campos, nullptr);
    EXPECT_EQ(g.tituloDescritivo, s.ambienteEstoque.estado.tituloDescritivo);
    EXPECT_EQ(g.tabelaNcm, &s.dm.cdsTabelaNCM);
    EXPECT_EQ(g.arquivoTabelaNcm, CaminhoTabelaNcmInstalada(s.pastas));
    EXPECT_EQ(g.estoque, &s.ambienteEstoque);
    EXPECT_EQ(g.regras, &s.regras);
    EXPECT_EQ(g.totais, &s.dm.cdsTotais);
    EXPECT_FALSE(g.validaEmpresa);
    EXPECT_FALSE(g.validaItem);
    EXPECT_FALSE(g.gravaEstoquePendente);

    // With a shared NCM lookup the rules read it, and the session's table is
    // left as it is.
    ConsultaNcmMapa compartilhada;
    s.consultaNcmCompartilhada = &compartilhada;
    const GanchosGeracao h = GanchosGeracaoDaSessao(s);
    EXPECT_EQ(h.regrasItem->ncm, &compartilhada);
    EXPECT_EQ(h.tabelaNcm, nullptr);
}

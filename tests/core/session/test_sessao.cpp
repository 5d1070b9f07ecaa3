#include "session/sessao.h"

#include "base/interacao.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "registry/ambiente_empresas.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

// The main window's activity is one value: what the window sets on the
// session is what the stock rules read after a post. Active, the change
// counter goes up; inactive, it is set to 1.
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
        s.JanelaPrincipalAtiva = !c.ativa;
        s.JanelaPrincipalAtiva = c.ativa;
        EXPECT_EQ(s.regras.tela.janelaPrincipalAtiva, c.ativa);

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
    a.JanelaPrincipalAtiva = false;
    EXPECT_EQ(s.regras.MaiorID, 41);
    EXPECT_EQ(s.UltimaIeSelecionada, QStringLiteral("1234567890179-1"));
    EXPECT_EQ(s.stEmpresaSelecionada, QStringLiteral("ID 1 - ção"));
    EXPECT_FALSE(s.regras.tela.janelaPrincipalAtiva);
    EXPECT_EQ(&a.ui(), &ui);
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

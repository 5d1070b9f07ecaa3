#include "ambiente_estoque_teste.h"

#include "gtest_qt.h"
#include "stock/validacao_estoque.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

const QString kValidas = QStringLiteral("110|220|111|112|113|114|120|130|141|142|143|150|211|212|213|214|220|230|");

} // namespace

TEST(ValidacaoEstoque, RelatorioComCabecalhoELinhasDeCadaItemNoModo2)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    for (int i = 1; i <= 12; ++i) {
        const QString ncm = i == 12 ? QStringLiteral("99999999") : QStringLiteral("22021000");
        a.acrescenta({{"NR_REGISTRO", QString::number(i)},
                      {"CD_SPED", "S" + QString::number(i)},
                      {"CD_NCM", ncm},
                      {"DS_PRODMERC", i == 1 ? QString() : QStringLiteral("Item")},
                      {"TP_UNIDADE", "UN"},
                      {"QT_PRODMERC", "1"},
                      {"VR_ICMS_TOTAL_RESTITUIR", "1"},
                      {"VR_FEM", i == 3 ? QStringLiteral("-1") : QString()}});
    }
    ConsultaNcmMapa ncm;
    ncm.adiciona("22021000", "Águas minerais");
    ContextoValidacaoEstoque ctx;
    ctx.regimeFinaModaValidas = kValidas;
    ctx.ncm = &ncm;
    ctx.agora = QDateTime(QDate(2024, 1, 31), QTime(17, 45, 2));
    ctx.versao = QStringLiteral("3.0.1.6");

    QStringList slErros = {"linha de uma validação anterior"};
    const ResultadoValidacaoEstoque r = ValidaItensEstoque(a.amb, a.estoque(), ctx, slErros);
    EXPECT_EQ(r.itens, 12);
    EXPECT_EQ(r.itensComErro, 2);
    ASSERT_EQ(slErros.size(), 4);
    EXPECT_EQ(slErros.at(0), "ID 1 - 0012345678901 - 1200 - EMPRESA DE TESTE - Validação processada em: "
                             "31/01/2024 17:45:02 - Versão: 3.0.1.6");
    EXPECT_EQ(slErros.at(1), QString(220, '-'));
    EXPECT_EQ(slErros.at(2), "- Registro: 3" + QString(8, ' ') + "(-1) <Vr.FEM> com valor negativo!");
    EXPECT_EQ(slErros.at(3),
              "- Registro: 12" + QString(6, ' ') + "Cód.NCM (99999999) não localizado na lista de códigos NCM atual!");

    // What the rules changed is posted: the description from the NCM table,
    // empty numbers as 0.
    EXPECT_FALSE(a.estoque().emEdicao());
    EXPECT_EQ(a.valor(0, "DS_PRODMERC"), "Águas minerais");
    EXPECT_EQ(a.valor(0, "VR_FEM"), "0");
    EXPECT_TRUE(a.estoque().eventosAtivos());

    // Structural titles show the field names.
    a.amb.estado.tituloDescritivo = false;
    ValidaItensEstoque(a.amb, a.estoque(), ctx, slErros);
    EXPECT_EQ(slErros.at(3), "- Registro: 12" + QString(6, ' ') + "CD_NCM (99999999) não localizado na lista de códigos NCM atual!");
}

TEST(ValidacaoEstoque, RegimeEFinalidadeInvalidosDaoAsQuatroLinhasPorItem)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    a.amb.empresa.FL_REGIME = QStringLiteral("9");
    a.acrescenta({{"CD_SPED", "A"}, {"TP_UNIDADE", "UN"}});
    ContextoValidacaoEstoque ctx;
    ctx.regimeFinaModaValidas = kValidas;
    QStringList slErros;
    ValidaItensEstoque(a.amb, a.estoque(), ctx, slErros);
    EXPECT_EQ(slErros.mid(2), (QStringList{"Rever os parâmetros cadastrais da empresa neste aplicativo, "
                                           "especialmente quanto aos itens:",
                                           "Regime de apuração", "Finalidade", "Modalidade"}));
}

TEST(ValidacaoEstoque, CancelamentoConfirmadoInterrompe)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    for (int i = 0; i < 3; ++i)
        a.acrescenta({{"CD_SPED", "A"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", "1"}});
    a.interacao.cancela();
    a.interacao.enfileiraResposta(Botao::Sim);
    ContextoValidacaoEstoque ctx;
    ctx.regimeFinaModaValidas = kValidas;
    QStringList slErros;
    const ResultadoValidacaoEstoque r = ValidaItensEstoque(a.amb, a.estoque(), ctx, slErros);
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(r.itens, 0);
    EXPECT_EQ(a.interacao.perguntas(), QStringList{"Confirma cancelamento?"});
}

TEST(ValidacaoEstoque, Modo1SobreORegistroEmEdicao)
{
    AmbienteEstoqueTeste a(QStringLiteral("13"));
    ConsultaNcmMapa ncm;
    ncm.adiciona("22021000", "Águas minerais");
    ContextoValidacaoEstoque ctx;
    ctx.regimeFinaModaValidas = kValidas;
    ctx.ncm = &ncm;
    Tabela &t = a.estoque();
    ASSERT_TRUE(t.acrescenta());
    t.defineTexto("CD_SPED", "A");
    t.defineTexto("CD_NCM", "22021000");
    t.defineTexto("TP_UNIDADE", "UN");
    t.defineTexto("QT_PRODMERC", "2");
    t.defineTexto("VR_BC_ST", "10");
    t.defineTexto("PC_AUMENTO_CARGA_TRIB", "7");
    t.defineTexto("VR_ICMS_ST", "0,5");
    PainelDicaMemoria dica;
    EXPECT_EQ(ValidaItemEstoqueModo1(a.amb, t, ctx, &dica),
              QStringList{"Vr.ICMS-ST(0,50) inferior ao resultado do cálculo: (QT_PRODMERC x VR_BC_ST) x "
                          "(PC_AUMENTO_CARGA_TRIB/100): 1,40"});
    EXPECT_EQ(t.texto("DS_PRODMERC"), "Águas minerais") << "taken from the NCM table into the edit buffer";
    t.defineTexto("VR_ICMS_ST", "1"); // the integer part of the minimum is what counts
    EXPECT_TRUE(ValidaItemEstoqueModo1(a.amb, t, ctx, &dica).isEmpty());
    EXPECT_TRUE(t.posta());
}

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

// A run over the stock table (field names looked up once, values read by
// position) reports and changes what checking each item on its own does.
TEST(ValidacaoEstoque, PassagemPelaTabelaIgualAVerificarItemAItem)
{
    AmbienteEstoqueTeste a(QStringLiteral("11"));
    using Itens = QList<QList<QPair<QString, QString>>>;
    const Itens itens = {
        {{"CD_SPED", "A"}, {"CD_NCM", "22021000"}, {"TP_UNIDADE", "UN"}, {"TP_VALOR", "1"}, {"QT_PRODMERC", "3"},
         {"VR_UNITARIO_PMPF", "10,999"}, {"ALQ_ICMS_ST", "18"}, {"VR_BC_ST", "32"}, {"VR_ICMS_ST", "5"}},
        {{"CD_SPED", "B"}, {"CD_NCM", "22021000"}, {"DS_PRODMERC", "Água"}, {"TP_UNIDADE", "UN"}, {"TP_VALOR", "2"},
         {"QT_PRODMERC", "2"}, {"VR_UNITARIO_PMPF", "4,5"}, {"ALQ_ICMS_ST", "18"}, {"PC_MVA", "10"},
         {"VR_BC_ST", "9"}, {"VR_ICMS_ST", "1"}},
        {{"CD_SPED", "C"}, {"CD_NCM", "99999999"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", "-1"}},
        {{"CD_SPED", ""}, {"CD_NCM", "22021000"}, {"CD_EAN13", "78A"}, {"TP_UNIDADE", ""}},
        {{"CD_SPED", "E"}, {"CD_NCM", "22021000"}, {"TP_UNIDADE", "KG"}, {"TP_VALOR", "1"}, {"QT_PRODMERC", "1"},
         {"VR_UNITARIO_PMPF", "1"}, {"ALQ_ICMS_ST", "0,5"}, {"PC_MVA", "3"}, {"VR_BC_ST", "-2"}},
    };
    for (int i = 0; i < itens.size(); ++i)
        a.acrescenta(QList<QPair<QString, QString>>{{"NR_REGISTRO", QString::number(i + 1)}} + itens.at(i));
    ConsultaNcmMapa ncm;
    ncm.adiciona("22021000", "Águas\tminerais");
    ConsultaFemLista fem;
    fem.adiciona({"22021000", "Sim", 35.0});
    ContextoValidacaoEstoque ctx;
    ctx.regimeFinaModaValidas = kValidas;
    ctx.ncm = &ncm;
    ctx.fem = &fem;

    // Each item alone, in a record of the same fields.
    Tabela &t = a.estoque();
    const CamposDaFinalidadeTabela campos(t, true);
    ContextoRegrasItem regras;
    regras.regime = a.amb.empresa.FL_REGIME;
    regras.finaModa = a.amb.empresa.FinaModa;
    regras.regimeFinaModaValidas = ctx.regimeFinaModaValidas;
    regras.campos = &campos;
    regras.ncm = &ncm;
    regras.fem = &fem;
    const QVector<InfoCampo> layout = RegistroItemTabela(t).campos();
    QStringList esperado;
    QList<QStringList> valoresDepois;
    for (int l = 0; l < t.quantidade(); ++l) {
        RegistroItemMapa r(layout, l + 1);
        for (int c = 0; c < layout.size(); ++c) {
            const QString texto = t.registro(l).texto(c);
            if (layout.at(c).numerico())
                r.defineNumero(layout.at(c).nome, texto);
            else if (!texto.isEmpty())
                r.gravaTexto(layout.at(c).nome, texto);
        }
        RetornaErrosDoRegistroAtualDoEstoque(2, r, regras, esperado);
        QStringList v;
        for (const InfoCampo &c : layout)
            v << (r.vazio(c.nome) ? QString() : r.texto(c.nome));
        valoresDepois << v;
    }
    ASSERT_GE(esperado.size(), 6);

    QStringList slErros;
    ValidaItensEstoque(a.amb, t, ctx, slErros);
    EXPECT_EQ(slErros.mid(2), esperado);
    for (int l = 0; l < t.quantidade(); ++l) {
        QStringList v;
        for (int c = 0; c < layout.size(); ++c)
            v << t.registro(l).texto(c);
        EXPECT_EQ(v, valoresDepois.at(l)) << "item " << l + 1;
    }
}

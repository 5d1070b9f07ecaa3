/*
 * Checks how the stock table's fields are shown for each purpose code.
 * RetornaCamposVisiveisEstoque chooses the visible fields, titles and hint rows, and
 * RetornaCamposVisiveisEstoqueViaNodo chooses them from an XML record. Alignment follows field
 * type, and the choice of descriptive or structural titles is kept in the configuration. The
 * helpers list visible field names in table order, so each case compares a single string.
 */
#include "ambiente_estoque_teste.h"

#include "gtest_qt.h"

#include <QDomDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Names of the visible fields, in the table's column order.
QStringList visiveis(const Tabela &t)
{
    QStringList r;
    for (const Campo &c : t.campos())
        if (c.visivel)
            r << c.nome;
    return r;
}

// The six fields visible under every purpose. The trailing space lets each case append its own
// fields.
QString base() { return QStringLiteral("NR_REGISTRO CD_SPED CD_NCM CD_EAN13 DS_PRODMERC TP_UNIDADE "); }

struct CasoFinalidade
{
    const char *codigo;
    // Expected visible count: the six base fields plus the purpose's own.
    int quantidade;
    QString campos; // in table order
};

} // namespace

TEST(VisibilidadeCampos, CadaFinalidadeMostraSeusCamposNaOrdemDaTabela)
{
    const CasoFinalidade casos[] = {
        {"11", 14, base() + "TP_VALOR QT_PRODMERC VR_UNITARIO_PMPF VR_BC_ST PC_REDUCAO_BC PC_MVA ALQ_ICMS_ST VR_ICMS_ST"},
        {"12", 10, base() + "QT_PRODMERC VR_BC_FEM ALQ_FEM VR_FEM"},
        {"13", 10, base() + "QT_PRODMERC VR_BC_ST PC_AUMENTO_CARGA_TRIB VR_ICMS_ST"},
        {"14", 17,
         base() + "TP_VALOR QT_PRODMERC VR_UNITARIO_PMPF VR_BC_ST VR_BC_ICMS_OP PC_REDUCAO_BC PC_MVA ALQ_ICMS_ST "
                  "ALQ_MEDIA_ICMS_OP VR_ICMS_ST VR_ICMS_OP"},
        {"20", 9, base() + "QT_PRODMERC VR_FEM VR_ICMS_TOTAL_RESTITUIR"},
        {"30", 13,
         base() + "QT_PRODMERC VR_UNITARIO VR_BC_ICMS PC_PROP ALQ_MEDIA_PONDERADA VR_ICMS_INTEGRAL VR_ICMS_ESTORNAR"},
        {"41", 10, base() + "QT_PROD_FGP VR_ICMS_FGP_OPC VR_ICMS_FGP_STR VR_FEM_FGP_REST"},
        {"42", 10, base() + "QT_PROD_FGP VR_ICMS_FGP_OPC VR_ICMS_FGP_STR VR_FEM_FGP_REST"},
        {"43", 10, base() + "QT_PROD_FGP VR_ICMS_FGP_OPC VR_ICMS_FGP_STR VR_FEM_FGP_REST"},
        {"50", 12,
         base() + "QT_PROD_ST_COMP QT_PROD_ST_REST VR_ICMS_ST_COMP VR_FEM_ST_COMP VR_ICMS_ST_REST VR_FEM_ST_REST"},
    };
    AmbienteEstoqueTeste a;
    // Cases run in sequence on one table, so each purpose must also hide the fields the previous
    // one showed. For purpose 11 the count is 6 base fields + 8 = 14. It must equal both
    // QuantidadeVisivelEsperada and the value stored in the environment state.
    for (const CasoFinalidade &c : casos) {
        SCOPED_TRACE(c.codigo);
        const int n = RetornaCamposVisiveisEstoque(a.amb, a.estoque(), c.codigo, true);
        EXPECT_EQ(n, c.quantidade);
        EXPECT_EQ(QuantidadeVisivelEsperada(c.codigo), c.quantidade);
        EXPECT_EQ(a.amb.estado.QuantidadeVisivelEsperadaParaFinalidade, c.quantidade);
        EXPECT_EQ(visiveis(a.estoque()).join(' '), c.campos);
        // TP_VALOR is visible exactly when IndicadorTipoVisivel says so for the code. In the
        // expected lists above, that is only purposes 11 and 14.
        EXPECT_EQ(a.estoque().campo(a.estoque().indiceCampo("TP_VALOR")).visivel, IndicadorTipoVisivel(c.codigo));
    }
    // No purpose in the list produces a message.
    EXPECT_TRUE(a.interacao.mensagens().isEmpty());
}

TEST(VisibilidadeCampos, CodigoDesconhecidoNaoMudaNadaEAvisaSoComParametrosIncompletos)
{
    // The table starts set for purpose 14, with 17 visible fields.
    AmbienteEstoqueTeste a(QStringLiteral("14"));
    const QStringList antes = visiveis(a.estoque());

    a.amb.empresa.parametrosIncompletos = false;
    // With complete parameters, an unknown code returns 0 and shows no message.
    EXPECT_EQ(RetornaCamposVisiveisEstoque(a.amb, a.estoque(), "10", true), 0);
    EXPECT_TRUE(a.interacao.mensagens().isEmpty());

    a.amb.empresa.parametrosIncompletos = true;
    // With incomplete parameters, an unknown code returns -1. The call with false shows nothing.
    // The call with true shows one message naming the expected 17 and the returned -1.
    EXPECT_EQ(RetornaCamposVisiveisEstoque(a.amb, a.estoque(), "1", false), -1);
    EXPECT_TRUE(a.interacao.mensagens().isEmpty());
    EXPECT_EQ(RetornaCamposVisiveisEstoque(a.amb, a.estoque(), "", true), -1);
    ASSERT_EQ(a.interacao.mensagens().size(), 1);
    EXPECT_EQ(a.interacao.mensagens().first(),
              "Quantidade de campos esperada para a Finalidade selecionada (17) não corresponde à quantidade "
              "retornada para os parâmetros atuais (-1)!\n\nAcesse a guia de Cadastro/Manutenção da empresa "
              "selecionada e complemente os parâmetros de acordo com a finalidade");
    // Neither call changed the visible fields or the stored expected count of 17.
    EXPECT_EQ(visiveis(a.estoque()), antes);
    EXPECT_EQ(a.amb.estado.QuantidadeVisivelEsperadaParaFinalidade, 17);
}

TEST(VisibilidadeCampos, TituloDeVrBcStSegueAFinalidadeEOsDemaisOsDoModelo)
{
    // Under purpose 13, VR_BC_ST gets the unit title. Purposes 11 and 14 give the plain title, and
    // other fields keep their model titles.
    AmbienteEstoqueTeste a(QStringLiteral("13"));
    const Tabela &t = a.estoque();
    auto titulo = [&](const char *campo) { return t.campo(t.indiceCampo(campo)).rotulo; };
    EXPECT_EQ(titulo("VR_BC_ST"), "Vr.BC_ST-Unit");
    EXPECT_EQ(titulo("CD_SPED"), "Cód.SPED");
    EXPECT_EQ(titulo("VR_ICMS_ST"), "Vr.ICMS-ST");
    RetornaCamposVisiveisEstoque(a.amb, a.estoque(), "11", false);
    EXPECT_EQ(titulo("VR_BC_ST"), "Vr.BC_ST");
    RetornaCamposVisiveisEstoque(a.amb, a.estoque(), "14", false);
    EXPECT_EQ(titulo("VR_BC_ST"), "Vr.BC_ST");
}

TEST(VisibilidadeCampos, DicasEntramUmaVezPorCampoEFinalidade)
{
    AmbienteEstoqueTeste a(QStringLiteral("12"));
    RetornaCamposVisiveisEstoque(a.amb, a.estoque(), "20", false);
    RetornaCamposVisiveisEstoque(a.amb, a.estoque(), "12", false); // again: no duplicates
    const Tabela &h = a.dm.cdsHints;
    // Ten hint rows for purpose 12 and nine for purpose 20, one per visible field, matching the
    // visible counts in the first test. Repeating purpose 12 adds no rows.
    EXPECT_EQ(h.quantidadeTotal(), 10 + 9);

    auto dica = [&](const char *campo, const char *codigo) {
        // A hint row is keyed by field name and purpose code. A negative row means there is no
        // hint.
        const int linha = h.procura({"NM_CAMPO", "CD_FINAMODA"}, {QString(campo), QString(codigo)});
        return linha < 0 ? QStringLiteral("<nenhuma>") : h.registro(linha).texto("DS_HINT");
    };
    EXPECT_EQ(dica("VR_FEM", "12"), "Valor do FEM");
    EXPECT_EQ(dica("VR_FEM", "20"), "Valor do FEM total a restituir");
    EXPECT_EQ(dica("QT_PRODMERC", "20"), "Quantidade do produto - Formato com 4 casas decimais \"0,0000\"");
    EXPECT_EQ(dica("TP_UNIDADE", "12"),
              "Unidade de inventário do produto (Ex: unidade, caixa(especificar), cento, dúzia, peça, quilo, "
              "tonelada, milheiro, etc)");
    // ALQ_FEM is not shown under purpose 20, so it has no hint there.
    EXPECT_EQ(dica("ALQ_FEM", "20"), "<nenhuma>");

    // Further purposes add their own rows to the same hints table.
    RetornaCamposVisiveisEstoque(a.amb, a.estoque(), "13", false);
    EXPECT_EQ(dica("VR_BC_ST", "13"), "Base de cálculo da ST unitária apurado");
    RetornaCamposVisiveisEstoque(a.amb, a.estoque(), "11", false);
    EXPECT_EQ(dica("ALQ_ICMS_ST", "11"), "Alíquota interna");
    EXPECT_EQ(dica("PC_MVA", "11"), "Percentual da Margem de Valor Agregado – MVA (%)");
}

TEST(VisibilidadeCampos, AlinhamentoPorTipoDosCamposVisiveis)
{
    AmbienteEstoqueTeste a(QStringLiteral("11"));
    const Tabela &t = a.estoque();
    // Numeric fields align right. Text fields, such as the code CD_NCM, align left.
    EXPECT_EQ(t.campo(t.indiceCampo("NR_REGISTRO")).alinhamento, Alinhamento::Direita);
    EXPECT_EQ(t.campo(t.indiceCampo("CD_NCM")).alinhamento, Alinhamento::Esquerda);
    EXPECT_EQ(t.campo(t.indiceCampo("VR_BC_ST")).alinhamento, Alinhamento::Direita);
}

TEST(VisibilidadeCampos, ViaNodoMostraOsCamposQueODocumentoTraz)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral("<registro><nr_registro>1</nr_registro><cd_sped>A</cd_sped>"
                                              "<qt_prodmerc>1</qt_prodmerc><VR_FEM>2</VR_FEM>"
                                              "<campo_estranho>x</campo_estranho></registro>")));
    // Element names match fields regardless of case (nr_registro, VR_FEM), and unknown elements
    // such as campo_estranho are ignored. The six base fields are visible and counted even without
    // an element, giving 6 + 2 = 8.
    AmbienteEstoqueTeste a(QStringLiteral("11"));
    const int n = RetornaCamposVisiveisEstoqueViaNodo(a.estoque(), doc.documentElement());
    EXPECT_EQ(visiveis(a.estoque()).join(' '), base() + "QT_PRODMERC VR_FEM");
    EXPECT_EQ(n, 8);
}

TEST(VisibilidadeCampos, TitulosDescritivosOuEstruturaisSaoGuardadosNaConfiguracao)
{
    AmbienteEstoqueTeste a(QStringLiteral("13"));
    // Both objects read the same table and differ only in titles. Visibility follows the purpose
    // the table was set for (13).
    const CamposDaFinalidadeTabela descritivos(a.estoque(), true);
    const CamposDaFinalidadeTabela estruturais(a.estoque(), false);
    EXPECT_EQ(descritivos.titulo("VR_BC_ST"), "Vr.BC_ST-Unit");
    EXPECT_EQ(estruturais.titulo("VR_BC_ST"), "VR_BC_ST");
    EXPECT_TRUE(descritivos.visivel("PC_AUMENTO_CARGA_TRIB"));
    EXPECT_FALSE(descritivos.visivel("PC_MVA"));

    // ExibeLabelDadosEstoque updates the environment state and stores the choice, which a fresh
    // ConfigIni reads back.
    ASSERT_TRUE(ExibeLabelDadosEstoque(a.amb, false));
    EXPECT_FALSE(a.amb.estado.tituloDescritivo);
    EXPECT_FALSE(ConfigIni(a.pastas).DescTitulo());
    ASSERT_TRUE(ExibeLabelDadosEstoque(a.amb, true));
    EXPECT_TRUE(ConfigIni(a.pastas).DescTitulo());
    // TituloCampoEstoque picks the label or the field name by its flag alone.
    EXPECT_EQ(TituloCampoEstoque(a.estoque().campo(a.estoque().indiceCampo("CD_NCM")), true), "Cód.NCM");
    EXPECT_EQ(TituloCampoEstoque(a.estoque().campo(a.estoque().indiceCampo("CD_NCM")), false), "CD_NCM");
}

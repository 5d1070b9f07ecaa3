/*
 * Checks the help texts for the stock fields. TextoAjudaCampo returns text by field name, purpose
 * code and chosen indicator, and gives an empty string where a pair has no help. RetornaAjudaCampo
 * works on a stock environment and a hint panel. It returns the same help or a reminder to pick an
 * indicator, writes the field's short hint into the panel, and sets the red-font flag in the
 * environment's state. The red-font flag alternates with the reminder's form from one call to the
 * next.
 */
#include "ambiente_estoque_teste.h"

#include "gtest_qt.h"
#include "stock/ajuda_campos.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// The reminder in its two forms: in the tests the starred form comes with the red-font flag set,
// and the blank-padded form with it cleared.
const QString kEstrelas = QStringLiteral("***** Selecione um item da caixa <Indicador do Tipo> *****");
const QString kBrancos = QStringLiteral("    Selecione um item da caixa <Indicador do Tipo>    ");

} // namespace

TEST(AjudaCampos, TextosFixosValemParaQualquerFinalidade)
{
    // Three purpose codes from different groups, so a fixed text that varied by purpose would fail
    // here.
    for (const char *codigo : {"11", "20", "50"}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(TextoAjudaCampo("CD_SPED", codigo, IndicadorTipo::Nenhum),
                  "Código SPED: Informar com o mesmo código do produto constante no registro 0200 do arquivo SPED ou "
                  "do registro 75 do SINTEGRA do período correspondente à data do estoque declarado.");
        EXPECT_EQ(TextoAjudaCampo("TP_UNIDADE", codigo, IndicadorTipo::Nenhum),
                  "Tipo de unidade: (Cento, dúzia, quilo, unidade, milheiro, toneladas, etc)");
        EXPECT_EQ(TextoAjudaCampo("CD_EAN13", codigo, IndicadorTipo::Nenhum),
                  "EAN-13: European Article Number (ou Número Europeu do Artigo - Código de Barras");
        const QString ncm = TextoAjudaCampo("CD_NCM", codigo, IndicadorTipo::Nenhum);
        EXPECT_TRUE(ncm.startsWith("Código da Nomenclatura Comum do Mercosul.")) << ncm.toStdString();
        // Only the opening sentence, the paragraph count and two phrases are pinned, so the rest
        // of the NCM text can change without failing this test.
        EXPECT_EQ(ncm.count("\n\n"), 3) << "four paragraphs";
        EXPECT_TRUE(ncm.contains("binóculo"));
        EXPECT_TRUE(ncm.contains("duplo clique"));
    }
}

TEST(AjudaCampos, TextoPorCampoEFinalidade)
{
    struct Caso
    {
        const char *campo;
        const char *codigo;
        // Each case checks only the start and end of the text, so wording in between is free to
        // change. For example, QT_PRODMERC has help under purpose 20 but none under 41, and
        // VR_UNITARIO has help under 30 but none under 11.
        const char *inicio; // nullptr: no help for the pair
        const char *fim;
    };
    const Caso casos[] = {
        {"QT_PRODMERC", "20",
         "Informar a quantidade do produto de acordo com sua unidade, admitindo fracionamento com até 4 casas "
         "decimais, quando for o caso",
         "quando for o caso"},
        {"QT_PRODMERC", "41", nullptr, nullptr},
        {"VR_UNITARIO", "30", "Informar o valor unitário do estoque, utilizando como critério", "Média Ponderada móvel."},
        {"VR_UNITARIO", "11", nullptr, nullptr},
        {"PC_AUMENTO_CARGA_TRIB", "13", "Informar o percentual relativo ao aumento de carga tributária.\n", "0,07)"},
        {"ALQ_ICMS_ST", "14", "Informar a alíquota interna estabelecida para a mercadoria", "e não 0,18)"},
        {"PC_REDUCAO_BC", "11",
         "Informar o percentual de redução de base de cálculo previsto na legislação aplicável ao contribuinte.",
         "61,11 e não 0,6111"},
        {"PC_MVA", "14",
         "Informar o referido montante do percentual de MVA estabelecido para a mercadoria\nUse o formato percentual "
         "(ex: 10, 15, 30, 40) e não os índices (ex: 0,1  0,15  0,3  0,4)\nNão preencher quando o <Indicador do "
         "Tipo> for igual a PMPF",
         "for igual a PMPF"},
        {"ALQ_FEM", "12", "Informar a alíquota do FEM estabelecida para a mercadoria", "0,02)"},
        {"PC_PROP", "30", "Mercadoria: em se tratando de mercadorias adquiridas para comercialização", "(100%)."},
        {"VR_BC_ICMS_OP", "14", "Informe a Base de Cálculo do ICMS relativa às operações próprias",
         "operações próprias"},
        {"ALQ_MEDIA_ICMS_OP", "14",
         "Informe a Alíquota Média relativa às operações próprias\n\nUse o formato percentual (ex: 7, 12, 18) e não "
         "os índices (ex: 0,07  0,12  0,18)",
         "0,18)"},
        {"VR_ICMS_OP", "14", "Informe o valor do ICMS apurado relativamente à operação própria", "operação própria"},
        {"VR_BC_ICMS", "30", "Informar o valor da base de cálculo do ICMS total lançado no registro de entrada",
         "QT_PRODMERC x VR_UNITARIO."},
        {"VR_ICMS_INTEGRAL", "30", "Informar o valor Integral do ICMS Total lançado no registro de entrada",
         "(QT_PRODMERC x VR_UNITARIO) x (ALQ_MEDIA_PONDERADA/100)"},
        {"VR_ICMS_ESTORNAR", "30", "Informar o valor total do ICMS apropriado",
         "(QT_PRODMERC x VR_UNITARIO) x (ALQ_MEDIA_POND/100) x (Proporcionalidade/100)"},
        {"VR_ICMS_TOTAL_RESTITUIR", "20", "Informar o resultado da soma do ICMS-OP e do ICMS-ST",
         "nos termos do disposto no no artigo 23 da Resolução 4855/2015"},
        {"VR_ICMS_ST", "11", "Informar o valor do ICMS conforme o <Indicador do Tipo> selecionado: PMPF ou MVA\n",
         "VR_BC_ST x (ALQ_ICMS_ST/100)"},
        {"VR_ICMS_ST", "13", "Informar o valor do ICMS-ST devido em decorrência do aumento da carga tributária",
         "(QT_PRODMERC x VR_BC_ST) x (PC_AUMENTO_CARGA_TRIB/100)"},
        {"VR_FEM", "12", "Informar o valor do FEM apurado para a mercadoria", "(QT_PRODMERC x VR_BC_FEM x (ALQ_FEM/100)"},
        {"VR_FEM", "20", "Informar o valor do FEM a restituir, quando for o caso", "quando for o caso"},
        {"VR_BC_ST", "14",
         "Informar a base de cálculo do VR_ICMS-ST de acordo com o <Indicador do Tipo> selecionado: PMPF ou MVA",
         "(1-(PC_REDUCAO_BC/100))"},
        {"VR_BC_ST", "13", "Sendo mercadoria perfeitamente identificável:", "aquisições da mercadoria."},
        {"VR_BC_FEM", "12", "Sendo mercadoria perfeitamente identificável:", "aquisições da mercadoria."},
        {"QT_PROD_FGP", "42", "Preenchimento: Quantidade\n\n", "não tributada)."},
        {"QT_PROD_ST_COMP", "50", "Preenchimento: Quantidade referente às compensações ST\n\n", "do imposto."},
        {"QT_PROD_ST_REST", "50", "Preenchimento: Quantidade referente às restitituições\n\n", "do imposto."},
        {"VR_ICMS_FGP_OPC", "43", "Preenchimento: Valor ICMS - Operações Próprias\n\n", "do contribuinte."},
        {"VR_ICMS_FGP_STR", "41", "Preenchimento: Valor ICMS - ST\n\n", "a este campo."},
        {"VR_FEM_FGP_REST", "41", "Preenchimento: Valor FEM a restituir\n\n", "sobre a mercadoria."},
        {"VR_ICMS_ST_COMP", "50", "Preenchimento: Valor do ICMS a Complementar\n\n", "quando positiva."},
        {"VR_FEM_ST_COMP", "50", "Preenchimento: Valor FEM a Complementar\n\n", "houver incidência."},
        {"VR_ICMS_ST_REST", "50", "Preenchimento: Valor do ICMS-Restituir\n\n", "efetivamente retido."},
        {"VR_FEM_ST_REST", "50", "Preenchimento: Valor FEM a Restituir\n\n", "houver incidência."},
        {"VR_FEM_ST_REST", "12", nullptr, nullptr},
        {"NR_REGISTRO", "11", nullptr, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.codigo);
        // Every row asks with PMPF, so a field whose text follows the indicator is checked here
        // only in its PMPF form.
        const QString texto = TextoAjudaCampo(c.campo, c.codigo, IndicadorTipo::PMPF);
        // A pair without help must give an empty QString, not a placeholder, and the prefix checks
        // are skipped.
        if (!c.inicio) {
            EXPECT_EQ(texto, QString());
            continue;
        }
        // The expected fragments are decoded as UTF-8 so the accented characters compare equal to
        // the returned QString.
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.inicio))) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QString::fromUtf8(c.fim))) << texto.toStdString();
    }
    // The help for field 41's ST value refers to two numbered fields of another form, and both
    // references must be present.
    EXPECT_TRUE(TextoAjudaCampo("VR_ICMS_FGP_STR", "41", IndicadorTipo::PMPF).contains("Campo 8"));
    EXPECT_TRUE(TextoAjudaCampo("VR_ICMS_FGP_STR", "41", IndicadorTipo::PMPF).contains("Campo 9"));
    // The two citations differ in form. This one uses straight double quotes and "4855", while the
    // one for VR_BC_FEM uses typographic single quotes and "4.855", so each field keeps its own
    // wording.
    EXPECT_TRUE(TextoAjudaCampo("VR_BC_ST", "13", IndicadorTipo::PMPF)
                    .contains("(Art.5º, I, \"b\" da Resolução 4855/2015)"));
    EXPECT_TRUE(TextoAjudaCampo("VR_BC_FEM", "12", IndicadorTipo::PMPF)
                    .contains("(art. 5º, I, ‘b’ da Resolução 4.855/2015)"));
}

// The same field has three texts, chosen by the indicator alone. PMPF gives the PMPF citation and
// MVA gives the average-acquisition-price text, under purpose 11 or 14. With no indicator the text
// asks the user to pick one.
TEST(AjudaCampos, ValorUnitarioSegueOIndicadorEscolhido)
{
    EXPECT_EQ(TextoAjudaCampo("VR_UNITARIO_PMPF", "11", IndicadorTipo::PMPF),
              "Informar com o valor do PMPF correspondente (Art.4º, II, 'a' da Resolução 4.855/2015)");
    const QString mva = TextoAjudaCampo("VR_UNITARIO_PMPF", "14", IndicadorTipo::MVA);
    EXPECT_TRUE(mva.startsWith("Informar o preço médio ponderado de aquisição apurado com fundamento nos documentos "
                               "fiscais"));
    EXPECT_TRUE(mva.endsWith("(Art.4º, II 'c' da Resolução 4.855/2015)"));
    EXPECT_EQ(TextoAjudaCampo("VR_UNITARIO_PMPF", "11", IndicadorTipo::Nenhum),
              "Selecione uma das opções da caixa <Indicador do Tipo>");
}

// With no indicator chosen under purpose 11, every field whose help follows the indicator gets the
// reminder instead. The hint panel still receives the field's own short hint.
TEST(AjudaCampos, SemIndicadorOLembretePiscaEntreVermelhoEAzul)
{
    AmbienteEstoqueTeste a(QStringLiteral("11"));
    PainelDicaMemoria dica;
    // Three reminders in a row go stars (red), blanks (not red), stars. The form follows the call
    // order on this environment, not the field asked for.
    EXPECT_EQ(RetornaAjudaCampo(a.amb, "QT_PRODMERC", "11", IndicadorTipo::Nenhum, &dica), kEstrelas);
    EXPECT_TRUE(a.amb.estado.fonteAjudaVermelha);
    EXPECT_EQ(dica.dica, "Quantidade do produto - Formato com 4 casas decimais \"0,0000\"");
    EXPECT_EQ(RetornaAjudaCampo(a.amb, "PC_MVA", "11", IndicadorTipo::Nenhum, &dica), kBrancos);
    EXPECT_FALSE(a.amb.estado.fonteAjudaVermelha);
    EXPECT_EQ(dica.dica, "Percentual da Margem de Valor Agregado – MVA (%)");
    EXPECT_EQ(RetornaAjudaCampo(a.amb, "VR_BC_ST", "11", IndicadorTipo::Nenhum, &dica), kEstrelas);

    // Fixed texts are not replaced by the reminder, and make the font blue.
    EXPECT_TRUE(RetornaAjudaCampo(a.amb, "CD_SPED", "11", IndicadorTipo::Nenhum, &dica).startsWith("Código SPED"));
    EXPECT_FALSE(a.amb.estado.fonteAjudaVermelha);

    // Choosing an indicator brings the field help back.
    EXPECT_EQ(RetornaAjudaCampo(a.amb, "VR_UNITARIO_PMPF", "11", IndicadorTipo::PMPF, &dica),
              TextoAjudaCampo("VR_UNITARIO_PMPF", "11", IndicadorTipo::PMPF));
    EXPECT_FALSE(a.amb.estado.fonteAjudaVermelha);
    EXPECT_EQ(dica.dica, "Valor unitário ou PMPF");
}

// Under purpose 20 a call with no indicator returns the field's own help directly, with no
// reminder and no red font. The panel's earlier text is replaced.
TEST(AjudaCampos, SemIndicadorNaTelaNaoHaLembreteEAFaixaSeLimpa)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    PainelDicaMemoria dica;
    dica.dica = "anterior";
    EXPECT_EQ(RetornaAjudaCampo(a.amb, "VR_FEM", "20", IndicadorTipo::Nenhum, &dica),
              "Informar o valor do FEM a restituir, quando for o caso");
    EXPECT_EQ(dica.dica, "Valor do FEM total a restituir");
    // A field with no help for the purpose empties the panel instead of leaving the previous
    // field's hint on screen.
    EXPECT_EQ(RetornaAjudaCampo(a.amb, "ALQ_FEM", "20", IndicadorTipo::Nenhum, &dica), QString());
    EXPECT_EQ(dica.dica, QString());
    EXPECT_FALSE(a.amb.estado.fonteAjudaVermelha);
}

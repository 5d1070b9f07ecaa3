/*
 * Checks the small building blocks that the item rules rest on. TotalizaRegistroDataSet adds item
 * records field by field into a totals record. ConsultaFemLista finds a margin by code prefix, and
 * ConsultaNcmMapa finds a description by exact code regardless of case. RegistroItemMapa reads and
 * writes fields by name. Each test builds its own objects, so no state passes between tests.
 */
#include "ambiente_regras.h"
#include "gtest_qt.h"
#include "stock/regras_item.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

// Ten records are added. Ten quantities of 10,999 must sum to exactly 109.99 and ten values of 0,1
// to exactly 1.0, so totals are not plain double sums. The alternating −0,29 and 0,29 must cancel
// to 0. Rate and percentage fields (ALQ_, PC_) and text fields stay empty in the totals.
TEST(TotalizaRegistroDataSet, SomaExataSemAliquotasNemPercentuais)
{
    RegistroItemMapa totais;
    for (int i = 1; i <= 10; ++i) {
        RegistroItemMapa reg = item({{"QT_PRODMERC", "10,999"},
                                     {"VR_FEM", "0,1"},
                                     {"ALQ_FEM", "2"},
                                     {"PC_MVA", "40"},
                                     {"VR_ICMS_ST", i % 2 ? "-0,29" : "0,29"}},
                                    i);
        // Numbers the records 1 to 10, so their total is 1 + 2 + … + 10 = 55.
        reg.gravaValor("NR_REGISTRO", i);
        TotalizaRegistroDataSet(reg, totais);
    }
    EXPECT_EQ(totais.valor("VR_FEM"), 1.0);          // ten times 0,1 in binary is 0.9999999999999999
    EXPECT_EQ(totais.valor("QT_PRODMERC"), 109.99);
    EXPECT_EQ(totais.valor("VR_ICMS_ST"), 0.0);
    EXPECT_EQ(totais.valor("NR_REGISTRO"), 55.0);  // integer fields add as integers
    EXPECT_TRUE(totais.vazio("ALQ_FEM"));
    EXPECT_TRUE(totais.vazio("PC_MVA"));
    EXPECT_TRUE(totais.vazio("CD_SPED"));
    EXPECT_FALSE(totais.vazio("VR_BC_ST"));          // empty item fields add as 0
    EXPECT_EQ(totais.valor("VR_BC_ST"), 0.0);
}

// Only numeric fields that the item really has are totalled. The text VR_FEM is skipped, and
// VR_BC_ST, absent from this record, stays empty. Two calls of 2.5 give 5.0.
TEST(TotalizaRegistroDataSet, SoOsCamposQueOItemTem)
{
    RegistroItemMapa totais;
    RegistroItemMapa curto({{"QT_PRODMERC", TipoCampoItem::Flutuante, false}, {"VR_FEM", TipoCampoItem::Texto, false}});
    curto.gravaValor("QT_PRODMERC", 2.5);
    curto.gravaTexto("VR_FEM", "9");
    TotalizaRegistroDataSet(curto, totais);
    TotalizaRegistroDataSet(curto, totais);
    EXPECT_EQ(totais.valor("QT_PRODMERC"), 5.0);
    EXPECT_TRUE(totais.vazio("VR_FEM")); // not numeric in the item
    EXPECT_TRUE(totais.vazio("VR_BC_ST"));
}

// Prefixes are tried longest first: 8, 5, 4, then 2 digits of the code. A match needs "Sim" in its
// row, and a row without it lets the search go on to shorter prefixes. Only the first row of a
// prefix is looked at, as the fifth case shows: the later "Sim" row for 1234 is never reached.
TEST(ConsultaFemLista, PrefixosNaOrdem8_5_4_2)
{
    const struct
    {
        const char *nome;
        std::vector<ConsultaFemLista::Linha> linhas;
        const char *codigo;
        bool existe;
        double mva;
    } casos[] = {
        {"cinco dígitos antes de quatro", {{"12345", "Sim", 40}, {"1234", "Sim", 30}}, "12345678", true, 40},
        {"linha sem Sim não encerra", {{"12345", "", 40}, {"1234", "Sim", 30}}, "12345678", true, 30},
        {"oito dígitos primeiro", {{"12", "Sim", 5}, {"12345678", "Sim", 10}}, "12345678", true, 10},
        {"dois dígitos por último", {{"12345678", "Não", 10}, {"12", "Sim", 5}}, "12345678", true, 5},
        {"só a primeira linha de um código conta", {{"1234", "", 1}, {"1234", "Sim", 2}}, "12345678", false, 0},
        {"tabela vazia", {}, "12345678", false, 0},
        {"nenhum prefixo", {{"9999", "Sim", 3}}, "12345678", false, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ConsultaFemLista fem;
        for (const auto &l : c.linhas)
            fem.adiciona(l);
        const MargemFem r = fem.RetornaParametrosFEM(c.codigo);
        EXPECT_EQ(r.existe, c.existe);
        EXPECT_EQ(r.MVA, c.mva);
    }
}

// Lookup is on the whole code and ignores case, so a shorter code does not match. A null
// description pointer is accepted when only existence matters.
TEST(ConsultaNcmMapa, ExataSemDiferencaDeCaixa)
{
    ConsultaNcmMapa ncm;
    EXPECT_TRUE(ncm.vazia());
    ncm.adiciona("ab123456", "Descrição");
    EXPECT_FALSE(ncm.vazia());
    QString d;
    EXPECT_TRUE(ncm.localiza("AB123456", &d));
    EXPECT_EQ(d, "Descrição");
    EXPECT_FALSE(ncm.localiza("AB12345", &d));
    EXPECT_TRUE(ncm.localiza("ab123456", nullptr));
}

// The default record has 38 fields, and unknown names throw ErroCampoInexistente. Numbers take a
// decimal comma: "1.5" is rejected, an empty text clears the field, and decimal() gives the dot
// form. The integer NR_REGISTRO rounds 6.6 to 7. Any write puts the record in edit until post().
TEST(RegistroItemMapa, CamposValoresETextos)
{
    RegistroItemMapa reg;
    EXPECT_EQ(reg.campos().size(), 38);
    EXPECT_TRUE(reg.infoCampo("NR_REGISTRO")->somenteLeitura);
    EXPECT_FALSE(reg.possuiCampo("XX"));
    EXPECT_THROW(reg.valor("XX"), ErroCampoInexistente);
    EXPECT_THROW(reg.gravaTexto("XX", "1"), ErroCampoInexistente);

    EXPECT_TRUE(reg.vazio("VR_FEM"));
    EXPECT_EQ(reg.valor("VR_FEM"), 0.0);
    reg.defineNumero("VR_FEM", "-1234,5");
    EXPECT_EQ(reg.texto("VR_FEM"), "-1234,5");
    EXPECT_EQ(reg.decimal("VR_FEM").textoSimples(), "-1234.5");
    EXPECT_THROW(reg.defineNumero("VR_FEM", "1.5"), std::invalid_argument);
    reg.defineNumero("VR_FEM", "");
    EXPECT_TRUE(reg.vazio("VR_FEM"));

    reg.gravaTexto("QT_PRODMERC", "2,5");
    EXPECT_EQ(reg.valor("QT_PRODMERC"), 2.5);
    reg.gravaValor("NR_REGISTRO", 6.6);
    EXPECT_EQ(reg.valor("NR_REGISTRO"), 7.0);
    reg.gravaTexto("CD_SPED", "");
    EXPECT_TRUE(reg.vazio("CD_SPED"));
    EXPECT_TRUE(reg.emEdicao());
    reg.post();
    EXPECT_FALSE(reg.emEdicao());
}

/*
 * Exercises RetornaErrosDoRegistroAtualDoEstoque, which checks one stock item record against the
 * rules of the code in finaModa, appends readable lines to a shared error list and returns a flag.
 * AmbienteRegras supplies the context (regime, code, NCM and FEM tables, field titles, a hint
 * strip and a notice list), and item() builds a record from field/value pairs. The flag is not
 * simply "no lines": several cases add a line yet return true, and one returns false with none.
 * Besides reporting, the check can change the record: it fills empty visible numbers with zero,
 * copies NCM descriptions, replaces a margin and marks the record as being edited. Mode 1 checks a
 * record being stored; mode 2 prefixes each line with the record's position.
 */
#include "ambiente_regras.h"
#include "gtest_qt.h"
#include "stock/regras_item.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Hint expected when a record of codes 11 to 30 carries no values; N2 is the one for codes 43 and
// 50.
const QString N1 = QStringLiteral("Gravação sem valores declarados - presumidamente como <SEM MOVIMENTO>");
const QString N2 = QStringLiteral("Sem valores declarados");
// Starts with a space because the messages append it straight after the field name, as in "PC_MVA"
// + kNotacao11.
const QString kNotacao11 =
    QStringLiteral(" deve ser informado em notação percentual (ex: 10, 15, 25 e não 0,10  0,15  0,25  etc)");
// Suffix of the code 30 percent-notation messages, joined after "inválida: " or "inválido(a): ".
const QString kNotacao30 = QStringLiteral("use a notação percentual (ex: 10,  15,  25  e não 0,1  0,15  025  etc)");

// One table row: the code to run under, the field values, the exact lines expected, the flag, and
// the hint, empty when none must be shown.
struct Caso
{
    const char *nome;
    const char *finaModa;
    Valores valores;
    QStringList esperado;
    bool retorno;
    QString dica = QString();
};

// Runs one item in mode 1 (an item being stored) and compares everything the
// rules report.
void confere(const Caso &c)
{
    SCOPED_TRACE(c.nome);
    // A fresh environment per case, so hints, notices and any state kept between records do not
    // carry over.
    AmbienteRegras amb(QString::fromUtf8(c.finaModa));
    RegistroItemMapa reg = item(c.valores);
    QStringList erros;
    // Mode 1 with a new empty list, so the comparison sees only this record's lines.
    const bool r = RetornaErrosDoRegistroAtualDoEstoque(1, reg, amb.ctx, erros);
    EXPECT_EQ(erros, c.esperado);
    EXPECT_EQ(r, c.retorno);
    EXPECT_EQ(amb.dica.dica, c.dica);
    // No case run this way may add a notice; notices appear only with an empty NCM table, tested
    // separately.
    EXPECT_TRUE(amb.avisos.isEmpty());
}

// TP_VALOR 1 takes the PMPF path. Minimum base 3 × 10,999 = 32,997, shown as 32,99 (cut, not
// rounded); minimum ICMS 32,997 × 18/100 = 5,93946, shown as 5,93.
const Valores kPmpf = {{"TP_VALOR", "1"}, {"QT_PRODMERC", "3"}, {"VR_UNITARIO_PMPF", "10,999"}, {"ALQ_ICMS_ST", "18"}};

// Appends the extra pairs after the base ones; where a field repeats, the tests expect the later
// value to be the one checked, as "30 base e integral abaixo" expects 31 rather than 32,99.
Valores com(Valores base, const Valores &mais)
{
    base.insert(base.end(), mais.begin(), mais.end());
    return base;
}

} // namespace

// PMPF minimums compare against the integer part: 32 declared against 32,997 passes, 31,99 does
// not, and both return true. MVA: 4 × 12,5 = 50, × 1,40 = 70, × 0,80 = 56,00, so 55 is below and
// the check returns false and stops before ICMS. ICMS by MVA: 20 × 18/100 = 3,60. A reduction of
// 99 passes, 100 and negatives fail, and 0,5 or a 0,3 margin is taken as index notation.
TEST(RegrasItem, Finalidade11)
{
    // The PMPF base message quotes the declared value and the cut minimum 32,99; the same line
    // serves both cases that fall below.
    const QString bcPmpf = "VR_BC_ST (31,99) inferior ao resultado do cálculo: (QT_PRODMERC x VR_UNITARIO_PMPF): 32,99";
    const QString bcMva = "inferior ao resultado do cálculo: (QT_PROCMERC x VR_UNITARIO_PMPF) x (1+(PC_MVA/100)) x "
                          "(1-(PC_REDUCAO_BC/100)) -> ";
    // MVA base of 10 × 2 = 20 with no margin, the starting point for the reduction and margin
    // errors.
    const Valores mva = {{"TP_VALOR", "2"}, {"QT_PRODMERC", "10"}, {"VR_UNITARIO_PMPF", "2"}};
    const Caso casos[] = {
        {"PMPF 3 x 10,999 com 32,00 declarado alcança a parte inteira de 32,99", "11",
         com(kPmpf, {{"VR_BC_ST", "32"}, {"VR_ICMS_ST", "5,93"}}), {}, true},
        {"PMPF 31,99 abaixo do mínimo", "11", com(kPmpf, {{"VR_BC_ST", "31,99"}, {"VR_ICMS_ST", "5,93"}}), {bcPmpf},
         true},
        {"PMPF com margem: a linha da margem e os dois testes", "11",
         com(kPmpf, {{"PC_MVA", "40"}, {"VR_BC_ST", "31,99"}, {"VR_ICMS_ST", "4,99"}}),
         {"PC_MVA para tipo PMPF deve ser zero", bcPmpf,
          "VR_ICMS_ST( 4,99) inferior ao resultado do cálculo: (QT_PRODMERC x VR_UNITARIO_PMPF) x (ALQ_ICMS_ST/100): "
          "5,93"},
         true},
        {"PMPF com redução", "11", com(kPmpf, {{"PC_REDUCAO_BC", "10"}, {"VR_BC_ST", "33"}, {"VR_ICMS_ST", "6"}}),
         {"PC_REDUCAO_BC para tipo PMPF deve ser zero"}, true},
        {"quantidade zero", "11",
         {{"TP_VALOR", "1"}, {"QT_PRODMERC", "0"}, {"VR_UNITARIO_PMPF", "5"}, {"ALQ_ICMS_ST", "18"}},
         {"QT_PRODMERC - inválida"}, true},
        {"valor unitário zero", "11",
         {{"TP_VALOR", "1"}, {"QT_PRODMERC", "2"}, {"VR_UNITARIO_PMPF", "0"}, {"ALQ_ICMS_ST", "18"}},
         {"VR_UNITARIO_PMPF inválido"}, true},
        {"alíquota como índice", "11",
         {{"TP_VALOR", "1"}, {"QT_PRODMERC", "2"}, {"VR_UNITARIO_PMPF", "5"}, {"ALQ_ICMS_ST", "0,18"},
          {"VR_BC_ST", "10"}},
         {"ALQ_ICMS_ST não informada ou fora da faixa válida! Use a notação percentual (10, 20, 30%, etc e não 0,1  "
          "0,2  0,3 etc)"},
         true},
        {"alíquota negativa", "11",
         {{"TP_VALOR", "1"}, {"QT_PRODMERC", "2"}, {"VR_UNITARIO_PMPF", "5"}, {"ALQ_ICMS_ST", "-18"},
          {"VR_BC_ST", "10"}},
         {"ALQ_ICMS_ST inválida (valor negativo)"}, true},
        {"sem valores", "11", {{"TP_VALOR", "1"}}, {}, true, N1},
        {"tipo de valor não escolhido: sem testes de mínimo", "11",
         {{"QT_PRODMERC", "2"}, {"VR_UNITARIO_PMPF", "5"}, {"ALQ_ICMS_ST", "18"}}, {}, true},
        {"MVA com margem e redução: base abaixo, para", "11",
         {{"TP_VALOR", "2"}, {"QT_PRODMERC", "4"}, {"VR_UNITARIO_PMPF", "12,5"}, {"PC_MVA", "40"},
          {"PC_REDUCAO_BC", "20"}, {"ALQ_ICMS_ST", "18"}, {"VR_BC_ST", "55"}, {"VR_ICMS_ST", "1"}},
         {"VR_BC_ST (55) " + bcMva + "56,00"}, false},
        {"MVA com ICMS abaixo", "11",
         com(mva, {{"ALQ_ICMS_ST", "18"}, {"VR_BC_ST", "20"}, {"VR_ICMS_ST", "2"}}),
         {"VR_ICMS_ST (2) inferior ao resultado do cálculo: VR_BC_ST x (ALQ_ICMS_ST/100) -> 3,60"}, true},
        {"MVA redução de 99 é aceita", "11",
         {{"TP_VALOR", "2"}, {"QT_PRODMERC", "100"}, {"VR_UNITARIO_PMPF", "1"}, {"PC_REDUCAO_BC", "99"},
          {"ALQ_ICMS_ST", "10"}, {"VR_BC_ST", "1"}, {"VR_ICMS_ST", "0,1"}},
         {}, true},
        {"MVA redução negativa", "11", com(mva, {{"PC_REDUCAO_BC", "-5"}}), {"PC_REDUCAO_BC menor que zero"}, false},
        {"MVA redução acima de 99", "11", com(mva, {{"PC_REDUCAO_BC", "100"}}), {"PC_REDUCAO_BC inválido "}, false},
        {"MVA redução como índice", "11", com(mva, {{"PC_REDUCAO_BC", "0,5"}}), {"PC_REDUCAO_BC" + kNotacao11},
         false},
        {"MVA margem negativa", "11", com(mva, {{"PC_MVA", "-1"}}), {"PC_MVA menor que zero"}, false},
        {"MVA margem como índice", "11", com(mva, {{"PC_MVA", "0,3"}}), {"PC_MVA" + kNotacao11}, false},
    };
    for (const Caso &c : casos)
        confere(c);
}

// Code 11 by MVA with NCM 22021000, whose entry in the environment's FEM table is the 45 margin
// the comment below gives.
TEST(RegrasItem, Finalidade11MargemDaTabelaFem)
{
    AmbienteRegras amb("11");
    const Valores base = {{"TP_VALOR", "2"}, {"CD_NCM", "22021000"}, {"QT_PRODMERC", "10"},
                          {"VR_UNITARIO_PMPF", "2"}, {"ALQ_ICMS_ST", "20"}, {"VR_ICMS_ST", "5,8"}};

    // Margin 30 declared, 45 in the FEM table: the minimum is computed with 45.
    RegistroItemMapa reg = item(com(base, {{"PC_MVA", "30"}, {"VR_BC_ST", "27"}}));
    QStringList erros;
    EXPECT_FALSE(RetornaErrosDoRegistroAtualDoEstoque(1, reg, amb.ctx, erros));
    EXPECT_EQ(erros, QStringList{"VR_BC_ST (27) inferior ao resultado do cálculo: (QT_PROCMERC x VR_UNITARIO_PMPF) x "
                                 "(1+(PC_MVA/100)) x (1-(PC_REDUCAO_BC/100)) -> 29,00"});
    // The record keeps the table's margin in place of the declared 30, and that change puts the
    // record into edit.
    EXPECT_EQ(reg.valor("PC_MVA"), 45.0);
    EXPECT_TRUE(reg.emEdicao());

    // A margin above the table's stays.
    RegistroItemMapa maior = item(com(base, {{"PC_MVA", "50"}, {"VR_BC_ST", "30"}, {"VR_ICMS_ST", "6"}}));
    erros.clear();
    EXPECT_TRUE(RetornaErrosDoRegistroAtualDoEstoque(1, maior, amb.ctx, erros));
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(maior.valor("PC_MVA"), 50.0);

    // By PMPF the FEM table is not consulted.
    RegistroItemMapa pmpf = item({{"TP_VALOR", "1"}, {"CD_NCM", "22021000"}, {"QT_PRODMERC", "1"},
                                  {"VR_UNITARIO_PMPF", "1"}, {"VR_BC_ST", "1"}});
    erros.clear();
    RetornaErrosDoRegistroAtualDoEstoque(1, pmpf, amb.ctx, erros);
    // PC_MVA stays empty: with PMPF nothing is written into the margin.
    EXPECT_TRUE(pmpf.vazio("PC_MVA"));
}

// Code 12: ALQ_FEM below 2,00 fails and skips the value check; minimum FEM 100 × 10,999 × 2/100 =
// 21,998, shown 21,99, so 20,50 is below while 21, its integer part, passes. Code 13: 10 × 3,33 ×
// 7/100 = 2,331, shown 2,33; 1 gives a line but returns true, 2 passes. Each missing input returns
// false with its own line.
TEST(RegrasItem, Finalidades12e13)
{
    const QString icms13 =
        "inferior ao resultado do cálculo: (QT_PRODMERC x VR_BC_ST) x (PC_AUMENTO_CARGA_TRIB/100): 2,33";
    const Valores v13 = {{"QT_PRODMERC", "10"}, {"VR_BC_ST", "3,33"}, {"PC_AUMENTO_CARGA_TRIB", "7"}};
    const Caso casos[] = {
        {"12 alíquota FEM 1,5: abaixo do mínimo, sem teste do valor", "12",
         {{"QT_PRODMERC", "10"}, {"VR_BC_FEM", "5"}, {"ALQ_FEM", "1,5"}},
         {"ALQ_FEM  1,50% abaixo do mínimo esperado de 2,00%!"}, false},
        {"12 quantidade", "12", {{"VR_BC_FEM", "5"}, {"ALQ_FEM", "2"}}, {"QT_PRODMERC não informada!"}, false},
        {"12 base", "12", {{"QT_PRODMERC", "2"}, {"ALQ_FEM", "2"}}, {"VR_BC_FEM não informado !"}, false},
        {"12 FEM abaixo", "12",
         {{"QT_PRODMERC", "100"}, {"VR_BC_FEM", "10,999"}, {"ALQ_FEM", "2"}, {"VR_FEM", "20,5"}},
         {"VR_FEM  (20,50)  inferior ao resultado do cálculo: (QT_PRODMERC x VR_BC_FEM x (ALQ_FEM/100)) -> 21,99"},
         true},
        {"12 FEM na parte inteira do mínimo", "12",
         {{"QT_PRODMERC", "100"}, {"VR_BC_FEM", "10,999"}, {"ALQ_FEM", "2"}, {"VR_FEM", "21"}}, {}, true},
        {"12 sem valores", "12", {}, {}, true, N1},
        {"13 ICMS abaixo", "13", com(v13, {{"VR_ICMS_ST", "1"}}), {"VR_ICMS_ST(1,00) " + icms13}, true},
        {"13 ICMS na parte inteira", "13", com(v13, {{"VR_ICMS_ST", "2"}}), {}, true},
        {"13 quantidade", "13", {{"VR_BC_ST", "3,33"}, {"PC_AUMENTO_CARGA_TRIB", "7"}, {"VR_ICMS_ST", "1"}},
         {"QT_PRODMERC não informada"}, false},
        {"13 base", "13", {{"QT_PRODMERC", "10"}, {"PC_AUMENTO_CARGA_TRIB", "7"}, {"VR_ICMS_ST", "1"}},
         {"VR_BC_ST não informado"}, false},
        {"13 aumento", "13", {{"QT_PRODMERC", "10"}, {"VR_BC_ST", "3,33"}, {"VR_ICMS_ST", "1"}},
         {"PC_AUMENTO_CARGA_TRIB não informado(a)"}, false},
        {"13 ICMS", "13", v13, {"VR_ICMS_ST não informado"}, false},
        {"13 sem valores", "13", {}, {}, true, N1},
    };
    for (const Caso &c : casos)
        confere(c);
}

// Code 14 accepts records with or without TP_VALOR, which only picks the "Oper.PMPF", "Oper.MVA"
// or bare "Oper." prefix of the lines. All of these cases return true.
TEST(RegrasItem, Finalidade14)
{
    // A full PMPF set: 1 × 10 = 10 for the base and 10 × 18/100 = 1,8 for the ICMS.
    const Valores st = {{"QT_PRODMERC", "1"}, {"VR_UNITARIO_PMPF", "10"}, {"VR_BC_ST", "10"}, {"VR_ICMS_ST", "1,8"}};
    // With PMPF, each missing quantity, base and ICMS gets a line; for the own-operation fields
    // only one line appears, the first missing one. Own-operation values alone still leave the
    // record "without values" for the hint.
    const Caso casos[] = {
        {"sem valores", "14", {}, {}, true, N1},
        {"ST sem quantidade, base e ICMS: todas as linhas", "14", {{"TP_VALOR", "1"}, {"VR_UNITARIO_PMPF", "5"}},
         {"Oper.PMPF - QT_PRODMERC não informada", "Oper.PMPF - VR_BC_ST não informado",
          "Oper.PMPF - VR_ICMS_ST não informado"},
         true},
        {"operação própria sem alíquota", "14", com(st, {{"TP_VALOR", "2"}, {"VR_BC_ICMS_OP", "100"}}),
         {"Oper.MVA - ALQ_MEDIA_ICMS_OP não informada"}, true},
        {"operação própria: só a primeira falta", "14",
         com(st, {{"TP_VALOR", "2"}, {"ALQ_MEDIA_ICMS_OP", "12"}, {"VR_ICMS_OP", "12"}}),
         {"Oper.MVA - VR_BC_ICMS_OP não informada"}, true},
        {"operação própria sem ICMS", "14",
         com(st, {{"TP_VALOR", "2"}, {"VR_BC_ICMS_OP", "100"}, {"ALQ_MEDIA_ICMS_OP", "12"}}),
         {"Oper.MVA - VR_ICMS_OP não informada"}, true},
        {"ICMS próprio negativo: linhas gerais e da finalidade", "14", com(st, {{"VR_ICMS_OP", "-5"}}),
         {"- Campo:  (-5) <VR_ICMS_OP> com valor negativo!", "Oper. - VR_ICMS_OP inválido",
          "Oper. - VR_BC_ICMS_OP não informada"},
         true},
        {"só operação própria: aviso de gravação sem valores", "14",
         {{"VR_BC_ICMS_OP", "100"}, {"ALQ_MEDIA_ICMS_OP", "12"}, {"VR_ICMS_OP", "12"}}, {}, true, N1},
        {"completo", "14", com(st, {{"TP_VALOR", "1"}}), {}, true},
    };
    for (const Caso &c : casos)
        confere(c);
}

TEST(RegrasItem, Finalidade14LimpaIndicadorSoSemNenhumValor)
{
    // The code 14 environment counts how many times the indicator is cleared in
    // amb.dica.indicadorLimpo.
    AmbienteRegras amb("14");
    QStringList erros;
    RegistroItemMapa vazio = item({{"TP_VALOR", "1"}});
    RetornaErrosDoRegistroAtualDoEstoque(1, vazio, amb.ctx, erros);
    // TP_VALOR alone is not a value, so this record clears the indicator once.
    EXPECT_EQ(amb.dica.indicadorLimpo, 1);

    RegistroItemMapa comMargem = item({{"TP_VALOR", "2"}, {"PC_MVA", "40"}});
    RetornaErrosDoRegistroAtualDoEstoque(1, comMargem, amb.ctx, erros);
    // Still 1: the margin counts as a value, so the second record leaves the indicator alone.
    EXPECT_EQ(amb.dica.indicadorLimpo, 1);
}

// Code 20 needs a quantity and either the total to return or FEM; a negative FEM ends the check at
// the general line. Code 30 stops at the first minimum that fails, so a low base hides a low
// integral; a proportion of 100 with an estorno equal to the integral passes, 150 does not.
TEST(RegrasItem, Finalidades20e30)
{
    // Minimums: 3 × 10,999 = 32,997 → 32,99; × 18/100 = 5,93946 → 5,93; × 50/100 = 2,96973 → 2,96;
    // the declared values sit exactly on these cut figures.
    const Valores v30 = {{"QT_PRODMERC", "3"},   {"VR_UNITARIO", "10,999"},      {"ALQ_MEDIA_PONDERADA", "18"},
                         {"PC_PROP", "50"},      {"VR_BC_ICMS", "32,99"},        {"VR_ICMS_INTEGRAL", "5,93"},
                         {"VR_ICMS_ESTORNAR", "2,96"}};
    const Caso casos[] = {
        {"20 quantidade", "20", {{"VR_ICMS_TOTAL_RESTITUIR", "10"}}, {"QT_PRODMERC não informada"}, false},
        {"20 valores", "20", {{"QT_PRODMERC", "5"}}, {"VR_ICMS_TOTAL_RESTITUIR ou VR_FEM não informado"}, false},
        {"20 só FEM", "20", {{"QT_PRODMERC", "5"}, {"VR_FEM", "3"}}, {}, true},
        {"20 sem valores", "20", {}, {}, true, N1},
        {"20 FEM negativo: a linha geral encerra", "20",
         {{"QT_PRODMERC", "10"}, {"VR_ICMS_TOTAL_RESTITUIR", "3"}, {"VR_FEM", "-5"}},
         {"- Campo:  (-5) <VR_FEM> com valor negativo!"}, false},
        {"30 completo", "30", v30, {}, true},
        {"30 base e integral abaixo: só a base", "30", com(v30, {{"VR_BC_ICMS", "31"}, {"VR_ICMS_INTEGRAL", "4"}}),
         {"VR_BC_ICMS (31) menor que (Quantidade x ValorUnitário: 32,99)"}, false},
        {"30 integral abaixo", "30", com(v30, {{"VR_ICMS_INTEGRAL", "4"}}),
         {"VR_ICMS_INTEGRAL (4) menor que (Quantidade x ValorUnitário x (Alíquota/100): 5,93)"}, false},
        {"30 estorno abaixo", "30", com(v30, {{"VR_ICMS_ESTORNAR", "1,5"}}),
         {"VR_ICMS_ESTORNAR (1,5) menor que (Quantidade x ValorUnitário x (Alíquota/100) x Proporcionalidade: 2,96)"},
         false},
        {"30 quantidade", "30", com(v30, {{"QT_PRODMERC", "0"}}), {"QT_PRODMERC não informada"}, false},
        {"30 valor unitário", "30", com(v30, {{"VR_UNITARIO", "0"}}), {"VR_UNITARIO não informado"}, false},
        {"30 sem integral nem estorno: nada mais", "30", {{"QT_PRODMERC", "1"}, {"VR_UNITARIO", "1"}}, {}, true},
        {"30 alíquota negativa", "30", com(v30, {{"ALQ_MEDIA_PONDERADA", "-1"}}),
         {"ALQ_MEDIA_PONDERADA inválida: valor negativo"}, false},
        {"30 alíquota zero", "30", com(v30, {{"ALQ_MEDIA_PONDERADA", "0"}}), {"ALQ_MEDIA_PONDERADA não informada"},
         false},
        {"30 alíquota como índice", "30", com(v30, {{"ALQ_MEDIA_PONDERADA", "0,18"}}),
         {"ALQ_MEDIA_PONDERADA inválida: " + kNotacao30}, false},
        {"30 integral", "30", com(v30, {{"VR_ICMS_INTEGRAL", "0"}}), {"VR_ICMS_INTEGRAL não informado"}, false},
        {"30 estorno", "30", com(v30, {{"VR_ICMS_ESTORNAR", "0"}}), {"VR_ICMS_ESTORNAR não informado"}, false},
        {"30 proporção negativa", "30", com(v30, {{"PC_PROP", "-1"}}), {"PC_PROP menor que zero"}, false},
        {"30 proporção 0,5", "30", com(v30, {{"PC_PROP", "0,5"}}), {"PC_PROP inválido(a): " + kNotacao30}, false},
        {"30 proporção 150", "30", com(v30, {{"PC_PROP", "150"}}),
         {"PC_PROP inválido(a): excede o limite de 100%. Use a notação percentual (ex: 10,  15,  25  e não 0,1  0,15  "
          "025  etc)"},
         false},
        {"30 proporção 100", "30", com(v30, {{"PC_PROP", "100"}, {"VR_ICMS_ESTORNAR", "5,93"}}), {}, true},
        {"30 sem valores", "30", {}, {}, true, N1},
    };
    for (const Caso &c : casos)
        confere(c);
}

TEST(RegrasItem, Finalidades4xe50)
{
    // Codes 41 and 42 note a quantity with no value yet return true; the quantity is shown with
    // four decimals and a thousands dot, 1234,5 as 1.234,5000. For 50, a complementary quantity
    // without its ICMS returns false with no line at all.
    const Caso casos[] = {
        {"41 quantidade sem valores", "41", {{"QT_PROD_FGP", "10"}},
         {" Nenhum campo de valor foi atribuído à quantidade informada (10,0000)"}, true},
        {"42 quantidade com milhar", "42", {{"QT_PROD_FGP", "1234,5"}},
         {" Nenhum campo de valor foi atribuído à quantidade informada (1.234,5000)"}, true},
        {"43 valor sem quantidade", "43", {{"VR_ICMS_FGP_OPC", "5"}}, {"QT_PROD_FGP não informada!"}, false},
        {"41 com FEM a restituir", "41", {{"QT_PROD_FGP", "10"}, {"VR_FEM_FGP_REST", "1"}}, {}, true},
        {"43 sem valores", "43", {}, {}, true, N2},
        {"50 sem valores", "50", {}, {}, true, N2},
        {"50 ICMS complementar sem quantidade", "50",
         {{"VR_ICMS_ST_COMP", "5"}, {"QT_PROD_ST_REST", "2"}, {"VR_ICMS_ST_REST", "3"}},
         {"< QT_PROD_ST_COMP > não informado!"}, false},
        {"50 ICMS a restituir sem quantidade", "50",
         {{"QT_PROD_ST_COMP", "2"}, {"VR_ICMS_ST_COMP", "3"}, {"VR_ICMS_ST_REST", "5"}},
         {"< QT_PROD_ST_REST > não informado!"}, true},
        {"50 quantidade complementar sem ICMS encerra sem linha", "50",
         {{"QT_PROD_ST_COMP", "2"}, {"VR_ICMS_ST_REST", "5"}}, {}, false},
        {"50 completo", "50",
         {{"QT_PROD_ST_COMP", "2"}, {"VR_ICMS_ST_COMP", "3"}, {"QT_PROD_ST_REST", "1"}, {"VR_ICMS_ST_REST", "1"}},
         {}, true},
        {"outra finalidade válida: sem regras próprias", "10", {}, {}, true},
    };
    for (const Caso &c : casos)
        confere(c);
}

// Checks that apply to every code, run here under code 20 with a record that passes its own rules,
// so each line comes only from the general checks.
TEST(RegrasItem, VerificacoesGerais)
{
    const Valores ok20 = {{"QT_PRODMERC", "5"}, {"VR_ICMS_TOTAL_RESTITUIR", "1"}};
    // 61 characters, one over the limit the message states.
    const QString sped61 = QString(61, QLatin1Char('S'));
    const QByteArray sped61Utf8 = sped61.toUtf8();
    // 60 characters plus two blanks passes, so trailing blanks are not counted toward the 60;
    // blanks alone count as empty.
    const QByteArray sped60Brancos = (QString(60, QLatin1Char('S')) + "  ").toUtf8();
    // Order of the general lines: negative values in field order, then SPED, then unit. A negative
    // in a field hidden for the code is ignored, the NCM is looked up without its trailing blank,
    // and under 13 a general error keeps the code's own rules from running.
    const Caso casos[] = {
        {"código SPED vazio", "20", com(ok20, {{"CD_SPED", ""}}), {"- Campo: CD_SPED não informado!"}, false},
        {"código SPED só com brancos", "20", com(ok20, {{"CD_SPED", "   "}}), {"- Campo: CD_SPED não informado!"},
         false},
        {"código SPED com 61 caracteres", "20", com(ok20, {{"CD_SPED", sped61Utf8.constData()}}),
         {"- Campo:  <CD_SPED> excede o limite máximo de 60 caracteres esperados"}, false},
        {"60 caracteres e brancos passam", "20", com(ok20, {{"CD_SPED", sped60Brancos.constData()}}), {}, true},
        {"EAN com dígitos e brancos", "20", com(ok20, {{"CD_EAN13", "789 1234 56789"}}), {}, true},
        {"EAN com letra", "20", com(ok20, {{"CD_EAN13", "78912A4567890"}}),
         {"- Campo: CD_EAN13 (78912A4567890) deve conter somente dígitos!"}, false},
        {"unidade vazia", "20", com(ok20, {{"TP_UNIDADE", ""}}), {"- Campo: TP_UNIDADE não informado!"}, false},
        {"NCM vazio", "20", com(ok20, {{"CD_NCM", ""}}), {"- Campo: CD_NCM não informado!"}, false},
        {"NCM fora da tabela", "20", com(ok20, {{"CD_NCM", "99999999"}}),
         {"- Campo: CD_NCM (99999999) não localizado na lista de códigos NCM atual!"}, false},
        {"NCM com branco no fim é localizado", "20", com(ok20, {{"CD_NCM", "84713012 "}}), {}, true},
        {"negativo em campo oculto não conta", "20", com(ok20, {{"VR_ICMS_ST", "-5"}}), {}, true},
        {"ordem: negativos, SPED, unidade", "20",
         {{"QT_PRODMERC", "-2,5"}, {"VR_ICMS_TOTAL_RESTITUIR", "-1234,5"}, {"CD_SPED", ""}, {"TP_UNIDADE", ""}},
         {"- Campo:  (-2,5) <QT_PRODMERC> com valor negativo!",
          "- Campo:  (-1234,5) <VR_ICMS_TOTAL_RESTITUIR> com valor negativo!", "- Campo: CD_SPED não informado!",
          "- Campo: TP_UNIDADE não informado!"},
         false},
        {"13 com erro geral não chega às regras da finalidade", "13", {{"CD_SPED", ""}},
         {"- Campo: CD_SPED não informado!"}, false},
    };
    for (const Caso &c : casos)
        confere(c);
}

// Code 12 with minimum FEM 2 × 5 × 2/100 = 0,20, whose integer part is 0, so the zero filled into
// VR_FEM passes and no line is added.
TEST(RegrasItem, CamposNumericosVaziosVisiveisViramZero)
{
    AmbienteRegras amb("12");
    RegistroItemMapa reg = item({{"QT_PRODMERC", "2"}, {"VR_BC_FEM", "5"}, {"ALQ_FEM", "2"}});
    ASSERT_TRUE(reg.vazio("VR_FEM"));
    QStringList erros;
    EXPECT_TRUE(RetornaErrosDoRegistroAtualDoEstoque(1, reg, amb.ctx, erros));
    EXPECT_EQ(erros, QStringList());
    // Filling VR_FEM with zero is what puts the record into edit.
    EXPECT_TRUE(reg.emEdicao());
    EXPECT_FALSE(reg.vazio("VR_FEM"));
    EXPECT_EQ(reg.valor("VR_FEM"), 0.0);
    EXPECT_TRUE(reg.vazio("VR_ICMS_ST")); // hidden for this purpose
    EXPECT_TRUE(reg.vazio("PC_MVA"));     // hidden

    RegistroItemMapa semAliquota = item({{"QT_PRODMERC", "2"}, {"VR_BC_FEM", "5"}});
    RetornaErrosDoRegistroAtualDoEstoque(1, semAliquota, amb.ctx, erros);
    EXPECT_TRUE(semAliquota.vazio("ALQ_FEM")); // rates are never filled in
}

// An empty description is filled from the NCM table entry for 22021000 and puts the record into
// edit; a description already given is kept and the record is left as it was.
TEST(RegrasItem, DescricaoVaziaVemDaTabelaNcmEmUmaLinha)
{
    AmbienteRegras amb("20");
    QStringList erros;
    RegistroItemMapa reg = item({{"CD_NCM", "22021000"}, {"DS_PRODMERC", ""}, {"QT_PRODMERC", "1"},
                                 {"VR_FEM", "1"}, {"VR_ICMS_TOTAL_RESTITUIR", "0"}});
    EXPECT_TRUE(RetornaErrosDoRegistroAtualDoEstoque(1, reg, amb.ctx, erros));
    EXPECT_EQ(reg.texto("DS_PRODMERC"), "Águas minerais gaseificadas");
    EXPECT_TRUE(reg.emEdicao());

    RegistroItemMapa propria = item({{"CD_NCM", "22021000"}, {"DS_PRODMERC", "Água da fonte"},
                                     {"QT_PRODMERC", "1"}, {"VR_FEM", "1"}, {"VR_ICMS_TOTAL_RESTITUIR", "0"}});
    RetornaErrosDoRegistroAtualDoEstoque(1, propria, amb.ctx, erros);
    EXPECT_EQ(propria.texto("DS_PRODMERC"), "Água da fonte");
    EXPECT_FALSE(propria.emEdicao());
}

// Titles set in amb.campos replace the field names in messages, both in the code 13 lines and in
// the general "- Campo:" line. The three records append to one list in the order they are checked.
TEST(RegrasItem, TitulosAtuaisNasMensagens)
{
    AmbienteRegras amb("13");
    amb.campos.defineTitulo("QT_PRODMERC", "Prod.Quantidade");
    amb.campos.defineTitulo("VR_BC_ST", "Vr.BC_ST-Unit");
    amb.campos.defineTitulo("CD_NCM", "Cód.NCM");
    QStringList erros;
    RegistroItemMapa semQuantidade = item({{"VR_BC_ST", "3"}, {"PC_AUMENTO_CARGA_TRIB", "7"}, {"VR_ICMS_ST", "1"}});
    RetornaErrosDoRegistroAtualDoEstoque(1, semQuantidade, amb.ctx, erros);
    RegistroItemMapa semBase = item({{"QT_PRODMERC", "3"}, {"PC_AUMENTO_CARGA_TRIB", "7"}, {"VR_ICMS_ST", "1"}});
    RetornaErrosDoRegistroAtualDoEstoque(1, semBase, amb.ctx, erros);
    RegistroItemMapa semNcm = item({{"CD_NCM", ""}});
    RetornaErrosDoRegistroAtualDoEstoque(1, semNcm, amb.ctx, erros);
    EXPECT_EQ(erros, (QStringList{"Prod.Quantidade não informada", "Vr.BC_ST-Unit não informado",
                                  "- Campo: Cód.NCM não informado!"}));
}

// Mode 2 keeps the lines already in the list, drops the "- Campo:" wording and starts each line
// with "- Registro: " and the position in eight characters padded with blanks: "12" plus six
// blanks, "3" plus seven; 12345678 appears as "1234567 ".
TEST(RegrasItem, Modo2PrefixaTodasAsLinhasComAPosicao)
{
    AmbienteRegras amb("12");
    QStringList erros{"cabeçalho 1", "cabeçalho 2"};
    RegistroItemMapa ncm = item({{"CD_NCM", "99999999"}}, 12);
    EXPECT_FALSE(RetornaErrosDoRegistroAtualDoEstoque(2, ncm, amb.ctx, erros));
    RegistroItemMapa aliquota = item({{"QT_PRODMERC", "10"}, {"VR_BC_FEM", "5"}, {"ALQ_FEM", "1,5"}}, 3);
    RetornaErrosDoRegistroAtualDoEstoque(2, aliquota, amb.ctx, erros);
    RegistroItemMapa longo = item({{"CD_SPED", ""}}, 12345678);
    RetornaErrosDoRegistroAtualDoEstoque(2, longo, amb.ctx, erros);
    EXPECT_EQ(erros, (QStringList{
                         "cabeçalho 1",
                         "cabeçalho 2",
                         "- Registro: 12" + QString(6, ' ') + "CD_NCM (99999999) não localizado na lista de códigos NCM atual!",
                         "- Registro: 3" + QString(7, ' ') + "ALQ_FEM  1,50% abaixo do mínimo esperado de 2,00%!",
                         "- Registro: 1234567 CD_SPED não informado!",
                     }));
}

// An empty NCM table behaves the same whether connected or not, except for the notice text.
TEST(RegrasItem, TabelaNcmVazia)
{
    for (bool conectado : {true, false}) {
        SCOPED_TRACE(conectado);
        AmbienteRegras amb("20");
        ConsultaNcmMapa vazia;
        // Points at the local empty map, which lives until the end of this iteration.
        amb.ctx.ncm = &vazia;
        amb.ctx.conectado = conectado;
        const QString aviso = conectado
            ? "Tabela NCM vazia! Provavelmente não havia conexão com internet no momento em que foi dada a carga no "
              "aplicativo"
            : "Tabela NCM vazia! No momento não há conexão com a internet, necessária para a carga da tabela de NCM!";

        // Mode 2: no NCM check at all (not even an empty code), one notice for
        // the whole run.
        QStringList erros;
        // Three records, one with an empty NCM code, none reported; the notice is added once for
        // the whole run, not once per record.
        for (int i = 1; i <= 3; ++i) {
            RegistroItemMapa reg = item({{"CD_NCM", i == 2 ? "" : "99999999"}, {"QT_PRODMERC", "1"},
                                         {"VR_ICMS_TOTAL_RESTITUIR", "1"}},
                                        i);
            EXPECT_TRUE(RetornaErrosDoRegistroAtualDoEstoque(2, reg, amb.ctx, erros));
        }
        EXPECT_EQ(erros, QStringList());
        EXPECT_EQ(amb.avisos, QStringList{aviso});

        // Mode 1 looks the code up and does not find it.
        RegistroItemMapa reg = item({{"QT_PRODMERC", "1"}, {"VR_ICMS_TOTAL_RESTITUIR", "1"}});
        // The record has no CD_NCM of its own, yet the message shows 84713012, the code item()
        // gives by default.
        EXPECT_FALSE(RetornaErrosDoRegistroAtualDoEstoque(1, reg, amb.ctx, erros));
        EXPECT_EQ(erros, QStringList{"- Campo: CD_NCM (84713012) não localizado na lista de códigos NCM atual!"});
    }
}

// Each regime/code pair listed is not in the valid table, so the check gives exactly these four
// lines and none for the empty SPED or negative quantity, returns false and leaves the record
// unchanged.
TEST(RegrasItem, ParametrosDaEmpresaInvalidosDaoSoAsQuatroLinhas)
{
    const QStringList quatro = {
        "Rever os parâmetros cadastrais da empresa neste aplicativo, especialmente quanto aos itens:",
        "Regime de apuração", "Finalidade", "Modalidade"};
    const struct
    {
        const char *regime;
        const char *finaModa;
    } casos[] = {{"2", "10"}, {"", "11"}, {"1", ""}, {"3", "11"}, {"1", "1"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.regime) + "/" + c.finaModa);
        AmbienteRegras amb(c.finaModa, c.regime);
        RegistroItemMapa reg = item({{"CD_SPED", ""}, {"QT_PRODMERC", "-1"}});
        QStringList erros;
        EXPECT_FALSE(RetornaErrosDoRegistroAtualDoEstoque(2, reg, amb.ctx, erros));
        EXPECT_EQ(erros, quatro);
        EXPECT_FALSE(reg.emEdicao());
    }
}

// With the media page active the check returns false and adds nothing, even with an empty SPED
// code.
TEST(RegrasItem, PaginaDeMidiasAtivaNaoVerifica)
{
    AmbienteRegras amb("20");
    amb.ctx.paginaMidiasAtiva = true;
    RegistroItemMapa reg = item({{"CD_SPED", ""}});
    QStringList erros;
    EXPECT_FALSE(RetornaErrosDoRegistroAtualDoEstoque(1, reg, amb.ctx, erros));
    EXPECT_EQ(erros, QStringList());
}

// A record built from the field list without TP_UNIDADE: the check records the SPED line, reaches
// the unit check, finds no such field and stops, returning false with no further line.
TEST(RegrasItem, CampoAusenteEncerraEmSilencioComOQueJaFoiApontado)
{
    AmbienteRegras amb("20");
    QVector<InfoCampo> semUnidade;
    for (const InfoCampo &c : RegistroItemMapa::camposItemEstoque()) {
        if (c.nome != "TP_UNIDADE")
            semUnidade.append(c);
    }
    RegistroItemMapa reg(semUnidade, 1);
    // A known NCM code, so its lookup adds no line before the missing unit ends the check.
    reg.gravaTexto("CD_NCM", "84713012");
    QStringList erros;
    EXPECT_FALSE(RetornaErrosDoRegistroAtualDoEstoque(1, reg, amb.ctx, erros));
    EXPECT_EQ(erros, QStringList{"- Campo: CD_SPED não informado!"});
}

// Only regime, code and the valid pair table are set; every other source is left empty.
TEST(RegrasItem, SemFontesOpcionais)
{
    // No title provider, NCM or FEM lookup, hint strip or notice list.
    ContextoRegrasItem ctx;
    ctx.regime = "1";
    ctx.finaModa = "50";
    ctx.regimeFinaModaValidas = kRegimeFinaModaValidas;
    RegistroItemMapa reg = item({});
    QStringList erros;
    // Mode 2 with no NCM table adds nothing, and no hint strip means the no-values hint is not
    // checked.
    EXPECT_TRUE(RetornaErrosDoRegistroAtualDoEstoque(2, reg, ctx, erros));
    EXPECT_EQ(erros, QStringList());
    // Mode 1 still looks up the default code 84713012, which is not found without a table, so the
    // check fails.
    EXPECT_FALSE(RetornaErrosDoRegistroAtualDoEstoque(1, reg, ctx, erros));
    EXPECT_EQ(erros, QStringList{"- Campo: CD_NCM (84713012) não localizado na lista de códigos NCM atual!"});
}

/*
 * Tests the masking of a window's text. Characters at fixed 1-based positions are replaced by '?'.
 * Name rules pick which edit boxes and grid columns are masked. A band of grid rows from the
 * current row is masked, and text panels are masked line by line from keywords. EmbaralhaTexto
 * applies all of these to a ConteudoJanela holding boxes, an optional grid and panels. The tests
 * also check that a second pass over text already masked changes nothing.
 */
#include "gtest_qt.h"
#include "registry/embaralha.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(Embaralha, PosicoesFixasAbaixoDe48)
{
    // The shared default position sets; positions are 1-based and kept below 48.
    const auto &p = PosicoesEmbaralhamento::padrao();
    ASSERT_FALSE(p.cpf.isEmpty());
    ASSERT_FALSE(p.grade.isEmpty());
    for (const QList<int> *conjunto : {&p.cpf, &p.grade}) {
        for (const int pos : *conjunto) {
            EXPECT_GE(pos, 1);
            EXPECT_LT(pos, 48);
        }
    }
}

TEST(Embaralha, MascaraPosicoes)
{
    struct C { QString texto; QList<int> posicoes; QString esperado; };
    const C casos[] = {
        {"ABCDEF", {1, 3, 6}, "?B?DE?"},
        {"ABC", {2, 5, 47}, "A?C"},          // positions past the end are ignored
        {"ABC", {0, -1}, "ABC"},
        {"", {1, 2}, ""},
        {"A?C", {2}, "A?C"},
    };
    for (const C &c : casos)
        EXPECT_EQ(MascaraPosicoes(c.texto, c.posicoes), c.esperado);
}

TEST(Embaralha, CaixasECamposEscolhidos)
{
    struct C { QString nome; bool esperado; };
    // Box names must match exactly, case included: "edCpf" is not masked.
    const C caixas[] = {{"edCPF", true}, {"dbeCPFResponsavel", true}, {"edCpf", false}, {"edNome", false}};
    for (const C &c : caixas)
        EXPECT_EQ(CaixaEmbaralhavel(c.nome), c.esperado) << c.nome.toStdString();

    // Field names are matched as written in upper case, so "cd_ie" is not masked and other
    // document fields are left alone.
    const C campos[] = {{"CD_IE", true},         {"CD_EMPRESA", true}, {"NM_EMPRESA", true},
                        {"NM_INFORMANTE", true}, {"CD_CNPJ", false},   {"DS_EMAIL", false},
                        {"cd_ie", false},        {"CD_DOCUMENTO", false}};
    for (const C &c : campos)
        EXPECT_EQ(CampoGradeEmbaralhavel(c.nome), c.esperado) << c.nome.toStdString();
}

TEST(Embaralha, FaixaDeLinhasDaGrade)
{
    struct C { int atual, total, primeira, quantidade; };
    // At most 51 rows are masked, starting at the current row. From row 60 of 100 only 40 remain.
    // A negative current row starts at 0. A row past the end is clamped to the last row (9 of 10),
    // which gives one row. An empty table gives none.
    const C casos[] = {
        {0, 100, 0, 51},
        {10, 100, 10, 51},
        {60, 100, 60, 40},  // until the end of the table
        {99, 100, 99, 1},
        {0, 5, 0, 5},
        {0, 0, 0, 0},
        {-3, 10, 0, 10},
        {12, 10, 9, 1},
    };
    for (const C &c : casos) {
        const FaixaLinhas f = RetornaLinhasEmbaralhadas(c.atual, c.total);
        EXPECT_EQ(f.primeira, c.primeira) << c.atual << "/" << c.total;
        EXPECT_EQ(f.quantidade, c.quantidade) << c.atual << "/" << c.total;
    }
}

TEST(Embaralha, LinhaDePainel)
{
    struct C { QString linha; int limite; QString esperado; };
    const QString longa = "Nome: " + QString(200, 'X');
    QString longaRica = longa;
    // Builds the expected rich-text line, where masking stops at position 150, which is what
    // passing LimiteTextoRico must give.
    for (int p = 9; p <= 150; p += 3)
        longaRica[p - 1] = '?';
    // A line is masked only if it holds one of the listed words exactly as written. In every case
    // the masked positions are the multiples of 3 from the start onwards. Example: "CPF:" has its
    // colon at 4, masking starts at 6, and positions 6, 9, 12 and 15 become '?'.
    const C casos[] = {
        // Colon at 5: masking starts at 7 and hits 9, 12 and 15.
        {"Nome: ABCDEFGHI", 0, "Nome: AB?DE?GH?"},
        // No colon: masking starts at position 2.
        {"Nome ABCDEFG", 0, "No?e ?BC?EF?"},
        {QString::fromUtf8("Número do endereço: 123456"), 0, QString::fromUtf8("Número do endereço: ?23?56")},
        {QString::fromUtf8("número: 123456"), 0, QString::fromUtf8("número: ?23?56")},
        {"logradouro: RUA DAS FLORES", 0, "logradouro: RU? D?S ?LO?ES"},
        {"CPF: 52998224725", 0, "CPF: ?29?82?47?5"},
        {QString::fromUtf8("Responsável: JOSE"), 0, QString::fromUtf8("Responsável: J?SE")},
        {"Contato FULANO DE TAL: ABCDEF", 0, "Contato FULANO DE TAL: ?BC?EF"},
        // Words compared as written: lower-case "nome" and "cpf" do not count.
        {"nome: ABCDEF", 0, "nome: ABCDEF"},
        {"cpf: 52998224725", 0, "cpf: 52998224725"},
        {"Empresa: ACME", 0, "Empresa: ACME"},
        {"Nome:", 0, "Nome:"},
        {"", 0, ""},
        {longa, 0, [&] {
             QString s = longa;
             // With no limit the whole 206-character line is masked, from 9 up to its last
             // multiple of 3.
             for (int p = 9; p <= s.size(); p += 3)
                 s[p - 1] = '?';
             return s;
         }()},
        {longa, LimiteTextoRico, longaRica},
    };
    for (const C &c : casos) {
        EXPECT_EQ(EmbaralhaLinhaTexto(c.linha, c.limite), c.esperado);
        // A second pass changes nothing more.
        EXPECT_EQ(EmbaralhaLinhaTexto(c.esperado, c.limite), c.esperado);
    }
}

TEST(Embaralha, PainelComecaNaTerceiraLinha)
{
    const QStringList linhas = {"Nome: ABCDEF", "CPF: 123456", "Nome: ABCDEF", "Outro: ABCDEF"};
    // The first two lines stay although they carry "Nome" and "CPF"; from the third line only
    // keyword lines change.
    EXPECT_EQ(EmbaralhaLinhasTexto(linhas),
              (QStringList{"Nome: ABCDEF", "CPF: 123456", "Nome: AB?DE?", "Outro: ABCDEF"}));
}

TEST(Embaralha, JanelaCompleta)
{
    ConteudoJanela janela;
    // Only the edCPF box is masked, using the cpf position set; edNome stays.
    janela.caixas = {{"edCPF", "529.982.247-25"}, {"edNome", "MARIA DA SILVA"}};

    GradeTexto grade;
    grade.campos = {"ID", "CD_IE", "NM_EMPRESA", "NM_INFORMANTE", "CD_CNPJ"};
    for (int i = 0; i < 100; ++i)
        grade.linhas << QStringList{QString::number(i), "1234567890179", "ACME LTDA", "JOAO", "11222333000181"};
    // With current row 20, rows 20 to 70 (51 rows) have the IE, company-name and informant columns
    // masked with the grade positions; ID and CNPJ stay.
    grade.linhaAtual = 20;
    janela.grade = grade;

    PainelTexto memo;
    // The third line has 206 characters: the plain panel is masked to its end, while the rich-text
    // copy stops at 150.
    memo.linhas = {"Titulo", "", "Nome: " + QString(200, 'B')};
    PainelTexto rico = memo;
    rico.textoRico = true;
    janela.paineis = {memo, rico};

    EmbaralhaTexto(janela);

    const auto &pos = PosicoesEmbaralhamento::padrao();
    EXPECT_EQ(janela.caixas.at(0).texto, MascaraPosicoes("529.982.247-25", pos.cpf));
    EXPECT_NE(janela.caixas.at(0).texto, "529.982.247-25");
    EXPECT_EQ(janela.caixas.at(1).texto, "MARIA DA SILVA");

    const QStringList original{"1234567890179", "ACME LTDA", "JOAO"};
    int mascaradas = 0;
    for (int i = 0; i < 100; ++i) {
        const QStringList &l = janela.grade->linhas.at(i);
        // 20 + 51 = 71, the first row past the masked band.
        const bool naFaixa = i >= 20 && i < 71;
        mascaradas += naFaixa;
        EXPECT_EQ(l.at(0), QString::number(i));
        EXPECT_EQ(l.at(4), "11222333000181");
        for (int c = 1; c <= 3; ++c) {
            const QString esperado = naFaixa ? MascaraPosicoes(original.at(c - 1), pos.grade)
                                             : original.at(c - 1);
            EXPECT_EQ(l.at(c), esperado) << "linha " << i << " campo " << c;
        }
    }
    EXPECT_EQ(mascaradas, 51);
    EXPECT_NE(janela.grade->linhas.at(20).at(1), "1234567890179");

    const QString &linhaMemo = janela.paineis.at(0).linhas.at(2);
    const QString &linhaRica = janela.paineis.at(1).linhas.at(2);
    // Index 203 is 1-based position 204, a multiple of 3.
    EXPECT_EQ(linhaMemo.at(203), '?');  // position 204, past 150
    EXPECT_EQ(linhaRica.at(203), 'B');
    EXPECT_EQ(linhaRica.at(149), '?');  // position 150 is still masked
    EXPECT_EQ(janela.paineis.at(0).linhas.at(0), "Titulo");

    // F2 again: nothing changes further.
    const ConteudoJanela antes = janela;
    EmbaralhaTexto(janela);
    EXPECT_EQ(janela.caixas.at(0).texto, antes.caixas.at(0).texto);
    EXPECT_EQ(janela.grade->linhas, antes.grade->linhas);
    EXPECT_EQ(janela.paineis.at(1).linhas, antes.paineis.at(1).linhas);
}

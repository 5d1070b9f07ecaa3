/*
 * Tests the checks on a company record. Most cases go through valida(), which puts one company row
 * in a fresh data module, builds a Tela with the chosen purpose, modality and reason, and calls
 * ValidaDadosEmpresa against the fixed date hoje. The result is a run of messages, each ending in
 * "\n", in the order the checks run; an empty string means the record passed. The other tests
 * cover the run with no record, the values validation writes back into the record and the screen
 * choices, ValidacaoBasicaEmpresa on a TEmpresa, e-mail shape, document captions, the
 * single-registration prompt and the fields that go into file names.
 */
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "session/sessao.h"
#include "empresas_teste.h"
#include "gtest_qt.h"
#include "registry/empresa.h"
#include "registry/selecao_empresa.h"
#include "registry/validacao_empresa.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Fixed "today" so the date checks give the same result on every run: 16/06/2024 counts as future
// and 15/06/2024 is accepted; month 072024 is after the current month and year 2025 is past the
// current year.
const QDate hoje(2024, 6, 15);
// The whole expected result when no purpose is chosen; the "sem finalidade" case shows it replaces
// every other message, so a missing registration and e-mail add nothing to it.
const QString semFinalidade = QStringLiteral(
    "Selecione primeiramente uma das opção da guia <Finalidade> de acordo com o propósito para esta apuração");
// The description stored with FL_FINALIDADE "4" in empresa4.
const QString finalidade4 = QStringLiteral("4 – Restituição ST (Art.23–Anexo XV)");

// A company of purpose 4 (modality `m`, reason 1) with valid keys and months.
Valores empresa4(int m)
{
    // Purpose 4 uses months instead of a reference date, so DS_DATABASE is cleared; the RELV month
    // 022024 is kept after the reference month 012024, since the "RELV antes da referência" case
    // rejects a RELV month before it.
    return com(empresaValida(1), {{"FL_FINALIDADE", "4"}, {"DS_FINALIDADE", finalidade4},
                                  {"FL_MODALIDADE", QString::number(m)}, {"DS_MODALIDADE", "x"},
                                  {"FL_SUBMODALIDADE", "1"}, {"DS_SUBMODALIDADE", "1 - (I-Saída para outra UF)"},
                                  {"DS_DATABASE", ""}, {"NR_NF_REST", chaveA}, {"NR_NF_OP", chaveB},
                                  {"DS_MES_APURACAO", "012024"}, {"DS_MES_RELV", "022024"}});
}

// Purpose-5 company with modality 0 (the "código 50" cases); it carries NR_NF_PGTO where empresa4
// carries NR_NF_OP, and both months are before hoje, so it passes as is.
Valores empresa5()
{
    return com(empresaValida(1), {{"FL_FINALIDADE", "5"}, {"DS_FINALIDADE", "5 - x"}, {"FL_MODALIDADE", "0"},
                                  {"DS_DATABASE", ""}, {"NR_NF_REST", chaveA}, {"NR_NF_PGTO", chaveB},
                                  {"DS_MES_APURACAO", "012024"}, {"DS_MES_RELV", "022024"}});
}

// Bundles the parameter structures that ValidaDadosEmpresa reads, filled as the screen would be
// for a given choice.
struct Tela
{
    DocumentoParametros documento;
    EscolhasCadastro cadastro;
    // Receives the modality and submodality parameters that
    // PreencheParametrosModalidadeSubModalidade derives for the chosen purpose.
    RegistroParametrosEmpresa registro;

    // Purpose, modality and reason chosen (1-based; 0 = none).
    Tela(int finalidade, int modalidade, int motivo)
    {
        // Builds the choice lists first; the indices set below point into these lists.
        MontaGruposParametros(documento, cadastro);
        // Turns the rules on so the purpose-dependent checks run.
        cadastro.regrasAtivas = true;
        // Converts to a 0-based index: purpose 1 becomes 0, and 0 ("none") becomes -1, meaning no
        // selection.
        cadastro.finalidade.indice = finalidade - 1;
        // Fills the modality list for the purpose before the modality index is set, so that index
        // refers to this purpose's list.
        PreencheParametrosModalidadeSubModalidade(cadastro, registro, finalidade);
        // Same 1-based to 0-based shift: modality 0 or reason 0 leaves the index at -1.
        cadastro.modalidade.indice = modalidade - 1;
        cadastro.motivo.indice = motivo - 1;
    }
};

// Uses a new ModuloDados on each call, so no case sees another case's rows. The reason defaults to
// 0 (none), which is what purposes other than 4 pass.
QString valida(const Valores &valores, int finalidade, int modalidade, int motivo = 0)
{
    ModuloDados dm;
    acrescentaEmpresa(dm.cdsEmpresas, valores);
    Tela tela(finalidade, modalidade, motivo);
    // The null pointer asks for no NFe group output; the "true" argument is the one used for
    // normal validation here.
    return ValidaDadosEmpresa(dm.cdsEmpresas, tela.cadastro, true, nullptr, hoje);
}

} // namespace

TEST(ValidacaoEmpresa, MensagensPorCaso)
{
    // One table row: the company values, the screen choices and the exact text expected back.
    struct C
    {
        const char *nome;
        Valores valores;
        // Purpose, modality and reason as 1-based screen choices (0 = none). The case names call
        // purpose 4 with modality 1 "código 41", so "código 14" is purpose 1 with modality 4.
        int f, m, r;
        // All messages joined in check order; the "tudo vazio" case shows that order, from
        // registration down to the informant's link.
        QString esperado;
    };
    // Valid purpose-1 company that most cases change one field of, so each expected text holds
    // only that field's message.
    const Valores v = empresaValida(1);
    // The RELV year bound allows three years ahead of hoje (012027 is only "posterior") but not
    // four (012028). The repeated-letter check is skipped when another error exists ("AAAA" with
    // an empty e-mail yields only the e-mail message). Code 43 accepts empty months except the
    // reference month, and a missing RELV under code 42 is reported twice, once in each wording.
    const C casos[] = {
        {"válida, finalidade 1", v, 1, 1, 0, ""},
        {"válida, código 41", empresa4(1), 4, 1, 1, ""},
        {"válida, código 50", empresa5(), 5, 0, 0, ""},
        {"válida, código 43 sem meses", com(empresa4(3), {{"DS_MES_APURACAO", ""}, {"DS_MES_RELV", ""}}), 4, 3, 1,
         "Mês de referência da apuração não informado!\n"},
        {"sem finalidade: só essa mensagem", com(v, {{"CD_IE", ""}, {"DS_EMAIL", ""}}), 0, 0, 0, semFinalidade},
        // State registration.
        {"inscrição com ponto", com(v, {{"CD_IE", "123456789.179"}}), 1, 1, 0, "Inscrição deve conter somente dígitos!\n"},
        {"inscrição replicada", com(v, {{"CD_IE", "7777777777777"}}), 1, 1, 0,
         "Inscrição inválida: dígitos replicados (7777777777777)!\n"},
        {"inscrição DV", com(v, {{"CD_IE", "1234567890178"}}), 1, 1, 0, "Inscrição inválida!\n"},
        // CNPJ.
        {"CNPJ replicado", com(v, {{"CD_CNPJ", "11111111111111"}}), 1, 1, 0,
         "CNPJ inválido: dígitos replicados (11111111111111)!\n"},
        {"CNPJ DV", com(v, {{"CD_CNPJ", "11222333000182"}}), 1, 1, 0, "CNPJ inválido - DV!\n"},
        {"CNPJ alfanumérico", com(v, {{"CD_CNPJ", "12ABC34501DE35"}}), 1, 1, 0, ""},
        // Telephone.
        {"telefone com sinais", com(v, {{"DS_TELEFONE", "+55 (65) 3333-44"}}), 1, 1, 0, ""},
        {"telefone com letra", com(v, {{"DS_TELEFONE", "65 3333 ramal"}}), 1, 1, 0,
         "Número de telefone: informe somente caracteres contidos neste conjunto: {  0123456789 (/)+.-,  }\n"},
        // Informant name.
        {"nome curto", com(v, {{"NM_INFORMANTE", "ANA L"}}), 1, 1, 0, "Nome do responsável: tamanho inválido\n"},
        {"nome sem espaço", com(v, {{"NM_INFORMANTE", "ANTONIO"}}), 1, 1, 0,
         "Nome do responsável: faltando nome, sobrenome ou formato inadequado\n"},
        {"nome acentuado", com(v, {{"NM_INFORMANTE", "JOÃO DA SILVA"}}), 1, 1, 0,
         "Nome deve conter somente letras não acentuadas, pontos ou espaços\n"},
        {"nome com pontos", com(v, {{"NM_INFORMANTE", "J. R. DA SILVA"}}), 1, 1, 0, ""},
        // Purpose 4 and purpose 3 rules.
        {"finalidade 4 sem modalidade", empresa4(1), 4, 0, 1, "Opção <Modalidade> não selecionada\n"},
        {"finalidade 4 sem motivo", empresa4(1), 4, 1, 0, "Opção <Motivo> não selecionada\n"},
        {"finalidade 4 sem RELV", com(empresa4(2), {{"DS_MES_RELV", ""}}), 4, 2, 1,
         "Mês de lançamento na RELV não informado!\nMês de lançamento na RELV não informado\n"},
        {"finalidade 3 no Simples", com(v, {{"FL_FINALIDADE", "3"}}), 3, 0, 0,
         "Finalidade <Crédito presumido-Estorno> não aplicável ao regime de apuração do <Simples Nacional>\n"},
        {"finalidade 3 em débito e crédito", com(v, {{"DS_REGIME", "2 - Débito e Crédito"}}), 3, 0, 0, ""},
        // E-mail and company name.
        {"email inválido", com(v, {{"DS_EMAIL", "jose.exemplo.com"}}), 1, 1, 0,
         "Formato de email inválido (jose.exemplo.com)\n"},
        // Letters repeated.
        {"três letras no nome do responsável", com(v, {{"NM_INFORMANTE", "JOSE DA SILLLVA"}}), 1, 1, 0,
         "Sequência replicada para a Letra <L> no nome do responsável\n"},
        {"três letras na empresa: permitido", com(v, {{"NM_EMPRESA", "CAFE AAA"}}), 1, 1, 0, ""},
        {"quatro letras na empresa", com(v, {{"NM_EMPRESA", "CAFE AAAAA BBBB"}}), 1, 1, 0,
         "Sequência replicada para a Letra <A> no nome da empresa\n"
         "Sequência replicada para a Letra <B> no nome da empresa\n"},
        {"letras não são vistas com outro erro", com(v, {{"NM_EMPRESA", "AAAA"}, {"DS_EMAIL", ""}}), 1, 1, 0,
         "Email não informado!\n"},
        // Reference month and RELV month (code 50, today 15/06/2024).
        {"mês 13", com(empresa5(), {{"DS_MES_APURACAO", "132024"}}), 5, 0, 0,
         "Mês de apuração inválido: posições MÊS inválidas\n"},
        {"mês curto", com(empresa5(), {{"DS_MES_APURACAO", "0124"}}), 5, 0, 0, "Mês de apuração inválido\n"},
        {"mês seguinte", com(empresa5(), {{"DS_MES_APURACAO", "072024"}, {"DS_MES_RELV", "072024"}}), 5, 0, 0,
         "Mês apuração posterior ao mês atual!\nMês lançamento na RELV posterior ao mês atual!\n"},
        {"ano seguinte", com(empresa5(), {{"DS_MES_APURACAO", "012025"}}), 5, 0, 0,
         "Mês de apuração inválido: ano maior que ano corrente\n"},
        {"ano zero", com(empresa5(), {{"DS_MES_APURACAO", "010000"}}), 5, 0, 0, "Mês apuração inválido!\n"},
        {"RELV vazia", com(empresa5(), {{"DS_MES_RELV", ""}}), 5, 0, 0,
         "Mês de lançamento na RELV não informado\n"},
        {"RELV curta", com(empresa5(), {{"DS_MES_RELV", "12024"}}), 5, 0, 0,
         "Mês de lançamento na RELV inválido. Use o formato MM/AAAA\n"},
        {"RELV mês 00", com(empresa5(), {{"DS_MES_RELV", "002024"}}), 5, 0, 0,
         "Mês de lançamento na RELV: posições MÊS inválidas\n"},
        {"RELV três anos à frente", com(empresa5(), {{"DS_MES_RELV", "012027"}}), 5, 0, 0,
         "Mês lançamento na RELV posterior ao mês atual!\n"},
        {"RELV quatro anos à frente", com(empresa5(), {{"DS_MES_RELV", "012028"}}), 5, 0, 0,
         "Mês de lançamento na RELV: ano maior que ano corrente\n"},
        {"RELV antes da referência", com(empresa5(), {{"DS_MES_RELV", "122023"}}), 5, 0, 0,
         "Mês de lançamento na RELV menor que mês de referência\n"},
        {"chaves inválidas", com(empresa4(1), {{"NR_NF_REST", "123"}, {"NR_NF_OP", "x"}}), 4, 1, 1,
         "Chave de acesso à NFe Restituição - ICMS ST: deve conter 44 dígitos!\n"
         "Chave de acesso à NFe Crédito ICMS Operações Próprias: deve conter somente dígitos!\n"},
        {"código 14 não confere chaves nem data", com(v, {{"NR_NF_OP", "x"}, {"DS_DATABASE", ""}}), 1, 4, 0, ""},
        // Reference date (purposes 1 to 3).
        {"data vazia", com(v, {{"DS_DATABASE", "  /  /    "}}), 1, 1, 0,
         "Data de referência da apuração não informada\n"},
        {"data curta", com(v, {{"DS_DATABASE", "1/1/2024"}}), 1, 1, 0,
         "Data de referência da apuração inválida: formato esperado dd/mm/yyyy\n"},
        {"dia 32", com(v, {{"DS_DATABASE", "32/01/2024"}}), 1, 1, 0, "Data de referência: dia inválido\n"},
        {"mês 13 na data", com(v, {{"DS_DATABASE", "01/13/2024"}}), 1, 1, 0, "Data de referência: mês inválido\n"},
        {"31 de fevereiro", com(v, {{"DS_DATABASE", "31/02/2024"}}), 1, 1, 0,
         "Data de referência da apuração inválida: use o formato -> dd/mm/aaaa\n"},
        {"data futura", com(v, {{"DS_DATABASE", "16/06/2024"}}), 1, 1, 0,
         "Data de referência da apuração inválida: maior que data atual\n"},
        {"data de hoje", com(v, {{"DS_DATABASE", "15/06/2024"}}), 1, 1, 0, ""},
        // Informant document.
        {"CPF replicado", com(v, {{"CD_DOCUMENTO", "22222222222"}}), 1, 1, 0,
         "CPF inválido: dígitos replicados (22222222222)!\n"},
        {"CPF inválido", com(v, {{"CD_DOCUMENTO", "52998224726"}, {"TP_INFORMANTE", "7 - Titular-Empresa individual"}}),
         1, 1, 0, "Vínculo empresarial: 7 - Titular-Empresa individual - CPF Inválido!\n"},
        {"contabilista com qualquer documento", com(v, {{"TP_INFORMANTE", "5 - Contabilista"}, {"CD_DOCUMENTO", "X"}}),
         1, 1, 0, ""},
        {"contabilista sem CRC", com(v, {{"TP_INFORMANTE", "5 - Contabilista"}, {"CD_DOCUMENTO", " "}}), 1, 1, 0,
         "Vínculo empresarial: CRC não informado!\n"},
        {"escritório com CNPJ", com(v, {{"TP_INFORMANTE", "6 - Escritório contábil"}, {"CD_DOCUMENTO", cnpjB}}), 1, 1, 0,
         ""},
        {"escritório com CPF", com(v, {{"TP_INFORMANTE", "6 - Escritório contábil"}}), 1, 1, 0,
         "Vínculo empresarial: 6 - Escritório contábil - CNPJ Inválido!\n"},
        // Values the company file cannot hold.
        {"barra vertical", com(v, {{"NM_EMPRESA", "A|B"}}), 1, 1, 0,
         "Campo Empresa: o caractere \"|\" não é permitido!\n"},
        // Everything missing: one message per check, in order.
        {"tudo vazio",
         {{"ID", "1"}, {"FL_FINALIDADE", "1"}}, 1, 1, 0,
         "Inscrição não informada!\nCNPJ não informado!\nNúmero de telefone não informado\n"
         "Regime de apuração não selecionado\nNome do responsável não informado\nEmail não informado!\n"
         "Nome empresarial não informado\nData de referência da apuração não informada\n"
         "Vínculo empresarial não informado!\n"},
    };
    // The case name goes into the failure output, so a mismatch names its case.
    for (const C &c : casos)
        EXPECT_EQ(valida(c.valores, c.f, c.m, c.r), c.esperado) << c.nome;
}

// The first call runs on an empty table with no current record and no purpose chosen, and still
// returns empty.
TEST(ValidacaoEmpresa, SemRegrasAtivasOuSemRegistroNadaConfere)
{
    Tela tela(0, 0, 0);
    ModuloDados dm;
    EXPECT_EQ(ValidaDadosEmpresa(dm.cdsEmpresas, tela.cadastro, true, nullptr, hoje), "");
    // A record being inserted is checked.
    dm.cdsEmpresas.acrescenta();
    // A record still being inserted is checked, and with no purpose chosen the result is the
    // purpose message alone.
    EXPECT_EQ(ValidaDadosEmpresa(dm.cdsEmpresas, tela.cadastro, true, nullptr, hoje), semFinalidade);
    // Drops the empty insert so the next row is added on a clean table.
    dm.cdsEmpresas.cancela();
    acrescentaEmpresa(dm.cdsEmpresas, {{"ID", "1"}});
    // A posted row holding only an ID, with the third argument false, returns no message at all.
    EXPECT_EQ(ValidaDadosEmpresa(dm.cdsEmpresas, tela.cadastro, false, nullptr, hoje), "");
}

TEST(ValidacaoEmpresa, EfeitosNaTelaENoRegistro)
{
    ModuloDados dm;
    Tabela &t = dm.cdsEmpresas;
    // Purpose 4, modality 1, reason 1: the "código 41" setup that validates cleanly.
    Tela tela(4, 1, 1);
    // Starts the data-origin choice at "none" so the later check shows that validation sets it to
    // the first item.
    tela.cadastro.origemDados.indice = -1;
    // Table events off, so the inserted record is filled without the table rules running on each
    // field.
    t.defineEventosAtivos(false);
    t.acrescenta();
    for (const auto &p : empresa4(1))
        t.defineTexto(p.first, p.second);
    // Provision fields are cleared so the values checked afterwards can only have come from
    // validation.
    t.defineTexto("DS_DISPOSITIVO", "");
    t.defineTexto("NR_DISPOSITIVO", "");
    // Output parameter: validation fills it when a pointer is passed.
    GruposNFe grupos;
    EXPECT_EQ(ValidaDadosEmpresa(t, tela.cadastro, true, &grupos, hoje), "");
    // The provision of purpose 4 is set in the record being inserted.
    EXPECT_EQ(t.texto("DS_DISPOSITIVO"), "DC - RICMS");
    EXPECT_EQ(t.texto("NR_DISPOSITIVO"), "48589");
    EXPECT_EQ(t.texto("NR_DISPOSITIVO_ANO"), "2023");
    EXPECT_EQ(tela.cadastro.origemDados.indice, 0);
    // The group flags that validation writes for code 41 with these keys.
    EXPECT_TRUE(grupos == (GruposNFe{false, true, true}));

    // Single-item lists get their item chosen.
    tela.cadastro.modalidade.itens = QStringList{"1 - Única"};
    tela.cadastro.modalidade.indice = -1;
    tela.cadastro.motivo.itens = QStringList{"1 - Único"};
    tela.cadastro.motivo.indice = -1;
    ValidaDadosEmpresa(t, tela.cadastro, true, &grupos, hoje);
    EXPECT_EQ(tela.cadastro.modalidade.indice, 0);
    EXPECT_EQ(tela.cadastro.motivo.indice, 0);
}

// ValidacaoBasicaEmpresa works on a TEmpresa value rather than a table row; a non-empty result
// begins with "Válidações prévias: \n\n" followed by the messages.
TEST(ValidacaoEmpresa, ValidacaoBasica)
{
    struct C
    {
        const char *nome;
        int finalidade, modalidade;
        // Fields copied into the TEmpresa; everything else keeps its default.
        QString ie, regime, flFinalidade, data, mes, relv;
        QString esperado;
    };
    // Purpose 2 needs a reference date and purpose 5 a reference month; code 42 needs the RELV
    // month, while code 43 accepts it empty. The "inscrição e regime" case shows a bad check digit
    // and a regime other than 1 or 2 both being reported.
    const C casos[] = {
        {"válida", 1, 1, ieA, "1 - Simples Nacional", "1", "31/12/2023", "", "", ""},
        {"inscrição e regime", 1, 1, "1234567890178", "3 - Outro", "1", "31/12/2023", "", "",
         "Válidações prévias: \n\nInscrição inválida!\n"
         "Regime de apuração deve ser (1-Simples Nacional) ou (2-Débito e Crédito)!\n"},
        {"sem finalidade", 0, 0, ieA, "2 - Débito e Crédito", "1", "", "", "",
         "Válidações prévias: \n\nInforme Finalidade e suas derivações de Modalidade e Motivos quando for o caso\n"
         "Selecionar Finalidade!\n"},
        {"finalidade 2 sem data", 2, 0, ieA, "2 - Débito e Crédito", "2", "", "", "",
         "Válidações prévias: \n\nData de Referência não informada!\n"},
        {"finalidade 5 sem mês", 5, 0, ieA, "1 - Simples Nacional", "5", "", "", "",
         "Válidações prévias: \n\nMês de referência da apuração não informado!\n"},
        {"código 42 sem RELV", 4, 2, ieA, "1 - Simples Nacional", "4", "", "012024", "",
         "Válidações prévias: \n\nMês de lançamento na RELV não informado!\n"},
        {"código 43 sem RELV", 4, 3, ieA, "1 - Simples Nacional", "4", "", "012024", "", ""},
    };
    for (const C &c : casos) {
        // Reason is always 0 here; these checks do not depend on it.
        Tela tela(c.finalidade, c.modalidade, 0);
        // A fresh TEmpresa starts with an empty provision number and year, so the checks after the
        // call show validation replacing them.
        TEmpresa e;
        e.CD_IE = c.ie;
        e.DS_REGIME = c.regime;
        e.FL_FINALIDADE = c.flFinalidade;
        e.DS_DATABASE = c.data;
        e.DS_MES_APURACAO = c.mes;
        e.DS_MES_RELV = c.relv;
        EXPECT_EQ(ValidacaoBasicaEmpresa(e, tela.cadastro), c.esperado) << c.nome;
        // An empty provision becomes "0000".
        EXPECT_EQ(e.NR_DISPOSITIVO, "0000") << c.nome;
        EXPECT_EQ(e.NR_DISPOSITIVO_ANO, "0000") << c.nome;
    }
}

TEST(ValidacaoEmpresa, FormaDoEmail)
{
    // The accepted cases show that a dot before the at sign counts. A trailing dot, no dot at all,
    // an empty part before "@", a space or a missing "@" are all rejected.
    struct C { const char *email; bool aceito; };
    const C casos[] = {
        {"jose@exemplo.com", true}, {"jose.silva@exemplo", true}, // the dot before the at sign is enough
        {"jose@exemplo.", false},   {"jose@exemplocom", false},   {"@exemplo.com", false},
        {"jose exemplo@x.com", false}, {"jose.exemplo.com", false}, {"a@b.c", true}, {"x@.", false},
    };
    for (const C &c : casos)
        EXPECT_EQ(ValidaEmail(QString::fromUtf8(c.email)), c.aceito) << c.email;
}

TEST(ValidacaoEmpresa, LegendaDoDocumento)
{
    // The informant types in screen order; the test requires exactly seven.
    const QStringList tipos = ItensTipoInformante();
    // Only the fifth type takes a CRC and the sixth a CNPJ, which matches "5 - Contabilista" and
    // "6 - Escritório contábil" in the case table; all the others take a CPF.
    const QStringList esperadas = {"Informe CPF", "Informe CPF", "Informe CPF", "Informe CPF",
                                   "Informe CRC", "Informe CNPJ", "Informe CPF"};
    ASSERT_EQ(tipos.size(), 7);
    for (int i = 0; i < tipos.size(); ++i)
        EXPECT_EQ(RetornaTipoDocumentoResponsavel(tipos.at(i), "Documento:"), esperadas.at(i)) << i;
    // With an empty type, the second argument is returned as given.
    EXPECT_EQ(RetornaTipoDocumentoResponsavel("", "Informe CRC"), "Informe CRC");
}

TEST(ValidacaoEmpresa, AjudaDaInscricaoUnica)
{
    // Runs once with a queued "Sim" answer and once with no answer, which gives "N".
    for (const bool sim : {true, false}) {
        InteracaoRoteirizada ui;
        if (sim)
            ui.enfileiraResposta(Botao::Sim);
        EXPECT_EQ(PerguntaInscricaoUnica(ui), sim ? "S" : "N");
        // Exactly one dialog is shown per call, holding the legal text and then the question.
        ASSERT_EQ(ui.eventos().size(), 1);
        EXPECT_EQ(ui.eventos().first().titulo, "Inscrição Única");
        EXPECT_TRUE(ui.eventos().first().texto.startsWith("RICMS/2023\n\n(...)\n\nArt. 61.  "));
        EXPECT_TRUE(ui.eventos().first().texto.endsWith(
            "inscrição única.\n\n" + QString(78, '-') + "\n\nEsta inscrição enquadra-se como inscrição única, nos termos acima?"));
    }
    // The field hint is the label with "Informar " in front.
    EXPECT_EQ(DicaCampoEmpresa("DS_MES_RELV", "Lançamento-RELV (mm/aaaa):"), "Informar Lançamento-RELV (mm/aaaa):");
    EXPECT_EQ(CorFocoCadastroEmpresa(), QColor(255, 255, 125));
}

// The fields that become part of the declaration's file names must have
// their forms, both where a company is stored and where it is selected.
TEST(ValidacaoEmpresa, CamposDoNomeDeArquivo)
{
    // Each case runs both through the direct file-name check and through ValidacaoBasicaEmpresa on
    // a company.
    struct C
    {
        const char *nome;
        QString dispositivo, numero, ano, ieUnica, cnpj;
        QString esperado;
    };
    // A punctuated CNPJ is rejected only with single registration, because only then does the CNPJ
    // go into the name. A "/" in the provision type, or path characters in its number or year, are
    // rejected.
    const C casos[] = {
        {"valores do programa", "RS - Resolução", "4855", "2015", "N", cnpjA, ""},
        {"nenhuma finalidade", "", "", "", "N", cnpjA, ""},
        {"inscrição única", "DC - RICMS", "48589", "2023", "S", cnpjA, ""},
        {"tipo com barra", "R/ - Resolução", "4855", "2015", "N", cnpjA,
         "Dispositivo legal: tipo inválido (R/ - Resolução)!\n"},
        {"número e ano com caminho", "RS - Resolução", "../..", "20\\5", "N", cnpjA,
         "Dispositivo legal: o número deve conter somente dígitos (../..)!\n"
         "Dispositivo legal: o ano deve conter somente dígitos (20\\5)!\n"},
        {"CNPJ pontuado com inscrição única", "RS - Resolução", "4855", "2015", "S", "11.222.333/0001-81",
         "CNPJ deve conter somente letras e dígitos (11.222.333/0001-81)!\n"},
        {"CNPJ pontuado sem inscrição única não entra no nome", "RS - Resolução", "4855", "2015", "N",
         "11.222.333/0001-81", ""},
    };
    for (const C &c : casos) {
        // The fourth argument is true only for "S".
        EXPECT_EQ(ValidaCamposDoNomeDeArquivo(c.dispositivo, c.numero, c.ano, c.ieUnica == "S", c.cnpj), c.esperado)
            << c.nome;

        // Where the selected company is checked.
        Tela tela(1, 1, 0);
        TEmpresa e;
        e.CD_IE = ieA;
        e.DS_REGIME = "1 - Simples Nacional";
        e.FL_FINALIDADE = "1";
        e.DS_DATABASE = "31/12/2023";
        e.DS_DISPOSITIVO = c.dispositivo;
        e.NR_DISPOSITIVO = c.numero;
        e.NR_DISPOSITIVO_ANO = c.ano;
        e.FL_IE_UNICA = c.ieUnica;
        e.CD_CNPJ = c.cnpj;
        // Basic validation reports the same messages as the direct check, with its usual prefix.
        EXPECT_EQ(ValidacaoBasicaEmpresa(e, tela.cadastro),
                  c.esperado.isEmpty() ? QString() : "Válidações prévias: \n\n" + c.esperado)
            << c.nome;
    }
}

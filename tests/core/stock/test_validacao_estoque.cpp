/*
 * Checks stock item validation. ValidaItensEstoque runs over the whole stock table in mode 2 and
 * writes a report, and ValidaItemEstoqueModo1 checks the row being edited. The reference for each
 * comparison is the rule code applied to one item at a time (RetornaErrosDoRegistroAtualDoEstoque,
 * VerificadorItens). The faster paths read the table by position, split it into two halves, or
 * check items ahead in batches. They must give the same report lines, hints, notices and cell
 * values. Each test builds its own AmbienteEstoqueTeste from a purpose code and items given as
 * field/value pairs.
 */
#include "ambiente_estoque_teste.h"

#include "gtest_qt.h"
#include "stock/validacao_estoque.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Pipe-separated list of accepted regime/purpose/mode codes. It is given to every validation
// context, so the environment's company parameters pass unless a test changes them.
const QString kValidas = QStringLiteral("110|220|111|112|113|114|120|130|141|142|143|150|211|212|213|214|220|230|");

} // namespace

// Twelve purpose-20 items. Item 1 has no description, item 3 a negative FEM value, and item 12 an
// NCM code that is not in the table, so two items carry errors. The report replaces whatever
// slErros held before.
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
    // Four lines: the header, a line of 220 dashes, and one line each for items 3 and 12, starting
    // with the record number. The earlier line is gone.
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
    // Row 0 is item 1. Its empty description is filled from the NCM table, and its empty VR_FEM is
    // stored as "0". Table events are on again after the run.
    EXPECT_EQ(a.valor(0, "DS_PRODMERC"), "Águas minerais");
    EXPECT_EQ(a.valor(0, "VR_FEM"), "0");
    EXPECT_TRUE(a.estoque().eventosAtivos());

    // Structural titles show the field names.
    a.amb.estado.tituloDescritivo = false;
    // Running again rewrites the report, so index 3 is still item 12's NCM line, now naming the
    // field by its structural title.
    ValidaItensEstoque(a.amb, a.estoque(), ctx, slErros);
    EXPECT_EQ(slErros.at(3), "- Registro: 12" + QString(6, ' ') + "CD_NCM (99999999) não localizado na lista de códigos NCM atual!");
}

// An unknown regime code gives, after the header and separator, one line of advice and then the
// three parameters to review.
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

// The cancel is pending when the run starts and the queued answer confirms it. So no item is
// counted, and the confirmation question is asked exactly once.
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

// Mode 1 works on a row that is still in edit, with purpose 13. The minimum ICMS-ST is (2 × 10) ×
// (7 / 100) = 1,40, so a value of 0,5 gives one message.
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
    // With VR_ICMS_ST at 1 the list is empty. The row, still in edit, then posts.
    EXPECT_TRUE(ValidaItemEstoqueModo1(a.amb, t, ctx, &dica).isEmpty());
    EXPECT_TRUE(t.posta());
}

namespace {

// Purpose-11 items as field/value pairs: (A) values to check, (B) a margin and
// a description given, (C) an unknown NCM and a negative quantity, (D) blank
// required fields and a bad EAN, (E) a negative base, (F) no values at all.
using ItemTeste = QList<QPair<QString, QString>>;
// Built once on first call and shared by every test that uses it. acrescentaItensVariados picks
// models by their index, A = 0 through F = 5.
const QList<ItemTeste> &modelosDeItens()
{
    static const QList<ItemTeste> modelos = {
        {{"CD_SPED", "A"}, {"CD_NCM", "22021000"}, {"TP_UNIDADE", "UN"}, {"TP_VALOR", "1"}, {"QT_PRODMERC", "3"},
         {"VR_UNITARIO_PMPF", "10,999"}, {"ALQ_ICMS_ST", "18"}, {"VR_BC_ST", "32"}, {"VR_ICMS_ST", "5"}},
        {{"CD_SPED", "B"}, {"CD_NCM", "22021000"}, {"DS_PRODMERC", "Água"}, {"TP_UNIDADE", "UN"}, {"TP_VALOR", "2"},
         {"QT_PRODMERC", "2"}, {"VR_UNITARIO_PMPF", "4,5"}, {"ALQ_ICMS_ST", "18"}, {"PC_MVA", "10"},
         {"VR_BC_ST", "9"}, {"VR_ICMS_ST", "1"}},
        {{"CD_SPED", "C"}, {"CD_NCM", "99999999"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", "-1"}},
        {{"CD_SPED", ""}, {"CD_NCM", "22021000"}, {"CD_EAN13", "78A"}, {"TP_UNIDADE", ""}},
        {{"CD_SPED", "E"}, {"CD_NCM", "22021000"}, {"TP_UNIDADE", "KG"}, {"TP_VALOR", "1"}, {"QT_PRODMERC", "1"},
         {"VR_UNITARIO_PMPF", "1"}, {"ALQ_ICMS_ST", "0,5"}, {"PC_MVA", "3"}, {"VR_BC_ST", "-2"}},
        {{"CD_SPED", "F"}, {"CD_NCM", "22021000"}, {"TP_UNIDADE", "UN"}},
    };
    return modelos;
}

} // namespace

// A run over the stock table (field names looked up once, values read by
// position) reports and changes what checking each item on its own does.
TEST(ValidacaoEstoque, PassagemPelaTabelaIgualAVerificarItemAItem)
{
    // Purpose 11, so margins come from the FEM list and TP_VALOR is visible.
    AmbienteEstoqueTeste a(QStringLiteral("11"));
    // The first five models: errors, a description to fill, a margin to raise.
    const QList<ItemTeste> itens = modelosDeItens().mid(0, 5);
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
    // Descriptive titles, as ValidaItensEstoque used by default in the first test, so the expected
    // lines name fields the way the table run does.
    const CamposDaFinalidadeTabela campos(t, true);
    // The rule context is filled by hand from the company parameters and from the same lookup
    // tables that the validation context carries.
    ContextoRegrasItem regras;
    regras.regime = a.amb.empresa.FL_REGIME;
    regras.finaModa = a.amb.empresa.FinaModa;
    regras.regimeFinaModaValidas = ctx.regimeFinaModaValidas;
    regras.campos = &campos;
    regras.ncm = &ncm;
    regras.fem = &fem;
    // The table's field layout in column order, so column c of a row and field c of the record are
    // the same field.
    const QVector<InfoCampo> layout = RegistroItemTabela(t).campos();
    QStringList esperado;
    QList<QStringList> valoresDepois;
    for (int l = 0; l < t.quantidade(); ++l) {
        // Each row is copied into a standalone record. Numeric cells go through defineNumero, so
        // an empty cell stays empty instead of becoming 0. Text cells are copied only when they
        // have text.
        RegistroItemMapa r(layout, l + 1);
        for (int c = 0; c < layout.size(); ++c) {
            const QString texto = t.registro(l).texto(c);
            if (layout.at(c).numerico())
                r.defineNumero(layout.at(c).nome, texto);
            else if (!texto.isEmpty())
                r.gravaTexto(layout.at(c).nome, texto);
        }
        // The mode 2 rules append their lines to esperado and may change the copy: a description
        // filled, empty numbers set, a margin raised.
        RetornaErrosDoRegistroAtualDoEstoque(2, r, regras, esperado);
        QStringList v;
        for (const InfoCampo &c : layout)
            v << (r.vazio(c.nome) ? QString() : r.texto(c.nome));
        valoresDepois << v;
    }
    // At least six lines, so the comparison below is not between two empty reports.
    ASSERT_GE(esperado.size(), 6);

    QStringList slErros;
    ValidaItensEstoque(a.amb, t, ctx, slErros);
    // mid(2) drops the header and separator, which the item-by-item run does not produce.
    EXPECT_EQ(slErros.mid(2), esperado);
    for (int l = 0; l < t.quantidade(); ++l) {
        QStringList v;
        for (int c = 0; c < layout.size(); ++c)
            v << t.registro(l).texto(c);
        EXPECT_EQ(v, valoresDepois.at(l)) << "item " << l + 1;
    }
}

namespace {

// What a mode 2 pass leaves: the report, the counts, every cell of every row,
// the notices and what the user was shown.
struct PassagemModo2
{
    QStringList erros;
    int itens = 0;
    int itensComErro = 0;
    bool cancelado = false;
    QList<QStringList> linhas;
    QStringList avisos;
    // Number of progress calls that the interaction received during the run.
    int progressos = 0;
    // Questions put to the user, such as the cancel confirmation.
    QStringList perguntas;
};

// `quantidade` purpose-11 items with errors, descriptions to fill, empty
// numbers to zero, margins to raise and items without values spread over the
// whole table (the items around the middle and the last one carry errors).
void acrescentaItensVariados(AmbienteEstoqueTeste &a, int quantidade)
{
    const QList<ItemTeste> &modelos = modelosDeItens();
    const int meio = quantidade / 2;
    for (int i = 0; i < quantidade; ++i) {
        // Items within two of the middle, and the last item, alternate between models 2 and 3 (C
        // and D, the error models) by parity. The rest take model (i × 7) mod 6. For 1201 items
        // the middle is 600, so indexes 598 to 602 and 1200 carry errors, and index 1 takes model
        // 1.
        const int modelo = std::abs(i - meio) <= 2 || i == quantidade - 1 ? 2 + (i % 2) : (i * 7) % modelos.size();
        a.acrescenta(ItemTeste{{"NR_REGISTRO", QString::number(i + 1)}} + modelos.at(modelo));
    }
}

// Every cell of every row of the view ("<nulo>" for a null).
QList<QStringList> celulas(Tabela &t)
{
    QList<QStringList> r;
    for (int l = 0; l < t.quantidade(); ++l) {
        QStringList v;
        for (int c = 0; c < t.quantidadeCampos(); ++c)
            v << (t.registro(l).nulo(c) ? QStringLiteral("<nulo>") : t.registro(l).texto(c));
        r << v;
    }
    return r;
}

// The items of acrescentaItensVariados checked with the given threshold for
// the two halves; `cancelarApos` progress calls (-1: never) before a
// cancellation that is confirmed.
PassagemModo2 passagemModo2(int quantidade, int itensParaDividir, int cancelarApos = -1, bool tabelaNcm = true)
{
    AmbienteEstoqueTeste a(QStringLiteral("11"));
    acrescentaItensVariados(a, quantidade);
    ConsultaNcmMapa ncm;
    ncm.adiciona("22021000", "Águas\tminerais");
    ConsultaFemLista fem;
    fem.adiciona({"22021000", "Sim", 35.0});
    PassagemModo2 p;
    ContextoValidacaoEstoque ctx;
    ctx.regimeFinaModaValidas = kValidas;
    // Without an NCM table the context gets nullptr, and the case list expects a single notice for
    // it.
    ctx.ncm = tabelaNcm ? &ncm : nullptr;
    ctx.fem = &fem;
    ctx.avisos = &p.avisos;
    ctx.agora = QDateTime(QDate(2024, 1, 31), QTime(17, 45, 2));
    ctx.versao = QStringLiteral("3.0.1.6");
    // Passed through unchanged. DuasMetadesDaoOMesmoQueUmaPassagem compares a run using the
    // largest int with a run using 2.
    ctx.itensParaDividir = itensParaDividir;
    // A cancellation is raised after the given number of progress calls, and the queued Sim
    // confirms it.
    if (cancelarApos >= 0) {
        a.interacao.cancelaAposProgressos(cancelarApos);
        a.interacao.enfileiraResposta(Botao::Sim);
    }

    const ResultadoValidacaoEstoque r = ValidaItensEstoque(a.amb, a.estoque(), ctx, p.erros);
    p.itens = r.itens;
    p.itensComErro = r.itensComErro;
    p.cancelado = r.cancelado;
    Tabela &t = a.estoque();
    // Whatever path the run took, it must leave the table out of edit and back on the first row.
    EXPECT_FALSE(t.emEdicao());
    EXPECT_EQ(t.linhaAtual(), 0);
    p.linhas = celulas(t);
    p.progressos = a.interacao.chamadasProgresso();
    p.perguntas = a.interacao.perguntas();
    return p;
}

void comparaPassagens(const PassagemModo2 &umaPassagem, const PassagemModo2 &duasMetades)
{
    EXPECT_EQ(duasMetades.erros, umaPassagem.erros);
    EXPECT_EQ(duasMetades.itens, umaPassagem.itens);
    EXPECT_EQ(duasMetades.itensComErro, umaPassagem.itensComErro);
    EXPECT_EQ(duasMetades.cancelado, umaPassagem.cancelado);
    EXPECT_EQ(duasMetades.avisos, umaPassagem.avisos);
    EXPECT_EQ(duasMetades.progressos, umaPassagem.progressos);
    EXPECT_EQ(duasMetades.perguntas, umaPassagem.perguntas);
    ASSERT_EQ(duasMetades.linhas.size(), umaPassagem.linhas.size());
    for (int l = 0; l < umaPassagem.linhas.size(); ++l)
        ASSERT_EQ(duasMetades.linhas.at(l), umaPassagem.linhas.at(l)) << "item " << l + 1;
}

} // namespace

TEST(ValidacaoEstoque, DuasMetadesDaoOMesmoQueUmaPassagem)
{
    const struct
    {
        const char *caso;
        int quantidade;
        int cancelarApos;
        bool tabelaNcm;
    } casos[] = {
        {"a table of 1201 items, through to the end", 1201, -1, true},
        {"cancelled at item 1001, in the second half", 1201, 3, true},
        {"cancelled at item 501, in the first half", 1201, 2, true},
        {"cancelled at the last item", 1201, 4, true},
        {"an even count", 1000, -1, true},
        {"three items (one in the first half)", 3, -1, true},
        {"two items", 2, -1, true},
        {"empty NCM table: one notice", 1201, -1, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // One run uses a threshold no table reaches and the other uses 2, over the same items and
        // cancellation point. Everything both runs leave must match.
        const PassagemModo2 uma = passagemModo2(c.quantidade, std::numeric_limits<int>::max(), c.cancelarApos,
                                                c.tabelaNcm);
        const PassagemModo2 duas = passagemModo2(c.quantidade, 2, c.cancelarApos, c.tabelaNcm);
        ASSERT_GE(uma.erros.size(), 2);
        // For long runs that reach the end, record meio, record meio + 1 and the last record must
        // all have lines, so both halves and their boundary have errors to compare. With 1201
        // items these are records 600, 601 and 1201, all given error models above.
        if (c.quantidade > 1000 && c.cancelarApos < 0) {
            // Errors on both sides of the middle, changes in both halves.
            const int meio = c.quantidade / 2;
            for (int posicao : {meio, meio + 1, c.quantidade})
                EXPECT_TRUE(std::any_of(uma.erros.cbegin(), uma.erros.cend(), [&](const QString &l) {
                    return l.startsWith(PrefixoRegistro(posicao));
                })) << "no line of item " << posicao;
        }
        comparaPassagens(uma, duas);
    }
}

namespace {

// Every hint-strip call, in order.
struct PainelDicaLista : PainelDica
{
    // Each hint text is recorded in call order.
    void exibeDica(const QString &texto) override { chamadas << texto; }
    // A clear of the type indicator goes into the same list as a marker, so the interleaving of
    // both calls is compared too.
    void limpaIndicadorTipo() override { chamadas << QStringLiteral("<limpa tipo>"); }
    QStringList chamadas;
};

// Two generation-like passes (the loop moves the current row, asks the check
// of the item, posts what it changed) over the items of
// acrescentaItensVariados: with one VerificadorItens item by item
// (itensPorVez 0), or checked ahead `itensPorVez` at a time.
struct PassagemGeracao
{
    QStringList erros;
    QStringList dicas;
    QStringList avisos;
    QList<QStringList> linhas;
};

PassagemGeracao passagemGeracao(int quantidade, int itensPorVez)
{
    AmbienteEstoqueTeste a(QStringLiteral("11"));
    acrescentaItensVariados(a, quantidade);
    ConsultaNcmMapa ncm;
    ncm.adiciona("22021000", "Águas\tminerais");
    ConsultaFemLista fem;
    fem.adiciona({"22021000", "Sim", 35.0});
    Tabela &t = a.estoque();
    const CamposDaFinalidadeTabela campos(t, true);
    PassagemGeracao p;
    PainelDicaLista dica;
    ContextoRegrasItem regras;
    regras.regime = a.amb.empresa.FL_REGIME;
    regras.finaModa = a.amb.empresa.FinaModa;
    regras.regimeFinaModaValidas = kValidas;
    regras.campos = &campos;
    regras.ncm = &ncm;
    regras.fem = &fem;
    regras.dica = &dica;
    regras.avisos = &p.avisos;
    t.defineEventosAtivos(false);
    RegistroItemTabela item(t);
    // The item-by-item checker works in mode 2 through RegistroItemTabela on the current row.
    // itensPorVez decides which of the two checkers the loop calls.
    VerificadorItens umPorUm(2, item, regras);
    VerificacaoAntecipadaItens adiante(t, regras);
    adiante.defineItensPorVez(itensPorVez);
    for (int passagem = 0; passagem < 2; ++passagem) {
        if (passagem == 1) { // between the passes an item changes and one is added
            // Row 9 (item 10) gets a negative quantity, and an item with an unknown NCM is
            // appended. A checker that reused results from the first pass would then differ on the
            // second.
            t.vaiParaLinha(9);
            t.edita();
            t.defineTexto("QT_PRODMERC", "-5");
            t.posta();
            a.acrescenta({{"CD_SPED", "G"}, {"CD_NCM", "11111111"}, {"TP_UNIDADE", "UN"}});
        }
        for (int i = 0; i < t.quantidade(); ++i) {
            t.vaiParaLinha(i);
            if (itensPorVez == 0)
                umPorUm.verifica(p.erros);
            else
                adiante.verifica(i + 1, p.erros);
            // Changes that the rules made to the row are posted. If posting fails, the edit is
            // dropped so the next row starts out of edit.
            if (t.emEdicao() && !t.posta())
                t.cancela();
        }
    }
    p.dicas = dica.chamadas;
    p.linhas = celulas(t);
    return p;
}

} // namespace

TEST(ValidacaoEstoque, VerificacaoAntecipadaIgualAItemPorItem)
{
    // The item-by-item pass is the reference. More than 500 error lines and some hints make sure
    // the comparison has content.
    const PassagemGeracao umPorUm = passagemGeracao(1201, 0);
    ASSERT_GT(umPorUm.erros.size(), 500);
    ASSERT_FALSE(umPorUm.dicas.isEmpty());
    // Batch sizes range from single items to 4096, larger than the whole table. With 7, 1201 items
    // leave a short last batch of 4.
    for (int itensPorVez : {1, 2, 7, 600, 4096}) {
        SCOPED_TRACE(itensPorVez);
        const PassagemGeracao adiante = passagemGeracao(1201, itensPorVez);
        EXPECT_EQ(adiante.erros, umPorUm.erros);
        EXPECT_EQ(adiante.dicas, umPorUm.dicas);
        EXPECT_EQ(adiante.avisos, umPorUm.avisos);
        ASSERT_EQ(adiante.linhas.size(), umPorUm.linhas.size());
        for (int l = 0; l < umPorUm.linhas.size(); ++l)
            ASSERT_EQ(adiante.linhas.at(l), umPorUm.linhas.at(l)) << "item " << l + 1;
    }
}

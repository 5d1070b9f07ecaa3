/*
 * Tests Tabela, an in-memory table with an edit buffer, a sorted and filtered view, bookmarks,
 * event hooks and Qt signals for models. Edits follow a cycle: acrescenta, insere or edita opens a
 * buffer, and the setters work only while it is open. posta runs antesDePostar and the
 * required-field checks before storing, cancela discards, and navigation posts a pending edit
 * first. linhaAtual and registro(i) refer to positions in the current view, which an index, an
 * order or a filter rebuilds, while quantidadeTotal counts every stored row. Carga fills many rows
 * and rebuilds the view once.
 */
#include "base/tabela.h"
#include "gtest_qt.h"


#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// A small table: a text key, a text of 5, an integer and a float.
void defineCamposPadrao(Tabela &t)
{
    t.adicionaCampo(Campo::texto("NOME", 20, "Nome"));
    t.adicionaCampo(Campo::texto("CURTO", 5));
    t.adicionaCampo(Campo::inteiro("NR"));
    Campo vr = Campo::flutuante("VR", "Valor");
    // The display format has a thousands separator and the edit format has none; see the
    // conversion test.
    vr.formatoExibicao = "#,##0.00";
    vr.formatoEdicao = "0.00";
    t.adicionaCampo(vr);
}

void acrescentaLinha(Tabela &t, const QString &nome, qint64 nr, double vr)
{
    ASSERT_TRUE(t.acrescenta());
    t.defineTexto("NOME", nome);
    t.defineInteiro("NR", nr);
    t.defineReal("VR", vr);
    ASSERT_TRUE(t.posta());
}

QStringList nomesNaOrdem(const Tabela &t)
{
    // Reads each row by position, so it works on a const table and needs no cursor.
    QStringList r;
    for (int i = 0; i < t.quantidade(); ++i)
        r << t.registro(i).texto("NOME");
    return r;
}

// Records the arguments of each emission of a signal (Qt Test is not linked).
struct Espiao
{
    QList<QList<int>> chamadas;
    template <typename... Args, typename Sinal>
    Espiao(Tabela *t, Sinal sinal)
    {
        // Each argument is converted to int, so only signals with integer-like arguments can be
        // spied; a signal without arguments records an empty list.
        QObject::connect(t, sinal, [this](auto... args) { chamadas.append(QList<int>{int(args)...}); });
    }
    int count() const { return int(chamadas.size()); }
    const QList<int> &at(int i) const { return chamadas.at(i); }
    void clear() { chamadas.clear(); }
};

} // namespace

TEST(Tabela, CicloDeEdicaoInsereEditaCancelaExclui)
{
    Tabela t("t");
    defineCamposPadrao(t);
    EXPECT_TRUE(t.vazia());
    // An empty table has no current row, shown as -1.
    EXPECT_EQ(t.linhaAtual(), -1);

    acrescentaLinha(t, "b", 2, 2.5);
    acrescentaLinha(t, "d", 4, 4.5);
    EXPECT_EQ(nomesNaOrdem(t), QStringList({"b", "d"}));
    // acrescenta appends at the end, so the cursor sits on the last row, 1.
    EXPECT_EQ(t.linhaAtual(), 1);

    // insere() opens the new row before the current one.
    ASSERT_TRUE(t.insere());
    EXPECT_EQ(t.estado(), EstadoTabela::Insercao);
    EXPECT_EQ(t.quantidade(), 2) << "the row being inserted is not counted";
    t.defineTexto("NOME", "c");
    ASSERT_TRUE(t.posta());
    EXPECT_EQ(nomesNaOrdem(t), QStringList({"b", "c", "d"}));
    EXPECT_EQ(t.texto("NOME"), "c");

    // Cancelling an edit restores the stored values; the buffer was visible meanwhile.
    ASSERT_TRUE(t.primeiro());
    ASSERT_TRUE(t.edita());
    t.defineTexto("NOME", "mudado");
    EXPECT_EQ(t.texto("NOME"), "mudado");
    EXPECT_EQ(t.registro(0).texto("NOME"), "mudado");
    t.cancela();
    EXPECT_EQ(t.texto("NOME"), "b");

    // Cancelling an insert returns to where the cursor was.
    ASSERT_TRUE(t.vaiParaLinha(2));
    ASSERT_TRUE(t.acrescenta());
    t.cancela();
    // The cursor is back at row 2 and the count stays at 3.
    EXPECT_EQ(t.linhaAtual(), 2);
    EXPECT_EQ(t.quantidade(), 3);

    // Deleting keeps the cursor on the position (the next row), or the last row.
    ASSERT_TRUE(t.vaiParaLinha(1));
    // Rows are b, c, d. Deleting c at row 1 leaves d there; deleting d, the last row, moves to b;
    // deleting b empties the table; a fourth delete fails.
    ASSERT_TRUE(t.exclui());
    EXPECT_EQ(t.texto("NOME"), "d");
    ASSERT_TRUE(t.exclui());
    EXPECT_EQ(t.texto("NOME"), "b");
    ASSERT_TRUE(t.exclui());
    EXPECT_TRUE(t.vazia());
    EXPECT_FALSE(t.exclui());

    // Setters refuse outside edit states; edita() on an empty table inserts.
    EXPECT_FALSE(t.defineTexto("NOME", "x"));
    ASSERT_TRUE(t.edita());
    EXPECT_EQ(t.estado(), EstadoTabela::Insercao);
}

TEST(Tabela, PostRecusadoMantemOBufferComoDigitado)
{
    Tabela t("t");
    defineCamposPadrao(t);
    // NOME is required, and the hook refuses a negative VR.
    t.defineObrigatorio("NOME", true);
    int tentativas = 0;
    t.eventos.antesDePostar = [&](Tabela &tab) {
        ++tentativas;
        return tab.real("VR") >= 0;
    };
    ASSERT_TRUE(t.acrescenta());
    t.defineReal("VR", -1);
    t.defineTexto("NOME", "ok");
    EXPECT_FALSE(t.posta());
    EXPECT_EQ(t.estado(), EstadoTabela::Insercao);
    EXPECT_EQ(t.texto("NOME"), "ok");
    EXPECT_DOUBLE_EQ(t.real("VR"), -1);
    // Navigation posts first; a refused post does not move.
    EXPECT_FALSE(t.primeiro());
    EXPECT_EQ(t.estado(), EstadoTabela::Insercao);

    t.defineReal("VR", 1);
    t.defineTexto("NOME", "");
    EXPECT_FALSE(t.posta());
    // The message uses the field's label "Nome", not its name.
    EXPECT_EQ(t.ultimoErro(), QString("O campo Nome deve ser informado."));
    t.defineTexto("NOME", "agora");
    EXPECT_TRUE(t.posta());
    // The hook ran on all four attempts: the refused post, the post inside primeiro(), the post
    // with an empty name, and the last one. So it runs even when the required check fails.
    EXPECT_EQ(tentativas, 4);
    EXPECT_EQ(t.quantidade(), 1);
}

TEST(Tabela, NavegacaoPercorreAVisaoEPostaEdicaoPendente)
{
    Tabela t("t");
    defineCamposPadrao(t);
    for (int i = 1; i <= 3; ++i)
        acrescentaLinha(t, QString("n%1").arg(i), i, i);

    QStringList vistos;
    ASSERT_TRUE(t.primeiro());
    EXPECT_TRUE(t.inicio());
    // fim() turns true only after proximo() steps past the last row, and the cursor then stays on
    // the last index, 2.
    while (!t.fim()) {
        vistos << t.texto("NOME");
        ASSERT_TRUE(t.proximo());
    }
    EXPECT_EQ(vistos, QStringList({"n1", "n2", "n3"}));
    EXPECT_EQ(t.linhaAtual(), 2);

    ASSERT_TRUE(t.edita());
    t.defineTexto("NOME", "n3b");
    ASSERT_TRUE(t.anterior()); // posts the edit
    EXPECT_EQ(t.estado(), EstadoTabela::Navegacao);
    EXPECT_EQ(t.registro(2).texto("NOME"), "n3b");
    // A position past the view (row 3 of 3) is refused.
    EXPECT_FALSE(t.vaiParaLinha(3));

    Tabela vazia("v");
    defineCamposPadrao(vazia);
    // On an empty table primeiro() succeeds, and inicio() and fim() are both true.
    EXPECT_TRUE(vazia.primeiro());
    EXPECT_TRUE(vazia.fim());
    EXPECT_TRUE(vazia.inicio());
}

TEST(Tabela, IndicesOrdenamPorVariosCamposSemCaixaEDescendente)
{
    Tabela t("t");
    defineCamposPadrao(t);
    acrescentaLinha(t, "beta", 1, 10);
    acrescentaLinha(t, "Alfa", 2, 10);
    acrescentaLinha(t, "alfa", 3, 20);
    acrescentaLinha(t, "Gama", 4, 5);
    ASSERT_TRUE(t.acrescenta()); // null name sorts first
    t.defineInteiro("NR", 5);
    ASSERT_TRUE(t.posta());

    DefinicaoIndice porNome{"IDX_NOME", {"NOME"}, false, true, {}, {}};
    // As the expected orders show, porNome sorts by name ignoring case. porValorDesc sorts VR
    // descending and then NR ascending.
    DefinicaoIndice porValorDesc{"IDX_VR", {"VR", "NR"}, false, false, {"VR"}, {}};
    t.adicionaIndice(porNome);
    t.adicionaIndice(porValorDesc);
    // Index names are matched regardless of case.
    EXPECT_TRUE(t.existeIndice("idx_nome"));
    EXPECT_FALSE(t.defineIndiceAtual("NAO_EXISTE"));

    ASSERT_TRUE(t.vaiParaLinha(0)); // "beta" is current before sorting
    ASSERT_TRUE(t.defineIndiceAtual("IDX_NOME"));
    // Case-insensitive ties keep insertion order ("Alfa" before "alfa").
    EXPECT_EQ(nomesNaOrdem(t), QStringList({"", "Alfa", "alfa", "beta", "Gama"}));
    EXPECT_EQ(t.texto("NOME"), "beta") << "the current row stays current";

    ASSERT_TRUE(t.defineIndiceAtual("IDX_VR"));
    // Trace: alfa has VR 20. beta and Alfa tie at 10, and NR 1 comes before NR 2. Gama has 5. The
    // null VR, first in ascending order, comes last.
    EXPECT_EQ(nomesNaOrdem(t), QStringList({"alfa", "beta", "Alfa", "Gama", ""}));

    // A posted change moves the row to its place and the cursor follows it.
    ASSERT_TRUE(t.localiza("NOME", "Gama"));
    ASSERT_TRUE(t.edita());
    t.defineReal("VR", 99);
    ASSERT_TRUE(t.posta());
    // Gama's VR of 99 moves it to the top, and the cursor follows it to row 0.
    EXPECT_EQ(t.linhaAtual(), 0);
    EXPECT_EQ(t.texto("NOME"), "Gama");

    // A new row is placed by the index.
    acrescentaLinha(t, "delta", 6, 15);
    // delta's VR of 15 places it between alfa (20) and beta (10), at row 2.
    EXPECT_EQ(t.linhaAtual(), 2);
    EXPECT_EQ(nomesNaOrdem(t), QStringList({"Gama", "alfa", "delta", "beta", "Alfa", ""}));

    // Ordering by field names is case-sensitive and ascending.
    t.defineOrdem({"NOME"});
    // defineOrdem clears the name of the current index.
    EXPECT_TRUE(t.indiceAtual().isEmpty());
    // A case-sensitive comparison puts uppercase names before lowercase ones.
    EXPECT_EQ(nomesNaOrdem(t), QStringList({"", "Alfa", "Gama", "alfa", "beta", "delta"}));

    t.removeIndices();
    t.defineOrdem({});
    // With no index and no order, rows appear in insertion order.
    EXPECT_EQ(nomesNaOrdem(t), QStringList({"beta", "Alfa", "alfa", "Gama", "", "delta"}));
}

TEST(Tabela, FiltrosSemCaixaPredicadoEContagens)
{
    Tabela t("t");
    defineCamposPadrao(t);
    // Filters ignore case, accented letters such as Ç and ç included.
    t.defineFiltroSemCaixa(true);
    acrescentaLinha(t, "Parafuso de AÇO", 1, 1.5);
    acrescentaLinha(t, "porca", 2, 2.5);
    acrescentaLinha(t, "Arruela de aço", 3, 1.5);

    struct Caso
    {
        Filtro filtro;
        QStringList esperado;
    };
    const Caso casos[] = {
        {Filtro::contem("NOME", "aço"), {"Parafuso de AÇO", "Arruela de aço"}},
        {Filtro::comecaCom("NOME", "P"), {"Parafuso de AÇO", "porca"}},
        {Filtro::igual("NOME", "PORCA"), {"porca"}},
        {Filtro::igual("VR", 1.5), {"Parafuso de AÇO", "Arruela de aço"}},
        {Filtro::igual("VR", "2,5"), {"porca"}},
        {Filtro::comecaCom("NR", "3"), {"Arruela de aço"}},
        {Filtro::predicado([](const Registro &r) { return r.inteiro("NR") % 2 == 1; }),
         {"Parafuso de AÇO", "Arruela de aço"}},
        {Filtro::contem("NOME", "de").e(Filtro::igual("NR", 3)), {"Arruela de aço"}},
        {Filtro::contem("NOME", "xyz"), {}},
    };
    for (const Caso &c : casos) {
        t.defineFiltro(c.filtro);
        EXPECT_TRUE(t.filtrado());
        EXPECT_EQ(nomesNaOrdem(t), c.esperado);
        // Filters change only the view; the stored total stays 3.
        EXPECT_EQ(t.quantidadeTotal(), 3);
    }

    // Case-sensitive tables compare exactly.
    t.defineFiltroSemCaixa(false);
    t.defineFiltro(Filtro::contem("NOME", "aço"));
    // With case compared exactly, "AÇO" no longer matches.
    EXPECT_EQ(nomesNaOrdem(t), QStringList({"Arruela de aço"}));

    // A posted row that no longer passes leaves the view.
    ASSERT_TRUE(t.primeiro());
    ASSERT_TRUE(t.edita());
    t.defineTexto("NOME", "Arruela");
    ASSERT_TRUE(t.posta());
    // "Arruela" no longer contains "aço", so the posted row leaves the view.
    EXPECT_TRUE(t.vazia());
    t.removeFiltro();
    EXPECT_FALSE(t.filtrado());
    EXPECT_EQ(t.quantidade(), 3);
}

TEST(Tabela, LocalizaComOpcoesEVariosCampos)
{
    Tabela t("t");
    defineCamposPadrao(t);
    acrescentaLinha(t, "84713012", 1, 10);
    acrescentaLinha(t, "Café Torrado", 2, 20);
    acrescentaLinha(t, "café torrado", 3, 20);
    acrescentaLinha(t, "Outro", 4, 20);

    struct Caso
    {
        QStringList campos;
        QVariantList valores;
        OpcoesLocalizacao opcoes;
        int linha;
    };
    // Without options the match is exact and case-sensitive. SemCaixa finds the first of the two
    // cafés, row 1. ChaveParcial matches a prefix. With several fields, all must match, and texts
    // such as "20" and "3" are converted to each field's type. An unknown field or no match gives
    // -1.
    const Caso casos[] = {
        {{"NOME"}, {"café torrado"}, {}, 2},
        {{"NOME"}, {"CAFÉ TORRADO"}, OpcaoLocalizacao::SemCaixa, 1},
        {{"NOME"}, {"8471"}, {}, -1},
        {{"NOME"}, {"8471"}, OpcaoLocalizacao::ChaveParcial, 0},
        {{"NOME"}, {"caf"}, OpcaoLocalizacao::ChaveParcial | OpcaoLocalizacao::SemCaixa, 1},
        {{"VR", "NR"}, {20.0, 4}, {}, 3},
        {{"VR", "NR"}, {"20", "3"}, {}, 2},
        {{"NR"}, {99}, {}, -1},
        {{"CAMPO_INEXISTENTE"}, {1}, {}, -1},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(t.procura(c.campos, c.valores, c.opcoes), c.linha) << c.campos.join(',').toStdString();

    ASSERT_TRUE(t.vaiParaLinha(3));
    EXPECT_FALSE(t.localiza("NOME", "nada"));
    EXPECT_EQ(t.linhaAtual(), 3) << "a failed locate does not move";
    EXPECT_TRUE(t.localiza("NOME", "café torrado", OpcaoLocalizacao::SemCaixa));
    EXPECT_EQ(t.linhaAtual(), 1);
}

TEST(Tabela, MarcadoresSobrevivemAOrdemFiltroEExclusoes)
{
    Tabela t("t");
    defineCamposPadrao(t);
    // Insertion order is c, a, b.
    for (const char *n : {"c", "a", "b"})
        acrescentaLinha(t, n, 0, 0);
    ASSERT_TRUE(t.localiza("NOME", "b"));
    const Marcador mb = t.marcador();
    ASSERT_TRUE(t.localiza("NOME", "a"));
    const Marcador ma = t.marcador();
    // Bookmarks identify rows, not positions.
    EXPECT_NE(ma, mb);

    t.defineOrdem({"NOME"});
    ASSERT_TRUE(t.vaiParaMarcador(mb));
    EXPECT_EQ(t.texto("NOME"), "b");
    // Sorted by name, b is now at row 1, and its bookmark still finds it.
    EXPECT_EQ(t.linhaAtual(), 1);

    t.defineFiltro(Filtro::igual("NOME", "c"));
    EXPECT_FALSE(t.vaiParaMarcador(mb)) << "filtered out";
    // A filtered-out row keeps a valid bookmark even though it cannot be reached.
    EXPECT_TRUE(t.marcadorValido(mb));
    t.removeFiltro();

    ASSERT_TRUE(t.vaiParaMarcador(ma));
    ASSERT_TRUE(t.exclui());
    EXPECT_FALSE(t.marcadorValido(ma));
    EXPECT_FALSE(t.vaiParaMarcador(ma));
    // The freed slot is reused by a new row with a new bookmark and no stale values.
    ASSERT_TRUE(t.acrescenta());
    t.defineTexto("NOME", "novo");
    ASSERT_TRUE(t.posta());
    EXPECT_NE(t.marcador(), ma);
    EXPECT_TRUE(t.nulo("VR"));
    // The new row's VR is null, and reading it as a number gives 0.0.
    EXPECT_DOUBLE_EQ(t.registro(t.linhaAtual()).real("VR"), 0.0);
    ASSERT_TRUE(t.vaiParaMarcador(mb));
    EXPECT_EQ(t.texto("NOME"), "b");
}

TEST(Tabela, ConversoesDeTiposTamanhoEFormatos)
{
    Tabela t("t");
    defineCamposPadrao(t);
    t.adicionaCampo(Campo::data("DT"));
    t.adicionaCampo(Campo::dataHora("DTH"));
    Campo pc = Campo::flutuante("PC");
    pc.formatoExibicao = "#,##0.00%";
    pc.formatoEdicao = "0.00%";
    t.adicionaCampo(pc);

    ASSERT_TRUE(t.acrescenta());
    EXPECT_TRUE(t.defineTexto("CURTO", "123456789"));
    EXPECT_EQ(t.texto("CURTO"), "12345") << "texts are cut to the field size";
    // Number texts use "." for thousands and "," for decimals.
    EXPECT_TRUE(t.defineTexto("VR", "1.234,5"));
    EXPECT_TRUE(t.defineTexto("NR", "42"));
    // An integer field refuses a decimal text.
    EXPECT_FALSE(t.defineTexto("NR", "4,2"));
    EXPECT_FALSE(t.defineTexto("VR", "abc"));
    EXPECT_EQ(t.inteiro("NR"), 42) << "an unreadable text leaves the value unchanged";
    EXPECT_TRUE(t.defineTexto("DT", "05/03/2024"));
    // 31/02 is not a real date, so the text is refused.
    EXPECT_FALSE(t.defineTexto("DT", "31/02/2024"));
    EXPECT_TRUE(t.defineTexto("DTH", "05/03/2024 14:30:15"));
    EXPECT_TRUE(t.defineReal("PC", 12.5));
    // defineValor converts the number 2.5 for the text field, giving "2,5".
    EXPECT_TRUE(t.defineValor("NOME", 2.5));
    ASSERT_TRUE(t.posta());

    const int vr = t.indiceCampo("vr");
    // With "#,##0.00", 1234.5 displays as "1.234,50". The edit format "0.00" gives "1234,50", and
    // plain texto gives "1234,5".
    EXPECT_EQ(t.textoExibicao(vr), "1.234,50");
    EXPECT_EQ(t.textoEdicao(vr), "1234,50");
    EXPECT_EQ(t.texto(vr), "1234,5");
    EXPECT_EQ(t.textoExibicao(t.indiceCampo("PC")), "12,50%");
    // The display format keeps the percent sign and the edit format drops it. 12.5 shows as
    // "12,50%", so the value is not multiplied by 100.
    EXPECT_EQ(t.textoEdicao(t.indiceCampo("PC")), "12,50");
    EXPECT_EQ(t.texto("NOME"), "2,5");
    EXPECT_EQ(t.data("DT"), QDate(2024, 3, 5));
    EXPECT_EQ(t.texto("DT"), "05/03/2024");
    EXPECT_EQ(t.dataHora("DTH"), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    EXPECT_EQ(t.texto("DTH"), "05/03/2024 14:30:15");

    // Empty text means null for non-text fields; nulls format as "".
    ASSERT_TRUE(t.edita());
    // Text that holds only spaces counts as empty.
    EXPECT_TRUE(t.defineTexto("VR", "  "));
    EXPECT_TRUE(t.nulo("VR"));
    EXPECT_EQ(t.textoExibicao(vr), "");
    EXPECT_DOUBLE_EQ(t.real("VR"), 0.0);
    t.cancela();

    // An unknown field name throws std::out_of_range.
    EXPECT_THROW(t.texto("NAO_EXISTE"), std::out_of_range);
    EXPECT_EQ(Campo::alinhamentoPorTipo(TipoCampo::DataHora), Alinhamento::Centro);
    EXPECT_EQ(Campo::alinhamentoPorTipo(TipoCampo::Inteiro), Alinhamento::Direita);
    // A text field of size 0 is treated as size 20.
    EXPECT_EQ(Campo::texto("X", 0).tamanhoEfetivo(), 20);
}

TEST(Tabela, EventosNaOrdemEDesligaveis)
{
    Tabela t("t");
    defineCamposPadrao(t);
    QStringList log;
    t.eventos.antesDeInserir = [&](Tabela &) { log << "antesIns"; return true; };
    // depoisDeInserir can set values in the new buffer, seen as NR 7.
    t.eventos.depoisDeInserir = [&](Tabela &tab) { log << "depoisIns"; tab.defineInteiro("NR", 7); };
    t.eventos.antesDeEditar = [&](Tabela &) { log << "antesEd"; return true; };
    t.eventos.antesDePostar = [&](Tabela &tab) { log << (tab.registroNovo() ? "antesPostNovo" : "antesPost"); return true; };
    t.eventos.depoisDePostar = [&](Tabela &) { log << "depoisPost"; };
    t.eventos.depoisDeCancelar = [&](Tabela &) { log << "depoisCanc"; };
    // Returning false refuses the delete.
    t.eventos.antesDeExcluir = [&](Tabela &) { log << "antesExc"; return false; };
    t.eventos.depoisDeExcluir = [&](Tabela &) { log << "depoisExc"; };

    ASSERT_TRUE(t.acrescenta());
    EXPECT_EQ(t.inteiro("NR"), 7);
    ASSERT_TRUE(t.posta());
    ASSERT_TRUE(t.edita());
    t.cancela();
    EXPECT_FALSE(t.exclui()) << "refused by the hook";
    EXPECT_EQ(t.quantidade(), 1);
    // Edit followed by cancel logs only antesEd and depoisCanc; no post hooks run.
    EXPECT_EQ(log, QStringList({"antesIns", "depoisIns", "antesPostNovo", "depoisPost", "antesEd", "depoisCanc",
                                "antesExc"}));

    log.clear();
    // With events off, no hook runs, and the refusing delete hook no longer blocks.
    t.defineEventosAtivos(false);
    ASSERT_TRUE(t.acrescenta());
    ASSERT_TRUE(t.posta());
    ASSERT_TRUE(t.exclui());
    EXPECT_TRUE(log.isEmpty());
}

TEST(Tabela, CargaRapidaReconstroiAVisaoUmaVez)
{
    Tabela t("t");
    defineCamposPadrao(t);
    t.defineFiltroSemCaixa(true);
    t.defineOrdem({"NR"});
    t.defineFiltro(Filtro::contem("NOME", "x"));
    Espiao resets(&t, &Tabela::dadosRedefinidos);
    Espiao insercoes(&t, &Tabela::linhaInserida);
    {
        // The load is sized for 1000 rows, and its fields are addressed by index: 0 is NOME, 2 is
        // NR and 3 is VR.
        Tabela::Carga carga(t, 1000);
        for (int i = 0; i < 1000; ++i) {
            carga.novaLinha();
            carga.defineTexto(0, i % 2 ? "x" : "y");
            carga.defineInteiro(2, 1000 - i);
            // defineTextoConvertido reads the text the way the setters do and returns false when
            // it cannot.
            if (!carga.defineTextoConvertido(3, QString("%1,5").arg(i)))
                ADD_FAILURE();
        }
        carga.novaLinha();
        // removeLinha drops the row just started, leaving 1000.
        carga.removeLinha();
        EXPECT_EQ(carga.linhas(), 1000);
    }
    // Leaving the scope rebuilds the view once: a single dadosRedefinidos and no linhaInserida for
    // each row.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(insercoes.count(), 0);
    EXPECT_EQ(t.quantidadeTotal(), 1000);
    // The filter keeps the odd i, whose name is "x", giving 500 rows. Ordering by NR puts i = 999
    // first, with NR 1 and VR 999.5.
    EXPECT_EQ(t.quantidade(), 500);
    EXPECT_EQ(t.registro(0).inteiro("NR"), 1);
    EXPECT_DOUBLE_EQ(t.registro(0).real("VR"), 999.5);
    EXPECT_EQ(t.linhaAtual(), 0);

    t.esvazia();
    EXPECT_TRUE(t.vazia());
    EXPECT_EQ(t.quantidadeTotal(), 0);
    EXPECT_TRUE(t.filtrado()) << "emptying keeps the filter";
}

TEST(Tabela, SinaisParaModelosEControlesCongelados)
{
    Tabela t("t");
    defineCamposPadrao(t);
    acrescentaLinha(t, "a", 1, 0);
    acrescentaLinha(t, "b", 2, 0);
    Espiao inserindo(&t, &Tabela::inserindoLinha);
    Espiao inserida(&t, &Tabela::linhaInserida);
    Espiao removida(&t, &Tabela::linhaRemovida);
    Espiao alterada(&t, &Tabela::linhaAlterada);
    Espiao movida(&t, &Tabela::linhaMovida);
    Espiao resets(&t, &Tabela::dadosRedefinidos);

    ASSERT_TRUE(t.primeiro());
    ASSERT_TRUE(t.insere());
    t.defineTexto("NOME", "z");
    ASSERT_TRUE(t.posta());
    ASSERT_EQ(inserida.count(), 1);
    // An insert before row 0 reports position 0 both before and after the insertion.
    EXPECT_EQ(inserindo.at(0).at(0), 0);
    EXPECT_EQ(inserida.at(0).at(0), 0);

    t.defineOrdem({"NOME"});
    // Changing the order resets the model once.
    EXPECT_EQ(resets.count(), 1);
    ASSERT_TRUE(t.localiza("NOME", "z"));
    ASSERT_TRUE(t.edita());
    t.defineTexto("NOME", "0");
    ASSERT_TRUE(t.posta());
    ASSERT_EQ(movida.count(), 1);
    // The order is a, b, z. Renaming z to "0" moves it from row 2 to row 0, since "0" sorts before
    // letters.
    EXPECT_EQ(movida.at(0).at(0), 2);
    EXPECT_EQ(movida.at(0).at(1), 0);

    ASSERT_TRUE(t.exclui());
    EXPECT_EQ(removida.count(), 1);

    // Frozen controls: no row signals, one reset at the end.
    resets.clear();
    alterada.clear();
    // Freezing nests: two disable calls need two enable calls, and only the last one emits the
    // single reset.
    t.desabilitaControles();
    t.desabilitaControles();
    acrescentaLinha(t, "c", 3, 0);
    ASSERT_TRUE(t.primeiro());
    ASSERT_TRUE(t.exclui());
    t.habilitaControles();
    EXPECT_EQ(resets.count(), 0);
    t.habilitaControles();
    EXPECT_EQ(resets.count(), 1);
    // The insert count is still the 1 from earlier; no row signals were sent while frozen.
    EXPECT_EQ(inserida.count(), 1);
    EXPECT_EQ(alterada.count(), 0);
}

/*
 * Exercises ModeloTabela, the Qt item model over a Tabela, against the stock table of a
 * ModuloDados whose RegrasTabelas are installed with a scripted interaction. Ambiente wires these
 * together and maps field names to model columns. VerificaContagens listens to the model's row
 * signals and records any insert or removal whose row count afterwards disagrees with the count
 * taken at the matching about-to signal. The tests cover headers, formatting, alignment and
 * editability, then inserts, edits and removals passing through the table rules and the
 * interaction, and finally loads, ordering and filters on the table reaching the model as resets
 * and moves.
 */
#include "base/interacao.h"
#include "base/modelo_tabela.h"
#include "base/modulo_dados.h"
#include "base/regras_tabelas.h"
#include "base/tabela.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Members are built in declaration order, so dm and ui exist before regras takes them, and dm
// exists before modelo takes its stock table.
struct Ambiente
{
    ModuloDados dm;
    InteracaoRoteirizada ui;
    RegrasTabelas regras{dm, ui};
    ModeloTabela modelo{&dm.cdsDadosEstoque};
    Ambiente()
    {
        // Rules are installed before any row is added, so every post in the tests goes through
        // them; ConsiderarProcedimento is then switched on as each test's default.
        regras.instala();
        regras.ConsiderarProcedimento = true;
    }
    // Returns -1 once the field is hidden, as the first test checks after hiding CD_NCM.
    int coluna(const char *campo) const { return modelo.colunaDoCampo(dm.cdsDadosEstoque.indiceCampo(campo)); }
};

// Checks that the model reports the old row count while a change is
// announced and the new one after it, as item views expect.
struct VerificaContagens
{
    QStringList problemas;
    // Row count taken at the about-to signal and compared when the matching done signal arrives.
    int antes = 0;
    explicit VerificaContagens(QAbstractItemModel &m)
    {
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeInserted, [&](const QModelIndex &, int, int) {
            antes = m.rowCount();
        });
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int a, int b) {
            // Inserting rows 0..1 into an empty model must leave 0 + (1 - 0 + 1) = 2 rows; any
            // other count is recorded as a problem.
            if (m.rowCount() != antes + (b - a + 1))
                problemas << "insert";
        });
        QObject::connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, [&](const QModelIndex &, int, int) {
            antes = m.rowCount();
        });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int a, int b) {
            // Removing one row from two must leave 2 - (0 - 0 + 1) = 1 row.
            if (m.rowCount() != antes - (b - a + 1))
                problemas << "remove";
        });
    }
};

} // namespace

TEST(ModeloTabela, ColunasTitulosFormatosEAlinhamento)
{
    Ambiente a;
    ModeloTabela &m = a.modelo;
    Tabela &e = a.dm.cdsDadosEstoque;
    // The stock table has 38 fields, so two hidden ones leave 36 columns.
    EXPECT_EQ(m.columnCount(), 36) << "VR_ICMS_ST and VR_FEM are hidden";
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Nr.Registro");
    // With descriptive titles off, the header shows the field name instead of its label.
    m.defineTitulosDescritivos(false);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "NR_REGISTRO");
    m.defineTitulosDescritivos(true);

    a.regras.ConsiderarProcedimento = false;
    ASSERT_TRUE(e.acrescenta());
    e.defineInteiro("NR_REGISTRO", 1);
    e.defineTexto("CD_NCM", "84713012");
    e.defineReal("QT_PRODMERC", 1234.5);
    e.defineReal("VR_UNITARIO", 2.675);
    e.defineReal("PC_MVA", 40);
    ASSERT_TRUE(e.posta());
    ASSERT_EQ(m.rowCount(), 1);

    // Display text adds grouping and, for PC_MVA, a percent sign, which edit text drops: 1234.5
    // shows as "1.234,5000" but edits as "1234,5000". 2.675 becomes "2,68" in both, yet RoleValor
    // below still yields the stored 2.675. VR_BC_ST was never set and shows empty. Text aligns
    // left, numbers right, each with vertical centring added.
    const struct
    {
        const char *campo;
        const char *exibicao, *edicao;
        int alinhamento;
    } casos[] = {
        {"NR_REGISTRO", "1", "1", Qt::AlignRight},
        {"CD_NCM", "84713012", "84713012", Qt::AlignLeft},
        {"QT_PRODMERC", "1.234,5000", "1234,5000", Qt::AlignRight},
        {"VR_UNITARIO", "2,68", "2,68", Qt::AlignRight},
        {"PC_MVA", "40,00%", "40,00", Qt::AlignRight},
        {"VR_BC_ST", "", "", Qt::AlignRight},
    };
    for (const auto &c : casos) {
        const QModelIndex i = m.index(0, a.coluna(c.campo));
        EXPECT_EQ(m.data(i, Qt::DisplayRole).toString(), c.exibicao) << c.campo;
        EXPECT_EQ(m.data(i, Qt::EditRole).toString(), c.edicao) << c.campo;
        EXPECT_EQ(m.data(i, Qt::TextAlignmentRole).toInt(), c.alinhamento | Qt::AlignVCenter) << c.campo;
    }
    EXPECT_DOUBLE_EQ(m.data(m.index(0, a.coluna("VR_UNITARIO")), ModeloTabela::RoleValor).toDouble(), 2.675);

    // Hiding a field removes its column.
    e.defineVisivel("CD_NCM", false);
    // One column fewer after hiding; column 0 is still NR_REGISTRO.
    EXPECT_EQ(m.columnCount(), 35);
    EXPECT_EQ(a.coluna("CD_NCM"), -1);
    EXPECT_TRUE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    // Marking the field read-only clears the editable flag and makes setData refuse the edit.
    e.defineSomenteLeitura("NR_REGISTRO", true);
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(0, 0), "9"));
}

TEST(ModeloTabela, EdicoesPassamPelasRegrasDaTabela)
{
    Ambiente a;
    ModeloTabela &m = a.modelo;
    Tabela &e = a.dm.cdsDadosEstoque;
    VerificaContagens verifica(m);
    QStringList erros;
    // The hook returns whatever erros holds, so an empty list lets posts through and a non-empty
    // one refuses them.
    a.regras.validaItemEstoque = [&](Tabela &) { return erros; };

    // insertRows opens and posts a row: the rules number it.
    ASSERT_TRUE(m.insertRows(0, 2));
    // Both inserted rows were posted; the rules gave the second NR_REGISTRO 2, and the tag reads
    // 2.
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), "2");
    EXPECT_EQ(e.tag(), 2);

    // setData posts through the rules.
    const QModelIndex vr = m.index(0, a.coluna("VR_UNITARIO"));
    // "1.234,5" is read with dot grouping and a decimal comma, shown with two decimals, and its
    // post moves the tag to 3.
    ASSERT_TRUE(m.setData(vr, "1.234,5"));
    EXPECT_EQ(m.data(vr).toString(), "1.234,50");
    EXPECT_EQ(e.tag(), 3);
    EXPECT_FALSE(m.setData(vr, "abc")) << "unreadable text";

    // A refused post keeps the typed value in edit state.
    erros = QStringList{"Valor inválido"};
    // With an error listed the post fails, the table stays in edit holding the typed 7, and the
    // message reaches the interaction; cancelling restores 1.234,50.
    EXPECT_FALSE(m.setData(vr, "7"));
    EXPECT_EQ(e.estado(), EstadoTabela::Edicao);
    EXPECT_EQ(m.data(vr).toString(), "7,00");
    EXPECT_EQ(a.ui.mensagens(), QStringList({"Valor inválido"}));
    e.cancela();
    EXPECT_EQ(m.data(vr).toString(), "1.234,50");

    // A refused insert is cancelled.
    EXPECT_FALSE(m.insertRows(2, 1));
    EXPECT_EQ(e.estado(), EstadoTabela::Navegacao);
    EXPECT_EQ(m.rowCount(), 2);
    erros.clear();

    // removeRows asks first.
    a.ui.enfileiraResposta(Botao::Nao);
    EXPECT_FALSE(m.removeRows(0, 1));
    EXPECT_EQ(m.rowCount(), 2);
    a.ui.enfileiraResposta(Botao::Sim);
    EXPECT_TRUE(m.removeRows(0, 1));
    EXPECT_EQ(m.rowCount(), 1);
    // No insert or removal above broke the row-count order that VerificaContagens watches.
    EXPECT_TRUE(verifica.problemas.isEmpty()) << verifica.problemas.join(',').toStdString();
}

TEST(ModeloTabela, SegueOrdemFiltroECargaDaTabela)
{
    Tabela t("t");
    t.adicionaCampo(Campo::texto("NOME", 10, "Nome"));
    ModeloTabela m(&t);
    VerificaContagens verifica(m);
    int resets = 0, movimentos = 0;
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&m, &QAbstractItemModel::rowsMoved, [&] { ++movimentos; });

    {
        // The whole three-row load through Carga yields a single reset.
        Tabela::Carga carga(t);
        for (const char *n : {"c", "a", "b"}) {
            carga.novaLinha();
            carga.defineTexto(0, n);
        }
    }
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(m.rowCount(), 3);
    // Ordering by NOME puts "a" first among c, a, b.
    t.defineOrdem({"NOME"});
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "a");
    // Renaming "a" to "z" moves it from row 0 to row 2 through one rowsMoved signal, not a reset.
    ASSERT_TRUE(m.setData(m.index(0, 0), "z"));
    EXPECT_EQ(movimentos, 1);
    EXPECT_EQ(m.data(m.index(2, 0)).toString(), "z");
    // Only "z" passes the filter; the order change and the filter together bring the resets from 1
    // to 3.
    t.defineFiltro(Filtro::comecaCom("NOME", "z"));
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(resets, 3);
    EXPECT_TRUE(verifica.problemas.isEmpty());
}

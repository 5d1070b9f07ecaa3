/*
 * Tests the company list. Each company record becomes one fixed-width line, and only some records
 * are listed. Records with no purpose get "0" stored, which must not change order, current record
 * or filtering. The tests also cover the rule choosing the selected line and the session flow:
 * generate the list, locate the record of a clicked line, refresh the selected line after a write,
 * and refresh the whole list. Table tests build a ModuloDados with records from empresaValida
 * changed by com. Session tests use Ambiente, which fills a temporary folder before building a
 * Sessao and restoring the company backup.
 */
#include "base/modulo_dados.h"
#include "session/sessao.h"
#include "empresas_teste.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "registry/arquivo_empresas.h"
#include "registry/lista_empresas.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// The expected line, built with Qt's own justification.
QString linha(const QString &ie, int id, const QString &referencia, const QString &nome, const QString &descricao)
{
    // Columns: the inscription cut or padded to 13, two spaces, the ID right-justified to 7, two
    // spaces, the reference right-justified to 12, two spaces, the name cut or padded to 50, then
    // the description without padding. Example: ID 1234 becomes "   1234".
    return ie.leftJustified(13, ' ', true) + "  " + QString::number(id).rightJustified(7) + "  "
           + referencia.rightJustified(12) + "  " + nome.leftJustified(50, ' ', true) + descricao;
}

const QString naoAplicavel = QStringLiteral("0 - Não aplicável");

} // namespace

TEST(ListaEmpresas, Linhas)
{
    struct C
    {
        const char *nome;
        Valores mudancas;
        QString referencia;
        QString descricao;
    };
    const QString nomeLongo = QStringLiteral("EMPRESA COM UM NOME EMPRESARIAL BEM MAIS LONGO QUE CINQUENTA LETRAS SA");
    // The reference depends on the purpose. For purposes 1 and 3 it is DS_DATABASE as stored, and
    // a blank one gives an empty column. Purpose 4 with modality 1 and purpose 5 turn
    // DS_MES_APURACAO "032024" into "03/2024". Modality 3 gives none. In the description " - "
    // collapses to "-" while en dashes stay, and a "0" modality leaves only a trailing space.
    const C casos[] = {
        {"finalidade 1 com data", {}, "31/12/2023", "1-Simples Nacional 1-Pagamento 1-Estoque-ST"},
        {"finalidade 2 sem data",
         {{"FL_FINALIDADE", "2"}, {"DS_FINALIDADE", "2 - Restituição Estoque-ST/FEM"}, {"FL_MODALIDADE", "0"},
          {"DS_MODALIDADE", naoAplicavel}, {"DS_DATABASE", "  "}},
         "", "1-Simples Nacional 2-Restituição Estoque-ST/FEM "},
        {"finalidade 3",
         {{"FL_FINALIDADE", "3"}, {"DS_FINALIDADE", "3 - Crédito Presumido - Estorno"}, {"FL_MODALIDADE", "0"},
          {"DS_MODALIDADE", "0 - NÃO APLICÁVEL"}, {"DS_DATABASE", "30/06/2022"}},
         "30/06/2022", "1-Simples Nacional 3-Crédito Presumido-Estorno "},
        {"código 41: mês de apuração",
         {{"DS_REGIME", "2 - Débito e Crédito"}, {"FL_FINALIDADE", "4"},
          {"DS_FINALIDADE", "4 – Restituição ST (Art.23–Anexo XV)"}, {"FL_MODALIDADE", "1"},
          {"DS_MODALIDADE", "1 - Abatimento"}, {"DS_MES_APURACAO", "032024"}},
         "03/2024", "2-Débito e Crédito 4 – Restituição ST (Art.23–Anexo XV) 1-Abatimento"},
        {"código 43: sem referência",
         {{"FL_FINALIDADE", "4"}, {"DS_FINALIDADE", "4 – Restituição ST (Art.23–Anexo XV)"},
          {"FL_MODALIDADE", "3"}, {"DS_MODALIDADE", "3 - Ressarcimento"}, {"DS_MES_APURACAO", "032024"}},
         "", "1-Simples Nacional 4 – Restituição ST (Art.23–Anexo XV) 3-Ressarcimento"},
        {"código 50",
         {{"FL_FINALIDADE", "5"}, {"DS_FINALIDADE", "5 - Complementação"}, {"FL_MODALIDADE", "0"},
          {"DS_MODALIDADE", naoAplicavel}, {"DS_MES_APURACAO", "112023"}},
         "11/2023", "1-Simples Nacional 5-Complementação "},
        {"finalidade vazia", {{"FL_FINALIDADE", ""}}, "", "1-Simples Nacional 1-Pagamento 1-Estoque-ST"},
        {"nome longo", {{"NM_EMPRESA", nomeLongo}}, "31/12/2023", "1-Simples Nacional 1-Pagamento 1-Estoque-ST"},
    };
    for (const C &c : casos) {
        ModuloDados dm;
        // The name is read back from the merged values so the long-name row expects it cut at 50
        // by linha.
        const Valores v = com(empresaValida(1234), c.mudancas);
        acrescentaEmpresa(dm.cdsEmpresas, v);
        QString nome;
        for (const auto &p : v)
            if (p.first == "NM_EMPRESA")
                nome = p.second;
        const QString esperada = linha(ieA, 1234, c.referencia, nome, c.descricao);
        // The single-record item, the whole-list lines and the ID read back from a line must all
        // agree.
        EXPECT_EQ(RetornaItemApuracaoEmpresas(dm.cdsEmpresas), esperada) << c.nome;
        EXPECT_EQ(LinhasListaEmpresas(dm.cdsEmpresas), QStringList{esperada}) << c.nome;
        EXPECT_EQ(IdDaLinhaListaEmpresas(esperada), 1234) << c.nome;
    }
    EXPECT_EQ(RetornaItemApuracaoEmpresas(ModuloDados().cdsEmpresas), "");
    // The header must have the full width of a line, 131 characters.
    EXPECT_EQ(CabecalhoListaEmpresas.size(), 131);
    EXPECT_TRUE(CabecalhoListaEmpresas.startsWith("Inscrição           ID    Referência  Nome empresarial"));
}

TEST(ListaEmpresas, SoInscricoesDeTrezeDigitosEFinalidadeZeroGravada)
{
    ModuloDados dm;
    Tabela &t = dm.cdsEmpresas;
    // Three records are left out: a 12-digit inscription, an empty one, and 13 characters that
    // include a dot. Only record 4, whose purpose is empty, is listed.
    acrescentaEmpresa(t, com(empresaValida(1), {{"CD_IE", "123456789012"}}));
    acrescentaEmpresa(t, com(empresaValida(2), {{"CD_IE", ""}}));
    acrescentaEmpresa(t, com(empresaValida(3), {{"CD_IE", "12345.6789012"}}));
    acrescentaEmpresa(t, com(empresaValida(4), {{"FL_FINALIDADE", ""}}));
    // The tag is zeroed first so the check below shows that storing "0" leaves it alone.
    t.defineTag(0);
    const QStringList linhas = LinhasListaEmpresas(t);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(IdDaLinhaListaEmpresas(linhas.first()), 4);
    // "0" is stored in the record without a purpose; it is not a user change.
    ASSERT_TRUE(t.localiza("ID", 4));
    EXPECT_EQ(t.texto("FL_FINALIDADE"), "0");
    EXPECT_EQ(t.tag(), 0);
}

// Storing "0" keeps the table as it was shown: its order, the current
// record, and (with a filter that leaves the changed records out) every
// record without a purpose is still reached.
TEST(ListaEmpresas, FinalidadeZeroGravadaMantemOrdemERegistroAtual)
{
    struct C
    {
        const char *nome;
        std::function<void(Tabela &)> prepara;
        QList<qint64> idsDepois; // the view's IDs after the list
    };
    // Records are added in order 6, 1, 5, 2, 4, 3, and 1 to 3 have an empty purpose. With a filter
    // that drops "0", those three leave the view once listing stores "0", which leaves 6, 5, 4.
    const C casos[] = {
        {"índice por ID decrescente", [](Tabela &t) { t.defineIndiceAtual("INDEX1"); }, {6, 5, 4, 3, 2, 1}},
        {"ordem por nome", [](Tabela &t) { t.defineOrdem({"NM_EMPRESA"}); }, {1, 2, 3, 4, 5, 6}},
        {"sem ordem", [](Tabela &) {}, {6, 1, 5, 2, 4, 3}},
        {"filtro que exclui o zero",
         [](Tabela &t) {
             Filtro f;
             f.condicoes.push_back({Filtro::Tipo::Predicado, QString(), QVariant(),
                                    [](const Registro &r) { return r.texto(r.tabela()->indiceCampo("FL_FINALIDADE")) != "0"; }});
             t.defineFiltro(f);
         },
         {6, 5, 4}},
    };
    for (const C &c : casos) {
        ModuloDados dm;
        Tabela &t = dm.cdsEmpresas;
        for (const int id : {6, 1, 5, 2, 4, 3})
            acrescentaEmpresa(t, com(empresaValida(id), {{"FL_FINALIDADE", id <= 3 ? "" : "1"},
                                                         {"NM_EMPRESA", QStringLiteral("EMPRESA %1").arg(id)}}));
        c.prepara(t);
        // Record 5 is made current first; the list must leave it current under every ordering.
        ASSERT_TRUE(t.localiza("ID", 5)) << c.nome;
        LinhasListaEmpresas(t);
        EXPECT_EQ(t.inteiro("ID"), 5) << c.nome;
        QList<qint64> ids;
        for (int i = 0; i < t.quantidade(); ++i)
            ids << t.registro(i).inteiro(t.indiceCampo("ID"));
        EXPECT_EQ(ids, c.idsDepois) << c.nome;
        // quantidadeTotal also counts records hidden by the filter, so this shows that no stored
        // record kept an empty purpose.
        for (int i = 0; i < t.quantidadeTotal(); ++i)
            EXPECT_FALSE(t.registroArmazenado(i).texto(t.indiceCampo("FL_FINALIDADE")).isEmpty()) << c.nome << i;
    }
}

TEST(ListaEmpresas, PosicaoSelecionada)
{
    struct C { int antes, posListEmp, quantidade, esperada; };
    // A previous selection within range is kept. Without one (-1), PosListEmp is used if it is a
    // valid line. Anything out of range falls back to 0, and an empty list gives -1.
    const C casos[] = {
        {-1, 2, 3, 2}, {-1, 3, 3, 0}, {-1, -5, 3, 0}, {-1, 0, 3, 0},
        {1, 0, 3, 1}, {2, 0, 2, 0}, {-1, 0, 0, -1}, {1, 1, 0, -1},
    };
    for (const C &c : casos)
        EXPECT_EQ(PosicaoSelecionadaListaEmpresas(c.antes, c.posListEmp, c.quantidade), c.esperada)
            << c.antes << " " << c.posListEmp << " " << c.quantidade;
}

namespace {

// Sessao sits behind unique_ptr so it is created in the constructor body, after the company file
// and CONFIG.ini have been written to the folder.
struct Ambiente
{
    PastaTemporaria pasta;
    InteracaoRoteirizada ui;
    std::unique_ptr<Sessao> s;

    explicit Ambiente(int posListEmp)
    {
        QFile::copy(dadoDeTeste("empresas/Empresas.txt"), pasta.arquivo("Empresas.txt"));
        // Writes an INI with CRLF line ends whose only value is the PosListEmp under test.
        pasta.escreve("CONFIG.ini", "[Parametros]\r\nPosListEmp=" + QByteArray::number(posListEmp) + "\r\n");
        s = std::make_unique<Sessao>(Pastas(pasta.caminho()), ui);
        RecuperaBackupEmpresa(*s);
    }
};

} // namespace

TEST(ListaEmpresas, GeraListaSelecionaPosListEmp)
{
    struct C { int posListEmp; int linha; int id; };
    const C casos[] = {{2, 2, 1}, {3, 0, 3}, {1, 1, 2}};
    for (const C &c : casos) {
        Ambiente a(c.posListEmp);
        Sessao &s = *a.s;
        const ListaEmpresasGerada g = GeraListaEmpresas(s);
        ASSERT_EQ(g.lista.linhas.size(), 3) << c.posListEmp;
        EXPECT_EQ(g.lista.selecionada, c.linha) << c.posListEmp;
        EXPECT_TRUE(g.localizada) << c.posListEmp;
        EXPECT_EQ(s.dm.cdsEmpresas.inteiro("ID"), c.id) << c.posListEmp;
        EXPECT_EQ(s.config.PosListEmp(), c.linha) << c.posListEmp;
        EXPECT_TRUE(s.ConsiderarProcedimento);
        // The status bar shows the progress text and is then cleared.
        EXPECT_EQ(a.ui.statusMostrados(), QStringList({"Gerando lista de empresas...", ""}));
    }

    // A selected line keeps its position when the list is rebuilt.
    Ambiente a(0);
    ASSERT_EQ(GeraListaEmpresas(*a.s).lista.selecionada, 0);
    // The second argument is the previous selection, and it wins over PosListEmp 0.
    EXPECT_EQ(GeraListaEmpresas(*a.s, 1).lista.selecionada, 1);
    EXPECT_EQ(a.s->dm.cdsEmpresas.inteiro("ID"), 2);
}

TEST(ListaEmpresas, CliqueLocalizaRegistroEGuardaPosicao)
{
    Ambiente a(0);
    Sessao &s = *a.s;
    QList<bool> catalogo;
    // Records each flag the catalogue hook receives, so the failing lookup below can be checked.
    s.ganchos.atualizaCatalogoMidias = [&](bool localizada) { catalogo << localizada; };
    ListaEmpresas lista = GeraListaEmpresas(s).lista;
    // Both flags start in the opposite state so each click is seen to reset them.
    s.ErroDadosEmpresa = true;
    s.defineConsiderarProcedimento(false);

    struct C
    {
        int linha, id;
        QString empresaSelecionada;
        QString perfil;
        int origem, finalidade, modalidade, motivo;
    };
    // Each row gives the profile text and the cadastro indices. The profile parts are separated by
    // five spaces, and the motive appears only for the purpose-4 record. An index of -1 marks a
    // selector that does not apply.
    const C casos[] = {
        {1, 2, "ID 2 - 9876543210061 - 2110 - MERCADO SÃO JOSÉ LTDA",
         "Forma apuração: 2 - Débito e Crédito     Finalidade: 1 - Pagamento     Modalidade: 1 - Estoque-ST     ", 1,
         0, 0, -1},
        {0, 3, "ID 3 - 1234567890179 - 1423 - COMERCIAL ÁGUA BOA LTDA",
         "Forma apuração: 1 - Simples Nacional     Finalidade: 4 – Restituição ST (Art.23–Anexo XV)     "
         "Modalidade: 2 - Creditamento     Motivo:3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)",
         0, 3, 1, 2},
        {2, 1, "ID 1 - 1112223334410 - 1200 - DISTRIBUIDORA CENTRO OESTE",
         "Forma apuração: 1 - Simples Nacional     Finalidade: 2 - Restituição Estoque-ST/FEM     ", 2, 1, -1, -1},
    };
    for (const C &c : casos) {
        lista.selecionada = c.linha;
        const LocalizacaoEmpresa l = LocalizaRegistroEmpresa(s, lista);
        EXPECT_TRUE(l.localizada) << c.id;
        EXPECT_EQ(s.dm.cdsEmpresas.inteiro("ID"), c.id);
        EXPECT_EQ(s.config.PosListEmp(), c.linha);
        EXPECT_EQ(s.stEmpresaSelecionada, c.empresaSelecionada);
        EXPECT_EQ(l.perfilEmpresa, c.perfil);
        EXPECT_EQ(s.cadastro.origemDados.indice, c.origem) << c.id;
        EXPECT_EQ(s.cadastro.finalidade.indice, c.finalidade) << c.id;
        EXPECT_EQ(s.cadastro.modalidade.indice, c.modalidade) << c.id;
        EXPECT_EQ(s.cadastro.motivo.indice, c.motivo) << c.id;
        EXPECT_EQ(s.cadastro.abaAtiva, AbaParametros::Finalidade);
        EXPECT_FALSE(s.ErroDadosEmpresa);
        EXPECT_TRUE(s.ConsiderarProcedimento);
    }

    // A line whose record is gone: nothing located, the line is cleared.
    lista.linhas[0].replace(13, 9, "       99");
    lista.selecionada = 0;
    catalogo.clear();
    const LocalizacaoEmpresa l = LocalizaRegistroEmpresa(s, lista);
    EXPECT_FALSE(l.localizada);
    EXPECT_EQ(s.stEmpresaSelecionada, "");
    EXPECT_EQ(l.perfilEmpresa, "");
    EXPECT_EQ(catalogo, QList<bool>{false});
    EXPECT_EQ(s.config.PosListEmp(), 0);
}

// After the company file is written the selected line shows its record
// again; the other lines, a list without selection and a line whose record is
// gone stay as they are.
TEST(ListaEmpresas, LinhaSelecionadaMostraORegistroGravado)
{
    Ambiente a(0);
    Sessao &s = *a.s;
    const ListaEmpresas antes = GeraListaEmpresas(s, 1).lista;
    ASSERT_EQ(antes.linhas.size(), 3);
    Tabela &t = s.dm.cdsEmpresas;
    const int id = IdDaLinhaListaEmpresas(antes.linhaSelecionada());
    ASSERT_TRUE(t.localiza("ID", id));
    // After the edit the cursor is moved to the first record, so the refresh must find the
    // selected line's record by its ID, not take the current one.
    t.defineEventosAtivos(false);
    t.edita();
    t.defineTexto("NM_EMPRESA", "NOME NOVO DA EMPRESA");
    t.posta();
    t.defineEventosAtivos(true);
    t.primeiro();
    const QString nova = RetornaItemApuracaoEmpresas(t.registro(t.procura({"ID"}, {QVariant(qint64(id))})));
    ASSERT_TRUE(nova.contains("NOME NOVO DA EMPRESA"));

    struct C
    {
        const char *nome;
        std::function<void(ListaEmpresas &)> prepara;
        std::function<QStringList(const ListaEmpresas &)> esperadas;
    };
    // Only a selected line whose record still exists is rewritten; in every case the selection
    // index is unchanged.
    const C casos[] = {
        {"selected line", [](ListaEmpresas &) {},
         [&](const ListaEmpresas &l) { QStringList r = l.linhas; r[1] = nova; return r; }},
        {"no line selected", [](ListaEmpresas &l) { l.selecionada = -1; },
         [](const ListaEmpresas &l) { return l.linhas; }},
        {"record gone", [](ListaEmpresas &l) { l.linhas[1].replace(13, 9, "       99"); },
         [](const ListaEmpresas &l) { return l.linhas; }},
    };
    for (const C &c : casos) {
        ListaEmpresas lista = antes;
        c.prepara(lista);
        const QStringList esperadas = c.esperadas(lista);
        const int selecionada = lista.selecionada;
        AtualizaLinhaSelecionadaListaEmpresas(lista, t);
        EXPECT_EQ(lista.linhas, esperadas) << c.nome;
        EXPECT_EQ(lista.selecionada, selecionada) << c.nome;
    }
}

TEST(ListaEmpresas, AtualizarEstaLista)
{
    Ambiente a(0);
    // A previous selection of -1 makes the rebuild fall back to PosListEmp; success is reported
    // once through the interaction.
    const std::optional<ListaEmpresasGerada> g = AtualizaListaEmpresas(*a.s, -1);
    ASSERT_TRUE(g);
    EXPECT_EQ(a.ui.mensagens(), QStringList{"Lista de empresas atualizada com sucesso"});
    EXPECT_EQ(g->lista.linhas.size(), 3);

}

/*
 * Tests NCM searching over a fixed seven-row table whose positions 0 to 6 are the expected row
 * numbers. It covers per-column text rules and filtering in AvaliaBuscaNcm, and BuscaNcm keeping
 * its last filter when a text is refused. It also covers exact code lookup in IndiceNcm,
 * description cleanup, the caption and question texts, and which file EscolheArquivoCargaNcm picks
 * for loading.
 */
#include "base/interacao.h"
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/busca_ncm.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Shown when the code column gets a text with anything but digits.
const QString kDigitos = QStringLiteral(
    "Informe apenas dígitos para pesquisar na coluna de Código NCM ou clique em outra coluna para mudar o foco da "
    "pesquisa!");
// Shown when the description column gets an empty, blank or digits-only text such as "140".
const QString kLetras = QStringLiteral(
    "Informe apenas caracteres alfabéticos para pesquisar na coluna de Descrição NCM ou clique em outra coluna "
    "para mudar o foco da pesquisa!");

// Rows mix accents, symbols, an apostrophe and a non-Latin letter to exercise case folding and
// literal matching.
LinhasNcm tabelaDeBusca()
{
    return linhas({
        {"01012100", "Animais vivos./Cavalos:/Reprodutores de raça pura"},
        {"01012900", "Animais vivos./Cavalos:/Outros"},
        {"22030000", "Bebidas./Cervejas de malte."},
        {"84713012", "Máquinas./De peso inferior a 3,5 kg, com tela de 140 cm2"},
        {"84714100", "Máquinas./AÇÃO direta 100 % automática"},
        {"85171300", "Aparelhos./Telefones d'água"},
        {"96081000", "Símbolos./Preço em € e ω"},
    });
}

} // namespace

TEST(AvaliaBuscaNcm, RegrasDaColunaEFiltros)
{
    const IndiceNcm indice(tabelaDeBusca());
    struct Caso
    {
        CampoNcm campo;
        const char *texto;
        QString recusa;  // empty: accepted
        std::vector<int> linhas;
    };
    const CampoNcm C = CampoNcm::Codigo;
    const CampoNcm D = CampoNcm::Descricao;
    // "0101 " is neither trimmed nor refused and matches nothing, while an empty code shows every
    // row. In descriptions, matching ignores case even for accented letters ("ação" finds "AÇÃO")
    // but not accents ("acao" finds nothing). '%' matches any run in order, so "peso%tela" finds
    // row 3 but "tela%peso" does not, and '_' matches one character.
    const Caso casos[] = {
        {C, "8471", {}, {3, 4}},
        {C, "22030000", {}, {2}},
        {C, "", {}, {0, 1, 2, 3, 4, 5, 6}},
        {C, "0101 ", {}, {}},
        {C, "99", {}, {}},
        {C, "847a", kDigitos, {}},
        {C, "8471%", kDigitos, {}},
        {C, "8471-3", kDigitos, {}},
        {D, "", kLetras, {}},
        {D, "  ", kLetras, {}},
        {D, "140", kLetras, {}},
        {D, "cavalos", {}, {0, 1}},
        {D, "CERVEJA", {}, {2}},
        {D, "ação", {}, {4}},
        {D, "acao", {}, {}},
        {D, "d'água", {}, {5}},
        {D, "3,5 kg", {}, {3}},
        {D, "100 %", {}, {4}},
        {D, "peso%tela", {}, {3}},
        {D, "tela%peso", {}, {}},
        {D, "m_quinas", {}, {3, 4}},
        {D, "vivos./cavalos:/r", {}, {0}},
        {D, "x", {}, {}},
        {D, "€", {}, {6}},
        {D, "PREÇO EM € E Ω", {}, {6}},
        {D, "e ω", {}, {6}},
        {D, "bolos./preço", {}, {6}},
    };
    for (const auto &c : casos) {
        const auto r = AvaliaBuscaNcm(indice, c.campo, QString::fromUtf8(c.texto));
        // Names the column and text in failure output, since the cases carry no name.
        const std::string rotulo = std::string(c.campo == C ? "CD_NCM " : "DS_NCM ") + "'" + c.texto + "'";
        EXPECT_EQ(r.recusada, !c.recusa.isEmpty()) << rotulo;
        EXPECT_EQ(r.mensagem, c.recusa) << rotulo;
        EXPECT_EQ(r.linhas, c.linhas) << rotulo;
    }
}

// Starts on the description column with no filter and all 7 rows visible.
TEST(BuscaNcm, RecusaMantemOFiltroAnterior)
{
    const IndiceNcm indice(tabelaDeBusca());
    BuscaNcm busca(indice);
    InteracaoRoteirizada ui;
    EXPECT_EQ(busca.campoAtivo(), CampoNcm::Descricao);
    EXPECT_FALSE(busca.filtrada());
    EXPECT_EQ(busca.linhasVisiveis().size(), 7u);

    EXPECT_TRUE(busca.textoAlterado(ui, "cerveja"));
    EXPECT_EQ(busca.linhasVisiveis(), std::vector<int>{2});
    // The refusal shows kLetras and the "cerveja" filter stays in place.
    EXPECT_FALSE(busca.textoAlterado(ui, ""));  // emptied box with the description column
    EXPECT_TRUE(busca.filtrada());
    EXPECT_EQ(busca.linhasVisiveis(), std::vector<int>{2});

    busca.defineCampoAtivo(CampoNcm::Codigo);
    EXPECT_FALSE(busca.textoAlterado(ui, "847a"));
    EXPECT_EQ(busca.linhasVisiveis(), std::vector<int>{2});
    EXPECT_TRUE(busca.textoAlterado(ui, "8471"));
    EXPECT_EQ(busca.linhasVisiveis(), (std::vector<int>{3, 4}));
    // Each refusal showed its message once, in order.
    EXPECT_EQ(ui.mensagens(), (QStringList{kLetras, kDigitos}));

    // Clearing returns to the unfiltered state with all rows.
    busca.limpaFiltro();
    EXPECT_FALSE(busca.filtrada());
    EXPECT_EQ(busca.linhasVisiveis().size(), 7u);
}

// localiza returns the first row with exactly that code, so the repeated 01012100 at row 8 still
// gives 0. It ignores case, giving row 7 for AB12CD34. A prefix, a padded code or an empty text
// gives -1.
TEST(IndiceNcm, LocalizaCodigoExatoSemDistinguirCaixa)
{
    LinhasNcm t = tabelaDeBusca();
    t.push_back({"ab12cd34", "código com letras", {}, {}});
    t.push_back({"01012100", "repetido", {}, {}});
    const IndiceNcm indice(t);
    EXPECT_EQ(indice.localiza("01012100"), 0);
    EXPECT_EQ(indice.localiza("85171300"), 5);
    EXPECT_EQ(indice.localiza("AB12CD34"), 7);
    EXPECT_EQ(indice.localiza("0101210"), -1);
    EXPECT_EQ(indice.localiza(" 01012100"), -1);  // callers trim
    EXPECT_EQ(indice.localiza(""), -1);
    EXPECT_FALSE(indice.vazio());
    EXPECT_TRUE(IndiceNcm(LinhasNcm{}).vazio());
    EXPECT_TRUE(TabelaNcmVazia(LinhasNcm{}));
    EXPECT_FALSE(TabelaNcmVazia(t));
}

// Tabs, CR, LF and ¶ are dropped without putting a space in their place, and surrounding spaces
// are kept.
TEST(RetornaLimpaDescricaoNCM, DescricaoNumaLinha)
{
    const std::pair<QString, QString> casos[] = {
        {"Cervejas\tde malte", "Cervejasde malte"},
        {"linha 1\r\nlinha 2\nlinha 3\r", "linha 1linha 2linha 3"},
        {"parágrafo¶ seguinte", "parágrafo seguinte"},
        {"  sem mudança  ", "  sem mudança  "},
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(RetornaLimpaDescricaoNCM(c.first), c.second);
}

TEST(BuscaNcm, TextosDaAba)
{
    EXPECT_EQ(RetornaLegendaBuscaNcm(CampoNcm::Codigo, "Código NCM"),
              QStringLiteral("Digite parte de um código NCM para pesquisar na coluna selecionada (Código NCM)"));
    EXPECT_EQ(RetornaLegendaBuscaNcm(CampoNcm::Descricao, "Descrição NCM"),
              QStringLiteral("Digite parte de uma descrição NCM para pesquisar na coluna selecionada (Descrição NCM)"));
    EXPECT_EQ(RetornaLegendaInicialBuscaNcm("Descrição NCM"),
              QStringLiteral("Digite parte de um valor da coluna Descrição NCM"));
    EXPECT_EQ(RetornaPerguntaSubstituicaoNcm("01012100", "Cavalos"),
              QStringLiteral("Confirma substituição do código anteriormente selecionado?\n\n01012100\n\n Cavalos"));
    EXPECT_EQ(NomeCampoNcm(CampoNcm::Codigo), QStringLiteral("CD_NCM"));
    EXPECT_EQ(NomeCampoNcm(CampoNcm::Descricao), QStringLiteral("DS_NCM"));
}

// The published copy wins only above 2,500,000 bytes, or whenever no installed file exists, even
// if the published one is small or absent.
TEST(EscolheArquivoCargaNcm, CopiaPublicadaSoAcimaDe2500000Bytes)
{
    struct Caso
    {
        const char *nome;
        qint64 tamanhoPublicada;  // -1: absent
        bool instaladaExiste;
        bool escolhePublicada;
    };
    const Caso casos[] = {
        {"publicada completa", 2500001, true, true},
        {"publicada no limite", 2500000, true, false},
        {"publicada pequena sem instalada", 100, false, true},
        {"nenhuma", -1, false, true},
        {"só a instalada", -1, true, false},
    };
    for (const auto &c : casos) {
        PastaTemporaria pasta;
        const QString publicada = pasta.arquivo("TabNcmPublicada.bin");
        const QString instalada = pasta.arquivo("TabNCM.bin");
        if (c.tamanhoPublicada >= 0) {
            QFile f(publicada);
            // resize gives the file its size without writing any content.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(c.tamanhoPublicada));
        }
        if (c.instaladaExiste)
            pasta.escreve("TabNCM.bin", "x");
        EXPECT_EQ(EscolheArquivoCargaNcm(publicada, instalada), c.escolhePublicada ? publicada : instalada)
            << c.nome;
    }
}

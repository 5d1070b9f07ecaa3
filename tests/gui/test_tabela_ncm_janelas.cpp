// The NCM management window, the NCM dataset viewer and the About window.

#include "aplicacao_qt.h"
#include "session/sessao.h"
#include "gtest_qt.h"
#include "manutencao_tabela_ncm.h"
#include "pasta_temporaria.h"
#include "sobre.h"
#include "tables/arquivo_tabela_ncm.h"
#include "visualiza_dataset.h"

#include "base/modelo_tabela.h"

#include <QAction>
#include <QToolButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// The installed table every test starts from: three codes, two of them beginning with "22", which
// gives the two-row case of the column filter, and one beginning with "2204", which gives the
// single match in the dataset viewer.
const LinhasNcm TabelaInstalada = {
    {QStringLiteral("01012100"), QStringLiteral("Cavalos reprodutores de raça pura"), {}, {}},
    {QStringLiteral("22030000"), QStringLiteral("Cervejas de malte"), {}, {}},
    {QStringLiteral("22041010"), QStringLiteral("Vinho espumante tipo champanha"), {}, {}},
};

// Fixture: a temporary folder laid out as the program's folders, with the installed NCM table
// written there before the session is built, so any window opened on `sessao` loads these three
// rows. Members are built in declaration order, so `pastas` can take `pasta`'s path.
struct NcmDeTeste
{
    PastaTemporaria pasta;
    Pastas pastas{pasta.caminho() + QStringLiteral("/")};
    InteracaoRoteirizada interacao;
    std::unique_ptr<Sessao> sessao;

    NcmDeTeste()
    {
        pastas.CriaDiretorios();
        // A failed write is only reported, and the test goes on; the row counts checked later then
        // fail as well.
        EXPECT_TRUE(GravaArquivoTabelaNcm(TabelaInstalada, CaminhoTabelaNcmInstalada(pastas)));
        sessao = std::make_unique<Sessao>(pastas, interacao);
    }
};

} // namespace

TEST(ManutencaoTabelaNcm, ImportacaoAcrescentaOCodigoEGeraOArquivo)
{
    NcmDeTeste t;
    TfManutencaoTabelaNCM janela(*t.sessao);
    QStringList baixados;
    // The download is replaced: it records each requested URL and reports failure. `carrega` then
    // falls back to the installed file, which gives 3 rows, and exactly one download attempt is
    // recorded.
    janela.defineDownload([&](const QString &url, const QString &) {
        baixados << url;
        return false; // offline: the installed table is loaded
    });
    janela.carrega();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Manutenção Gerencial da Tabela NCM"));
    EXPECT_EQ(janela.quantidadeInicial(), 3);
    ASSERT_EQ(baixados.size(), 1);
    EXPECT_TRUE(baixados.first().endsWith(QStringLiteral("/empresas/apuracao_estoque/files/TabNCM.bin")));
    EXPECT_FALSE(janela.ExcluirRegistro1()->isVisible()) << "deleting is for the MASTER- entry only";
    EXPECT_EQ(janela.msgPanel()->text(), QStringLiteral("Para importar de um arquivo-texto selecione a guia <Importar-NCM>"));

    // A header line, then codes of 2, 4, 6, 8 and 7 digits. Only the 8-digit code becomes a record
    // (3 + 1 = 4 rows), and the other four lines count as ignored. The 7-digit line comes after
    // the 8-digit one, yet its description is still joined in, so prefixes are gathered wherever
    // they sit in the file.
    const QString lista = t.pasta.escreve(
        QStringLiteral("lista.txt"),
        QStringLiteral("CD_NCM;DS_NCM\r\n01;Animais vivos\r\n0102;Animais vivos da espécie bovina\r\n"
                       "010221;Reprodutores de raça pura\r\n01022190;Outros\r\n0102219;sete dígitos\r\n")
            .toUtf8());
    // The file to pick and the "yes" to the confirmation are queued before the click that asks for
    // them.
    t.interacao.enfileiraArquivo(lista);
    t.interacao.respondeSim(true);
    t.interacao.limpa();
    janela.btLocalizarArquivo()->click();

    Tabela &m = janela.cdsManutencaoNcm();
    EXPECT_EQ(m.quantidade(), 4);
    // The search takes parallel lists of fields and values and gives a negative row when nothing
    // matches, hence the ASSERT_GE before the row is used.
    const int linha = m.procura({QStringLiteral("CD_NCM")}, {QStringLiteral("01022190")});
    ASSERT_GE(linha, 0);
    EXPECT_EQ(m.registro(linha).texto(QStringLiteral("DS_NCM")),
              QStringLiteral("Animais vivos Animais vivos da espécie bovina Reprodutores de raça pura sete dígitos "
                             "Outros"))
        << "the descriptions of the prefixes of 2, 4, 5, 6, 7 and 8 digits, the 7-digit line included";
    ASSERT_FALSE(t.interacao.mensagens().isEmpty());
    EXPECT_TRUE(t.interacao.mensagens().last().startsWith(
        QStringLiteral("Importação concluída!\n\n1 registros importados.\n4 linhas ignoradas")))
        << t.interacao.mensagens().last().toStdString();

    // The search box filters code or description, Escape undoes it.
    janela.edPesquisa()->setText(QStringLiteral("bovina"));
    EXPECT_EQ(m.quantidade(), 1);
    EXPECT_TRUE(janela.btCancelarFiltro()->isEnabled());
    janela.CancelarFiltroClick();
    EXPECT_EQ(m.quantidade(), 4);
    EXPECT_EQ(janela.edPesquisa()->text(), QString());

    // Generating writes the maintained table over the installed file, which is then read back: 4
    // lines, the imported code among them.
    janela.btGerarBinario()->click();
    LinhasNcm gravadas;
    ASSERT_TRUE(LeArquivoTabelaNcm(CaminhoTabelaNcmInstalada(t.pastas), gravadas));
    EXPECT_EQ(gravadas.size(), 4u);
    EXPECT_TRUE(std::any_of(gravadas.begin(), gravadas.end(),
                            [](const LinhaNcm &l) { return l.codigo == QLatin1String("01022190"); }));
}

// Each case clears any earlier filter, puts the current cell in row 0 of the field's column, and
// lets the stubbed prompt supply the value. The code column takes digits and the description
// column takes letters. A refused value leaves the table unfiltered and produces exactly one
// message.
TEST(ManutencaoTabelaNcm, FiltroDaColunaAtivaSegueAsRegrasDeDigitosELetras)
{
    NcmDeTeste t;
    TfManutencaoTabelaNCM janela(*t.sessao);
    janela.defineDownload([](const QString &, const QString &) { return false; });
    janela.carrega();
    Tabela &m = janela.cdsManutencaoNcm();
    struct Caso
    {
        QString campo;
        QString valor;
        int linhas; // -1: refused, the table unfiltered
    };
    const Caso casos[] = {
        {QStringLiteral("CD_NCM"), QStringLiteral("2203"), 1},
        {QStringLiteral("CD_NCM"), QStringLiteral("22"), 2},
        {QStringLiteral("CD_NCM"), QStringLiteral("vinho"), -1},
        {QStringLiteral("DS_NCM"), QStringLiteral("malte"), 1},
        {QStringLiteral("DS_NCM"), QStringLiteral("2203"), -1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QString(c.campo + QLatin1Char(' ') + c.valor).toStdString());
        janela.CancelarFiltroClick();
        t.interacao.limpa();
        QString titulo;
        janela.definePedeValorFiltro([&](const QString &tit, const QString &, QString &valor) {
            titulo = tit;
            valor = c.valor;
            return true;
        });
        // The table's field index is mapped through the grid's model to the grid column that shows
        // it.
        const int coluna = janela.grade()->modeloTabela()->colunaDoCampo(m.indiceCampo(c.campo));
        janela.grade()->setCurrentIndex(janela.grade()->model()->index(0, coluna));
        janela.FiltrarColunaAtivaClick();
        EXPECT_TRUE(titulo.startsWith(QStringLiteral("Coluna ativa: ")));
        // `linhas` of -1 marks a refused value, so only the unfiltered state and the message count
        // are checked.
        if (c.linhas < 0) {
            EXPECT_FALSE(m.filtrado());
            EXPECT_EQ(t.interacao.mensagens().size(), 1);
        } else {
            EXPECT_EQ(m.quantidade(), c.linhas);
        }
    }
}

// The apply button is enabled only from 4 characters: "220" leaves it disabled and "2204" enables
// it. With a match, the button text carries the count. With no match, a message is shown and the
// table and button text are restored.
TEST(VisualizaDataSet, FiltroPorCodigoOuDescricao)
{
    NcmDeTeste t;
    TfVisualizaDataSet janela(*t.sessao);
    ASSERT_TRUE(janela.carrega(CaminhoTabelaNcmInstalada(t.pastas)));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Visualização geral de dados"));
    EXPECT_FALSE(janela.painelGerencial()->isVisibleTo(&janela)) << "outside the authority's domain";
    EXPECT_EQ(janela.cdsTabelaNCMAuxiliar().quantidade(), 3);

    janela.edFiltro()->setText(QStringLiteral("220"));
    EXPECT_FALSE(janela.btAplicarFiltro()->isEnabled()) << "more than 3 characters are needed";
    janela.edFiltro()->setText(QStringLiteral("2204"));
    ASSERT_TRUE(janela.btAplicarFiltro()->isEnabled());
    janela.btAplicarFiltro()->click();
    EXPECT_EQ(janela.cdsTabelaNCMAuxiliar().quantidade(), 1);
    EXPECT_EQ(janela.btAplicarFiltro()->text(), QStringLiteral("Encontrados 1 registros"));
    EXPECT_EQ(janela.aviso()->text(), QStringLiteral("Filtro aplicado"));
    EXPECT_TRUE(janela.btCancelarFiltro()->isEnabled());

    janela.edFiltro()->setText(QStringLiteral("inexistente"));
    janela.btAplicarFiltro()->click();
    EXPECT_EQ(t.interacao.mensagens(),
              QStringList{QStringLiteral("Nenhum registro foi encontrado para a expressão: inexistente\n\nClique OK "
                                         "para exibir todos os registros")});
    EXPECT_FALSE(janela.cdsTabelaNCMAuxiliar().filtrado());
    EXPECT_EQ(janela.btAplicarFiltro()->text(), QStringLiteral("Aplicar filtro"));
}

// The support text passed to the constructor ends the About text, and OK hides the window.
TEST(Sobre, TituloTextoEVersao)
{
    TfSobre janela(QStringLiteral("ajuda@exemplo.qx"));
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Sobre o programa"));
    EXPECT_TRUE(janela.texto()->isReadOnly());
    EXPECT_TRUE(janela.texto()->toPlainText().startsWith(QStringLiteral("Quorvel\n")));
    EXPECT_TRUE(janela.texto()->toPlainText().endsWith(QStringLiteral("\nSuporte: ajuda@exemplo.qx")));
    EXPECT_TRUE(janela.labVersao()->text().startsWith(QStringLiteral("Versão: ")));
    janela.show();
    janela.btOk()->click();
    EXPECT_FALSE(janela.isVisible());
}

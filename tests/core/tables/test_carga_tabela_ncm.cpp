/*
 * Tests how the NCM table is loaded at start-up and how the NCM search is made ready. Helpers
 * write table files of a chosen size, or junk bytes, into the published and installed paths of a
 * temporary folder. Each test then calls CarregaTabelaNcmInicial or PreparaPesquisaNcm and checks
 * which file's rows reached cdsTabelaNCM, using the three-letter mark that starts every
 * description. A scripted interaction records status texts, messages and questions, so the tests
 * can check what the user would see. Each case builds its own temporary folder, so files from one
 * case never reach the next.
 */
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/carga_tabela_ncm.h"
#include "tables/indice_tabela_ncm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// A table file of `n` rows whose size is above or below the trust limit.
void gravaTabela(const QString &caminho, const char *marca, bool grande)
{
    LinhasNcm t;
    // 9000 rows with descriptions of more than 280 characters give a file well above the limit; 3
    // rows give one well below it. The assertion at the end checks that the chosen count really
    // lands on the intended side, so a change to the file format or to the limit fails here
    // instead of silently testing the wrong branch.
    const int n = grande ? 9000 : 3;
    // Codes start at 10000000, so every code has eight digits: 10000000 to 10008999 in the large
    // table.
    for (int i = 0; i < n; ++i)
        t.push_back({QStringLiteral("%1").arg(10000000 + i), QString::fromLatin1(marca) + QString(280, QLatin1Char('x')),
                     QString(), QString()});
    // mkpath does nothing when the folder already exists, so calling it for every file does no
    // harm.
    QDir().mkpath(QFileInfo(caminho).path());
    ASSERT_TRUE(GravaArquivoTabelaNcm(t, caminho));
    ASSERT_EQ(QFileInfo(caminho).size() > TamanhoMinimoTabelaNcmPublicada, grande);
}

// Ausente writes nothing. Lixo writes 100 bytes of 'z'. LixoGrande writes 2,600,000 bytes, which
// is above the published-copy limit but is not a table, so it checks that an unreadable chosen
// file gives way to the next one.
enum class Arquivo { Ausente, Pequeno, Grande, Lixo, LixoGrande };

void prepara(const QString &caminho, Arquivo a, const char *marca)
{
    switch (a) {
    case Arquivo::Ausente:
        break;
    case Arquivo::Pequeno:
        gravaTabela(caminho, marca, false);
        break;
    case Arquivo::Grande:
        gravaTabela(caminho, marca, true);
        break;
    case Arquivo::Lixo:
    case Arquivo::LixoGrande: {
        QDir().mkpath(QFileInfo(caminho).path());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(a == Arquivo::Lixo ? 100 : 2600000, 'z'));
        break;
    }
    }
}

// Returns "vazia" for an empty table; otherwise it returns the first three characters of the first
// stored row's description, which is the mark ("pub", "ins", "sit") that gravaTabela put there.
QString marcaCarregada(Tabela &t)
{
    if (t.quantidadeTotal() == 0)
        return QStringLiteral("vazia");
    return t.registroArmazenado(0).texto(QStringLiteral("DS_NCM")).left(3);
}

} // namespace

// Which file the start-up load reads: the published copy only above
// 2,500,000 bytes, else the installed table, else the published copy; a
// chosen file that cannot be read gives way to the next.
TEST(CarregaTabelaNcmInicial, EscolhaDoArquivo)
{
    // Example: {Pequeno, Grande} expects "ins" because a small published copy never wins over an
    // installed table, whatever its size. {LixoGrande, Pequeno} expects "ins" because the large
    // published copy is chosen, fails to read, and falls back.
    const struct
    {
        Arquivo publicada;
        Arquivo instalada;
        const char *esperada;  // "pub", "ins" or "vazia"
    } casos[] = {
        {Arquivo::Grande, Arquivo::Pequeno, "pub"},
        {Arquivo::Grande, Arquivo::Ausente, "pub"},
        {Arquivo::Pequeno, Arquivo::Grande, "ins"},
        {Arquivo::Pequeno, Arquivo::Pequeno, "ins"},
        {Arquivo::Pequeno, Arquivo::Ausente, "pub"},  // whatever it holds
        {Arquivo::LixoGrande, Arquivo::Pequeno, "ins"},
        {Arquivo::Lixo, Arquivo::Lixo, "vazia"},
        {Arquivo::Lixo, Arquivo::Ausente, "vazia"},
    };
    for (size_t i = 0; i < std::size(casos); ++i) {
        const auto &c = casos[i];
        PastaTemporaria pasta;
        const Pastas pastas(pasta.caminho());
        prepara(CaminhoTabelaNcmPublicada(pastas), c.publicada, "pub");
        prepara(CaminhoTabelaNcmInstalada(pastas), c.instalada, "ins");
        // The BIN folder is made even when there is no installed table, so every case has the
        // installed table's folder whether or not the file exists.
        if (c.instalada == Arquivo::Ausente)
            QDir().mkpath(pastas.DirBIN());
        ModuloDados dm;
        // Preloading a row marked "ant" means the "vazia" cases prove that a failed load leaves
        // the table empty, not holding the old rows.
        PreencheTabelaNcm(dm.cdsTabelaNCM, linhas({{"99999999", "antiga"}}));
        InteracaoRoteirizada interacao;
        // No shipped nomenclature in reach: the installed table is not built.
        const ResultadoCargaNcm r =
            CarregaTabelaNcmInicial(interacao, pastas, dm.cdsTabelaNCM, FuncaoDownload(), QString(), {});
        EXPECT_EQ(marcaCarregada(dm.cdsTabelaNCM), QString::fromLatin1(c.esperada)) << "caso " << i;
        // carregada is expected to be true exactly when some file's rows reached the table.
        EXPECT_EQ(r.carregada, QString::fromLatin1(c.esperada) != QLatin1String("vazia")) << "caso " << i;
        EXPECT_EQ(interacao.statusMostrados().value(0), QStringLiteral("Carregando dados...")) << "caso " << i;
        // No message box appears in any case, not even when nothing loads.
        EXPECT_TRUE(interacao.mensagens().isEmpty()) << "caso " << i;
    }
}

TEST(CarregaTabelaNcmInicial, BaixaACopiaPublicadaAntesDeEscolher)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    const QString origem = pasta.arquivo(QStringLiteral("site/TabNCM.bin"));
    gravaTabela(origem, "sit", true);
    prepara(CaminhoTabelaNcmInstalada(pastas), Arquivo::Pequeno, "ins");
    QStringList pedidos;
    // The fake download records each request and copies the large "sit" table to the destination
    // it is given.
    const FuncaoDownload download = [&](const QString &url, const QString &destino) {
        pedidos << url + QStringLiteral(" -> ") + destino;
        return QFile::copy(origem, destino);
    };
    ModuloDados dm;
    InteracaoRoteirizada interacao;
    const QString url = QStringLiteral("http://site") + QString::fromLatin1(CaminhoSiteTabelaNcm);
    const ResultadoCargaNcm r = CarregaTabelaNcmInicial(interacao, pastas, dm.cdsTabelaNCM, download, url, {});
    // Exactly one request is made, and it targets the published path; the "sit" mark then shows
    // that the downloaded copy, being large, beat the small installed table.
    EXPECT_EQ(pedidos, QStringList{url + QStringLiteral(" -> ") + CaminhoTabelaNcmPublicada(pastas)});
    EXPECT_EQ(r.arquivo, CaminhoTabelaNcmPublicada(pastas));
    EXPECT_EQ(marcaCarregada(dm.cdsTabelaNCM), QStringLiteral("sit"));
}

// The program's first start: no table file at all, the installed table is
// built from the shipped nomenclature and loaded.
TEST(CarregaTabelaNcmInicial, PrimeiroInicioGeraTabNcmDaNomenclaturaDistribuida)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    // The nomenclature bytes are placed in a distribution folder that is passed as the last
    // argument. The download function is empty and the URL blank, so only this folder can supply
    // the table.
    pasta.escreve(QStringLiteral("distribuicao/ncm/Tabela_NCM_Vigente_20250101.json"),
                  PastaTemporaria().le(nomenclaturaPequena()));
    ModuloDados dm;
    // The index is built before the load, so the lookup below shows that it follows rows loaded
    // later.
    IndiceTabelaNcm indice(dm.cdsTabelaNCM);
    InteracaoRoteirizada interacao;
    const ResultadoCargaNcm r = CarregaTabelaNcmInicial(interacao, pastas, dm.cdsTabelaNCM, FuncaoDownload(),
                                                        QString(), {pasta.arquivo(QStringLiteral("distribuicao"))});
    EXPECT_TRUE(r.instaladaGerada);
    EXPECT_TRUE(r.carregada);
    EXPECT_EQ(r.arquivo, CaminhoTabelaNcmInstalada(pastas));
    EXPECT_EQ(dm.cdsTabelaNCM.quantidadeTotal(), 10);
    QString d;
    EXPECT_TRUE(indice.localiza(QStringLiteral("22030000"), &d));
    // The expected description joins the heading text and the subheading text with a '/'.
    EXPECT_EQ(d, QStringLiteral("Bebidas, líquidos alcoólicos e vinagres./Cervejas de malte."));

    // A second start keeps the file that is there.
    LinhasNcm antes;
    ASSERT_TRUE(LeArquivoTabelaNcm(CaminhoTabelaNcmInstalada(pastas), antes));
    // The installed file is overwritten with one edited row. The second start must load that file
    // as it is, not regenerate it: it holds one row, and the earlier code is gone from the index.
    ASSERT_TRUE(GravaArquivoTabelaNcm(linhas({{"01012100", "editada"}}), CaminhoTabelaNcmInstalada(pastas)));
    const ResultadoCargaNcm r2 = CarregaTabelaNcmInicial(interacao, pastas, dm.cdsTabelaNCM, FuncaoDownload(),
                                                         QString(), {pasta.arquivo(QStringLiteral("distribuicao"))});
    EXPECT_FALSE(r2.instaladaGerada);
    EXPECT_EQ(dm.cdsTabelaNCM.quantidadeTotal(), 1);
    EXPECT_FALSE(indice.localiza(QStringLiteral("22030000"), nullptr));
}

TEST(PreparaPesquisaNcm, MensagensECarga)
{
    const QString semConexao = QStringLiteral(
        "Sem conexão com a internet no momento!\n\nAlgumas funções não estarão disponiveis no aplicativo, "
        "especialmente em relação a \"download\" de tabelas utilizadas, entre elas a tabela de NCM");
    const QString semArquivo = QStringLiteral(
        "A tabela de códigos NCM não foi encontrada!\n\nRecarregue o aplicativo para tentar recuperar esses dados.");
    const QString vazia = QStringLiteral("A tabela de códigos NCM vazia!\nClique OK e aguarde carga dos dados.");

    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ModuloDados dm;
    Tabela &t = dm.cdsTabelaNCM;
    IndiceTabelaNcm indice(t);
    {
        InteracaoRoteirizada i;
        // With the fourth argument false, the only message is the no-connection text.
        EXPECT_FALSE(PreparaPesquisaNcm(i, pastas, indice, false, QString()));
        EXPECT_EQ(i.mensagens(), QStringList{semConexao});
    }
    {
        InteracaoRoteirizada i;
        // With the flag true but no installed file, the result is false with the not-found
        // message.
        EXPECT_FALSE(PreparaPesquisaNcm(i, pastas, indice, true, QString()));
        EXPECT_EQ(i.mensagens(), QStringList{semArquivo});
    }
    QDir().mkpath(pastas.DirBIN());
    ASSERT_TRUE(GravaArquivoTabelaNcm(linhas({{"01012100", "Cavalos"}, {"22030000", "Cervejas"}, {"84713012", "Portáteis"}}),
                                      CaminhoTabelaNcmInstalada(pastas)));
    {
        InteracaoRoteirizada i;
        // With the table empty and an installed file present, the call warns, shows "Aguarde..."
        // and loads all 3 rows.
        EXPECT_TRUE(PreparaPesquisaNcm(i, pastas, indice, true, QStringLiteral("22030000")));
        EXPECT_EQ(i.mensagens(), QStringList{vazia});
        EXPECT_EQ(i.ultimoStatus(), QStringLiteral("Aguarde..."));
        EXPECT_EQ(t.quantidadeTotal(), 3);
    }
    {
        InteracaoRoteirizada i;
        // A filter on "Cavalos" would hide 84713012. The call is expected to drop the filter and
        // place the cursor on the code, trimming the spaces around it.
        t.defineFiltro(Filtro::contem(QStringLiteral("DS_NCM"), QStringLiteral("Cavalos")));
        EXPECT_TRUE(PreparaPesquisaNcm(i, pastas, indice, true, QStringLiteral(" 84713012 ")));
        EXPECT_TRUE(i.mensagens().isEmpty());
        EXPECT_FALSE(t.filtrado());
        EXPECT_EQ(t.texto(QStringLiteral("CD_NCM")), QStringLiteral("84713012"));
        // An unknown code still gives true and leaves the cursor on the first row.
        EXPECT_TRUE(PreparaPesquisaNcm(i, pastas, indice, true, QStringLiteral("00000000")));
        EXPECT_EQ(t.linhaAtual(), 0);
    }
}

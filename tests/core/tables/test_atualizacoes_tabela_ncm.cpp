/*
 * Tests three ways of updating the NCM table, plus the XML list reader they rely on. The three
 * ways are copying a published TabNCM.bin (AtualizaTabelaNcmPorCopia), merging an XML list into
 * the table (AtualizaTabelaNCM) and the federal update with real file operations
 * (AtualizaTabelaNcmFederal). Each test builds a temporary folder through Pastas and an
 * InteracaoRoteirizada that answers every question with a preset yes or no while recording
 * questions, messages, events and status texts. It also uses a "download" from copiaDe that copies
 * a prepared local file instead of fetching the URL. The checks then compare the in-memory table,
 * the installed file, the config dates and which files were left behind.
 */
#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "gtest_qt.h"
#include "ncm_teste.h"
#include "pasta_temporaria.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/atualizacoes_tabela_ncm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Expected when the copy fails while an installed table existed, so that a backup was there to
// restore.
const QString kErroCopiaComBackup = QStringLiteral(
    "Ocorreu um erro ao tentar atualizar a tabela de NCM!\n\nO arquivo de backup foi restaurado podendo ser "
    "reutilizado.\n\nExecute normalmente as importações e certifique se mensagens alusivas a \"NCM não cadastradas\" "
    "aparecem no relatório de inconsistências, quando for o caso.\n\nEm caso negativo não há necessidade de "
    "atualização da tabela neste momento.");
// Expected instead of the longer text when no installed table existed before the failed copy.
const QString kErroCopia = QStringLiteral("Ocorreu um erro ao tentar atualizar a tabela de NCM!");
// Success text; the cases treat it as the one sign that r.concluida must be true.
const QString kCopiaConcluida = QStringLiteral(
    "Download concluído!\n\nTabela atualizada a partir da última versão disponibilizada para uso deste aplicativo.\n\n"
    "Se persistir mensagens de NCM faltosas, gentileza comunicar e enviar ao suporte a lista correspondente para fins "
    "de complementação dessa tabela em caráter prioritário.\n\nClique OK para acessar a atualização.");
// The single confirmation every copy run asks before anything is downloaded.
const QString kPerguntaCopia = QStringLiteral(
    "Esta atualização se faz mediante uma cópia da última tabela de NCM disponibilizada para uso deste aplicativo.\n\n"
    "Este procedimento pode ser útil para restaurar o padrão mínimo de informações até novas atualizações "
    "eventualmente necessárias.\n\nDeseja prosseguir com a cópia da última atualização disponibilizada?");

// A "download" that copies a prepared file, or fails.
FuncaoDownload copiaDe(const QString &origem, QStringList *pedidos = nullptr)
{
    // Captures origem by value and pedidos as a raw pointer, so the caller's list must outlive the
    // returned function. Every URL is recorded, even on failure, which lets tests prove exactly
    // one download was tried, or none.
    return [origem, pedidos](const QString &url, const QString &destino) {
        if (pedidos)
            *pedidos << url;
        // An empty origem stands for a failed download: false is returned and destino is left as
        // it was.
        if (origem.isEmpty())
            return false;
        // QFile::copy does not overwrite an existing file, so any leftover destino is removed
        // first or the copy would fail.
        QFile::remove(destino);
        return QFile::copy(origem, destino);
    };
}

// The read result is ignored: a missing or unreadable file yields an empty list, which the tests
// compare against an empty expected table.
LinhasNcm leArquivo(const QString &caminho)
{
    LinhasNcm l;
    LeArquivoTabelaNcm(caminho, l);
    return l;
}

// Passed as the update moment; 2025-03-04 10:20 is what produces the backup name
// TabNcmBackup_20250304_1020.bin checked below.
const QDateTime kMomento(QDate(2025, 3, 4), QTime(10, 20));

} // namespace

// Each case runs in a fresh folder, so no backup or installed file leaks from one case into the
// next.
TEST(AtualizaTabelaNcmPorCopia, CasosDeDownload)
{
    const LinhasNcm antiga = linhas({{"01012100", "antiga"}});
    const LinhasNcm nova = linhas({{"01012100", "nova"}, {"22030000", "Cervejas"}});
    // Falha leaves origem empty so copiaDe fails; TabelaNova and TabelaVazia write a real table
    // file; Html writes a file that is not a table.
    enum Origem { Falha, TabelaNova, Html, TabelaVazia };
    const struct
    {
        const char *nome;
        bool existeInstalada;
        Origem origem;
        QString mensagem;
        LinhasNcm tabelaFinal;  // in memory and in TabNCM.bin
    } casos[] = {
        {"nova sobre a instalada", true, TabelaNova, kCopiaConcluida, nova},
        {"nova sem instalada", false, TabelaNova, kCopiaConcluida, nova},
        {"download falhou", true, Falha, kErroCopiaComBackup, antiga},
        {"página de erro", true, Html, kErroCopiaComBackup, antiga},
        {"tabela vazia", true, TabelaVazia, kErroCopiaComBackup, antiga},
        {"falhou sem instalada", false, Falha, kErroCopia, {}},
        {"página de erro sem instalada", false, Html, kErroCopia, {}},
    };
    for (const auto &c : casos) {
        PastaTemporaria pasta;
        const Pastas pastas(pasta.caminho());
        QDir().mkpath(pastas.DirBIN());
        const QString instalada = CaminhoTabelaNcmInstalada(pastas);
        // Without an installed file the in-memory table also starts empty, keeping memory and disk
        // in step for the final checks.
        if (c.existeInstalada)
            ASSERT_TRUE(GravaArquivoTabelaNcm(antiga, instalada));
        QString origem;
        if (c.origem == TabelaNova || c.origem == TabelaVazia) {
            origem = pasta.arquivo(QStringLiteral("site.bin"));
            ASSERT_TRUE(GravaArquivoTabelaNcm(c.origem == TabelaNova ? nova : LinhasNcm(), origem));
        } else if (c.origem == Html) {
            // An error page saved under the .bin name: the copy itself succeeds, so only reading
            // the result as a table can reject it.
            origem = pasta.escreve(QStringLiteral("site.bin"), "<html>Erro 500</html>");
        }
        ModuloDados dm;
        PreencheTabelaNcm(dm.cdsTabelaNCM, c.existeInstalada ? antiga : LinhasNcm());
        InteracaoRoteirizada i;
        i.respondeSim(true);
        QStringList pedidos;
        const ResultadoCopiaNcm r = AtualizaTabelaNcmPorCopia(i, dm.cdsTabelaNCM, pastas, copiaDe(origem, &pedidos),
                                                              QStringLiteral("http://site/TabNCM.bin"), kMomento);
        // Even the failing cases ask once and request the URL once, so failures happen after the
        // download, not before it.
        EXPECT_EQ(i.perguntas(), QStringList{kPerguntaCopia}) << c.nome;
        EXPECT_EQ(i.eventos().value(0).titulo, QStringLiteral("Atualização por cópia direta da tabela de NCM")) << c.nome;
        EXPECT_EQ(pedidos, QStringList{QStringLiteral("http://site/TabNCM.bin")}) << c.nome;
        EXPECT_EQ(i.mensagens(), QStringList{c.mensagem}) << c.nome;
        EXPECT_EQ(r.concluida, c.mensagem == kCopiaConcluida) << c.nome;
        EXPECT_EQ(r.abrirVisualizacao(), r.concluida) << c.nome;
        EXPECT_TRUE(LinhasDaTabelaNcm(dm.cdsTabelaNCM) == c.tabelaFinal) << c.nome;
        // When nothing was installed before, a failed copy must leave no TabNCM.bin at all, not
        // the downloaded page or empty table.
        EXPECT_EQ(QFileInfo::exists(instalada), !c.tabelaFinal.empty()) << c.nome;
        EXPECT_TRUE(leArquivo(instalada) == c.tabelaFinal) << c.nome;
        // Name built from kMomento's date and minute.
        const QString backup = pastas.DirBIN() + QStringLiteral("/TabNcmBackup_20250304_1020.bin");
        // A backup stays only when the copy succeeded over an installed table.
        EXPECT_EQ(QFileInfo::exists(backup), r.concluida && c.existeInstalada) << c.nome;
        // r.backup reports the path only while the backup file still exists, and is empty
        // otherwise.
        EXPECT_EQ(r.backup, QFileInfo::exists(backup) ? backup : QString()) << c.nome;
        // A kept backup must hold the table from before the copy.
        if (QFileInfo::exists(backup))
            EXPECT_TRUE(leArquivo(backup) == antiga) << c.nome;
    }
}

// Answering No must leave folder, messages and downloads untouched.
TEST(AtualizaTabelaNcmPorCopia, NaoConfirmadaNaoTocaEmNada)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    QDir().mkpath(pastas.DirBIN());
    ASSERT_TRUE(GravaArquivoTabelaNcm(linhas({{"01012100", "antiga"}}), CaminhoTabelaNcmInstalada(pastas)));
    ModuloDados dm;
    InteracaoRoteirizada i;  // default button: No
    QStringList pedidos;
    // The failing download would not matter here; pedidos staying empty shows the download was
    // never attempted. The moment argument is omitted.
    const ResultadoCopiaNcm r =
        AtualizaTabelaNcmPorCopia(i, dm.cdsTabelaNCM, pastas, copiaDe(QString(), &pedidos), QStringLiteral("x"));
    EXPECT_FALSE(r.confirmada);
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_TRUE(i.mensagens().isEmpty());
    // DirBIN must hold only the installed file: no backup and no temporary file.
    EXPECT_EQ(QDir(pastas.DirBIN()).entryList(QDir::Files), QStringList{QStringLiteral("TabNCM.bin")});
}

// ---- XML list ---------------------------------------------------------------

TEST(LeListaNcmXml, FilhosDoElementoRaizComCodigoEDescricao)
{
    // Three children of the root: the second has no codigo, and the third has a codigo only inside
    // a nested element.
    std::vector<EntradaListaNcmXml> e;
    // The declared ISO-8859-1 encoding is honoured, &amp; is resolved and the spaces around the
    // first code are trimmed.
    const ResultadoOperacao r = LeListaNcmXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TabelaNCM>"
                              "<registro><codigo> 01012100 </codigo><descricao>Cavalos &amp; \xe9guas</descricao></registro>"
                              "<registro><descricao>sem código</descricao></registro>"
                              "<registro><codigo>22030000</codigo><outro><codigo>99</codigo></outro></registro>"
                              "</TabelaNCM>",
                              e);
    ASSERT_TRUE(r) << r.erro.toStdString();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].codigo, QStringLiteral("01012100"));
    EXPECT_EQ(e[0].descricao, QStringLiteral("Cavalos & éguas"));
    // An entry without a code is still returned, flagged temCodigo false, rather than dropped.
    EXPECT_FALSE(e[1].temCodigo);
    EXPECT_EQ(e[2].codigo, QStringLiteral("22030000"));  // only a direct child counts
    // A missing descricao reads as an empty string.
    EXPECT_EQ(e[2].descricao, QString());
}

TEST(LeListaNcmXml, RecusaDoctypeEntidadesEDocumentosMalFormados)
{
    const struct
    {
        const char *nome;
        QByteArray xml;
    } casos[] = {
        {"entidades em cascata",
         "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
         "<t><r><codigo>&b;</codigo></r></t>"},
        {"entidade externa",
         "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><t><r><codigo>&x;</codigo></r></t>"},
        {"doctype sem entidades", "<?xml version=\"1.0\"?><!DOCTYPE t><t/>"},
        {"entidade não declarada", "<t><r><codigo>&y;</codigo></r></t>"},
        {"mal formado", "<t><r><codigo>01012100</r></t>"},
        {"vazio", ""},
        {"página html", "<html><body>Erro</body>"},
    };
    for (const auto &c : casos) {
        // Pre-filled so the loop proves the reader clears its output on every refusal.
        std::vector<EntradaListaNcmXml> e{{QStringLiteral("x"), QString(), true}};
        const ResultadoOperacao r = LeListaNcmXml(c.xml, e);
        EXPECT_FALSE(r) << c.nome;
        EXPECT_TRUE(e.empty()) << c.nome;
        EXPECT_FALSE(r.erro.isEmpty()) << c.nome;
    }
}

// Fixture with DirBIN created, a config in the same folder and the in-memory table preloaded with
// antes. TabNCM.bin is not written, so tests can tell whether an update saved it.
class AtualizaTabelaNCMXml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(pastas.DirBIN());
        PreencheTabelaNcm(dm.cdsTabelaNCM, antes);
    }
    // Each list in a file of its own on the "site".
    QString xml(const QByteArray &conteudo)
    {
        // Numbered subfolders (1, 2, ...) keep every list apart, including those built inside one
        // case table, so no later call overwrites an earlier file.
        return pasta.escreve(QStringLiteral("site/%1/Tabela_NCM.xml").arg(++listas), conteudo);
    }
    int listas = 0;

    PastaTemporaria pasta;
    Pastas pastas{pasta.caminho()};
    ConfigIni config{pastas};
    ModuloDados dm;
    const LinhasNcm antes = linhas({{"22030000", "Cervejas de malte."}, {"01012100", "Cavalos"}});
    // Passed as the update date; 04/03/2025 in the "already updated today" question comes from it.
    const QDate hoje{2025, 3, 4};
    // The structure error names what is wrong and where.
    QString erroEstrutura(const QString &motivo) const
    {
        // Built from the current folder in native separators followed by the file name, matching
        // how the update reports where the bad list lies.
        return QStringLiteral("Há um erro na estrutura do arquivo ") + QDir::toNativeSeparators(pastas.DirCorrente())
               + QStringLiteral("Tabela_NCM.xml\n\nErro: ") + motivo
               + QStringLiteral("\n\nTente novamente após a correção do erro indicado");
    }
};

// Only codes missing from the table are inserted; existing rows keep their descriptions.
TEST_F(AtualizaTabelaNCMXml, InsereSoCodigosNovosEGravaTabelaEData)
{
    // Yesterday's date avoids the "already updated today" question.
    ASSERT_TRUE(config.gravaDataTabNCM(hoje.addDays(-1)));
    // 22030000 already exists, so "Trocada" is ignored. 84713012 is new and inserted once, its
    // repeat skipped. The seven-digit code is inserted, while the dotted code, the empty code and
    // the missing code are not. That gives inseridos 2.
    const QString origem = xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><lista>"
                               "<ncm><codigo>22030000</codigo><descricao>Trocada</descricao></ncm>"
                               "<ncm><codigo>84713012</codigo><descricao>Portáteis</descricao></ncm>"
                               "<ncm><codigo>84713012</codigo><descricao>Repetida</descricao></ncm>"
                               "<ncm><codigo>0101210</codigo><descricao>Sete dígitos</descricao></ncm>"
                               "<ncm><codigo>0101.21.00</codigo><descricao>Longo demais</descricao></ncm>"
                               "<ncm><codigo></codigo><descricao>Vazio</descricao></ncm>"
                               "<ncm><descricao>Sem código</descricao></ncm>"
                               "</lista>");
    InteracaoRoteirizada i;
    i.respondeSim(true);
    const ResultadoXmlNcm r = AtualizaTabelaNCM(i, dm.cdsTabelaNCM, pastas, config, true, copiaDe(origem),
                                                QStringLiteral("http://site/Tabela_NCM.xml"), hoje);
    EXPECT_EQ(i.perguntas(), QStringList{QStringLiteral("Confirma atualização da Tabela de Códigos NCM?")});
    EXPECT_EQ(i.eventos().value(0).titulo, QStringLiteral("Tabela NCM"));
    EXPECT_TRUE(i.mensagens().isEmpty());
    EXPECT_TRUE(r.concluida);
    EXPECT_EQ(r.inseridos, 2);
    const LinhasNcm esperado = linhas({{"0101210", "Sete dígitos"},
                                       {"01012100", "Cavalos"},
                                       {"22030000", "Cervejas de malte."},
                                       {"84713012", "Portáteis"}});
    LinhasNcm naTabela = LinhasDaTabelaNcm(dm.cdsTabelaNCM);
    LinhasNcm noArquivo = leArquivo(CaminhoTabelaNcmInstalada(pastas));
    // Both are sorted because insertion order is not part of the contract checked here.
    OrdenaTabelaNcm(naTabela);
    OrdenaTabelaNcm(noArquivo);
    EXPECT_TRUE(naTabela == esperado);
    EXPECT_TRUE(noArquivo == esperado);
    // Success records the update date in the config.
    EXPECT_EQ(config.DataTabNCM(), hoje);
    EXPECT_EQ(i.statusMostrados(), (QStringList{QStringLiteral("Atualizando Tabela_NCM. Etapa 1/2..."),
                                                QStringLiteral("Atualizando Tabela_NCM. Etapa 2/2..."),
                                                QStringLiteral("Concluído")}));
}

// Every case stops before changing the table, the installed file or the date.
TEST_F(AtualizaTabelaNCMXml, PerguntaDoDiaSemConexaoEErroDeEstrutura)
{
    const QString origemBoa = xml("<l><n><codigo>84713012</codigo><descricao>Nova</descricao></n></l>");
    const QString perguntaHoje = QStringLiteral(
        "Já foi feita uma atualização nesta data de hoje (04/03/2025)\n\nQuantidade atual de registros: 2\n\n"
        "Deseja acontinuar mesmo assim?");
    const QString semConexao = QStringLiteral("Sem conexão com internet no momento!\nNão foi possível atualização de tabelas");
    const struct
    {
        const char *nome;
        bool dataDeHoje;  // DataTabNCM missing reads as today
        bool sim;
        bool conectado;
        QString origem;   // empty: the download fails
        QString pergunta;
        QStringList mensagens;
    } casos[] = {
        {"hoje, não", true, false, true, origemBoa, perguntaHoje, {}},
        {"sem conexão", false, true, false, origemBoa, QStringLiteral("Confirma atualização da Tabela de Códigos NCM?"),
         {semConexao}},
        {"download falhou", false, true, true, QString(),
         QStringLiteral("Confirma atualização da Tabela de Códigos NCM?"),
         {erroEstrutura(QStringLiteral("documento vazio (linha 1, coluna 0)"))}},
        {"doctype", true, true, true,
         xml("<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY e \"x\">]><l><n><codigo>84713012</codigo></n></l>"),
         perguntaHoje, {erroEstrutura(QStringLiteral("declaração DOCTYPE não é aceita (linha 1, coluna 51)"))}},
        {"marca trocada na terceira linha", true, true, true,
         xml("<l>\n<n><codigo>84713012</codigo></n>\n<n><codigo>1</codgo></n>\n</l>"), perguntaHoje,
         {erroEstrutura(QStringLiteral("o XML está mal formado (linha 3, coluna 20)"))}},
        {"termina no meio", true, true, true, xml("<l>\n<n><codigo>84713012</codigo></n>\n<n><cod"), perguntaHoje,
         {erroEstrutura(QStringLiteral("o documento termina antes do fim (linha 3, coluna 7)"))}},
    };
    for (const auto &c : casos) {
        // Deleting the config before each case keeps one case's saved date from reaching the next.
        QFile::remove(config.caminho());
        if (!c.dataDeHoje)
            ASSERT_TRUE(config.gravaDataTabNCM(hoje.addDays(-10)));
        const QDate dataAntes = config.DataTabNCM();
        // A stale list from an earlier run must not be read again.
        pasta.escreve(QStringLiteral("Tabela_NCM.xml"), "<l><n><codigo>77777777</codigo></n></l>");
        InteracaoRoteirizada i;
        i.respondeSim(c.sim);
        const ResultadoXmlNcm r = AtualizaTabelaNCM(i, dm.cdsTabelaNCM, pastas, config, c.conectado,
                                                    copiaDe(c.origem), QStringLiteral("http://x"), hoje);
        EXPECT_EQ(i.perguntas(), QStringList{c.pergunta}) << c.nome;
        EXPECT_EQ(i.mensagens(), c.mensagens) << c.nome;
        EXPECT_FALSE(r.concluida) << c.nome;
        EXPECT_TRUE(LinhasDaTabelaNcm(dm.cdsTabelaNCM) == antes) << c.nome;
        // The fixture never wrote TabNCM.bin, so its absence shows no case saved the table.
        EXPECT_FALSE(QFileInfo::exists(CaminhoTabelaNcmInstalada(pastas))) << c.nome;
        EXPECT_EQ(config.DataTabNCM(), dataAntes) << c.nome;
    }
}

// ---- Federal update over the real files -------------------------------------

TEST(AtualizaTabelaNcmFederal, ArquivosEConfiguracaoReais)
{
    // Uses OperacoesAtualizacaoNcmReais, so downloading, saving, loading and config writes go to
    // real files.
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ConfigIni config(pastas);
    QDir().mkpath(pastas.DirBIN());
    // The installed table holds a code outside the nomenclature; 9 new plus these 2 codes matches
    // the 11 rows expected in the file.
    const LinhasNcm instalada = linhas({{"01012100", "antiga"}, {"99999999", "fora da nomenclatura"}});
    ASSERT_TRUE(GravaArquivoTabelaNcm(instalada, CaminhoTabelaNcmInstalada(pastas)));
    ModuloDados dm;
    PreencheTabelaNcm(dm.cdsTabelaNCM, instalada);
    // The index is cleared so the test can check that the update sets cdsTabelaNCMIndex1 again.
    dm.cdsTabelaNCM.defineIndiceAtual(QString());

    InteracaoRoteirizada i;
    i.respondeSim(true);
    QStringList pedidos;
    const OperacoesAtualizacaoNcm op =
        OperacoesAtualizacaoNcmReais(config, copiaDe(nomenclaturaPequena(), &pedidos), QStringLiteral("http://portal/json"));
    const ResultadoAtualizacaoNcm r = AtualizaTabelaNcmFederal(i, dm.cdsTabelaNCM, pastas, op, true);
    ASSERT_EQ(r.situacao, SituacaoAtualizacaoNcm::Concluida) << i.mensagens().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("http://portal/json")});
    EXPECT_EQ(i.mensagens().last(), QStringLiteral("Atualização da Tabela NCM atualizada com sucesso.\n\nNovos: 9\n"
                                                   "Atualizados: 1\nDescartados: 18\nDisponibilizados: 11"));
    const LinhasNcm noArquivo = leArquivo(CaminhoTabelaNcmInstalada(pastas));
    EXPECT_EQ(noArquivo.size(), 11u);
    EXPECT_TRUE(LinhasDaTabelaNcm(dm.cdsTabelaNCM) == noArquivo);
    // The auxiliary copy must equal the installed file.
    EXPECT_TRUE(leArquivo(pastas.DirBIN() + QStringLiteral("/TabNcmAuxiliar.bin")) == noArquivo);
    EXPECT_EQ(dm.cdsTabelaNCM.indiceAtual(), QStringLiteral("cdsTabelaNCMIndex1"));
    // After reloading, the current record is positioned on 01012100.
    EXPECT_EQ(dm.cdsTabelaNCM.texto(QStringLiteral("CD_NCM")), QStringLiteral("01012100"));
    EXPECT_TRUE(config.DataProcessamento().isValid());
    // The downloaded JSON file is deleted once processed.
    EXPECT_FALSE(QFileInfo::exists(pastas.arquivo(QStringLiteral("Tab_NCM_Json_RFB.txt"))));
    ASSERT_FALSE(r.backup.isEmpty());
    // The backup holds the table as it was before the update.
    EXPECT_TRUE(leArquivo(r.backup) == instalada);
}

// No DirBIN is created here and the download fails.
TEST(AtualizaTabelaNcmFederal, DownloadQueFalhaNaoMexeNaTabela)
{
    PastaTemporaria pasta;
    const Pastas pastas(pasta.caminho());
    ConfigIni config(pastas);
    ModuloDados dm;
    const LinhasNcm instalada = linhas({{"01012100", "antiga"}});
    PreencheTabelaNcm(dm.cdsTabelaNCM, instalada);
    InteracaoRoteirizada i;
    i.respondeSim(true);
    const ResultadoAtualizacaoNcm r = AtualizaTabelaNcmFederal(
        i, dm.cdsTabelaNCM, pastas, OperacoesAtualizacaoNcmReais(config, copiaDe(QString()), QStringLiteral("x")), true);
    EXPECT_EQ(r.situacao, SituacaoAtualizacaoNcm::DownloadFalhou);
    EXPECT_TRUE(LinhasDaTabelaNcm(dm.cdsTabelaNCM) == instalada);
    // The failure is reported only through situacao; no message box is shown.
    EXPECT_EQ(i.mensagens().size(), 0);
    EXPECT_FALSE(config.DataProcessamento().isValid());
}

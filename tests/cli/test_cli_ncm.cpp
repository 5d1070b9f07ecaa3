/*
 * Tests the ncm subcommand of the CLI on temporary data folders: buscar and codigo look up rows of
 * the installed table Arquivos_BIN/TabNCM.bin, and atualizar replaces or extends it from a local
 * JSON nomenclature, an HTTP URL, the binary table or XML list at the site set in CONFIG.ini, or
 * an --origem address. Helpers write the starting table with GravaArquivoTabelaNcm and read the
 * result back with LeArquivoTabelaNcm, so each test compares the file's rows before and after a
 * run. ServidorHttpNcm serves fixed bodies at chosen paths and records the paths requested. The
 * exit codes checked are 0 for success, 1 for nothing found, 2 for usage errors and 3 for a
 * declined or failed update.
 */
#include "execucao_cli.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "servidor_http_ncm.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/tabela_ncm_instalada.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

using Resultado = quorvel::teste::ExecucaoCli;

// Runs the CLI with no extra environment entries.
Resultado executa(const QStringList &argumentos)
{
    return quorvel::teste::executaCli(argumentos);
}

QString nomenclaturaPequena()
{
    return dadoDeTeste(QStringLiteral("ncm/nomenclatura_pequena.json"));
}

// The full nomenclature kept in the source tree, served over HTTP in one test to check counters in
// the thousands.
QString nomenclaturaReal()
{
    return QStringLiteral(QUORVEL_SOURCE_DIR) + QStringLiteral("/data/ncm/Tabela_NCM_Vigente_20251102.json");
}

LinhasNcm leTabela(const QString &caminho)
{
    LinhasNcm l;
    LeArquivoTabelaNcm(caminho, l);
    return l;
}

// Returns the description of the first row with `codigo`, or "<ausente>" when no row has it, so a
// missing code shows plainly in the failure message.
QString descricaoDe(const LinhasNcm &t, const QString &codigo)
{
    for (const auto &l : t)
        if (l.codigo == codigo)
            return l.descricao;
    return QStringLiteral("<ausente>");
}

// A data folder whose installed table holds `linhas`.
QString pastaComTabela(const PastaTemporaria &pasta, const LinhasNcm &linhas)
{
    // Arquivos_BIN is created before the table is written into it; the function returns the folder
    // root, which is what --dir takes.
    QDir().mkpath(pasta.arquivo(QStringLiteral("Arquivos_BIN")));
    EXPECT_TRUE(GravaArquivoTabelaNcm(linhas, pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin"))));
    return pasta.caminho();
}

// Starting table: 01012100 is in the small nomenclature but with an old description, and 99999999
// is not in it; the updates count the first as updated and keep the second unchanged.
const LinhasNcm kDuasLinhas = {{QStringLiteral("01012100"), QStringLiteral("antiga"), QString(), QString()},
                               {QStringLiteral("99999999"), QStringLiteral("fora da nomenclatura"), QString(), QString()}};
// Expected summary for the small nomenclature over kDuasLinhas: 9 new codes plus the 2 rows
// already installed give 11 available rows, the one updated row being 01012100.
const QString kConcluidaPequena = QStringLiteral(
    "Atualização da Tabela NCM atualizada com sucesso.\n\nNovos: 9\nAtualizados: 1\nDescartados: 18\n"
    "Disponibilizados: 11\n");

} // namespace

TEST(CliNcm, BuscarECodigoNumaPastaDeDados)
{
    PastaTemporaria pasta;
    const QString dir = pastaComTabela(pasta, construirTabelaInstalada(nomenclaturaPequena()).linhas);
    // Each case gives the arguments after "ncm", the exit code and the exact stdout: 0 with one
    // "code|description" line per hit for buscar or the bare description for codigo, 1 with no
    // output when nothing matches, 2 for a missing or empty argument or an unknown action.
    const struct
    {
        QStringList args;
        int codigo;
        QString saida;
    } casos[] = {
        {{"buscar", "0101"}, 0,
         "01012100|Animais vivos./Cavalos, asininos e muares, vivos./Cavalos:/Reprodutores de raça pura\n"
         "01012900|Animais vivos./Cavalos, asininos e muares, vivos./Cavalos:/Outros\n"
         "01013010|Animais vivos./Cavalos, asininos e muares, vivos./Asininos/Para reprodução\n"},
        {{"buscar", "CERVEJAS"}, 0, "22030000|Bebidas, líquidos alcoólicos e vinagres./Cervejas de malte.\n"},
        {{"buscar", "fe2o3"}, 0,
         "28211011|Produtos químicos inorgânicos./Óxidos e hidróxidos de ferro, expressos em Fe2O3./Com um teor de "
         "Fe2O3 igual ou superior a 85 %, em peso\n"},
        {{"buscar", "ferro%85"}, 0,
         "28211011|Produtos químicos inorgânicos./Óxidos e hidróxidos de ferro, expressos em Fe2O3./Com um teor de "
         "Fe2O3 igual ou superior a 85 %, em peso\n"},
        {{"buscar", "9"}, 1, ""},
        {{"buscar", "girafa"}, 1, ""},
        {{"codigo", "22030000"}, 0, "Bebidas, líquidos alcoólicos e vinagres./Cervejas de malte.\n"},
        {{"codigo", " 84713012 "}, 0, "De peso inferior a 3,5 kg, com tela de 140 cm2\n"},
        {{"codigo", "2203000"}, 1, ""},
        {{"buscar"}, 2, ""},
        {{"buscar", ""}, 2, ""},
        {{"codigo"}, 2, ""},
        {{"apagar"}, 2, ""},
    };
    // The cases show that buscar ignores case ("CERVEJAS", "fe2o3") and that '%' in "ferro%85"
    // lets other text fall between the two terms, while codigo trims spaces but needs all 8
    // digits.
    for (const auto &c : casos) {
        const Resultado r = executa(QStringList{"--dir", dir, "ncm"} + c.args);
        const std::string nome = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.codigo, c.codigo) << nome << " " << r.erros.toStdString();
        EXPECT_EQ(r.saida, c.saida) << nome;
    }
    // A code that is not found is named on stderr.
    EXPECT_TRUE(executa({"--dir", dir, "ncm", "codigo", "2203000"}).erros.contains("2203000"));
}

// A data folder without a table file gets the installed table built from the
// nomenclature the program ships.
TEST(CliNcm, PastaSemTabelaUsaANomenclaturaDistribuida)
{
    PastaTemporaria pasta;
    const Resultado r = executa({"--dir", pasta.caminho(), "ncm", "codigo", "22030000"});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(r.saida, QStringLiteral("Bebidas, líquidos alcoólicos e vinagres./Cervejas de malte.\n"));
    // The shipped nomenclature yields 10507 rows, and the lookup leaves them in the folder's
    // Arquivos_BIN/TabNCM.bin.
    EXPECT_EQ(leTabela(pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin"))).size(), 10507u);
}

TEST(CliNcm, AtualizarJsonDeArquivoLocal)
{
    PastaTemporaria pasta;
    const QString dir = pastaComTabela(pasta, kDuasLinhas);
    const QString instalada = pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin"));

    // Without --sim the question is answered No: nothing changes.
    const Resultado nao = executa({"--dir", dir, "ncm", "atualizar", "--json", nomenclaturaPequena()});
    // Declining the prompt exits 3, and the installed rows stay equal to kDuasLinhas.
    EXPECT_EQ(nao.codigo, 3);
    EXPECT_TRUE(nao.erros.contains("Deseja prosseguir com esta atualização? [Não]")) << nao.erros.toStdString();
    EXPECT_TRUE(leTabela(instalada) == kDuasLinhas);

    const Resultado r = executa({"--dir", dir, "ncm", "atualizar", "--json", nomenclaturaPequena(), "--sim"});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(r.saida, kConcluidaPequena);
    const LinhasNcm nova = leTabela(instalada);
    // 11 rows: the 10 from the small nomenclature plus 99999999, which the update keeps although
    // the nomenclature lacks it.
    EXPECT_EQ(nova.size(), 11u);
    EXPECT_EQ(descricaoDe(nova, QStringLiteral("22030000")),
              QStringLiteral("Bebidas, líquidos alcoólicos e vinagres./Cervejas de malte."));
    EXPECT_EQ(descricaoDe(nova, QStringLiteral("99999999")), QStringLiteral("fora da nomenclatura"));
    EXPECT_TRUE(QFileInfo::exists(nomenclaturaPequena()));  // the user's file is only copied
    // The update leaves exactly one TabNcmBackup_*.bin, holding the table as it was before.
    const QStringList backups =
        QDir(pasta.arquivo(QStringLiteral("Arquivos_BIN"))).entryList({QStringLiteral("TabNcmBackup_*.bin")});
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(leTabela(pasta.arquivo(QStringLiteral("Arquivos_BIN/")) + backups.first()) == kDuasLinhas);
    // The update also records a DataProcessamento entry in CONFIG.ini.
    EXPECT_TRUE(QString::fromUtf8(pasta.le(QStringLiteral("CONFIG.ini"))).contains("DataProcessamento="));

    // The same nomenclature again: nothing new.
    const Resultado de_novo = executa({"--dir", dir, "--sim", "ncm", "atualizar", "--json", nomenclaturaPequena()});
    // --sim is also accepted before "ncm"; running the same nomenclature again changes nothing and
    // prints the short message.
    EXPECT_EQ(de_novo.codigo, 0);
    EXPECT_EQ(de_novo.saida, QStringLiteral("Atualização da Tabela NCM atualizada com sucesso, mas sem ocorrências.\n"));
}

TEST(CliNcm, AtualizarJsonDeEnderecoHttp)
{
    ServidorHttpNcm servidor;
    QFile pequena(nomenclaturaPequena());
    ASSERT_TRUE(pequena.open(QIODevice::ReadOnly));
    // The small nomenclature is served at the download path and the full one at /real.json.
    servidor.define(QStringLiteral("/classif/api/publico/nomenclatura/download/json"), pequena.readAll());
    QFile real(nomenclaturaReal());
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    servidor.define(QStringLiteral("/real.json"), real.readAll());
    {
        PastaTemporaria pasta;
        const QString dir = pastaComTabela(pasta, kDuasLinhas);
        const Resultado r = executa({"--dir", dir, "--sim", "ncm", "atualizar", "--json",
                                     servidor.url(QStringLiteral("/classif/api/publico/nomenclatura/download/json"))});
        EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
        EXPECT_EQ(r.saida, kConcluidaPequena);
    }
    {
        // The whole nomenclature: counters with the thousands separator.
        PastaTemporaria pasta;
        // Starting from the single row 01012100, the full nomenclature adds 10 506 codes and
        // updates that one, giving 10 507 available rows printed with '.' as thousands separator;
        // the Descartados count is not checked.
        const QString dir = pastaComTabela(pasta, {kDuasLinhas.front()});
        const Resultado r = executa({"--dir", dir, "--sim", "ncm", "atualizar", "--json", servidor.url("/real.json")});
        EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
        EXPECT_TRUE(r.saida.startsWith("Atualização da Tabela NCM atualizada com sucesso.\n\nNovos: 10.506\n"
                                       "Atualizados: 1\nDescartados: "))
            << r.saida.toStdString();
        EXPECT_TRUE(r.saida.endsWith("\nDisponibilizados: 10.507\n")) << r.saida.toStdString();
        EXPECT_EQ(leTabela(pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin"))).size(), 10507u);
    }
    {
        // A missing page ends the update before anything is touched.
        PastaTemporaria pasta;
        const QString dir = pastaComTabela(pasta, kDuasLinhas);
        const Resultado r = executa({"--dir", dir, "--sim", "ncm", "atualizar", "--json", servidor.url("/nada")});
        // A 404 ends the run with exit 3 before any change: the table stays as it was and no
        // backup file is left beside it.
        EXPECT_EQ(r.codigo, 3);
        EXPECT_TRUE(r.erros.contains("HTTP 404")) << r.erros.toStdString();
        EXPECT_TRUE(leTabela(pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin"))) == kDuasLinhas);
        EXPECT_EQ(QDir(pasta.arquivo(QStringLiteral("Arquivos_BIN"))).entryList(QDir::Files),
                  QStringList{QStringLiteral("TabNCM.bin")});
    }
}

TEST(CliNcm, AtualizarPorCopiaEXmlDoSiteConfigurado)
{
    ServidorHttpNcm servidor;
    PastaTemporaria site;
    // The site serves the table built from the small nomenclature, 10 rows, at
    // CaminhoSiteTabelaNcm, and a two-entry XML list at CaminhoSiteTabelaNcmXml.
    const LinhasNcm publicada = construirTabelaInstalada(nomenclaturaPequena()).linhas;
    ASSERT_TRUE(GravaArquivoTabelaNcm(publicada, site.arquivo(QStringLiteral("TabNCM.bin"))));
    servidor.define(QString::fromLatin1(CaminhoSiteTabelaNcm), site.le(QStringLiteral("TabNCM.bin")));
    servidor.define(QString::fromLatin1(CaminhoSiteTabelaNcmXml),
                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TabelaNCM>"
                    "<NCM><codigo>01012100</codigo><descricao>Trocada</descricao></NCM>"
                    "<NCM><codigo>96190000</codigo><descricao>Absorventes e fraldas</descricao></NCM></TabelaNCM>");

    PastaTemporaria pasta;
    const QString dir = pastaComTabela(pasta, kDuasLinhas);
    // Without a source: usage error.
    EXPECT_EQ(executa({"--dir", dir, "--sim", "ncm", "atualizar", "--copia"}).codigo, 2);
    // CONFIG.ini now names the local server as the [ONLINE] site, with a trailing slash.
    pasta.escreve(QStringLiteral("CONFIG.ini"), ("[ONLINE]\r\nSite=" + servidor.base() + "/\r\n").toUtf8());

    const Resultado copia = executa({"--dir", dir, "--sim", "ncm", "atualizar", "--copia"});
    EXPECT_EQ(copia.codigo, 0) << copia.erros.toStdString();
    EXPECT_TRUE(copia.saida.startsWith("Download concluído!\n\n")) << copia.saida.toStdString();
    // --copia replaces the installed table with the published one, row for row.
    EXPECT_TRUE(leTabela(pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin"))) == publicada);

    const Resultado xml = executa({"--dir", dir, "--sim", "ncm", "atualizar", "--xml"});
    EXPECT_EQ(xml.codigo, 0) << xml.erros.toStdString();
    // Of the two XML entries only 96190000 is new; 01012100 already exists and keeps its
    // description instead of "Trocada", so 1 row is included and 10 + 1 = 11 are available.
    EXPECT_EQ(xml.saida, QStringLiteral("Incluídos: 1\nDisponibilizados: 11\n"));
    const LinhasNcm depois = leTabela(pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin")));
    EXPECT_EQ(descricaoDe(depois, QStringLiteral("96190000")), QStringLiteral("Absorventes e fraldas"));
    EXPECT_EQ(descricaoDe(depois, QStringLiteral("01012100")), descricaoDe(publicada, QStringLiteral("01012100")));
    // The XML update first checks that the site answers (a HEAD request),
    // then downloads the list.
    EXPECT_EQ(servidor.caminhosPedidos(), (QStringList{QString::fromLatin1(CaminhoSiteTabelaNcm),
                                                       QString::fromLatin1(CaminhoSiteTabelaNcmXml),
                                                       QString::fromLatin1(CaminhoSiteTabelaNcmXml)}));

    // --origem overrides the site; a copy that fails keeps the installed table.
    const Resultado falha =
        executa({"--dir", dir, "--sim", "ncm", "atualizar", "--copia", "--origem", servidor.url("/nao/existe.bin")});
    // The server has nothing at that path, so the copy fails with exit 3 and the backup brings
    // back the table as the XML update left it.
    EXPECT_EQ(falha.codigo, 3);
    EXPECT_TRUE(falha.erros.contains("O arquivo de backup foi restaurado")) << falha.erros.toStdString();
    EXPECT_TRUE(leTabela(pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin"))) == depois);
}

TEST(CliNcm, ErrosDeUsoDoAtualizar)
{
    PastaTemporaria pasta;
    // Each list is a malformed atualizar: no source, --json without a value, two sources, --origem
    // without a value, an unknown option; all must exit 2 with the usage text.
    for (const QStringList &args : {QStringList{"atualizar"}, QStringList{"atualizar", "--json"},
                                    QStringList{"atualizar", "--copia", "--xml"},
                                    QStringList{"atualizar", "--json", "a", "--copia"},
                                    QStringList{"atualizar", "--xml", "--origem"},
                                    QStringList{"atualizar", "--desconhecida"}}) {
        const Resultado r = executa(QStringList{"--dir", pasta.caminho(), "ncm"} + args);
        EXPECT_EQ(r.codigo, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.erros.contains("uso: ncm atualizar")) << r.erros.toStdString();
    }
}

TEST(CliNcm, AtualizarXmlSemConexao)
{
    // A port nobody listens on: the site does not answer.
    QTcpServer fechado;
    // Listening without a port makes the system pick a free local one; closing the server right
    // after leaves that port with no listener, so connections to it are refused.
    ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/Tabela_NCM.xml").arg(fechado.serverPort());
    fechado.close();

    PastaTemporaria pasta;
    const QString dir = pastaComTabela(pasta, kDuasLinhas);
    const QByteArray antes = pasta.le(QStringLiteral("Arquivos_BIN/TabNCM.bin"));
    const Resultado r = executa({"--dir", dir, "--sim", "ncm", "atualizar", "--xml", "--origem", url});
    // The run exits 3 with the no-connection message rather than the structure-error one, prints
    // nothing on stdout, and leaves the table file byte for byte as before.
    EXPECT_EQ(r.codigo, 3);
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Sem conexão com internet no momento!\nNão foi possível atualização "
                                                "de tabelas")))
        << r.erros.toStdString();
    EXPECT_FALSE(r.erros.contains(QStringLiteral("Há um erro na estrutura"))) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.isEmpty());
    EXPECT_TRUE(pasta.le(QStringLiteral("Arquivos_BIN/TabNCM.bin")) == antes);
}

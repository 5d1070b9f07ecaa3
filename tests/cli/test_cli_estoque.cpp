// quorvel-cli importar / itens / validar / gerar on a data folder holding the
// fixture company register, run as real processes.

#include "gtest_qt.h"
#include "pasta_dados_cli.h"

#include "stock/planilha_escrita.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using quorvel::teste::cli;

namespace {

using Saida = quorvel::teste::ExecucaoCli;

// Company 3 of the fixture register: purpose 4, modality 2 (fields of the
// purpose code "42"), typed data origin; its files' base name.
const QString Base = QStringLiteral("AE1234567890179_1423_DC048589_2023_MA012024_LD022024");
// The header company 3's purpose code expects: nine pipe-terminated columns ending in CRLF. Every
// fixture item file is this header followed by rows in the same column order.
const QByteArray Cabecalho =
    "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|VR_ICMS_FGP_STR|VR_FEM_FGP_REST|\r\n";

// The fixture data folder holding the company register, plus a helper that writes item files under
// "entrada" inside that folder.
struct Dados : quorvel::teste::PastaComEmpresas
{
    // A pipe-separated file of items (after the header).
    QString itens(const QString &nome, const QByteArray &linhas) const
    {
        pasta.escreve("entrada/" + nome, Cabecalho + linhas);
        return pasta.arquivo("entrada/" + nome);
    }
};

// Two valid rows: P1 has an EAN and comma decimals, and P2 has an empty EAN field, which must
// survive the round trip into `itens`.
const QByteArray DoisItens = "P1|22030000|7891234567895|CERVEJA LATA|UN|10|1,5|2,25|0|\r\n"
                             "P2|22030000||CERVEJA GARRAFA|CX|2|0|0|0,75|\r\n";

} // namespace

// First import into an empty company succeeds. A second import is refused with code 1 until
// `--sim` confirms the replacement. The listing always shows the last accepted set.
TEST(CliEstoque, ImportaListaESubstituiItens)
{
    Dados d;
    // Import writes the stock file under Arquivos_CSV, named after the company's base name; stdout
    // carries only the item count.
    Saida s = cli(d.dir, {"importar", "3", d.itens("itens.txt", DoisItens)});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, "Itens: 2\n");
    EXPECT_TRUE(QFileInfo::exists(d.dir + "/Arquivos_CSV/" + Base + ".csv"));

    s = cli(d.dir, {"itens", "3"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    // The listing prepends NR_REGISTRO, numbered from 1 in file order, and ends lines with LF
    // rather than the file's CRLF.
    EXPECT_EQ(s.saida, "NR_REGISTRO|CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|"
                     "VR_ICMS_FGP_STR|VR_FEM_FGP_REST|\n"
                     "1|P1|22030000|7891234567895|CERVEJA LATA|UN|10|1,5|2,25|0|\n"
                     "2|P2|22030000||CERVEJA GARRAFA|CX|2|0|0|0,75|\n");

    // Items in place: replacing them needs the Yes of --sim.
    const QString outro = d.itens("outro.csv", "P9|22030000||CERVEJA BARRIL|UN|1|0|3|0|\r\n");
    // Without `--sim` the replacement question cannot be answered, so the run fails and names the
    // option.
    s = cli(d.dir, {"importar", "3", outro});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erros.contains("Há 2 registros de estoque na grade de dados!")) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains("--sim")) << s.erros.toStdString();
    // Three lines, the header and the two original items, show the refused import left the grid
    // untouched.
    EXPECT_EQ(cli(d.dir, {"itens", "3"}).saida.count('\n'), 3);

    s = cli(d.dir, {"--sim", "importar", "3", outro});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, "Itens: 1\n");
    // After replacement the single item is numbered 1 again.
    EXPECT_TRUE(cli(d.dir, {"itens", "3"}).saida.endsWith("1|P9|22030000||CERVEJA BARRIL|UN|1|0|3|0|\n"));

    // A company without items: the header only.
    s = cli(d.dir, {"itens", "2"});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    // One newline: the header line and no items.
    EXPECT_EQ(s.saida.count('\n'), 1);
    EXPECT_TRUE(s.saida.startsWith("NR_REGISTRO|CD_SPED|")) << s.saida.toStdString();
}

// With "--planilha 1" the workbook's only worksheet is read, so worksheet numbers start at 1.
TEST(CliEstoque, ImportaPlanilhaEscolhida)
{
    Dados d;
    quorvel::ConteudoPlanilha conteudo;
    for (const char *titulo : {"CD_SPED", "CD_NCM", "CD_EAN13", "DS_PRODMERC", "TP_UNIDADE", "QT_PROD_FGP",
                               "VR_ICMS_FGP_OPC", "VR_ICMS_FGP_STR", "VR_FEM_FGP_REST"})
        conteudo.colunas << quorvel::ColunaPlanilha{QString::fromLatin1(titulo), quorvel::TipoColunaPlanilha::Outro};
    // An empty EAN cell becomes an empty field in the listing, as in the text import.
    conteudo.linhas << QStringList{"P1", "22030000", "", "CERVEJA LATA", "UN", "10", "1,5", "2,25", "0"};
    const QString primeira = d.pasta.arquivo("entrada/duas.xlsx");
    // Nothing has been written under "entrada" through itens() yet, so the parent folder is
    // created before the workbook is saved.
    QDir().mkpath(QFileInfo(primeira).absolutePath());
    ASSERT_TRUE(quorvel::GravaPlanilhaXlsx(primeira, conteudo));

    Saida s = cli(d.dir, {"importar", "3", primeira, "--planilha", "1"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, "Itens: 1\n");
    EXPECT_TRUE(cli(d.dir, {"itens", "3"}).saida.endsWith("1|P1|22030000||CERVEJA LATA|UN|10|1,5|2,25|0|\n"));

    // A worksheet number past the end selects nothing.
    s = cli(d.dir, {"--sim", "importar", "3", primeira, "--planilha", "5"});
    // Code 2 is the usage error, the same code given for invalid option values in
    // ImportacaoRecusada.
    EXPECT_EQ(s.codigo, 2) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains("--planilha N")) << s.erros.toStdString();
}

// Table of refused commands. The codes used are 1 for refused content, company or extension, 2 for
// usage errors, and 3 for a file that cannot be found or read as a workbook.
TEST(CliEstoque, ImportacaoRecusada)
{
    Dados d;
    // Only two bytes, so the file carries the xlsx extension but cannot be read as a workbook
    // (code 3).
    d.pasta.escreve("entrada/planilha.xlsx", "PK");
    // A valid header under a .pdf name, refused with code 1.
    d.pasta.escreve("entrada/itens.pdf", Cabecalho);
    // Only two of the nine header columns; the message must mention QT_PROD_FGP.
    d.pasta.escreve("entrada/sem_colunas.txt", "CD_SPED|CD_NCM|\r\nP1|22030000|\r\n");
    const struct
    {
        QStringList args;
        int codigo;
        const char *erro;
    } casos[] = {
        {{"importar", "3", d.pasta.arquivo("entrada/planilha.xlsx")}, 3, "a planilha não pôde ser importada"},
        {{"importar", "3", d.pasta.arquivo("entrada/planilha.xlsx"), "--planilha", "x"}, 2, "--planilha exige"},
        {{"importar", "3", d.itens("itens.txt", DoisItens), "--planilha", "1"}, 2, "--planilha vale só"},
        {{"importar", "3", d.pasta.arquivo("entrada/itens.pdf")}, 1, "o arquivo foi recusado"},
        {{"importar", "3", d.pasta.arquivo("entrada/sem_colunas.txt")}, 1, "QT_PROD_FGP"},
        {{"importar", "3", d.pasta.arquivo("entrada/nao_existe.txt")}, 3, "arquivo não encontrado"},
        {{"importar", "99", d.itens("itens.txt", DoisItens)}, 1, "empresa não encontrada: 99"},
        {{"itens", "4"}, 1, "empresa não encontrada: 4"}, // a state registration that is not listed
        {{"importar", "x", d.itens("itens.txt", DoisItens)}, 2, "ID inválido: x"},
        {{"importar", "3"}, 2, "uso: quorvel-cli importar"},
        {{"itens"}, 2, "uso: quorvel-cli itens"},
        {{"validar", "0"}, 2, "ID inválido: 0"},
        {{"gerar", "3", "--todos"}, 2, "uso: quorvel-cli gerar"},
    };
    // Each case is a separate process. On failure the command line and stderr are printed, so the
    // failing case can be identified.
    for (const auto &c : casos) {
        const Saida s = cli(d.dir, c.args);
        EXPECT_EQ(s.codigo, c.codigo) << c.args.join(' ').toStdString() << "\n" << s.erros.toStdString();
        EXPECT_TRUE(s.erros.contains(QString::fromUtf8(c.erro))) << c.args.join(' ').toStdString() << "\n"
                                                               << s.erros.toStdString();
    }
    // No refused case may have written the stock file.
    EXPECT_FALSE(QFileInfo::exists(d.dir + "/Arquivos_CSV/" + Base + ".csv"));
}

TEST(CliEstoque, ValidaEGeraADeclaracao)
{
    Dados d;
    // The second item declares a quantity without values.
    ASSERT_EQ(cli(d.dir, {"importar", "3", d.itens("itens.txt",
                                                  "P1|22030000||CERVEJA LATA|UN|10|1,5|2,25|0|\r\n"
                                                  "P2|22030000||CERVEJA GARRAFA|CX|2|0|0|0|\r\n")})
                  .codigo,
              0);

    // P2 declares quantity 2 with all three value fields zero, so validation exits 1 and lists
    // exactly one error.
    Saida s = cli(d.dir, {"validar", "3"});
    EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
    QStringList linhas = s.saida.split('\n', Qt::SkipEmptyParts);
    // The lines are the company heading with a timestamp, a 220-dash separator and the error line.
    ASSERT_EQ(linhas.size(), 3) << s.saida.toStdString();
    EXPECT_TRUE(linhas.at(0).startsWith("ID 3 - 1234567890179 - 1423 - COMERCIAL ÁGUA BOA LTDA - Validação "
                                        "processada em: "))
        << linhas.at(0).toStdString();
    EXPECT_EQ(linhas.at(1), QString(220, '-'));
    // The quantity is printed with four decimals: 2 becomes "2,0000".
    EXPECT_EQ(linhas.at(2), "- Registro: 2        Nenhum campo de valor foi atribuído à quantidade informada (2,0000)");

    // Generation reports the same error and writes nothing.
    s = cli(d.dir, {"--sim", "gerar", "3"});
    EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
    // Lines are compared from the third on, because the heading carries the moment of processing.
    EXPECT_EQ(s.saida.split('\n', Qt::SkipEmptyParts).mid(2), linhas.mid(2));
    EXPECT_TRUE(s.erros.contains("Detectadas inconsistências que impedem a geração do arquivo XML para envio!"));
    EXPECT_FALSE(QFileInfo::exists(d.dir + "/Arquivos_ZIB/" + Base + ".zib"));

    // Corrected items: valid, then generated once confirmed.
    ASSERT_EQ(cli(d.dir, {"--sim", "importar", "3", d.itens("certo.txt", DoisItens)}).codigo, 0);
    s = cli(d.dir, {"validar", "3"});
    EXPECT_EQ(s.codigo, 0) << s.saida.toStdString() << s.erros.toStdString();
    // Two newlines, heading and separator only, mean no errors.
    EXPECT_EQ(s.saida.count('\n'), 2);

    // Without `--sim` the finalization question goes unanswered: exit code 3 and no media file.
    s = cli(d.dir, {"gerar", "3"});
    EXPECT_EQ(s.codigo, 3);
    EXPECT_TRUE(s.erros.contains("Esta apuração já se encontra como finalizada?")) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains("geração não confirmada (use --sim para confirmar)")) << s.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(d.dir + "/Arquivos_ZIB/" + Base + ".zib"));

    s = cli(d.dir, {"--sim", "gerar", "3"});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    const QString xml = d.dir + "/Arquivos_XML/" + Base + ".xml";
    const QString zib = d.dir + "/Arquivos_ZIB/" + Base + ".zib";
    // Stdout lists the XML path, then the ZIB path.
    EXPECT_EQ(s.saida, xml + "\n" + zib + "\n");
    ASSERT_TRUE(QFileInfo::exists(zib));
    const QByteArray documento = d.pasta.le(xml);
    // Two items give two registro elements.
    EXPECT_EQ(documento.count("<registro>"), 2);
    EXPECT_TRUE(documento.contains("<verificador_integridade>"));

    // The media file reads back in the viewer.
    s = cli(d.dir, {"ver", zib});
    // The viewer reads back the generated media file and shows the item descriptions.
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_TRUE(s.saida.contains("CERVEJA GARRAFA")) << s.saida.toStdString();

    // Items in the grid refuse a declaration without movement.
    s = cli(d.dir, {"--sim", "gerar", "3", "--sem-movimento"});
    // The grid already holds items, so a declaration marked without movement is refused with code
    // 1.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.erros.contains("Há dados na grade gerados incompatíveis com a indicação para gerar como SEM "
                               "MOVIMENTO!"))
        << s.erros.toStdString();
}

TEST(CliEstoque, EmpresaComCadastroIncompletoNaoGera)
{
    // Company 1 of the register has an e-mail and a phone the validation refuses.
    Dados d;
    const Saida s = cli(d.dir, {"--sim", "gerar", "1", "--sem-movimento"});
    EXPECT_EQ(s.codigo, 1) << s.saida.toStdString();
    // Stdout stays empty: no validation listing and no paths; the messages go to stderr only.
    EXPECT_TRUE(s.saida.isEmpty()) << s.saida.toStdString();
    EXPECT_FALSE(s.erros.isEmpty());
    EXPECT_TRUE(QDir(d.dir + "/Arquivos_ZIB").isEmpty());
}

// A company file whose provision number holds a path: the company is refused
// where it is selected, with the message naming the field, and no stock file
// is written anywhere (before, the name reached the file system raw: an
// English system error, or the items landed in another folder).
TEST(CliEstoque, DispositivoComBarraEhRecusadoNaSelecao)
{
    Dados d;
    // In company 3's register line the provision number becomes 48/589, which contains a slash.
    ASSERT_NO_FATAL_FAILURE(d.editaEmpresas("DC - RICMS|48589|2023", "DC - RICMS|48/589|2023"));
    // A folder the raw name would have reached.
    ASSERT_TRUE(QDir().mkpath(d.dir + "/Arquivos_TXT/AE1234567890179_1423_DC48"));

    // `--sim` is given so the refusal cannot come from the replacement question.
    const Saida s = cli(d.dir, {"--sim", "importar", "3", d.itens("itens.txt", DoisItens)});
    EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains(QString::fromUtf8("Dispositivo legal: o número deve conter somente dígitos (48/589)!")))
        << s.erros.toStdString();
    // The folder the slash would have pointed into must stay empty.
    EXPECT_EQ(QDir(d.dir + "/Arquivos_TXT/AE1234567890179_1423_DC48").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_EQ(QDir(d.dir + "/Arquivos_TXT").entryList(QDir::Files), QStringList());
}

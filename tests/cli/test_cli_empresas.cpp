/*
 * Drives the empresas and empresa commands of quorvel-cli as a separate process, each test on its
 * own temporary data folder. The tests cover the fixed-column listing, the field-by-field record
 * dump, validation and base-name output, usage errors, a hand-edited date, an oversized register
 * and control bytes in a name. Exit code, standard output and standard error are compared exactly.
 */
#include "gtest_qt.h"
#include "pasta_dados_cli.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

using namespace quorvel::teste;

namespace {

using Execucao = quorvel::teste::ExecucaoCli;
using Dados = quorvel::teste::PastaComEmpresas;

// Rebuilds one listing row from its fields, separated by two spaces: the ID right-aligned in 7
// columns (3 gives "      3"), the reference right-aligned in 12, and the name padded on the right
// to 50. leftJustified pads without truncating.
QString linha(const QString &ie, int id, const QString &ref, const QString &nome, const QString &descricao)
{
    return ie + "  " + QString::number(id).rightJustified(7) + "  " + ref.rightJustified(12) + "  "
           + nome.leftJustified(50) + descricao;
}

} // namespace

TEST(CliEmpresas, ListaComoNaTela)
{
    Dados d;
    const Execucao r = cli(d.dir, {"empresas"});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(r.erros, "");
    // The heading comes first, then IDs 3, 2, 1; record 4 does not appear in the list.
    const QStringList esperadas = {
        "Inscrição           ID    Referência  Nome empresarial                                  "
        "Regime apuração/Finalidade/Modalidade      ",
        linha("1234567890179", 3, "01/2024", "COMERCIAL ÁGUA BOA LTDA",
              "1-Simples Nacional 4 – Restituição ST (Art.23–Anexo XV) 2-Creditamento"),
        linha("9876543210061", 2, "31/12/2023", "MERCADO SÃO JOSÉ LTDA", "2-Débito e Crédito 1-Pagamento 1-Estoque-ST"),
        linha("1112223334410", 1, "30/06/2023", "DISTRIBUIDORA CENTRO OESTE",
              "1-Simples Nacional 2-Restituição Estoque-ST/FEM "),
    };
    // Every line ends in a newline, the last one included.
    EXPECT_EQ(r.saida, esperadas.join('\n') + '\n');

    // An empty application folder: the heading only.
    PastaTemporaria vazia;
    const Execucao v = cli(vazia.caminho(), {"empresas"});
    EXPECT_EQ(v.codigo, 0);
    // A folder with no company file still exits 0 and prints the heading alone.
    EXPECT_EQ(v.saida, esperadas.first() + '\n');
}

TEST(CliEmpresas, RegistroCampoAValor)
{
    Dados d;
    const Execucao r = cli(d.dir, {"empresa", "3"});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // SkipEmptyParts drops the piece after the final newline. Every field has its own line, so
    // empty ones still print as "NAME: ".
    const QStringList linhas = r.saida.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 32);
    EXPECT_EQ(linhas.at(0), "ID: 3");
    EXPECT_EQ(linhas.at(5), "DS_FINALIDADE: 4 – Restituição ST (Art.23–Anexo XV)");
    EXPECT_EQ(linhas.at(14), "NR_NF_PGTO: ");
    EXPECT_EQ(linhas.at(17), "NM_EMPRESA: COMERCIAL ÁGUA BOA LTDA");
    EXPECT_EQ(linhas.at(31), "DS_OBSERVACOES: ");

    // The record whose registration is not listed can still be shown.
    EXPECT_TRUE(cli(d.dir, {"empresa", "4"}).saida.contains("CD_IE: 123456789012\n"));
}

TEST(CliEmpresas, ValidarENomeBase)
{
    Dados d;
    struct C
    {
        QStringList args;
        int codigo;
        QString saida;
        QString erro;
    };
    // Failed validations go to standard output with code 1; an unknown ID, or a record that fails
    // the base-name checks, goes to standard error with the program prefix.
    const C casos[] = {
        {{"empresa", "validar", "3"}, 0, "", ""},
        {{"empresa", "validar", "2"}, 0, "", ""},
        {{"empresa", "validar", "1"},
         1,
         "Número de telefone: informe somente caracteres contidos neste conjunto: {  0123456789 (/)+.-,  }\n"
         "Formato de email inválido (ana.lima)\n",
         ""},
        {{"empresa", "nome-base", "3"}, 0, "AE1234567890179_1423_DC048589_2023_MA012024_LD022024\n", ""},
        {{"empresa", "nome-base", "2"}, 0, "AE9876543210061_211_RS004855.2015_DR20231231_FL0001\n", ""},
        {{"empresa", "nome-base", "1"}, 0, "AE1112223334410_120_RS004855.2015_DR20230630\n", ""},
        {{"empresa", "nome-base", "4"}, 1, "", "quorvel-cli: Válidações prévias: \n\nInscrição inválida!\nData de Referência não informada!\n"},
        {{"empresa", "9"}, 1, "", "quorvel-cli: empresa não encontrada: 9\n"},
        {{"empresa", "validar", "9"}, 1, "", "quorvel-cli: empresa não encontrada: 9\n"},
    };
    for (const C &c : casos) {
        const Execucao r = cli(d.dir, c.args);
        const std::string id = c.args.join(' ').toStdString();
        EXPECT_EQ(r.codigo, c.codigo) << id;
        EXPECT_EQ(r.saida, c.saida) << id;
        EXPECT_EQ(r.erros, c.erro) << id;
    }
    // Nothing was written to the data folder.
    EXPECT_FALSE(QFile::exists(d.pasta.arquivo("Empresas.bkp")));
    EXPECT_FALSE(QFile::exists(d.pasta.arquivo("CONFIG.ini")));
}

TEST(CliEmpresas, ErrosDeUso)
{
    Dados d;
    const QList<QStringList> casos = {
        {"empresas", "extra"}, {"empresa"}, {"empresa", "x"}, {"empresa", "0"},
        {"empresa", "validar"}, {"empresa", "apagar", "3"}, {"empresa", "validar", "3", "4"},
    };
    for (const QStringList &args : casos) {
        const Execucao r = cli(d.dir, args);
        const std::string id = args.join(' ').toStdString();
        // Every usage error exits with code 2, prints nothing on standard output and prefixes its
        // message with the program name.
        EXPECT_EQ(r.codigo, 2) << id;
        EXPECT_EQ(r.saida, "") << id;
        EXPECT_TRUE(r.erros.startsWith("quorvel-cli: ")) << id;
    }
}

TEST(CliEmpresas, DataDeReferenciaEditadaAMao)
{
    // "30/06/2023" edited by hand into "1/1/2024" in the company file.
    Dados d;
    // editaEmpresas asserts that the text occurs exactly once before it replaces it.
    ASSERT_NO_FATAL_FAILURE(d.editaEmpresas("30/06/2023", "1/1/2024"));

    const Execucao r = cli(d.dir, {"empresa", "nome-base", "1"});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // The unpadded "1/1/2024" still produces the DR20240101 part.
    EXPECT_EQ(r.saida, "AE1112223334410_120_RS004855.2015_DR20240101\n");
}

TEST(CliEmpresas, ListagemNaoMexeNoArquivoGrandeDemais)
{
    PastaTemporaria pasta;
    const QString txt = pasta.escreve("Empresas.txt", "ID|\r\n");
    {
        QFile f(txt);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // One byte past 64 MiB; the refusal below must come from the size check alone.
        ASSERT_TRUE(f.resize((qint64(64) << 20) + 1)); // sparse: no real space used
    }
    for (const QStringList &args : {QStringList{"empresas"}, QStringList{"empresa", "1"}}) {
        const Execucao r = cli(pasta.caminho(), args);
        const std::string id = args.join(' ').toStdString();
        EXPECT_EQ(r.codigo, 3) << id;
        EXPECT_TRUE(r.erros.contains("é grande demais para ser um cadastro de empresas")) << r.erros.toStdString();
        // A command that only reads leaves the file where it is.
        EXPECT_EQ(QFileInfo(txt).size(), (qint64(64) << 20) + 1) << id;
        // The oversized file is neither moved aside nor copied under a ".danificado" name.
        EXPECT_FALSE(QFile::exists(txt + ".danificado")) << id;
    }
}

// Control bytes a company file may hold (NUL, a terminal escape, C1 controls)
// never reach the list printed on standard output.
TEST(CliEmpresas, CaracteresDeControleNaoChegamASaida)
{
    Dados d;
    // The explicit length of 29 keeps the embedded NUL and the bytes after it, which the C-string
    // constructor would cut off at the NUL.
    ASSERT_NO_FATAL_FAILURE(
        d.editaEmpresas("|INSCRICAO CURTA LTDA|", QByteArray("|INSCRICAO\0\x1b[2J\x81\x9d CURTA LTDA|", 29)));

    const Execucao lista = cli(d.dir, {"empresas"});
    EXPECT_EQ(lista.codigo, 0) << lista.erros.toStdString();
    const Execucao registro = cli(d.dir, {"empresa", "4"});
    EXPECT_EQ(registro.codigo, 0) << registro.erros.toStdString();
    // Each control byte prints as a single space: NUL and ESC give the two spaces before "[2J",
    // and \x81 and \x9d give two of the three after it.
    EXPECT_TRUE(registro.saida.contains("NM_EMPRESA: INSCRICAO  [2J   CURTA LTDA\n")) << registro.saida.toStdString();
    for (const QChar c : QString(lista.saida + lista.erros + registro.saida + registro.erros)) {
        const char16_t u = c.unicode();
        // Rejects C0 controls other than newline, as well as DEL and the C1 range, in all four
        // outputs.
        EXPECT_FALSE((u < 0x20 && u != u'\n') || (u >= 0x7f && u <= 0x9f)) << "U+" << std::hex << int(u);
    }
}

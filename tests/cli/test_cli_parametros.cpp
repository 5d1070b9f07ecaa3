/*
 * Runs the command-line tool's parametros command, and its version and help flags, as child
 * processes through executaCli, checking exit code, standard output and standard error. The
 * expected text shows how the fields of a media file name become a fixed, ordered list of keys.
 * Wrong argument counts exit with 2, and a name that cannot be decoded exits with 1. In both cases
 * standard output stays empty.
 */
#include "execucao_cli.h"
#include "gtest_qt.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Resultado = quorvel::teste::ExecucaoCli;

// Thin wrapper so each test passes only the argument list; unlike the other CLI tests here, it
// passes no environment overrides.
Resultado executa(const QStringList &argumentos)
{
    return quorvel::teste::executaCli(argumentos);
}

} // namespace

TEST(CliParametros, MostraOsParametrosDoNomeNaOrdemDosCampos)
{
    // The expected output pairs the name field 1423 with regime 1, finalidade 4, modalidade 2 and
    // submodalidade 3, and the field DC048589_2023 with the description RICMS_048589_2023.
    const Resultado r =
        executa({"parametros", "C:\\Quorvel\\Arquivos_ZIB\\AE0012345678901_1423_DC048589_2023_MA012024_LD022024.zib"});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    // The comparison is exact, so the key order, the empty ID, CD_IE and nm_empresa values, and
    // the en dashes in the finalidade description must all stay as they are.
    EXPECT_EQ(r.saida,
              "OK: Sim\n"
              "ID: \n"
              "CD_IE: \n"
              "nm_empresa: \n"
              "regimeCodi: 1\n"
              "regimeDesc: 1 - Simples Nacional\n"
              "finalidadeCodi: 4\n"
              "finalidadeDesc: 4 \u2013 Restituição ST (Art.23\u2013Anexo XV)\n"
              "modalidadeCodi: 2\n"
              "modalidadeDesc: 2 - Creditamento\n"
              "SubModalidadeCodi: 3\n"
              "SubModalidadeDesc: 3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)\n"
              "DispositivoLegalCodi: \n"
              "DispositivoLegalDesc: RICMS_048589_2023\n"
              "Mensagem: \n");
    EXPECT_EQ(r.erros, QString());
}

TEST(CliParametros, NomeCurtoOuCodigoDesconhecidoSaoNaoAplicaveis)
{
    // A name with no parameter fields still exits with 0. Unknown codes fall back to "0 - Não
    // aplicável" and an empty legal-device description rather than to an error.
    const Resultado r = executa({"parametros", "arquivo.zib"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_TRUE(r.saida.contains("\nfinalidadeCodi: 0\nfinalidadeDesc: 0 - Não aplicável\n")) << r.saida.toStdString();
    EXPECT_TRUE(r.saida.contains("\nDispositivoLegalDesc: \n"));
}

TEST(CliParametros, ErrosDeUsoEDeDecodificacao)
{
    const struct
    {
        QStringList argumentos;
        int codigo;
        const char *erro;
    } casos[] = {
        {{"parametros", "AE0012345678901_1#40_x.zib"}, 1,
         "Ocorreu um erro ao recuperar os parâmetros atuais do cadastro!"},
        {{"parametros"}, 2, "uso: quorvel-cli parametros NOME_DE_ARQUIVO"},
        {{"parametros", ""}, 2, "uso: quorvel-cli parametros NOME_DE_ARQUIVO"},
        {{"parametros", "a", "b"}, 2, "uso: quorvel-cli parametros NOME_DE_ARQUIVO"},
        {{"comando-que-nao-existe"}, 2, "comando desconhecido: comando-que-nao-existe"},
    };
    // Each failure case must leave standard output empty. The error text is matched as a substring
    // and converted from UTF-8 because the first message holds non-ASCII letters.
    for (const auto &c : casos) {
        const Resultado r = executa(c.argumentos);
        EXPECT_EQ(r.codigo, c.codigo) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(r.erros.contains(QString::fromUtf8(c.erro))) << r.erros.toStdString();
        EXPECT_EQ(r.saida, QString()) << c.argumentos.join(' ').toStdString();
    }
}

TEST(CliParametros, VersaoEListaDeComandos)
{
    const Resultado v = executa({"--version"});
    EXPECT_EQ(v.codigo, 0);
    // The version is compared exactly, newline included, so this string has to follow any change
    // to the tool's version.
    EXPECT_EQ(v.saida, "3.0.1.6\n");

    const Resultado h = executa({"--help"});
    EXPECT_EQ(h.codigo, 0);
    EXPECT_TRUE(h.saida.contains("  parametros NOME_DE_ARQUIVO")) << h.saida.toStdString();
}

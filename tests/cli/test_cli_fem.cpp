/*
 * Runs `quorvel-cli fem` as separate processes against a temporary data folder. A valid text table
 * must produce the same binary table in two folders, each readable by LeArquivoTabela. Bad usage,
 * a missing file or unconvertible content must exit with codes 2, 3 and 1, print nothing on stdout
 * and leave no table behind.
 */
#include "execucao_cli.h"
#include "base/arquivo_tabela.h"
#include "base/tabela.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

using Resultado = quorvel::teste::ExecucaoCli;

// Passes `--dir` inside the argument list itself, so each call names its data folder explicitly.
Resultado executa(const QStringList &argumentos)
{
    return quorvel::teste::executaCli(argumentos);
}

} // namespace

TEST(CliFem, ImportaOTextoNaPastaDeDados)
{
    PastaTemporaria pasta;
    // Accented letters are single Latin-1 bytes and the first NCM is dotted. Three data rows go in
    // but "Registros: 2" is expected, so the "10/20" row is not stored.
    const QString texto = pasta.escreve("fem.txt", "FL_APLICAR|CD_NCM|PC_MVA|DS_DESCRICAO\r\n"
                                                   "Sim|2202.10.00|45|\xC1guas\r\n"
                                                   "Sim|8471|30,5|M\xE1quinas\r\n"
                                                   "Sim|9999|10/20|descartada\r\n");
    // The data folder is only a path here; the run must create Arquivos_Usuarios and
    // Tabelas_Atualizáveis beneath it.
    const QString dados = pasta.arquivo("app");
    const Resultado r = executa({"--dir", dados, "fem", "importar", texto});
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
    const QString usuarios = dados + "/Arquivos_Usuarios/TabFEM.bin";
    const QString publicada = dados + "/Tabelas_Atualizáveis/TabFEM.bin";
    // Stdout carries the count and both paths in native separators, while "Concluído!" goes to
    // stderr.
    EXPECT_EQ(r.saida, "Registros: 2\n" + QDir::toNativeSeparators(usuarios) + "\n"
                           + QDir::toNativeSeparators(publicada) + "\n");
    EXPECT_EQ(r.erros, "Concluído!\n");
    for (const QString &arquivo : {usuarios, publicada}) {
        Tabela t;
        ASSERT_TRUE(LeArquivoTabela(t, arquivo)) << arquivo.toStdString();
        EXPECT_EQ(t.quantidadeTotal(), 2);
    }
}

TEST(CliFem, ErrosDeUsoConteudoEArquivo)
{
    PastaTemporaria pasta;
    const QString dados = pasta.arquivo("app");
    const QString invalido = pasta.escreve("ruim.txt", "CD_NCM|PC_MVA\r\n1234|dez\r\n");

    struct Caso
    {
        QStringList args;
        int codigo;
        const char *erro;
    };
    // A null message means only the message prefix is checked, because the rest carries the
    // missing path.
    const Caso casos[] = {
        {{"fem"}, 2, "quorvel-cli: uso: quorvel-cli fem importar ARQUIVO\n"},
        {{"fem", "exportar", invalido}, 2, "quorvel-cli: uso: quorvel-cli fem importar ARQUIVO\n"},
        {{"fem", "importar", pasta.arquivo("falta.txt")}, 3, nullptr},
        {{"fem", "importar", invalido}, 1,
         "'dez' não é um número válido (linha 2, campo PC_MVA)\nquorvel-cli: a tabela FEM não foi gerada\n"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Resultado r = executa(QStringList{"--dir", dados} + c.args);
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_EQ(r.saida, QString());
        if (c.erro) {
            EXPECT_EQ(r.erros, QString::fromUtf8(c.erro));
        } else {
            EXPECT_TRUE(r.erros.startsWith("quorvel-cli: arquivo não encontrado: "));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dados + "/Arquivos_Usuarios/TabFEM.bin"));
}

/*
 * Checks the verificar command, which takes a type (ie, cnpj, cpf or chave) and a value. A valid
 * value prints "válido" and exits with 0, an invalid one prints "inválido" and exits with 1, and
 * neither writes to standard error. Usage errors exit with 2 and a prefixed message.
 */
#include "execucao_cli.h"
#include "gtest_qt.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Execucao = quorvel::teste::ExecucaoCli;

Execucao executa(const QStringList &args)
{
    return quorvel::teste::executaCli(args);
}

} // namespace

TEST(CliVerificar, ValidoEInvalido)
{
    struct C { QString tipo, valor; bool valido; };
    // Each valid value has a counterpart that must fail, differing in its last digit or its
    // length, or made of one repeated digit. A CNPJ may carry punctuation or letters, and an empty
    // key is invalid rather than a usage error.
    const C casos[] = {
        {"ie", "1234567890179", true},
        {"ie", "1234567890178", false},
        {"ie", "7777777777777", false},
        {"cnpj", "11.222.333/0001-81", true},
        {"cnpj", "12ABC34501DE35", true},
        {"cnpj", "12ABC34501DE36", false},
        {"cpf", "529.982.247-25", true},
        {"cpf", "11111111111", false},
        {"chave", "35240112345678000199550010000001231000001236", true},
        {"chave", "3524011234567800019955001000000123100000123", false},
        {"chave", "", false},
    };
    for (const C &c : casos) {
        const Execucao r = executa({"verificar", c.tipo, c.valor});
        const std::string id = QString(c.tipo + " " + c.valor).toStdString();
        EXPECT_EQ(r.codigo, c.valido ? 0 : 1) << id;
        EXPECT_EQ(r.saida, c.valido ? QString::fromUtf8("válido\n") : QString::fromUtf8("inválido\n")) << id;
        EXPECT_EQ(r.erros, "") << id;
    }
}

TEST(CliVerificar, ErrosDeUso)
{
    // Type names are case-sensitive, so IE is refused like the unknown rg. Missing or extra
    // arguments are usage errors too.
    const QList<QStringList> casos = {
        {"verificar"},
        {"verificar", "ie"},
        {"verificar", "rg", "123"},
        {"verificar", "IE", "1234567890179"},
        {"verificar", "ie", "1234567890179", "extra"},
    };
    for (const QStringList &args : casos) {
        const Execucao r = executa(args);
        const std::string id = args.join(' ').toStdString();
        EXPECT_EQ(r.codigo, 2) << id;
        EXPECT_EQ(r.saida, "") << id;
        EXPECT_TRUE(r.erros.startsWith("quorvel-cli: ")) << id << ": " << r.erros.toStdString();
    }
    // The message for an unknown type must name that type.
    EXPECT_TRUE(executa({"verificar", "rg", "123"}).erros.contains("rg"));
}

TEST(CliVerificar, ApareceNaAjuda)
{
    const Execucao r = executa({"--help"});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_TRUE(r.saida.contains("verificar ie|cnpj|cpf|chave VALOR")) << r.saida.toStdString();
}

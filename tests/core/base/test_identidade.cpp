/*
 * Tests how the user's identity is built and used. The domain comes from USERDOMAIN and the user
 * name from the system. The manager list exists only for the internal domain, and the identity
 * gives manager rights and the ambiente XML element that marks a test or an external environment.
 * The same parameters can also come from CONFIG.ini. VariavelDominio restores USERDOMAIN so one
 * test's changes do not reach the next.
 */
#include "base/config_ini.h"
#include "base/identidade.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <gtest/gtest.h>

#include <optional>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

using namespace quorvel;

namespace {

// Sets or removes USERDOMAIN for one test and puts the old value back.
class VariavelDominio
{
public:
    VariavelDominio()
    {
        if (qEnvironmentVariableIsSet("USERDOMAIN"))
            m_anterior = qgetenv("USERDOMAIN");
    }
    ~VariavelDominio()
    {
        if (m_anterior)
            qputenv("USERDOMAIN", *m_anterior);
        else
            qunsetenv("USERDOMAIN");
    }

private:
    // Empty optional means the variable was unset, which differs from set to an empty value.
    std::optional<QByteArray> m_anterior;
};

ParametrosGerencia parametros()
{
    // The team list holds an empty name so the tests can show it never becomes a manager.
    return {"gestor.st", {"ana", "Bruno", "", "dora"}, "DITEC-", "teste_st"};
}

} // namespace

TEST(Identidade, DominioRedeDaVariavelDeAmbiente)
{
    VariavelDominio guarda;
    struct Caso { const char *nome; std::optional<QByteArray> valor; QString esperado; };
    // Unset gives the literal "%USERDOMAIN%", an empty value stays empty and 40 characters are cut
    // to 30.
    const Caso casos[] = {
        {"ausente", std::nullopt, "%USERDOMAIN%"},
        {"voldan", QByteArray("VOLDAN"), "VOLDAN"},
        {"vazia", QByteArray(""), ""},
        {"longa", QByteArray(40, 'D'), QString(30, 'D')},
    };
    for (const auto &c : casos) {
        if (c.valor)
            qputenv("USERDOMAIN", *c.valor);
        else
            qunsetenv("USERDOMAIN");
        EXPECT_EQ(DominioRede(), c.esperado) << c.nome;
    }
    qputenv("USERDOMAIN", "EMPRESA");
    EXPECT_EQ(identidadeDoSistema().dominio, "EMPRESA");
}

TEST(Identidade, UserNameDoSistema)
{
    const QString nome = UserName();
    EXPECT_FALSE(nome.isEmpty());
    // The name is at most 21 characters; elsewhere than Windows it is the effective user's login
    // name cut to that length.
    EXPECT_LE(nome.size(), 21);
#ifndef Q_OS_WIN
    const passwd *pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(nome, QString::fromLocal8Bit(pw->pw_name).left(21));
#endif
    EXPECT_EQ(identidadeDoSistema().usuario, nome);
}

TEST(Identidade, ListaDeGerentesSoNoDominioInterno)
{
    // Only "VOLDAN" in exact case gives a list: the master prefixed "MASTER-", then each non-empty
    // team name prefixed with the team prefix, so four names give three team entries.
    EXPECT_EQ(GeraListaGerentes({"VOLDAN", "x"}, parametros()),
              QStringList({"MASTER-gestor.st", "DITEC-ana", "DITEC-Bruno", "DITEC-dora"}));
    EXPECT_TRUE(GeraListaGerentes({"voldan", "x"}, parametros()).isEmpty());
    EXPECT_TRUE(GeraListaGerentes({"%USERDOMAIN%", "x"}, parametros()).isEmpty());
    EXPECT_TRUE(GeraListaGerentes({"OUTRO", "x"}, parametros()).isEmpty());
}

TEST(Identidade, DireitosDeGerencia)
{
    struct Caso { const char *nome; IdentidadeUsuario id; bool master; bool equipe; bool gerencial; };
    // User names match regardless of case while the domain must match exactly. The master is not
    // counted as team, and gerencialVisivel follows team membership in these cases.
    const Caso casos[] = {
        {"master", {"VOLDAN", "Gestor.ST"}, true, false, false},
        {"equipe maiusculas", {"VOLDAN", "BRUNO"}, false, true, true},
        {"equipe", {"VOLDAN", "dora"}, false, true, true},
        {"fora da lista", {"VOLDAN", "carla"}, false, false, false},
        {"nome vazio nao vira gerente", {"VOLDAN", ""}, false, false, false},
        {"outro dominio", {"OUTRO", "ana"}, false, false, false},
        {"dominio em minusculas", {"voldan", "ana"}, false, false, false},
    };
    for (const auto &c : casos) {
        const Identidade id(c.id, parametros());
        EXPECT_EQ(id.ehGerenteMaster(), c.master) << c.nome;
        EXPECT_EQ(id.ehGerenteEquipe(), c.equipe) << c.nome;
        EXPECT_EQ(id.gerencialVisivel(), c.gerencial) << c.nome;
    }
    // ehGerente takes a prefix; "ANA" matches "DITEC-ana" when given "ditec-", so the whole name
    // compares without regard to case.
    EXPECT_TRUE(Identidade({"VOLDAN", "ANA"}, parametros()).ehGerente("ditec-"));
}

TEST(Identidade, ValorDeAmbiente)
{
    const QString teste = "<ambiente>TESTE TAVRO - SEM VALOR LEGAL</ambiente>";
    const QString externo = QString::fromUtf8("<ambiente><![CDATA[Externo à TAVRO]]></ambiente>");
    struct Caso { const char *nome; IdentidadeUsuario id; QString usuarioTeste; QString esperado; };
    // The test element is chosen for a dotted user in domain VOLDAN, or for a user equal to
    // usuarioTeste in exact case; everything else gets the external element.
    const Caso casos[] = {
        {"voldan com ponto", {"VOLDAN", "joao.silva"}, "teste_st", teste},
        {"voldan sem ponto", {"VOLDAN", "joaosilva"}, "teste_st", externo},
        {"ponto fora do dominio", {"OUTRO", "joao.silva"}, "teste_st", externo},
        {"sem USERDOMAIN", {"%USERDOMAIN%", "maria"}, "teste_st", externo},
        {"usuario de teste sem dominio", {"%USERDOMAIN%", "teste_st"}, "teste_st", teste},
        {"usuario de teste em outra caixa", {"OUTRO", "TESTE_ST"}, "teste_st", externo},
        {"sem usuario de teste", {"OUTRO", ""}, "", externo},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(RetornaElementoAmbiente(c.id, c.usuarioTeste), c.esperado) << c.nome;
        // Identidade must reach the same choice from its parameters, and ambienteDeTeste is true
        // only for the test element.
        ParametrosGerencia p = parametros();
        p.usuarioTeste = c.usuarioTeste;
        const Identidade id(c.id, p);
        EXPECT_EQ(id.elementoAmbiente(), c.esperado) << c.nome;
        EXPECT_EQ(id.ambienteDeTeste(), c.esperado == teste) << c.nome;
    }
}

TEST(Identidade, NomesVemDoConfig)
{
    teste::PastaTemporaria tmp;
    const Pastas pastas(tmp.caminho());
    ConfigIni config(pastas);

    // Without a CONFIG.ini the defaults give a master and four team names, five entries in all.
    const ParametrosGerencia padrao = ParametrosGerencia::deConfig(config);
    EXPECT_FALSE(padrao.master.isEmpty());
    EXPECT_EQ(padrao.equipe.size(), 4);
    EXPECT_EQ(GeraListaGerentes({"VOLDAN", "x"}, padrao).size(), 5);

    tmp.escreve("CONFIG.ini", "[Usuarios]\r\n"
                              "Master=chefe\r\n"
                              "Equipe1=e1\r\nEquipe2=e2\r\nEquipe3=e3\r\nEquipe4=e4\r\n"
                              "PrefixoEquipe=GTI-\r\n"
                              "UsuarioTeste=homolog\r\n");
    const ParametrosGerencia lidos = ParametrosGerencia::deConfig(config);
    EXPECT_EQ(GeraListaGerentes({"VOLDAN", "x"}, lidos),
              QStringList({"MASTER-chefe", "GTI-e1", "GTI-e2", "GTI-e3", "GTI-e4"}));
    // "E3" matches "e3" from the file, again regardless of case.
    EXPECT_TRUE(Identidade({"VOLDAN", "E3"}, lidos).gerencialVisivel());
    // A user equal to UsuarioTeste means the test environment even outside VOLDAN.
    EXPECT_TRUE(Identidade({"OUTRO", "homolog"}, lidos).ambienteDeTeste());
}

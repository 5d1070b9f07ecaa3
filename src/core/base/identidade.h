#pragma once

// Who is using the program: the Windows domain and user name, the management
// allowlist taken from them, and the environment value written into every
// document for the authority.
//
// The decisions take an IdentidadeUsuario value, so they do not depend on the
// machine that runs them; identidadeDoSistema() gives the real one.
//
// The allowlisted user names, the staff prefix and the test user come from
// the [USUARIOS] section of "CONFIG.ini" (see config_ini.h: Master,
// Equipe1..Equipe4, PrefixoEquipe, UsuarioTeste).

#include <QString>
#include <QStringList>

namespace quorvel {

class ConfigIni;

// The authority's own Windows domain (compared exactly, case-sensitive).
extern const QString DominioInterno;      // "VOLDAN"
// Prefix of the allowlist entry with full management rights.
extern const QString PrefixoGerenteMaster; // "MASTER-"

// The environment elements of the documents, exactly as written.
extern const QString ElementoAmbienteTeste;   // "<ambiente>TESTE TAVRO - SEM VALOR LEGAL</ambiente>"
extern const QString ElementoAmbienteExterno; // "<ambiente><![CDATA[Externo à TAVRO]]></ambiente>"

// The value of USERDOMAIN, at most 30 characters (the text up to a NUL). When
// the variable is not set: the unexpanded text "%USERDOMAIN%".
QString DominioRede();

// The logged-on user's name as the system reports it, at most 21 characters.
// Elsewhere than Windows: the account of the effective user id, else $USER.
// When the system cannot tell, the decimal system error code as text.
QString UserName();

struct IdentidadeUsuario
{
    QString dominio; // DominioRede()
    QString usuario; // UserName()
};

// The identity of the user running the program, read now.
IdentidadeUsuario identidadeDoSistema();

// The user names that the allowlist and the environment rule use.
struct ParametrosGerencia
{
    QString master;         // "MASTER-" entry
    QStringList equipe;     // the four staff entries
    QString prefixoEquipe;  // department abbreviation + "-"
    QString usuarioTeste;   // empty: no test user

    static ParametrosGerencia deConfig(const ConfigIni &config);
};

// `slGerentes`: empty unless the domain is exactly "VOLDAN"; then "MASTER-" +
// master and prefixoEquipe + each staff name (blank names are left out).
QStringList GeraListaGerentes(const IdentidadeUsuario &identidade, const ParametrosGerencia &parametros);

// The environment element: the test element when the domain is "VOLDAN" and
// the user name contains a ".", or when the user name equals the test user
// (exactly); otherwise the external element.
QString RetornaElementoAmbiente(const IdentidadeUsuario &identidade, const QString &usuarioTeste);

// The identity with its allowlist, as the main window holds it.
class Identidade
{
public:
    Identidade(const IdentidadeUsuario &identidade, const ParametrosGerencia &parametros);

    const IdentidadeUsuario &usuario() const { return m_identidade; }
    const ParametrosGerencia &parametros() const { return m_parametros; }
    const QStringList &slGerentes() const { return m_gerentes; }

    bool dominioInterno() const { return m_identidade.dominio == DominioInterno; }

    // Whether prefix + the lower-cased user name is in the allowlist
    // (compared without regard to case).
    bool ehGerente(const QString &prefixo) const;
    bool ehGerenteMaster() const { return ehGerente(PrefixoGerenteMaster); }
    bool ehGerenteEquipe() const { return ehGerente(m_parametros.prefixoEquipe); }
    // The "&Gerencial" tool button: internal domain and a staff manager.
    bool gerencialVisivel() const { return dominioInterno() && ehGerenteEquipe(); }

    QString elementoAmbiente() const;
    bool ambienteDeTeste() const { return elementoAmbiente() == ElementoAmbienteTeste; }

private:
    IdentidadeUsuario m_identidade;
    ParametrosGerencia m_parametros;
    QStringList m_gerentes;
};

} // namespace quorvel

/*
 * Finds the running user's domain and account name from the environment and the operating system.
 * From these and the [USUARIOS] settings read through ConfigIni, it derives a manager allowlist
 * and the environment element written into documents. GeraListaGerentes and
 * RetornaElementoAmbiente take the identity as a plain value, so they can be evaluated for any
 * user. Identidade builds the allowlist once, when it is constructed, and answers ehGerente and
 * elementoAmbiente from its stored copies.
 */
#include "base/identidade.h"

#include "base/config_ini.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>
#endif

namespace quorvel {

const QString DominioInterno = QStringLiteral("VOLDAN");
const QString PrefixoGerenteMaster = QStringLiteral("MASTER-");
const QString ElementoAmbienteTeste = QStringLiteral("<ambiente>TESTE TAVRO - SEM VALOR LEGAL</ambiente>");
const QString ElementoAmbienteExterno = QStringLiteral("<ambiente><![CDATA[Externo à TAVRO]]></ambiente>");

namespace {

// Character limits for the domain and user name; the Windows buffer adds one slot for the
// terminating NUL.
constexpr int kLimiteDominio = 30;
constexpr int kLimiteUsuario = 21;

QString ateNulo(const QString &s, int limite)
{
    // Cuts at the first NUL, then to limite characters: "abc\0def" with limite 2 gives "ab".
    const qsizetype nulo = s.indexOf(QChar(0));
    return (nulo < 0 ? s : s.left(nulo)).left(limite);
}

} // namespace

QString DominioRede()
{
    // A set but empty variable gives empty text, not the placeholder.
    if (!qEnvironmentVariableIsSet("USERDOMAIN"))
        return QStringLiteral("%USERDOMAIN%");
    return ateNulo(qEnvironmentVariable("USERDOMAIN"), kLimiteDominio);
}

QString UserName()
{
#ifdef Q_OS_WIN
    wchar_t nome[kLimiteUsuario + 1] = {};
    DWORD tamanho = kLimiteUsuario + 1;
    // The size is in characters including the NUL. A longer name makes the call fail, so the error
    // code is returned instead of a shortened name.
    if (!GetUserNameW(nome, &tamanho))
        return QString::number(GetLastError());
    return ateNulo(QString::fromWCharArray(nome), kLimiteUsuario);
#else
    // sysconf returns -1 when the system defines no limit; a 16384-byte buffer is used then.
    long sugerido = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(sugerido > 0 ? static_cast<size_t>(sugerido) : 16384);
    struct passwd registro {};
    struct passwd *resultado = nullptr;
    const int codigo = getpwuid_r(geteuid(), &registro, buffer.data(), buffer.size(), &resultado);
    // An empty account name falls through to $USER. When the lookup succeeds but finds no entry
    // (codigo 0, resultado null), errno is reported instead.
    if (codigo == 0 && resultado && resultado->pw_name && *resultado->pw_name)
        return ateNulo(QString::fromLocal8Bit(resultado->pw_name), kLimiteUsuario);
    const QString doAmbiente = qEnvironmentVariable("USER");
    if (!doAmbiente.isEmpty())
        return ateNulo(doAmbiente, kLimiteUsuario);
    return QString::number(codigo != 0 ? codigo : errno);
#endif
}

IdentidadeUsuario identidadeDoSistema()
{
    return {DominioRede(), UserName()};
}

ParametrosGerencia ParametrosGerencia::deConfig(const ConfigIni &config)
{
    return {config.UsuarioMaster(), config.UsuariosEquipe(), config.PrefixoEquipe(), config.UsuarioTeste()};
}

QStringList GeraListaGerentes(const IdentidadeUsuario &identidade, const ParametrosGerencia &parametros)
{
    QStringList lista;
    // An exact, case-sensitive comparison; any other domain gets an empty allowlist.
    if (identidade.dominio != DominioInterno)
        return lista;
    // Names are trimmed before the prefix is added and blank names are skipped. The staff prefix
    // itself is used untrimmed.
    if (!parametros.master.trimmed().isEmpty())
        lista << PrefixoGerenteMaster + parametros.master.trimmed();
    for (const QString &nome : parametros.equipe)
        if (!nome.trimmed().isEmpty())
            lista << parametros.prefixoEquipe + nome.trimmed();
    return lista;
}

QString RetornaElementoAmbiente(const IdentidadeUsuario &identidade, const QString &usuarioTeste)
{
    // The dot rule applies only inside the internal domain. The test-user rule applies in any
    // domain, with an exact, case-sensitive match.
    if (identidade.dominio == DominioInterno && identidade.usuario.contains(QLatin1Char('.')))
        return ElementoAmbienteTeste;
    if (!usuarioTeste.isEmpty() && identidade.usuario == usuarioTeste)
        return ElementoAmbienteTeste;
    return ElementoAmbienteExterno;
}

Identidade::Identidade(const IdentidadeUsuario &identidade, const ParametrosGerencia &parametros)
    : m_identidade(identidade)
    , m_parametros(parametros)
    , m_gerentes(GeraListaGerentes(identidade, parametros))
{
}

bool Identidade::ehGerente(const QString &prefixo) const
{
    // Matches against the list built at construction, so later edits to the settings do not change
    // the answer for this object.
    return m_gerentes.contains(prefixo + m_identidade.usuario.toLower(), Qt::CaseInsensitive);
}

QString Identidade::elementoAmbiente() const
{
    return RetornaElementoAmbiente(m_identidade, m_parametros.usuarioTeste);
}

} // namespace quorvel

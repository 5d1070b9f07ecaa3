/*
 * Keeps the command table and the error printing that every command shares; each RegistroComando
 * adds its command to the table when it is constructed.
 */
#include "comando.h"

namespace quorvel::cli {

int Contexto::erro(const QString &texto, int codigo) const
{
    *err << "quorvel-cli: " << texto << Qt::endl;
    return codigo;
}

std::map<QString, Comando> &comandos()
{
    // The table is a function-local static, so it already exists when the first RegistroComando
    // runs, whatever order the files' statics start in.
    static std::map<QString, Comando> tabela;
    return tabela;
}

RegistroComando::RegistroComando(const QString &nome, const QString &sinopse, FuncaoComando executa)
{
    // A second registration under the same name replaces the first.
    comandos()[nome] = Comando{nome, sinopse, std::move(executa)};
}

} // namespace quorvel::cli

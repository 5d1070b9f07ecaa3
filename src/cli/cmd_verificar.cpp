// quorvel-cli verificar ie|cnpj|cpf|chave VALOR
//
// Checks one identifier by its check digits and prints "válido" (exit 0) or
// "inválido" (exit 1).

#include "comando.h"

#include "registry/identificadores.h"

namespace quorvel::cli {

namespace {

// The value is trimmed, so " 123 " is checked as "123". The type word must match exactly, so "CPF"
// is a usage error with exit 2.
int verificar(Contexto &ctx)
{
    if (ctx.args.size() != 2)
        return ctx.uso(QStringLiteral("uso: verificar ie|cnpj|cpf|chave VALOR"));

    const QString tipo = ctx.args.at(0);
    const QString valor = ctx.args.at(1).trimmed();
    bool valido = false;
    if (tipo == QLatin1String("ie"))
        valido = ChecaInscQX(valor);
    else if (tipo == QLatin1String("cnpj"))
        valido = TestaCgc(valor);
    else if (tipo == QLatin1String("cpf"))
        valido = TestaCPF(valor);
    else if (tipo == QLatin1String("chave"))
        valido = TestaChaveNFe(valor);
    else
        return ctx.uso(QStringLiteral("tipo de identificador desconhecido: ") + tipo
                       + QStringLiteral(" (use ie, cnpj, cpf ou chave)"));

    *ctx.out << (valido ? QStringLiteral("válido") : QStringLiteral("inválido")) << Qt::endl;
    // An invalid value still prints its verdict on standard output and exits with 1, while usage
    // errors print only on standard error and exit with 2.
    return valido ? SaidaOk : SaidaInvalido;
}

const RegistroComando registro(QStringLiteral("verificar"),
                               QStringLiteral("verificar ie|cnpj|cpf|chave VALOR   confere os dígitos verificadores"),
                               verificar);

} // namespace

} // namespace quorvel::cli

// quorvel-cli parametros NOME_DE_ARQUIVO
//
// Shows the declaration parameters a file name carries (regime, purpose,
// modality, reason and legal provision), one "campo: valor" line per field.

#include "comando.h"

#include "base/parametros.h"

using namespace quorvel;
using namespace quorvel::cli;

namespace {

int executaParametros(Contexto &ctx)
{
    if (ctx.args.size() != 1 || ctx.args.first().isEmpty())
        return ctx.uso(QStringLiteral("uso: quorvel-cli parametros NOME_DE_ARQUIVO"));

    const QString nome = ctx.args.first();
    DocumentoParametros documento;
    const TParametrosCadastro p = RetornaParametrosGrafiaCodigo(documento, nome);
    if (!p.OK)
        return ctx.erro(p.Mensagem + QStringLiteral(" (") + nome + QLatin1Char(')'), SaidaInvalido);

    for (const auto &[campo, valor] : CamposParametrosCadastro(p))
        *ctx.out << campo << ": " << valor << '\n';
    ctx.out->flush();
    return SaidaOk;
}

const RegistroComando registro(QStringLiteral("parametros"),
                               QStringLiteral("parametros NOME_DE_ARQUIVO   parâmetros da declaração contidos "
                                              "no nome de um arquivo"),
                               executaParametros);

} // namespace

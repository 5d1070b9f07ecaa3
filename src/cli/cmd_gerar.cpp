// quorvel-cli gerar ID [--sem-movimento] [--sim]
//
// "Gerar envio" for one company of the data folder: the company and every
// item are checked, the declaration document is written to Arquivos_XML,
// sealed and packed as the media file in Arquivos_ZIB. Prints the paths of
// the document and of the media file. With item errors nothing is written:
// the report (two heading lines, then the error lines) is printed and the
// exit code is 1. The confirmation question (and the one about replacing a
// transmitted document) are answered by --sim; without it nothing is
// generated (exit 3).

#include "comando.h"
#include "fases.h"
#include "sessao_cli.h"

#include "session/ligacoes.h"

#include <QDir>

namespace quorvel::cli {

namespace {

int gerar(Contexto &ctx)
{
    const QString uso = QStringLiteral("uso: quorvel-cli gerar ID [--sem-movimento] [--sim]");
    QStringList args;
    bool semMovimento = false;
    for (const QString &a : ctx.args) {
        if (a == QLatin1String("--sem-movimento"))
            semMovimento = true;
        else if (a.startsWith(QLatin1Char('-')))
            return ctx.uso(uso);
        else
            args << a;
    }
    if (args.size() != 1)
        return ctx.uso(uso);

    int codigo = SaidaOk;
    const auto s = AbreEmpresa(ctx, args.at(0), true, codigo);
    if (!s)
        return codigo;
    marcaFase("abertura");
    DefineGerarSemMovimento(*s, semMovimento);
    const ResultadoGeracao r = GeraEnvioDaSessao(*s);
    marcaFase("geracao");
    switch (r.desfecho) {
    case DesfechoGeracao::Gravada: {
        *ctx.out << QDir::toNativeSeparators(s->ParametrosEstoque.ArquivoEstoque_Xml) << '\n'
                 << QDir::toNativeSeparators(s->ParametrosEstoque.ArquivoEstoque_Zib) << Qt::endl;
        return SaidaOk;
    }
    case DesfechoGeracao::ComInconsistencias:
        for (const QString &linha : r.slErros)
            *ctx.out << linha << '\n';
        ctx.out->flush();
        return SaidaInvalido;
    case DesfechoGeracao::Recusada:
        return SaidaInvalido; // the refusal was printed
    case DesfechoGeracao::NaoConfirmada:
    case DesfechoGeracao::SubstituicaoRecusada:
        return ctx.erro(QStringLiteral("geração não confirmada (use --sim para confirmar)"));
    case DesfechoGeracao::Cancelada:
    case DesfechoGeracao::Falhou:
        break;
    }
    return SaidaFalha; // the reason was printed
}

const RegistroComando registro(
    QStringLiteral("gerar"),
    QStringLiteral("gerar ID [--sem-movimento]       gera a declaração e a mídia .zib da empresa"), gerar);

} // namespace

} // namespace quorvel::cli

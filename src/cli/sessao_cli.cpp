#include "sessao_cli.h"

#include "session/ligacoes.h"

#include <QCoreApplication>
#include <QDir>

namespace quorvel::cli {

Pastas PastasDoContexto(const Contexto &ctx)
{
    return Pastas(Pastas::resolveDirCorrente(ctx.pastaDados, QCoreApplication::applicationDirPath()));
}

int LeIdEmpresa(const QString &texto)
{
    bool ok = false;
    const int id = texto.trimmed().toInt(&ok);
    return ok && id > 0 ? id : 0;
}

std::unique_ptr<Sessao> AbreEmpresa(Contexto &ctx, const QString &idTexto, bool tabelas, int &codigo)
{
    const int id = LeIdEmpresa(idTexto);
    if (id <= 0) {
        codigo = ctx.uso(QStringLiteral("ID inválido: ") + idTexto);
        return nullptr;
    }
    auto s = std::make_unique<Sessao>(PastasDoContexto(ctx), *ctx.interacao);
    if (!IniciaSessao(*s)) {
        codigo = ctx.erro(QStringLiteral("a pasta de dados não pôde ser preparada: ")
                          + QDir::toNativeSeparators(s->pastas.DirCorrente()));
        return nullptr;
    }
    if (tabelas) {
        const ResultadoCargaTabelas r = CarregaTabelas(*s, false);
        for (const QString &erro : r.ncm.erros)
            *ctx.err << erro << Qt::endl;
        if (!r.erroFem.isEmpty())
            *ctx.err << r.erroFem << Qt::endl;
    }
    ResultadoSelecaoEmpresa selecao;
    if (!SelecionaEmpresaPorId(*s, id, &selecao)) {
        codigo = ctx.erro(selecao.localizada ? QStringLiteral("a empresa não pôde ser selecionada: ") + idTexto
                                             : QStringLiteral("empresa não encontrada: ") + idTexto,
                          SaidaInvalido);
        return nullptr;
    }
    codigo = SaidaOk;
    return s;
}

} // namespace quorvel::cli

/*
 * Opens a command's session on one company: the data folder is resolved, the session is started,
 * the tables are loaded when asked for, and the company is selected. Every session goes to the
 * deleter here, which keeps it until the process ends.
 */
#include "sessao_cli.h"

#include "session/ligacoes.h"

#include <QCoreApplication>
#include <QDir>

#include <mutex>
#include <vector>

namespace quorvel::cli {

void SessaoAteOFimDoProcesso::operator()(Sessao *s) const
{
    // Still reachable from here until the process ends (never freed).
    static std::mutex mutex;
    // The vector is allocated and never deleted, so no destructor frees the kept sessions at exit.
    static auto *const guardadas = new std::vector<Sessao *>;
    std::lock_guard<std::mutex> trava(mutex);
    guardadas->push_back(s);
}

Pastas PastasDoContexto(const Contexto &ctx)
{
    return Pastas(Pastas::resolveDirCorrente(ctx.pastaDados, QCoreApplication::applicationDirPath()));
}

int LeIdEmpresa(const QString &texto)
{
    bool ok = false;
    const int id = texto.trimmed().toInt(&ok);
    // For example, "  42 " gives 42, while "0", "-3", "4.5" and "abc" all give 0.
    return ok && id > 0 ? id : 0;
}

SessaoCli AbreEmpresa(Contexto &ctx, const QString &idTexto, bool tabelas, int &codigo)
{
    const int id = LeIdEmpresa(idTexto);
    if (id <= 0) {
        codigo = ctx.uso(QStringLiteral("ID inválido: ") + idTexto);
        return nullptr;
    }
    // From here on, every early return passes the session to SessaoAteOFimDoProcesso, which keeps
    // it rather than freeing it.
    SessaoCli s(new Sessao(PastasDoContexto(ctx), *ctx.interacao));
    if (!IniciaSessao(*s)) {
        codigo = ctx.erro(QStringLiteral("a pasta de dados não pôde ser preparada: ")
                          + QDir::toNativeSeparators(s->pastas.DirCorrente()));
        return nullptr;
    }
    if (tabelas) {
        // Table load errors are printed but do not stop the selection.
        const ResultadoCargaTabelas r = CarregaTabelas(*s, false);
        for (const QString &erro : r.ncm.erros)
            *ctx.err << erro << Qt::endl;
        if (!r.erroFem.isEmpty())
            *ctx.err << r.erroFem << Qt::endl;
    }
    ResultadoSelecaoEmpresa selecao;
    if (!SelecionaEmpresaPorId(*s, id, &selecao)) {
        // selecao.localizada tells a company that was found but not selected from one that is
        // absent; both give exit 1.
        codigo = ctx.erro(selecao.localizada ? QStringLiteral("a empresa não pôde ser selecionada: ") + idTexto
                                             : QStringLiteral("empresa não encontrada: ") + idTexto,
                          SaidaInvalido);
        return nullptr;
    }
    codigo = SaidaOk;
    return s;
}

} // namespace quorvel::cli

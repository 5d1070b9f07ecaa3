// quorvel-cli lote validar|gerar|enviar [--empresas 1,5,9 | --todas] [--resumo ARQUIVO.html|ARQUIVO.csv]
//
// The workflow of "validar", "gerar" or "enviar" for the companies listed
// (--empresas, in that order) or for every company of the company list
// (--todas, the default; by ascending ID), in one run, each with its own files and rules; several
// companies are worked at once. A company that fails is reported and the
// run goes on. Standard error: each company's line, "Empresa N de M: name
// (ID n): result", followed by its messages, in the order the companies were
// chosen. Standard output: the summary, one line per company and a totals
// line, fields separated by "|". --resumo writes the summary as an HTML page
// or a CSV file (Windows-1252, ";"). Questions are answered by --sim as in
// the single commands. Exit codes: 0 all succeeded, 1 some company is
// invalid, 3 the work of some company could not be done (or the summary
// could not be written).

#include "comando.h"
#include "sessao_cli.h"

#include "session/lote.h"
#include "session/resumo_lote.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace quorvel::cli {

namespace {

const QString Uso = QStringLiteral(
    "uso: quorvel-cli lote validar|gerar|enviar [--empresas ID,ID,... | --todas] [--resumo ARQUIVO.html|ARQUIVO.csv] "
    "[--sim]");

// "1,5,9" into IDs in that order, repeats dropped; false at the first item
// that is not an ID (`invalido` receives it).
bool leIds(const QString &lista, QList<int> &ids, QString &invalido)
{
    for (const QString &parte : lista.split(QLatin1Char(','))) {
        const int id = LeIdEmpresa(parte);
        if (id <= 0) {
            invalido = parte.trimmed();
            return false;
        }
        if (!ids.contains(id))
            ids << id;
    }
    return true;
}

void relataEmpresa(QTextStream &err, AcaoLote acao, int posicao, int total, const EmpresaLote &e)
{
    err << "Empresa " << (posicao + 1) << " de " << total << ": "
        << (e.nome.isEmpty() ? QStringLiteral("(sem nome)") : e.nome) << " (ID " << e.id
        << "): " << TextoSituacaoLote(acao, e.situacao);
    if (e.erros > 0)
        err << " - " << e.erros << (e.erros == 1 ? " erro: " : " erros: ") << e.primeiroErro;
    if (!e.midia.isEmpty())
        err << " - " << e.midia;
    if (!e.protocolo.isEmpty())
        err << " - protocolo " << e.protocolo;
    err << '\n';
    for (const QString &mensagem : e.mensagens)
        for (const QString &linha : mensagem.split(QLatin1Char('\n')))
            if (!linha.trimmed().isEmpty())
                err << "    " << linha.trimmed() << '\n';
    err.flush();
}

int lote(Contexto &ctx)
{
    if (ctx.args.isEmpty())
        return ctx.uso(Uso);
    OpcoesLote opcoes;
    const QString acao = ctx.args.at(0);
    if (acao == QLatin1String("validar"))
        opcoes.acao = AcaoLote::Validar;
    else if (acao == QLatin1String("gerar"))
        opcoes.acao = AcaoLote::Gerar;
    else if (acao == QLatin1String("enviar"))
        opcoes.acao = AcaoLote::Enviar;
    else
        return ctx.uso(Uso);

    bool comLista = false;
    QString resumo;
    for (int i = 1; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        QString valor;
        const auto opcaoComValor = [&](const QString &nome) {
            if (a == nome) {
                if (i + 1 >= ctx.args.size())
                    return false;
                valor = ctx.args.at(++i);
                return true;
            }
            if (a.startsWith(nome + QLatin1Char('='))) {
                valor = a.mid(nome.size() + 1);
                return true;
            }
            return false;
        };
        if (opcaoComValor(QStringLiteral("--empresas"))) {
            QString invalido;
            if (comLista || opcoes.todas)
                return ctx.uso(Uso);
            if (!leIds(valor, opcoes.ids, invalido))
                return ctx.uso(QStringLiteral("ID inválido: ") + invalido);
            comLista = true;
        } else if (a == QLatin1String("--todas")) {
            if (comLista || opcoes.todas)
                return ctx.uso(Uso);
            opcoes.todas = true;
        } else if (opcaoComValor(QStringLiteral("--resumo"))) {
            if (!resumo.isEmpty() || valor.isEmpty())
                return ctx.uso(Uso);
            resumo = QFileInfo(valor).absoluteFilePath();
            if (!ExtensaoResumoLoteValida(resumo))
                return ctx.uso(QStringLiteral("o resumo deve ser um arquivo .html ou .csv: ") + valor);
        } else {
            return ctx.uso(Uso);
        }
    }
    opcoes.todas = !comLista;
    if (!resumo.isEmpty() && !QFileInfo(resumo).absoluteDir().exists())
        return ctx.erro(QStringLiteral("a pasta do resumo não existe: ")
                        + QDir::toNativeSeparators(QFileInfo(resumo).absolutePath()));

    opcoes.sim = ctx.sim;
    opcoes.aoConcluir = [&ctx, &opcoes](int posicao, int total, const EmpresaLote &e) {
        relataEmpresa(*ctx.err, opcoes.acao, posicao, total, e);
    };
    const Pastas pastas = PastasDoContexto(ctx);
    const ResultadoLote r = ExecutaLote(pastas, opcoes, *ctx.interacao);
    if (!r.iniciado)
        return ctx.erro(QStringLiteral("a pasta de dados não pôde ser preparada: ")
                        + QDir::toNativeSeparators(pastas.DirCorrente()));
    if (r.empresas.isEmpty())
        *ctx.err << "Nenhuma empresa na lista de empresas." << Qt::endl;

    for (const QString &linha : ResumoLoteTexto(opcoes.acao, r.empresas))
        *ctx.out << linha << '\n';
    ctx.out->flush();

    const TotaisLote t = TotalizaLote(r.empresas);
    *ctx.err << "Concluído: " << t.empresas << (t.empresas == 1 ? " empresa; " : " empresas; ")
             << TextoSituacaoLote(opcoes.acao, SituacaoEmpresaLote::Concluida) << ": " << t.concluidas << "; "
             << TextoSituacaoLote(opcoes.acao, SituacaoEmpresaLote::Invalida) << ": " << t.invalidas << "; "
             << TextoSituacaoLote(opcoes.acao, SituacaoEmpresaLote::NaoRealizada) << ": " << t.naoRealizadas
             << Qt::endl;

    if (!resumo.isEmpty()) {
        const ResultadoGravacaoResumo gravacao =
            GravaResumoLote(resumo, opcoes.acao, r.empresas, QDateTime::currentDateTime());
        if (!gravacao.ok)
            return ctx.erro(gravacao.erro);
        *ctx.err << "Resumo gravado em " << QDir::toNativeSeparators(resumo) << Qt::endl;
    }
    return r.codigoSaida();
}

const RegistroComando registro(
    QStringLiteral("lote"),
    QStringLiteral("lote validar|gerar|enviar [--empresas ID,... | --todas] [--resumo ARQUIVO.html|.csv]  "
                   "valida, gera ou envia várias empresas de uma vez"),
    lote);

} // namespace

} // namespace quorvel::cli

// quorvel-cli empresas
// quorvel-cli empresa ID | empresa validar ID | empresa nome-base ID
//
// The company register of the data folder (--dir, else the program's folder):
//   empresas              the column heading and the lines of the company list
//   empresa ID            the stored record, one "CAMPO: valor" line per field
//   empresa validar ID    the messages of the company validation for the stored
//                         company with its stored parameters chosen (exit 1
//                         when there is any)
//   empresa nome-base ID  the base name of the company's files
// An unknown ID gives "empresa não encontrada" and exit 1.

#include "comando.h"

#include "session/sessao.h"
#include "base/tabela.h"
#include "registry/arquivo_empresas.h"
#include "registry/empresa.h"
#include "registry/lista_empresas.h"
#include "registry/selecao_empresa.h"
#include "registry/validacao_empresa.h"

#include <QCoreApplication>

#include <memory>

using namespace quorvel;
using namespace quorvel::cli;

namespace {

std::unique_ptr<Sessao> abreSessao(Contexto &ctx, int &codigo)
{
    const Pastas pastas(Pastas::resolveDirCorrente(ctx.pastaDados, QCoreApplication::applicationDirPath()));
    auto s = std::make_unique<Sessao>(pastas, *ctx.interacao);
    codigo = SaidaOk;
    const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(s->dm.cdsEmpresas, s->pastas);
    if (!r.ok) {
        codigo = ctx.erro(r.erro, SaidaFalha);
        return nullptr;
    }
    s->MaiorID = r.maiorID;
    s->Empresa.Quantidade = s->dm.cdsEmpresas.quantidadeTotal();
    return s;
}

int executaEmpresas(Contexto &ctx)
{
    if (!ctx.args.isEmpty())
        return ctx.uso(QStringLiteral("uso: quorvel-cli empresas"));
    int codigo = SaidaOk;
    const auto s = abreSessao(ctx, codigo);
    if (!s)
        return codigo;
    *ctx.out << CabecalhoListaEmpresas << '\n';
    for (const QString &linha : LinhasListaEmpresas(s->dm.cdsEmpresas))
        *ctx.out << linha << '\n';
    ctx.out->flush();
    return SaidaOk;
}

int executaEmpresa(Contexto &ctx)
{
    const QString usoTexto = QStringLiteral("uso: quorvel-cli empresa ID | empresa validar ID | empresa nome-base ID");
    QString acao;
    QString idTexto;
    if (ctx.args.size() == 1) {
        idTexto = ctx.args.at(0);
    } else if (ctx.args.size() == 2
               && (ctx.args.at(0) == QLatin1String("validar") || ctx.args.at(0) == QLatin1String("nome-base"))) {
        acao = ctx.args.at(0);
        idTexto = ctx.args.at(1);
    } else {
        return ctx.uso(usoTexto);
    }
    bool ok = false;
    const qint64 id = idTexto.toLongLong(&ok);
    if (!ok || id <= 0)
        return ctx.uso(QStringLiteral("ID inválido: ") + idTexto + QStringLiteral(" (") + usoTexto + QLatin1Char(')'));

    int codigo = SaidaOk;
    const auto s = abreSessao(ctx, codigo);
    if (!s)
        return codigo;
    Tabela &t = s->dm.cdsEmpresas;
    if (!t.localiza(QStringLiteral("ID"), QVariant(id)))
        return ctx.erro(QStringLiteral("empresa não encontrada: ") + QString::number(id), SaidaInvalido);

    if (acao.isEmpty()) {
        for (int c = 0; c < t.quantidadeCampos(); ++c)
            *ctx.out << t.campo(c).nome << ": " << t.texto(c) << '\n';
        ctx.out->flush();
        return SaidaOk;
    }

    // The stored parameters are the screen's choices.
    s->defineConsiderarProcedimento(true);
    SincronizaCadastroComRegistro(*s);

    if (acao == QLatin1String("validar")) {
        const QString mensagens = ValidaDadosEmpresa(*s);
        for (const QString &linha : mensagens.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            *ctx.out << linha << '\n';
        ctx.out->flush();
        return mensagens.isEmpty() ? SaidaOk : SaidaInvalido;
    }

    // nome-base: the copy the selection makes, then its basic check.
    TEmpresa &e = s->Empresa;
    PreencheEmpresaDoRegistro(e, t);
    const QString f = e.FL_FINALIDADE;
    if (f == QLatin1String("2") || f == QLatin1String("3") || f == QLatin1String("5")) {
        e.FL_MODALIDADE = QStringLiteral("0");
        e.FL_SUBMODALIDADE = QStringLiteral("0");
    }
    const QString basico = ValidacaoBasicaEmpresa(e, s->cadastro);
    if (!basico.isEmpty())
        return ctx.erro(basico.trimmed(), SaidaInvalido);
    *ctx.out << RetornaNomeBaseEmpresa(e) << '\n';
    ctx.out->flush();
    return SaidaOk;
}

const RegistroComando registroLista(QStringLiteral("empresas"),
                                    QStringLiteral("empresas   lista de empresas cadastradas"), executaEmpresas);
const RegistroComando registroEmpresa(
    QStringLiteral("empresa"),
    QStringLiteral("empresa [validar|nome-base] ID   dados, validação ou nome-base de uma empresa"),
    executaEmpresa);

} // namespace

// quorvel-cli ncm: the NCM table of the data folder.
//
//   ncm buscar TEXTO      code|description of the matching rows, ordered by
//                         code: codes that begin with TEXTO when it has only
//                         digits, else descriptions that contain it (without
//                         regard to case; "%" and "_" are wildcards). Exit 1
//                         when nothing matches.
//   ncm codigo CODIGO     the description of CODIGO, or exit 1.
//   ncm atualizar --json ARQUIVO|URL [--sim]
//                         the federal update from the nomenclature JSON (a
//                         local file or an http(s) address); prints the
//                         closing message.
//   ncm atualizar --copia [--origem ARQUIVO|URL] [--sim]
//                         the copy of the authority's published table.
//   ncm atualizar --xml [--origem ARQUIVO|URL] [--sim]
//                         the authority's XML list (only new codes).
//
// Without --origem, --copia and --xml take their source from the site address
// in CONFIG.ini ([ONLINE] Site) followed by the fixed path of the file on the
// authority's site. The data folder's table is read as the program reads it at
// start (no download); when the folder has no table file yet, it is built from
// the nomenclature the program ships.

#include "comando.h"

#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "online/conexao.h"
#include "online/download.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/atualizacoes_tabela_ncm.h"
#include "tables/busca_ncm.h"
#include "tables/carga_tabela_ncm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace quorvel::cli {

namespace {

constexpr qint64 kTamanhoMaximoDownload = qint64(256) << 20;

bool ehEndereco(const QString &origem)
{
    const QString s = QUrl(origem).scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https");
}

// A download into `destino` through the program's shared download: http(s)
// only, redirects only to places no less safe, at most 256 MiB; `destino` is
// replaced only by a complete 2xx answer.
bool baixaUrl(const QString &endereco, const QString &destino, Interacao &interacao, QString *erro)
{
    OpcoesDownload opcoes;
    opcoes.tamanhoMaximo = kTamanhoMaximoDownload;
    opcoes.interacao = &interacao;
    const ResultadoDownload r = BaixaArquivo(QUrl(endereco), destino, opcoes);
    if (!r.ok())
        *erro = QStringLiteral("falha no download de ") + endereco + QStringLiteral(" (") + r.erro + QLatin1Char(')');
    return r.ok();
}

// The download the update routines receive: an address is downloaded, a
// local file is copied (the user's file is never moved or deleted).
FuncaoDownload criaDownload(Interacao &interacao, QString *erro)
{
    return [&interacao, erro](const QString &origem, const QString &destino) {
        if (ehEndereco(origem))
            return baixaUrl(origem, destino, interacao, erro);
        const QFileInfo info(origem);
        if (!info.isFile()) {
            *erro = QStringLiteral("arquivo não encontrado: ") + QDir::toNativeSeparators(origem);
            return false;
        }
        QFile::remove(destino);
        if (!QFile::copy(info.absoluteFilePath(), destino)) {
            *erro = QStringLiteral("não foi possível copiar ") + QDir::toNativeSeparators(origem);
            return false;
        }
        return true;
    };
}

Pastas pastasDe(const Contexto &ctx)
{
    return Pastas(Pastas::resolveDirCorrente(ctx.pastaDados, QCoreApplication::applicationDirPath()));
}

// Loads the folder's table into `tabela`; false after telling why.
bool carregaTabela(Contexto &ctx, const Pastas &pastas, Tabela &tabela, int &saida)
{
    const ResultadoCargaNcm r = CarregaTabelaNcmInicial(
        *ctx.interacao, pastas, tabela, FuncaoDownload(), QString(),
        PastasNomenclaturaDistribuida(pastas, QCoreApplication::applicationDirPath()));
    if (r.carregada)
        return true;
    QString motivo = r.erros.join(QStringLiteral("; "));
    if (motivo.isEmpty())
        motivo = QStringLiteral("nenhum arquivo de tabela em ") + QDir::toNativeSeparators(pastas.DirBIN());
    saida = ctx.erro(QStringLiteral("a tabela NCM não pôde ser carregada: ") + motivo);
    return false;
}

int buscar(Contexto &ctx)
{
    if (ctx.args.size() != 2 || ctx.args.at(1).isEmpty())
        return ctx.uso(QStringLiteral("uso: ncm buscar TEXTO"));
    const QString texto = ctx.args.at(1);
    const Pastas pastas = pastasDe(ctx);
    ModuloDados dm;
    int saida = SaidaOk;
    if (!carregaTabela(ctx, pastas, dm.cdsTabelaNCM, saida))
        return saida;
    const LinhasNcm linhas = LinhasDaTabelaNcm(dm.cdsTabelaNCM);
    const IndiceNcm indice(linhas);
    std::vector<int> achadas = SomenteDigitosOuBrancos(texto) ? indice.codigosQueComecamCom(texto.trimmed())
                                                               : indice.descricoesQueContem(texto);
    std::stable_sort(achadas.begin(), achadas.end(), [&linhas](int a, int b) {
        return linhas[static_cast<size_t>(a)].codigo < linhas[static_cast<size_t>(b)].codigo;
    });
    for (const int i : achadas) {
        const LinhaNcm &l = linhas[static_cast<size_t>(i)];
        *ctx.out << l.codigo << QLatin1Char('|') << RetornaLimpaDescricaoNCM(l.descricao) << QLatin1Char('\n');
    }
    ctx.out->flush();
    return achadas.empty() ? SaidaInvalido : SaidaOk;
}

int codigo(Contexto &ctx)
{
    if (ctx.args.size() != 2 || ctx.args.at(1).trimmed().isEmpty())
        return ctx.uso(QStringLiteral("uso: ncm codigo CODIGO"));
    const QString codigo = ctx.args.at(1).trimmed();
    const Pastas pastas = pastasDe(ctx);
    ModuloDados dm;
    int saida = SaidaOk;
    if (!carregaTabela(ctx, pastas, dm.cdsTabelaNCM, saida))
        return saida;
    const LinhasNcm linhas = LinhasDaTabelaNcm(dm.cdsTabelaNCM);
    const IndiceNcm indice(linhas);
    const int i = indice.localiza(codigo);
    if (i < 0)
        return ctx.erro(QStringLiteral("código NCM não cadastrado: ") + codigo, SaidaInvalido);
    *ctx.out << RetornaLimpaDescricaoNCM(linhas[static_cast<size_t>(i)].descricao) << Qt::endl;
    return SaidaOk;
}

QString ultimaMensagem(const Contexto &ctx)
{
    const QStringList m = ctx.interacao->mensagens();
    return m.isEmpty() ? QString() : m.last();
}

int atualizar(Contexto &ctx)
{
    const QString usoTexto =
        QStringLiteral("uso: ncm atualizar --json ARQUIVO|URL | --copia [--origem ARQUIVO|URL] | --xml [--origem "
                       "ARQUIVO|URL]");
    QString modo, origem;
    for (int i = 1; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        if (a == QLatin1String("--json") || a == QLatin1String("--origem")) {
            if (i + 1 >= ctx.args.size())
                return ctx.uso(usoTexto);
            if (a == QLatin1String("--json")) {
                if (!modo.isEmpty())
                    return ctx.uso(usoTexto);
                modo = QStringLiteral("json");
            }
            if (!origem.isEmpty())
                return ctx.uso(usoTexto);
            origem = ctx.args.at(++i);
        } else if (a == QLatin1String("--copia") || a == QLatin1String("--xml")) {
            if (!modo.isEmpty())
                return ctx.uso(usoTexto);
            modo = a.mid(2);
        } else {
            return ctx.uso(usoTexto);
        }
    }
    if (modo.isEmpty() || (modo == QLatin1String("json") && origem.isEmpty()))
        return ctx.uso(usoTexto);

    const Pastas pastas = pastasDe(ctx);
    ConfigIni config(pastas);
    if (origem.isEmpty()) {
        QString site = config.leTexto(QStringLiteral("ONLINE"), QStringLiteral("Site")).trimmed();
        while (site.endsWith(QLatin1Char('/')))
            site.chop(1);
        if (site.isEmpty())
            return ctx.uso(QStringLiteral("informe --origem ou o endereço do site em CONFIG.ini ([ONLINE] Site)"));
        origem = site + QString::fromLatin1(modo == QLatin1String("copia") ? CaminhoSiteTabelaNcm
                                                                             : CaminhoSiteTabelaNcmXml);
    } else if (!ehEndereco(origem)) {
        origem = QFileInfo(origem).absoluteFilePath();
    }

    ModuloDados dm;
    Tabela &tabela = dm.cdsTabelaNCM;
    int saida = SaidaOk;
    if (!carregaTabela(ctx, pastas, tabela, saida))
        return saida;
    QString erroDownload;
    const FuncaoDownload download = criaDownload(*ctx.interacao, &erroDownload);

    if (modo == QLatin1String("json")) {
        const ResultadoAtualizacaoNcm r = AtualizaTabelaNcmFederal(
            *ctx.interacao, tabela, pastas, OperacoesAtualizacaoNcmReais(config, download, origem), true);
        switch (r.situacao) {
        case SituacaoAtualizacaoNcm::Concluida:
        case SituacaoAtualizacaoNcm::SemOcorrencias:
            *ctx.out << ultimaMensagem(ctx) << Qt::endl;
            return SaidaOk;
        case SituacaoAtualizacaoNcm::NaoConfirmada:
            return ctx.erro(QStringLiteral("atualização não confirmada (use --sim para confirmar)"));
        case SituacaoAtualizacaoNcm::DownloadFalhou:
            return ctx.erro(erroDownload.isEmpty() ? QStringLiteral("não foi possível obter ") + origem : erroDownload);
        default:
            return SaidaFalha;  // the message was already shown
        }
    }
    if (modo == QLatin1String("copia")) {
        const ResultadoCopiaNcm r = AtualizaTabelaNcmPorCopia(*ctx.interacao, tabela, pastas, download, origem);
        if (!r.confirmada)
            return ctx.erro(QStringLiteral("atualização não confirmada (use --sim para confirmar)"));
        if (!r.concluida) {
            if (!erroDownload.isEmpty())
                ctx.erro(erroDownload);
            return SaidaFalha;
        }
        *ctx.out << ultimaMensagem(ctx) << Qt::endl;
        return SaidaOk;
    }
    // A list on the network needs its site to answer; a local file does not.
    const bool conectado = !ehEndereco(origem) || EnderecoResponde(origem);
    const ResultadoXmlNcm r = AtualizaTabelaNCM(*ctx.interacao, tabela, pastas, config, conectado, download, origem);
    if (!r.confirmada)
        return ctx.erro(QStringLiteral("atualização não confirmada (use --sim para confirmar)"));
    if (!r.concluida) {
        if (!erroDownload.isEmpty())
            ctx.erro(erroDownload);
        return SaidaFalha;
    }
    *ctx.out << QStringLiteral("Incluídos: ") << FormataMilharNcm(r.inseridos) << QLatin1Char('\n')
             << QStringLiteral("Disponibilizados: ") << FormataMilharNcm(tabela.quantidadeTotal()) << Qt::endl;
    return SaidaOk;
}

int ncm(Contexto &ctx)
{
    const QString sub = ctx.args.value(0);
    if (sub == QLatin1String("buscar"))
        return buscar(ctx);
    if (sub == QLatin1String("codigo"))
        return codigo(ctx);
    if (sub == QLatin1String("atualizar"))
        return atualizar(ctx);
    return ctx.uso(QStringLiteral("uso: ncm buscar TEXTO | ncm codigo CODIGO | ncm atualizar ..."));
}

const RegistroComando registro(
    QStringLiteral("ncm"),
    QStringLiteral("ncm buscar TEXTO | codigo CODIGO | atualizar --json ARQUIVO|URL | --copia | --xml "
                   "[--origem ARQUIVO|URL]   tabela NCM"),
    ncm);

} // namespace

} // namespace quorvel::cli

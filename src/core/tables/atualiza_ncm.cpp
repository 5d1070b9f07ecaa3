/*
 * Updates the NCM table from the nomenclature published as JSON. The text is downloaded through an
 * injected operation and parsed, and each entry is merged into the rows by code; eight-digit codes
 * get a description composed from their shorter ancestors' descriptions. Before the downloaded
 * text is read, the installed table file is copied aside, and the paths that end without a
 * successful save use that copy to restore the installed file. AtualizaTabelaNcm_SISCOMEX runs the
 * steps in a fixed order and reports the outcome as a situation code: confirm, download, back up,
 * read, lock the screen, compose, clean up, sort, then save or restore. Downloading, saving,
 * loading, the clock and the screen lock all come through OperacoesAtualizacaoNcm, so the code
 * checks whether each one is set.
 */
#include "tables/atualiza_ncm.h"

#include "util/gravacao_segura.h"

#include "base/interacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <exception>

namespace quorvel {

namespace {

const QString kTituloConfirma = QStringLiteral("Atualização Tabela NCM");
const QString kTextoConfirma = QStringLiteral(
    "Este procedimento se faz como antecipação à atualização da tabela de NCM aqui utilizada, a partir de "
    "arquivos disponibilizado pela Receita Federal do Brasil pelo portal único SISCOMEX.\n\n"
    "O processo de atualização pode demorar por aproximadamente 7 minutos.\n\n"
    "Deseja prosseguir com esta atualização?");
const QString kTextoCancelamento = QStringLiteral("Confirma cancelamento?");
const QString kTituloCancelamento = QStringLiteral("Interrupção de Tarefa");
const QString kArquivoVazio =
    QStringLiteral("Atualização não pode ser concluída devido a falha no download do arquivo-fonte!");
const QString kAvisoBloqueio = QStringLiteral(
    "Os controles da tela ficam desabilitados até o término do processo de atualização da Tabela NCM ou seu "
    "cancelamento via ESCape");
const QString kCancelado = QStringLiteral("O processo de atualização da tabela NCM foi cancelado!");
const QString kTabelaMenor = QStringLiteral(
    "O processo de atualização da tabela não se fez conforme esperado!\n\n"
    "A nova tabela gerada é menor que a original não sendo recomendada a sua substituição.");
const QString kSemOcorrencias = QStringLiteral("Atualização da Tabela NCM atualizada com sucesso, mas sem ocorrências.");

// The table with a case-insensitive index on the code.
class TabelaIndexada
{
public:
    // Holds a reference to the caller's rows, so appends grow the caller's vector in place. The
    // reserve leaves room for 16000 new codes, and with duplicate codes the index keeps the last
    // position of each.
    explicit TabelaIndexada(LinhasNcm &linhas) : m_linhas(linhas)
    {
        m_indice.reserve(static_cast<int>(linhas.size()) + 16000);
        for (size_t i = 0; i < linhas.size(); ++i)
            m_indice.insert(chave(linhas[i].codigo), static_cast<int>(i));
    }

    // Gives -1 for an unindexed code; keys are uppercased, so lookups ignore case.
    int localiza(const QString &codigo) const { return m_indice.value(chave(codigo), -1); }

    // Appends a row holding only the code and indexes it at the new last position.
    int acrescenta(const QString &codigo)
    {
        LinhaNcm l;
        l.codigo = codigo;
        m_linhas.push_back(std::move(l));
        const int i = static_cast<int>(m_linhas.size()) - 1;
        m_indice.insert(chave(codigo), i);
        return i;
    }

    LinhaNcm &operator[](int i) { return m_linhas[static_cast<size_t>(i)]; }

private:
    static QString chave(const QString &codigo) { return codigo.toUpper(); }

    LinhasNcm &m_linhas;
    QHash<QString, int> m_indice;
};

class Cancelamento
{
public:
    explicit Cancelamento(Interacao *interacao) : m_interacao(interacao) {}

    // Polls the request to stop; a request asks the user.
    bool pedido()
    {
        // With no interaction or no pending request the run goes on; a request stops it only when
        // the user confirms, with No as the default button.
        if (!m_interacao || !m_interacao->cancelamentoPedido())
            return false;
        return m_interacao->confirma(kTextoCancelamento, kTituloCancelamento, Botao::Nao);
    }

private:
    Interacao *m_interacao;
};

// True when s starts with one or more hyphens followed by whitespace or by the end of the text,
// with fim set to the hyphen count. For example, "-- Outros" gives fim 2, while "--x" and "Outros"
// give false.
bool ehMarcaDeNivel(const QString &s, int &fim)
{
    int i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char('-'))
        ++i;
    if (i == 0)
        return false;
    if (i < s.size() && !s.at(i).isSpace())
        return false;
    fim = i;
    return true;
}

// Joins the ancestors' text and the code's own text, kept within TamanhoDescricaoNcm. When the
// result is too long, the ancestor text is cut to fit ".../" and the own text, and trailing spaces
// and slashes are stripped from the cut. For example, with a limit of 300 and 50 own characters,
// the space is 300 - 50 - 4 = 246 ancestor characters.
QString textoFinal(const QString &ancestrais, const QString &propria)
{
    const QString completo = QString(ancestrais + propria).trimmed();
    if (completo.size() <= TamanhoDescricaoNcm)
        return completo;
    // With no own text, the joined text is simply cut to the limit.
    if (propria.isEmpty())
        return completo.left(TamanhoDescricaoNcm).trimmed();
    const QString marca = QStringLiteral(".../");
    const int espaco = TamanhoDescricaoNcm - static_cast<int>(propria.size()) - static_cast<int>(marca.size());
    // When the own text alone reaches the limit, the ancestors are dropped and the own text is
    // cut.
    if (espaco <= 0)
        return propria.left(TamanhoDescricaoNcm).trimmed();
    QString corte = ancestrais.left(espaco);
    while (!corte.isEmpty() && (corte.back().isSpace() || corte.back() == QLatin1Char('/')))
        corte.chop(1);
    return QString(corte + marca + propria).trimmed();
}

bool copiaSeFaltar(const QString &origem, const QString &destino)
{
    // Copies only when the source exists and the destination does not, so an installed table
    // already in place is never overwritten.
    if (origem.isEmpty() || !QFile::exists(origem) || QFile::exists(destino))
        return false;
    return QFile::copy(origem, destino);
}

} // namespace

QString FormataMilharNcm(qint64 valor)
{
    QString s = QString::number(valor < 0 ? -valor : valor);
    // Inserts a dot every three digits counting from the right: 1234567 gives "1.234.567", and
    // -1500 gives "-1.500".
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3)
        s.insert(i, QLatin1Char('.'));
    if (valor < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

// Dots are removed and the result trimmed: "0101.21.00" gives "01012100".
QString CodigoDaEntradaNcm(const QString &codigoPublicado)
{
    QString c = codigoPublicado;
    c.remove(QLatin1Char('.'));
    return c.trimmed();
}

// Strips a leading hyphen level mark and caps the text at 250 characters: "-- Reprodutores" gives
// "Reprodutores".
QString DescricaoDaEntradaNcm(const QString &descricao)
{
    QString d = descricao.trimmed();
    int fim = 0;
    if (ehMarcaDeNivel(d, fim))
        d = d.mid(fim).trimmed();
    return d.left(250).trimmed();
}

bool ComporTabelaNcm(LinhasNcm &tabela, const std::vector<EntradaNomenclatura> &entradas,
                     ContadoresNcm &contadores, Interacao *interacao)
{
    // Prefix lengths probed for each eight-digit code; the length 8 is the code itself.
    static const int prefixos[] = {2, 4, 5, 6, 7, 8};
    TabelaIndexada t(tabela);
    Cancelamento cancelamento(interacao);
    // Entries beyond MaximoEntradasNomenclatura are ignored.
    const qint64 total = std::min<qint64>(static_cast<qint64>(entradas.size()), MaximoEntradasNomenclatura);

    for (qint64 n = 0; n < total; ++n) {
        if (cancelamento.pedido())
            return false;
        const EntradaNomenclatura &e = entradas[static_cast<size_t>(n)];
        const QString codigo = CodigoDaEntradaNcm(e.codigo);
        // Empty or over-long codes are skipped but still advance the progress.
        if (codigo.isEmpty() || codigo.size() > TamanhoCodigoNcm) {
            if (interacao)
                interacao->progresso(n + 1, total);
            continue;
        }
        const QString descricao = DescricaoDaEntradaNcm(e.descricao);
        int linha = t.localiza(codigo);
        const bool existia = linha >= 0;
        // The earlier description is kept so that an existing code counts as updated only when its
        // composed text differs.
        const QString anterior = existia ? t[linha].descricao : QString();
        if (!existia)
            linha = t.acrescenta(codigo);
        // Every code, whatever its length, first gets its plain description, so a later
        // eight-digit code can use it as ancestor text.
        t[linha].descricao = descricao;
        if (cancelamento.pedido())
            return false;

        // Only full-length codes are composed and counted; shorter codes serve as ancestors until
        // the compaction below removes them.
        if (codigo.size() == TamanhoCodigoNcm) {
            QString d;
            QString propria;
            for (const int tamanho : prefixos) {
                if (cancelamento.pedido())
                    return false;
                const int p = t.localiza(codigo.left(tamanho));
                if (p < 0)
                    continue;
                const QString &dp = t[p].descricao;
                // An ancestor whose text already appears in the composition is skipped, so
                // repeated level texts are not doubled.
                if (d.contains(dp))
                    continue;
                // Shorter prefixes are appended as "text/". The code's own row is used only when
                // its text is shorter than 90% of the chain: with a 100-character chain, own text
                // under 90 characters is kept and longer text is dropped.
                if (tamanho < TamanhoCodigoNcm) {
                    d += dp;
                    d += QLatin1Char('/');
                } else if (dp.trimmed().size() < (d.size() * 9) / 10) {
                    propria = dp;
                }
            }
            // With no ancestor text and no accepted own text, the plain description stays.
            const QString composta = d.trimmed().isEmpty() && propria.isEmpty() ? descricao : textoFinal(d, propria);
            t[linha].descricao = composta;
            if (!existia)
                ++contadores.novos;
            else if (composta != anterior)
                ++contadores.atualizados;
        }
        if (interacao)
            interacao->progresso(n + 1, total);
    }

    if (interacao)
        interacao->status(QStringLiteral("Compactando a tabela aos seus registros essenciais..."));
    // Compaction removes every row whose trimmed code is shorter than eight characters, rows that
    // existed before included, and counts them as discarded; remove_if keeps the rest in their
    // order.
    const auto curto = [](const LinhaNcm &l) { return l.codigo.trimmed().size() < TamanhoCodigoNcm; };
    const auto fim = std::remove_if(tabela.begin(), tabela.end(), curto);
    contadores.descartados += static_cast<qint64>(std::distance(fim, tabela.end()));
    tabela.erase(fim, tabela.end());
    return true;
}

void OrdenaTabelaNcm(LinhasNcm &tabela)
{
    // stable_sort keeps codes that differ only by case in their previous order.
    std::stable_sort(tabela.begin(), tabela.end(), [](const LinhaNcm &a, const LinhaNcm &b) {
        return a.codigo.compare(b.codigo, Qt::CaseInsensitive) < 0;
    });
}

ArquivosAtualizacaoNcm ArquivosAtualizacaoNcm::naPasta(const QString &dirCorrente)
{
    // Native separators become '/' and a trailing slash is ensured, so "C:\App" gives
    // "C:/App/Arquivos_BIN/TabNCM.bin".
    QString base = QDir::fromNativeSeparators(dirCorrente);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    ArquivosAtualizacaoNcm a;
    a.tabelaInstalada = base + QStringLiteral("Arquivos_BIN/TabNCM.bin");
    a.tabelaPublicada = base + QStringLiteral("Arquivos_BIN/TabNcmPublicada.bin");
    a.tabelaAuxiliar = base + QStringLiteral("Arquivos_BIN/TabNcmAuxiliar.bin");
    a.nomenclaturaBaixada = base + QStringLiteral("Tab_NCM_Json_RFB.txt");
    return a;
}

QString ArquivosAtualizacaoNcm::backupEm(const QDateTime &momento) const
{
    const QString pasta = QFileInfo(tabelaInstalada).path();
    // Minute precision only; the caller numbers names that clash.
    return pasta + QStringLiteral("/TabNcmBackup_") + momento.toString(QStringLiteral("yyyyMMdd_HHmm")) +
           QStringLiteral(".bin");
}

namespace {

// A copy of the installed table beside it, named after the moment (a second
// copy in the same minute gets a number); empty when there was nothing to
// copy or the copy failed. A copy, so that the installed table stays in place
// until the new one replaces it in one step: a process killed at any moment
// leaves the old table or the new one, never none.
QString copiaDeSegurancaDaInstalada(const ArquivosAtualizacaoNcm &arquivos, const QDateTime &momento)
{
    if (!QFile::exists(arquivos.tabelaInstalada))
        return QString();
    QString backup = arquivos.backupEm(momento);
    // Two updates in the same minute must not lose the first backup.
    for (int n = 2; QFile::exists(backup); ++n)
        backup = arquivos.backupEm(momento).chopped(4) + QStringLiteral("_%1.bin").arg(n);
    // An empty result makes the later restores do nothing, because copiaSeFaltar refuses an empty
    // source.
    return QFile::copy(arquivos.tabelaInstalada, backup) ? backup : QString();
}

// The downloaded text, read up to one byte past the size allowed.
QByteArray leNomenclaturaBaixada(const QString &caminho)
{
    QFile f(caminho);
    // Reading one byte past the limit lets an oversized file be detected by its size without
    // loading all of it.
    return f.open(QIODevice::ReadOnly) ? f.read(TamanhoMaximoNomenclatura + 1) : QByteArray();
}

// The entries of the downloaded text; false, with the position reached in
// `erro`, for a text too large, unreadable or without entries.
bool leEntradasNomenclatura(const QByteArray &texto, qsizetype tamanhoSemQuebras, Nomenclatura &nomenclatura,
                            ErroNomenclatura &erro)
{
    if (texto.size() > TamanhoMaximoNomenclatura) {
        // An oversized text reports position 0.
        erro.posicao = 0;
        return false;
    }
    if (!LeNomenclaturaJson(texto, nomenclatura, &erro))
        return false;
    if (nomenclatura.entradas.empty()) {
        // Parsed but with no entries: the position reported is the length of the text without line
        // breaks.
        erro.posicao = tamanhoSemQuebras;
        return false;
    }
    return true;
}

// The composed table replaces the installed one when it is not smaller than
// before and something changed; otherwise, or when saving fails, the
// installed table stays (from its copy) and the user is told why.
SituacaoAtualizacaoNcm gravaTabelaComposta(Interacao &interacao, LinhasNcm &tabela, const LinhasNcm &antes,
                                           const ArquivosAtualizacaoNcm &arquivos,
                                           const OperacoesAtualizacaoNcm &op, const ResultadoAtualizacaoNcm &r)
{
    using S = SituacaoAtualizacaoNcm;
    const auto restauraInstalada = [&]() { copiaSeFaltar(r.backup, arquivos.tabelaInstalada); };
    // The composed rows are first written to the auxiliary file whatever the outcome, and the
    // result of that write is not checked.
    if (op.salvaTabela)
        op.salvaTabela(tabela, arquivos.tabelaAuxiliar);
    // Fewer rows than before: the rows are reset to the earlier ones and the installed file is
    // kept.
    if (tabela.size() < antes.size()) {
        interacao.mensagem(kTabelaMenor, QString(), TipoMensagem::Aviso);
        tabela = antes;
        restauraInstalada();
        return S::TabelaMenor;
    }
    // Nothing new or changed: the installed file is kept, while the rows stay as composed and
    // sorted.
    if (r.contadores.novos + r.contadores.atualizados == 0) {
        interacao.mensagem(kSemOcorrencias);
        restauraInstalada();
        return S::SemOcorrencias;
    }
    // Without a save operation this branch is skipped and the run is handled as a failed save.
    if (op.salvaTabela && op.salvaTabela(tabela, arquivos.tabelaInstalada)) {
        interacao.mensagem(QStringLiteral("Atualização da Tabela NCM atualizada com sucesso.\n\nNovos: ") +
                           FormataMilharNcm(r.contadores.novos) + QStringLiteral("\n") +
                           QStringLiteral("Atualizados: ") + FormataMilharNcm(r.contadores.atualizados) +
                           QStringLiteral("\n") + QStringLiteral("Descartados: ") +
                           FormataMilharNcm(r.contadores.descartados) + QStringLiteral("\n") +
                           QStringLiteral("Disponibilizados: ") +
                           FormataMilharNcm(static_cast<qint64>(tabela.size())));
        return S::Concluida;
    }
    // A failed save may have left anything there: the backup goes back, in
    // one step.
    QFile copia(r.backup);
    // The backup's bytes are written back through gravaArquivoSeguro; without a readable backup,
    // copiaSeFaltar acts only when the installed file is gone.
    if (!r.backup.isEmpty() && copia.open(QIODevice::ReadOnly))
        static_cast<void>(gravaArquivoSeguro(arquivos.tabelaInstalada, copia.readAll()));
    else
        restauraInstalada();
    interacao.mensagem(QStringLiteral("Não foi possível gravar a tabela NCM atualizada no arquivo ") +
                           QDir::toNativeSeparators(arquivos.tabelaInstalada) +
                           QStringLiteral("!\n\nO arquivo anterior foi mantido."),
                       QString(), TipoMensagem::Erro);
    return S::GravacaoFalhou;
}

} // namespace

ResultadoAtualizacaoNcm AtualizaTabelaNcm_SISCOMEX(Interacao &interacao, LinhasNcm &tabela,
                                                   const ArquivosAtualizacaoNcm &arquivos,
                                                   const OperacoesAtualizacaoNcm &op, bool perguntarAntes)
{
    TarefaLonga tarefa(interacao);
    using S = SituacaoAtualizacaoNcm;
    ResultadoAtualizacaoNcm r;
    // The injected clock, when set, gives both the backup name and the processing date.
    const auto agora = [&op]() { return op.agora ? op.agora() : QDateTime::currentDateTime(); };

    if (perguntarAntes && !interacao.confirma(kTextoConfirma, kTituloConfirma, Botao::Nao)) {
        r.situacao = S::NaoConfirmada;
        return r;
    }

    // A missing download operation counts as a failed download, and any partial file is removed;
    // no backup exists yet, so the installed file is untouched.
    if (!op.baixaNomenclatura || !op.baixaNomenclatura(arquivos.nomenclaturaBaixada)) {
        QFile::remove(arquivos.nomenclaturaBaixada);
        r.situacao = S::DownloadFalhou;
        return r;
    }

    interacao.status(QStringLiteral("Atualizando tabela NCM..."));
    // The backup is taken before the text is read, and each failing path from here on restores
    // from it.
    r.backup = copiaDeSegurancaDaInstalada(arquivos, agora());
    const auto restauraInstalada = [&]() { copiaSeFaltar(r.backup, arquivos.tabelaInstalada); };

    const QByteArray texto = leNomenclaturaBaixada(arquivos.nomenclaturaBaixada);
    QByteArray semQuebras = texto;
    // Line breaks are removed only to test for emptiness and to report positions; the parser
    // receives the original text.
    semQuebras.replace('\r', QByteArray()).replace('\n', QByteArray());
    if (semQuebras.trimmed().isEmpty()) {
        interacao.mensagem(kArquivoVazio, QString(), TipoMensagem::Aviso);
        QFile::remove(arquivos.nomenclaturaBaixada);
        restauraInstalada();
        interacao.status(QString());
        r.situacao = S::ArquivoVazio;
        return r;
    }

    // The screen is locked while the entries are read and composed.
    if (op.bloqueiaTela)
        op.bloqueiaTela(true, kAvisoBloqueio);
    interacao.status(QStringLiteral("Atualizando tabela NCM a partir do Portal Único - SISCOMEX"));
    // Copy of the rows before composing, used for the size check and to put back a smaller result.
    const LinhasNcm antes = tabela;

    bool cancelado = false;
    Nomenclatura nomenclatura;
    ErroNomenclatura erro;
    bool falhou = !leEntradasNomenclatura(texto, semQuebras.size(), nomenclatura, erro);

    // The entries composed into the table, which is then compacted.
    if (!falhou) {
        try {
            // A false return means the user confirmed cancellation; the rows may already be partly
            // changed.
            cancelado = !ComporTabelaNcm(tabela, nomenclatura.entradas, r.contadores, &interacao);
        } catch (const std::exception &) {
            // The whole text had been read when composing failed.
            falhou = true;
            erro.posicao = semQuebras.size();
        }
    }
    if (falhou)
        interacao.mensagem(QStringLiteral("Ocorreu erro de leitura/gravação - Bytes lidos: ") +
                               QString::number(erro.posicao),
                           QString(), TipoMensagem::Erro);

    // Whatever happened: the downloaded file goes, the screen is unlocked and
    // the processing date is written.
    interacao.progresso(0, 0);
    // These steps run on every outcome after reading, including failure and cancellation.
    QFile::remove(arquivos.nomenclaturaBaixada);
    if (op.bloqueiaTela)
        op.bloqueiaTela(false, QString());
    // Sorting and the processing date happen even when the rows are replaced just below.
    OrdenaTabelaNcm(tabela);
    if (op.gravaDataProcessamento)
        op.gravaDataProcessamento(agora());

    // On cancellation or failure, the rows are reloaded from the published table. The installed
    // file is then restored, and it is loaded only if the published table gave no rows. Both
    // outcomes show the same cancellation message.
    if (cancelado || falhou) {
        tabela.clear();
        if (op.carregaTabela)
            op.carregaTabela(arquivos.tabelaPublicada, tabela);
        restauraInstalada();
        if (tabela.empty() && op.carregaTabela && QFile::exists(arquivos.tabelaInstalada)) {
            tabela.clear();
            op.carregaTabela(arquivos.tabelaInstalada, tabela);
        }
        interacao.mensagem(kCancelado, QString(), TipoMensagem::Aviso);
        r.situacao = cancelado ? S::Cancelada : S::Falhou;
    } else {
        // Saving or restoring is decided by gravaTabelaComposta.
        r.situacao = gravaTabelaComposta(interacao, tabela, antes, arquivos, op, r);
    }
    interacao.status(QStringLiteral("Concluído"));
    return r;
}

} // namespace quorvel

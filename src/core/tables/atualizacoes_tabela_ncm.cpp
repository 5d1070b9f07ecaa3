/*
 * Runs the three update actions of the main window over the in-memory NCM table and its installed
 * binary file. The federal update copies the table's rows into a LinhasNcm, runs
 * AtualizaTabelaNcm_SISCOMEX on that copy and fills the table back unless the update ended before
 * touching anything. The copy update keeps a backup copy of the installed file, downloads into a
 * temporary file, checks that it reads as a table with rows, then replaces the installed file and
 * reloads the table. The XML update parses the list with LeListaNcmXml, inserts only codes not yet
 * present and saves the whole table. tornaCamposGravaveis comes before a change of the table and
 * restauraIndice after it, so each path leaves the code index current and the cursor on the first
 * row.
 */
#include "tables/atualizacoes_tabela_ncm.h"

#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"
#include "util/gravacao_segura.h"
#include "util/mensagens_sistema.h"
#include "util/profundidade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <QXmlStreamReader>

namespace quorvel {

namespace {

// Index made current again by restauraIndice, only when the table has it.
const QString kIndiceNcm = QStringLiteral("cdsTabelaNCMIndex1");
// 64 << 20 is 67,108,864 bytes (64 MiB); AtualizaTabelaNCM reads one byte more than this, so an
// oversized file still exceeds the limit and LeListaNcmXml refuses it.
constexpr qint64 kTamanhoMaximoXml = qint64(64) << 20;

// Clears the read-only flag of every field so that the fill or insertion that follows can write
// into them.
void tornaCamposGravaveis(Tabela &t)
{
    for (const QString &nome : t.nomesCampos())
        t.defineSomenteLeitura(nome, false);
}

// Without the index only the cursor moves; the first row is then the first in whatever order is
// current.
void restauraIndice(Tabela &t)
{
    if (t.existeIndice(kIndiceNcm))
        t.defineIndiceAtual(kIndiceNcm);
    t.primeiro();
}

// Replaces `destino` with the contents of `origem` in one step (through a
// temporary file beside `destino`).
bool substituiPorCopia(const QString &origem, const QString &destino)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly))
        return false;
    return gravaArquivoSeguro(destino, [&entrada](QIODevice &saida, QString &) {
        // A 64 KiB block on the stack; the whole source is streamed through it, so file size does
        // not change memory use.
        char bloco[64 * 1024];
        for (;;) {
            // read gives -1 on error and 0 at the end of the source; a read error or a short write
            // makes the writer return false, and the function returns the `.ok` of
            // gravaArquivoSeguro's result.
            const qint64 n = entrada.read(bloco, sizeof bloco);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (saida.write(bloco, n) != n)
                return false;
        }
    }).ok;
}

} // namespace

// The timed name is tried first, then a numbered suffix until a free name is found; chopped(4)
// drops ".bin", so a taken TabNcmBackup_yyyymmdd_hhmm.bin gives TabNcmBackup_yyyymmdd_hhmm_2.bin,
// then _3.
QString NomeBackupTabelaNcm(const Pastas &pastas, const QDateTime &momento)
{
    const ArquivosAtualizacaoNcm a = ArquivosAtualizacaoNcm::naPasta(pastas.DirCorrente());
    const QString base = a.backupEm(momento);
    QString nome = base;
    for (int n = 2; QFileInfo::exists(nome); ++n)
        nome = base.chopped(4) + QStringLiteral("_%1.bin").arg(n);
    return nome;
}

// ---- Federal update ----------------------------------------------------------

OperacoesAtualizacaoNcm OperacoesAtualizacaoNcmReais(ConfigIni &config, const FuncaoDownload &download,
                                                    const QString &urlNomenclatura,
                                                    std::function<void(bool, const QString &)> bloqueiaTela)
{
    OperacoesAtualizacaoNcm op;
    // The download function and URL are captured by value, while `config` is captured by reference
    // below, so `config` must outlive the returned operations.
    op.baixaNomenclatura = [download, urlNomenclatura](const QString &destino) {
        // An empty download function or an empty URL counts as a failed download without any call.
        return download && !urlNomenclatura.isEmpty() && download(urlNomenclatura, destino);
    };
    op.salvaTabela = [](const LinhasNcm &linhas, const QString &caminho) {
        // The parent folder is created first so the write does not fail on a missing Arquivos_BIN.
        QDir().mkpath(QFileInfo(caminho).path());
        return GravaArquivoTabelaNcm(linhas, caminho).ok;
    };
    op.carregaTabela = [](const QString &caminho, LinhasNcm &linhas) {
        return LeArquivoTabelaNcm(caminho, linhas).ok;
    };
    op.gravaDataProcessamento = [&config](const QDateTime &momento) { config.gravaDataProcessamento(momento); };
    op.bloqueiaTela = std::move(bloqueiaTela);
    return op;
}

ResultadoAtualizacaoNcm AtualizaTabelaNcmFederal(Interacao &interacao, Tabela &tabela, const Pastas &pastas,
                                                 const OperacoesAtualizacaoNcm &operacoes, bool perguntarAntes)
{
    // The filter is dropped before the rows are taken from the table.
    tabela.removeFiltro();
    LinhasNcm linhas = LinhasDaTabelaNcm(tabela);
    tornaCamposGravaveis(tabela);
    QDir().mkpath(pastas.DirBIN());
    // The update works on `linhas`; the Tabela itself is only refilled below.
    const ResultadoAtualizacaoNcm r = AtualizaTabelaNcm_SISCOMEX(
        interacao, linhas, ArquivosAtualizacaoNcm::naPasta(pastas.DirCorrente()), operacoes, perguntarAntes);
    // Only the three outcomes that end before the rows change leave the Tabela as it was; every
    // other outcome, including Cancelada, Falhou and TabelaMenor, refills it from `linhas`, which
    // the update may have reloaded from a file.
    if (r.situacao != SituacaoAtualizacaoNcm::NaoConfirmada &&
        r.situacao != SituacaoAtualizacaoNcm::DownloadFalhou && r.situacao != SituacaoAtualizacaoNcm::ArquivoVazio)
        PreencheTabelaNcm(tabela, linhas);
    restauraIndice(tabela);
    return r;
}

// ---- Copy update ---------------------------------------------------------------

ResultadoCopiaNcm AtualizaTabelaNcmPorCopia(Interacao &interacao, Tabela &tabela, const Pastas &pastas,
                                            const FuncaoDownload &download, const QString &url,
                                            const QDateTime &agora)
{
    ResultadoCopiaNcm r;
    // The question defaults to No; a refusal returns with nothing touched.
    r.confirmada = interacao.confirma(
        QStringLiteral("Esta atualização se faz mediante uma cópia da última tabela de NCM disponibilizada para "
                       "uso deste aplicativo.\n\nEste procedimento pode ser útil para restaurar o padrão mínimo de "
                       "informações até novas atualizações eventualmente necessárias.\n\nDeseja prosseguir com a "
                       "cópia da última atualização disponibilizada?"),
        QStringLiteral("Atualização por cópia direta da tabela de NCM"), Botao::Nao);
    if (!r.confirmada)
        return r;

    const QString instalada = CaminhoTabelaNcmInstalada(pastas);
    QDir().mkpath(pastas.DirBIN());
    bool ok = true;
    const bool existia = QFileInfo::exists(instalada);
    // The backup is a copy: the installed table stays in place until the
    // downloaded one, checked, replaces it in one step.
    if (existia) {
        r.backup = NomeBackupTabelaNcm(pastas, agora);
        // A failed copy sets `ok` to false, which skips every later step, and the backup name is
        // cleared so the failure branch does not remove a file this call did not make.
        ok = QFile::copy(instalada, r.backup);
        if (!ok)
            r.backup.clear();
    }
    // The download goes to a file of its own beside the table.
    QTemporaryFile baixada(pastas.DirBIN() + QStringLiteral("/TabNcmCopia_XXXXXX.bin"));
    if (ok)
        ok = baixada.open();
    if (ok) {
        // Closed so the download can write the file by its name; the QTemporaryFile still owns it.
        baixada.close();
        ok = download && !url.isEmpty() && download(url, baixada.fileName());
    }
    LinhasNcm linhas;
    // A file that reads as a table but holds no rows is treated as a failed download too.
    if (ok)
        ok = LeArquivoTabelaNcm(baixada.fileName(), linhas).ok && !linhas.empty();
    // The installed file is replaced only after the downloaded one has been read and checked.
    if (ok)
        ok = substituiPorCopia(baixada.fileName(), instalada);
    if (ok) {
        tabela.removeFiltro();
        tornaCamposGravaveis(tabela);
        PreencheTabelaNcm(tabela, linhas);
        restauraIndice(tabela);
        interacao.mensagem(QStringLiteral(
            "Download concluído!\n\nTabela atualizada a partir da última versão disponibilizada para uso deste "
            "aplicativo.\n\nSe persistir mensagens de NCM faltosas, gentileza comunicar e enviar ao suporte a lista "
            "correspondente para fins de complementação dessa tabela em caráter prioritário.\n\nClique OK para "
            "acessar a atualização."));
        r.concluida = true;
        return r;
    }

    // The backup is removed only while the installed file still exists; when it is gone, the else
    // branch runs and `r.backup` keeps the copy's name.
    if (!r.backup.isEmpty() && QFileInfo::exists(instalada)) {
        // The installed table was never touched; the copy made for this
        // update goes.
        QFile::remove(r.backup);
        // The table mirrors the installed file again.
        LinhasNcm anteriores;
        // When the installed file cannot be read, the table keeps its current rows.
        if (LeArquivoTabelaNcm(instalada, anteriores)) {
            tabela.removeFiltro();
            PreencheTabelaNcm(tabela, anteriores);
            restauraIndice(tabela);
        }
        interacao.mensagem(
            QStringLiteral("Ocorreu um erro ao tentar atualizar a tabela de NCM!\n\nO arquivo de backup foi restaurado "
                           "podendo ser reutilizado.\n\nExecute normalmente as importações e certifique se mensagens "
                           "alusivas a \"NCM não cadastradas\" aparecem no relatório de inconsistências, quando for o "
                           "caso.\n\nEm caso negativo não há necessidade de atualização da tabela neste momento."),
            QString(), TipoMensagem::Erro);
        // Cleared so the caller does not report a backup that was just removed.
        r.backup.clear();
    } else {
        // No backup: either there was no installed table (and none is
        // made of a bad download) or it could not be copied and was never
        // touched.
        interacao.mensagem(QStringLiteral("Ocorreu um erro ao tentar atualizar a tabela de NCM!"), QString(),
                           TipoMensagem::Erro);
    }
    return r;
}

// ---- XML update ------------------------------------------------------------------

ResultadoOperacao LeListaNcmXml(const QByteArray &dados, std::vector<EntradaListaNcmXml> &saida)
{
    // `saida` is emptied at the start and on every failure, so a caller never sees a partial list.
    saida.clear();
    // The reader must exist before `falha` is defined because `falha` reports its line and column.
    QXmlStreamReader x(dados);  // reads nothing before the size is checked
    // The reason, with the place where reading stopped.
    const auto falha = [&](const QString &motivo) {
        saida.clear();
        return ResultadoOperacao::falha(
            motivo + QStringLiteral(" (linha %1, coluna %2)").arg(x.lineNumber()).arg(x.columnNumber()));
    };
    // The size is checked before any token is read.
    if (dados.size() > kTamanhoMaximoXml) {
        saida.clear();
        return ResultadoOperacao::falha(QStringLiteral("arquivo grande demais (mais de %1 bytes)").arg(kTamanhoMaximoXml));
    }

    // Open elements are counted: 1 is the document element, 2 an entry, 3 a field of the entry;
    // deeper elements are counted but ignored.
    int profundidade = 0;
    EntradaListaNcmXml atual;
    bool raizVista = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType t = x.readNext();
        switch (t) {
        // A DOCTYPE ends the read, and so does any entity reference token the reader reports
        // instead of resolving.
        case QXmlStreamReader::DTD:
            return falha(QStringLiteral("declaração DOCTYPE não é aceita"));
        case QXmlStreamReader::EntityReference:
            return falha(QStringLiteral("referência a entidade não é aceita: ") + x.name().toString());
        case QXmlStreamReader::StartElement:
            if (++profundidade > ProfundidadeMaximaDocumento)
                return falha(MensagemProfundidadeExcedida() + QStringLiteral(" (linha %1, coluna %2)")
                                                                 .arg(x.lineNumber())
                                                                 .arg(x.columnNumber()));
            if (profundidade == 1) {
                // A second top-level element is refused here as well.
                if (raizVista)
                    return falha(QStringLiteral("mais de um elemento raiz"));
                raizVista = true;
            } else if (profundidade == 2) {
                // Each entry starts empty, so fields never carry over from the previous entry.
                atual = EntradaListaNcmXml();
            } else if (profundidade == 3) {
                const QString nome = x.name().toString();
                if (nome == QLatin1String("codigo") || nome == QLatin1String("descricao")) {
                    // When reading the text fails, the switch is left; the reader then reports
                    // atEnd and the error is mapped after the loop.
                    const QString texto = LeTextoElementoXml(x, profundidade);
                    if (x.hasError())
                        break;
                    --profundidade;  // readElementText consumed the end element
                    if (nome == QLatin1String("codigo")) {
                        // Only the first `codigo` is kept, even when empty; a `descricao` is kept
                        // while the stored one is still empty, so an empty first `descricao` lets
                        // a later one fill it.
                        if (!atual.temCodigo) {
                            atual.codigo = texto.trimmed();
                            atual.temCodigo = true;
                        }
                    } else if (atual.descricao.isEmpty()) {
                        atual.descricao = texto;
                    }
                }
            }
            break;
        case QXmlStreamReader::EndElement:
            // An entry is appended when it closes, even without a `codigo`; AtualizaTabelaNCM
            // skips those.
            if (profundidade == 2)
                saida.push_back(atual);
            --profundidade;
            break;
        default:
            break;
        }
    }
    // Errors become user messages; for example, empty `dados` ends prematurely with no root seen
    // and reads as "documento vazio".
    if (x.hasError()) {
        switch (x.error()) {
        case QXmlStreamReader::PrematureEndOfDocumentError:
            return falha(raizVista ? QStringLiteral("o documento termina antes do fim")
                                   : QStringLiteral("documento vazio"));
        case QXmlStreamReader::NotWellFormedError:
            return falha(QStringLiteral("o XML está mal formado"));
        default:
            return falha(QStringLiteral("o XML não pôde ser lido"));
        }
    }
    // Also covers input that ends without error but contains no element.
    if (!raizVista)
        return falha(QStringLiteral("documento vazio"));
    return ResultadoOperacao::sucesso();
}

ResultadoXmlNcm AtualizaTabelaNCM(Interacao &interacao, Tabela &tabela, const Pastas &pastas, ConfigIni &config,
                                  bool conectado, const FuncaoDownload &download, const QString &url,
                                  const QDate &hoje)
{
    ResultadoXmlNcm r;
    const QString titulo = QStringLiteral("Tabela NCM");
    // When DataTabNCM is before today the plain question is asked; on today or a later date the
    // user is warned, with the current row count, that an update already ran.
    if (config.DataTabNCM() < hoje)
        r.confirmada = interacao.confirma(QStringLiteral("Confirma atualização da Tabela de Códigos NCM?"), titulo,
                                          Botao::Nao);
    else
        r.confirmada = interacao.confirma(
            QStringLiteral("Já foi feita uma atualização nesta data de hoje (") +
                hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(")") + QStringLiteral("\n\n") +
                QStringLiteral("Quantidade atual de registros: ") + FormataMilharNcm(tabela.quantidadeTotal()) +
                QStringLiteral("\n\n") + QStringLiteral("Deseja acontinuar mesmo assim?"),
            titulo, Botao::Nao);
    if (!r.confirmada)
        return r;

    // Fields become writable even when the connection check below ends the action.
    tornaCamposGravaveis(tabela);
    if (!conectado) {
        interacao.mensagem(QStringLiteral("Sem conexão com internet no momento!\nNão foi possível atualização de tabelas"));
        return r;
    }

    interacao.status(QStringLiteral("Atualizando Tabela_NCM. Etapa 1/2..."));
    const QString arquivoXml = pastas.arquivo(QStringLiteral("Tabela_NCM.xml"));
    // The old file is removed first; a failed download (its result is ignored) then leaves no
    // file, `dados` stays empty and the list is reported as "documento vazio".
    QFile::remove(arquivoXml);
    if (download && !url.isEmpty())
        download(url, arquivoXml);
    QByteArray dados;
    {
        QFile f(arquivoXml);
        if (f.open(QIODevice::ReadOnly))
            dados = f.read(kTamanhoMaximoXml + 1);
    }
    std::vector<EntradaListaNcmXml> entradas;
    const ResultadoOperacao lida = LeListaNcmXml(dados, entradas);
    if (!lida) {
        // The error is named between the file and the request to correct it.
        interacao.mensagem(QStringLiteral("Há um erro na estrutura do arquivo ") +
                               QDir::toNativeSeparators(pastas.DirCorrente()) + QStringLiteral("Tabela_NCM.xml\n\n") +
                               QStringLiteral("Erro: ") + lida.erro + QStringLiteral("\n\n") +
                               QStringLiteral("Tente novamente após a correção do erro indicado"),
                           QString(), TipoMensagem::Erro);
        interacao.status(QStringLiteral("Concluído"));
        return r;
    }

    interacao.status(QStringLiteral("Atualizando Tabela_NCM. Etapa 2/2..."));
    tabela.removeFiltro();
    // Codes are upper-cased as keys so that codes differing only in letter case count as the same
    // code; new codes join the set, so a code repeated in the list is inserted once, with its
    // first description.
    QSet<QString> codigos;
    {
        const LinhasNcm atuais = LinhasDaTabelaNcm(tabela);
        codigos.reserve(static_cast<int>(atuais.size() + entradas.size()));
        for (const LinhaNcm &l : atuais)
            codigos.insert(l.codigo.toUpper());
    }
    LinhasNcm novas;
    const qint64 total = static_cast<qint64>(entradas.size());
    for (qint64 i = 0; i < total; ++i) {
        const EntradaListaNcmXml &e = entradas[static_cast<size_t>(i)];
        // Progress runs from 1 to `total` and is reset with (0, 0) after the loop.
        interacao.progresso(i + 1, total);
        if (!e.temCodigo || e.codigo.isEmpty() || e.codigo.size() > TamanhoCodigoNcm)
            continue;
        const QString chave = e.codigo.toUpper();
        if (codigos.contains(chave))
            continue;
        codigos.insert(chave);
        // The code is stored as written in the list, not upper-cased; the other two fields stay
        // empty.
        novas.push_back({e.codigo, e.descricao, QString(), QString()});
    }
    interacao.progresso(0, 0);
    if (!novas.empty()) {
        // A missing DS_NCM field gives -1, and then only the code is written.
        const int iCodigo = tabela.indiceCampo(QStringLiteral("CD_NCM"));
        const int iDescricao = tabela.indiceCampo(QStringLiteral("DS_NCM"));
        Tabela::Carga carga(tabela, static_cast<int>(novas.size()));
        for (const LinhaNcm &l : novas) {
            carga.novaLinha();
            carga.defineTexto(iCodigo, l.codigo);
            if (iDescricao >= 0)
                carga.defineTexto(iDescricao, l.descricao);
        }
    }
    r.inseridos = static_cast<int>(novas.size());

    // The date is written before the save, so a failed save still records today as DataTabNCM.
    config.gravaDataTabNCM(hoje);
    QDir().mkpath(pastas.DirBIN());
    // The whole table is written, not only the inserted rows.
    const ResultadoOperacao gravada = GravaArquivoTabelaNcm(LinhasDaTabelaNcm(tabela), CaminhoTabelaNcmInstalada(pastas));
    if (gravada) {
        r.concluida = true;
    } else {
        interacao.mensagem(gravada.erro, QString(), TipoMensagem::Erro);
    }
    restauraIndice(tabela);
    interacao.status(QStringLiteral("Concluído"));
    return r;
}

} // namespace quorvel

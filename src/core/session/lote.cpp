/*
 * Runs one workflow over many companies. ExecutaLote prepares a main session once (register rows,
 * reference tables, NCM index) and builds one EmpresaLote per chosen ID. Worker threads each claim
 * the next index, work that company in a fresh Sessao through processaProtegido and
 * processaEmpresa, and store the finished row back. The calling thread hands rows to aoConcluir
 * strictly in index order. For sending, the sessions only locate each media file; enviaMidias then
 * marks them on the main session's media table, transmits them in one call and reads each protocol
 * back. The threads share the rows, the `concluida` flags and the `proxima` counter, all under one
 * mutex, plus the main session's NCM lookup, which they only read.
 */
#include "stock/adaptadores_tabela.h" // first: see there

#include "session/lote.h"

#include "session/ligacoes.h"
#include "session/sessao.h"
#include "media/catalogo_midias.h"
#include "registry/lista_empresas.h"
#include "tables/tabela_fem.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quorvel {

namespace {

using Situacao = SituacaoEmpresaLote;

// A company's own Interacao: questions answered as the command line
// answers them, everything recorded for its row.
class InteracaoEmpresa : public InteracaoRoteirizada
{
public:
    // The batch's `sim` choice is handed to respondeSim, so every question in this company's
    // workflow gets the same kind of answer without a user.
    explicit InteracaoEmpresa(bool sim) { respondeSim(sim); }

    // The texts of the messages shown from event `desde` on.
    QStringList mensagensDesde(int desde) const
    {
        // Only Mensagem events count; questions are skipped. A `desde` at or past the end gives an
        // empty list, so a workflow that showed nothing after the selection records no errors.
        QStringList r;
        const QList<EventoInteracao> &e = eventos();
        for (int i = desde; i < e.size(); ++i)
            if (e.at(i).tipo == EventoInteracao::Mensagem)
                r << e.at(i).texto;
        return r;
    }

    // Messages and questions with their answers, as the command line echoes them.
    QStringList relato() const
    {
        QStringList r;
        // Each question is followed by its answer's button text in brackets, so the row shows what
        // was chosen on the user's behalf.
        for (const EventoInteracao &e : eventos()) {
            if (e.tipo == EventoInteracao::Mensagem)
                r << e.texto;
            else if (e.tipo == EventoInteracao::Pergunta)
                r << e.texto + QStringLiteral(" [") + textoBotao(e.resposta) + QLatin1Char(']');
        }
        return r;
    }
};

// A message or report line on one line: blanks and line breaks collapsed,
// the report's leading "- " dropped.
QString umaLinha(const QString &texto)
{
    // Simplifying runs first, so a text such as "  - Item 12\n sem NCM " becomes "Item 12 sem
    // NCM": leading blanks cannot hide the dash.
    QString t = texto.simplified();
    if (t.startsWith(QLatin1String("- ")))
        t.remove(0, 2);
    return t;
}

void defineErros(EmpresaLote &e, const QStringList &erros)
{
    // `erros` is the number of lines. An empty list sets 0 and clears `primeiroErro`.
    e.erros = int(erros.size());
    e.primeiroErro = erros.isEmpty() ? QString() : umaLinha(erros.first());
}

void falhou(EmpresaLote &e, Situacao situacao, const QString &motivo)
{
    e.situacao = situacao;
    // Errors already recorded are kept. Only a row with none gets the motive as its single error,
    // so `erros` becomes 1 and `primeiroErro` is the motive.
    if (e.erros == 0)
        defineErros(e, {motivo});
}

// Selects the company in a new session and runs the workflow (validation or
// generation; for sending, only finds its media file).
void processaEmpresa(const Pastas &pastas, AcaoLote acao, bool sim, const ConsultaNcm *ncm, EmpresaLote &e)
{
    InteracaoEmpresa ui(sim);
    // Relato's destructor runs on every return, and during unwinding when an exception leaves. The
    // interaction report is then placed ahead of whatever the workflow appended to `mensagens`,
    // such as the NCM notices.
    struct Relato
    {
        EmpresaLote &e;
        InteracaoEmpresa &ui;
        ~Relato() { e.mensagens = ui.relato() + e.mensagens; }
    } relato{e, ui};

    Sessao s(pastas, ui);
    // A start-up failure ends the row as NaoRealizada before any table or company is touched.
    if (!IniciaSessao(s)) {
        falhou(e, Situacao::NaoRealizada,
               QStringLiteral("a pasta de dados não pôde ser preparada: ") + QDir::toNativeSeparators(pastas.DirCorrente()));
        return;
    }
    // Sending only looks up the media file, so it loads no reference tables.
    if (acao != AcaoLote::Enviar) {
        // The reference tables as at start: the NCM table is the batch's,
        // loaded once; the FEM table is the session's own. Their messages
        // were given once, before the batch.
        s.consultaNcmCompartilhada = ncm;
        CarregaTabelaFEMInicial(s.dm, s.pastas);
    }
    // Cleared after start-up and table loading, before the selection, whose messages are read from
    // event 0 below.
    ui.limpa();

    ResultadoSelecaoEmpresa selecao;
    // When the selection fails, its messages become the errors. The motive is used only when there
    // were none, and `localizada` tells an ID missing from the list apart from a company that was
    // found but refused.
    if (!SelecionaEmpresaPorId(s, e.id, &selecao)) {
        defineErros(e, ui.mensagensDesde(0));
        falhou(e, Situacao::Invalida,
               selecao.localizada ? QStringLiteral("a empresa não pôde ser selecionada")
                                  : QStringLiteral("empresa não encontrada na lista de empresas: ")
                                        + QString::number(e.id));
        return;
    }
    e.itens = s.dm.cdsDadosEstoque.quantidadeTotal();
    // The event count at this point lets Recusada below keep only the messages the generation
    // itself showed.
    const int depoisDaSelecao = int(ui.eventos().size());

    switch (acao) {
    case AcaoLote::Validar: {
        const ResultadoValidacaoEstoque r = ValidaEstoqueDaSessao(s);
        // The first two lines of the report are skipped as its heading, so only error lines are
        // counted.
        QStringList erros = s.slErros.mid(2);
        // The company's own data count too: generation would refuse them.
        if (!selecao.mensagemValidacao.isEmpty())
            erros.prepend(selecao.mensagemValidacao);
        defineErros(e, erros);
        e.mensagens << s.slErrosDescNCM;
        if (r.cancelado)
            falhou(e, Situacao::NaoRealizada, QStringLiteral("validação interrompida"));
        else
            e.situacao = erros.isEmpty() ? Situacao::Concluida : Situacao::Invalida;
        return;
    }
    case AcaoLote::Gerar: {
        // The batch always generates with movement, whatever the session held.
        DefineGerarSemMovimento(s, false);
        const ResultadoGeracao r = GeraEnvioDaSessao(s);
        e.mensagens << s.slErrosDescNCM;
        switch (r.desfecho) {
        case DesfechoGeracao::Gravada:
            e.situacao = Situacao::Concluida;
            // Only the file name is kept. enviaMidias later finds the row by this name in
            // NM_ARQUIVO.
            e.midia = QFileInfo(s.ParametrosEstoque.ArquivoEstoque_Zib).fileName();
            return;
        case DesfechoGeracao::ComInconsistencias:
            // The report's two heading lines are skipped, as for validation.
            defineErros(e, r.slErros.mid(2));
            falhou(e, Situacao::Invalida, QStringLiteral("itens com inconsistências"));
            return;
        case DesfechoGeracao::Recusada:
            defineErros(e, ui.mensagensDesde(depoisDaSelecao));
            falhou(e, Situacao::Invalida, QStringLiteral("geração recusada"));
            return;
        case DesfechoGeracao::NaoConfirmada:
        case DesfechoGeracao::SubstituicaoRecusada:
            falhou(e, Situacao::NaoRealizada, QStringLiteral("geração não confirmada (use --sim para confirmar)"));
            return;
        case DesfechoGeracao::Cancelada:
            falhou(e, Situacao::NaoRealizada, QStringLiteral("geração interrompida"));
            return;
        case DesfechoGeracao::Falhou:
            // The generation's own error, when it gave one, becomes the row's only error, and
            // falhou then keeps it over the generic motive.
            if (!r.mensagemErro.isEmpty())
                defineErros(e, {r.mensagemErro});
            falhou(e, Situacao::NaoRealizada, QStringLiteral("a declaração não foi gravada"));
            return;
        }
        // Reached only for a value no case names. The row then keeps its initial NaoRealizada.
        return;
    }
    case AcaoLote::Enviar: {
        const QString zib = s.ParametrosEstoque.ArquivoEstoque_Zib;
        if (!QFileInfo(zib).isFile()) {
            falhou(e, Situacao::NaoRealizada,
                   QStringLiteral("mídia não encontrada na pasta Arquivos_ZIB: ") + QFileInfo(zib).fileName());
            return;
        }
        e.midia = QFileInfo(zib).fileName();
        // Provisional: enviaMidias skips rows that are not Concluida and decides the final state
        // for the others.
        e.situacao = Situacao::Concluida; // until the transmitter says otherwise
        return;
    }
    }
}

// bad_alloc is caught before std::exception, from which it derives, so a failed allocation gets
// its own motive. Because of the unwinding, the row still holds the messages recorded up to the
// throw.
void processaProtegido(const Pastas &pastas, AcaoLote acao, bool sim, const ConsultaNcm *ncm, EmpresaLote &e)
{
    // Whatever happens to one company, the batch goes on with the next.
    try {
        processaEmpresa(pastas, acao, sim, ncm, e);
    } catch (const std::bad_alloc &) {
        falhou(e, Situacao::NaoRealizada, QStringLiteral("memória insuficiente"));
    } catch (const std::exception &x) {
        falhou(e, Situacao::NaoRealizada, QStringLiteral("erro: ") + QString::fromLocal8Bit(x.what()));
    }
}

// Sending: the media files found by the sessions are marked on the media
// table and handed to the transmitter in one call; every row is then read
// back.
void enviaMidias(Sessao &s, const OpcoesLote &opcoes, QList<EmpresaLote> &empresas, Interacao &interacao)
{
    Tabela &t = s.dm.cdsArquivosTransmissiveis;
    // Runs over the media table before any row is looked up by name.
    DescompactaArquivosZib(t, s.catalogoMidias, s.pastas, interacao);
    const QString campoNome = QStringLiteral("NM_ARQUIVO");
    // A case-insensitive search on the file name that also makes the found row current. The
    // t.texto reads that follow depend on it. Not found, or a failed move, gives false.
    const auto localiza = [&t, &campoNome](const QString &nome) {
        const int linha = t.procura({campoNome}, {nome}, OpcaoLocalizacao::SemCaixa);
        return linha >= 0 && t.vaiParaLinha(linha);
    };
    // A protocol is read only when FL_TRANSMITIDO equals TransmitidoSim. Otherwise it is cleared,
    // so a stale number never shows.
    const auto leProtocolo = [&t](EmpresaLote &e) {
        e.enviada = t.texto(QStringLiteral("FL_TRANSMITIDO")) == TransmitidoSim;
        e.protocolo = e.enviada ? t.texto(QStringLiteral("NR_PROTOCOLO")) : QString();
    };

    QList<int> marcadas;
    for (int i = 0; i < empresas.size(); ++i) {
        EmpresaLote &e = empresas[i];
        // Rows whose session failed, or that have no media, take no part in the sending.
        if (e.midia.isEmpty() || e.situacao != Situacao::Concluida)
            continue;
        if (!localiza(e.midia)) {
            falhou(e, Situacao::NaoRealizada,
                   QStringLiteral("mídia deixada fora do envio (não pôde ser lida): ") + e.midia);
            continue;
        }
        // An earlier transmission leaves the row Concluida and out of `marcadas`, so the
        // transmitter is not asked to send it again.
        if (!t.nulo(QStringLiteral("DT_PROTOCOLO"))) {
            // Transmitted before: nothing to send, its protocol is shown.
            leProtocolo(e);
            e.mensagens << QStringLiteral("Arquivo já transmitido em ") + t.texto(QStringLiteral("DT_PROTOCOLO"))
                               + QLatin1Char('-') + t.texto(QStringLiteral("HR_PROTOCOLO"));
            continue;
        }
        if (t.texto(QStringLiteral("FL_ENVIAR")) != QLatin1String("S")) {
            InteracaoEmpresa ui(opcoes.sim);
            MarcaLinhaParaEnvio(t, t.linhaAtual(), true, s.documento, ui);
            e.mensagens << ui.relato();
            // The row is found again before FL_ENVIAR is read, so the check reads this media's row
            // whatever row the marking left current.
            if (!localiza(e.midia) || t.texto(QStringLiteral("FL_ENVIAR")) != QLatin1String("S")) {
                defineErros(e, ui.mensagensDesde(0));
                falhou(e, Situacao::Invalida, QStringLiteral("a mídia não pôde ser marcada para envio"));
                continue;
            }
        }
        marcadas << i;
    }
    // With nothing marked, the transmitter is never called and the rows stay as decided above.
    if (marcadas.isEmpty())
        return;

    const ResultadoEnvio r = EnviaMidiasSelecionadas(t, s.catalogoMidias, s.pastas, interacao, OpcoesEnvioDaSessao(s));
    QString naoFeito;
    // The first reason that applies wins: a refused folder, then a missing confirmation, then a
    // transmitter that neither started nor recovered anything.
    if (r.pastaRecusada)
        naoFeito = QStringLiteral("a pasta de dados foi recusada para o envio");
    else if (!r.confirmado)
        naoFeito = QStringLiteral("envio não confirmado (use --sim para confirmar)");
    else if (!r.transmissorIniciado && r.recuperados.isEmpty())
        naoFeito = QStringLiteral("o transmissor não foi executado");
    for (const int i : marcadas) {
        EmpresaLote &e = empresas[i];
        if (!localiza(e.midia)) {
            falhou(e, Situacao::NaoRealizada, QStringLiteral("mídia não encontrada após o envio: ") + e.midia);
            continue;
        }
        leProtocolo(e);
        // A transmitted row keeps Concluida. The others are NaoRealizada when the sending as a
        // whole did not happen, and Invalida when the transmitter ran but left this media
        // untransmitted.
        if (e.enviada)
            continue;
        if (!naoFeito.isEmpty())
            falhou(e, Situacao::NaoRealizada, naoFeito);
        else
            falhou(e, Situacao::Invalida, QStringLiteral("a mídia não foi transmitida pelo transmissor"));
    }
}

} // namespace

QString TextoSituacaoLote(AcaoLote acao, SituacaoEmpresaLote situacao)
{
    switch (acao) {
    case AcaoLote::Validar:
        return situacao == Situacao::Concluida ? QStringLiteral("válida")
               : situacao == Situacao::Invalida ? QStringLiteral("inválida")
                                                : QStringLiteral("não validada");
    case AcaoLote::Gerar:
        return situacao == Situacao::Concluida ? QStringLiteral("mídia gerada")
               : situacao == Situacao::Invalida ? QStringLiteral("inválida")
                                                : QStringLiteral("não gerada");
    case AcaoLote::Enviar:
        return situacao == Situacao::Concluida ? QStringLiteral("transmitida")
               : situacao == Situacao::Invalida ? QStringLiteral("não transmitida")
                                                : QStringLiteral("não enviada");
    }
    // Reached only for an action value no case names.
    return QString();
}

TotaisLote TotalizaLote(const QList<EmpresaLote> &empresas)
{
    TotaisLote t;
    for (const EmpresaLote &e : empresas) {
        ++t.empresas;
        // Each bool adds 0 or 1, so the three situation counts always sum to `empresas`.
        t.concluidas += e.situacao == Situacao::Concluida;
        t.invalidas += e.situacao == Situacao::Invalida;
        t.naoRealizadas += e.situacao == Situacao::NaoRealizada;
        t.itens += e.itens;
        t.erros += e.erros;
        t.midias += !e.midia.isEmpty();
        t.enviadas += e.enviada;
    }
    return t;
}

int ResultadoLote::codigoSaida() const
{
    // A data folder that could not be prepared counts as work not done.
    if (!iniciado)
        return 3;
    const TotaisLote t = TotalizaLote(empresas);
    // NaoRealizada outranks Invalida. Five rows with one invalid and one not done give 3; with
    // only the invalid one, 1.
    return t.naoRealizadas > 0 ? 3 : t.invalidas > 0 ? 1 : 0;
}

QList<int> IdsDaListaDeEmpresas(Sessao &s)
{
    QList<int> ids;
    // Lines that yield no positive ID are dropped. Sorting and then `unique` leave each ID once,
    // ascending.
    for (const QString &linha : GeraListaEmpresas(s).lista.linhas)
        if (const int id = IdDaLinhaListaEmpresas(linha); id > 0)
            ids << id;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

ResultadoLote ExecutaLote(const Pastas &pastas, const OpcoesLote &opcoes, Interacao &interacao)
{
    ResultadoLote resultado;
    // The batch's own session: the register for the rows, the reference
    // tables prepared once (a missing TabNCM.bin is built here, before any
    // company session looks for it), and the media page for sending.
    Sessao principal(pastas, interacao);
    // `iniciado` stays false and no rows are built, so codigoSaida gives 3.
    if (!IniciaSessao(principal))
        return resultado;
    resultado.iniciado = true;
    if (opcoes.acao != AcaoLote::Enviar) {
        // No download here, and the load messages go to the batch's Interacao as warnings, once,
        // not to each company.
        const ResultadoCargaTabelas tabelas = CarregaTabelas(principal, false);
        for (const QString &erro : tabelas.ncm.erros)
            interacao.mensagem(erro, QString(), TipoMensagem::Aviso);
        if (!tabelas.erroFem.isEmpty())
            interacao.mensagem(tabelas.erroFem, QString(), TipoMensagem::Aviso);
        // The lookup index is built now, on this thread: from here on the
        // company sessions only read it, and nothing changes the table.
        principal.indiceNcm.indice();
    }

    // Explicit IDs are used as given: their order and any repeats are kept.
    const QList<int> ids = opcoes.todas ? IdsDaListaDeEmpresas(principal) : opcoes.ids;
    const int total = int(ids.size());
    QList<EmpresaLote> empresas;
    const Tabela &cadastro = principal.dm.cdsEmpresas;
    for (const int id : ids) {
        EmpresaLote e;
        e.id = id;
        const int linha = cadastro.procura({QStringLiteral("ID")}, {QVariant(qint64(id))});
        // An ID missing from the register still gets a row, with blank registration, name and
        // purpose. Its session then reports the failure.
        if (linha >= 0) {
            const Registro r = cadastro.registro(linha);
            e.inscricao = r.texto(QStringLiteral("CD_IE")).trimmed();
            e.nome = r.texto(QStringLiteral("NM_EMPRESA")).trimmed();
            e.finalidade = r.texto(QStringLiteral("DS_FINALIDADE")).trimmed();
        }
        empresas << e;
    }

    // The companies are taken in order by the workers; each row is handed
    // back in that same order as soon as it and those before it are done.
    std::mutex mutex;
    std::condition_variable pronta;
    std::vector<char> concluida(size_t(total), 0);
    int proxima = 0;
    // Each worker takes an index under the lock and works a copy of the row without holding it. It
    // then stores the result and its flag under the lock and wakes the delivering thread.
    const auto trabalha = [&]() {
        for (;;) {
            int i;
            {
                const std::lock_guard<std::mutex> trava(mutex);
                if (proxima >= total)
                    return;
                i = proxima++;
            }
            EmpresaLote e = empresas.at(i);
            processaProtegido(pastas, opcoes.acao, opcoes.sim, &principal.consultaNcm, e);
            {
                const std::lock_guard<std::mutex> trava(mutex);
                empresas[i] = std::move(e);
                concluida[size_t(i)] = 1;
            }
            pronta.notify_all();
        }
    };
    // Zero means one per core. The count is clamped to the number of companies, and never below 1,
    // so an empty batch gives 1.
    int trabalhadores = opcoes.trabalhadores > 0 ? opcoes.trabalhadores : QThread::idealThreadCount();
    trabalhadores = std::max(1, std::min(trabalhadores, total));
    std::vector<std::thread> threads;
    // Threads are started only for two or more workers. With one, the calling thread does all the
    // work itself.
    for (int k = 0; trabalhadores > 1 && k < trabalhadores; ++k)
        threads.emplace_back(trabalha);

    // Sent rows are final only after enviaMidias, so for sending nothing is delivered here.
    const bool entregaJa = opcoes.acao != AcaoLote::Enviar && opcoes.aoConcluir;
    if (trabalhadores == 1 || total == 0) {
        trabalha();
    } else {
        // The calling thread hands rows over while the workers run.
        for (int i = 0; i < total; ++i) {
            std::unique_lock<std::mutex> trava(mutex);
            pronta.wait(trava, [&] { return concluida[size_t(i)] != 0; });
            const EmpresaLote e = empresas.at(i);
            trava.unlock();
            if (entregaJa)
                opcoes.aoConcluir(i, total, e);
        }
    }
    for (std::thread &t : threads)
        t.join();
    // With a single worker every row is already final, so delivery happens after the work, still
    // in index order.
    if (trabalhadores == 1 && entregaJa)
        for (int i = 0; i < total; ++i)
            opcoes.aoConcluir(i, total, empresas.at(i));

    if (opcoes.acao == AcaoLote::Enviar) {
        enviaMidias(principal, opcoes, empresas, interacao);
        // After the transmission every row is delivered, including those the sessions had already
        // failed.
        if (opcoes.aoConcluir)
            for (int i = 0; i < total; ++i)
                opcoes.aoConcluir(i, total, empresas.at(i));
    }
    resultado.empresas = empresas;
    return resultado;
}

} // namespace quorvel

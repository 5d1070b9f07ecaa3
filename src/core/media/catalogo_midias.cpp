/*
 * Builds rows of the media table from the compressed ".zib" files of the ZIB folder, and writes
 * transmission protocols back to those rows from the XML copies in the XML folder.
 * DescompactaArquivosZib decompresses each new or newer media file to a temporary document, reads
 * it with RetornaCatalogoXml and fills a row through PreencheLinhaMidia. AtualizaTransmissoes and
 * RecuperaProtocolosPendentes read XML documents, test them with DocumentoTemProtocolo and pass
 * those that qualify to registraProtocolo, which packs the document again and marks its row sent.
 * All three build a name-to-bookmark index once per call rather than searching the table for each
 * file. The rest are the page's rules: toggling FL_ENVIAR, filtering by registration and choosing
 * cell colours from FL_TRANSMITIDO and DS_TIPO.
 */
#include "media/catalogo_midias.h"

#include "base/parametros.h"
#include "media/compressao.h"
#include "media/declaracao.h"
#include "media/documento_xml.h"
#include "registry/identificadores.h"
#include "util/fun_string.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace quorvel {

// EhArquivoAnulacao compares this prefix case-insensitively, so a name starting with it in any
// case counts as a cancellation document.
const QString PrefixoArquivoAnulacao = QStringLiteral("AE0000000000000_99999_DG");
// RetornaTipoEnvio writes these three into DS_TIPO, and RetornaEstiloCelulaMidia compares DS_TIPO
// with TipoAnulacao by exact text.
const QString TipoFacultativo = QStringLiteral("Facultativo");
const QString TipoObrigatorio = QStringLiteral("Obrigatório");
const QString TipoAnulacao = QStringLiteral("Anulação");
// FL_TRANSMITIDO holds one of these two. The cell style compares with them exactly, so any other
// text falls through to Transmissivel.
const QString TransmitidoSim = QStringLiteral("Sim");
const QString TransmitidoNao = QStringLiteral("Não");

namespace {

// A single fixed name inside the XML folder, overwritten by each media file that
// DescompactaArquivosZib decompresses.
const QString NomeDocumentoTemporario = QStringLiteral("ArqTempoXML.xml");

// "dd/mm/yyyy hh:mm:ss", "dd/mm/yyyy hh:mm" or "dd/mm/yyyy" (a date-time
// at midnight is written without its time).
QDateTime leDataHora(const QString &texto)
{
    const QString t = texto.trimmed();
    // The formats are tried longest first and the first valid one wins. Text with hours and
    // minutes but no seconds fails the first format and is taken by the second.
    for (const char *formato : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(formato));
        if (dt.isValid())
            return QDateTime(dt.date(), dt.time());
    }
    // Empty text or text matching no format gives an invalid value. Callers test isValid and write
    // a null field instead.
    return QDateTime();
}

QDateTime semFuso(const QDateTime &dt)
{
    // File times are converted to local time and stripped of their zone. This lets them compare
    // with >= against the DT_ARQUIVO values read back from the table.
    const QDateTime local = dt.toLocalTime();
    return QDateTime(local.date(), local.time());
}

void acrescentaInscricao(QStringList &lista, const QString &cdIe)
{
    // The display form is built before the search, so Lista_IE is ordered by display form.
    const QString item = FormataINSC(cdIe, QStringLiteral("QX"));
    // The binary search relies on the list already being sorted. Inserting at the lower bound only
    // when the item there differs keeps the list sorted and free of duplicates.
    const auto pos = std::lower_bound(lista.begin(), lista.end(), item);
    if (pos == lista.end() || *pos != item)
        lista.insert(pos, item);
}

// Rows by media file name (lower case), over every stored row.
QHash<QString, Marcador> indicePorNome(const Tabela &midias)
{
    QHash<QString, Marcador> h;
    const int campo = midias.indiceCampo(QStringLiteral("NM_ARQUIVO"));
    h.reserve(midias.quantidadeTotal());
    for (int i = 0; i < midias.quantidadeTotal(); ++i) {
        const Registro r = midias.registroArmazenado(i);
        const QString chave = r.texto(campo).toLower();
        // When two rows have the same name in lower case, the first stored row's bookmark is kept.
        if (!h.contains(chave))
            h.insert(chave, r.marcador());
    }
    return h;
}

// Makes the row current, lifting the registration filter when it hides it.
bool vaiParaLinhaDoArquivo(Tabela &midias, Marcador m)
{
    if (midias.vaiParaMarcador(m))
        return true;
    // The lifted filter is not put back here. AtualizaTransmissoes and RecuperaProtocolosPendentes
    // reapply their saved filter when they finish.
    if (midias.filtrado()) {
        midias.removeFiltro();
        return midias.vaiParaMarcador(m);
    }
    return false;
}

QString comoZib(const QString &nomeXml)
{
    // The suffix test ignores case: "AE1.XML" becomes "AE1.zib", while a name without ".xml", such
    // as "AE1", becomes "AE1.zib" by appending.
    if (nomeXml.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        return nomeXml.left(nomeXml.size() - 4) + QStringLiteral(".zib");
    return nomeXml + QStringLiteral(".zib");
}

} // namespace

bool EhArquivoAnulacao(const QString &nomeArquivo)
{
    return nomeArquivo.startsWith(PrefixoArquivoAnulacao, Qt::CaseInsensitive);
}

QString RetornaTipoEnvio(const TCatalogoXml &catalogo, const QString &nomeArquivo)
{
    // A cancellation wins over the regime. FL_REGIME "1" gives Facultativo; anything else,
    // including empty, gives Obrigatório.
    if (catalogo.ehAnulacao || EhArquivoAnulacao(nomeArquivo))
        return TipoAnulacao;
    return catalogo.FL_REGIME == QLatin1String("1") ? TipoFacultativo : TipoObrigatorio;
}

void PreencheLinhaMidia(Tabela &t, const TCatalogoXml &c, const QString &nomeArquivo, const QDateTime &dataArquivo)
{
    t.defineTexto(QStringLiteral("NM_ARQUIVO"), nomeArquivo);
    // The 13 characters after the two-character "AE" prefix. With a shorter name, mid returns only
    // what is left.
    t.defineTexto(QStringLiteral("CD_IE"), nomeArquivo.mid(2, 13));
    t.defineTexto(QStringLiteral("NM_EMPRESA"), c.NM_EMPRESA);
    t.defineTexto(QStringLiteral("DS_REGIME"), c.DS_REGIME);
    t.defineTexto(QStringLiteral("DS_FINALIDADE"), c.DS_FINALIDADE);
    t.defineTexto(QStringLiteral("DS_MODALIDADE"), c.DS_MODALIDADE);
    t.defineInteiro(QStringLiteral("QT_REGISTROS"), c.QT_Registros);
    t.defineTexto(QStringLiteral("CD_SHA1"), c.CD_SHA1);
    t.defineTexto(QStringLiteral("DS_RESPONSAVEL_TIPO"), c.TP_INFORMANTE);
    t.defineTexto(QStringLiteral("DS_RESPONSAVEL_NOME"), c.NM_INFORMANTE);
    t.defineTexto(QStringLiteral("DS_RESPONSAVEL_DOCTO"), c.CD_DOCUMENTO);
    t.defineTexto(QStringLiteral("DS_RESPONSAVEL_FONE"), c.DS_TELEFONE);
    t.defineTexto(QStringLiteral("DS_RESPONSAVEL_EMAIL"), c.DS_EMAIL);
    // An empty or unreadable generation date becomes null. DT_GERACAO_XML is also the key of the
    // "INDEX1" ordering built after each scan.
    const QDateTime geracao = leDataHora(c.DT_GERACAO_XML);
    if (geracao.isValid())
        t.defineDataHora(QStringLiteral("DT_GERACAO_XML"), geracao);
    else
        t.defineNulo(QStringLiteral("DT_GERACAO_XML"));
    // DT_ARQUIVO is what later builds compare with the file's time to decide whether to read the
    // file again.
    t.defineDataHora(QStringLiteral("DT_ARQUIVO"), semFuso(dataArquivo));
    // A document without a protocol (a new one, or one generated again after
    // a transmission) shows none: its row must be sendable again.
    const QDateTime protocolo = leDataHora(c.DT_PROTOCOLO);
    if (!c.DT_PROTOCOLO.isEmpty() && protocolo.isValid()) {
        // The protocol date is stored at midnight; its time is kept separately as text in
        // HR_PROTOCOLO.
        t.defineDataHora(QStringLiteral("DT_PROTOCOLO"), QDateTime(protocolo.date(), QTime(0, 0)));
        t.defineTexto(QStringLiteral("HR_PROTOCOLO"), c.HR_PROTOCOLO);
        t.defineTexto(QStringLiteral("NR_PROTOCOLO"), c.NR_PROTOCOLO);
    } else {
        t.defineNulo(QStringLiteral("DT_PROTOCOLO"));
        t.defineNulo(QStringLiteral("HR_PROTOCOLO"));
        t.defineNulo(QStringLiteral("NR_PROTOCOLO"));
    }
    t.defineTexto(QStringLiteral("DS_TIPO"), RetornaTipoEnvio(c, nomeArquivo));
    // FL_TRANSMITIDO depends only on NR_PROTOCOLO. A record with a number but an unreadable date
    // shows "Sim" with null protocol fields.
    t.defineTexto(QStringLiteral("FL_TRANSMITIDO"), c.NR_PROTOCOLO.isEmpty() ? TransmitidoNao : TransmitidoSim);
}

ResultadoCatalogo DescompactaArquivosZib(Tabela &midias, CatalogoMidias &catalogo, const Pastas &pastas,
                                         Interacao &interacao)
{
    ResultadoCatalogo res;
    res.localizacao = QStringLiteral("Local de origem dos arquivos gerados: ") + QDir::toNativeSeparators(pastas.DirZIB());
    // The registration filter is lifted first, so every row can be reached by its bookmark and the
    // rows added here are visible.
    ExibeTodos(midias);
    interacao.progresso(0, 0);

    // Tag 0 marks the first build. Only then are the table and Lista_IE emptied; incrementaTag
    // makes every later call a refresh.
    if (midias.tag() == 0) {
        catalogo.Lista_IE.clear();
        midias.esvazia();
    }
    midias.incrementaTag();

    QStringList entradas;
    ListarArquivos(pastas.DirZIB() + QStringLiteral("/AE*.zib"), entradas);
    // Counts every listed entry, including those skipped further on.
    res.arquivos = int(entradas.size());
    if (entradas.isEmpty()) {
        res.semArquivos = true;
        interacao.mensagem(
            QStringLiteral("Arquivos para transmissão não encontrados!\n\nRetorne às opções do modo de apuração, "
                           "obtenha os dados (digitando ou importando do Excel) e por fim gere o arquivo XML para "
                           "envio, conforme opção disponível na grade de dados"));
        return res;
    }

    interacao.progresso(0, entradas.size());
    interacao.status(QStringLiteral("Descompactando e importando dados das mídias geradas. Aguarde..."));
    const QString temporario = pastas.DirXML() + QLatin1Char('/') + NomeDocumentoTemporario;
    // Built once before the loop. Rows added during the scan are inserted into it after posting,
    // so a later entry with the same lower-case name is treated as existing.
    QHash<QString, Marcador> porNome = indicePorNome(midias);
    const int campoDataArquivo = midias.indiceCampo(QStringLiteral("DT_ARQUIVO"));

    // Controls stay disabled for the whole loop. The loop leaves only through continue, so the
    // habilitaControles call after it is always reached.
    midias.desabilitaControles();
    for (qsizetype i = 0; i < entradas.size(); ++i) {
        interacao.progresso(i + 1, entradas.size());
        const QString nome = NomeDaEntrada(entradas.at(i));
        const QString caminho = pastas.DirZIB() + QLatin1Char('/') + nome;
        // Names of an earlier layout ("AE" + 13 digits + "_" + 2 digits + "_").
        if (nome.size() > 18 && nome.at(18) == QLatin1Char('_'))
            continue;
        QDateTime dataArquivo;
        try {
            dataArquivo = semFuso(DataDoArquivo(caminho));
        } catch (const ErroArquivo &) {
            // A file whose time cannot be read is skipped without a message.
            continue;
        }
        const auto existente = porNome.constFind(nome.toLower());
        if (existente != porNome.constEnd()) {
            if (!midias.vaiParaMarcador(existente.value()))
                continue;
            const QDateTime naLinha = midias.dataHora(campoDataArquivo);
            // An existing row is read again only when the file is strictly newer than DT_ARQUIVO.
            // An equal time skips the file, while a null or invalid DT_ARQUIVO forces the read; a
            // bookmark that cannot be reached skips the file.
            if (naLinha.isValid() && naLinha >= dataArquivo)
                continue;
        }

        TCatalogoXml lido;
        try {
            // Each media file is decompressed into the shared temporary document, which is then
            // parsed. Parse errors are reported with the file name; any other std::exception skips
            // the file silently.
            Descomprimir(caminho, temporario);
            lido = RetornaCatalogoXml(temporario);
        } catch (const ErroDocumentoXml &e) {
            interacao.mensagem(e.mensagem() + QStringLiteral("\n") + QStringLiteral("Arquivo: ") + nome,
                               QString(), TipoMensagem::Erro);
            continue;
        } catch (const std::exception &) {
            continue;
        }
        // Set before the row is written, so it holds this record even when appending or posting
        // fails. res.lidos likewise counts documents read, not rows stored.
        catalogo.CatalogoXml = lido;
        ++res.lidos;

        const bool novo = existente == porNome.constEnd();
        // A new file appends a row and a known one edits its row. When that fails, the file is
        // skipped before any field is set.
        if (novo ? !midias.acrescenta() : !midias.edita())
            continue;
        if (novo) {
            // Only new rows get FL_ENVIAR and FL_ANULAR cleared; an updated row keeps its send
            // mark.
            midias.defineNulo(QStringLiteral("FL_ENVIAR"));
            midias.defineNulo(QStringLiteral("FL_ANULAR"));
        }
        PreencheLinhaMidia(midias, lido, nome, dataArquivo);
        // Takes the same 13 characters that PreencheLinhaMidia stores in CD_IE.
        acrescentaInscricao(catalogo.Lista_IE, nome.mid(2, 13));
        if (!midias.posta()) {
            midias.cancela();
            continue;
        }
        if (novo)
            porNome.insert(nome.toLower(), midias.marcador());
    }

    // The table's indices are replaced by "INDEX1", descending on DT_GERACAO_XML, so the first row
    // after primeiro is the most recently generated document.
    midias.removeIndices();
    DefinicaoIndice indice;
    indice.nome = QStringLiteral("INDEX1");
    indice.campos = QStringList{QStringLiteral("DT_GERACAO_XML")};
    indice.descendente = true;
    midias.adicionaIndice(indice);
    midias.defineIndiceAtual(indice.nome);
    midias.primeiro();
    midias.habilitaControles();

    // Resets the progress bar and clears the status line, as at the start.
    interacao.progresso(0, 0);
    interacao.status(QString());
    return res;
}

bool DocumentoTemProtocolo(const TCatalogoXml &c, const QString &nomeArquivo)
{
    // The time and the number are both required. For example, a record with both but an empty
    // DT_DATAHORA, no ehAnulacao flag and an ordinary name gives false.
    if (c.HR_PROTOCOLO.isEmpty() || c.NR_PROTOCOLO.isEmpty())
        return false;
    // A cancellation request has no responsible person's stamp: its protocol
    // time and number are enough.
    return !c.DT_DATAHORA.isEmpty() || c.ehAnulacao || EhArquivoAnulacao(nomeArquivo);
}

namespace {

// Packs the transmitted document at `caminho` (named `nome` in the XML
// folder) into its media file and marks its row sent with the protocol.
// Returns the media file name when the row was updated.
std::optional<QString> registraProtocolo(Tabela &midias, const QHash<QString, Marcador> &porNome,
                                         const Pastas &pastas, const QString &caminho, const QString &nome,
                                         const TCatalogoXml &lido)
{
    const QString nomeZib = comoZib(nome);
    try {
        // Written atomically over the old media file: it is never removed
        // before the new one is complete.
        Comprimir(caminho, pastas.DirZIB() + QLatin1Char('/') + nomeZib);
    } catch (const std::exception &) {
        // A compression failure returns before the row is touched, so the row stays unsent.
        return std::nullopt;
    }
    // Looked up by the media file's name in lower case, in the index built before the loop. A
    // media file with no row gives no update even though it has just been written.
    const auto linha = porNome.constFind(nomeZib.toLower());
    // vaiParaLinhaDoArquivo may lift the registration filter to reach a hidden row.
    if (linha == porNome.constEnd() || !vaiParaLinhaDoArquivo(midias, linha.value()) || !midias.edita())
        return std::nullopt;
    // "N" unmarks the row; RetornaTemArquivoParaEnvio counts only "S".
    midias.defineTexto(QStringLiteral("FL_ENVIAR"), QStringLiteral("N"));
    midias.defineTexto(QStringLiteral("FL_TRANSMITIDO"), TransmitidoSim);
    // As in PreencheLinhaMidia, the date is kept at midnight, and an unreadable date becomes null.
    const QDateTime data = leDataHora(lido.DT_PROTOCOLO);
    if (data.isValid())
        midias.defineDataHora(QStringLiteral("DT_PROTOCOLO"), QDateTime(data.date(), QTime(0, 0)));
    else
        midias.defineNulo(QStringLiteral("DT_PROTOCOLO"));
    midias.defineTexto(QStringLiteral("HR_PROTOCOLO"), lido.HR_PROTOCOLO);
    midias.defineTexto(QStringLiteral("NR_PROTOCOLO"), lido.NR_PROTOCOLO);
    midias.defineInteiro(QStringLiteral("QT_REGISTROS"), lido.QT_Registros);
    // The name is returned only after the row posts. On failure the edit is cancelled, but the
    // media file has already been rewritten.
    if (midias.posta())
        return nomeZib;
    midias.cancela();
    return std::nullopt;
}

// The catalogue record of the document inside a media file.
TCatalogoXml catalogoDaMidia(const QString &caminhoZib)
{
    QFile f(caminhoZib);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroMidia(QStringLiteral("Não foi possível ler o arquivo ") + QDir::toNativeSeparators(caminhoZib)
                        + QStringLiteral(": ") + f.errorString());
    // The limit is checked against the compressed size, before the whole file is read.
    if (f.size() > LimiteDescompressaoPadrao)
        throw ErroMidia(QStringLiteral("Mídia recusada: tamanho acima do limite"));
    // Decompressed in memory, so the shared temporary document used by DescompactaArquivosZib is
    // left untouched.
    return RetornaCatalogoXml(LeDocumentoXmlDeDados(DescomprimirDados(f.readAll())));
}

} // namespace

QStringList AtualizaTransmissoes(Tabela &midias, CatalogoMidias &catalogo, const Pastas &pastas,
                                 Interacao &interacao, const QStringList *entregues)
{
    QStringList atualizados;
    QStringList entradas;
    ListarArquivos(pastas.DirXML() + QStringLiteral("/AE*.xml"), entradas);
    // Entries are matched by lower-case file name only; the directories in the given paths are
    // ignored.
    if (entregues) {
        // Only the documents handed to the transmitter (a copy kept from an
        // earlier run is not read back as this sending's).
        QSet<QString> nomes;
        for (const QString &d : *entregues)
            nomes.insert(QFileInfo(d).fileName().toLower());
        entradas.erase(std::remove_if(entradas.begin(), entradas.end(),
                                      [&nomes](const QString &e) { return !nomes.contains(NomeDaEntrada(e).toLower()); }),
                       entradas.end());
    }
    interacao.progresso(0, entradas.size());
    interacao.status(QStringLiteral("Atualizando envios..."));

    // The current bookmark and filter are saved so that fim can put them back after
    // vaiParaLinhaDoArquivo lifts the filter. A negative bookmark skips the return to a row.
    const Marcador atual = midias.marcador();
    const Filtro filtro = midias.filtro();
    const QHash<QString, Marcador> porNome = indicePorNome(midias);
    const auto fim = [&] {
        // The filter is set again only when there was one and it is now gone.
        if (!filtro.vazio() && !midias.filtrado())
            midias.defineFiltro(filtro);
        if (atual >= 0)
            midias.vaiParaMarcador(atual);
        interacao.progresso(0, 0);
        interacao.status(QString());
    };

    for (qsizetype i = 0; i < entradas.size(); ++i) {
        interacao.progresso(i + 1, entradas.size());
        const QString nome = NomeDaEntrada(entradas.at(i));
        const QString caminho = pastas.DirXML() + QLatin1Char('/') + nome;
        TCatalogoXml lido;
        try {
            // A parse error stops the loop, but the rows already updated stay updated and are
            // returned with the list.
            lido = RetornaCatalogoXml(caminho);
        } catch (const ErroDocumentoXml &e) {
            // A document the transmitter left malformed ends the update here.
            interacao.mensagem(e.mensagem(), QString(), TipoMensagem::Erro);
            fim();
            return atualizados;
        } catch (const std::exception &) {
            continue;
        }
        // Updated for every document that parses, including those without a protocol.
        catalogo.CatalogoXml = lido;
        if (!DocumentoTemProtocolo(lido, nome))
            continue;
        if (const auto nomeZib = registraProtocolo(midias, porNome, pastas, caminho, nome, lido))
            atualizados << *nomeZib;
    }
    fim();
    return atualizados;
}

ProtocolosPendentes RecuperaProtocolosPendentes(Tabela &midias, const Pastas &pastas)
{
    ProtocolosPendentes r;
    QStringList entradas;
    // The whole XML folder is read here, with no restriction to the documents handed over.
    ListarArquivos(pastas.DirXML() + QStringLiteral("/AE*.xml"), entradas);
    const Marcador atual = midias.marcador();
    const Filtro filtro = midias.filtro();
    const QHash<QString, Marcador> porNome = indicePorNome(midias);

    for (const QString &entrada : std::as_const(entradas)) {
        const QString nome = NomeDaEntrada(entrada);
        const QString caminho = pastas.DirXML() + QLatin1Char('/') + nome;
        const QString zib = pastas.DirZIB() + QLatin1Char('/') + comoZib(nome);
        TCatalogoXml lido;
        try {
            lido = RetornaCatalogoXml(caminho);
        } catch (const std::exception &) {
            // Unreadable as a whole: kept when its header still shows a
            // protocol number (it cannot be packed as it is).
            if (!LeProtocoloTransmissao(caminho, QString()).numero.isEmpty())
                r.retidos << comoZib(nome);
            continue;
        }
        // Documents without a protocol are neither packed nor kept.
        if (!DocumentoTemProtocolo(lido, nome))
            continue;
        // The media file already holds this protocol, or holds another
        // document (its seal differs): nothing to keep.
        if (QFileInfo::exists(zib)) {
            try {
                const TCatalogoXml naMidia = catalogoDaMidia(zib);
                // The same protocol number means this protocol is already packed.
                if (naMidia.NR_PROTOCOLO == lido.NR_PROTOCOLO)
                    continue;
                // An empty seal in the media file does not block the repacking.
                if (!naMidia.CD_SHA1.isEmpty() && naMidia.CD_SHA1 != lido.CD_SHA1)
                    continue;
            } catch (const std::exception &) {
                // A damaged media file is replaced by the transmitted copy.
            }
        }
        // A copy that was not packed is kept, unless its media file exists and already shows the
        // same protocol number. For example, if compression failed but the media file carries that
        // number, the copy is not kept.
        if (const auto nomeZib = registraProtocolo(midias, porNome, pastas, caminho, nome, lido))
            r.recuperados << *nomeZib;
        else if (!QFileInfo::exists(zib) || LeProtocoloTransmissao(QString(), zib).numero != lido.NR_PROTOCOLO)
            r.retidos << comoZib(nome);
    }
    // The same restoration as fim in AtualizaTransmissoes, without progress or status.
    if (!filtro.vazio() && !midias.filtrado())
        midias.defineFiltro(filtro);
    if (atual >= 0)
        midias.vaiParaMarcador(atual);
    return r;
}

bool RetornaTemArquivoParaEnvio(const Tabela &midias)
{
    // Tested first, so an empty table gives false without a search. procura returns a row index,
    // or a negative value when nothing is found.
    if (midias.vazia())
        return false;
    return midias.procura({QStringLiteral("FL_ENVIAR")}, {QStringLiteral("S")}, OpcaoLocalizacao::SemCaixa) >= 0;
}

ResultadoMarcacao MarcaLinhaParaEnvio(Tabela &midias, int linha, bool colunaEnviar,
                                      const DocumentoParametros &parametros, Interacao &interacao)
{
    ResultadoMarcacao r;
    // When the table is empty or the move fails, linhaEmpresa and InscricaoClicada stay empty.
    if (!midias.vazia() && midias.vaiParaLinha(linha)) {
        r.linhaEmpresa = midias.texto(QStringLiteral("NM_ARQUIVO"));
        // The "AE" prefix plus the 13 registration characters.
        r.InscricaoClicada = r.linhaEmpresa.left(15);
    }
    // Computed before the column test, so a click on any column also refreshes the send button.
    r.btEnviarHabilitado = RetornaTemArquivoParaEnvio(midias);
    if (!colunaEnviar)
        return r;
    if (midias.vazia()) {
        interacao.mensagem(QStringLiteral("Não há arquivos gerados até o momento!"));
        return r;
    }
    const QString nome = midias.texto(QStringLiteral("NM_ARQUIVO"));
    // Regime is the character at position 16, and the purpose and modality code is at 17 to 18.
    const QString regime = nome.mid(16, 1);
    const QString finaModa = nome.mid(17, 2);
    if (!EhArquivoAnulacao(nome)
        && (regime.isEmpty() || !QStringLiteral("12").contains(regime) || !parametros.finaModaValida(finaModa))) {
        interacao.mensagem(QStringLiteral("Há um erro de formato no nome do arquivo XML objeto deste envio, "
                                          "relativamente aos parâmetros de Regime, Finalidade ou Modalidade (")
                               + nome.mid(16, 3) + QStringLiteral(")!") + QStringLiteral("\n\n")
                               + QStringLiteral("Retorne à tela de dados cadastrais da empresa e certifique quanto "
                                                "à correta definição desses parâmetros."),
                           QString(), TipoMensagem::Aviso);
        return r;
    }
    // A row with a protocol date cannot be marked again; a new media file must be generated
    // instead.
    if (!midias.nulo(QStringLiteral("DT_PROTOCOLO"))) {
        interacao.mensagem(
            QStringLiteral("Arquivo já transmitido em ") + midias.texto(QStringLiteral("DT_PROTOCOLO"))
                + QStringLiteral("-") + midias.texto(QStringLiteral("HR_PROTOCOLO")) + QStringLiteral("!")
                + QStringLiteral("\n\n")
                + QStringLiteral("Caso deseja substituir informações já enviadas à TAVRO/QX, retorne ao modo de "
                                 "apuração e gere uma nova mídia para transmissão (novo arquivo XML)")
                + QStringLiteral("\n\n")
                + QStringLiteral("Para imprimir relatório/protocolo, dê um duplo clique sobre esta linha."));
        return r;
    }
    if (midias.edita()) {
        // Toggles between "S" and null. Only an exact "S" counts as marked here.
        const bool marcado = midias.texto(QStringLiteral("FL_ENVIAR")) == QLatin1String("S");
        if (marcado)
            midias.defineNulo(QStringLiteral("FL_ENVIAR"));
        else
            midias.defineTexto(QStringLiteral("FL_ENVIAR"), QStringLiteral("S"));
        // A failed post is cancelled and leaves marcou false.
        r.marcou = midias.posta();
        if (!r.marcou)
            midias.cancela();
    }
    // Recomputed after the toggle, so the button follows the mark just changed.
    r.btEnviarHabilitado = RetornaTemArquivoParaEnvio(midias);
    return r;
}

bool FiltraPorInscricao(Tabela &midias, const QString &itemLista)
{
    // An empty item leaves whatever filter is set unchanged.
    if (itemLista.isEmpty())
        return RetornaTemArquivoParaEnvio(midias);
    // The display mask is stripped, so the value compares with CD_IE as stored from the file name.
    Filtro f = Filtro::igual(QStringLiteral("CD_IE"), TiraMascara(itemLista));
    f.descricao = QStringLiteral("CD_IE=") + TiraMascara(itemLista);
    midias.defineFiltro(f);
    return RetornaTemArquivoParaEnvio(midias);
}

void ExibeTodos(Tabela &midias)
{
    midias.removeFiltro();
}

EstiloCelulaMidia RetornaEstiloCelulaMidia(const Registro &linha, const QString &campo)
{
    // The order of the tests matters. The red cases apply to one column each; "Sim" then styles
    // every cell of the row; everything else is Transmissivel. For example, in a row with
    // "Anulação" and "Não", the DS_TIPO cell is red while its NM_ARQUIVO cell is black.
    const QString transmitido = linha.texto(QStringLiteral("FL_TRANSMITIDO"));
    if (campo.compare(QLatin1String("FL_TRANSMITIDO"), Qt::CaseInsensitive) == 0 && transmitido == TransmitidoNao)
        return EstiloCelulaMidia::NaoTransmitido;
    if (campo.compare(QLatin1String("DS_TIPO"), Qt::CaseInsensitive) == 0
        && linha.texto(QStringLiteral("DS_TIPO")) == TipoAnulacao && transmitido == TransmitidoNao)
        return EstiloCelulaMidia::NaoTransmitido;
    if (transmitido == TransmitidoSim)
        return EstiloCelulaMidia::Transmitido;
    return EstiloCelulaMidia::Transmissivel;
}

QColor CorTexto(EstiloCelulaMidia estilo)
{
    switch (estilo) {
    case EstiloCelulaMidia::NaoTransmitido: return QColor(Qt::red);
    case EstiloCelulaMidia::Transmitido: return QColor(Qt::white);
    case EstiloCelulaMidia::Transmissivel: break;
    }
    // Reached for Transmissivel and any value the switch does not list.
    return QColor(Qt::black);
}

QColor CorFundo(EstiloCelulaMidia estilo)
{
    if (estilo == EstiloCelulaMidia::Transmitido)
        return QColor(2, 91, 189);
    // Used for both styles other than Transmitido.
    return QColor(192, 192, 192); // silver
}

int RetornaImagemEnviar(const Registro &linha)
{
    // Only an exact "S" shows image 1; a lower-case "s" shows 0.
    return linha.texto(QStringLiteral("FL_ENVIAR")) == QLatin1String("S") ? 1 : 0;
}

} // namespace quorvel

/*
 * Prepares and hands the marked media files to the MOXTAVRO transmitter.
 * PreparaDocumentosParaEnvio first packs protocols left in XML copies, then clears stale "AE*.xml"
 * copies, unpacks each marked ".zib" into the XML folder and seals it with an MD5 digest.
 * MontaChamadaTransmissor turns those paths into a program and arguments, and ExecutaTransmissor
 * runs them with QProcess, waiting until the process ends. EnviaMidiasSelecionadas runs these
 * steps in order between the user's confirmation and AtualizaTransmissoes. It keeps the table's
 * controls disabled and restores the current row on every return after they are disabled.
 */
#include "media/envio_midias.h"

#include "base/config_ini.h"
#include "media/compressao.h"
#include "media/declaracao.h"
#include "media/documento_xml.h"
#include "media/ferramentas_zib.h"
#include "util/fun_string.h"
#include "util/gravacao_segura.h"
#include "util/mensagens_sistema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {

const QString ProgramaMOXTAVRO = QStringLiteral("MoxTavro.exe");

namespace {

bool ehSeparador(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// An empty folder stays empty, so callers then get the bare program name; any other folder without
// a trailing "/" or "\" gets the platform's native separator appended.
QString comSeparador(const QString &pasta)
{
    if (pasta.isEmpty() || ehSeparador(pasta.back()))
        return pasta;
    return pasta + QDir::separator();
}

QString nativo(const QString &caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// A media file name as the table holds it: a plain name, never a path.
bool nomeSimples(const QString &nome)
{
    return !nome.isEmpty() && !nome.contains(QLatin1Char('/')) && !nome.contains(QLatin1Char('\\'))
           && nome != QLatin1String(".") && nome != QLatin1String("..");
}

// The size is checked on the opened file before anything is read, so an oversized document is
// never loaded. It is refused as ErroDocumentoXml, which the caller answers by deleting the copy.
QByteArray leArquivo(const QString &caminho, qint64 limite)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroMidia(QStringLiteral("Não foi possível ler o arquivo ") + nativo(caminho) + QStringLiteral(": ")
                        + DescricaoErroArquivo(f));
    if (f.size() > limite)
        throw ErroDocumentoXml(QStringLiteral("Documento recusado: tamanho acima do limite de ")
                               + QString::number(limite) + QStringLiteral(" bytes"));
    return f.readAll();
}

} // namespace

// The default folder wins whenever it holds the program, even if another folder is stored.
QString RetornaPastaMOX(const QString &armazenado, const QString &pastaPadrao)
{
    const QString padrao = comSeparador(pastaPadrao);
    if (QFileInfo(padrao + ProgramaMOXTAVRO).isFile())
        return padrao;
    // A stored value of only blanks counts as empty and falls back to the default.
    const QString valor = armazenado.trimmed().isEmpty() ? padrao : armazenado.trimmed();
    // Finds the last "/" or "\"; barra is -1 when there is none.
    qsizetype barra = valor.size() - 1;
    while (barra >= 0 && !ehSeparador(valor.at(barra)))
        --barra;
    const QString ultimo = valor.mid(barra + 1);
    // A last segment with a dot not at its end is taken as a file name. For example,
    // "D:\MOX\MoxTavro.exe" has its last separator at index 6 and gives "D:\MOX\". "D:\MOX\v1."
    // ends with a dot, so it is kept as a folder and gives "D:\MOX\v1.\".
    if (ultimo.contains(QLatin1Char('.')) && !ultimo.endsWith(QLatin1Char('.')))
        return valor.left(barra + 1);
    return comSeparador(valor);
}

QStringList PreparaDocumentosParaEnvio(Tabela &midias, const Pastas &pastas, Interacao &interacao,
                                      ProtocolosPendentes *pendentes)
{
    // A protocol that only an XML copy holds (the last run ended before its
    // media file was packed again) goes into the media file first: the copy
    // is the only record of that transmission.
    const ProtocolosPendentes recuperacao = RecuperaProtocolosPendentes(midias, pastas);
    if (pendentes)
        *pendentes = recuperacao;
    // Names are compared in lower case, so "AE1.ZIB" and "ae1.zib" match.
    QSet<QString> retidos;
    for (const QString &nome : recuperacao.retidos)
        retidos.insert(nome.toLower());
    for (const QString &nome : recuperacao.recuperados)
        interacao.mensagem(QStringLiteral("O protocolo de uma transmissão anterior, que estava somente na cópia "
                                          "do arquivo XML, foi gravado na mídia; ela não será transmitida "
                                          "novamente.")
                               + QStringLiteral("\n") + QStringLiteral("Arquivo: ") + nome,
                           QString(), TipoMensagem::Aviso);

    QStringList antigos;
    // The XML copy's name is mapped to its ".zib" name before the lookup, because retidos holds
    // media file names.
    ListarArquivos(pastas.DirXML() + QStringLiteral("/AE*.xml"), antigos);
    for (const QString &e : std::as_const(antigos)) {
        const QString nome = NomeDaEntrada(e);
        if (!retidos.contains(TrocaExtensao(nome, QStringLiteral(".zib")).toLower()))
            QFile::remove(pastas.DirXML() + QLatin1Char('/') + nome);
    }

    QStringList documentos;
    // Field indices are looked up once, outside the row loop.
    const int campoEnviar = midias.indiceCampo(QStringLiteral("FL_ENVIAR"));
    const int campoNome = midias.indiceCampo(QStringLiteral("NM_ARQUIVO"));
    for (int i = 0; i < midias.quantidade(); ++i) {
        const Registro linha = midias.registro(i);
        if (linha.texto(campoEnviar) != QLatin1String("S"))
            continue;
        const QString nome = linha.texto(campoNome);
        // A name holding a separator, or "." or "..", is skipped without a message, so the paths
        // built below stay directly inside DirZIB and DirXML.
        if (!nomeSimples(nome))
            continue;
        // completeBaseName drops only the last extension: "AE1.zib" gives "AE1", and "a.b.zib"
        // gives "a.b".
        const QString base = QFileInfo(nome).completeBaseName();
        const QString zib = pastas.DirZIB() + QLatin1Char('/') + base + QStringLiteral(".zib");
        const QString xml = pastas.DirXML() + QLatin1Char('/') + base + QStringLiteral(".xml");
        // The retained copy is not touched here; only this row is left out, and it is reported as
        // an error.
        if (retidos.contains(nome.toLower())) {
            interacao.mensagem(QStringLiteral("A cópia do arquivo XML guarda o protocolo de uma transmissão "
                                              "anterior que não pôde ser gravado na mídia; a cópia foi mantida e "
                                              "a mídia não será transmitida novamente.")
                                   + QStringLiteral("\n") + QStringLiteral("Arquivo: ")
                                   + QDir::toNativeSeparators(xml),
                               QString(), TipoMensagem::Erro);
            continue;
        }
        // A media file that already carries a protocol is never sent again.
        const ProtocoloTransmissao protocolo = LeProtocoloTransmissao(QString(), zib);
        // Checked before unpacking, so a transmitted media file never overwrites its XML copy.
        if (!protocolo.numero.isEmpty()) {
            interacao.mensagem(QStringLiteral("Arquivo já transmitido em ") + protocolo.data + QStringLiteral("-")
                                   + protocolo.hora + QStringLiteral("!") + QStringLiteral("\n")
                                   + QStringLiteral("Protocolo Nr. ") + protocolo.numero + QStringLiteral("\n")
                                   + QStringLiteral("Arquivo: ") + nome,
                               QString(), TipoMensagem::Aviso);
            continue;
        }
        try {
            Descomprimir(zib, xml);
            const QByteArray dados = leArquivo(xml, LimiteDescompressaoPadrao);
            // The digest covers the unpacked bytes before sealing, as lower-case hexadecimal.
            const QString md5 = QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Md5).toHex());
            const auto selado = ComVerificadorIntegridade(dados, md5);
            // When the document already has a digest text, nothing is returned and the unpacked
            // file is handed over as it is.
            if (selado) {
                const ResultadoOperacao gravado = gravaArquivoSeguro(xml, *selado);
                if (!gravado)
                    throw ErroMidia(gravado.erro);
            }
        } catch (const ErroDocumentoXml &e) {
            // Not handed to the transmitter, and not left in the folder the
            // read-back goes through.
            QFile::remove(xml);
            interacao.mensagem(e.mensagem() + QStringLiteral("\n") + QStringLiteral("Arquivo: ") + nome,
                               QString(), TipoMensagem::Erro);
            continue;
        } catch (const ErroMidia &e) {
            QFile::remove(xml);
            interacao.mensagem(QStringLiteral("Ocorreu o seguinte erro: ") + e.mensagem(), QString(),
                               TipoMensagem::Erro);
            continue;
        }
        // Absolute, because the transmitter runs in the root folder, where a relative path would
        // point elsewhere.
        documentos << QFileInfo(xml).absoluteFilePath();
    }
    return documentos;
}

ChamadaTransmissor MontaChamadaTransmissor(const QString &pastaMox, const QStringList &documentos,
                                           bool linhaDeComando)
{
    ChamadaTransmissor c;
    c.linhaDeComando = linhaDeComando;
    if (linhaDeComando) {
        // The transmitter's own form: its path, one space, then each
        // document's full path followed by CR LF, unquoted. Windows paths,
        // whatever the platform that builds the line.
        const auto windows = [](QString caminho) { return caminho.replace(QLatin1Char('/'), QLatin1Char('\\')); };
        QString pasta = windows(pastaMox);
        // An empty folder stays empty, giving the bare "MoxTavro.exe".
        if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('\\')))
            pasta += QLatin1Char('\\');
        c.programa = pasta + ProgramaMOXTAVRO;
        for (const QString &d : documentos)
            c.argumentosNativos += windows(d) + QStringLiteral("\r\n");
        c.linha = c.programa + QLatin1Char(' ') + c.argumentosNativos;
        return c;
    }
    // Argument-list form: native separators, each path its own argument, so no quoting is needed.
    c.programa = comSeparador(pastaMox) + ProgramaMOXTAVRO;
    for (const QString &d : documentos)
        c.argumentos << nativo(d);
    return c;
}

bool PastaRecusadaPeloTransmissor(const QString &pastaAplicacao, bool linhaDeComando)
{
    // A space in the folder matters only for the command-line form; the argument list carries it
    // unchanged.
    return linhaDeComando && pastaAplicacao.contains(QLatin1Char(' '));
}

ResultadoOperacao ExecutaTransmissor(const QString &pastaMox, const QStringList &documentos,
                                     const std::function<void()> &aoAguardar)
{
    // The form follows the build constant, not a runtime choice.
    const ChamadaTransmissor chamada = MontaChamadaTransmissor(pastaMox, documentos, TransmissorPorLinhaDeComando);
    QProcess processo;
    processo.setProgram(chamada.programa);
#if defined(Q_OS_WIN)
    // No shell is involved: the process receives exactly the line built
    // above (Qt would otherwise quote the program and add a second space).
    processo.setNativeArguments(chamada.argumentosNativos);
    // CreateProcess may write into the command line: a buffer of our own,
    // alive as long as the process object that holds this function.
    const std::wstring texto = chamada.linha.toStdWString();
    // The shared_ptr captured by the modifier keeps the buffer alive for as long as QProcess holds
    // the lambda. The terminator is appended because the buffer is passed as a C string.
    const auto linha = std::make_shared<std::vector<wchar_t>>(texto.begin(), texto.end());
    linha->push_back(L'\0');
    processo.setCreateProcessArgumentsModifier(
        [linha](QProcess::CreateProcessArguments *a) { a->arguments = linha->data(); });
#else
    processo.setArguments(chamada.argumentos);
#endif
    // Running in the root folder makes the result independent of the program's current folder; the
    // document paths are absolute for that reason.
    processo.setWorkingDirectory(QDir::rootPath());
    // Its output is never held in a pipe that could fill up while nobody
    // reads it: its messages pass through to standard error, the rest is
    // dropped.
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.start();
    // -1 waits for the start without a time limit.
    if (!processo.waitForStarted(-1))
        return ResultadoOperacao::falha(DescricaoErroProcesso(processo));
    // Closing its input means a transmitter that reads standard input sees end of file instead of
    // waiting.
    processo.closeWriteChannel();
    // The process is polled in 100 ms steps with aoAguardar called between them. The exit code and
    // status are never read, so any finished run counts as success.
    while (processo.state() != QProcess::NotRunning) {
        if (processo.waitForFinished(100))
            break;
        if (aoAguardar)
            aoAguardar();
    }
    return ResultadoOperacao::sucesso();
}

ResultadoEnvio EnviaMidiasSelecionadas(Tabela &midias, CatalogoMidias &catalogo, const Pastas &pastas,
                                       Interacao &interacao, const OpcoesEnvio &opcoes)
{
    ResultadoEnvio r;
    // Checked before any question, so the user is not asked to confirm a sending that would fail.
    if (opcoes.recusaPastaComEspaco
        && PastaRecusadaPeloTransmissor(QDir::toNativeSeparators(pastas.DirCorrente()), true)) {
        r.pastaRecusada = true;
        interacao.mensagem(
            QStringLiteral("O nome definido para a pasta de instalação do aplicativo (\n\n")
                + QDir::toNativeSeparators(pastas.DirCorrente())
                + QStringLiteral("\n\n) contém espaços em sua formatação, não reconhecido pelo programa transmissor, "
                                 "implicando em erro ao tentar transmitir o(s) arquivo(s) gerados.")
                + QStringLiteral("\n\n")
                + QStringLiteral("Veja instruções de ajustes na página 4 do manual. Este procedimento requer o "
                                 "encerramento do aplicativo.")
                + QStringLiteral("\n\n") + QStringLiteral("Clique OK para retornar"),
            QString(), TipoMensagem::Aviso);
        return r;
    }
    // Only the question's text and title change for the internal network; both default to Nao.
    const bool redeFazendaria = opcoes.identidade.dominio == DominioInterno
                                && opcoes.identidade.usuario.contains(QLatin1Char('.'));
    r.confirmado = redeFazendaria
                       ? interacao.confirma(QStringLiteral("Esta transmissão está sendo proposta no ambiente da rede "
                                                           "fazendária, presumidamente atendendo a um propósito de "
                                                           "teste de transmissão!\n\n Deseja continuar mesmo assim?"),
                                            QStringLiteral("Transmissor MOXTAVRO"), Botao::Nao)
                       : interacao.confirma(QStringLiteral("Confirma transmissão dos arquivos selecionados?"),
                                            QStringLiteral("Transmissão-TAVRO"), Botao::Nao);
    if (!r.confirmado)
        return r;

    // Every return from here on goes through fim, so the controls are re-enabled. The saved row is
    // restored only when its marker is not negative.
    const Marcador atual = midias.marcador();
    midias.desabilitaControles();
    const auto fim = [&] {
        if (atual >= 0)
            midias.vaiParaMarcador(atual);
        midias.habilitaControles();
    };

    const QString pasta = RetornaPastaMOX(opcoes.pathMoxArmazenado, opcoes.pastaPadrao);
    // The folder is checked first, then the program inside it, so each case gets its own message.
    if (!QFileInfo(pasta).isDir()) {
        interacao.mensagem(QStringLiteral("Diretório ( ") + nativo(pasta)
                               + QStringLiteral(" ) de instalação do MOXTAVRO não foi encontrado!") + QStringLiteral("\n")
                               + QStringLiteral("Consultar o manual para correção do problema."),
                           QString(), TipoMensagem::Erro);
        fim();
        return r;
    }
    if (!QFileInfo(pasta + ProgramaMOXTAVRO).isFile()) {
        const Botao b = interacao.pergunta(
            QStringLiteral("Transmissor MOXTAVRO não encontrado no local de instalação indicado (") + nativo(pasta)
                + QStringLiteral(")") + QStringLiteral("\n\n")
                + QStringLiteral("Caso ainda não o tenha instalado neste equipamento acesse o sítio da TAVRO para "
                                 "instalação")
                + QStringLiteral("\n\n") + QStringLiteral("Deseja para fazer o download do programa instalador?"),
            QStringLiteral("Transmissor MOXTAVRO"), {Botao::Sim, Botao::Nao}, Botao::Sim);
        // The download page opens only when the user answers Sim and a callback was given.
        if (b == Botao::Sim && opcoes.acessaPaginaMOXTAVRO)
            opcoes.acessaPaginaMOXTAVRO();
        fim();
        return r;
    }

    ProtocolosPendentes pendentes;
    r.documentos = PreparaDocumentosParaEnvio(midias, pastas, interacao, &pendentes);
    r.recuperados = pendentes.recuperados;
    // An empty list means every marked row was skipped or refused, and their messages were already
    // shown.
    if (r.documentos.isEmpty()) {
        // Nothing left to hand over (every marked file was refused above).
        fim();
        return r;
    }
    const ResultadoOperacao executado = ExecutaTransmissor(pasta, r.documentos, opcoes.aoAguardar);
    if (!executado) {
        interacao.mensagem(QStringLiteral("Ocorreu o seguinte erro: ") + executado.erro, QString(),
                           TipoMensagem::Erro);
        fim();
        return r;
    }
    r.transmissorIniciado = true;
    // Only the documents handed to the transmitter are read back.
    r.transmitidos = AtualizaTransmissoes(midias, catalogo, pastas, interacao, &r.documentos);
    fim();
    return r;
}

bool DefineLocalMOXTAVRO(ConfigIni &config, Interacao &interacao, const EntradaTexto &pedeTexto)
{
    interacao.mensagem(QStringLiteral("Use esta opção para informar o local de instalação do MOXTAVRO, caso o tenha "
                                      "instalado em local diferente de C:\\TAVRO\\MOXTAVRO\\.\n\nVeja arquivo de "
                                      "ajuda para mais detalhes"));
    // Each invalid entry asks again, offering the stored value, which is unchanged until a folder
    // is confirmed. Only cancelling the input box leaves the loop without storing.
    for (;;) {
        const auto digitado = pedeTexto(QStringLiteral("Informe o local de instalação do MOXTAVRO"),
                                        QStringLiteral("Local MOXTAVRO"), config.PathMOX());
        if (!digitado)
            return false;
        // A blank entry trims to empty and is reported as a missing folder.
        const QString pasta = comSeparador(digitado->trimmed());
        if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
            interacao.mensagem(QStringLiteral("Diretório não existe!"), QString(), TipoMensagem::Aviso);
            continue;
        }
        if (!QFileInfo(pasta + ProgramaMOXTAVRO).isFile()) {
            interacao.mensagem(QStringLiteral("Programa Transmissor não encontrado no diretório informado!"),
                               QString(), TipoMensagem::Aviso);
            continue;
        }
        // Declining the confirmation asks again rather than cancelling.
        if (!interacao.confirma(QStringLiteral("Confirma diretório de instalação do MOXTAVRO?"),
                                QStringLiteral("MOXTAVRO"), Botao::Sim))
            continue;
        // The settings are written only after the folder and program were found and confirmed; a
        // failed write ends the loop with false.
        const ResultadoOperacao gravado = config.gravaPathMOX(pasta);
        if (!gravado) {
            interacao.mensagem(gravado.erro, QString(), TipoMensagem::Erro);
            return false;
        }
        return true;
    }
}

} // namespace quorvel

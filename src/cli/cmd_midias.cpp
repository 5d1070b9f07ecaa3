// quorvel-cli midias / enviar / anular: the media catalogue of the data
// folder, the sending of media through the transmitter program and the
// cancellation request for transmitted media.

#include "comando.h"

#include "base/config_ini.h"
#include "base/identidade.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "base/pastas.h"
#include "media/anulacao_envios.h"
#include "media/catalogo_midias.h"
#include "media/catalogo_xml.h"
#include "media/compressao.h"
#include "media/documento_xml.h"
#include "media/envio_midias.h"
#include "view/texto_justificado.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace quorvel;
using namespace quorvel::cli;

namespace {

Pastas pastasDoContexto(const Contexto &ctx)
{
    // The data folder is the one Pastas::resolveDirCorrente picks from the context's data folder
    // and the program's own directory; each of the three commands builds its catalogue on it.
    return Pastas(Pastas::resolveDirCorrente(ctx.pastaDados, QCoreApplication::applicationDirPath()));
}

// One catalogue row as the display texts of the visible fields only, in field order, joined by
// "|"; hidden fields leave no empty column.
QString linhaMidia(const Tabela &t, int linha)
{
    const Registro r = t.registro(linha);
    QStringList campos;
    for (int c = 0; c < t.quantidadeCampos(); ++c)
        if (t.campo(c).visivel)
            campos << r.textoExibicao(c);
    return campos.join(QLatin1Char('|'));
}

// Reads the table's current row, so the caller must position it first, as comandoEnviar does with
// localiza: name, transmitted flag, protocol date, time and number, joined by "|".
QString estadoMidia(const Tabela &t)
{
    return t.texto(QStringLiteral("NM_ARQUIVO")) + QLatin1Char('|') + t.texto(QStringLiteral("FL_TRANSMITIDO"))
           + QLatin1Char('|') + t.texto(QStringLiteral("DT_PROTOCOLO")) + QLatin1Char('|')
           + t.texto(QStringLiteral("HR_PROTOCOLO")) + QLatin1Char('|') + t.texto(QStringLiteral("NR_PROTOCOLO"));
}

// The catalogue of the data folder, freshly built.
struct Catalogo
{
    Pastas pastas;
    // Holds cdsArquivosTransmissiveis, the table every command reads and marks.
    ModuloDados dm;
    // The state shared by DescompactaArquivosZib and EnviaMidiasSelecionadas; it must be the same
    // object for both calls.
    CatalogoMidias estado;
};

// The working folders are created before the media files are read; on failure the reason is
// printed and the caller exits with SaidaFalha without touching the catalogue.
bool constroi(Contexto &ctx, Catalogo &c)
{
    if (!c.pastas.CriaDiretorios()) {
        ctx.erro(QStringLiteral("não foi possível criar as pastas de trabalho em ")
                 + QDir::toNativeSeparators(c.pastas.DirCorrente()));
        return false;
    }
    DescompactaArquivosZib(c.dm.cdsArquivosTransmissiveis, c.estado, c.pastas, *ctx.interacao);
    return true;
}

// The media files named on the command line, as names (folders dropped).
// Options are taken out of `args`.
QStringList nomesDasMidias(const QStringList &args)
{
    // Only the file name is kept, so "pasta/x.zib" and "x.zib" both look up x.zib in Arquivos_ZIB.
    QStringList nomes;
    for (const QString &a : args)
        nomes << QFileInfo(a).fileName();
    return nomes;
}

int comandoMidias(Contexto &ctx)
{
    // midias takes no arguments; anything given is a usage error.
    if (!ctx.args.isEmpty())
        return ctx.uso(QStringLiteral("uso: quorvel-cli midias"));
    Catalogo c{pastasDoContexto(ctx), {}, {}};
    if (!constroi(ctx, c))
        return SaidaFalha;
    const Tabela &t = c.dm.cdsArquivosTransmissiveis;
    for (int i = 0; i < t.quantidade(); ++i)
        *ctx.out << linhaMidia(t, i) << '\n';
    return SaidaOk;
}

int comandoEnviar(Contexto &ctx)
{
    if (ctx.args.isEmpty())
        return ctx.uso(QStringLiteral("uso: quorvel-cli enviar ARQUIVO.zib... [--sim]"));
    Catalogo c{pastasDoContexto(ctx), {}, {}};
    if (!constroi(ctx, c))
        return SaidaFalha;
    Tabela &t = c.dm.cdsArquivosTransmissiveis;
    const DocumentoParametros parametros;
    const QStringList nomes = nomesDasMidias(ctx.args);
    bool algumaDeFora = false;
    for (const QString &nome : nomes) {
        // Name lookup ignores case, so "X.ZIB" finds x.zib.
        const int linha = t.procura({QStringLiteral("NM_ARQUIVO")}, {nome}, OpcaoLocalizacao::SemCaixa);
        // A name missing from the catalogue is skipped only when its file exists in Arquivos_ZIB;
        // an unknown file ends the command before anything is sent.
        if (linha < 0 && QFileInfo::exists(c.pastas.DirZIB() + QLatin1Char('/') + nome)) {
            // The catalogue could not read it and said why: it is left out
            // and the others are sent.
            ctx.erro(QStringLiteral("mídia deixada fora do envio (não pôde ser lida): ") + nome);
            algumaDeFora = true;
            continue;
        }
        if (linha < 0)
            return ctx.erro(QStringLiteral("mídia não encontrada na pasta Arquivos_ZIB: ") + nome);
        // The row must be current before its flag is read; a row already marked "S" is not marked
        // again, so a name given twice is marked once.
        t.vaiParaLinha(linha);
        if (t.texto(QStringLiteral("FL_ENVIAR")) != QLatin1String("S"))
            MarcaLinhaParaEnvio(t, linha, true, parametros, *ctx.interacao);
    }
    // Reached when every name was left out or none could be marked; nothing is sent and the exit
    // is SaidaInvalido.
    if (!RetornaTemArquivoParaEnvio(t))
        return ctx.erro(QStringLiteral("nenhuma mídia pôde ser marcada para envio"), SaidaInvalido);

    const ConfigIni config(c.pastas);
    OpcoesEnvio opcoes;
    // The transmitter path stored in CONFIG.ini, with the default folder as the alternative.
    opcoes.pathMoxArmazenado = config.PathMOX();
    opcoes.pastaPadrao = ConfigIni::PathMOXPadrao();
    opcoes.identidade = identidadeDoSistema();
    const ResultadoEnvio r = EnviaMidiasSelecionadas(t, c.estado, c.pastas, *ctx.interacao, opcoes);
    if (r.pastaRecusada)
        return SaidaFalha; // the refusal was shown
    if (!r.confirmado)
        return ctx.erro(QStringLiteral("envio não confirmado (use --sim para confirmar)"));
    // Only when the transmitter did not start and no result was recovered is the run a failure;
    // recovered results still get their state lines printed.
    if (!r.transmissorIniciado && r.recuperados.isEmpty())
        return SaidaFalha;

    // A file left out earlier makes the exit 1 even when every other file was transmitted.
    bool todos = !algumaDeFora;
    for (const QString &nome : nomes) {
        // localiza also makes the found row current, which estadoMidia relies on.
        if (!t.localiza(QStringLiteral("NM_ARQUIVO"), nome, OpcaoLocalizacao::SemCaixa))
            continue;
        *ctx.out << estadoMidia(t) << '\n';
        todos = todos && t.texto(QStringLiteral("FL_TRANSMITIDO")) == TransmitidoSim;
    }
    return todos ? SaidaOk : SaidaInvalido;
}

int comandoAnular(Contexto &ctx)
{
    QStringList args;
    QString justificativa;
    // The justification is either the next argument or the text after "=", 16 being the length of
    // "--justificativa="; every other argument is a media name.
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        if (a == QLatin1String("--justificativa")) {
            if (i + 1 >= ctx.args.size())
                return ctx.uso(QStringLiteral("a opção --justificativa exige um texto"));
            justificativa = ctx.args.at(++i);
        } else if (a.startsWith(QLatin1String("--justificativa="))) {
            justificativa = a.mid(16);
        } else {
            args << a;
        }
    }
    if (args.isEmpty())
        return ctx.uso(QStringLiteral("uso: quorvel-cli anular ARQUIVO.zib... [--justificativa TEXTO] [--sim]"));

    Catalogo c{pastasDoContexto(ctx), {}, {}};
    if (!constroi(ctx, c))
        return SaidaFalha;
    Tabela &t = c.dm.cdsArquivosTransmissiveis;
    EstadoAnulacao estado;
    // Cancellation mode is switched on here, and each later return goes through FechaAnulacao
    // first.
    AtivaAnulacao(t, estado);

    // Empty until the first media file named fills it; later files do not change it.
    EmpresaCabecalho empresa;
    for (const QString &nome : nomesDasMidias(args)) {
        const int linha = t.procura({QStringLiteral("NM_ARQUIVO")}, {nome}, OpcaoLocalizacao::SemCaixa);
        if (linha < 0) {
            FechaAnulacao(t);
            return ctx.erro(QStringLiteral("a mídia não foi transmitida ou não está na pasta Arquivos_ZIB: ") + nome,
                            SaidaInvalido);
        }
        t.vaiParaLinha(linha);
        // Rows already marked for cancellation are left as they are.
        if (t.texto(QStringLiteral("FL_ANULAR")) != QLatin1String("S"))
            ClicaCelulaAnulacao(t, estado, linha, true);
        if (empresa.CD_IE.isEmpty()) {
            // No company is selected here: the request takes the registration
            // and period of the first media file named.
            try {
                // The file is read by a lambda called on the spot; a file that cannot be opened
                // yields an empty array.
                const QByteArray doc = DescomprimirDados([&] {
                    QFile f(c.pastas.DirZIB() + QLatin1Char('/') + t.texto(QStringLiteral("NM_ARQUIVO")));
                    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                }());
                const TCatalogoXml cat = RetornaCatalogoXml(LeDocumentoXmlDeDados(doc));
                empresa.CD_IE = t.texto(QStringLiteral("CD_IE"));
                empresa.FL_FINALIDADE = cat.FL_FINALIDADE;
                empresa.DS_DATABASE = cat.DS_DATABASE;
                empresa.DS_MES_APURACAO = cat.DS_MES_APURACAO;
            } catch (const std::exception &) {
                // Any std::exception while reading the document keeps only the registration from
                // the catalogue row, leaving the period fields unset.
                empresa.CD_IE = t.texto(QStringLiteral("CD_IE"));
            }
        }
    }
    estado.CheckBoxLeitura = true;
    // Empty when --justificativa was not given.
    estado.MemoJustificativas = justificativa;

    ContextoAnulacao contexto{c.pastas, empresa, identidadeDoSistema(), GeraTextoJustificado, {}};
    const ResultadoAnulacao r = GeraArquivoAnulacao(t, estado, contexto, *ctx.interacao);
    FechaAnulacao(t);
    // podeFechar tells a generation that failed (true) from a question that was not confirmed
    // (false).
    if (!r.gerado)
        return ctx.erro(r.podeFechar ? QStringLiteral("o arquivo de anulação não foi gerado")
                                     : QStringLiteral("anulação não confirmada (use --sim para confirmar)"));
    *ctx.out << QDir::toNativeSeparators(r.arquivoZib) << '\n';
    return SaidaOk;
}

// Each RegistroComando is a namespace-scope object, so the three commands are registered during
// static initialisation, with their help lines.
const RegistroComando registroMidias(
    QStringLiteral("midias"),
    QStringLiteral("midias                                lista as mídias geradas/transmitidas (uma linha por mídia)"),
    comandoMidias);

const RegistroComando registroEnviar(
    QStringLiteral("enviar"),
    QStringLiteral("enviar ARQUIVO.zib...                 envia as mídias pelo transmissor MOXTAVRO (PathMOX)"),
    comandoEnviar);

const RegistroComando registroAnular(
    QStringLiteral("anular"),
    QStringLiteral("anular ARQUIVO.zib... [--justificativa TEXTO]  gera o pedido de anulação de mídias transmitidas"),
    comandoAnular);

} // namespace

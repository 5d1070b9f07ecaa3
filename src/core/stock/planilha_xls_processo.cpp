// The .xls reading program seen from the program that asks for a reading:
// the answer it writes, its limits and the process that runs it.
//
// FreeXL parses a whole workbook with the file's own sizes and offsets, and
// a forged workbook can make it read past its buffers, leak or allocate
// without end. Running it in a process of its own, with a memory and a time
// limit, keeps any such fault there: what reaches the importing program is an
// answer it checks byte by byte, or a failed reading.

#include "stock/planilha_fonte.h"
#include "base/pastas.h"
#include "util/mensagens_sistema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

// The address-space limit cannot be used when the reading program is built
// with AddressSanitizer (its shadow memory is reserved up front); the
// program is built like this one.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_COM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature instead of defining __SANITIZE_ADDRESS__,
// so both are checked.
#define QUORVEL_COM_ASAN 1
#endif
#endif

namespace quorvel::detalhe {

namespace {

// Every answer starts with these six bytes and then a type byte: 'E' followed by one error text,
// or 'N' followed by the sheet names and, when a sheet was read, 'G' and its grid; decoding
// refuses anything that does not start with them.
const QByteArray assinaturaResposta = QByteArrayLiteral("QXLS1\n");

#if defined(Q_OS_UNIX)
// Address space of the reading program.
constexpr rlim_t kMemoriaLeitor = rlim_t(3) << 30;
#endif

// A text goes out as a four-byte little-endian count of its UTF-8 bytes followed by those bytes;
// "ação" gives 06 00 00 00 and six bytes, because ç and ã take two bytes each. Leitura::texto
// reads it back.
void poeTexto(QByteArray &saida, const QString &texto)
{
    const QByteArray utf8 = texto.toUtf8();
    char tamanho[4];
    qToLittleEndian(quint32(utf8.size()), tamanho);
    saida.append(tamanho, 4);
    saida.append(utf8);
}

// Four little-endian bytes: 258 becomes 02 01 00 00.
void poeNumero(QByteArray &saida, quint32 n)
{
    char bytes[4];
    qToLittleEndian(n, bytes);
    saida.append(bytes, 4);
}

// A cursor over an answer: each read checks how many bytes remain before taking any, so a
// truncated answer makes it return false instead of reading past the end.
class Leitura
{
public:
    explicit Leitura(const QByteArray &dados) : m_dados(dados) {}

    // True only when every byte has been consumed; decoding uses it to refuse an answer with bytes
    // left over.
    bool fim() const { return m_pos == m_dados.size(); }
    qsizetype restante() const { return m_dados.size() - m_pos; }

    bool numero(quint32 &n)
    {
        if (restante() < 4)
            return false;
        n = qFromLittleEndian<quint32>(m_dados.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool byte(char &c)
    {
        if (restante() < 1)
            return false;
        c = m_dados.at(m_pos++);
        return true;
    }
    // The declared length must not exceed `maximo` or the bytes that remain, so a forged length
    // cannot make this copy more than the answer holds.
    bool texto(QString &t, quint32 maximo)
    {
        quint32 n = 0;
        if (!numero(n) || n > maximo || qint64(n) > restante())
            return false;
        t = QString::fromUtf8(m_dados.constData() + m_pos, qsizetype(n));
        m_pos += n;
        return true;
    }

private:
    const QByteArray &m_dados;
    qsizetype m_pos = 0;
};

} // namespace

// A non-empty error gives 'E' and that text alone, dropping names and grid. Otherwise the grid is
// written row by row as exactly linhas × colunas texts: a 2 × 3 grid gives six, and a cell missing
// from a short row of `celulas` goes out as an empty text.
QByteArray CodificaRespostaLeitorXls(const RespostaLeitorXls &resposta)
{
    QByteArray saida = assinaturaResposta;
    if (!resposta.erro.isEmpty()) {
        saida.append('E');
        poeTexto(saida, resposta.erro);
        return saida;
    }
    saida.append('N');
    poeNumero(saida, quint32(resposta.nomes.size()));
    for (const QString &nome : resposta.nomes)
        poeTexto(saida, nome);
    if (resposta.grade) {
        const GradePlanilha &g = *resposta.grade;
        saida.append('G');
        poeNumero(saida, quint32(g.linhas));
        poeNumero(saida, quint32(g.colunas));
        for (int l = 0; l < g.linhas; ++l)
            for (int c = 0; c < g.colunas; ++c)
                poeTexto(saida, l < g.celulas.size() && c < g.celulas.at(l).size() ? g.celulas.at(l).at(c)
                                                                                    : QString());
    }
    return saida;
}

// Mirrors CodificaRespostaLeitorXls: an error must be non-empty and end the answer. The names may
// number at most limites.planilhas, each at most 64 KB. A grid must be within the row, column and
// cell limits, and nothing may follow it.
std::optional<RespostaLeitorXls> DecodificaRespostaLeitorXls(const QByteArray &dados,
                                                             const LimitesLeituraPlanilha &limites)
{
    if (!dados.startsWith(assinaturaResposta))
        return std::nullopt;
    const QByteArray corpo = dados.mid(assinaturaResposta.size());
    Leitura r(corpo);
    RespostaLeitorXls resposta;
    char tipo = 0;
    if (!r.byte(tipo))
        return std::nullopt;
    if (tipo == 'E') {
        if (!r.texto(resposta.erro, 64 * 1024) || resposta.erro.isEmpty() || !r.fim())
            return std::nullopt;
        return resposta;
    }
    if (tipo != 'N')
        return std::nullopt;
    quint32 quantidade = 0;
    if (!r.numero(quantidade) || quantidade > quint32(limites.planilhas))
        return std::nullopt;
    for (quint32 i = 0; i < quantidade; ++i) {
        QString nome;
        if (!r.texto(nome, 64 * 1024))
            return std::nullopt;
        resposta.nomes.append(nome);
    }
    // An answer with nothing after the names is what an opening asks for.
    if (r.fim())
        return resposta;
    quint32 linhas = 0, colunas = 0;
    if (!r.byte(tipo) || tipo != 'G' || !r.numero(linhas) || !r.numero(colunas))
        return std::nullopt;
    // Sizes are checked before anything is reserved for them: rows and columns must both be zero
    // or both be non-zero, and 1000 × 100 cells need at least 400000 bytes left, or the answer is
    // refused.
    if (linhas > quint32(limites.linhas) || colunas > quint32(limites.colunas)
        || qint64(linhas) * qint64(colunas) > limites.celulas || (linhas == 0) != (colunas == 0)
        // Every cell takes at least its four length bytes.
        || qint64(linhas) * qint64(colunas) * 4 > r.restante())
        return std::nullopt;
    GradePlanilha g;
    g.linhas = int(linhas);
    g.colunas = int(colunas);
    g.celulas.reserve(g.linhas);
    for (quint32 l = 0; l < linhas; ++l) {
        QStringList linha;
        linha.reserve(g.colunas);
        for (quint32 c = 0; c < colunas; ++c) {
            QString texto;
            // The only bound on a cell's length is the bytes left; the total is already checked
            // against the cell limit.
            if (!r.texto(texto, quint32(r.restante())))
                return std::nullopt;
            linha.append(texto);
        }
        g.celulas.append(linha);
    }
    if (!r.fim())
        return std::nullopt;
    resposta.grade = std::move(g);
    return resposta;
}

// Nine limits, comma-joined in the fixed order LeArgumentoLimitesXls reads back. bytesRespostaXls
// is not among them: only this side checks the answer's size.
QString ArgumentoLimitesXls(const LimitesLeituraPlanilha &l)
{
    QStringList partes;
    for (const qint64 n : {l.bytesArquivo, l.bytesDescompactados, qint64(l.linhas), qint64(l.colunas), l.celulas,
                           qint64(l.textosCompartilhados), qint64(l.profundidadeXml), qint64(l.planilhas),
                           qint64(l.segundosXls)})
        partes.append(QString::number(n));
    return partes.join(QLatin1Char(','));
}

// Needs exactly nine non-negative integers, and all but file bytes, uncompressed bytes and cells
// (positions 0, 1 and 4) must fit in an int. Nothing in `l` changes unless every part parses, so
// "1,2" leaves it as it was.
bool LeArgumentoLimitesXls(const QString &argumento, LimitesLeituraPlanilha &l)
{
    const QStringList partes = argumento.split(QLatin1Char(','));
    if (partes.size() != 9)
        return false;
    qint64 n[9];
    for (int i = 0; i < 9; ++i) {
        bool ok = false;
        n[i] = partes.at(i).toLongLong(&ok);
        if (!ok || n[i] < 0 || (i != 0 && i != 1 && i != 4 && n[i] > 0x7FFFFFFF))
            return false;
    }
    l.bytesArquivo = n[0];
    l.bytesDescompactados = n[1];
    l.linhas = int(n[2]);
    l.colunas = int(n[3]);
    l.celulas = n[4];
    l.textosCompartilhados = int(n[5]);
    l.profundidadeXml = int(n[6]);
    l.planilhas = int(n[7]);
    l.segundosXls = int(n[8]);
    return true;
}

// Tried in order: the QUORVEL_LEITOR_XLS variable, a quorvel-xls next to this program, the
// installed path, and the path fixed at build time. An installed program that lacks its reader
// gets an empty text; otherwise an empty text means none was found.
QString CaminhoLeitorXls()
{
    const QString doAmbiente = qEnvironmentVariable("QUORVEL_LEITOR_XLS");
    if (!doAmbiente.isEmpty())
        return doAmbiente;
    if (QCoreApplication::instance()) {
        const QString pastaPrograma = QCoreApplication::applicationDirPath();
        const QString aoLado = pastaPrograma + QStringLiteral("/quorvel-xls");
        if (QFileInfo(aoLado).isExecutable())
            return aoLado;
        // Installed from the package: PREFIX/lib/quorvel/quorvel-xls, and
        // never the reader of the tree it was built from.
        if (Pastas::programaInstalado(pastaPrograma)) {
            const QString instalado =
                QDir::cleanPath(pastaPrograma + QStringLiteral("/../lib/quorvel/quorvel-xls"));
            return QFileInfo(instalado).isExecutable() ? instalado : QString();
        }
    }
#ifdef QUORVEL_LEITOR_XLS_COMPILADO
    const QString daCompilacao = QStringLiteral(QUORVEL_LEITOR_XLS_COMPILADO);
    if (QFileInfo(daCompilacao).isExecutable())
        return daCompilacao;
#endif
    return {};
}

namespace {

class FonteXlsIsolada final : public FontePlanilha
{
public:
    explicit FonteXlsIsolada(const LimitesLeituraPlanilha &limites) : m_limites(limites) {}

    // Without a sheet index the reader answers with the names only; they are kept for nomes().
    bool abre(const QString &caminho, QString *erro) override
    {
        m_caminho = caminho;
        const std::optional<RespostaLeitorXls> r = executa({}, erro);
        if (!r)
            return false;
        m_nomes = r->nomes;
        return true;
    }
    QStringList nomes() const override { return m_nomes; }
    // Each reading starts a new reader process on the file with the sheet index. An answer without
    // a grid counts as a damaged file.
    std::optional<GradePlanilha> le(int indice, QString *erro) override
    {
        const std::optional<RespostaLeitorXls> r = executa(QString::number(indice), erro);
        if (!r)
            return std::nullopt;
        if (!r->grade) {
            *erro = MensagemPlanilhaDanificada(m_caminho, QStringLiteral("resposta incompleta do leitor de .xls"));
            return std::nullopt;
        }
        return r->grade;
    }

private:
    // Runs the reading program and checks its answer; a message in `erro`
    // when there is none to use.
    std::optional<RespostaLeitorXls> executa(const QString &planilha, QString *erro) const;
    std::optional<RespostaLeitorXls> respostaGrandeDemais(QString *erro) const
    {
        *erro = MensagemLimitePlanilha(m_caminho, QStringLiteral("conteúdo lido da planilha com mais de ")
                                                      + TextoQuantidade(m_limites.bytesRespostaXls)
                                                      + QStringLiteral(" bytes"));
        return std::nullopt;
    }

    LimitesLeituraPlanilha m_limites;
    QString m_caminho;
    QStringList m_nomes;
};

// Starts the reader with the limits, the file and the optional sheet index. It collects standard
// output until the process ends, the answer grows past bytesRespostaXls or the time limit passes,
// then decodes and checks the answer.
std::optional<RespostaLeitorXls> FonteXlsIsolada::executa(const QString &planilha, QString *erro) const
{
    const auto falha = [&](const QString &detalhe) -> std::optional<RespostaLeitorXls> {
        *erro = MensagemPlanilhaDanificada(m_caminho, detalhe);
        return std::nullopt;
    };
    const QString programa = CaminhoLeitorXls();
    if (programa.isEmpty()) {
        *erro = QStringLiteral("O programa de leitura de planilhas .xls (quorvel-xls) não foi encontrado.");
        return std::nullopt;
    }
    QStringList argumentos{ArgumentoLimitesXls(m_limites), m_caminho};
    if (!planilha.isEmpty())
        argumentos.append(planilha);

    QProcess processo;
    processo.setProgram(programa);
    processo.setArguments(argumentos);
    // The reader gets no input, and its error output is discarded, so only standard output is
    // read.
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(QProcess::nullDevice());
#if defined(Q_OS_UNIX)
    // At least one second even when the limit is zero. The CPU limit is soft at that value and
    // hard one second later, and core dumps are turned off.
    const rlim_t segundos = rlim_t(std::max(1, m_limites.segundosXls));
    processo.setChildProcessModifier([segundos] {
        // Runs in the child between fork and exec: system calls only.
        struct rlimit semNucleo = {0, 0};
        setrlimit(RLIMIT_CORE, &semNucleo);
        struct rlimit cpu = {segundos, segundos + 1};
        setrlimit(RLIMIT_CPU, &cpu);
#if !defined(QUORVEL_COM_ASAN)
        struct rlimit memoria = {kMemoriaLeitor, kMemoriaLeitor};
        setrlimit(RLIMIT_AS, &memoria);
#endif
    });
#endif
    processo.start();
    if (!processo.waitForStarted(30000)) {
        *erro = QStringLiteral("Não foi possível executar o programa de leitura de planilhas .xls (")
                + programa + QStringLiteral("): ") + DescricaoErroProcesso(processo);
        return std::nullopt;
    }

    QByteArray saida;
    // A wall-clock deadline of the same length also stops a reader that is blocked or sleeping,
    // which uses no CPU time.
    const QDeadlineTimer prazo(qint64(std::max(1, m_limites.segundosXls)) * 1000);
    bool excedeuTamanho = false;
    // Output is drained every 100 ms so the pipe does not fill and stall the reader; the loop
    // leaves early on an oversized answer or an expired deadline.
    while (processo.state() != QProcess::NotRunning) {
        processo.waitForFinished(100);
        saida += processo.readAllStandardOutput();
        if (saida.size() > m_limites.bytesRespostaXls) {
            excedeuTamanho = true;
            break;
        }
        if (prazo.hasExpired())
            break;
    }
    // A reader still running is killed. Size is reported as a limit reached; time as an
    // interrupted reading.
    if (processo.state() != QProcess::NotRunning) {
        processo.kill();
        processo.waitForFinished(5000);
        if (excedeuTamanho)
            return respostaGrandeDemais(erro);
        return falha(QStringLiteral("leitura interrompida após ") + QString::number(m_limites.segundosXls)
                     + QStringLiteral(" segundos"));
    }
    // Takes what the reader wrote between the last poll and its exit.
    saida += processo.readAllStandardOutput();
    if (saida.size() > m_limites.bytesRespostaXls)
        return respostaGrandeDemais(erro);
    // A crash or a non-zero exit code is a failure whatever the output holds.
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        return falha(QStringLiteral("a leitura foi interrompida por uma falha"));
    std::optional<RespostaLeitorXls> r = DecodificaRespostaLeitorXls(saida, m_limites);
    if (!r)
        return falha(QStringLiteral("resposta inválida do leitor de .xls"));
    // The reader's own message, built from the file, is passed on unchanged.
    if (!r->erro.isEmpty()) {
        *erro = r->erro;
        return std::nullopt;
    }
    return r;
}

} // namespace

// The isolated source, which runs FreeXL only inside the reader process.
std::unique_ptr<FontePlanilha> CriaFonteXls(const LimitesLeituraPlanilha &limites)
{
    return std::make_unique<FonteXlsIsolada>(limites);
}

} // namespace quorvel::detalhe

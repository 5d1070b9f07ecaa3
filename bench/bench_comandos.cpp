// The commands a user runs on a large declaration, each as a real process
// beside `gzip -9` of the same final document: a purpose-11 company with
// 100,000 stock items in a temporary data folder (register, NCM and FEM
// tables, the items imported by `quorvel-cli importar`), then
//
//   gerar   `quorvel-cli --sim gerar 2`: load, mode-2 check, document, seal,
//           media file (from process start to the sealed media file), run
//           when a document of an earlier generation is in place, as it is
//           from the second generation on (the first one is run beforehand
//           and reported as gerar1)
//   validar `quorvel-cli validar 2`: load and mode-2 check of every item
//   ver     `quorvel-cli ver MEDIA.zib`: the viewer's open and text view
//   gzip9   `gzip -9 -c DOCUMENT` of the document gerar wrote
//
// For each: wall time (ms), CPU time (user + system, ms), the ratio of both
// to gzip -9 and the peak resident memory of the process (ru_maxrss from
// wait4, MB). gerar and validar also report their phases (QUORVEL_FASES):
// `_inicio_ms` (main up to the command), `_abertura_ms` (NCM and FEM tables,
// company selection: stock load and the earlier document's parameters),
// `_verificacao_ms` or `_geracao_ms` (the mode-2 check; the generation from
// company check to media file) and `_fim_ms` (the rest of the wall time:
// process start and exit), and `_cpu_principal_ms` / `_razao_cpu_principal`:
// the CPU time of the command's main thread alone (what its wall time is
// when the work it hands to a second thread has a core of its own). Goals: gerar <= 1.25 x gzip -9, validar <= 0.3 x,
// ver <= 0.6 x, each under 250 MB. The machine may be shared: CPU ratios
// are the steadier ones.
//
// Run: bash scripts/bench.sh comandos   (QUORVEL_ITENS changes the item
// count, for example 10000 under callgrind; with QUORVEL_MANTER_PASTA set the
// data folder is kept and its path printed, to profile one command alone;
// QUORVEL_CLI names another quorvel-cli to measure, such as an older build)

#include "tables/arquivo_tabela_ncm.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace quorvel;

namespace {

int quantidadeItens()
{
    const QByteArray n = qgetenv("QUORVEL_ITENS");
    const int v = n.isEmpty() ? 100000 : n.toInt();
    return v > 0 ? v : 100000;
}

struct Medida
{
    bool ok = false;
    int codigo = -1;
    double paredeMs = 0;
    double cpuMs = 0;
    double picoMB = 0;
    // The phases the command reported (QUORVEL_FASES): name -> ms.
    std::vector<std::pair<std::string, double>> fases;
    // The CPU time of its main thread alone (ms; 0 when not reported).
    double cpuPrincipalMs = 0;
};

double agoraMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Runs `programa` with `argumentos`, standard output to `saida` (a file) and
// standard error to `saida` + ".err"; the child's own times and peak memory
// come from wait4, its phases from the "fase NOME_ms=X" lines it printed.
Medida executa(const QString &programa, const QStringList &argumentos, const QString &saida)
{
    std::vector<std::string> textos;
    textos.push_back(QFile::encodeName(programa).toStdString());
    for (const QString &a : argumentos)
        textos.push_back(QFile::encodeName(a).toStdString());
    std::vector<char *> argv;
    for (std::string &t : textos)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    const std::string destino = QFile::encodeName(saida).toStdString();
    const std::string destinoErros = destino + ".err";

    Medida m;
    const double inicio = agoraMs();
    const pid_t pid = fork();
    if (pid < 0)
        return m;
    if (pid == 0) {
        const int out = open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(destinoErros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0)
            _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid)
        return m;
    m.paredeMs = agoraMs() - inicio;
    m.cpuMs = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
              + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    m.picoMB = double(u.ru_maxrss) / 1024.0;
    m.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.ok = m.codigo == 0;
    QFile erros(QFile::decodeName(QByteArray::fromStdString(destinoErros)));
    if (erros.open(QIODevice::ReadOnly)) {
        for (const QByteArray &linha : erros.readAll().split('\n')) {
            if (linha.startsWith("cpu principal_ms="))
                m.cpuPrincipalMs = linha.mid(17).toDouble();
            if (!linha.startsWith("fase "))
                continue;
            const qsizetype igual = linha.indexOf("_ms=");
            if (igual > 5)
                m.fases.emplace_back(linha.mid(5, igual - 5).toStdString(), linha.mid(igual + 4).toDouble());
        }
    }
    return m;
}

QString caminhoGzip()
{
    for (const char *c : {"/usr/bin/gzip", "/bin/gzip"})
        if (QFileInfo(QString::fromLatin1(c)).isExecutable())
            return QString::fromLatin1(c);
    return QString();
}

QString codigoNcm(int i)
{
    return QString::number(22030000 + i % 5000);
}

// Values that the mode-2 check of purpose 11 accepts: PMPF rows (TP_VALOR 1)
// and margin rows (TP_VALOR 2, 40 %), bases and taxes rounded up.
QByteArray itensDeEstoque(int itens)
{
    QByteArray texto = "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|TP_VALOR|VR_UNITARIO_PMPF|"
                       "PC_REDUCAO_BC|PC_MVA|VR_BC_ST|VR_ICMS_ST|ALQ_ICMS_ST|\r\n";
    texto.reserve(itens * 140);
    char linha[512];
    for (int i = 0; i < itens; ++i) {
        const double qt = 1 + i % 50 + double(i % 1000) / 1000.0;
        const double vu = 1 + i % 300 + 0.99;
        const bool margem = i % 2 == 1;
        const double mva = margem ? 40 : 0;
        const double bc = std::ceil(qt * vu * (1 + mva / 100) * 100) / 100 + 0.5;
        const double icms = std::ceil(bc * 18) / 100 + 0.5;
        std::snprintf(linha, sizeof linha,
                      "SP-%06d|%s|%lld|Cerveja pilsen lata 350 ml fardo com 12 unidades - a\xE7\xE3o %d|UN|"
                      "%.3f|%d|%.2f|0|%.0f|%.2f|%.2f|18|\r\n",
                      i, codigoNcm(i).toLatin1().constData(), 7891234000000LL + i, i, qt, margem ? 2 : 1, vu, mva,
                      bc, icms);
        texto += linha;
    }
    texto.replace('.', ','); // the user's export: comma decimals
    return texto;
}

struct Pasta
{
    QTemporaryDir tmp;
    QString dir;
    QString cli = qEnvironmentVariableIsEmpty("QUORVEL_CLI") ? QStringLiteral(QUORVEL_CLI_PATH)
                                                             : qEnvironmentVariable("QUORVEL_CLI");
    QString erro;

    QString arquivo(const QString &nome) const { return tmp.filePath(nome); }

    bool escreve(const QString &nome, const QByteArray &bytes) const
    {
        QFile f(arquivo(nome));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    Pasta(int itens) : dir(tmp.filePath(QStringLiteral("dados")))
    {
        if (qEnvironmentVariableIsSet("QUORVEL_MANTER_PASTA")) {
            tmp.setAutoRemove(false);
            std::fprintf(stderr, "pasta de dados: %s\n", qPrintable(dir));
        }
        QDir().mkpath(dir + QStringLiteral("/Arquivos_BIN"));
        if (!QFile::copy(QStringLiteral(QUORVEL_TEST_DATA "/empresas/Empresas.txt"),
                         dir + QStringLiteral("/Empresas.txt"))
            || !QFile::setPermissions(dir + QStringLiteral("/Empresas.txt"), QFile::ReadOwner | QFile::WriteOwner)) {
            erro = QStringLiteral("cadastro de empresas");
            return;
        }
        LinhasNcm ncm;
        for (int i = 0; i < 5000; ++i)
            ncm.push_back({codigoNcm(i), QStringLiteral("Cervejas de malte %1").arg(i), QString(), QString()});
        if (!GravaArquivoTabelaNcm(ncm, dir + QStringLiteral("/Arquivos_BIN/TabNCM.bin"))) {
            erro = QStringLiteral("tabela NCM");
            return;
        }
        QByteArray fem = "FL_APLICAR|CD_NCM|PC_MVA|DS_DESCRICAO\r\n";
        for (int i = 0; i < 50; ++i)
            fem += "Sim|" + codigoNcm(i * 97).toLatin1() + "|30|Cervejas\r\n";
        const QString sai = arquivo(QStringLiteral("preparo.txt"));
        if (!escreve(QStringLiteral("fem.txt"), fem)
            || !executa(cli, {QStringLiteral("--dir"), dir, QStringLiteral("fem"), QStringLiteral("importar"),
                              arquivo(QStringLiteral("fem.txt"))},
                        sai)
                    .ok) {
            erro = QStringLiteral("tabela FEM");
            return;
        }
        if (!escreve(QStringLiteral("itens.txt"), itensDeEstoque(itens))
            || !executa(cli, {QStringLiteral("--dir"), dir, QStringLiteral("importar"), QStringLiteral("2"),
                              arquivo(QStringLiteral("itens.txt"))},
                        sai)
                    .ok)
            erro = QStringLiteral("importação dos itens");
    }
};

// The two paths gerar prints: the document and the media file.
QStringList caminhosGerados(const QString &saida)
{
    QFile f(saida);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void publica(benchmark::State &state, const char *nome, const Medida &m, const Medida &gzip)
{
    const std::string n(nome);
    state.counters[n + "_ms"] = m.paredeMs;
    state.counters[n + "_cpu_ms"] = m.cpuMs;
    state.counters[n + "_pico_MB"] = m.picoMB;
    if (gzip.paredeMs > 0)
        state.counters[n + "_razao"] = m.paredeMs / gzip.paredeMs;
    if (gzip.cpuMs > 0)
        state.counters[n + "_razao_cpu"] = m.cpuMs / gzip.cpuMs;
    // Phases: process start to the command, each phase the command reports,
    // and what is left of the wall time (the end of the process).
    double soma = 0;
    for (const auto &[fase, ms] : m.fases) {
        state.counters[n + "_" + fase + "_ms"] = ms;
        soma += ms;
    }
    if (!m.fases.empty())
        state.counters[n + "_fim_ms"] = m.paredeMs - soma;
    // The main thread's CPU time: what the wall time is when the work done
    // beside it has a core of its own.
    if (m.cpuPrincipalMs > 0) {
        state.counters[n + "_cpu_principal_ms"] = m.cpuPrincipalMs;
        if (gzip.cpuMs > 0)
            state.counters[n + "_razao_cpu_principal"] = m.cpuPrincipalMs / gzip.cpuMs;
    }
}

void BM_ComandosComoProcessos(benchmark::State &state)
{
    qputenv("QUORVEL_FASES", "1");
    const int itens = quantidadeItens();
    Pasta p(itens);
    if (!p.erro.isEmpty()) {
        state.SkipWithError(QString(QStringLiteral("preparo falhou: ") + p.erro).toStdString().c_str());
        return;
    }
    const QString gzip = caminhoGzip();
    if (gzip.isEmpty()) {
        state.SkipWithError("gzip não encontrado");
        return;
    }
    const QString saida = p.arquivo(QStringLiteral("saida.txt"));
    Medida gerar1, gerar, validar, ver, gz;
    QString documento, midia;
    for (auto _ : state) {
        gerar1 = executa(p.cli, {QStringLiteral("--dir"), p.dir, QStringLiteral("--sim"), QStringLiteral("gerar"),
                                 QStringLiteral("2")},
                         saida);
        gerar = executa(p.cli, {QStringLiteral("--dir"), p.dir, QStringLiteral("--sim"), QStringLiteral("gerar"),
                                QStringLiteral("2")},
                        saida);
        const QStringList caminhos = caminhosGerados(saida);
        if (!gerar1.ok || !gerar.ok || caminhos.size() != 2) {
            state.SkipWithError("gerar não gravou a mídia");
            return;
        }
        documento = caminhos.at(0);
        midia = caminhos.at(1);
        gz = executa(gzip, {QStringLiteral("-9"), QStringLiteral("-c"), documento},
                     p.arquivo(QStringLiteral("referencia.gz")));
        validar = executa(p.cli, {QStringLiteral("--dir"), p.dir, QStringLiteral("validar"), QStringLiteral("2")},
                          saida);
        ver = executa(p.cli, {QStringLiteral("ver"), midia}, saida);
        if (!gz.ok || !validar.ok || !ver.ok) {
            state.SkipWithError("gzip, validar ou ver falhou");
            return;
        }
    }
    publica(state, "gerar1", gerar1, gz);
    publica(state, "gerar", gerar, gz);
    publica(state, "validar", validar, gz);
    publica(state, "ver", ver, gz);
    publica(state, "gzip9", gz, gz);
    state.counters["itens"] = itens;
    state.counters["xml_MB"] = double(QFileInfo(documento).size()) / (1024.0 * 1024.0);
    state.counters["zib_MB"] = double(QFileInfo(midia).size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_ComandosComoProcessos)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

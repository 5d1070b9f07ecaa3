// The batch against the single-company commands, as real processes of the
// built quorvel-cli: a register of 200 companies with 1,000 stock items each
// (purpose 4, modality 2). For validation and for generation, one run
// measures the sum of the single commands ("validar ID" / "gerar ID" for
// every company, one after the other) and then "lote validar" / "lote
// gerar" over the whole register. Goal: the batch within 0.6 times the sum
// on a 2-core machine.
//
// Reported per benchmark (manual time = the batch's wall time):
//   individuais_s  wall time of the single commands, summed
//   lote_s         wall time of the batch
//   razao          lote_s / individuais_s
//   cpu_*_s        user + system time of those processes
// Both generation runs find the documents of an earlier generation in place
// (a first batch generation, not measured, writes them), so both do the same
// work. Wall times depend on the machine's load: compare the two numbers of
// one run, not runs of different moments.
//
// QUORVEL_BENCH_LOTE_EMPRESAS and QUORVEL_BENCH_LOTE_ITENS change the sizes;
// QUORVEL_BENCH_LOTE_PASTA names an empty folder to use (and keep, for a
// profiler) instead of a temporary one.

#include "registry/identificadores.h"
#include "util/codificacao.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

int tamanho(const char *variavel, int padrao)
{
    const char *v = std::getenv(variavel);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : padrao;
}

const int kEmpresas = tamanho("QUORVEL_BENCH_LOTE_EMPRESAS", 200);
const int kItens = tamanho("QUORVEL_BENCH_LOTE_ITENS", 1000);

double cpuDosFilhos()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// quorvel-cli on the data folder; its exit code (-1 when it did not end).
int cli(const QString &dir, const QStringList &argumentos)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral(QUORVEL_CLI_PATH), QStringList{QStringLiteral("--dir"), dir} + argumentos);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// The data folder: the register, and the same items for every company.
struct Carteira
{
    QTemporaryDir pasta;
    QString dir = qEnvironmentVariableIsEmpty("QUORVEL_BENCH_LOTE_PASTA")
                      ? pasta.path()
                      : QDir(qEnvironmentVariable("QUORVEL_BENCH_LOTE_PASTA")).absolutePath();
    bool ok = QDir().mkpath(dir);

    Carteira()
    {
        QFile modelo(QStringLiteral(QUORVEL_TEST_DATA "/empresas/Empresas.txt"));
        if (!modelo.open(QIODevice::ReadOnly)) {
            ok = false;
            return;
        }
        const QList<QByteArray> linhas = modelo.readAll().split('\n');
        QByteArray linhaModelo;
        for (const QByteArray &l : linhas)
            if (l.startsWith("3|"))
                linhaModelo = l.trimmed();
        QByteArray cadastro = linhas.at(0).trimmed() + "\r\n";
        QStringList bases;
        for (int id = kEmpresas; id >= 1; --id) {
            QString ie;
            for (int d = 0; d < 100 && ie.isEmpty(); ++d) {
                const QString c = QStringLiteral("7%1%2").arg(id, 8, 10, QLatin1Char('0')).arg(d, 4, 10, QLatin1Char('0'));
                if (quorvel::ChecaInscQX(c))
                    ie = c;
            }
            QByteArray l = linhaModelo;
            l.replace(0, 2, QByteArray(QByteArray::number(id) + "|"));
            l.replace("|1234567890179|", QByteArray("|" + ie.toLatin1() + "|"));
            l.replace("|COMERCIAL \xC1GUA BOA LTDA|",
                      QByteArray("|" + quorvel::codificaWindows1252(QStringLiteral("EMPRESA %1 COMÉRCIO LTDA").arg(id))
                                 + "|"));
            cadastro += l + "\r\n";
            bases << QStringLiteral("AE") + ie + QStringLiteral("_1423_DC048589_2023_MA012024_LD022024");
        }
        QFile f(dir + QStringLiteral("/Empresas.txt"));
        ok = ok && f.open(QIODevice::WriteOnly) && f.write(cadastro) == cadastro.size();
        f.close();

        // Items imported once through the command, then the stock file copied.
        QByteArray itens =
            "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|VR_ICMS_FGP_STR|VR_FEM_FGP_REST|\r\n";
        for (int i = 1; i <= kItens; ++i)
            itens += QStringLiteral("P%1|22030000||CERVEJA %1|UN|%2|1,5|2,25|0|\r\n").arg(i).arg(i % 50 + 1).toLatin1();
        QFile entrada(dir + QStringLiteral("/itens.txt"));
        ok = ok && entrada.open(QIODevice::WriteOnly) && entrada.write(itens) == itens.size();
        entrada.close();
        ok = ok && cli(dir, {QStringLiteral("importar"), QString::number(kEmpresas), entrada.fileName()}) == 0;
        const QString csv = dir + QStringLiteral("/Arquivos_CSV/") + bases.first() + QStringLiteral(".csv");
        for (const QString &base : bases.mid(1))
            ok = ok && QFile::copy(csv, dir + QStringLiteral("/Arquivos_CSV/") + base + QStringLiteral(".csv"));
        // The documents of a first generation (see above).
        ok = ok && cli(dir, {QStringLiteral("--sim"), QStringLiteral("lote"), QStringLiteral("gerar")}) == 0;
    }
};

Carteira &carteira()
{
    static Carteira c;
    return c;
}

void compara(benchmark::State &estado, const QString &comando)
{
    Carteira &c = carteira();
    if (!c.ok) {
        estado.SkipWithError("the data folder could not be prepared");
        return;
    }
    for (auto _ : estado) {
        QElapsedTimer relogio;
        double cpu = cpuDosFilhos();
        relogio.start();
        for (int id = 1; id <= kEmpresas; ++id)
            if (cli(c.dir, {QStringLiteral("--sim"), comando, QString::number(id)}) != 0) {
                estado.SkipWithError("a single command failed");
                return;
            }
        const double individuais = double(relogio.nsecsElapsed()) / 1e9;
        const double cpuIndividuais = cpuDosFilhos() - cpu;

        cpu = cpuDosFilhos();
        relogio.restart();
        if (cli(c.dir, {QStringLiteral("--sim"), QStringLiteral("lote"), comando, QStringLiteral("--todas")}) != 0) {
            estado.SkipWithError("the batch failed");
            return;
        }
        const double lote = double(relogio.nsecsElapsed()) / 1e9;
        const double cpuLote = cpuDosFilhos() - cpu;

        estado.SetIterationTime(lote);
        estado.counters["individuais_s"] = individuais;
        estado.counters["lote_s"] = lote;
        estado.counters["razao"] = lote / individuais;
        estado.counters["cpu_individuais_s"] = cpuIndividuais;
        estado.counters["cpu_lote_s"] = cpuLote;
        estado.counters["empresas"] = kEmpresas;
        estado.counters["itens"] = kItens;
    }
}

void BM_LoteValidar(benchmark::State &estado)
{
    compara(estado, QStringLiteral("validar"));
}

void BM_LoteGerar(benchmark::State &estado)
{
    compara(estado, QStringLiteral("gerar"));
}

BENCHMARK(BM_LoteValidar)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LoteGerar)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // The command line's own platform choice needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Generating the declaration of a company with 100,000 stock items
// (purpose 11), end to end through the "Gerar envio" command, and phase by
// phase: the item pass (check hook, item elements, exact totals), the
// document (header, whitespace rewrite), the seal (SHA-1) and the compression
// (zlib level 9). The reference is `gzip -9` run as a process on the same
// final document. Goal: the whole generation within 1.5 times the gzip time,
// peak memory (VmHWM) under 300 MB.
//
// The item check stands in for the item rules with a hook that reads every
// visible field of the row, as the rules do; the rules' own cost is measured
// by bench_regras_item. Times are CPU times (all threads of the generation, the
// gzip process); wall times are shown beside them.

#include "base/catalogo_campos.h"
#include "base/identidade.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "media/compressao.h"
#include "media/declaracao.h"
#include "media/escrita_xml.h"
#include "media/geracao_envio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <fstream>
#include <string>

using namespace quorvel;

namespace {

constexpr int kItens = 100000;

double picoMemoriaMB()
{
    std::ifstream f("/proc/self/status");
    std::string linha;
    while (std::getline(f, linha))
        if (linha.rfind("VmHWM:", 0) == 0)
            return std::stod(linha.substr(6)) / 1024.0;
    return 0.0;
}

struct Empresa
{
    QTemporaryDir pasta;
    ModuloDados dm;
    DocumentoParametros documento;
    DadosDeclaracao dados;

    Empresa()
    {
        const QString dirXml = pasta.filePath(QStringLiteral("Arquivos_XML"));
        const QString dirZib = pasta.filePath(QStringLiteral("Arquivos_ZIB"));
        QDir().mkpath(dirXml);
        QDir().mkpath(dirZib);
        DadosDeclaracao &d = dados;
        d.FL_ORIGEMDADOS = QStringLiteral("2");
        d.CD_IE = QStringLiteral("0012345678901");
        d.CD_CNPJ = QStringLiteral("12345678000195");
        d.NM_EMPRESA = QStringLiteral("COMÉRCIO ATACADISTA SÃO JOÃO & FILHOS LTDA");
        d.TP_INFORMANTE = QStringLiteral("Contabilista");
        d.NM_INFORMANTE = QStringLiteral("MARIA DA SILVA");
        d.CD_DOCUMENTO = QStringLiteral("12345678909");
        d.DS_EMAIL = QStringLiteral("maria@exemplo.com.br");
        d.DS_TELEFONE = QStringLiteral("6133334444");
        d.FL_REGIME = QStringLiteral("1");
        d.DS_REGIME = QStringLiteral("1 - Simples Nacional");
        d.FL_FINALIDADE = QStringLiteral("1");
        d.FL_MODALIDADE = QStringLiteral("1");
        d.FL_SUBMODALIDADE = QStringLiteral("0");
        d.DS_DATABASE = QStringLiteral("31/01/2024");
        d.NR_DISPOSITIVO = QStringLiteral("004855");
        d.NR_DISPOSITIVO_ANO = QStringLiteral("2015");
        d.FL_APURAR_FEM = QStringLiteral("Sim");
        d.ArquivoEstoque_Xml = dirXml + QStringLiteral("/AE0012345678901_111_RS004855.2015_DR20240131.xml");
        d.DirZIB = dirZib;
        d.DirCorrente = pasta.path() + QLatin1Char('/');
        d.RegimeFinaModaValidas = documento.RegimeFinaModaValidas;
        d.elementoAmbiente = ElementoAmbienteExterno;
        d.empresaSelecionada = QStringLiteral("ID 1 - 0012345678901 - 1110 - ") + d.NM_EMPRESA;
        PreencheParametrosDoArquivo(d, documento);

        Tabela &t = dm.cdsDadosEstoque;
        const QStringList visiveis = CamposVisiveisNoCatalogo(QStringLiteral("11"));
        for (const Campo &c : t.campos())
            t.defineVisivel(c.nome, visiveis.contains(c.nome));
        const auto f = [&t](const char *nome) { return t.indiceCampo(QString::fromLatin1(nome)); };
        Tabela::Carga carga(t, kItens);
        for (int i = 0; i < kItens; ++i) {
            carga.novaLinha();
            carga.defineInteiro(f("NR_REGISTRO"), i + 1);
            carga.defineTexto(f("CD_SPED"), QStringLiteral("SP-%1").arg(i, 6, 10, QLatin1Char('0')));
            carga.defineTexto(f("CD_NCM"), QString::number(22030000 + i % 5000));
            carga.defineTexto(f("CD_EAN13"), QString::number(7891234000000LL + i));
            carga.defineTexto(f("DS_PRODMERC"),
                              QStringLiteral("Cerveja pilsen lata 350 ml fardo com 12 unidades - lote %1").arg(i));
            carga.defineTexto(f("TP_UNIDADE"), QStringLiteral("UN"));
            carga.defineTexto(f("TP_VALOR"), i % 2 ? QStringLiteral("2") : QStringLiteral("1"));
            carga.defineReal(f("QT_PRODMERC"), 1 + i % 50 + (i % 1000) / 1000.0);
            carga.defineReal(f("VR_UNITARIO_PMPF"), 1 + i % 300 + 0.99);
            carga.defineReal(f("PC_REDUCAO_BC"), 0);
            carga.defineReal(f("PC_MVA"), i % 2 ? 40 : 0);
            carga.defineReal(f("ALQ_ICMS_ST"), 18);
            carga.defineReal(f("VR_BC_ST"), 100 + (i % 9973) * 1.37);
            carga.defineReal(f("VR_ICMS_ST"), 18 + (i % 9973) * 0.2466);
        }
    }
};

// Reads every visible field of the row, as the item rules do.
void leituraDoItem(Tabela &t, int, QStringList &)
{
    double soma = 0;
    int tamanho = 0;
    for (int c = 0; c < t.quantidadeCampos(); ++c) {
        if (!t.campo(c).visivel)
            continue;
        if (t.campo(c).tipo == TipoCampo::Texto)
            tamanho += int(t.texto(c).size());
        else
            soma += t.real(c);
    }
    benchmark::DoNotOptimize(soma);
    benchmark::DoNotOptimize(tamanho);
}

// CPU time of this process (every thread), in ms: the machine running the
// benchmark may be shared, so wall time is reported too but CPU time is what
// is compared.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// CPU time (user + system) of finished child processes, in ms.
double cpuFilhosMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Cronometro
{
    QElapsedTimer parede;
    double cpu0 = 0;
    void inicia()
    {
        parede.start();
        cpu0 = cpuMs();
    }
    double cpu() const { return cpuMs() - cpu0; }
    double paredeMs() const { return double(parede.nsecsElapsed()) / 1e6; }
};

void BM_GeracaoDeclaracao100k(benchmark::State &state)
{
    Empresa e;
    InteracaoRoteirizada interacao;
    interacao.respondeSim(true);
    GanchosGeracao ganchos;
    ganchos.validaItem = leituraDoItem;
    ganchos.totais = &e.dm.cdsTotais;

    double totalMs = 0;
    double totalParedeMs = 0;
    for (auto _ : state) {
        Cronometro t;
        t.inicia();
        const ResultadoGeracao r = btGerarXMLClick(e.dm.cdsDadosEstoque, e.dados, false, ganchos, interacao);
        totalMs = t.cpu();
        totalParedeMs = t.paredeMs();
        if (r.desfecho != DesfechoGeracao::Gravada)
            state.SkipWithError("a geração não gravou o documento");
    }
    const double picoMB = picoMemoriaMB();

    // Phase by phase, on the same data.
    Cronometro t;
    ContextoItensXML contexto;
    contexto.validaItem = leituraDoItem;
    contexto.totais = &e.dm.cdsTotais;
    t.inicia();
    ResultadoDadosXML dados = RetornaDadosXML_DataSet(e.dm.cdsDadosEstoque, e.dados, false, contexto, interacao);
    const double itensMs = t.cpu();
    // The items are written (and digested) by a helper thread during the
    // pass: wall time below CPU time shows the overlap.
    const double itensParedeMs = t.paredeMs();

    t.inicia();
    QByteArray documento = LinhasCabecalhoXML(e.dados);
    documento += "<dados>" + dados.dados + "</dados>\r\n</arquivo>\r\n";
    dados.dados.clear();
    RemoveEspacosEntreElementos(documento);
    const double documentoMs = t.cpu();

    t.inicia();
    const QByteArray digesto = QCryptographicHash::hash(documento, QCryptographicHash::Sha1);
    benchmark::DoNotOptimize(digesto.data());
    const double seloMs = t.cpu();

    t.inicia();
    const QByteArray midia = ComprimirDados(documento);
    const double compressaoMs = t.cpu();

    // gzip -9 on the final document as written by the command.
    const QString final_ = e.dados.ArquivoEstoque_Xml;
    QProcess gzip;
    gzip.setStandardOutputFile(e.pasta.filePath(QStringLiteral("referencia.gz")));
    const double filhos0 = cpuFilhosMs();
    t.inicia();
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-9"), QStringLiteral("-c"), final_});
    const bool gzipOk = gzip.waitForFinished(-1) && gzip.exitCode() == 0;
    const double gzipParedeMs = t.paredeMs();
    const double gzipMs = cpuFilhosMs() - filhos0;
    if (!gzipOk)
        state.SkipWithError("gzip não pôde ser executado");

    state.counters["total_ms"] = totalMs;
    state.counters["total_parede_ms"] = totalParedeMs;
    state.counters["gzip9_parede_ms"] = gzipParedeMs;
    state.counters["itens_ms"] = itensMs;
    state.counters["itens_parede_ms"] = itensParedeMs;
    state.counters["documento_ms"] = documentoMs;
    state.counters["selo_ms"] = seloMs;
    state.counters["compressao_ms"] = compressaoMs;
    state.counters["gzip9_ms"] = gzipMs;
    state.counters["razao_gzip"] = gzipMs > 0 ? totalMs / gzipMs : 0;
    state.counters["pico_MB"] = picoMB;
    state.counters["xml_MB"] = double(QFileInfo(final_).size()) / (1024.0 * 1024.0);
    state.counters["zib_MB"] = double(midia.size()) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * kItens);
}

} // namespace

BENCHMARK(BM_GeracaoDeclaracao100k)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

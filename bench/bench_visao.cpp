// The media viewer at the size of the largest declaration: a media file of
// 100,000 items (purpose 50, 12 fields each) opened into the stock item table
// with its text view built. Goal: within 2 s and 400 MB. The peak resident
// memory of the process (VmHWM) is reported as the counter "VmHWM_MB".

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "media/compressao.h"
#include "view/visualizador_midia.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

// Number of stock items generated; after each load the stock table's row count must equal it
// exactly.
constexpr int kItens = 100000;

QByteArray documento(int itens)
{
    QByteArray d;
    // Reserves about 560 bytes per item plus 4096 for the header and tail, so for 100,000 items
    // about 56 MB is set aside once instead of the buffer growing during the appends.
    d.reserve(itens * 560 + 4096);
    d += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo>\r\n<cabecalho>\r\n"
         "<protocolo><data/><hora/><numero/></protocolo>\r\n"
         "<verificador_integridade>0A1B2C3D4E5F60718293A4B5C6D7E8F901234567</verificador_integridade>\r\n"
         "</cabecalho>\r\n<dados><empresa>\r\n"
         "<NomeEmpresarial><![CDATA[Com\xE9rcio de Bebidas Ltda]]></NomeEmpresarial>\r\n"
         "<IE><![CDATA[0012345678901]]></IE><CNPJ><![CDATA[11222333000181]]></CNPJ>\r\n"
         "<regimeApuracao><![CDATA[1 - Simples Nacional]]></regimeApuracao>\r\n"
         "<finalidade><![CDATA[5 - Complementa\xE7\xE3o]]></finalidade>\r\n"
         "<modalidade><![CDATA[0 - N\xE3o aplic\xE1vel]]></modalidade>\r\n"
         "</empresa>\r\n<parametrosEstoque>\r\n"
         "<nomeArquivo><![CDATA[AE0012345678901_1500_RS004855.2015_MA032024.xml]]></nomeArquivo>\r\n"
         "<quantidadeRegistros>";
    // The declared record count matches the number of registro elements written below.
    d += QByteArray::number(itens);
    d += "</quantidadeRegistros>\r\n</parametrosEstoque>\r\n";
    for (int i = 0; i < itens; ++i) {
        // The item index makes each code and description distinct, while the NCM cycles through
        // 9999 values: i = 10000 gives 22030000 + 1. Quantities and values use a comma as the
        // decimal mark.
        const QByteArray n = QByteArray::number(i);
        d += " <registro>\r\n   <cd_sped><![CDATA[SP" + n + "]]></cd_sped>\r\n"
             "   <cd_ncm><![CDATA[" + QByteArray::number(22030000 + i % 9999) + "]]></cd_ncm>\r\n"
             "   <cd_ean13><![CDATA[7891234567895]]></cd_ean13>\r\n"
             "   <ds_prodmerc><![CDATA[Produto de teste n\xFAmero " + n + " com descri\xE7\xE3o]]></ds_prodmerc>\r\n"
             "   <tp_unidade><![CDATA[UN]]></tp_unidade>\r\n"
             "   <qt_prod_st_comp>" + QByteArray::number(i % 1000) + ",5</qt_prod_st_comp>\r\n"
             "   <qt_prod_st_rest>1,0000</qt_prod_st_rest>\r\n"
             "   <vr_icms_st_comp>" + QByteArray::number(i % 777) + ",25</vr_icms_st_comp>\r\n"
             "   <vr_icms_st_rest>0,10</vr_icms_st_rest>\r\n"
             "   <vr_fem_st_comp>1,01</vr_fem_st_comp>\r\n"
             "   <vr_fem_st_rest>0,02</vr_fem_st_rest>\r\n"
             " </registro>\r\n";
    }
    d += " <totalgeral><vr_fem_st_comp>1,00</vr_fem_st_comp></totalgeral>\r\n</dados>\r\n</arquivo>\r\n";
    return d;
}

// Parses the "VmHWM:" line of /proc/self/status, which is in kB, and converts it to MB: "VmHWM:
// 409600 kB" gives 400.0. It returns 0 when the file cannot be opened or has no such line.
double vmHwmMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void BM_AbreMidiaEGeraVisaoTexto(benchmark::State &state)
{
    // The compressed media file is written once, outside the timed loop, under a name that follows
    // the nomeArquivo pattern with a .zib extension.
    QTemporaryDir dir;
    const QString zib = dir.filePath(QStringLiteral("AE0012345678901_1500_RS004855.2015_MA032024.zib"));
    {
        QFile f(zib);
        f.open(QIODevice::WriteOnly);
        f.write(ComprimirDados(documento(kItens)));
    }
    // Each iteration builds a fresh data module, parameters and interaction, so the time covers
    // one full open plus text view and no state carries over between runs.
    for (auto _ : state) {
        ModuloDados dados;
        DocumentoParametros parametros;
        InteracaoRoteirizada interacao;
        VisualizadorMidia v(dados, parametros, interacao);
        const auto r = v.CarregaArquivo(zib);
        // A result other than Ok, or a short item count, marks the run as failed rather than
        // timing a partial load.
        if (r != VisualizadorMidia::Resultado::Ok || dados.cdsDadosEstoque.quantidade() != kItens)
            state.SkipWithError("carga incompleta");
        // Keeps the text-view call from being optimised away.
        benchmark::DoNotOptimize(v.linhasTexto().size());
    }
    state.SetItemsProcessed(state.iterations() * kItens);
    // Read after all iterations, so the peak covers the whole process, including building and
    // compressing the document.
    state.counters["VmHWM_MB"] = vmHwmMb();
}
BENCHMARK(BM_AbreMidiaEGeraVisaoTexto)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

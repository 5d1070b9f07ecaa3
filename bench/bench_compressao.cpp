// Packing, unpacking and hashing a declaration of tens of thousands of items.

#include "media/compressao.h"
#include "media/digestos.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds an ISO-8859-1 declaration of `itens` records with comma decimals, and NCM codes repeat
// every 977 items. For i = 1000 the record has cd_ncm 22030023, qt_prodmerc "0,00" and vr_icms_st
// "1000,20". The fraction is 10 + i % 90, so it always has two digits.
QByteArray declaracao(int itens)
{
    QByteArray d = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<arquivo><cabecalho/><dados>\n";
    for (int i = 0; i < itens; ++i) {
        d += " <registro>\n  <cd_ncm><![CDATA[" + QByteArray::number(22030000 + i % 977)
             + "]]></cd_ncm>\n  <ds_prodmerc><![CDATA[Produto de teste n\xBA " + QByteArray::number(i)
             + "]]></ds_prodmerc>\n  <qt_prodmerc>" + QByteArray::number(i % 500) + ",00</qt_prodmerc>\n"
             "  <vr_icms_st>" + QByteArray::number(i % 9973) + "," + QByteArray::number(10 + i % 90)
             + "</vr_icms_st>\n </registro>\n";
    }
    return d + "</dados></arquivo>\n";
}

struct Arquivos
{
    QTemporaryDir dir;
    QString xml, zib, volta;
    // The temporary folder is declared first, so it exists when the three paths are built from it
    // in the initializer list.
    explicit Arquivos(int itens)
        : xml(dir.filePath("doc.xml")), zib(dir.filePath("doc.zib")), volta(dir.filePath("volta.xml"))
    {
        QFile f(xml);
        f.open(QIODevice::WriteOnly);
        f.write(declaracao(itens));
        f.close();
        // Compressed once here so that BM_Descomprimir has a media file to unpack before its loop
        // starts.
        quorvel::Comprimir(xml, zib);
    }
};

void BM_Comprimir(benchmark::State &state)
{
    Arquivos a(int(state.range(0)));
    for (auto _ : state)
        quorvel::Comprimir(a.xml, a.zib);
    // All three benchmarks count the uncompressed document's size, so their bytes/s figures
    // compare directly.
    state.SetBytesProcessed(state.iterations() * QFileInfo(a.xml).size());
}

void BM_Descomprimir(benchmark::State &state)
{
    Arquivos a(int(state.range(0)));
    for (auto _ : state)
        quorvel::Descomprimir(a.zib, a.volta);
    state.SetBytesProcessed(state.iterations() * QFileInfo(a.xml).size());
}

void BM_SHA1Arquivo(benchmark::State &state)
{
    Arquivos a(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(quorvel::GeraSHA1Arquivo(a.xml));
    state.SetBytesProcessed(state.iterations() * QFileInfo(a.xml).size());
}

} // namespace

// Each case runs on 50,000 records.
BENCHMARK(BM_Comprimir)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Descomprimir)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SHA1Arquivo)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

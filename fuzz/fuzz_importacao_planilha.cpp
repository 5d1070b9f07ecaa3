// The stock import from a spreadsheet (.xlsx or .xls, told by the first
// bytes) as quorvel-cli importar and the import page run it: the worksheet is
// checked cell by cell, turned into the company's stock text and loaded as
// the company's items. This is where texts shared by many cells are copied
// into every row, so a small workbook that repeats one large text must be
// refused or handled within the memory limit. Whatever ends, the items are
// either the sheet's rows or the ones saved before.

#include "apoio_fuzz.h"

#include "stock/adaptadores_tabela.h" // first: see there

#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "stock/ambiente_estoque.h"
#include "stock/importacao_planilha.h"
#include "stock/visibilidade_campos.h"

#include <memory>

using namespace quorvel;

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 4)
        return 0;
    const QString finaModa = QStringLiteral("20");
    const QString pastaAplicativo = fuzz::pasta() + QStringLiteral("/aplicativo");
    QDir(pastaAplicativo).removeRecursively();
    const Pastas pastas(pastaAplicativo);
    pastas.CriaDiretorios();
    // .xlsx and .xls both start the same way for the reader: it looks at the
    // bytes, the name only chooses which extension the page accepts.
    const bool xls = dados[0] == 0xD0;
    const QString planilha =
        fuzz::arquivo(xls ? QStringLiteral("estoque.xls") : QStringLiteral("estoque.xlsx"), dados, tamanho);

    ModuloDados dm;
    InteracaoRoteirizada interacao;
    interacao.respondeSim(true);
    ConfigIni config(pastas);
    AmbienteEstoque amb;
    amb.dm = &dm;
    amb.interacao = &interacao;
    amb.config = &config;
    const QString base = QStringLiteral("AE0012345678901_1") + finaModa + QStringLiteral("_RS000123_2020_DR20231231");
    amb.empresa.FinaModa = finaModa;
    amb.empresa.FL_REGIME = QStringLiteral("1");
    amb.empresa.DS_FINALIDADE = QStringLiteral("2 - Finalidade");
    amb.empresa.DS_MODALIDADE = QStringLiteral("0 - Modalidade");
    amb.empresa.iFatorBase = 1;
    amb.empresa.ArquivoEstoque_Csv = pastas.DirCSV() + QLatin1Char('/') + base + QStringLiteral(".csv");
    amb.empresa.ArquivoEstoque_Bin = pastas.DirBIN() + QLatin1Char('/') + base + QStringLiteral(".bin");
    amb.empresa.textoEmpresaSelecionada = QStringLiteral("ID 1 - 0012345678901 - 1200 - EMPRESA");
    RetornaCamposVisiveisEstoque(amb, dm.cdsDadosEstoque, finaModa, false);

    const ResultadoImportacaoPlanilha r = ImportaPlanilhaParaEstoque(amb, planilha, 1);
    const int itens = dm.cdsDadosEstoque.quantidadeTotal();
    if (r.situacao == ResultadoImportacaoPlanilha::Importada)
        fuzz::exige(r.itens == itens, "contagem de itens importados");
    else
        fuzz::exige(itens == 0, "importação recusada deixou itens da planilha");
    return 0;
}

// The company's stock text file: reading its lines (UTF-8 or Windows-1252)
// and rebuilding the stock item table from them, for a purpose chosen by the
// first byte. Every item loaded must be written back as a line.

#include "apoio_fuzz.h"

#include "stock/adaptadores_tabela.h" // first: see there

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "stock/ambiente_estoque.h"
#include "stock/arquivo_estoque.h"
#include "stock/visibilidade_campos.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    if (tamanho < 1)
        return 0;
    static const char *const codigos[] = {"11", "12", "13", "14", "20", "30", "41", "42", "43", "50"};
    const QString finaModa = QString::fromLatin1(codigos[dados[0] % 10]);

    const Pastas pastas(fuzz::pasta());
    static const bool criadas = (pastas.CriaDiretorios(), true);
    (void)criadas;
    // The purpose code sits at characters 18 and 19 of the base name.
    const QString base = QStringLiteral("AE0012345678901_1") + finaModa + QStringLiteral("_RS000123_2020_DR20231231");
    const QString csv = pastas.DirCSV() + QLatin1Char('/') + base + QStringLiteral(".csv");
    const QString bin = pastas.DirBIN() + QLatin1Char('/') + base + QStringLiteral(".bin");
    QFile::remove(bin);
    const QString arquivo = fuzz::arquivo(QStringLiteral("estoque.csv"), dados + 1, tamanho - 1);

    QStringList linhas;
    const ResultadoOperacao lidas = LeLinhasArquivoTexto(arquivo, linhas);
    if (!lidas) {
        fuzz::exige(!lidas.erro.isEmpty(), "recusa sem mensagem");
        return 0;
    }

    ModuloDados dm;
    InteracaoRoteirizada interacao;
    AmbienteEstoque amb;
    amb.dm = &dm;
    amb.interacao = &interacao;
    amb.empresa.FinaModa = finaModa;
    amb.empresa.FL_REGIME = QStringLiteral("1");
    amb.empresa.DS_FINALIDADE = finaModa.left(1) + QStringLiteral(" - Finalidade");
    amb.empresa.DS_MODALIDADE = finaModa.mid(1, 1) + QStringLiteral(" - Modalidade");
    amb.empresa.ArquivoEstoque_Csv = csv;
    amb.empresa.ArquivoEstoque_Bin = bin;
    RetornaCamposVisiveisEstoque(amb, dm.cdsDadosEstoque, finaModa, false);

    const ResultadoCargaEstoque r = CarregaArquivoDeDadosCSV(amb, dm.cdsDadosEstoque, linhas);
    if (r.carregado) {
        fuzz::exige(r.itens == dm.cdsDadosEstoque.quantidadeTotal(), "contagem de itens");
        const QStringList escritas = LinhasDadosComoCSV(dm.cdsDadosEstoque, true);
        fuzz::exige(escritas.size() == r.itens + 1, "uma linha por item e o cabeçalho");
    }
    return 0;
}

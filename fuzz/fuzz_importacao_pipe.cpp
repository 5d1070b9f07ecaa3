// The pipe-separated importer into its three tables (FEM, NCM, stock items),
// chosen by the first byte, from the lines of a text file as the imports read
// them.

#include "apoio_fuzz.h"

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "stock/arquivo_estoque.h"
#include "tables/importacao_pipe.h"

#include <QFile>
#include <QFileInfo>

// Writes all input bytes but the first to a text file and runs the lines it reads through the
// pipe-separated import, with the first byte choosing the target table and the import's boolean
// argument. Afterwards it checks three things: the imported line count fits the target table, the
// saved file exists exactly when the result is ok, and every failure shows a cancellation, an
// error message or an empty table.
QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    // The first byte is the selector, so an empty input has nothing to import.
    if (tamanho < 1)
        return 0;
    const QString arquivo = fuzz::arquivo(QStringLiteral("importacao.txt"), dados + 1, tamanho - 1);
    QStringList linhas;
    // Only text the reader accepts reaches the import.
    if (!LeLinhasArquivoTexto(arquivo, linhas))
        return 0;

    ModuloDados dm;
    InteracaoRoteirizada interacao;
    OpcoesImportacaoPipe op;
    op.interacao = &interacao;
    op.arquivoStatus = arquivo;
    op.tabelaEstoque = &dm.cdsDadosEstoque;
    op.passoProgresso = 7;
    op.arquivoGravacao = fuzz::pasta() + QStringLiteral("/gravada.bin");
    // Removing the file first makes its existence afterwards depend on this run alone, as the
    // check below needs.
    QFile::remove(op.arquivoGravacao);
    Tabela *alvo = nullptr;
    // Example: first byte 5 gives 5 % 3 = 2, the stock table, and 5 & 4 = 4, so the boolean
    // argument is true.
    switch (dados[0] % 3) {
    case 0:
        op.destino = DestinoPipe::TabelaFEM;
        alvo = &dm.cdsTabelaFEM;
        break;
    case 1:
        op.destino = DestinoPipe::TabelaNCM;
        alvo = &dm.cdsTabelaNCM;
        break;
    default:
        op.destino = DestinoPipe::Estoque;
        alvo = &dm.cdsDadosEstoque;
        break;
    }
    const ResultadoImportacaoPipe r = ImportaTextoPipeParaDataSet(linhas, *alvo, (dados[0] & 4) != 0, op);
    fuzz::exige(r.linhasImportadas <= alvo->quantidadeTotal(), "linhas importadas além da tabela");
    fuzz::exige(QFileInfo::exists(op.arquivoGravacao) == r.ok, "gravou sem concluir ou concluiu sem gravar");
    if (!r.ok)
        fuzz::exige(r.cancelado || !r.erro.isEmpty() || alvo->quantidadeTotal() == 0, "falha sem motivo");
    return 0;
}

// The NCM table from pipe-separated text, read as the program reads a text
// file (UTF-8 or Windows-1252, any line ends).

#include "apoio_fuzz.h"

#include "tables/tabela_ncm_texto.h"
#include "util/codificacao.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    LinhasNcm saida;
    const ResultadoOperacao r = ImportaTextoPipeNcm(divideLinhas(decodificaTexto(fuzz::bytes(dados, tamanho))), saida);
    if (!r)
        fuzz::exige(!r.erro.isEmpty(), "recusa sem mensagem");
    for (const LinhaNcm &l : saida)
        fuzz::exige(l.codigo.isEmpty() || l.codigo.size() == 8, "código NCM aceito sem oito dígitos");
    return 0;
}

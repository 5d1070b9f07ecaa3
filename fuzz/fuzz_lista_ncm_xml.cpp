// The authority's NCM list in XML.

#include "apoio_fuzz.h"

#include "tables/atualizacoes_tabela_ncm.h"

// Parses the input bytes as the XML NCM list and requires every refusal to carry a non-empty error
// message.
QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    std::vector<EntradaListaNcmXml> saida;
    const ResultadoOperacao r = LeListaNcmXml(fuzz::bytes(dados, tamanho), saida);
    if (!r)
        fuzz::exige(!r.erro.isEmpty(), "recusa sem mensagem");
    return 0;
}

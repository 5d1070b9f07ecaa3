// The federal nomenclature JSON, and the cleaning of HTML-shaped
// descriptions on arbitrary text.

#include "apoio_fuzz.h"

#include "tables/nomenclatura_json.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    const QByteArray bruto = fuzz::bytes(dados, tamanho);
    Nomenclatura n;
    ErroNomenclatura erro;
    if (!LeNomenclaturaJson(bruto, n, &erro)) {
        fuzz::exige(n.entradas.empty(), "falha deixou entradas");
        fuzz::exige(!erro.mensagem.isEmpty(), "falha sem mensagem");
    }
    LimpaMarcacaoDescricao(QString::fromUtf8(bruto));
    return 0;
}

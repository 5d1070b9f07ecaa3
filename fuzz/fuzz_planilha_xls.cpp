// Excel 97-2003 workbooks (.xls): compound document and BIFF records.

#include "apoio_planilha.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    return quorvel::fuzz::lePlanilhaInteira(dados, tamanho, QStringLiteral("estoque.xls"));
}

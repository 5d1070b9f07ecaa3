// Open XML workbooks (.xlsx): zip package, workbook, relationships, shared
// texts, styles and worksheets.

#include "apoio_planilha.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    return quorvel::fuzz::lePlanilhaInteira(dados, tamanho, QStringLiteral("estoque.xlsx"));
}

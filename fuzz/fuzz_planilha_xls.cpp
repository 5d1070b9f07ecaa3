// Excel 97-2003 workbooks (.xls): compound document and BIFF records, read as
// the import reads them, through the reading program in its own process.
// Each run of that program is held to 2 seconds and at most three
// worksheets are read, so a workbook that makes it hang is handled by the
// reader (a message) within libFuzzer's 10-second timeout.

#include "apoio_planilha.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    quorvel::LimitesLeituraPlanilha limites;
    limites.segundosXls = 2;
    return quorvel::fuzz::lePlanilhaInteira(dados, tamanho, QStringLiteral("estoque.xls"), limites, 3);
}

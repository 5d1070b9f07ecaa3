// The answer of the .xls reading program as the importing program checks it:
// the reading program runs FreeXL on the user's file, so its output is as
// untrusted as the file. Whatever is accepted must encode back to an answer
// that decodes the same.

#include "apoio_fuzz.h"

#include "stock/planilha_fonte.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    using namespace quorvel::detalhe;
    LimitesLeituraPlanilha limites;
    limites.linhas = 1000;
    limites.colunas = 100;
    limites.celulas = 10000;
    limites.planilhas = 16;
    const QByteArray bruto = fuzz::bytes(dados, tamanho);
    const std::optional<RespostaLeitorXls> r = DecodificaRespostaLeitorXls(bruto, limites);
    if (!r)
        return 0;
    const std::optional<RespostaLeitorXls> outra = DecodificaRespostaLeitorXls(CodificaRespostaLeitorXls(*r), limites);
    fuzz::exige(outra.has_value(), "a resposta recodificada foi recusada");
    fuzz::exige(outra->erro == r->erro && outra->nomes == r->nomes, "nomes ou erro mudaram");
    fuzz::exige(outra->grade.has_value() == r->grade.has_value(), "grade sumiu");
    if (r->grade) {
        fuzz::exige(outra->grade->celulas == r->grade->celulas, "células mudaram");
        fuzz::exige(r->grade->celulas.size() == r->grade->linhas, "linhas da grade");
    }
    return 0;
}

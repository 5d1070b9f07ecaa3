// The version document published on the site (XML), and the installer name
// check applied to what it names.

#include "apoio_fuzz.h"

#include "online/documento_versao.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    const auto doc = LeDocumentoVersao(fuzz::bytes(dados, tamanho));
    if (doc) {
        fuzz::exige(!doc->versaoAtual.isEmpty(), "versão vazia aceita");
        fuzz::exige(NomeInstaladorSeguro(doc->arquivoInstalacao), "nome de instalador inseguro aceito");
        fuzz::exige(!doc->arquivoInstalacao.contains(QLatin1Char('/'))
                        && !doc->arquivoInstalacao.contains(QLatin1Char('\\')),
                    "nome de instalador com pasta aceito");
        fuzz::exige(doc->sha256Instalacao.isEmpty() || doc->sha256Instalacao.size() == 64,
                    "resumo SHA-256 malformado aceito");
    }
    return 0;
}

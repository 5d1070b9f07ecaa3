// The ".zib" media container: decompression with a limit. Whatever unpacks
// must pack and unpack again to the same bytes. The read-back of the
// transmission protocol from a media file takes the same bytes.

#include "apoio_fuzz.h"

#include "media/compressao.h"
#include "media/declaracao.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    // Small enough to keep every run fast, large enough for real documents
    // and for bombs to hit it.
    constexpr qint64 Limite = 4 * 1024 * 1024;
    LeProtocoloTransmissao(QString(), fuzz::arquivo(QStringLiteral("midia.zib"), dados, tamanho));
    QByteArray documento;
    try {
        documento = DescomprimirDados(fuzz::bytes(dados, tamanho), Limite);
    } catch (const ErroMidia &) {
        return 0;
    }
    fuzz::exige(documento.size() <= Limite, "limite de descompactação ultrapassado");
    fuzz::exige(DescomprimirDados(ComprimirDados(documento), Limite) == documento,
                "ida e volta da compactação alterou os dados");
    return 0;
}

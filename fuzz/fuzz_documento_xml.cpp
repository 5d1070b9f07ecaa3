// Declaration and cancellation documents (the streaming reader with its
// DOCTYPE refusal and depth limit), the catalogue read-back of a media row
// from a document, and the read-back of the transmission protocol from a
// document file (as the generation does after the transmitter ran).

#include "apoio_fuzz.h"

#include "media/catalogo_xml.h"
#include "media/declaracao.h"
#include "media/documento_xml.h"

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    const QByteArray bruto = fuzz::bytes(dados, tamanho);
    try {
        const DocumentoXmlLido doc = LeDocumentoXmlDeDados(bruto);
        RetornaCatalogoXml(doc);
        doc.texto(QStringLiteral("cabecalho/protocolo/numero"));
    } catch (const ErroDocumentoXml &e) {
        fuzz::exige(!e.mensagem().isEmpty(), "recusa sem mensagem");
    }
    try {
        ValidaDocumentoXml(bruto);
    } catch (const ErroDocumentoXml &) {
    }
    LeProtocoloTransmissao(fuzz::arquivo(QStringLiteral("documento.xml"), dados, tamanho), QString());
    return 0;
}

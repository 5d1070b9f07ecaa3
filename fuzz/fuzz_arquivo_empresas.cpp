// The company file "Empresas.txt" as read at start. Whatever loads holds no
// control characters, must be written back in the file's own format, and that
// text must be a fixed point: reading it and writing it again gives the same
// bytes.

#include "apoio_fuzz.h"

#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "registry/arquivo_empresas.h"

QUORVEL_FUZZ_INICIALIZA()

namespace {

QByteArray conteudo(const quorvel::Tabela &t)
{
    return quorvel::ConteudoArquivoEmpresas(quorvel::LinhasArquivoEmpresas(t));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    const Pastas pastas(fuzz::pasta());
    QFile::remove(fuzz::pasta() + QStringLiteral("/Empresas.bkp"));
    fuzz::arquivo(QStringLiteral("Empresas.txt"), dados, tamanho);

    ModuloDados dm;
    const ResultadoCargaEmpresas r = CarregaArquivoEmpresas(dm.cdsEmpresas, pastas);
    if (!r.ok) {
        fuzz::exige(!r.erro.isEmpty(), "recusa sem mensagem");
        return 0;
    }
    fuzz::exige(r.registros == dm.cdsEmpresas.quantidadeTotal(), "contagem de registros");
    fuzz::exige(r.maiorID == RetornaMaiorID(dm.cdsEmpresas), "maior ID");

    // Control characters (other than the tab) never reach the register.
    for (const QString &linha : LinhasArquivoEmpresas(dm.cdsEmpresas))
        for (const QChar c : linha) {
            const char16_t u = c.unicode();
            fuzz::exige(!((u < 0x20 && u != u'\t') || (u >= 0x7f && u <= 0x9f)),
                        "caractere de controle chegou ao cadastro");
        }

    const QByteArray gravado = conteudo(dm.cdsEmpresas);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(gravado.constData());
    fuzz::arquivo(QStringLiteral("Empresas.txt"), bytes, size_t(gravado.size()));
    ModuloDados outro;
    const ResultadoCargaEmpresas r2 = CarregaArquivoEmpresas(outro.cdsEmpresas, pastas);
    fuzz::exige(r2.ok, "o arquivo gravado não pôde ser lido");
    fuzz::exige(conteudo(outro.cdsEmpresas) == gravado, "o arquivo gravado não se relê igual");
    return 0;
}

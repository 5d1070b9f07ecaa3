// The media viewer's load of a declaration or cancellation document into the
// stock item table (items, totals, catalogue, text view), with both readers:
// the purpose-built one and QXmlStreamReader must give the same load.

#include "apoio_fuzz.h"

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "view/visualizador_midia.h"

QUORVEL_FUZZ_INICIALIZA()

namespace {

struct Carga
{
    quorvel::VisualizadorMidia::Resultado resultado;
    QStringList texto;
    QStringList mensagens;
};

Carga carrega(const QByteArray &documento, bool leitorDeclaracao)
{
    using namespace quorvel;
    ModuloDados dm;
    DocumentoParametros parametros;
    InteracaoRoteirizada interacao;
    OpcoesVisualizador opcoes;
    opcoes.leitorDeclaracao = leitorDeclaracao;
    VisualizadorMidia v(dm, parametros, interacao, opcoes);
    v.DefineDocumento(documento);
    Carga c;
    c.resultado = v.CarregaMidiaGeradaParaDataSet(dm.cdsDadosEstoque);
    if (c.resultado == VisualizadorMidia::Resultado::Ok)
        c.texto = FormataComoTexto(dm.cdsDadosEstoque);
    c.mensagens = interacao.mensagens();
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArray documento = QByteArray(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    const Carga proprio = carrega(documento, true);
    const Carga generico = carrega(documento, false);
    quorvel::fuzz::exige(proprio.resultado == generico.resultado, "os dois leitores diferem no resultado");
    quorvel::fuzz::exige(proprio.texto == generico.texto, "os dois leitores diferem nos itens");
    return 0;
}

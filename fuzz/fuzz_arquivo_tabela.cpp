// The binary table file. Each input is read twice: as it is (the header
// checks) and with its total size and CRC-32 fixed up, so that mutations reach
// the field and row checks behind the checksum. A file that loads must save
// and load again to the same bytes.

#include "apoio_fuzz.h"

#include "base/arquivo_tabela.h"
#include "base/tabela.h"

#include <QtEndian>

#include <zlib.h>

#include <cstring>

namespace {

constexpr int PosicaoTotal = 12;  // after magic, version and reserved
constexpr int TamanhoCabecalho = 20;

QByteArray comSomaCorrigida(QByteArray d)
{
    if (d.size() < TamanhoCabecalho + 4)
        return d;
    const quint64 total = qToLittleEndian(quint64(d.size()));
    std::memcpy(d.data() + PosicaoTotal, &total, sizeof total);
    const qsizetype corpo = d.size() - 4;
    const quint32 crc = qToLittleEndian(
        quint32(crc32(0L, reinterpret_cast<const Bytef *>(d.constData()), uInt(corpo))));
    std::memcpy(d.data() + corpo, &crc, sizeof crc);
    return d;
}

// A table with fields of its own, so that values are converted between types.
void defineCamposProprios(quorvel::Tabela &t)
{
    using namespace quorvel;
    t.adicionaCampo(Campo::texto(QStringLiteral("DS_TEXTO"), 40));
    t.adicionaCampo(Campo::inteiro(QStringLiteral("NR_INTEIRO")));
    t.adicionaCampo(Campo::flutuante(QStringLiteral("VR_REAL")));
    t.adicionaCampo(Campo::data(QStringLiteral("DT_DATA")));
    t.adicionaCampo(Campo::dataHora(QStringLiteral("DT_DATAHORA")));
}

} // namespace

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    const QByteArray bruto = fuzz::bytes(dados, tamanho);
    const QString nome = QStringLiteral("TabNCM.bin");
    auto comMensagem = [](const ResultadoOperacao &r) {
        fuzz::exige(r.ok || !r.erro.isEmpty(), "recusa sem mensagem");
        return r.ok;
    };
    {
        Tabela t;
        comMensagem(DesserializaTabela(t, bruto, nome));
    }
    const QByteArray corrigido = comSomaCorrigida(QByteArray(bruto.constData(), bruto.size()));
    {
        Tabela t;
        if (comMensagem(DesserializaTabela(t, corrigido, nome))) {
            const QByteArray gravado = SerializaTabela(t);
            Tabela relida;
            fuzz::exige(DesserializaTabela(relida, gravado, nome).ok, "tabela gravada não foi relida");
            fuzz::exige(SerializaTabela(relida) == gravado, "tabela relida difere da gravada");
        }
    }
    {
        Tabela t;
        defineCamposProprios(t);
        comMensagem(DesserializaTabela(t, corrigido, nome));
    }
    return 0;
}

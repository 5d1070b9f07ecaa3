// Text decoding of the files the program reads (UTF-8 or Windows-1252).

#include "apoio_fuzz.h"

#include "util/codificacao.h"

#include <QStringDecoder>
#include <QStringEncoder>

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    using namespace quorvel;
    const QByteArray bruto = fuzz::bytes(dados, tamanho);

    // Every byte sequence survives Windows-1252 both ways.
    bool tudo = false;
    fuzz::exige(codificaWindows1252(decodificaWindows1252(bruto), &tudo) == bruto && tudo,
                "Windows-1252 não fez ida e volta");

    // What is called valid UTF-8 is what a strict decoder takes without
    // error, and it encodes back unchanged (a leading BOM kept as a
    // character).
    if (ehUtf8Valido(bruto)) {
        QStringDecoder decodificador(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        const QString texto = decodificador.decode(bruto);
        fuzz::exige(!decodificador.hasError(), "UTF-8 dito válido tem erro");
        QStringEncoder codificador(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        fuzz::exige(QByteArray(codificador.encode(texto)) == bruto, "UTF-8 válido não fez ida e volta");
    }

    const QString texto = decodificaTexto(bruto);
    const QStringList linhas = divideLinhas(texto);
    for (const QString &l : linhas)
        fuzz::exige(!l.contains(QLatin1Char('\n')) && !l.contains(QLatin1Char('\r')), "linha com quebra");
    codificaLinhasWindows1252(linhas);
    return 0;
}

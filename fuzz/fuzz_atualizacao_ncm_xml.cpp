// The authority's NCM list through the update that reads it: the list is
// "downloaded" as Tabela_NCM.xml into the application folder, read from
// there, merged into the NCM table and saved as Arquivos_BIN/TabNCM.bin.
// A list that is refused leaves the table and its file as they were and the
// message names the error; one that is taken only adds codes, never changes
// or loses one.

#include "apoio_fuzz.h"

#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "tables/arquivo_tabela_ncm.h"
#include "tables/atualiza_ncm.h"
#include "tables/atualizacoes_tabela_ncm.h"

#include <QSet>

using namespace quorvel;

namespace {

const LinhasNcm &instalada()
{
    static const LinhasNcm linhas = {
        {QStringLiteral("01012100"), QStringLiteral("Cavalos reprodutores de raça pura"), QString(), QString()},
        {QStringLiteral("22030000"), QStringLiteral("Cervejas de malte"), QStringLiteral("0302100"),
         QStringLiteral("S")},
    };
    return linhas;
}

QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString pastaAplicativo()
{
    return fuzz::pasta() + QStringLiteral("/aplicativo/");
}

// The installed table file as it was before every run.
const QByteArray &arquivoInstalado()
{
    static const QByteArray bytes = [] {
        const Pastas pastas(pastaAplicativo());
        QDir().mkpath(pastas.DirBIN());
        const ResultadoOperacao gravada = GravaArquivoTabelaNcm(instalada(), CaminhoTabelaNcmInstalada(pastas));
        if (!gravada) {
            std::fprintf(stderr, "%s\n", qPrintable(gravada.erro));
            std::abort();
        }
        return le(CaminhoTabelaNcmInstalada(pastas));
    }();
    return bytes;
}

LinhasNcm ordenadas(LinhasNcm l)
{
    OrdenaTabelaNcm(l);
    return l;
}

} // namespace

QUORVEL_FUZZ_INICIALIZA()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const Pastas pastas(pastaAplicativo());
    const QByteArray &antes = arquivoInstalado();
    const QString arquivoTabela = CaminhoTabelaNcmInstalada(pastas);
    fuzz::arquivo(QStringLiteral("aplicativo/Arquivos_BIN/TabNCM.bin"),
                  reinterpret_cast<const uint8_t *>(antes.constData()), size_t(antes.size()));
    QFile::remove(pastas.arquivo(QStringLiteral("CONFIG.ini")));

    ModuloDados dm;
    PreencheTabelaNcm(dm.cdsTabelaNCM, instalada());
    ConfigIni config(pastas);
    InteracaoRoteirizada interacao;
    interacao.respondeSim(true);
    int downloads = 0;
    const FuncaoDownload download = [&](const QString &, const QString &destino) {
        ++downloads;
        const QString relativo = QDir(fuzz::pasta()).relativeFilePath(destino);
        fuzz::arquivo(relativo, dados, tamanho);
        return true;
    };

    const ResultadoXmlNcm r = AtualizaTabelaNCM(interacao, dm.cdsTabelaNCM, pastas, config, true, download,
                                                QStringLiteral("http://127.0.0.1/Tabela_NCM.xml"),
                                                QDate(2025, 3, 4));
    fuzz::exige(r.confirmada && downloads == 1, "a lista não foi pedida uma vez");

    const LinhasNcm naTabela = ordenadas(LinhasDaTabelaNcm(dm.cdsTabelaNCM));
    if (!r.concluida) {
        fuzz::exige(!interacao.mensagens().isEmpty(), "lista recusada sem mensagem");
        fuzz::exige(r.inseridos == 0 || QFileInfo::exists(arquivoTabela), "tabela instalada perdida");
        if (r.inseridos == 0) {
            // The message names the error between the file and the request
            // to correct it.
            const QString m = interacao.mensagens().constLast();
            const qsizetype erro = m.indexOf(QLatin1String("\n\nErro: "));
            const qsizetype fim = m.indexOf(QLatin1String("\n\nTente novamente"));
            fuzz::exige(erro > 0 && fim > erro + 9, "lista recusada sem o erro indicado");
            fuzz::exige(le(arquivoTabela) == antes, "lista recusada alterou TabNCM.bin");
            fuzz::exige(naTabela == ordenadas(instalada()), "lista recusada alterou a tabela");
        }
        return 0;
    }

    // Codes only come in; what was there stays, descriptions included.
    LinhasNcm noArquivo;
    fuzz::exige(LeArquivoTabelaNcm(arquivoTabela, noArquivo).ok, "TabNCM.bin gravado não se lê");
    noArquivo = ordenadas(noArquivo);
    fuzz::exige(noArquivo == naTabela, "TabNCM.bin difere da tabela");
    fuzz::exige(naTabela.size() == instalada().size() + size_t(r.inseridos), "contagem de códigos incluídos");
    QSet<QString> codigos;
    for (const LinhaNcm &l : naTabela) {
        fuzz::exige(!l.codigo.isEmpty() && l.codigo.size() <= TamanhoCodigoNcm, "código NCM fora do tamanho");
        fuzz::exige(!codigos.contains(l.codigo.toUpper()), "código NCM repetido");
        codigos.insert(l.codigo.toUpper());
    }
    for (const LinhaNcm &l : instalada())
        fuzz::exige(std::find(naTabela.begin(), naTabela.end(), l) != naTabela.end(),
                    "um código instalado mudou ou sumiu");
    return 0;
}

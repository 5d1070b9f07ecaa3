/*
 * Loads the NCM table at start-up and gets it ready before the search tab opens.
 * GaranteTabelaNcmInstalada makes sure the installed table file exists, writing it from the
 * shipped nomenclature when it is missing. CarregaTabelaNcmInicial downloads the published copy,
 * then calls GaranteTabelaNcmInstalada, then tries candidate files in a fixed order until one
 * loads. PreparaPesquisaNcm checks the connection and the installed file, then either loads an
 * empty table or moves to the item's code. A local guard keeps the table's controls disabled
 * during the start-up load.
 */
#include "tables/carga_tabela_ncm.h"

#include "base/interacao.h"
#include "base/pastas.h"
#include "base/tabela.h"
#include "tables/indice_tabela_ncm.h"
#include "tables/tabela_ncm_instalada.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

// Disables the table's controls for the life of the object.
class ControlesDesabilitados
{
public:
    // The constructor disables the controls and the destructor enables them again, so a load
    // re-enables them whichever return it takes.
    explicit ControlesDesabilitados(Tabela &t) : m_t(t) { m_t.desabilitaControles(); }
    ~ControlesDesabilitados() { m_t.habilitaControles(); }

private:
    Tabela &m_t;
};

} // namespace

ResultadoOperacao GaranteTabelaNcmInstalada(const Pastas &pastas, const QStringList &pastasNomenclatura,
                                            bool *gerada)
{
    // Reset first, so every early return leaves `gerada` false.
    if (gerada)
        *gerada = false;
    const QString instalada = CaminhoTabelaNcmInstalada(pastas);
    if (QFileInfo::exists(instalada))
        return ResultadoOperacao::sucesso();
    const QString json = LocalizaNomenclaturaDistribuida(pastasNomenclatura);
    if (json.isEmpty())
        return ResultadoOperacao::falha(
            QStringLiteral("A nomenclatura NCM distribuída com o aplicativo não foi encontrada."));
    QDir().mkpath(pastas.DirBIN());
    const ResultadoOperacao gravada = GravaTabelaNcmInstalada(json, instalada);
    // Set only when the write succeeded; a failed write keeps `gerada` false and returns the
    // failure.
    if (gravada && gerada)
        *gerada = true;
    return gravada;
}

ResultadoCargaNcm CarregaTabelaNcmInicial(Interacao &interacao, const Pastas &pastas, Tabela &tabela,
                                          const FuncaoDownload &download, const QString &urlPublicada,
                                          const QStringList &pastasNomenclatura)
{
    ResultadoCargaNcm r;
    interacao.status(QStringLiteral("Carregando dados..."));
    tabela.removeFiltro();
    // Lives until the function returns, so both the success return and the empty-table return
    // re-enable the controls.
    ControlesDesabilitados controles(tabela);

    const QString publicada = CaminhoTabelaNcmPublicada(pastas);
    const QString instalada = CaminhoTabelaNcmInstalada(pastas);
    QDir().mkpath(pastas.DirBIN());
    // The download's outcome is not checked here; the size test below decides whether the
    // published copy is used.
    if (download && !urlPublicada.isEmpty())
        download(urlPublicada, publicada);

    // A failure to build the installed table does not stop the load: the error is recorded, and
    // the published copy may still load.
    const ResultadoOperacao garantida = GaranteTabelaNcmInstalada(pastas, pastasNomenclatura, &r.instaladaGerada);
    if (!garantida)
        r.erros << garantida.erro;

    // Examples: published 3,000,000 bytes with the installed file present gives [published,
    // installed]; published 1,000 bytes gives [installed, published]; published missing gives
    // [installed].
    QStringList ordem;
    const QFileInfo infoPublicada(publicada);
    if (infoPublicada.exists() && infoPublicada.size() > TamanhoMinimoTabelaNcmPublicada)
        ordem << publicada;
    if (QFileInfo::exists(instalada))
        ordem << instalada;
    if (!ordem.contains(publicada) && infoPublicada.exists())
        ordem << publicada;

    // The first file that loads wins; errors from earlier attempts stay in r.erros even then.
    for (const QString &arquivo : ordem) {
        const ResultadoOperacao carregada = CarregaArquivoTabelaNcm(tabela, arquivo);
        if (carregada) {
            r.carregada = true;
            r.arquivo = arquivo;
            return r;
        }
        r.erros << carregada.erro;
    }
    // When no candidate loads, the table is emptied, so carregada false goes with an empty table.
    tabela.esvazia();
    return r;
}

bool PreparaPesquisaNcm(Interacao &interacao, const Pastas &pastas, IndiceTabelaNcm &indice,
                        bool conectado, const QString &codigoItem)
{
    Tabela &tabela = indice.tabela();
    // Cleared before any check, so even a refused search leaves the table unfiltered.
    tabela.removeFiltro();
    if (!conectado) {
        interacao.mensagem(QStringLiteral(
            "Sem conexão com a internet no momento!\n\nAlgumas funções não estarão disponiveis no aplicativo, "
            "especialmente em relação a \"download\" de tabelas utilizadas, entre elas a tabela de NCM"));
        return false;
    }
    const QString instalada = CaminhoTabelaNcmInstalada(pastas);
    if (!QFileInfo::exists(instalada)) {
        interacao.mensagem(QStringLiteral("A tabela de códigos NCM não foi encontrada!\n\n"
                                          "Recarregue o aplicativo para tentar recuperar esses dados."));
        return false;
    }
    if (tabela.quantidadeTotal() == 0) {
        interacao.mensagem(QStringLiteral("A tabela de códigos NCM vazia!\nClique OK e aguarde carga dos dados."));
        interacao.status(QStringLiteral("Aguarde..."));
        // The load's result is not checked; the function still returns true and the tab opens.
        CarregaArquivoTabelaNcm(tabela, instalada);
    } else if (!codigoItem.trimmed().isEmpty()) {
        // A code not found in the index leaves the first row current.
        if (!indice.posiciona(codigoItem.trimmed()))
            tabela.primeiro();
    }
    return true;
}

} // namespace quorvel

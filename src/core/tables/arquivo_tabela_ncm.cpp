/*
 * Reads and writes the NCM table file and converts between a Tabela holding the NCM fields and
 * plain rows. Field positions are looked up by name once per call. A field the table lacks reads
 * as an empty string and is skipped when filling, so tables with only some of the fields still
 * convert. Writing builds a temporary table from the rows and saves it. Reading loads into a table
 * that takes its fields from the file, checks that CD_NCM is present, then extracts the rows. The
 * file also builds the folder list searched for the shipped nomenclature JSON and picks the file
 * found there.
 */
#include "tables/arquivo_tabela_ncm.h"

#include "base/arquivo_tabela.h"
#include "base/pastas.h"
#include "base/tabela.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

const QString kCodigo = QStringLiteral("CD_NCM");
const QString kCest = QStringLiteral("CD_CEST");
const QString kDescricao = QStringLiteral("DS_NCM");
const QString kFem = QStringLiteral("FL_FEM");

struct IndicesNcm
{
    // -1 marks a field the table does not have.
    int codigo = -1, cest = -1, descricao = -1, fem = -1;
    explicit IndicesNcm(const Tabela &t)
        : codigo(t.indiceCampo(kCodigo)), cest(t.indiceCampo(kCest)), descricao(t.indiceCampo(kDescricao)),
          fem(t.indiceCampo(kFem))
    {
    }
};

QString textoOuVazio(const Registro &r, int campo)
{
    // A negative index yields an empty string without reading the record.
    return campo < 0 ? QString() : r.texto(campo);
}

} // namespace

QString CaminhoTabelaNcmInstalada(const Pastas &pastas)
{
    return pastas.DirBIN() + QStringLiteral("/TabNCM.bin");
}

QString CaminhoTabelaNcmPublicada(const Pastas &pastas)
{
    return pastas.DirBIN() + QStringLiteral("/TabNcmPublicada.bin");
}

void DefineCamposTabelaNcm(Tabela &tabela, int tamanhoDescricao)
{
    Campo codigo = Campo::texto(kCodigo, TamanhoCodigoNcm, QStringLiteral("Código NCM"));
    // CEST and FEM are defined but hidden, so only the code and the description show by default.
    Campo cest = Campo::texto(kCest, 8, QStringLiteral("Cód.CEST"));
    cest.visivel = false;
    Campo descricao = Campo::texto(kDescricao, tamanhoDescricao, QStringLiteral("Descrição NCM"));
    Campo fem = Campo::texto(kFem, 1, QStringLiteral("Incide FEM"));
    fem.visivel = false;
    tabela.defineCampos({codigo, cest, descricao, fem});
}

LinhasNcm LinhasDaTabelaNcm(const Tabela &tabela)
{
    const IndicesNcm c(tabela);
    LinhasNcm linhas;
    const int total = tabela.quantidadeTotal();
    // Uses quantidadeTotal and registroArmazenado, so every stored row is read, not only those
    // passing a filter.
    linhas.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        const Registro r = tabela.registroArmazenado(i);
        linhas.push_back({textoOuVazio(r, c.codigo), textoOuVazio(r, c.descricao), textoOuVazio(r, c.cest),
                          textoOuVazio(r, c.fem)});
    }
    return linhas;
}

void PreencheTabelaNcm(Tabela &tabela, const LinhasNcm &linhas)
{
    const IndicesNcm c(tabela);
    // Old rows are removed first. The Carga, sized to the row count, lives in the inner block, so
    // it is destroyed before primeiro runs.
    tabela.esvazia();
    {
        Tabela::Carga carga(tabela, static_cast<int>(linhas.size()));
        const auto define = [&carga](int campo, const QString &valor) {
            if (campo >= 0)
                carga.defineTexto(campo, valor);
        };
        for (const LinhaNcm &l : linhas) {
            carga.novaLinha();
            define(c.codigo, l.codigo);
            define(c.descricao, l.descricao);
            // Empty CEST and FEM flags stay null, as a table filled row by row keeps them.
            if (!l.cest.isEmpty())
                define(c.cest, l.cest);
            if (!l.fem.isEmpty())
                define(c.fem, l.fem);
        }
    }
    tabela.primeiro();
}

ResultadoOperacao GravaArquivoTabelaNcm(const LinhasNcm &linhas, const QString &caminho)
{
    Tabela t(QStringLiteral("cdsTabelaNCM"));
    DefineCamposTabelaNcm(t);
    PreencheTabelaNcm(t, linhas);
    return GravaArquivoTabela(t, caminho);
}

ResultadoOperacao LeArquivoTabelaNcm(const QString &caminho, LinhasNcm &linhas)
{
    // Size is checked before any parsing. For example, a 20 MiB file is refused with a message
    // giving the limit shifted right by 20, that is 16. A missing file has size 0 and passes this
    // check.
    if (QFileInfo(caminho).size() > TamanhoMaximoArquivoTabelaNcm)
        return ResultadoOperacao::falha(
            QStringLiteral("O arquivo %1 excede o tamanho aceito para uma tabela NCM (%2 MiB).")
                .arg(QDir::toNativeSeparators(caminho))
                .arg(TamanhoMaximoArquivoTabelaNcm >> 20));
    Tabela t;  // takes the fields of the file
    const ResultadoOperacao lida = LeArquivoTabela(t, caminho);
    if (!lida)
        return lida;
    // A table without CD_NCM is refused; the other NCM fields may be absent and then read as
    // empty.
    if (!t.temCampo(kCodigo))
        return ResultadoOperacao::falha(
            QStringLiteral("O arquivo %1 não contém uma tabela NCM (falta o campo CD_NCM).")
                .arg(QDir::toNativeSeparators(caminho)));
    linhas = LinhasDaTabelaNcm(t);
    return ResultadoOperacao::sucesso();
}

ResultadoOperacao CarregaArquivoTabelaNcm(Tabela &tabela, const QString &caminho)
{
    LinhasNcm linhas;
    const ResultadoOperacao lida = LeArquivoTabelaNcm(caminho, linhas);
    // The target is refilled only when reading succeeded; on failure its rows stay as they were.
    if (lida)
        PreencheTabelaNcm(tabela, linhas);
    return lida;
}

QString LocalizaNomenclaturaDistribuida(const QStringList &pastas)
{
    const QStringList filtro{QStringLiteral("Tabela_NCM_Vigente_*.json")};
    for (const QString &pasta : pastas) {
        // An empty entry is skipped rather than searched as the current folder.
        if (pasta.isEmpty())
            continue;
        for (const QString &sub : {QStringLiteral("ncm"), QStringLiteral("data/ncm")}) {
            const QDir dir(QDir(pasta).filePath(sub));
            // The listing is sorted by name and its last entry is taken. "ncm" is tried before
            // "data/ncm", and the first folder with any match ends the search.
            QStringList nomes = dir.entryList(filtro, QDir::Files | QDir::Readable, QDir::Name);
            if (!nomes.isEmpty())
                return QFileInfo(dir.filePath(nomes.last())).absoluteFilePath();
        }
    }
    return QString();
}

QStringList PastasNomenclaturaDistribuida(const Pastas &pastas, const QString &pastaPrograma)
{
    QStringList r{pastas.DirCorrente(), pastaPrograma};
    // An installed program reads the tables shipped in PREFIX/share/quorvel
    // and nothing of the tree it was built from.
    const QString instalados = Pastas::pastaRecursosInstalados(pastaPrograma);
    // When installed resources exist, the build-time data folder is left out of the list.
    if (!instalados.isEmpty()) {
        r << instalados;
        return r;
    }
#ifdef QUORVEL_DATA_DIR
    r << QStringLiteral(QUORVEL_DATA_DIR);  // the source tree's "data" folder
#endif
    return r;
}

} // namespace quorvel

#pragma once

#include "tables/linha_ncm.h"
#include "util/resultado.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

class Pastas;
class Tabela;

// The NCM table file ("TabNCM.bin", "TabNcmPublicada.bin", backups): the
// NCM table saved whole in the binary table form (base/arquivo_tabela.h), with
// the fields CD_NCM (8), CD_CEST (8), DS_NCM (300) and FL_FEM (1).

// Downloads a URL into a file; true on success. Injected by the caller (the
// program's shared download, a copy of a local file, a test double).
using FuncaoDownload = std::function<bool(const QString &url, const QString &destino)>;

// Paths of the NCM files below the application folder.
QString CaminhoTabelaNcmInstalada(const Pastas &pastas);   // Arquivos_BIN/TabNCM.bin
QString CaminhoTabelaNcmPublicada(const Pastas &pastas);   // Arquivos_BIN/TabNcmPublicada.bin

// Fixed paths on the authority's site.
inline constexpr const char *CaminhoSiteTabelaNcm =
    "/empresas/substituicao_tributaria/apuracao_estoque/files/TabNCM.bin";
inline constexpr const char *CaminhoSiteTabelaNcmXml =
    "/empresas/substituicao_tributaria/apuracao_estoque/files/Tabela_NCM.xml";
inline constexpr const char *CaminhoSiteTabelaNcmGerencial = "/empresas/apuracao_estoque/files/TabNCM.bin";
// Path of the nomenclature on the federal single-window portal.
inline constexpr const char *CaminhoPortalNomenclaturaJson = "/classif/api/publico/nomenclatura/download/json";

// Gives `tabela` the fields of the NCM table (no indexes); used for files and
// for tables built apart from the data module.
void DefineCamposTabelaNcm(Tabela &tabela, int tamanhoDescricao = TamanhoDescricaoNcm);

// Conversion between the in-memory table (cdsTabelaNCM, or any table with the
// NCM fields) and rows. Reading takes every stored row in insertion order,
// filter and index ignored; a null value reads as "". Filling replaces every
// row (no table events) and leaves the cursor on the first row.
LinhasNcm LinhasDaTabelaNcm(const Tabela &tabela);
void PreencheTabelaNcm(Tabela &tabela, const LinhasNcm &linhas);

// Writes rows as an NCM table file, atomically (the old file stays until the
// new one is complete). Not ok, with a Portuguese message, on failure.
ResultadoOperacao GravaArquivoTabelaNcm(const LinhasNcm &linhas, const QString &caminho);

// The largest NCM table file read or downloaded. The installed table is about
// 3 MB (some 10,500 codes); 16 MiB leaves a wide margin and keeps a load of
// the most rows such a file can hold under 400 MB of memory.
inline constexpr qint64 TamanhoMaximoArquivoTabelaNcm = qint64(16) << 20;

// Reads an NCM table file. A file that is not a table file, is damaged, is
// larger than TamanhoMaximoArquivoTabelaNcm, or has no CD_NCM field is
// refused (not ok, with a message; `linhas` untouched).
ResultadoOperacao LeArquivoTabelaNcm(const QString &caminho, LinhasNcm &linhas);

// Reads an NCM table file straight into `tabela` (its rows are replaced only
// when the file is good).
ResultadoOperacao CarregaArquivoTabelaNcm(Tabela &tabela, const QString &caminho);

// The federal nomenclature the program ships ("Tabela_NCM_Vigente_*.json").
// Each folder of `pastas` is searched in order, in its "ncm" and "data/ncm"
// subfolders; in a folder with several, the newest name wins. Empty when
// none is found.
QString LocalizaNomenclaturaDistribuida(const QStringList &pastas);

// The search list of the program: the application folder, the program
// folder and the source tree's data folder known at build time.
QStringList PastasNomenclaturaDistribuida(const Pastas &pastas, const QString &pastaPrograma);

} // namespace quorvel

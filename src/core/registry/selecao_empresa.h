#pragma once

// Selecting a company for work: the double click on a line of the company
// list. Fills the selected-company copy `Empresa`, builds the base name of the
// company's files and their six paths, loads its stock file through the
// session's hooks, and tells the window which tabs to show.
//
// Base name of a company's files:
//   "AE" + CD_IE + "_" + regime, purpose, modality digits (+ reason digit for
//   purposes 4 and 5) + "_" + first two characters of DS_DISPOSITIVO +
//   NR_DISPOSITIVO as 6 digits + ("." for purposes 1 and 2, "_" otherwise) +
//   NR_DISPOSITIVO_ANO as 4 digits + period + single-registration suffix,
// where the period is "_DR" + DS_DATABASE as yyyymmdd (purposes 1 to 3) or
// "_MA" + DS_MES_APURACAO + "_LD" + DS_MES_RELV, each filled on the right
// with "0" to 6 (purposes 4 and 5), and the suffix, when "IE única" is
// checked, "_FL" + CNPJ characters 9 to 12 (filled on the right with "0").
// Example: AE1234567890179_1423_DC048589_2023_MA012024_LD022024.

#include "base/parametros.h"

#include <QString>

#include <optional>

namespace quorvel {

class Pastas;
class Registro;
class Tabela;
struct AmbienteEmpresas;
struct ListaEmpresas;
struct TEmpresa;
struct TParametrosEstoque;

// ---------------------------------------------------------------------------
// Status texts and messages of the selection.

extern const QString TextoIdentificandoParametrosEmpresa; // "Identificando parâmetros da empresa..."
extern const QString TextoSalvandoArquivoBinario;         // "Salvando dados em arquivo binário. Aguarde..."
extern const QString TextoProcessosComplementares;        // "Processos complementares em andamento. Aguarde..."
extern const QString TextoImportacaoConcluida;            // "Importação de dados concluída"
extern const QString MensagemCaixasValoresNaoCriadas;
extern const QString LegendaGravarEmArquivo;              // "Gravar em arquivo"
extern const QString RotuloEstoqueVazio;                  // "Vazio"
// "Ocorreu um erro ao tentar carregar o arquivo " + caminho + "\n\nTente novamente!"
QString MensagemErroCarregarEstoque(const QString &caminho);

// ---------------------------------------------------------------------------
// The current company record and the registration screen.

// The parameter fields of the table's current record (state: inserting,
// editing or browsing).
RegistroParametrosEmpresa RegistroParametrosDaTabela(const Tabela &empresas);

// Makes the registration choices follow the current company record, as the
// bound option groups do: data origin and purpose from FL_ORIGEMDADOS and
// FL_FINALIDADE (none when the digit is not in the list), the modality and
// reason groups refilled for that purpose, then modality and reason from
// FL_MODALIDADE and FL_SUBMODALIDADE. The record itself is not changed.
void SincronizaCadastroComRegistro(AmbienteEmpresas sessao);

// The selected-company line: "ID " + ID + " - " + CD_IE + " - " + the four
// codes + " - " + company name, from decoded parameters.
QString RetornaLinhaEmpresaSelecionada(const TParametrosCadastro &parametros);

// The company parameter panel of the table's current record: "Forma
// apuração: " + regime + 5 spaces + "Finalidade: " + purpose + 5 spaces, then
// "Modalidade: " + modality + 5 spaces when its code is not "0", then
// "Motivo:" + reason when its code is not "0" (texts trimmed).
QString RetornaPerfilEmpresa(const Tabela &empresas);

// `DefineCaptionEmpresaSelecionada`: with `preenche`, fills the
// selected-company line (decoding the registration screen for the current
// record) and returns the parameter panel's text (RetornaPerfilEmpresa);
// otherwise clears the line and returns an empty panel. Resets the progress
// bar. The panel belongs to the window, which shows what is returned.
QString DefineCaptionEmpresaSelecionada(AmbienteEmpresas sessao, bool preenche);

// ---------------------------------------------------------------------------
// The selected company's copy, base name and paths.

// Copies the current record into `empresa` as the selection does, without
// the screen: texts trimmed where the selection trims them, FL_REGIME and
// FT_AGREGADOR_BC = first character of DS_REGIME, FL_SUBSTITUIR from
// FL_SUBSTITUIR_ARQ, FL_APURAR_FEM "Sim" when the purpose text begins with
// "1" (else "Não"), widths cut. Quantidade and Selecionada stay.
void PreencheEmpresaDoRegistro(TEmpresa &empresa, const Tabela &empresas);

// "_FL" + CNPJ characters 9 to 12 filled on the right with "0" to 4, when
// FL_IE_UNICA is "S"; otherwise empty.
QString RetornaSufixoInscricaoUnica(const TEmpresa &empresa);

// The base name (see above).
QString RetornaNomeBaseEmpresa(const TEmpresa &empresa);

// The name files of earlier versions used for purposes 1 and 2: the base
// name up to the year (no period, no suffix). Empty for other purposes.
QString RetornaNomeBaseAnterior(const TEmpresa &empresa);

// The six paths of a base name: DirCSV/base.csv, DirTXT/base.txt,
// DirXLS/base.xls, DirXML/base.xml, DirZIB/base.zib, DirBIN/base.bin; and
// the company file.
void DefineCaminhosEmpresa(TParametrosEstoque &parametros, const Pastas &pastas, const QString &nomeBase);

// ---------------------------------------------------------------------------
// The selection.

enum class AbaPrincipal { Empresas, Apuracao, Midias };
enum class PaginaInternaEmpresas { ListaDeEmpresas, Cadastro };
enum class PaginaInternaApuracao { DigitacaoDireta, ImportacaoExcel, ImportacaoTexto, GradeEnvio };

// What the window shows after a selection.
struct ResultadoSelecaoEmpresa
{
    bool localizada = false;            // the selected line's record was found
    bool selecionada = false;           // Empresa filled, paths built, marked selected
    bool abaEmpresasVisivel = true;
    bool abaApuracaoVisivel = false;    // exactly when ID > 0 and selected
    bool abaMidiasVisivel = true;
    AbaPrincipal abaAtiva = AbaPrincipal::Empresas;
    PaginaInternaEmpresas paginaEmpresas = PaginaInternaEmpresas::ListaDeEmpresas;
    // Entry sub-tabs of "Apuração": only the data origin's is visible
    // ("1" type-in, "2" spreadsheet, "3" text file). "Grade/Envio" always is.
    bool digitacaoDiretaVisivel = false;
    bool importacaoExcelVisivel = false;
    bool importacaoTextoVisivel = false;
    PaginaInternaApuracao paginaApuracao = PaginaInternaApuracao::GradeEnvio;
    bool fichaInclusao = false;         // "Ficha de inclusao" in front (data origin "1")
    bool gerarEnvioHabilitado = false;
    QString legendaBotaoGravar;         // "Gravar em arquivo" once set
    QString rotuloQuantidadeEstoque;    // "Vazio" once set
    bool caixasValoresCriadas = false;
    QString mensagemValidacao;          // the company validation's message, shown
    // The company parameter panel's new text; unset when the selection did
    // not reach the company's record (the panel stays as it was).
    std::optional<QString> perfilEmpresa;
    // Whether the window's data-aware edit boxes work (typed data only); unset
    // when the selection did not reach the company's stock.
    std::optional<bool> habilitarControleDbEdit;
};

// `SelecionaEmpresa` (only while the main window is active): locates the
// record of the list's selected line, creates the working folders, fills `Empresa`
// (normalising the modality and reason of purposes 2, 3 and 5 in the record),
// decodes the registration screen into ParametrosCadastro, sets iFatorBase and
// SufixoInscricaoUnica, runs the basic check and, when it passed, builds the
// base name and paths (carrying over stock files of earlier names), empties
// the stock table when there is no stock file and marks the company selected.
// A decoding message or a failed basic check is shown and leaves the company
// not selected, with "&Cadastro/Manutenção" to be opened. Returns whether the
// company is selected.
bool SelecionaEmpresa(AmbienteEmpresas sessao, const ListaEmpresas &lista, ResultadoSelecaoEmpresa &resultado);

// `ListBoxEmpresasDblClick`: the whole double click on the list's selected
// line. Saves unsaved stock
// items of the previous company (hook), runs SelecionaEmpresa, empties the
// stock table when another company or data origin was selected, reads the
// parameters back from the company's document and loads its stock file
// (hooks; a stock file that fails to load is reported and renamed to
// <name>.erro so its contents are kept), chooses the "Apuração" sub-tab, runs
// the company validation (showing its message), and, for a valid purpose
// code, sets the visible stock fields and creates the value boxes (hooks).
ResultadoSelecaoEmpresa ListBoxEmpresasDblClick(AmbienteEmpresas sessao, const ListaEmpresas &lista);

} // namespace quorvel

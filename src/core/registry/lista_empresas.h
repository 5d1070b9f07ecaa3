#pragma once

// The company list of the tab "Empresas" / "Lista de empresas": one
// fixed-width line per company whose state registration has 13 digits, shown
// in a fixed-pitch font under a column heading.
//
// Line layout (1-based columns):
//   1-13   CD_IE, left-justified, cut to 13
//   14-15  two spaces
//   16-22  ID, right-justified in 7
//   23-24  two spaces
//   25-36  reference period, right-justified in 12
//   37-38  two spaces
//   39-88  NM_EMPRESA, left-justified in 50, cut to 50
//   89-    DS_REGIME + " " + DS_FINALIDADE + " " + DS_MODALIDADE, every
//          "0 - Não Aplicável" removed and every " - " turned into "-"
//          (both ignoring case)
// Reference period: DS_DATABASE for purposes 1 to 3; the month
// DS_MES_APURACAO as mm/yyyy for the purpose codes 50, 41 and 42; otherwise
// empty.

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class Registro;
class Tabela;
struct AmbienteEmpresas;

extern const QString CabecalhoListaEmpresas;       // the column heading
extern const QString TextoGerandoListaEmpresas;    // "Gerando lista de empresas..."
extern const QString MensagemListaEmpresasAtualizada; // "Lista de empresas atualizada com sucesso"
extern const QString MensagemErroAtualizarListaEmpresas;

// The company list box ("Lista de empresas"): its lines and the selected one.
// The main window keeps it; the command line builds one to select by ID.
struct ListaEmpresas
{
    QStringList linhas;
    int selecionada = -1; // -1: no line selected

    bool temSelecao() const { return selecionada >= 0 && selecionada < linhas.size(); }
    QString linhaSelecionada() const { return temSelecao() ? linhas.at(selecionada) : QString(); }
};

// The list line of a record (a row of the company table).
QString RetornaItemApuracaoEmpresas(const Registro &registro);
// The list line of the table's current record.
QString RetornaItemApuracaoEmpresas(const Tabela &tabela);

// The reference period shown in a line.
QString RetornaReferenciaEmpresa(const Registro &registro);

// Whether a record is listed: CD_IE reduced to digits has exactly 13 digits.
bool EmpresaListavel(const Registro &registro);

// The ID in columns 14 to 22 of a list line (0 when unreadable).
int IdDaLinhaListaEmpresas(const QString &linha);

// The lines of every listed record, in table order. Records with an empty
// FL_FINALIDADE get "0" stored first (no table event runs, the change counter
// stays).
QStringList LinhasListaEmpresas(Tabela &tabela);

// The line to select after the list is rebuilt: the same position as before
// when one was selected, else "PosListEmp"; a position outside the list gives
// the first line; an empty list has no selection (-1).
int PosicaoSelecionadaListaEmpresas(int selecionadaAntes, int posListEmp, int quantidade);

// After the company file was written: the selected line shows its record
// again (found by the line's ID among all stored records); unchanged when
// no line is selected or the record is gone.
void AtualizaLinhaSelecionadaListaEmpresas(ListaEmpresas &lista, const Tabela &empresas);

// What locating the selected line's record gives the window: whether the
// record was found, and the company parameter panel's text (empty when not
// found). The window keeps and shows the panel.
struct LocalizacaoEmpresa
{
    bool localizada = false;
    QString perfilEmpresa;
};

// What rebuilding the list gives: the new list with its selected line, and
// the locating of that line's record.
struct ListaEmpresasGerada : LocalizacaoEmpresa
{
    ListaEmpresas lista;
};

// `GeraListaEmpresas`: rebuilds the list (status
// "Gerando lista de empresas...", active rules off meanwhile and on after,
// the current record kept), selects a line as above (`selecionadaAntes`: the
// position selected in the list being replaced, -1 for none), locates its
// record and clears the status.
ListaEmpresasGerada GeraListaEmpresas(AmbienteEmpresas sessao, int selecionadaAntes = -1);

// The button "Atualizar esta lista": GeraListaEmpresas, then
// "Lista de empresas atualizada com sucesso", or
// "Ocorreu um erro ao tentar atualizar esta lista de empresas!" when it failed
// (then nothing is returned).
std::optional<ListaEmpresasGerada> AtualizaListaEmpresas(AmbienteEmpresas sessao, int selecionadaAntes);

// `LocalizaRegistroEmpresa`: makes the record of the list's selected line
// current (runs on every click on a line). When found: the "Finalidade"
// parameter tab comes to the front, the media catalogue hook runs, the
// registration choices follow the record, the selected-company line is filled
// and the parameter panel's text returned. When not found the line is cleared and the panel
// returned empty. Either way the line's position is
// stored in "PosListEmp" and the active rules are switched on. No company
// data error is pending afterwards.
LocalizacaoEmpresa LocalizaRegistroEmpresa(AmbienteEmpresas sessao, const ListaEmpresas &lista);

} // namespace quorvel

#pragma once

// Checks of the company data, the texts of the registration screen's inputs
// and its two help buttons.
//
// Two checks, each returning one text with one message per line (empty: no
// error found):
//  - the company validation (`ValidaDadosEmpresa`): the current record of the
//    company table together with the choices of the registration screen;
//    runs before a company is stored and when one is selected;
//  - the basic check (`ValidacaoBasicaEmpresa`): the copy of the selected
//    company (`Empresa`).

#include "base/parametros.h"
#include "registry/chaves_nfe.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

namespace quorvel {

class Interacao;
class Tabela;
struct AmbienteEmpresas;
struct TEmpresa;

// ---------------------------------------------------------------------------
// Which period inputs the registration screen shows, by the chosen purpose
// and modality (the main window's rules).

// "Data referência da apuração (dd/mm/aaaa):": purposes 1 to 3, and while no
// purpose is chosen.
bool DataBaseVisivel(const EscolhasCadastro &cadastro);
// "Mês de referência (mm/aaaa):": purposes 4 and 5.
bool MesReferenciaVisivel(const EscolhasCadastro &cadastro);
// "Lançamento-RELV (mm/aaaa):": the purpose codes "50", "41" and "42".
bool MesRelvVisivel(const EscolhasCadastro &cadastro);
// Purpose code of the screen: chosen purpose position + 1 and modality
// position + 1 ("0" when none chosen), e.g. "41", "50", "00".
QString FinaModaDaTela(const EscolhasCadastro &cadastro);

// ---------------------------------------------------------------------------
// The checks.

// The company validation of the current record of `empresas`. Returns "" at
// once while `regrasAtivas` is false or there is no current record (empty
// table, nothing being inserted). With no purpose chosen the result is only
// "Selecione primeiramente uma das opção da guia <Finalidade> de acordo com o
// propósito para esta apuração" (no line break). Otherwise the checks run in
// the program's order (registration, CNPJ, telephone, regime, informant name
// and the purpose-4 / purpose-3 rules, e-mail, company name, repeated letters,
// NF-e keys and periods or reference date, informant document), each message
// followed by "\n", then the characters the company file cannot hold ("|",
// line breaks). Side effects, as on the screen: the provision of a record
// being inserted or edited is set for the chosen purpose; a modality or reason
// list with a single item gets it chosen; a data origin is chosen when none
// is; `gruposNFe` (when given) receives the groups the NF-e keys window shows.
// Dates are compared with `hoje`.
QString ValidaDadosEmpresa(Tabela &empresas, EscolhasCadastro &cadastro, bool regrasAtivas,
                           GruposNFe *gruposNFe = nullptr, const QDate &hoje = QDate::currentDate());

// The forms of the fields that become part of the file names of a company's
// declarations (both checks end with it): the provision's kind (first two
// characters of DS_DISPOSITIVO) letters only, its number and year digits
// only, and, for a single registration, the CNPJ letters and digits only.
// Messages: "Dispositivo legal: tipo inválido (<DS_DISPOSITIVO>)!",
// "Dispositivo legal: o número deve conter somente dígitos (<NR_DISPOSITIVO>)!",
// "Dispositivo legal: o ano deve conter somente dígitos (<NR_DISPOSITIVO_ANO>)!",
// "CNPJ deve conter somente letras e dígitos (<CD_CNPJ>)!", each followed by "\n".
QString ValidaCamposDoNomeDeArquivo(const QString &dispositivo, const QString &numero, const QString &ano,
                                   bool inscricaoUnica, const QString &cnpj);

// The session form: the session's company table, screen choices and active
// rules; sets ErroDadosEmpresa and GruposChavesNFe.
QString ValidaDadosEmpresa(AmbienteEmpresas sessao, const QDate &hoje = QDate::currentDate());

// The basic check of the selected-company copy: registration check digits,
// regime, purpose and its period. An empty provision number or year in the
// copy becomes "0000". A non-empty result is prefixed with
// "Válidações prévias: \n\n"; any failure gives
// "Erro ao executar a validação dos dados básicos da empresa!".
QString ValidacaoBasicaEmpresa(TEmpresa &empresa, const EscolhasCadastro &cadastro);

// The session form: sets ErroBasicoEmpresa to whether it returned a message,
// and ErroDadosEmpresa when it did (the window then opens
// "&Cadastro/Manutenção").
QString ValidacaoBasicaEmpresa(AmbienteEmpresas sessao);

// The e-mail form: rejected with a space, without any ".", or with its first
// "@" missing or first; otherwise accepted exactly when its first "." is not
// its last character.
bool ValidaEmail(const QString &email);

// ---------------------------------------------------------------------------
// Texts of the registration screen.

// Items of the informant type list ("Vínculo empresarial:").
QStringList ItensTipoInformante();
// Items of the regime list ("Regime de apuração:  ").
QStringList ItensRegimeApuracao();

// `RetornaTipoDocumentoResponsável`: caption of the document input for the
// informant type text (its first character): 1, 2, 3, 4, 7 "Informe CPF";
// 5 "Informe CRC"; 6 "Informe CNPJ"; otherwise `legendaAtual` unchanged.
QString RetornaTipoDocumentoResponsavel(const QString &tipoInformante, const QString &legendaAtual);

// Status-panel prompt while an input has the focus, by the field it edits
// (CD_IE, CD_CNPJ, NM_EMPRESA, NM_INFORMANTE, CD_DOCUMENTO, DS_EMAIL,
// DS_TELEFONE, DS_DATABASE, DS_MES_APURACAO, DS_MES_RELV, TP_INFORMANTE,
// DS_REGIME). The period inputs give "Informar " + `legendaGrupo` (the
// caption of their group). Empty for other fields.
QString DicaCampoEmpresa(const QString &campo, const QString &legendaGrupo = QString());

// Background of the focused input: light yellow (255, 255, 125).
QColor CorFocoCadastroEmpresa();

// Help "?" beside the reference date.
QString TextoAjudaDataReferencia();

// Help "?" beside the state registration: the question, its title
// ("Inscrição Única"), and the asking (Yes/No, No the default); returns the
// value of the "IE única" check box: "S" on Yes, "N" on No.
QString TituloAjudaInscricaoUnica();
QString TextoAjudaInscricaoUnica();
QString PerguntaInscricaoUnica(Interacao &interacao);

} // namespace quorvel

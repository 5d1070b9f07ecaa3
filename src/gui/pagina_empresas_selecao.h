#pragma once

// The company operations of the core that the windows call, seen through
// plain values.

#include "base/parametros.h"

#include <QString>

#include <optional>

namespace quorvel {

class Tabela;
struct ListaEmpresas;
struct Sessao;

// What the window shows after a double click on a line of the company list.
struct SelecaoEmpresaTela
{
    enum Aba { AbaEmpresas = 0, AbaApuracao = 1, AbaMidias = 2 };
    enum SubAbaEmpresas { SubAbaLista = 0, SubAbaCadastro = 1 };
    // Entry mode of "Apuração" (the data origin's sub-tab), -1 when none.
    enum Modo { SemModo = -1, ModoDigitacao = 0, ModoExcel = 1, ModoTexto = 2 };
    enum PaginaApuracao { DigitacaoDireta = 0, ImportacaoExcel = 1, ImportacaoTexto = 2, GradeEnvio = 3 };

    bool localizada = false;
    bool selecionada = false;
    bool abaApuracaoVisivel = false;
    bool abaMidiasVisivel = true;
    Aba abaAtiva = AbaEmpresas;
    SubAbaEmpresas subAbaEmpresas = SubAbaLista;
    Modo modoEntrada = SemModo;
    PaginaApuracao paginaApuracao = GradeEnvio;
    bool fichaInclusao = false;
    bool gerarEnvioHabilitado = false;
    QString legendaBotaoGravar;
    QString rotuloQuantidadeEstoque;
    bool caixasValoresCriadas = false;
    QString mensagemValidacao;
    std::optional<QString> perfilEmpresa; // the parameter panel's new text, when set
    std::optional<bool> habilitarControleDbEdit; // the data-aware edit boxes work, when set
};

// `ListBoxEmpresasDblClick` on the list's selected line.
SelecaoEmpresaTela SelecionaEmpresaDaLista(Sessao &sessao, const ListaEmpresas &lista);

// The parameter fields of the table's current record.
RegistroParametrosEmpresa RegistroParametrosAtual(const Tabela &empresas);

// The registration choices follow the current company record.
void SincronizaCadastro(Sessao &sessao);

// Fills (or clears) the selected-company line; returns the parameter panel's
// text (empty when cleared).
QString DefineCaptionEmpresa(Sessao &sessao, bool preenche);

// Decodes the registration screen into ParametrosCadastro.
void DecodificaParametrosCadastro(Sessao &sessao);

// The provision fields of `registro` written into the current company
// record: when `registro` went into edit mode and the table is not editing,
// the record is edited first. Nothing is written when there is no current
// record (an empty table is never given a record this way).
void AplicaDispositivoNoRegistro(Tabela &empresas, const RegistroParametrosEmpresa &registro);

} // namespace quorvel

/*
 * Adapts core company-selection and registration routines to the screen. SelecionaEmpresaDaLista
 * runs the list double-click routine and translates its result into the screen's own selection
 * struct, enum by enum. The other functions forward to registry routines, reading the company
 * table's current record. AplicaDispositivoNoRegistro writes the device fields into that record.
 */
#include "pagina_empresas_selecao.h"

#include "session/sessao.h"
#include "registry/selecao_empresa.h"

namespace quorvel {

SelecaoEmpresaTela SelecionaEmpresaDaLista(Sessao &sessao, const ListaEmpresas &lista)
{
    const ResultadoSelecaoEmpresa r = ListBoxEmpresasDblClick(sessao, lista);
    SelecaoEmpresaTela t;
    t.localizada = r.localizada;
    t.selecionada = r.selecionada;
    t.abaApuracaoVisivel = r.abaApuracaoVisivel;
    t.abaMidiasVisivel = r.abaMidiasVisivel;
    // Each core tab maps to the screen constant of the same tab; a value outside these cases
    // leaves t.abaAtiva as SelecaoEmpresaTela initializes it.
    switch (r.abaAtiva) {
    case AbaPrincipal::Empresas: t.abaAtiva = SelecaoEmpresaTela::AbaEmpresas; break;
    case AbaPrincipal::Apuracao: t.abaAtiva = SelecaoEmpresaTela::AbaApuracao; break;
    case AbaPrincipal::Midias: t.abaAtiva = SelecaoEmpresaTela::AbaMidias; break;
    }
    // Any page other than Cadastro maps to the list sub-tab.
    t.subAbaEmpresas = r.paginaEmpresas == PaginaInternaEmpresas::Cadastro ? SelecaoEmpresaTela::SubAbaCadastro
                                                                     : SelecaoEmpresaTela::SubAbaLista;
    // The first visible input page wins, in the order direct typing, Excel, text; with none
    // visible t.modoEntrada keeps its initial value.
    if (r.digitacaoDiretaVisivel)
        t.modoEntrada = SelecaoEmpresaTela::ModoDigitacao;
    else if (r.importacaoExcelVisivel)
        t.modoEntrada = SelecaoEmpresaTela::ModoExcel;
    else if (r.importacaoTextoVisivel)
        t.modoEntrada = SelecaoEmpresaTela::ModoTexto;
    switch (r.paginaApuracao) {
    case PaginaInternaApuracao::DigitacaoDireta: t.paginaApuracao = SelecaoEmpresaTela::DigitacaoDireta; break;
    case PaginaInternaApuracao::ImportacaoExcel: t.paginaApuracao = SelecaoEmpresaTela::ImportacaoExcel; break;
    case PaginaInternaApuracao::ImportacaoTexto: t.paginaApuracao = SelecaoEmpresaTela::ImportacaoTexto; break;
    case PaginaInternaApuracao::GradeEnvio: t.paginaApuracao = SelecaoEmpresaTela::GradeEnvio; break;
    }
    t.fichaInclusao = r.fichaInclusao;
    t.gerarEnvioHabilitado = r.gerarEnvioHabilitado;
    t.legendaBotaoGravar = r.legendaBotaoGravar;
    t.rotuloQuantidadeEstoque = r.rotuloQuantidadeEstoque;
    t.caixasValoresCriadas = r.caixasValoresCriadas;
    t.mensagemValidacao = r.mensagemValidacao;
    t.perfilEmpresa = r.perfilEmpresa;
    t.habilitarControleDbEdit = r.habilitarControleDbEdit;
    return t;
}

RegistroParametrosEmpresa RegistroParametrosAtual(const Tabela &empresas)
{
    return RegistroParametrosDaTabela(empresas);
}

void SincronizaCadastro(Sessao &sessao)
{
    SincronizaCadastroComRegistro(sessao);
}

QString DefineCaptionEmpresa(Sessao &sessao, bool preenche)
{
    return DefineCaptionEmpresaSelecionada(sessao, preenche);
}

void DecodificaParametrosCadastro(Sessao &sessao)
{
    // Decodes the parameters from the company table's current record together with the session's
    // registration data, replacing the session's previous ParametrosCadastro.
    sessao.ParametrosCadastro =
        RetornaParametrosCadastro(sessao.cadastro, RegistroParametrosDaTabela(sessao.dm.cdsEmpresas));
}

void AplicaDispositivoNoRegistro(Tabela &t, const RegistroParametrosEmpresa &registro)
{
    // A record that is only being browsed is left untouched.
    if (registro.estado == EstadoRegistro::Navegando)
        return;
    if (!t.emEdicao()) {
        // Outside edit mode there must be a current row that accepts editing; an empty table (row
        // -1) returns without inserting a record.
        if (t.linhaAtual() < 0 || !t.edita())
            return;
    }
    // Nothing here posts the record; it stays in edit mode with the three fields set.
    t.defineTexto(QStringLiteral("DS_DISPOSITIVO"), registro.DS_DISPOSITIVO);
    t.defineTexto(QStringLiteral("NR_DISPOSITIVO"), registro.NR_DISPOSITIVO);
    t.defineTexto(QStringLiteral("NR_DISPOSITIVO_ANO"), registro.NR_DISPOSITIVO_ANO);
}

} // namespace quorvel

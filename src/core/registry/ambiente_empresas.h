#pragma once

// What the company register works with: the folders, the settings, the
// tables, the parameters document and the registration-screen choices, the
// user's interaction, and the state of the selected company. The company
// list itself is the main window's: the routines that need its selected line
// take the list as input and return a rebuilt one. The session hands it out
// (Sessao::ambienteEmpresas); it holds references only, so it is passed by
// value and every change lands in the session's own values.

#include "base/config_ini.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "base/pastas.h"
#include "registry/chaves_nfe.h"
#include "registry/empresa.h"
#include "registry/ganchos_empresas.h"

#include <QString>

namespace quorvel {

struct AmbienteEmpresas
{
    Pastas &pastas;
    ConfigIni &config;
    ModuloDados &dm;
    DocumentoParametros &documento;
    EscolhasCadastro &cadastro;
    Interacao &interacao;

    // ---- the selected company
    TEmpresa &Empresa;
    TParametrosEstoque &ParametrosEstoque;
    TParametrosCadastro &ParametrosCadastro;
    int &MaiorID;
    QString &UltimaIeSelecionada;
    QString &SufixoInscricaoUnica;
    bool &ErroBasicoEmpresa;
    bool &ErroDadosEmpresa;
    int &iFatorBase;
    bool &ConsiderarProcedimento;

    // ---- the company controls of the main window
    QString &stEmpresaSelecionada;
    GruposNFe &GruposChavesNFe;
    const bool &JanelaPrincipalAtiva; // set by the window only

    GanchosEmpresas &ganchos;

    Interacao &ui() const { return interacao; }

    // Switches the active rules on or off: ConsiderarProcedimento and the
    // registration screen's copy of it.
    void defineConsiderarProcedimento(bool ativas) const
    {
        ConsiderarProcedimento = ativas;
        cadastro.regrasAtivas = ativas;
    }
};

} // namespace quorvel

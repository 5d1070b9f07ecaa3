#pragma once

#include <QString>

namespace quorvel {

class ConfigIni;
class Interacao;
class ModuloDados;
class PainelDica;

// What the stock routines take from the selected company. Filled at company
// selection; an empty ArquivoEstoque_Csv means no company is selected.
struct EmpresaEstoque
{
    QString FinaModa;            // purpose code, two characters ("11" ... "50")
    QString FL_REGIME;           // regime digit
    QString DS_FINALIDADE;       // purpose text ("1 - ..."), for messages
    QString DS_MODALIDADE;       // modality text, for messages
    int iFatorBase = 1;          // base factor of the regime (0 or 1)
    QString ArquivoEstoque_Csv;  // <DirCSV>/<base name>.csv
    QString ArquivoEstoque_Bin;  // <DirBIN>/<base name>.bin
    // The purpose, or a shown modality or reason choice, is still empty on
    // the registration screen.
    bool parametrosIncompletos = false;
    // The text of the selected-company line (heading of the error report).
    QString textoEmpresaSelecionada;

    bool selecionada() const { return !ArquivoEstoque_Csv.isEmpty(); }
    // The purpose digit ("1" for "11").
    QString finalidade() const { return FinaModa.left(1); }
};

// Process-wide state of the stock screens.
struct EstadoEstoque
{
    // Expected number of visible fields of the purpose last recognised.
    int QuantidadeVisivelEsperadaParaFinalidade = 0;
    // Titles of grid columns and boxes: descriptive (true) or field names.
    bool tituloDescritivo = true;
    // The help memo's font is red (the blinking reminder alternates it).
    bool fonteAjudaVermelha = false;
    // "Gerar como SEM MOVIMENTO" is ticked.
    bool gerarSemMovimento = false;
};

// Everything the stock workflows work with: the tables, the user, the
// settings and the selected company.
struct AmbienteEstoque
{
    ModuloDados *dm = nullptr;
    Interacao *interacao = nullptr;
    ConfigIni *config = nullptr; // DescTitulo, PathImpCSV; may be null
    EmpresaEstoque empresa;
    EstadoEstoque estado;
    // The hint strip of the direct-entry screen while that screen exists (the
    // window sets it); the item rules write their hints there.
    PainelDica *dica = nullptr;
};

} // namespace quorvel

#pragma once

// The transmission protocol report: a one-page summary of the media file open
// in the media viewer. For a transmitted media file (one with a protocol
// number) it is the transmission protocol; for one not yet transmitted it is
// a summary that says whether transmission is mandatory.
//
// The page is laid out line by line at fixed positions in centimetres
// (MontaRelatorioProtocolo gives a DescricaoPagina, see descricao_pagina.h,
// which also says how lines wider than the sheet are fitted) and then handed
// to an output: a PDF file here, the preview or the printer in the desktop
// program, which paints the same description on a QPrinter.

#include "base/parametros.h"
#include "view/descricao_pagina.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

class Interacao;

// One field of the viewer's totals record.
struct TotalRelatorio
{
    QString campo;  // field name, e.g. "VR_ICMS_ST"
    QString rotulo; // the field's display label, e.g. "Vr.ICMS-ST"
    double valor = 0; // the sum the viewer accumulated over the loaded items
};

// The fields of the viewer's list of totalisable fields (slCamposTotalizaveis).
QStringList CamposTotalizaveis();

// Everything the report prints, as the media viewer has it after loading a
// document. Texts are used as they stand (the report adds masks and labels).
struct DadosRelatorioProtocolo
{
    // Whether the viewer document's text has at least one line; without it
    // the report is refused.
    bool documentoCarregado = false;

    // Catalogue record of the viewed document (TCatalogoXml, read back from
    // the document by the media catalogue):
    QString NM_ARQUIVO;      // document file name (decoded into `parametros`)
    QString NM_EMPRESA;      // company name
    QString CD_IE;           // state registration, 13 digits (masked on print)
    QString CD_CNPJ;         // CNPJ, 14 characters (masked on print)
    QString FL_REGIME;       // first character of the regime text: "1" or "2"
    QString DS_FINALIDADE;   // purpose text; its first character is the purpose digit
    QString DS_DATABASE;     // reference date "dd/mm/yyyy" (purposes 1 to 3)
    QString DS_MES_APURACAO; // month "mmyyyy" (purposes 4 and 5)
    QString DS_MES_RELV;     // month "mmyyyy" (purposes 4 and 5)
    QString DT_PROTOCOLO;    // cabecalho/protocolo/data, empty before transmission
    QString HR_PROTOCOLO;    // cabecalho/protocolo/hora
    QString NR_PROTOCOLO;    // cabecalho/protocolo/numero; not empty = transmitted
    QString NM_INFORMANTE;   // responsible person: name
    QString TP_INFORMANTE;   //   relationship to the company
    QString CD_DOCUMENTO;    //   document (CPF)
    QString DS_TELEFONE;     //   telephone
    QString DS_EMAIL;        //   e-mail

    // Registration parameters decoded from NM_ARQUIVO
    // (RetornaParametrosGrafiaCodigo). The report uses regimeDesc,
    // finalidadeDesc, modalidadeCodi/Desc, SubModalidadeCodi/Desc and
    // DispositivoLegalDesc.
    TParametrosCadastro parametros;

    // Element texts of the viewer document (paths below `arquivo`); an absent
    // element is given as an empty text.
    QString verificadorIntegridade; // cabecalho/verificador_integridade
    QString versaoDados;            // dados/empresa/versaoDados
    QString nomeArquivoXml;         // dados/parametrosEstoque/nomeArquivo
    QString dataGeracaoXml;         // dados/parametrosEstoque/dataGeracaoXml
    QString apuracao;               // dados/apuracao ("SEM MOVIMENTO" or empty)

    // The totals record, one entry per field in the record's field order, and
    // the viewer's list of totalisable fields. Only totalisable fields with a
    // total above 0 are printed.
    QList<TotalRelatorio> totais;
    QStringList camposTotalizaveis = CamposTotalizaveis();

    // Printed as the generation time of the report and the program version;
    // an invalid time means "now", an empty version means VersaoAtual().
    QDateTime dataHoraGeracao;
    QString versaoAtual;

    bool transmitido() const { return !NR_PROTOCOLO.isEmpty(); }
};

// Titles of the two kinds of report.
extern const QString TituloProtocolo; // "PROTOCOLO-RESUMO DA TRANSMISSÃO DE DADOS À TAVRO/QX"
extern const QString TituloResumo;    // "RESUMO - APURAÇÃO DE ESTOQUE, RESTITUIÇÕES E COMPLEMENTAÇÕES - TAVRO/QX"

// Texts of the output engine in the desktop program.
extern const QString TituloOpcoesSaida;     // "Opções de saída"
extern const QString FiltroArquivoPdf;      // "Adobe Acrobat (PDF) (*.pdf)"
extern const QString TituloPreVisualizacao; // "Pré-visualização"
extern const QString FormatoStatusPagina;   // "Gerando página %p"
extern const QString TituloTrabalhoImpressao; // "Relatório"
constexpr int ZoomPreVisualizacao = 125;    // per cent, preview opens maximized

// Status shown while the page is produced.
extern const QString StatusGerandoProtocolo; // "Gerando Resumo/Protocolo..."

// A label padded at the right with "." to exactly `largura` characters (cut
// when longer) followed by ": " and the value.
QString RotuloValor(const QString &rotulo, const QString &valor, int largura = 35);

// The display label of a total as printed: in this order, ignoring case and
// for every occurrence, "Vr." becomes "Valor ", "ST Rest" becomes
// "ST Restituir" (unless it already starts "ST Restituir"), "_" becomes " "
// and "FEM" becomes "FEM (Fundo para Erradicação da Miséria) ".
QString ReescreveRotuloTotal(const QString &rotulo);

// A total as "R$#,##0.00" with "." thousands and "," decimals, rounded to
// the cent: 1234.5 gives "R$1.234,50".
QString FormataValorReais(double valor);

// The checks before the report is produced, in order; messages go through
// `interacao`. Returns whether the report may be produced.
//  1. No document text: "Arquivo XML não pode ser carregado, ..." - refused.
//  2. Regime "2" and no protocol number: "Arquivo não transmitido!..."; then
//     within the authority's own domain (`dominioRede` upper-cased is
//     "VOLDAN") "Prossegue na condição de teste para este perfil TAVRO" and
//     the report goes on; elsewhere it is refused.
//  3. Otherwise status "Gerando Resumo/Protocolo...".
bool VerificaRelatorioProtocolo(const DadosRelatorioProtocolo &dados, const QString &dominioRede,
                                Interacao &interacao);

// The report's layout state and page routines. The constructor resets the
// state as every run does; ImprimeProtocolo lays out the whole page.
class RelatorioProtocolo
{
public:
    explicit RelatorioProtocolo(const DadosRelatorioProtocolo &dados);

    // Page header with `titulo`; returns the y of its last line in cm.
    double Cabecalho(const QString &titulo);
    // The page: header and body.
    void ImprimeProtocolo();

    const DescricaoPagina &pagina() const { return m_pagina; }

    // Layout state (reset values).
    int Pagina = 0;          // page counter (the header adds 1)
    double Limp = 1.0;       // y of the last printed line, cm
    double Salto = 0.3;      // line advance, cm
    double Margem = 1.0;     // x of every line, cm
    int TF = 8;              // base font size; lines use TF + 1 points
    bool NovaPagina = true;  // cleared by the header
    int Complin = 190;       // length of the "-" and "=" rules

private:
    void PrintString(double x, double y, const QString &texto, const QString &fonte, double pontos,
                     bool negrito, bool regua = false);
    void IncVal() { Limp += Salto; }
    void linha(const QString &texto, bool negrito = false);
    void regua(QChar caractere, bool negrito);

    DadosRelatorioProtocolo m_dados;
    DescricaoPagina m_pagina;
};

// The finished page for `dados`.
DescricaoPagina MontaRelatorioProtocolo(const DadosRelatorioProtocolo &dados);

// One run of the report ("Resumo/Protocolo"): clears the status line, runs
// the checks, lays out the page and hands it to `saida` (which returns false
// and sets its message when it cannot deliver the page; the message is then
// shown). The status line is cleared at the end in every case. Returns
// whether the page was delivered.
using SaidaRelatorio = std::function<bool(const DescricaoPagina &pagina, QString &erro)>;
bool ExecutaRelatorioProtocolo(const DadosRelatorioProtocolo &dados, const QString &dominioRede,
                               Interacao &interacao, const SaidaRelatorio &saida);

// The run with a PDF file as output.
bool GravaRelatorioProtocoloPdf(const DadosRelatorioProtocolo &dados, const QString &dominioRede,
                                const QString &caminhoPdf, Interacao &interacao);

} // namespace quorvel

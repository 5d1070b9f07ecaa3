#pragma once

// The media viewer's core (TfVisualizaConsulta without its window): loads the
// declaration document of a media file into the stock item table and the
// totals record, and builds the fixed-width text view made for checking by
// eye. The window shows the document, the text lines and a grid over the
// stock item table; the protocol report reads DadosRelatorio().
//
// Reading. The document is parsed once, in a single pass that fills the
// table as it goes (no DOM of the whole document is built), so a document of
// 100,000 items loads in bounded time and memory. A document in the layout
// this program writes is read by a purpose-built reader
// (view/leitor_declaracao.h); any other goes through QXmlStreamReader. A
// DOCTYPE declaration is refused (no entity of any kind is expanded), and so
// is any document that is not well-formed; the table is then left empty and
// the parser's message is shown, as the opener does for a parse failure.
//
// Long work reports progress through Interacao::progresso and stops when
// Interacao::cancelamentoPedido answers true (see CarregaMidiaGeradaParaDataSet).

#include "base/parametros.h"
#include "media/compressao.h"
#include "view/relatorio_protocolo.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

class Interacao;
class ModuloDados;
class Tabela;
class Registro;

// The column title pattern ("Padrão de títulos de colunas"), the integer key
// CamposEstruturais of [PARAMETROS] in CONFIG.ini.
enum class PadraoTitulos { Descritivo = 0, EstruturaTabela = 1 };

// Texts of the viewer.
extern const QString AvisoArquivoMuitoGrande;  // the large-data banner text
constexpr int LimiteArquivoGrande = 6000;       // items above which the banners show
// Path of the help file on the authority's web site.
extern const QString CaminhoAjudaNoSite; // "/empresas/substituicao_tributaria/apuracao_estoque/ajuda_quorvel.pdf"
// The base address of the authority's web site used when none is given.
extern const QString EnderecoSiteTavroPadrao;

// A display format of the form "#,##0", "#,##0.00", "#,##0.0000%"... that the
// text view writes without the general formatter (it is written once per
// number of every item line).
struct FormatoNumeroSimples
{
    bool simples = false;
    int casas = 0;
    bool percentual = false;
};
FormatoNumeroSimples AnalisaFormatoSimples(const QString &formato);
// The value in that format; the same text FormatFloat gives.
QString FormataNumeroSimples(const FormatoNumeroSimples &formato, double valor);

// The header values the viewer reads back from a document (the fields of the
// media catalogue record it uses), cut to the catalogue's sizes. Absent
// elements read as empty texts.
struct CatalogoDocumentoMidia
{
    QString NM_ARQUIVO;       // dados/parametrosEstoque/nomeArquivo (60)
    QString DT_GERACAO_XML;   // dados/parametrosEstoque/dataGeracaoXml (20)
    QString NM_EMPRESA;       // dados/empresa/NomeEmpresarial (60)
    QString CD_CNPJ;          // dados/empresa/CNPJ (14)
    QString CD_IE;            // dados/empresa/IE (13)
    QString FL_REGIME;        // first character of DS_REGIME
    QString DS_REGIME;        // dados/empresa/regimeApuracao
    QString FL_FINALIDADE;    // first character of DS_FINALIDADE
    QString DS_FINALIDADE;    // dados/empresa/finalidade (35)
    QString FL_MODALIDADE;    // first character of DS_MODALIDADE
    QString DS_MODALIDADE;    // dados/empresa/modalidade (35)
    QString FL_SUBMODALIDADE; // first character of DS_SUBMODALIDADE ("N" -> "0")
    QString DS_SUBMODALIDADE; // dados/empresa/motivoModalidade (35)
    QString TP_INFORMANTE;    // .../responsavel/responsavelTipo (30)
    QString NM_INFORMANTE;    // .../responsavel/responsavelNome (60)
    QString CD_DOCUMENTO;     // .../responsavel/responsavelDocumento (14)
    QString DS_EMAIL;         // .../responsavel/responsavelEmail (50)
    QString DS_TELEFONE;      // .../responsavel/responsavelTelefone (15)
    QString DS_DATABASE;      // purposes 1-3: parametrosEstoque/(baseLegal/)dataBase, else data_inicial (10)
    QString DS_MES_APURACAO;  // purposes 4-5: parametrosEstoque/(baseLegal/)mesApuracao (6)
    QString DS_MES_RELV;      // purposes 4-5: parametrosEstoque/(baseLegal/)mesLancamentoRelv (6)
    QString DT_PROTOCOLO;     // cabecalho/protocolo/data (10)
    QString HR_PROTOCOLO;     // cabecalho/protocolo/hora (10)
    QString NR_PROTOCOLO;     // cabecalho/protocolo/numero (20)
    QString DS_VERSAO_DADOS;  // dados/empresa/versaoDados (10)
    QString DS_INSTRUCAO;     // dados/empresa/transmissoes/instrucao (cancellation documents)

    // The purpose code of the document: FL_FINALIDADE + FL_MODALIDADE.
    QString finaModa() const { return FL_FINALIDADE + FL_MODALIDADE; }

    // Fills the record from element texts by path below the document element
    // ("dados/empresa/IE").
    static CatalogoDocumentoMidia deElementos(const QHash<QString, QString> &elementos);
};

struct OpcoesVisualizador
{
    PadraoTitulos padraoTitulos = PadraoTitulos::Descritivo;
    // Full address of the help file, printed on the last line of the text view.
    QString enderecoAjuda = EnderecoSiteTavroPadrao + CaminhoAjudaNoSite;
    // Largest document a media file may unpack to.
    qint64 limiteDescompressao = LimiteDescompressaoPadrao;
    // Progress is reported (and a cancel request polled) every this many items.
    int passoProgresso = 100;
    // Documents in the layout this program writes are read by the
    // purpose-built reader (LeitorDeclaracao); false reads every document with
    // QXmlStreamReader (the two give the same load).
    bool leitorDeclaracao = true;
};

class VisualizadorMidia
{
public:
    enum class Resultado { Ok, Falha, Cancelado };

    VisualizadorMidia(ModuloDados &dados, DocumentoParametros &parametros, Interacao &interacao,
                      OpcoesVisualizador opcoes = {});

    OpcoesVisualizador &opcoes() { return m_opcoes; }

    // --- Loading ----------------------------------------------------------

    // Reads a media file (".zib", decompressed in memory) or a document file
    // and loads it (CarregaMidiaGeradaParaDataSet on the stock item table).
    // An unreadable file shows its message and gives Falha.
    Resultado CarregaArquivo(const QString &caminho);

    // Takes the document's bytes (as stored, any declared encoding) as the
    // viewer document without loading it.
    void DefineDocumento(const QByteArray &documento);

    // Loads the items of the viewer document into `alvo` (the stock item
    // table, replacing its rows) and the totals record, reads the catalogue
    // values, then builds the text view. Structural problems are reported
    // with their messages and the load goes on. Ok when loaded; Falha on a
    // document that is not well-formed or carries a DOCTYPE (table emptied,
    // the parser's message shown); Cancelado when the user asked to stop
    // (the rows read so far stay, the text view is not built).
    Resultado CarregaMidiaGeradaParaDataSet(Tabela &alvo);

    // The load as the window runs it on activation (when not yet loaded):
    // statuses around CarregaMidiaGeradaParaDataSet on the stock item table;
    // sets the loaded mark.
    Resultado CarregaAoAtivar();
    // The "Texto" and "Planilha" tabs are shown: the stock table has rows.
    bool abasDeDadosVisiveis() const;

    // Closing the viewer: clears the text view and the document and the stock
    // table's unsaved-changes mark, so viewed items are never offered for
    // saving as the company's stock data.
    void Fecha();

    // --- Text view -----------------------------------------------------------

    // Builds the text view (linhasTexto()) from the catalogue record, the
    // registration parameters, the stock item table, the totals and the hints.
    void GeraVisaoTextoDadosEstoque();
    // Rebuilds the title lines; returns the title line width (0 on failure).
    int RetornaComprimentoColunasTitulos();
    // The text line of the stock table's current item ("Erro" on failure).
    QString RetornaColunasDeValores();
    // The totals line ("Erro" on failure).
    QString RetornaColunasDeTotais();

    const QStringList &linhasTexto() const { return m_linhasTexto; }
    const QStringList &slTitulos() const { return m_titulos; }
    int Complin() const { return m_complin; }

    // --- State after a load -------------------------------------------------
    const CatalogoDocumentoMidia &CatalogoXml() const { return m_catalogo; }
    const TParametrosCadastro &parametrosCadastro() const { return m_parametros; }
    // The document's text (for the "XML" tab), decoded by its declaration.
    QString textoDocumento() const;
    const QByteArray &bytesDocumento() const { return m_documento; }
    // Text of an element by its path below the document element ("" if absent).
    QString elemento(const QString &caminho) const { return m_elementos.value(caminho); }
    int quantidadeFilhosDados() const { return m_filhosDados; }
    // More than 6000 items: the window shows the large-data banners.
    bool arquivoGrande() const;
    bool carregado() const { return m_carregado; }

    // The protocol report's input, from the loaded document and totals.
    DadosRelatorioProtocolo DadosRelatorio() const;

private:
    class CargaDocumento;  // one load of the document, step by step

    struct Coluna
    {
        int campo = -1;
        int largura = 0;   // w
        bool numerica = false;
        bool base = false;
        FormatoNumeroSimples formato;
    };
    void calculaColunas();
    QString linhaValores(const Registro &r) const;
    QString tituloColuna(int campo) const;
    void aplicaFinalidade(Tabela &alvo, const QString &finaModa);
    void visibilidadeViaNodo(Tabela &alvo, const QStringList &nomesFilhos);

    ModuloDados &m_dados;
    DocumentoParametros &m_docParametros;
    Interacao &m_interacao;
    OpcoesVisualizador m_opcoes;

    QByteArray m_documento;
    QHash<QString, QString> m_elementos;
    int m_filhosDados = 0;
    CatalogoDocumentoMidia m_catalogo;
    TParametrosCadastro m_parametros;
    Tabela *m_tabela = nullptr; // the table last loaded (the stock item table)

    QVector<Coluna> m_colunas;
    int m_spanDescritivo = 0; // D
    int m_larguraLinha = 0;
    QStringList m_titulos;
    int m_complin = 0;
    QStringList m_linhasTexto;
    bool m_carregado = false;
};

// A grid row as title/value lines (menu "Exibir a linha em formato texto"):
// the current row of `tabela`, one line per visible field.
QStringList FormataComoTexto(const Tabela &tabela);

} // namespace quorvel

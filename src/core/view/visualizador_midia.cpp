/*
 * Loads an XML document read from a medium into the item table and builds a fixed-width text view
 * of it. CarregaArquivo reads the bytes and DefineDocumento resets derived state. CargaDocumento
 * then walks the elements once, through LeitorRapido when LeitorDeclaracao accepts the document
 * and through QXmlStreamReader otherwise. Item elements under dados become rows with their numbers
 * summed, and other leaves are kept by path in m_elementos, from which the catalogue is drawn.
 * After the pass, the totals row, the purpose's titles and hints, and m_linhasTexto are built from
 * the visible columns. DadosRelatorio and FormataComoTexto expose the loaded state.
 */
#include "view/visualizador_midia.h"

#include "base/catalogo_campos.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/tabela.h"
#include "media/erro_midia.h"
#include "util/decimal.h"
#include "util/formato_numero.h"
#include "util/fun_string.h"
#include "util/profundidade.h"
#include "view/documento_midia.h"
#include "view/leitor_declaracao.h"
#include "util/mensagens_sistema.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

const QString AvisoArquivoMuitoGrande = QStringLiteral(
    "Arquivo muito grande para visualização neste ambiente. Resposta de movimentação do cursor nesta área de "
    "dados pode ficar lenta");
const QString CaminhoAjudaNoSite =
    QStringLiteral("/empresas/substituicao_tributaria/apuracao_estoque/ajuda_quorvel.pdf");
const QString EnderecoSiteTavroPadrao = QStringLiteral("https://www.tavro.qx.gov.br");

namespace {

// Appended after a blank line to both error messages below.
const QString SolucaoSugerida = QStringLiteral(
    "\n\nSolução sugerida: gerar nova mídia para envio, preferencialmente após atualizar a versão disponível na "
    "página TAVRO, precedido de conferência dos dados antes de enviar.");

// Shown when dados has at most three children, so no child was read whole as an item. `arquivo` is
// the nomeArquivo found under dados' second child.
QString mensagemSemRegistros(const QString &arquivo)
{
    return QStringLiteral("Erro detectado!\n\nO arquivo xml selecionado (") + arquivo
           + QStringLiteral(") apresenta erro na sua estrutura por não conter as tags <registro> correspondentes "
                            "aos dados da apuração!\n\nProvável problema na composição dos parâmetros de geração "
                            "do arquivo.")
           + SolucaoSugerida;
}

QString mensagemFinalidade(const QString &arquivo)
{
    return QStringLiteral("Erro detectado!\n\nO arquivo xml selecionado (") + arquivo
           + QStringLiteral(") apresenta erro na composição da finalidade, provavelmente por erro dos parâmetros "
                            "esperados para a geração do arquivo.")
           + SolucaoSugerida;
}

const QStringList &codigosFinalidade()
{
    // A purpose-and-modality code outside this list skips titles and hints, and makes conclui show
    // mensagemFinalidade.
    static const QStringList c{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                               QStringLiteral("14"), QStringLiteral("20"), QStringLiteral("30"),
                               QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43"),
                               QStringLiteral("50")};
    return c;
}

// "Occurs in" of a one-character code: an empty code occurs nowhere.
bool ocorreEm(const QString &codigo, const QString &lista)
{
    // lista.contains is a substring test. With lista "4,5", codes "4" and "5" both match, and so
    // would a code ",".
    return !codigo.isEmpty() && lista.contains(codigo);
}

// The display width of a field in characters: the declared width, else the
// size of a text field, else 10 (numbers, dates).
int larguraExibicao(const Campo &c)
{
    if (c.largura > 0)
        return c.largura;
    if (c.tipo == TipoCampo::Texto)
        return c.tamanhoEfetivo();
    return 10;
}

QString brancos(const QString &texto)
{
    // The result has the same length as texto. It is all blanks except each '|', which stays in
    // place, so title rows built from it keep their separators under the header's.
    QString r(texto.size(), QLatin1Char(' '));
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (texto.at(i) == QLatin1Char('|'))
            r[i] = QLatin1Char('|');
    return r;
}

// A label padded at the right with `preenchimento` to exactly `largura`.
QString rotuloPreenchido(const QString &rotulo, int largura, QChar preenchimento)
{
    // Example: rotulo "Valor", largura 8 and '.' give "Valor...". A label longer than largura is
    // cut to it.
    return QString(rotulo + QString(largura, preenchimento)).left(largura);
}

// One child element of a document element: its name and text.
struct Filho
{
    QString nome;
    QString texto;
};

// Reads the children of the current element (the reader is on its start tag,
// at `profundidade`) up to its end tag. Text directly inside the element goes
// to `textoProprio`. Nesting beyond the limit raises an error on the reader.
void leFilhos(QXmlStreamReader &xml, int profundidade, std::vector<Filho> &filhos, QString &textoProprio)
{
    // Clearing first lets the caller reuse one vector and one string for every element.
    filhos.clear();
    textoProprio.clear();
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            Filho f;
            f.nome = xml.name().toString();
            // LeTextoElementoXml reads the child up to its own end tag, so the loop resumes at the
            // next sibling. Passing depth + 1 lets it apply the nesting limit.
            f.texto = LeTextoElementoXml(xml, profundidade + 1);
            filhos.push_back(std::move(f));
            // An error inside a child stops the read here, and the caller sees it through
            // hasError.
            if (xml.hasError())
                return;
        } else if (t == QXmlStreamReader::Characters) {
            textoProprio += xml.text();
        } else if (t == QXmlStreamReader::EndElement) {
            // Every child's end tag was consumed by LeTextoElementoXml, so this end tag is the one
            // closing the element whose children are being read.
            return;
        } else if (t == QXmlStreamReader::DTD) {
            // The refusal raises an error, the same way the top-level pass refuses a DOCTYPE.
            xml.raiseError(QStringLiteral("Declaração DOCTYPE não permitida no documento"));
            return;
        }
    }
}

// The tokens the load looks at.
enum class Marca { Inicio, Fim, Texto, Doctype, Outra };

// QXmlStreamReader as the load reads it.
struct LeitorQt
{
    QXmlStreamReader &xml;

    bool atEnd() const { return xml.atEnd(); }
    Marca proximo()
    {
        // Comments, processing instructions and document start and end map to Outra, which
        // percorre ignores.
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: return Marca::Inicio;
        case QXmlStreamReader::EndElement: return Marca::Fim;
        case QXmlStreamReader::Characters: return Marca::Texto;
        case QXmlStreamReader::DTD: return Marca::Doctype;
        default: return Marca::Outra;
        }
    }
    // The name is copied out, because the reader's view of it changes with the next token.
    QString nome() const { return xml.name().toString(); }
    void acrescentaTexto(QString &destino) const { destino += xml.text(); }
    void leFilhos(int profundidade, std::vector<Filho> &filhos, QString &textoProprio)
    {
        quorvel::leFilhos(xml, profundidade, filhos, textoProprio);
    }
    bool erro() const { return xml.hasError(); }
    void recusaDoctype() { xml.raiseError(QStringLiteral("Declaração DOCTYPE não permitida no documento")); }
    void recusaProfundidade() { xml.raiseError(MensagemProfundidadeExcedida()); }
};

// A child element read by LeitorDeclaracao: its name and, while its text is
// one plain piece of the document, that piece (no copy); else the text.
struct FilhoBruto
{
    // Both are views, so they must not outlive the LeitorDeclaracao and the document bytes it
    // reads.
    std::string_view nome;
    std::string_view bruto;
    // It stays true while the text is a single plain piece held in bruto. A second piece, or one
    // that is not plain, moves the text into texto.
    bool simples = true;
    QString texto;
};

// The purpose-built reader as the load reads it (the document was accepted
// by LeitorDeclaracao::aceito first, so it never fails).
struct LeitorRapido
{
    LeitorDeclaracao &l;
    // Set when the reader reports FimDocumento; percorre's loop tests it through atEnd.
    bool fim = false;

    bool atEnd() const { return fim; }
    Marca proximo()
    {
        switch (l.proximo()) {
        case LeitorDeclaracao::Token::Inicio: return Marca::Inicio;
        case LeitorDeclaracao::Token::Fim: return Marca::Fim;
        case LeitorDeclaracao::Token::Texto: return Marca::Texto;
        case LeitorDeclaracao::Token::FimDocumento: break;
        }
        // The end of the document maps to Outra, which percorre ignores, and its loop then stops
        // on atEnd.
        fim = true;
        return Marca::Outra;
    }
    QString nome() const
    {
        const std::string_view n = l.nome();
        // Names are taken as Latin-1 bytes, byte for byte.
        return QString::fromLatin1(n.data(), qsizetype(n.size()));
    }
    void acrescentaTexto(QString &destino) const { l.acrescentaTexto(destino); }
    // There is never an error here: the document was vetted by aceito, and both refusals below do
    // nothing.
    bool erro() const { return false; }
    void recusaDoctype() {}
    // aceito() refuses documents nested beyond the limit.
    void recusaProfundidade() {}

    // The children of the element just started, up to its end (as leFilhos).
    void leFilhos(int, std::vector<FilhoBruto> &filhos, QString &textoProprio)
    {
        // The depth argument is ignored, since the document's nesting was already bounded.
        filhos.clear();
        textoProprio.clear();
        for (;;) {
            switch (l.proximo()) {
            case LeitorDeclaracao::Token::Inicio:
                // leElemento reads each child whole, with its descendants. The next token here is
                // therefore a sibling, text of the parent, or the parent's end.
                filhos.emplace_back();
                leElemento(filhos.back());
                break;
            case LeitorDeclaracao::Token::Texto:
                l.acrescentaTexto(textoProprio);
                break;
            case LeitorDeclaracao::Token::Fim:
                return;
            // A document ending mid-element stops the read and marks the reader finished.
            case LeitorDeclaracao::Token::FimDocumento:
                fim = true;
                return;
            }
        }
    }

private:
    // The element just started: its name and all the text inside it.
    void leElemento(FilhoBruto &f)
    {
        f.nome = l.nome();
        // profundidade counts the open elements inside the child, starting at 1 for the child
        // itself, so the loop ends on the child's matching end tag.
        int profundidade = 1;
        while (profundidade > 0) {
            switch (l.proximo()) {
            case LeitorDeclaracao::Token::Inicio:
                ++profundidade;
                break;
            case LeitorDeclaracao::Token::Fim:
                --profundidade;
                break;
            case LeitorDeclaracao::Token::Texto:
                // The first plain piece is kept as a view: "<a>12</a>" leaves bruto "12" with
                // simples true. In "<a>1<b/>2</a>", the second piece copies "1" into texto and
                // appends "2", giving "12". Text of nested elements is included.
                if (f.simples && f.bruto.empty() && l.simples()) {
                    f.bruto = l.bruto();
                } else {
                    if (f.simples) {
                        // The view's bytes are read as Latin-1, the same conversion nomeDoFilho
                        // and textoDoFilho use.
                        f.texto = QString::fromLatin1(f.bruto.data(), qsizetype(f.bruto.size()));
                        f.simples = false;
                    }
                    l.acrescentaTexto(f.texto);
                }
                break;
            case LeitorDeclaracao::Token::FimDocumento:
                fim = true;
                return;
            }
        }
    }
};

// These overloads let the templated load read either child type the same way.
QString nomeDoFilho(const Filho &f)
{
    return f.nome;
}
QString nomeDoFilho(const FilhoBruto &f)
{
    return QString::fromLatin1(f.nome.data(), qsizetype(f.nome.size()));
}
QString textoDoFilho(const Filho &f)
{
    return f.texto;
}
QString textoDoFilho(const FilhoBruto &f)
{
    return f.simples ? QString::fromLatin1(f.bruto.data(), qsizetype(f.bruto.size())) : f.texto;
}
// A number in an item: comma decimals, as Decimal::deTexto reads them. Bytes
// of a plain piece stand for their Latin-1 characters, which read the same.
std::optional<Decimal> decimalDoFilho(const Filho &f)
{
    return Decimal::deTexto(QStringView(f.texto), QLatin1Char(','));
}
std::optional<Decimal> decimalDoFilho(const FilhoBruto &f)
{
    // A plain piece is parsed straight from its bytes, without building a QString for each value.
    return f.simples ? Decimal::deTexto(f.bruto, ',') : Decimal::deTexto(QStringView(f.texto), QLatin1Char(','));
}

// The field of each child of an item, remembered by the child's position:
// items repeat the same children in the same order, so the name is looked up
// again only when it differs from the one last seen there.
class CacheNomesFilhos
{
public:
    template <typename Busca> int indice(size_t, const Filho &f, const Busca &busca) const
    {
        // The QXmlStreamReader path keeps no cache, so every child goes to busca.
        return busca(f.nome);
    }
    template <typename Busca> int indice(size_t posicao, const FilhoBruto &f, const Busca &busca)
    {
        // Entries grow to the widest item seen. Entry k holds the name last seen as an item's k-th
        // child.
        if (posicao >= m_entradas.size())
            m_entradas.resize(posicao + 1);
        Entrada &e = m_entradas[posicao];
        // The raw names are compared without building a QString. Only a new or changed name is
        // converted and looked up again. For items with children nr, cod and valor, every lookup
        // from the second item on hits the cache.
        if (!e.valida || e.nome != f.nome) {
            e.nome.assign(f.nome);
            e.indice = busca(nomeDoFilho(f));
            e.valida = true;
        }
        return e.indice;
    }

private:
    struct Entrada
    {
        std::string nome;
        int indice = -1;
        bool valida = false;
    };
    std::vector<Entrada> m_entradas;
};

// Appends a cell: the value without the blanks and control characters at its
// ends, cut to `largura` and padded with blanks (at the left when `direita`).
// The same result as Pad, without intermediate strings.
void acrescentaCelula(QString &linha, QStringView valor, int largura, bool direita)
{
    qsizetype inicio = 0;
    qsizetype fim = valor.size();
    while (inicio < fim && valor.at(inicio).unicode() <= ' ')
        ++inicio;
    while (fim > inicio && valor.at(fim - 1).unicode() <= ' ')
        --fim;
    // After trimming, the value is cut to largura, so falta is never negative. Example: "  12,50 "
    // with largura 8 and direita gives "   12,50" (5 characters plus 3 blanks at the left).
    const QStringView v = valor.mid(inicio, std::min<qsizetype>(fim - inicio, largura));
    const qsizetype falta = largura - v.size();
    const qsizetype base = linha.size();
    // The line grows in place and the cell is written through data(), so no temporary string is
    // built for each cell.
    linha.resize(base + largura);
    QChar *d = linha.data() + base;
    QChar *texto = direita ? d + falta : d;
    QChar *brancos = direita ? d : d + v.size();
    std::copy(v.begin(), v.end(), texto);
    std::fill(brancos, brancos + falta, QLatin1Char(' '));
}

bool temBytesC1(const QByteArray &b)
{
    for (char c : b) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x80-0x9F are where Windows-1252 and ISO-8859-1 differ; leDocumento uses this
        // check to pick its decoding.
        if (u >= 0x80 && u <= 0x9F)
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Number formats of the text view

FormatoNumeroSimples AnalisaFormatoSimples(const QString &formato)
{
    // Only "#,##0", or "#,##0." followed by one or more zeros, is simple, with an optional
    // trailing "%". "#,##0.00%" gives casas 2 and percentual true. Formats such as "#,##0.##" or
    // "0.00" leave simples false and casas 0.
    FormatoNumeroSimples f;
    QStringView v(formato);
    f.percentual = v.endsWith(QLatin1Char('%'));
    if (f.percentual)
        v.chop(1);
    if (!v.startsWith(QLatin1String("#,##0")))
        return f;
    v = v.mid(5);
    if (v.isEmpty()) {
        f.simples = true;
        return f;
    }
    // A lone "." after "#,##0", or any other character there, is not simple.
    if (v.size() < 2 || v.at(0) != QLatin1Char('.'))
        return f;
    for (QChar c : v.mid(1))
        if (c != QLatin1Char('0'))
            return f;
    f.casas = int(v.size() - 1);
    f.simples = true;
    return f;
}

QString FormataNumeroSimples(const FormatoNumeroSimples &f, double valor)
{
    // geral rebuilds the format from casas and percentual and lets FormatFloat do the formatting;
    // the fast path below must give the same text.
    auto geral = [&f, valor]() -> QString {
        QString formato = QStringLiteral("#,##0");
        if (f.casas > 0)
            formato += QLatin1Char('.') + QString(f.casas, QLatin1Char('0'));
        if (f.percentual)
            formato += QLatin1Char('%');
        return FormatFloat(formato, valor);
    };
    if (!f.simples || !std::isfinite(valor) || std::fabs(valor) >= 1e15)
        return geral();
    // The shortest decimal that reads back as the value, rounded half away
    // from zero at the wanted place (as FormatFloat rounds). FormatFloat
    // works on 15 significant digits: longer numbers go to it.
    const Decimal d = Decimal::deDouble(valor);
    if (d.digitos() > 15)
        return geral();
    // The percent sign is appended as text; the value itself is not scaled here.
    QString s = d.formata(f.casas, true);
    if (f.percentual)
        s += QLatin1Char('%');
    return s;
}

// ---------------------------------------------------------------------------
// Catalogue values

CatalogoDocumentoMidia CatalogoDocumentoMidia::deElementos(const QHash<QString, QString> &e)
{
    // v reads one path of the collected elements and cuts it to tamanho characters when tamanho is
    // given. A missing path gives an empty string.
    auto v = [&e](const char *caminho, int tamanho = -1) {
        const QString t = e.value(QString::fromLatin1(caminho));
        return tamanho >= 0 ? t.left(tamanho) : t;
    };
    CatalogoDocumentoMidia c;
    c.CD_IE = v("dados/empresa/IE", 13);
    c.CD_CNPJ = v("dados/empresa/CNPJ", 14);
    c.NM_EMPRESA = v("dados/empresa/NomeEmpresarial", 60);
    c.DS_VERSAO_DADOS = v("dados/empresa/versaoDados", 10);
    c.TP_INFORMANTE = v("dados/empresa/responsavel/responsavelTipo", 30);
    c.NM_INFORMANTE = v("dados/empresa/responsavel/responsavelNome", 60);
    c.CD_DOCUMENTO = v("dados/empresa/responsavel/responsavelDocumento", 14);
    c.DS_EMAIL = v("dados/empresa/responsavel/responsavelEmail", 50);
    c.DS_TELEFONE = v("dados/empresa/responsavel/responsavelTelefone", 15);
    c.DS_REGIME = v("dados/empresa/regimeApuracao");
    // Each FL_ code is the first character of its description, and an empty description gives an
    // empty code.
    c.FL_REGIME = c.DS_REGIME.left(1);
    c.DS_FINALIDADE = v("dados/empresa/finalidade", 35);
    c.FL_FINALIDADE = c.DS_FINALIDADE.left(1);
    c.DS_MODALIDADE = v("dados/empresa/modalidade", 35);
    c.FL_MODALIDADE = c.DS_MODALIDADE.left(1);
    c.DS_SUBMODALIDADE = v("dados/empresa/motivoModalidade", 35);
    c.FL_SUBMODALIDADE = c.DS_SUBMODALIDADE.left(1);
    // A motive starting with "N" is stored as code "0".
    if (c.FL_SUBMODALIDADE == QLatin1String("N"))
        c.FL_SUBMODALIDADE = QStringLiteral("0");
    // DS_DATABASE starts from the header's period. For purposes 1-3 it is replaced by the
    // legal-basis date, or by the plain dataBase when that one is empty.
    c.DS_DATABASE = v("cabecalho/periodo_referencia/data_inicial", 10);
    c.DT_PROTOCOLO = v("cabecalho/protocolo/data", 10);
    c.HR_PROTOCOLO = v("cabecalho/protocolo/hora", 10);
    c.NR_PROTOCOLO = v("cabecalho/protocolo/numero", 20);
    c.NM_ARQUIVO = v("dados/parametrosEstoque/nomeArquivo", 60);
    c.DT_GERACAO_XML = v("dados/parametrosEstoque/dataGeracaoXml", 20);
    // With FL_FINALIDADE "2", ocorreEm finds it in "123". With "4", it is found in "4,5". An empty
    // code matches neither branch.
    if (ocorreEm(c.FL_FINALIDADE, QStringLiteral("123"))) {
        c.DS_DATABASE = v("dados/parametrosEstoque/baseLegal/dataBase", 10);
        if (c.DS_DATABASE.isEmpty())
            c.DS_DATABASE = v("dados/parametrosEstoque/dataBase", 10);
    } else if (ocorreEm(c.FL_FINALIDADE, QStringLiteral("4,5"))) {
        c.DS_MES_APURACAO = v("dados/parametrosEstoque/baseLegal/mesApuracao", 6);
        if (c.DS_MES_APURACAO.isEmpty())
            c.DS_MES_APURACAO = v("dados/parametrosEstoque/mesApuracao", 6);
        c.DS_MES_RELV = v("dados/parametrosEstoque/baseLegal/mesLancamentoRelv", 6);
        if (c.DS_MES_RELV.isEmpty())
            c.DS_MES_RELV = v("dados/parametrosEstoque/mesLancamentoRelv", 6);
    }
    c.DS_INSTRUCAO = v("dados/empresa/transmissoes/instrucao");
    return c;
}

// ---------------------------------------------------------------------------
// Viewer

VisualizadorMidia::VisualizadorMidia(ModuloDados &dados, DocumentoParametros &parametros,
                                     Interacao &interacao, OpcoesVisualizador opcoes)
    : m_dados(dados), m_docParametros(parametros), m_interacao(interacao), m_opcoes(std::move(opcoes))
{
}

void VisualizadorMidia::DefineDocumento(const QByteArray &documento)
{
    // Everything derived from the previous document is reset. The rows of the table are only
    // emptied by the next load.
    m_documento = documento;
    m_elementos.clear();
    m_filhosDados = 0;
    m_carregado = false;
    m_linhasTexto.clear();
    m_titulos.clear();
}

QString VisualizadorMidia::textoDocumento() const
{
    return TextoDoDocumento(m_documento);
}

bool VisualizadorMidia::arquivoGrande() const
{
    // m_tabela stays null until a load has run, and then the file is never large.
    return m_tabela && m_tabela->quantidade() > LimiteArquivoGrande;
}

bool VisualizadorMidia::abasDeDadosVisiveis() const
{
    return m_dados.cdsDadosEstoque.quantidade() > 0;
}

VisualizadorMidia::Resultado VisualizadorMidia::CarregaArquivo(const QString &caminho)
{
    QByteArray bytes;
    try {
        // A read or decompression failure shows its message and returns before DefineDocumento, so
        // the previous document stays in place.
        bytes = LeDocumentoDaMidia(caminho, m_opcoes.limiteDescompressao);
    } catch (const ErroMidia &e) {
        m_interacao.mensagem(e.mensagem(), QString(), TipoMensagem::Erro);
        return Resultado::Falha;
    }
    DefineDocumento(bytes);
    return CarregaAoAtivar();
}

VisualizadorMidia::Resultado VisualizadorMidia::CarregaAoAtivar()
{
    m_interacao.status(QStringLiteral("Carregando dados XML. Aguarde..."));
    m_interacao.status(QStringLiteral("Gerando dados em formato planilha"));
    const Resultado r = CarregaMidiaGeradaParaDataSet(m_dados.cdsDadosEstoque);
    // Set even after a failed or cancelled load: it records that a load ran.
    m_carregado = true;
    m_interacao.status(QStringLiteral("Cargas de dados para visualização em texto e planilha concluída"));
    return r;
}

void VisualizadorMidia::Fecha()
{
    m_carregado = false;
    m_documento.clear();
    m_elementos.clear();
    m_linhasTexto.clear();
    m_titulos.clear();
    m_dados.cdsDadosEstoque.defineTag(0);
}

void VisualizadorMidia::visibilidadeViaNodo(Tabela &alvo, const QStringList &nomesFilhos)
{
    alvo.desabilitaControles();
    for (int i = 0; i < alvo.quantidadeCampos(); ++i) {
        const QString &nome = alvo.campo(i).nome;
        // The first six fields stay visible in every case. The others are visible only when the
        // item element has a child of the same name, compared without case. Only fields whose
        // visibility changes are touched.
        const bool visivel = i < 6 || nomesFilhos.contains(nome, Qt::CaseInsensitive);
        if (alvo.campo(i).visivel != visivel)
            alvo.defineVisivel(nome, visivel);
    }
    alvo.habilitaControles();
}

void VisualizadorMidia::aplicaFinalidade(Tabela &alvo, const QString &finaModa)
{
    // Titles and hints of the purpose, as the field-visibility routine leaves
    // them: a field without a common catalogue title takes the title of the
    // purpose, and each visible field's hint goes into the hints table.
    if (!codigosFinalidade().contains(finaModa))
        return;
    Tabela &hints = m_dados.cdsHints;
    for (const EntradaCatalogo &e : EntradasCatalogoCampos()) {
        const int i = alvo.indiceCampo(e.campo);
        // Catalogue entries for fields the table lacks, or for fields not shown under this code,
        // are skipped.
        if (i < 0 || !e.visivelEm(finaModa))
            continue;
        if (e.titulo.isEmpty()) {
            // Only an entry without a common title takes the purpose's title, and only when that
            // title is not empty.
            const QString t = e.tituloPara(finaModa);
            if (!t.isEmpty())
                alvo.defineRotulo(e.campo, t);
        }
        const QString hint = e.hintPara(finaModa);
        // A hint already stored for the same field and code is not added again, so repeated loads
        // keep one row per pair.
        if (hint.isEmpty()
            || hints.procura({QStringLiteral("NM_CAMPO"), QStringLiteral("CD_FINAMODA")},
                             QVariantList{QVariant(e.campo), QVariant(finaModa)})
                   >= 0)
            continue;
        hints.acrescenta();
        hints.defineTexto(QStringLiteral("NM_CAMPO"), e.campo);
        hints.defineTexto(QStringLiteral("CD_FINAMODA"), finaModa);
        hints.defineTexto(QStringLiteral("DS_HINT"), hint);
        // A row that cannot be posted is cancelled, so the hints table is not left with a
        // half-filled row.
        if (!hints.posta())
            hints.cancela();
    }
}

namespace {

// The document's purpose code as the field catalogue answers it: -1 for a
// code that is not one of the ten purpose codes, else the number of the
// table's fields it shows.
int camposVisiveisDoCatalogo(Tabela &alvo, const QString &finaModa)
{
    if (!codigosFinalidade().contains(finaModa))
        return -1;
    int n = 0;
    for (const EntradaCatalogo &e : EntradasCatalogoCampos())
        if (e.visivelEm(finaModa) && alvo.temCampo(e.campo))
            ++n;
    return n;
}

// Both tables emptied for a new load, the item number writable meanwhile.
void esvaziaParaCarga(Tabela &alvo, Tabela &totais, int nrRegistro)
{
    alvo.desabilitaControles();
    // NR_REGISTRO is made writable only when the table has it, so the load can fill sequence
    // numbers. encerraCarga makes it read-only again.
    if (nrRegistro >= 0)
        alvo.defineSomenteLeitura(QStringLiteral("NR_REGISTRO"), false);
    // Any pending edit is cancelled before the rows are removed.
    alvo.cancela();
    alvo.esvazia();
    totais.cancela();
    totais.esvazia();
}

// The end of every load: the item number read-only again, the table's
// controls back, the progress bar cleared.
void encerraCarga(Tabela &alvo, int nrRegistro, Interacao &io)
{
    if (nrRegistro >= 0)
        alvo.defineSomenteLeitura(QStringLiteral("NR_REGISTRO"), true);
    alvo.habilitaControles();
    // progresso(0, 0) clears the bar.
    io.progresso(0, 0);
}

// Field lookup by name, in upper and in lower case: items name their
// elements in lower case; other spellings are folded.
QHash<QString, int> indicePorNomeDosCampos(const Tabela &alvo)
{
    QHash<QString, int> indice;
    for (int i = 0; i < alvo.quantidadeCampos(); ++i) {
        // Both spellings map to the same index, so a field named "Valor" is found by "VALOR" and
        // by "valor".
        indice.insert(alvo.campo(i).nome.toUpper(), i);
        indice.insert(alvo.campo(i).nome.toLower(), i);
    }
    return indice;
}

// The totals row: the sum of every numeric field of every item.
void gravaLinhaTotais(Tabela &totais, const Tabela &alvo, const std::vector<Decimal> &somas,
                      const std::vector<bool> &somado)
{
    // The totals table receives exactly one row. Fields never summed get no value, and a field
    // that totais lacks is skipped.
    Tabela::Carga carga(totais, 1);
    carga.novaLinha();
    for (int i = 0; i < alvo.quantidadeCampos(); ++i) {
        if (!somado[size_t(i)])
            continue;
        const int j = totais.indiceCampo(alvo.campo(i).nome);
        if (j < 0)
            continue;
        if (totais.campo(j).tipo == TipoCampo::Inteiro)
            carga.defineInteiro(j, qRound64(somas[size_t(i)].paraDouble()));
        else
            carga.defineReal(j, somas[size_t(i)].paraDouble());
    }
}

QString descricaoErroLeitura(const QXmlStreamReader &xml)
{
    return DescricaoErroXml(xml) + QStringLiteral(" (linha ") + QString::number(xml.lineNumber())
           + QStringLiteral(", coluna ") + QString::number(xml.columnNumber()) + QLatin1Char(')');
}

} // namespace

// One load of the document into the item table: a single pass over its
// elements with either reader, each item written as a row with its numbers
// summed, every other element kept by path; then the totals row, the
// purpose's columns and the text view.
class VisualizadorMidia::CargaDocumento
{
public:
    // The per-field vectors are sized once to the table's field count, and indices from
    // indicePorNome address them directly.
    CargaDocumento(VisualizadorMidia &visualizador, Tabela &alvo, int nrRegistro)
        : v(visualizador),
          io(visualizador.m_interacao),
          alvo(alvo),
          totais(visualizador.m_dados.cdsTotais),
          nrRegistro(nrRegistro),
          nCampos(alvo.quantidadeCampos()),
          indicePorNome(indicePorNomeDosCampos(alvo)),
          visivel(size_t(nCampos), false),
          somas(size_t(nCampos)),
          somado(size_t(nCampos), false)
    {
    }

    Resultado carrega()
    {
        const QString erro = leDocumento();
        if (!erro.isEmpty()) {
            // On failure the partial rows, the totals, the kept elements and the document bytes
            // are all dropped, so nothing half-loaded remains. Only then is the reader's message
            // shown.
            alvo.esvazia();
            totais.esvazia();
            v.m_elementos.clear();
            v.m_documento.clear();
            encerraCarga(alvo, nrRegistro, io);
            io.mensagem(erro, QString(), TipoMensagem::Erro);
            return Resultado::Falha;
        }
        return conclui();
    }

private:
    struct Nivel
    {
        // One open element: its name, the text gathered directly in it, and whether any child
        // started inside it. Only an element without children keeps its text.
        QString nome;
        QString texto;
        bool temFilhos = false;
    };

    // Documents in the layout this program writes go through the
    // purpose-built reader; any other document (and any that is not
    // well-formed, or carries a DOCTYPE) through QXmlStreamReader, which
    // words the refusal. Returns that refusal, empty when the document was
    // read.
    QString leDocumento()
    {
        LeitorDeclaracao declaracao(v.m_documento);
        // With the option off, aceito is never called and the QXmlStreamReader path is always
        // taken.
        if (v.m_opcoes.leitorDeclaracao && declaracao.aceito()) {
            LeitorRapido leitor{declaracao};
            std::vector<FilhoBruto> filhos;
            // LeitorRapido reports no errors, so this path always returns empty.
            percorre(leitor, filhos);
            return QString();
        }
        QXmlStreamReader xml;
        // The reader decodes ISO-8859-1 itself; bytes 0x80-0x9F of a document
        // written in the Windows code page need the Windows-1252 reading.
        // Bytes are read through a buffer device, in blocks, so the reader
        // keeps no second copy of the whole document.
        QBuffer dispositivo;
        const bool latina = CodificacaoLatina(CodificacaoDeclarada(v.m_documento));
        if (latina && temBytesC1(v.m_documento)) {
            xml.addData(TextoDoDocumento(v.m_documento));
        } else {
            dispositivo.setData(v.m_documento);
            // The buffer lives until leDocumento returns, which outlasts the reader's use of it.
            dispositivo.open(QIODevice::ReadOnly);
            xml.setDevice(&dispositivo);
        }
        LeitorQt leitor{xml};
        std::vector<Filho> filhos;
        percorre(leitor, filhos);
        // A refusal raised during the pass (DOCTYPE or depth) and a malformed document both leave
        // hasError set.
        return xml.hasError() ? descricaoErroLeitura(xml) : QString();
    }

    // One pass over the document with either reader (see LeitorQt and
    // LeitorRapido): the same tokens give the same load.
    template <typename Leitor, typename Filhos>
    void percorre(Leitor &xml, Filhos &filhos)
    {
        // One Tabela::Carga spans the whole pass, and every item is written through it.
        Tabela::Carga carga(alvo);
        // cancelado is set in avisaProgresso. The pass then stops before the next token, and the
        // rows already written are kept.
        while (!xml.atEnd() && !cancelado) {
            switch (xml.proximo()) {
            case Marca::Doctype:
                xml.recusaDoctype();
                break;
            case Marca::Inicio:
                inicioDeElemento(xml, filhos, carga);
                break;
            case Marca::Texto:
                // Text before the root has no open level and is dropped. Text between child
                // elements goes into the parent, but fimDeElemento keeps text only for leaves.
                if (!pilha.isEmpty())
                    xml.acrescentaTexto(pilha.last().texto);
                break;
            case Marca::Fim:
                fimDeElemento();
                break;
            default:
                break;
            }
            if (xml.erro())
                break;
        }
    }

    // From the third child of dados on, each child is read whole with its
    // own children: an item becomes a row, anything else is kept by path.
    template <typename Leitor, typename Filhos>
    void inicioDeElemento(Leitor &xml, Filhos &filhos, Tabela::Carga &carga)
    {
        const QString nome = xml.nome();
        // With the root and dados on the stack, this start tag is a direct child of dados, and
        // m_filhosDados numbers those children from 0.
        if (emDados && pilha.size() == 2) {
            const int indice = v.m_filhosDados++;
            // The second child's name is kept; conclui reads nomeArquivo under it for the error
            // messages.
            if (indice == 1)
                segundoFilho = nome;
            // Children 0 and 1 go through the stack like any element, so their leaves are kept by
            // path. From index 2 on, each child is read whole.
            if (indice >= 2) {
                filhoDeDados(xml, filhos, carga, nome, indice);
                return;
            }
        }
        // The limit counts stack levels. LeitorQt raises an error that stops the pass, while
        // LeitorRapido ignores it.
        if (pilha.size() >= ProfundidadeMaximaDocumento) {
            xml.recusaProfundidade();
            return;
        }
        if (!pilha.isEmpty())
            pilha.last().temFilhos = true;
        // dados is recognised only once, and only directly under a root named arquivo. A second
        // dados, or dados under another root, is an ordinary element.
        if (pilha.size() == 1 && !dadosVisto && nome == QLatin1String("dados")
            && pilha.first().nome == QLatin1String("arquivo")) {
            dadosVisto = true;
            emDados = true;
        }
        pilha.append(Nivel{nome, QString(), false});
    }

    template <typename Leitor, typename Filhos>
    void filhoDeDados(Leitor &xml, Filhos &filhos, Tabela::Carga &carga, const QString &nome, int indice)
    {
        // The depth passed counts the stack plus this child, so the nested read keeps the overall
        // limit.
        xml.leFilhos(int(pilha.size()) + 1, filhos, textoProprio);
        if (xml.erro())
            return;
        // Index 2 is the first child read whole: its children's names fix the visible columns, and
        // prepara runs before any row is written. At index 3, the purpose is applied from the
        // catalogue prepara built out of children 0 and 1.
        if (indice == 2) {
            for (const auto &f : filhos)
                nomesPrimeiroItem << nomeDoFilho(f);
            prepara();
        } else if (indice == 3) {
            aplicaFinalidadeUmaVez();
        }
        // Only a child named registro becomes a row. Any other child, including the one at index
        // 2, is kept by path.
        if (nome == QLatin1String("registro"))
            gravaItem(carga, filhos);
        else
            guardaElementos(nome, filhos);
        // A passoProgresso below 1 counts as 1, so progress is reported for every child.
        if (indice % std::max(1, v.m_opcoes.passoProgresso) == 0)
            avisaProgresso(indice);
    }

    // A leaf keeps its text under its path, the first value of a path
    // winning.
    void fimDeElemento()
    {
        if (pilha.isEmpty())
            return;
        const Nivel n = pilha.takeLast();
        // Closing dados, which brings the stack back to the root, ends the numbering of its
        // children.
        if (emDados && pilha.size() == 1)
            emDados = false;
        // The root's own text and the text of elements that have children are not kept.
        if (!n.temFilhos && !pilha.isEmpty()) {
            const QString c = caminhoAtual(n.nome);
            if (!v.m_elementos.contains(c))
                v.m_elementos.insert(c, n.texto);
        }
    }

    QString caminhoAtual(const QString &nome) const
    {
        QString c;
        // The root at pilha[0] is left out. Closing IE inside arquivo/dados/empresa gives
        // "dados/empresa/IE".
        for (int i = 1; i < pilha.size(); ++i)
            c += pilha.at(i).nome + QLatin1Char('/');
        return c + nome;
    }

    // Before the first item: the catalogue values, the registration
    // parameters and the visible fields of the first item element.
    void prepara()
    {
        preparado = true;
        // This catalogue comes only from the elements seen so far, children 0 and 1 of dados;
        // conclui rebuilds it from everything.
        v.m_catalogo = CatalogoDocumentoMidia::deElementos(v.m_elementos);
        v.m_parametros = RetornaParametrosGrafiaCodigo(v.m_docParametros, v.m_catalogo.NM_ARQUIVO);
        v.visibilidadeViaNodo(alvo, nomesPrimeiroItem);
        for (int i = 0; i < nCampos; ++i)
            visivel[size_t(i)] = alvo.campo(i).visivel;
        io.status(QStringLiteral("Carregando dados da mídia selecionada..."));
        // A missing or non-numeric count reads as 0, which gives a maximum of 2. avisaProgresso
        // raises the maximum to the current index whenever the index exceeds it.
        const qint64 declarados =
            v.m_elementos.value(QStringLiteral("dados/parametrosEstoque/quantidadeRegistros")).toLongLong();
        maximoProgresso = std::max<qint64>(declarados + 2, 0);
    }

    void aplicaFinalidadeUmaVez()
    {
        if (finalidadeAplicada)
            return;
        finalidadeAplicada = true;
        const QString codigo = v.m_catalogo.finaModa();
        // -1 means the code is not a known purpose, which later leads conclui to show
        // mensagemFinalidade. The count is taken before aplicaFinalidade changes any titles.
        resultadoFinalidade = camposVisiveisDoCatalogo(alvo, codigo);
        v.aplicaFinalidade(alvo, codigo);
        // The columns are those the document carries.
        v.visibilidadeViaNodo(alvo, nomesPrimeiroItem);
    }

    // The field of a child element of an item by its name, -1 when the
    // table has none.
    int indicePorNomeFilho(const QString &nome) const
    {
        // The name is tried as written first, then upper-cased. A child "Valor" with a field VALOR
        // is found on the second try.
        auto it = indicePorNome.constFind(nome);
        if (it == indicePorNome.constEnd())
            it = indicePorNome.constFind(nome.toUpper());
        return it == indicePorNome.constEnd() ? -1 : *it;
    }

    template <typename Filhos>
    void gravaItem(Tabela::Carga &carga, const Filhos &filhos)
    {
        carga.novaLinha();
        qint64 nr = 0;
        const auto porNome = [this](const QString &nome) { return indicePorNomeFilho(nome); };
        for (size_t k = 0; k < filhos.size(); ++k) {
            const auto &f = filhos[k];
            const int i = cacheNomes.indice(k, f, porNome);
            // Children without a field are skipped, and so are children whose field was hidden by
            // the first item's names, so later items cannot add columns.
            if (i < 0 || !visivel[size_t(i)])
                continue;
            const Campo &c = alvo.campo(i);
            if (tipoNumerico(c.tipo)) {
                const std::optional<Decimal> d = decimalDoFilho(f);
                // An unreadable number is written and summed as a default Decimal.
                const Decimal valor = d ? *d : Decimal();
                if (c.tipo == TipoCampo::Inteiro) {
                    // Integer fields round through double: "12,5" is written as 13, while the sum
                    // keeps the value 12.5.
                    const qint64 inteiro = qRound64(valor.paraDouble());
                    carga.defineInteiro(i, inteiro);
                    // The item's own NR_REGISTRO is kept to decide below whether it needs a
                    // sequence number.
                    if (i == nrRegistro)
                        nr = inteiro;
                } else {
                    carga.defineReal(i, valor.paraDouble());
                }
                // Sums are kept as Decimal and converted to double only in gravaLinhaTotais.
                somas[size_t(i)] += valor;
                somado[size_t(i)] = true;
            } else if (c.tipo == TipoCampo::Texto) {
                carga.defineTexto(i, textoDoFilho(f));
            } else {
                // Dates and other types are handed over as text, for the table to convert.
                carga.defineTextoConvertido(i, textoDoFilho(f));
            }
        }
        // An item without a positive NR_REGISTRO gets the next sequence number, and the counter
        // advances only for such items. Items numbered 5, none and none give rows 5, 1 and 2.
        if (nrRegistro >= 0 && nr <= 0)
            carga.defineInteiro(nrRegistro, ++sequencial);
    }

    // Any other child of dados: its children (or its own text) are kept by
    // path, the first value of a path winning.
    template <typename Filhos>
    void guardaElementos(const QString &nome, const Filhos &filhos)
    {
        const QString base = caminhoAtual(nome);
        // A child of dados without children stores its own text under its path, as DadosRelatorio
        // reads "dados/apuracao".
        if (filhos.empty())
            v.m_elementos.insert(base, textoProprio);
        for (const auto &f : filhos) {
            const QString c = base + QLatin1Char('/') + nomeDoFilho(f);
            if (!v.m_elementos.contains(c))
                v.m_elementos.insert(c, textoDoFilho(f));
        }
    }

    void avisaProgresso(int indice)
    {
        // When the declared count is exceeded, the maximum grows to the index, so the bar never
        // goes past full. A true answer from ConfirmaCancelamento stops the pass after this child.
        io.progresso(indice, std::max<qint64>(maximoProgresso, indice));
        if (ConfirmaCancelamento(io))
            cancelado = true;
    }

    // After the pass: the catalogue, the purpose's columns, the totals row,
    // the messages of a document without items or of an unknown purpose,
    // and the text view.
    Resultado conclui()
    {
        // A document without a child at index 2 never ran prepara, so it runs here and the
        // parameters and visible fields exist.
        if (!preparado)
            prepara();
        // A document of at most three children of dados never reaches the
        // purpose check (its message comes first).
        v.m_catalogo = CatalogoDocumentoMidia::deElementos(v.m_elementos);
        if (v.m_filhosDados > 3)
            aplicaFinalidadeUmaVez();

        // Totals are written even after a cancel, from the items read up to that point.
        gravaLinhaTotais(totais, alvo, somas, somado);
        alvo.primeiro();

        const QString nomeArquivo =
            v.m_elementos.value(QStringLiteral("dados/") + segundoFilho + QStringLiteral("/nomeArquivo"));
        // nomeArquivo is empty when dados had fewer than two children.
        if (v.m_filhosDados <= 3)
            io.mensagem(mensagemSemRegistros(nomeArquivo), QString(), TipoMensagem::Erro);
        else if (resultadoFinalidade < 0)
            io.mensagem(mensagemFinalidade(nomeArquivo), QString(), TipoMensagem::Erro);

        Resultado r = Resultado::Ok;
        // A cancelled load skips the text view but still gets the table's state restored below.
        if (cancelado) {
            io.status(QStringLiteral("Tarefa cancelada pelo usuário!"));
            r = Resultado::Cancelado;
        } else {
            v.GeraVisaoTextoDadosEstoque();
            io.status(QStringLiteral("Processos complementares em andamento. Aguarde..."));
        }
        encerraCarga(alvo, nrRegistro, io);
        return r;
    }

    VisualizadorMidia &v;
    Interacao &io;
    Tabela &alvo;
    Tabela &totais;
    // -1 when the table has no NR_REGISTRO field.
    const int nrRegistro;
    // Field lookup by name; type and visibility by index.
    const int nCampos;
    const QHash<QString, int> indicePorNome;
    // Visibility taken in prepara and read for each item instead of asking the table.
    std::vector<bool> visivel;
    std::vector<Decimal> somas;
    std::vector<bool> somado;
    CacheNomesFilhos cacheNomes;

    // The open elements from the root down. pilha[0] is the root, which is left out of paths.
    QVector<Nivel> pilha;
    bool dadosVisto = false;
    bool emDados = false;
    QString segundoFilho;
    QStringList nomesPrimeiroItem;
    bool finalidadeAplicada = false;
    bool preparado = false;
    // Stays 0 when the purpose is never applied, so no purpose message is shown then.
    int resultadoFinalidade = 0;
    int sequencial = 0;
    bool cancelado = false;
    // A reused buffer for the text directly inside the child of dados being read whole.
    QString textoProprio;
    qint64 maximoProgresso = 0;
};

VisualizadorMidia::Resultado VisualizadorMidia::CarregaMidiaGeradaParaDataSet(Tabela &alvo)
{
    // TarefaLonga lives through the whole load, including the text view built in conclui.
    TarefaLonga tarefa(m_interacao);
    m_interacao.status(QStringLiteral("Preparando tarefa..."));
    // m_tabela is set first, so the text view and arquivoGrande work on this table.
    m_tabela = &alvo;
    m_elementos.clear();
    m_filhosDados = 0;
    m_linhasTexto.clear();
    m_titulos.clear();

    // The index of NR_REGISTRO, or -1, decides both the writable flag and the sequence numbering.
    const int nrRegistro = alvo.indiceCampo(QStringLiteral("NR_REGISTRO"));
    esvaziaParaCarga(alvo, m_dados.cdsTotais, nrRegistro);
    CargaDocumento carga(*this, alvo, nrRegistro);
    return carga.carrega();
}

// ---------------------------------------------------------------------------
// Text view

void VisualizadorMidia::calculaColunas()
{
    m_colunas.clear();
    m_spanDescritivo = 0;
    m_larguraLinha = 0;
    if (!m_tabela)
        return;
    const Tabela &t = *m_tabela;
    for (int i = 0; i < t.quantidadeCampos(); ++i) {
        const Campo &c = t.campo(i);
        if (!c.visivel)
            continue;
        Coluna col;
        col.campo = i;
        // The width is the display width or the name's length, whichever is larger, plus one. A
        // 10-wide number named VL_ICMS_ST_TOTAL (16 characters) gets 17.
        col.largura = std::max(larguraExibicao(c), int(c.nome.size())) + 1;
        col.numerica = tipoNumerico(c.tipo);
        // The first six fields by table index form the descriptive block. m_spanDescritivo is its
        // width with separators, where the group titles start.
        col.base = i < 6;
        col.formato = AnalisaFormatoSimples(c.formatoExibicao);
        // Each column adds one for its '|' separator; the total sizes the line buffer in
        // linhaValores.
        m_larguraLinha += col.largura + 1;
        if (col.base)
            m_spanDescritivo += col.largura + 1;
        m_colunas.append(col);
    }
}

QString VisualizadorMidia::tituloColuna(int campo) const
{
    const Campo &c = m_tabela->campo(campo);
    // EstruturaTabela shows field names; otherwise the label is shown, or the name when there is
    // no label.
    return m_opcoes.padraoTitulos == PadraoTitulos::EstruturaTabela ? c.nome : c.rotuloOuNome();
}

int VisualizadorMidia::RetornaComprimentoColunasTitulos()
{
    m_titulos.clear();
    try {
        if (!m_tabela)
            return 0;
        calculaColunas();
        QStringList celulas;
        for (const Coluna &col : m_colunas)
            celulas << Pad(tituloColuna(col.campo), col.largura, col.numerica ? 1 : 0);
        const QString T = celulas.join(QLatin1Char('|'));
        const int L = int(T.size());
        const int D = m_spanDescritivo;
        // desc is the descriptive block without its closing '|', and val is everything after it.
        // Descriptive widths 5 and 8 give D = 6 + 9 = 15; the '|' sits at position 14, so desc =
        // T.left(14) and val = T.mid(15).
        const QString desc = T.left(std::max(D - 1, 0));
        const QString val = T.mid(D);
        const QString branco = brancos(desc);
        const QString hifens(std::max(L - D, 0), QLatin1Char('-'));
        const QString codigo = m_catalogo.finaModa();
        // Purposes 41-43 get one group title over the value columns. Purpose 50 gets a title and
        // two subgroups. Every other purpose uses the plain header line.
        if (codigo == QLatin1String("41") || codigo == QLatin1String("42") || codigo == QLatin1String("43")) {
            m_titulos << branco + QStringLiteral("|           RESTITUIÇÃO POR FATO GERADOR PRESUMIDO E NÃO REALIZADO")
                      << desc + QLatin1Char('|') + hifens << branco + QLatin1Char('|') + val;
        } else if (codigo == QLatin1String("50")) {
            m_titulos << branco + QStringLiteral("|                                       APURAÇÃO DE NÃO DEFINITIVIDADE DA ST")
                      << branco + QLatin1Char('|') + hifens
                      << desc + QStringLiteral("|                      COMPLEMENTAÇÃO                        |                   RESTITUIÇÃO")
                      << branco + QLatin1Char('|') + hifens << branco + QLatin1Char('|') + val;
        } else {
            m_titulos << T;
        }
        m_complin = L;
        return L;
    } catch (...) {
        m_titulos.clear();
        return 0;
    }
}

QString VisualizadorMidia::linhaValores(const Registro &r) const
{
    QString linha;
    linha.reserve(m_larguraLinha);
    bool primeira = true;
    for (const Coluna &col : m_colunas) {
        if (!primeira)
            linha += QLatin1Char('|');
        primeira = false;
        // Text cells are aligned left and numbers right. A number uses the fast formatter when its
        // format is simple and the value is not null, and the table's display text otherwise.
        if (!col.numerica)
            acrescentaCelula(linha, r.texto(col.campo), col.largura, false);
        else if (col.formato.simples && !r.nulo(col.campo))
            acrescentaCelula(linha, FormataNumeroSimples(col.formato, r.real(col.campo)), col.largura, true);
        else
            acrescentaCelula(linha, r.textoExibicao(col.campo), col.largura, true);
    }
    return linha;
}

QString VisualizadorMidia::RetornaColunasDeValores()
{
    try {
        // "Erro" is returned with no table or no current row. The columns are computed on first
        // need.
        if (!m_tabela || m_tabela->linhaAtual() < 0)
            return QStringLiteral("Erro");
        if (m_colunas.isEmpty())
            calculaColunas();
        return linhaValores(m_tabela->registro(m_tabela->linhaAtual()));
    } catch (...) {
        return QStringLiteral("Erro");
    }
}

QString VisualizadorMidia::RetornaColunasDeTotais()
{
    try {
        if (!m_tabela)
            return QStringLiteral("Erro");
        if (m_colunas.isEmpty())
            calculaColunas();
        const Tabela &totais = m_dados.cdsTotais;
        const Registro soma = totais.quantidade() > 0 ? totais.registro(0) : Registro();
        const QStringList totalizaveis = CamposTotalizaveis();
        QStringList celulas;
        for (const Coluna &col : m_colunas) {
            // The descriptive columns are replaced by a single "Totalizações" cell, one narrower
            // than the block, so its '|' lines up with the header's.
            if (col.base)
                continue;
            const Campo &c = m_tabela->campo(col.campo);
            const int j = totais.indiceCampo(c.nome);
            // Only numeric fields that the totals table has and CamposTotalizaveis lists get a
            // value; the other cells are blank across the column's width.
            if (col.numerica && j >= 0 && totalizaveis.contains(c.nome, Qt::CaseInsensitive)) {
                // Without a totals row the value shown is 0.
                const double valor = soma.valido() ? soma.real(j) : 0.0;
                celulas << Pad(FormatFloat(c.formatoExibicao, valor), col.largura, 1);
            } else {
                celulas << QString(col.largura, QLatin1Char(' '));
            }
        }
        return Pad(QStringLiteral("Totalizações"), std::max(m_spanDescritivo - 1, 0), 0) + QLatin1Char('|')
               + celulas.join(QLatin1Char('|'));
    } catch (...) {
        return QStringLiteral("Erro");
    }
}

void VisualizadorMidia::GeraVisaoTextoDadosEstoque()
{
    Interacao &io = m_interacao;
    QStringList &s = m_linhasTexto;
    // Computing L first also refreshes m_colunas and m_titulos, which the rows and the totals line
    // below use.
    const int L = RetornaComprimentoColunasTitulos();
    io.status(QStringLiteral("Carregando dados para visualização em formato texto..."));
    s.clear();
    try {
        const CatalogoDocumentoMidia &c = m_catalogo;
        const TParametrosCadastro &p = m_parametros;
        s << QStringLiteral("VISUALIZAÇÃO SIMPLIFICADA PARA FINS DE CONFERÊNCIA");
        s << QStringLiteral("Arquivo XML de origem.....: ") + c.NM_ARQUIVO;
        s << QStringLiteral("Arquivo XML gerado em.....: ") + c.DT_GERACAO_XML;
        s << QStringLiteral("Empresa...................: ") + c.NM_EMPRESA;
        s << QStringLiteral("CNPJ......................: ") + c.CD_CNPJ;
        s << QStringLiteral("IE........................: ") + c.CD_IE;
        s << QStringLiteral("Regime de apuração........: ") + p.regimeDesc;
        s << QStringLiteral("Finalidade................: ") + p.finalidadeDesc;
        // The modality and motive lines appear only when their code is not "0".
        if (p.modalidadeCodi != QLatin1String("0"))
            s << QStringLiteral("Modalidade................: ") + p.modalidadeDesc;
        if (p.SubModalidadeCodi != QLatin1String("0"))
            s << QStringLiteral("Motivo....................: ") + p.SubModalidadeDesc;
        s << QStringLiteral("Dispositivo Legal.........: ") + p.DispositivoLegalDesc;
        s << QStringLiteral("Responsável-Nome..........: ") + c.NM_INFORMANTE;
        s << QStringLiteral("Responsável-Documento.....: ") + c.CD_DOCUMENTO;
        s << QStringLiteral("Responsável-Vínculo.......: ") + c.TP_INFORMANTE;
        s << QStringLiteral("Responsável-Telefone......: ") + c.DS_TELEFONE;
        s << QStringLiteral("Responsável-Email.........: ") + c.DS_EMAIL;
        s << QString(L, QLatin1Char('='));

        // A document with instructions is shown without its items.
        if (!c.DS_INSTRUCAO.isEmpty()) {
            s << QString(L, QLatin1Char('-'));
            s << QStringLiteral("Arquivo sem informações de apuração. Mais informações no contexto de dados do "
                                "arquivo xml da aba <Formato Xml>");
        } else if (m_tabela) {
            const Tabela &t = *m_tabela;
            s << m_titulos;
            s << QString(L, QLatin1Char('='));
            const int n = t.quantidade();
            s.reserve(s.size() + n + 32);
            const int passo = std::max(1, m_opcoes.passoProgresso);
            for (int i = 0; i < n; ++i) {
                s << linhaValores(t.registro(i));
                // Progress is reported every passo rows and at the last row.
                if ((i + 1) % passo == 0 || i + 1 == n)
                    io.progresso(i + 1, n);
            }
            s << QString(L, QLatin1Char('='));
            s << RetornaColunasDeTotais();
            s << QString(L, QLatin1Char('-'));

            const QString nomenclatura = QStringLiteral("Nomenclatura utilizada para a finalidade: ")
                                         + p.finalidadeDesc + QStringLiteral(" | ") + p.modalidadeDesc;
            s << nomenclatura << QString(nomenclatura.size(), QLatin1Char('-'));

            const Tabela &hints = m_dados.cdsHints;
            if (hints.quantidade() > 0) {
                const QString codigo = c.finaModa();
                const int iCampo = hints.indiceCampo(QStringLiteral("NM_CAMPO"));
                const int iCodigo = hints.indiceCampo(QStringLiteral("CD_FINAMODA"));
                const int iHint = hints.indiceCampo(QStringLiteral("DS_HINT"));
                QHash<QString, QString> porCampo;
                // Only hints for the document's code are used. The first hint for each field name,
                // upper-cased, wins, and the hints are then listed in column order.
                for (int h = 0; h < hints.quantidade(); ++h) {
                    const Registro r = hints.registro(h);
                    if (r.texto(iCodigo) != codigo)
                        continue;
                    const QString chave = r.texto(iCampo).toUpper();
                    if (!porCampo.contains(chave))
                        porCampo.insert(chave, r.texto(iHint));
                }
                for (const Coluna &col : m_colunas) {
                    const Campo &f = t.campo(col.campo);
                    const auto it = porCampo.constFind(f.nome.toUpper());
                    if (it == porCampo.constEnd())
                        continue;
                    const QString rotulo = m_opcoes.padraoTitulos == PadraoTitulos::EstruturaTabela
                                               ? f.nome + QStringLiteral(" (") + f.rotuloOuNome() + QLatin1Char(')')
                                               : f.rotuloOuNome() + QStringLiteral(" (") + f.nome + QLatin1Char(')');
                    // Example: "Valor (VL_X)" is padded with dots to 50 characters, then followed
                    // by ": " and the hint.
                    s << rotuloPreenchido(rotulo, 50, QLatin1Char('.')) + QStringLiteral(": ") + *it;
                }
                const QString fecho =
                    QStringLiteral("Mais detalhes na opção <Ajuda> da aplicação ou pelo endereço: ")
                    + m_opcoes.enderecoAjuda;
                s << QString(fecho.size(), QLatin1Char('-')) << fecho;
            }
        }
    } catch (...) {
        // An exception keeps the lines built so far and is reported in the status bar. The cursor
        // and progress resets below still run.
        io.status(QStringLiteral("Ocorreu um erro ao tentar carregar os dados da mídia selecionada!"));
    }
    if (m_tabela)
        m_tabela->primeiro();
    io.progresso(0, 0);
    io.status(QStringLiteral("Texto"));
    io.status(QStringLiteral("Reposicionando cursor..."));
    io.status(arquivoGrande()
                  ? QStringLiteral("Concluído. Caso esta tela se mostre aparentemente travada, aguarde alguns "
                                   "instantes e teste a funcionalidade desejada como próximo passo desta sessão")
                  : QStringLiteral("Carga de dados para visualização concluída"));
}

// ---------------------------------------------------------------------------
// Report input

DadosRelatorioProtocolo VisualizadorMidia::DadosRelatorio() const
{
    DadosRelatorioProtocolo d;
    const CatalogoDocumentoMidia &c = m_catalogo;
    // A document made only of whitespace counts as not loaded.
    d.documentoCarregado = !m_documento.trimmed().isEmpty();
    d.NM_ARQUIVO = c.NM_ARQUIVO;
    d.NM_EMPRESA = c.NM_EMPRESA;
    d.CD_IE = c.CD_IE;
    d.CD_CNPJ = c.CD_CNPJ;
    d.FL_REGIME = c.FL_REGIME;
    d.DS_FINALIDADE = c.DS_FINALIDADE;
    d.DS_DATABASE = c.DS_DATABASE;
    d.DS_MES_APURACAO = c.DS_MES_APURACAO;
    d.DS_MES_RELV = c.DS_MES_RELV;
    d.DT_PROTOCOLO = c.DT_PROTOCOLO;
    d.HR_PROTOCOLO = c.HR_PROTOCOLO;
    d.NR_PROTOCOLO = c.NR_PROTOCOLO;
    d.NM_INFORMANTE = c.NM_INFORMANTE;
    d.TP_INFORMANTE = c.TP_INFORMANTE;
    d.CD_DOCUMENTO = c.CD_DOCUMENTO;
    d.DS_TELEFONE = c.DS_TELEFONE;
    d.DS_EMAIL = c.DS_EMAIL;
    d.parametros = m_parametros;
    d.verificadorIntegridade = elemento(QStringLiteral("cabecalho/verificador_integridade"));
    d.versaoDados = elemento(QStringLiteral("dados/empresa/versaoDados"));
    d.nomeArquivoXml = elemento(QStringLiteral("dados/parametrosEstoque/nomeArquivo"));
    d.dataGeracaoXml = elemento(QStringLiteral("dados/parametrosEstoque/dataGeracaoXml"));
    d.apuracao = elemento(QStringLiteral("dados/apuracao"));
    const Tabela &totais = m_dados.cdsTotais;
    const Registro soma = totais.quantidade() > 0 ? totais.registro(0) : Registro();
    // Every field of the totals table becomes a report total, with 0 when there is no totals row.
    for (int i = 0; i < totais.quantidadeCampos(); ++i) {
        const Campo &f = totais.campo(i);
        d.totais.append(TotalRelatorio{f.nome, f.rotuloOuNome(), soma.valido() ? soma.real(i) : 0.0});
    }
    return d;
}

// ---------------------------------------------------------------------------
// A row as text

QStringList FormataComoTexto(const Tabela &tabela)
{
    QStringList s;
    s << Pad(QStringLiteral("T Í T U L O"), 35, 0) + QStringLiteral("  C O N T E Ú D O");
    s << QString(120, QLatin1Char('-'));
    // Without a current row, only the two header lines are returned.
    if (tabela.linhaAtual() < 0)
        return s;
    const Registro r = tabela.registro(tabela.linhaAtual());
    const QDate limite(1900, 1, 1);
    for (int i = 0; i < tabela.quantidadeCampos(); ++i) {
        const Campo &c = tabela.campo(i);
        if (!c.visivel)
            continue;
        // Labels are padded with dots and cut to 35 characters, so the ": " separators line up.
        const QString rotulo = QString(c.rotuloOuNome() + QString(35, QLatin1Char('.'))).left(35);
        switch (c.tipo) {
        case TipoCampo::Texto:
            s << rotulo + QStringLiteral(": ") + r.texto(i);
            break;
        case TipoCampo::Inteiro:
            s << rotulo + QStringLiteral(": ") + FormatFloat(QStringLiteral("#,##0"), double(r.inteiro(i)));
            break;
        case TipoCampo::Flutuante: {
            // As many decimals as the field's display format shows (2 without one).
            int casas = 2;
            const QString &f = c.formatoExibicao;
            const qsizetype ponto = f.indexOf(QLatin1Char('.'));
            if (ponto >= 0) {
                casas = 0;
                // The loop counts the '0' and '#' characters after the dot: "#,##0.00#" gives 3
                // decimals. A format with a dot but nothing countable gives 0, and the plain
                // "#,##0" is used.
                for (qsizetype k = ponto + 1; k < f.size() && (f.at(k) == QLatin1Char('0') || f.at(k) == QLatin1Char('#')); ++k)
                    ++casas;
            }
            const QString formato = QStringLiteral("#,##0.") + QString(casas, QLatin1Char('0'));
            s << rotulo + QStringLiteral(": ") + FormatFloat(casas > 0 ? formato : QStringLiteral("#,##0"), r.real(i));
            break;
        }
        case TipoCampo::Data: {
            const QDate d = r.data(i);
            // Invalid dates, and dates not after 1 Jan 1900, show the label alone.
            s << (d.isValid() && d > limite ? rotulo + QStringLiteral(": ") + d.toString(QStringLiteral("dd/MM/yyyy"))
                                            : rotulo);
            break;
        }
        case TipoCampo::DataHora: {
            const QDateTime d = r.dataHora(i);
            s << (d.isValid() && d.date() > limite
                      ? rotulo + QStringLiteral(": ") + d.toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss"))
                      : rotulo);
            break;
        }
        // Fields of any other type are left out of the list.
        default:
            break;
        }
    }
    return s;
}

} // namespace quorvel

// The purpose-built reader of declaration documents against QXmlStreamReader:
// every document it accepts must give the tokens the general reader gives,
// and every document outside its layout (hostile ones included) must be left
// to the general reader. The viewer must load the same whichever reader it
// uses.

#include "view/leitor_declaracao.h"

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "base/tabela.h"
#include "view/documento_midia.h"
#include "view/visualizador_midia.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::teste::dadoDeTeste;

namespace {

// Builds two normalized token lists for the same bytes, one from QXmlStreamReader fed as the
// viewer feeds it and one from LeitorDeclaracao. It compares them as string lists, so a mismatch
// prints both sequences side by side. The tables of accepted and refused documents feed the
// agreement, resolved-text and refusal tests. The mutation test derives many documents from one
// base and compares only those the fast reader accepts. Carga runs the viewer's whole load once
// per reader, and estado flattens what the load produced into one list so a single EXPECT_EQ
// compares both loads.
const QByteArray Declaracao = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

// Tokens as "<name", "/name" and "=text" (adjacent texts joined, texts
// outside the document element left out), or "ERRO" at the end.
QStringList tokensQt(const QByteArray &doc)
{
    QXmlStreamReader xml;
    // As the viewer feeds it.
    bool c1 = false;
    // Bytes 0x80 to 0x9F are C1 controls in ISO-8859-1. When one appears and the declared encoding
    // is Latin, the general reader gets the text from TextoDoDocumento instead of the raw bytes,
    // so both readers see the same characters (TextosResolvidos expects 0x80 to read as €).
    for (char c : doc)
        c1 = c1 || (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F);
    if (c1 && CodificacaoLatina(CodificacaoDeclarada(doc)))
        xml.addData(TextoDoDocumento(doc));
    else
        xml.addData(doc);
    QStringList r;
    QString texto;
    // Counts open elements so that text before the root or after it is dropped. tokensRapido has
    // no such filter, so a case with whitespace around the root matches only if the fast reader
    // yields no text there.
    int profundidade = 0;
    // The two readers may split one run of text (plain text, CDATA, references) at different
    // points. Joining adjacent pieces and flushing before every tag makes each run one "=" token
    // in both lists.
    auto fechaTexto = [&]() {
        if (!texto.isEmpty())
            r << QLatin1Char('=') + texto;
        texto.clear();
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            fechaTexto();
            r << QLatin1Char('<') + xml.name().toString();
            ++profundidade;
            break;
        case QXmlStreamReader::EndElement:
            fechaTexto();
            r << QLatin1Char('/') + xml.name().toString();
            --profundidade;
            break;
        case QXmlStreamReader::Characters:
            if (profundidade > 0)
                texto += xml.text();
            break;
        // A DTD is turned into an error, so documents with a DOCTYPE end in ERRO here instead of
        // having their declared entities expanded.
        case QXmlStreamReader::DTD:
            xml.raiseError(QStringLiteral("DTD"));
            break;
        default:
            break;
        }
    }
    fechaTexto();
    // ERRO is appended after the tokens read so far, so a failure midway still shows how far the
    // reader got.
    if (xml.hasError())
        r << QStringLiteral("ERRO");
    return r;
}

// The same from LeitorDeclaracao (after aceito()).
QStringList tokensRapido(const QByteArray &doc)
{
    LeitorDeclaracao l(doc);
    QStringList r;
    QString texto;
    auto fechaTexto = [&]() {
        if (!texto.isEmpty())
            r << QLatin1Char('=') + texto;
        texto.clear();
    };
    for (;;) {
        const LeitorDeclaracao::Token t = l.proximo();
        if (t == LeitorDeclaracao::Token::FimDocumento)
            break;
        // The name is taken for every token before the switch; text tokens ignore it.
        const QString nome = QString::fromLatin1(l.nome().data(), qsizetype(l.nome().size()));
        switch (t) {
        case LeitorDeclaracao::Token::Inicio:
            fechaTexto();
            r << QLatin1Char('<') + nome;
            break;
        case LeitorDeclaracao::Token::Fim:
            fechaTexto();
            r << QLatin1Char('/') + nome;
            break;
        case LeitorDeclaracao::Token::Texto:
            // The piece is added to texto and only flushed at the next tag, which mirrors the
            // joining in tokensQt.
            l.acrescentaTexto(texto);
            break;
        default:
            break;
        }
    }
    fechaTexto();
    // The refusal test checks only that ERRO is the last entry, so a refused document never ends
    // with content tokens.
    if (l.falhou())
        r << QStringLiteral("ERRO");
    return r;
}

QByteArray doc(const QByteArray &corpo)
{
    // The CR LF around the body gives every case whitespace between the declaration and the root
    // and after the root, which both readers must skip alike.
    return Declaracao + "\r\n" + corpo + "\r\n";
}

struct Caso
{
    const char *nome;
    QByteArray documento;
};

// Documents the reader takes.
const std::vector<Caso> &aceitos()
{
    // Built once on first call and shared by the tests that list the accepted cases.
    static const std::vector<Caso> c{
        {"compacto", doc("<arquivo><cabecalho><a>1</a></cabecalho><dados><registro><x>2,5</x></registro></dados>"
                         "</arquivo>")},
        {"recuado com CR LF", doc("<arquivo>\r\n <dados>\r\n  <registro>\r\n   <cd_sped><![CDATA[SP1]]></cd_sped>"
                                  "\r\n   <qt>1,5</qt>\r\n  </registro>\r\n </dados>\r\n</arquivo>")},
        {"referencias", doc("<a>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#233;&#8364;&#x1F600;&#13;&#9;&#0010;</a>")},
        {"fins de linha", doc("<a>x\r\ny\rz\n\r\r\nw<![CDATA[c\r\nd\re]]>\r</a>")},
        {"bytes do Windows-1252", doc("<a><![CDATA[\x80 \x93" "aspas\x94 \xE7\xE3o]]>\x85\x99\xFF</a>")},
        {"latin-1 sem C1", doc("<a><![CDATA[Com\xE9rcio]]> n\xFAmero</a>")},
        {"vazios", doc("<arquivo><a/><b /><c></c><d ></d ><e\r\n/></arquivo>")},
        {"CDATA partido", doc("<a><![CDATA[x]]]]><![CDATA[>y]]>z<![CDATA[]]></a>")},
        {"colchetes e maior", doc("<a>] ]] ]>] > a]b</a>")},
        {"filhos aninhados", doc("<arquivo><dados><registro><x>a<y>b</y>c<z/></x></registro></dados></arquivo>")},
        {"declaracao com aspas simples e standalone",
         "<?xml version='1.0' encoding='iso-8859-1' standalone='yes' ?>\n<a>1</a>"},
        {"declaracao em caixa alta", "<?xml version=\"1.0\" encoding=\"Iso-8859-1\"?><a/>"},
        {"brancos depois da raiz", doc("<a>1</a>\r\n\t \n")},
        {"nomes com ponto e hifen", doc("<a.b><c-d>1</c-d><_e>2</_e></a.b>")},
    };
    return c;
}

// Documents left to the general reader, hostile ones first.
const std::vector<Caso> &recusados()
{
    // Some of these are well-formed XML (comment, attribute, prefix). Refusal only means the
    // general reader takes them; it does not mean they are invalid.
    static const std::vector<Caso> c{
        {"DOCTYPE com entidades",
         Declaracao + "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a>&y;</a>"},
        {"entidade externa", Declaracao + "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"},
        {"entidade nao declarada", doc("<a>&xxe;</a>")},
        {"comentario", doc("<a><!-- c --></a>")},
        {"instrucao", doc("<a><?pi x?></a>")},
        {"atributo", doc("<registro id=\"1\"><x>1</x></registro>")},
        {"prefixo", doc("<q:a xmlns:q=\"urn:x\">1</q:a>")},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>1</a>"},
        {"windows-1252 declarado", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>1</a>"},
        {"sem declaracao", "<a>1</a>"},
        {"marca de ordem", "\xEF\xBB\xBF" + doc("<a>1</a>")},
        {"versao 1.1", "<?xml version=\"1.1\" encoding=\"ISO-8859-1\"?><a>1</a>"},
        {"truncado", doc("<arquivo><dados><registro><x>1</x>")},
        {"fecho trocado", doc("<a><b>1</a></b>")},
        {"duas raizes", doc("<a>1</a><b>2</b>")},
        {"texto depois da raiz", doc("<a>1</a>x")},
        {"texto antes da raiz", Declaracao + "x<a>1</a>"},
        {"fim de CDATA no texto", doc("<a>x]]>y</a>")},
        {"controle C0", doc("<a>x\x01y</a>")},
        {"controle C0 em CDATA", doc("<a><![CDATA[x\x02y]]></a>")},
        {"byte indefinido", doc("<a>x\x81y</a>")},
        {"referencia a zero", doc("<a>&#0;</a>")},
        {"referencia a substituto", doc("<a>&#xD800;</a>")},
        {"referencia com X", doc("<a>&#X43;</a>")},
        {"referencia sem ponto e virgula", doc("<a>&#x41 b</a>")},
        {"e comercial solto", doc("<a>a & b</a>")},
        {"menor solto", doc("<a>a < b</a>")},
        {"CDATA sem fim", doc("<a><![CDATA[x</a>")},
        {"CDATA fora da raiz", Declaracao + "<![CDATA[x]]><a/>"},
        {"vazio", ""},
        {"so declaracao", Declaracao},
        {"nome nao ASCII", doc("<a\xE7\xE3o>1</a\xE7\xE3o>")},
        {"nome com digito no inicio", doc("<1a>1</1a>")},
    };
    return c;
}

TEST(LeitorDeclaracao, DaOsMesmosTokensQueOLeitorGeral)
{
    for (const Caso &c : aceitos()) {
        SCOPED_TRACE(c.nome);
        LeitorDeclaracao l(c.documento);
        // ASSERT stops at the first case not accepted, since comparing tokens of a refused
        // document says nothing about the fast path.
        ASSERT_TRUE(l.aceito());
        const QStringList qt = tokensQt(c.documento);
        // The general reader must read each accepted case without error, so agreement never means
        // both failing alike.
        EXPECT_FALSE(qt.contains(QStringLiteral("ERRO")));
        EXPECT_EQ(tokensRapido(c.documento), qt);
    }
}

TEST(LeitorDeclaracao, TextosResolvidos)
{
    // The decoded texts themselves, not only agreement with the general reader.
    const struct
    {
        const char *corpo;
        QString texto;
    } casos[] = {
        {"<a>&lt;&amp;&#233;&#x20AC;&#x1F600;</a>", QStringLiteral("<&é€") + QString::fromUcs4(U"\U0001F600", 1)},
        {"<a>x\r\ny\rz&#13;\n</a>", QStringLiteral("x\ny\nz\r\n")},
        {"<a><![CDATA[\x80\x93q\x94&amp;]]></a>", QStringLiteral("€“q”&amp;")},
        {"<a><![CDATA[Com\xE9rcio]]></a>", QStringLiteral("Comércio")},
    };
    for (const auto &c : casos) {
        const QByteArray d = doc(c.corpo);
        LeitorDeclaracao l(d);
        ASSERT_TRUE(l.aceito()) << c.corpo;
        // Index 0 is the root's start tag and index 1 its joined text. Example: "x\r\ny\rz&#13;\n"
        // gives x, LF, y, LF, z, then CR from the reference and LF, because only literal line ends
        // are normalized. "&amp;" inside CDATA stays literal.
        EXPECT_EQ(tokensRapido(d).value(1), QLatin1Char('=') + c.texto) << c.corpo;
    }
}

TEST(LeitorDeclaracao, DocumentosForaDoLayoutFicamComOLeitorGeral)
{
    for (const Caso &c : recusados()) {
        SCOPED_TRACE(c.nome);
        LeitorDeclaracao l(c.documento);
        EXPECT_FALSE(l.aceito());
        // A refused document reads as a failure, never as partial content.
        EXPECT_EQ(tokensRapido(c.documento).constLast(), QStringLiteral("ERRO"));
    }
}

// Every prefix of a document and every byte of it replaced by a byte that
// matters to the syntax: whatever the reader accepts, the general reader reads
// without error and to the same tokens.
TEST(LeitorDeclaracao, DocumentosMutiladosNuncaDivergemDoLeitorGeral)
{
    const QByteArray base =
        doc("<arquivo><cabecalho><v>A1</v><p><d/></p></cabecalho>\r\n<dados><empresa><N><![CDATA[Com\xE9rcio "
            "\x93X\x94]]></N></empresa><registro>\r\n <cd><![CDATA[S]]]]><![CDATA[>1]]></cd><q>1,5</q>"
            "<t>a&amp;b&#233;\r\nc]d</t></registro><registro><q>2</q><e /></registro></dados></arquivo>");
    // The base must be accepted, or its prefixes and mutants would start from a refused document.
    ASSERT_TRUE(LeitorDeclaracao(base).aceito());
    int aceitosContados = 0;
    auto confere = [&](const QByteArray &d, const std::string &descricao) {
        LeitorDeclaracao l(d);
        // Refused mutants are skipped; they go to the general reader, so only accepted ones must
        // agree.
        if (!l.aceito())
            return;
        ++aceitosContados;
        const QStringList qt = tokensQt(d);
        EXPECT_FALSE(qt.contains(QStringLiteral("ERRO"))) << descricao;
        EXPECT_EQ(tokensRapido(d), qt) << descricao;
    };
    // n runs through size inclusive, covering the empty document and the complete one.
    for (int n = 0; n <= base.size(); ++n)
        confere(base.left(n), "prefixo " + std::to_string(n));
    // The replacements are markup characters, a line end, a C0 control, an undefined byte (0x81),
    // a Windows-1252 byte that maps to a character (0x80), and a plain letter.
    const char trocas[] = {'<', '>', '&', ']', '/', '!', '?', ';', '#', ' ', '"', '=', '\r', '\x01', '\x81', '\x80', 'x'};
    for (int i = 0; i < base.size(); ++i) {
        for (char t : trocas) {
            QByteArray d = base;
            d[i] = t;
            confere(d, "byte " + std::to_string(i) + " trocado por " + std::to_string(int(static_cast<unsigned char>(t))));
        }
    }
    // Guards against a reader that refuses nearly every mutant, which would leave the comparisons
    // above vacuous.
    EXPECT_GT(aceitosContados, 100);
}

// The viewer's whole load (table, totals, catalogue, messages, text view)
// is the same with either reader.
struct Carga
{
    ModuloDados dados;
    DocumentoParametros parametros;
    InteracaoRoteirizada interacao;
    // Declared after dados, parametros and interacao, so those members are built before the viewer
    // is given them.
    VisualizadorMidia visualizador{dados, parametros, interacao};
    VisualizadorMidia::Resultado resultado{};

    Carga(const QByteArray &documento, bool rapido)
    {
        // The reader choice is set before the document is given and loaded, so the whole load uses
        // it.
        visualizador.opcoes().leitorDeclaracao = rapido;
        visualizador.DefineDocumento(documento);
        resultado = visualizador.CarregaAoAtivar();
    }

    static QStringList linhas(const Tabela &t)
    {
        QStringList r;
        for (int l = 0; l < t.quantidade(); ++l) {
            const Registro reg = t.registro(l);
            QStringList celulas;
            for (int c = 0; c < t.quantidadeCampos(); ++c)
                celulas << (reg.nulo(c) ? QStringLiteral("<nulo>") : reg.texto(c));
            r << celulas.join(QLatin1Char('|'));
        }
        return r;
    }
    QStringList estado() const
    {
        QStringList r;
        // The load result and the number of children under dados come first, so a failed load is
        // visible even when the tables are empty.
        r << QString::number(int(resultado)) << QString::number(visualizador.quantidadeFilhosDados());
        r << linhas(dados.cdsDadosEstoque) << QStringLiteral("--") << linhas(dados.cdsTotais);
        r << QStringLiteral("--") << dados.cdsDadosEstoque.nomesCamposVisiveis();
        const CatalogoDocumentoMidia &c = visualizador.CatalogoXml();
        r << c.NM_ARQUIVO << c.NM_EMPRESA << c.CD_IE << c.CD_CNPJ << c.DS_FINALIDADE << c.DS_MODALIDADE
          << c.NR_PROTOCOLO << c.DS_INSTRUCAO;
        r << QStringLiteral("--") << interacao.mensagens() << QStringLiteral("--") << interacao.statusMostrados();
        r << QStringLiteral("--") << visualizador.linhasTexto();
        return r;
    }
};

TEST(LeitorDeclaracao, VisualizadorCarregaIgualComQualquerLeitor)
{
    // Refused cases are included as well: with the fast option on they must fall back to the
    // general reader and still load the same.
    std::vector<Caso> casos = recusados();
    for (const Caso &c : aceitos())
        casos.push_back(c);
    const QDir fixtures(dadoDeTeste(QStringLiteral("view")));
    for (const QString &nome : fixtures.entryList({QStringLiteral("*.xml")})) {
        QFile f(fixtures.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Each fixture must be accepted, so the real files exercise the fast path rather than the
        // fallback.
        ASSERT_TRUE(LeitorDeclaracao(bytes).aceito()) << nome.toStdString();
        casos.push_back({"fixture", bytes});
    }
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Carga rapida(c.documento, true);
        Carga geral(c.documento, false);
        EXPECT_EQ(rapida.estado(), geral.estado());
    }
}

} // namespace

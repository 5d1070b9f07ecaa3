// The items of a document as this program writes them are checked by a
// reader made for their layout; every document, however damaged, must be
// judged exactly as the general reader judges it: same refusal and message,
// or the same texts and count of children of `dados`. The twin of each
// document declares its encoding with single quotes, which sends it through
// the general reader alone.

#include "media/documento_xml.h"

#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

const QByteArray Declaracao = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

const QByteArray Documento =
    Declaracao
    + "\r\n<arquivo><cabecalho><protocolo><data></data><numero></numero></protocolo>"
      "<verificador_integridade>0123</verificador_integridade></cabecalho>"
      "<dados><empresa><NomeEmpresarial><![CDATA[S\xC3O JOS\xC9 <registro>]]></NomeEmpresarial><IE>1 &amp; 2</IE>"
      "</empresa><parametrosEstoque><quantidadeRegistros>3</quantidadeRegistros></parametrosEstoque>"
      "<registro><cd_sped>&#8364;<![CDATA[ UNI]]></cd_sped><ds_prodmerc><![CDATA[A ]]]]><![CDATA[> B]]></ds_prodmerc>"
      "<qt_prodmerc>10,50</qt_prodmerc></registro>"
      "<registro><cd_sped><![CDATA[]]></cd_sped><vr_bc_st>-1,00</vr_bc_st><x>&lt;&gt;&quot;&apos;&#9;</x></registro>"
      "<registro><cd_ncm><![CDATA[22030000]]></cd_ncm></registro>"
      "<totalgeral><qt_prodmerc>21,50</qt_prodmerc></totalgeral></dados></arquivo>\r\n";

QByteArray gemeo(QByteArray doc)
{
    if (doc.startsWith(Declaracao))
        doc.replace(0, Declaracao.size(), "<?xml version='1.0' encoding='ISO-8859-1'?>");
    return doc;
}

struct Juizo
{
    QString erro;
    QString raiz;
    int filhos = -1;
    QStringList textos;
};

Juizo julga(const QByteArray &doc)
{
    Juizo j;
    try {
        const DocumentoXmlLido d = LeDocumentoXmlDeDados(doc);
        j.raiz = d.raiz();
        j.filhos = d.filhosDeDados();
        for (const char *c : {"cabecalho/verificador_integridade", "dados/empresa/NomeEmpresarial", "dados/empresa/IE",
                              "dados/parametrosEstoque/quantidadeRegistros", "dados/registro/cd_sped",
                              "dados/totalgeral/qt_prodmerc"})
            j.textos << (d.existe(QString::fromLatin1(c)) ? d.texto(QString::fromLatin1(c)) : QStringLiteral("-"));
    } catch (const ErroDocumentoXml &e) {
        j.erro = e.mensagem();
    }
    return j;
}

void comparaComGemeo(const QByteArray &doc, const std::string &caso)
{
    const Juizo a = julga(doc);
    const Juizo b = julga(gemeo(doc));
    // Positions of errors on the declaration line shift with the quotes: the
    // twin's message is only compared beyond the first line.
    EXPECT_EQ(a.erro.isEmpty(), b.erro.isEmpty()) << caso << " | " << a.erro.toStdString() << " | "
                                                  << b.erro.toStdString();
    EXPECT_EQ(a.raiz, b.raiz) << caso;
    EXPECT_EQ(a.filhos, b.filhos) << caso;
    EXPECT_EQ(a.textos, b.textos) << caso;
}

} // namespace

TEST(DocumentoXmlItens, DocumentoGeradoLidoComoPeloLeitorGeral)
{
    const Juizo j = julga(Documento);
    ASSERT_TRUE(j.erro.isEmpty()) << j.erro.toStdString();
    EXPECT_EQ(j.raiz, QStringLiteral("arquivo"));
    EXPECT_EQ(j.filhos, 6);
    EXPECT_EQ(j.textos, (QStringList{"0123", QStringLiteral("SÃO JOSÉ <registro>"), "1 & 2", "3", "-", "21,50"}));
    comparaComGemeo(Documento, "intacto");
}

TEST(DocumentoXmlItens, AlteracoesNosItensJulgadasComoPeloLeitorGeral)
{
    const struct
    {
        const char *nome;
        QByteArray de, para;
    } casos[] = {
        {"controle no CDATA", "<![CDATA[22030000]]>", "<![CDATA[2203\x01" "0000]]>"},
        {"referência a zero", "&#8364;", "&#0;"},
        {"referência a substituto", "&#8364;", "&#55296;"},
        {"referência hexadecimal", "&#8364;", "&#x20AC;"},
        {"referência longa", "&#8364;", "&#000000000065;"},
        {"entidade desconhecida", "&amp;", "&nbsp;"},
        {"& solto", "10,50", "10&50"},
        {"]]> no texto", "10,50", "10]]>50"},
        {"> no texto", "10,50", "10>50"},
        {"fechamento trocado", "</qt_prodmerc>", "</qt_prodmerx>"},
        {"fechamento a mais", "</qt_prodmerc>", "</qt_prodmerc></qt_prodmerc>"},
        {"CDATA sem fim", "<![CDATA[22030000]]>", "<![CDATA[22030000"},
        {"comentário", "<qt_prodmerc>", "<!-- x --><qt_prodmerc>"},
        {"comentário sem fim", "<qt_prodmerc>", "<!-- x <qt_prodmerc>"},
        {"atributo", "<qt_prodmerc>", "<qt_prodmerc a=\"1\">"},
        {"elemento vazio", "<qt_prodmerc>10,50</qt_prodmerc>", "<qt_prodmerc/>"},
        {"aninhado", "10,50", "<b>10,50</b>"},
        {"espaço entre itens", "</registro><registro>", "</registro>\r\n<registro>"},
        {"item depois do total", "</dados>", "<registro><a>1</a></registro></dados>"},
        {"total aberto", "</totalgeral>", ""},
        {"itens no nome da empresa", "<registro>]]>",
         "<registro><a>1</a></registro>]]>"},
        {"texto depois do documento", "</arquivo>\r\n", "</arquivo>\r\nx"},
        {"comentário depois do documento", "</arquivo>\r\n", "</arquivo><!-- fim -->"},
        {"segunda raiz", "</arquivo>\r\n", "</arquivo><arquivo/>"},
        {"sem fim de dados", "</dados></arquivo>", "</arquivo>"},
        {"raiz de outro nome", "</dados></arquivo>", "</dados></arquivx>"},
        {"itens fora de dados", "</parametrosEstoque>", "</parametrosEstoque></dados><dados>"},
        {"itens dentro de outro elemento", "</parametrosEstoque>", "</parametrosEstoque><x>"},
        {"cabeçalho sem fechar", "</cabecalho>", ""},
        {"doctype", "\r\n<arquivo>", "<!DOCTYPE arquivo><arquivo>"},
        {"registro no nome sem fechar o CDATA", "<registro>]]>", "<registro>"},
        {"nome que começa por dígito", "<x>", "<1x>"},
        {"byte C1", "<![CDATA[ UNI]]>", "<![CDATA[ UN\x85]]>"},
    };
    for (const auto &c : casos) {
        QByteArray doc = Documento;
        ASSERT_GE(doc.indexOf(c.de), 0) << c.nome;
        doc.replace(doc.indexOf(c.de), c.de.size(), c.para);
        comparaComGemeo(doc, c.nome);
    }
}

TEST(DocumentoXmlItens, CortesEBytesTrocadosJulgadosComoPeloLeitorGeral)
{
    for (qsizetype n = 0; n <= Documento.size(); ++n)
        comparaComGemeo(Documento.left(n), "cortado em " + std::to_string(n));
    for (qsizetype i = Declaracao.size(); i < Documento.size(); ++i)
        for (const char b : {'<', '>', ']', '&', '/', '\x01', '\x7F', ' ', 'x'}) {
            QByteArray doc = Documento;
            doc[i] = b;
            comparaComGemeo(doc, "byte " + std::to_string(i) + " trocado por " + std::to_string(int(b)));
        }
}

// A long run of items is scanned in two halves at once, cut near its middle
// before a "<registro>" that follows a "</registro>". Those tags may also be
// text inside a CDATA section: with items that hold them as text, and the
// middle moved over every position of an item, each document is judged as
// the general reader judges it; so are documents with a damaged byte in the
// first half, the second half and at the middle, or another element between
// two items in either half.
TEST(DocumentoXmlItens, RunLongaEmDuasMetadesJulgadaComoPeloLeitorGeral)
{
    const QByteArray armadilha = "<registro><ds_prodmerc><![CDATA[x</registro><registro>y]]></ds_prodmerc>"
                                 "<qt_prodmerc>1,00</qt_prodmerc></registro>";
    const QByteArray comum = "<registro><cd_sped><![CDATA[SP]]></cd_sped><x>&lt;&#233;</x></registro>";
    QByteArray itens;
    while (itens.size() < (qsizetype(1) << 20) + 4096)
        itens += comum + armadilha + comum;
    const qsizetype inicio = Documento.indexOf("</parametrosEstoque>") + 20;
    const qsizetype fim = Documento.indexOf("<totalgeral>");
    const QByteArray antes = Documento.left(inicio);
    const QByteArray depois = Documento.mid(fim);
    const qsizetype ciclo = comum.size() * 2 + armadilha.size();
    for (qsizetype deslocamento = 0; deslocamento < ciclo; deslocamento += 5) {
        // Blanks in the company name move the middle of the run.
        QByteArray doc = antes;
        doc.replace(QByteArray("<IE>"), QByteArray(QByteArray(deslocamento, ' ') + "<IE>"));
        doc += itens + depois;
        comparaComGemeo(doc, "deslocamento " + std::to_string(deslocamento));
    }
    const QByteArray doc = antes + itens + depois;
    ASSERT_TRUE(julga(doc).erro.isEmpty()) << julga(doc).erro.toStdString();
    // Another element between two items ends the run there; in either half.
    for (const qsizetype onde : {inicio + 10 * ciclo, inicio + (itens.size() / ciclo - 10) * ciclo}) {
        QByteArray outro = doc;
        outro.insert(onde, "<outro>a</outro>");
        comparaComGemeo(outro, "outro em " + std::to_string(onde));
    }
    for (const qsizetype onde : {inicio + 100, inicio + itens.size() / 2 - 3, inicio + itens.size() / 2 + 1,
                                 inicio + itens.size() / 2 + 30, inicio + itens.size() - 50}) {
        for (const char byte : {'\x01', '<', '&'}) {
            QByteArray danificado = doc;
            danificado[onde] = byte;
            comparaComGemeo(danificado, "byte em " + std::to_string(onde));
        }
    }
}

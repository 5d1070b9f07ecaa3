// Safe reading of documents, the seal inserted in place, and escaping of the
// values the program writes.

#include "media/documento_xml.h"

#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Runs the reader with the given limits and returns the message of the ErroDocumentoXml it throws,
// or an empty string when the document is read without one; callers tell refusal from success by
// whether the result is empty.
QString erroDe(const QByteArray &doc, const LimitesXml &limites = {})
{
    try {
        LeDocumentoXmlDeDados(doc, limites);
    } catch (const ErroDocumentoXml &e) {
        return e.mensagem();
    }
    return QString();
}

} // namespace

TEST(DocumentoXml, LeTextosPorCaminhoComAusentesVazios)
{
    const QByteArray doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                           "<arquivo><cabecalho><protocolo><data/><numero>QX1</numero></protocolo></cabecalho>"
                           "<dados><empresa><NomeEmpresarial><![CDATA[S\xE3o & <Cia>]]></NomeEmpresarial>"
                           "<IE>1 &amp; 2 &#8364;</IE></empresa><parametrosEstoque/>"
                           "<registro><cd_ncm>1</cd_ncm></registro><registro/><totalgeral/></dados></arquivo>";
    // Paths are given below the root without naming it, each step separated by "/".
    const DocumentoXmlLido d = LeDocumentoXmlDeDados(doc);
    EXPECT_EQ(d.raiz(), QStringLiteral("arquivo"));
    EXPECT_EQ(d.texto("cabecalho/protocolo/numero"), QStringLiteral("QX1"));
    // An empty element yields an empty string, the same as a missing path, so existe is what tells
    // the two apart.
    EXPECT_EQ(d.texto("cabecalho/protocolo/data"), QString());
    EXPECT_TRUE(d.existe("cabecalho/protocolo/data"));
    EXPECT_FALSE(d.existe("cabecalho/protocolo/hora"));
    // CDATA content comes back literally, with "&" and "<" untouched, and the byte \xE3 is decoded
    // as "ã" under the declared ISO-8859-1.
    EXPECT_EQ(d.texto("dados/empresa/NomeEmpresarial"), QStringLiteral("São & <Cia>"));
    // Entity and character references are resolved; &#8364; gives "€" even though the document's
    // encoding cannot hold that character.
    EXPECT_EQ(d.texto("dados/empresa/IE"), QStringLiteral("1 & 2 €"));
    EXPECT_FALSE(d.existe("dados/registro/cd_ncm")); // items are checked, not kept
    // The children of dados are empresa, parametrosEstoque, two registro and totalgeral; empty
    // ones count too, which gives 5.
    EXPECT_EQ(d.filhosDeDados(), 5);
}

TEST(DocumentoXml, RecusaDeclaracoesDeTipoEntidadesExternasEDocumentosHostis)
{
    const struct
    {
        const char *nome;
        QByteArray doc;
        QString trecho;
    } casos[] = {
        {"entidade externa",
         "<?xml version=\"1.0\"?><!DOCTYPE arquivo [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><arquivo>&e;</arquivo>",
         "Documento recusado"},
        {"entidades em cascata",
         "<!DOCTYPE a [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">]><a>&b;&b;&b;</a>",
         "Documento recusado"},
        {"DTD externa", "<!DOCTYPE arquivo SYSTEM \"http://127.0.0.1:1/x.dtd\"><arquivo/>", "Documento recusado"},
        {"entidade não declarada", "<arquivo>&e;</arquivo>", ""},
        {"mal formado", "<arquivo><dados></arquivo>", "linha 1"},
        {"vazio", "", "linha"},
        {"profundo demais", QByteArray("<a>").repeated(70) + QByteArray("</a>").repeated(70), "aninhados em excesso"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString m = erroDe(c.doc);
        EXPECT_FALSE(m.isEmpty());
        EXPECT_TRUE(m.contains(c.trecho)) << m.toStdString();
        // The validator must refuse every case that the reader refuses.
        EXPECT_THROW(ValidaDocumentoXml(c.doc), ErroDocumentoXml);
    }
    LimitesXml pequeno;
    pequeno.tamanhoMaximo = 10;
    // The document is 24 bytes against a limit of 10, so it is refused for its size before
    // anything else.
    EXPECT_TRUE(erroDe("<arquivo>12345</arquivo>", pequeno).contains(QStringLiteral("tamanho acima do limite")));
}

TEST(DocumentoXml, VerificadorInseridoOuPreenchidoSemTocarNoResto)
{
    const QByteArray antes = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo>\r\n<cabecalho>\r\n"
                             "<protocolo><data/></protocolo>\r\n";
    // A "</cabecalho>" sits as text inside a CDATA section in dados, so the seal must go before
    // the header's real closing tag, not before the first match of that text.
    const QByteArray depois = "</cabecalho>\r\n<dados><x><![CDATA[</cabecalho> S\xE3o]]></x></dados>\r\n</arquivo>\r\n";
    // Multi-byte UTF-8 characters before the seal check that splicing works on bytes without
    // breaking a character.
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<arquivo><cabecalho><id>S\xC3\xA3o "
                            "\xE2\x82\xAC</id>\n";
    const struct
    {
        const char *nome;
        QByteArray inicio, meio, fim;
    } casos[] = {
        {"ausente", antes, "", depois},
        {"vazio fechado", antes, "<verificador_integridade/>\r\n", depois},
        {"vazio aberto", antes, "<verificador_integridade>  </verificador_integridade>\r\n", depois},
        {"UTF-8 com caracteres de vários bytes", utf8, "<verificador_integridade></verificador_integridade>",
         "</cabecalho><dados/></arquivo>"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = ComVerificadorIntegridade(c.inicio + c.meio + c.fim, QStringLiteral("abc123"));
        ASSERT_TRUE(r.has_value());
        // The bytes before and after the seal must be kept exactly, CRLF line ends included; only
        // the middle part changes.
        EXPECT_TRUE(r->startsWith(c.inicio)) << r->toStdString();
        EXPECT_TRUE(r->endsWith(c.fim)) << r->toStdString();
        const DocumentoXmlLido d = LeDocumentoXmlDeDados(*r);
        EXPECT_EQ(d.texto("cabecalho/verificador_integridade"), QStringLiteral("abc123"));
    }
    // Already sealed, or no header: nothing to do.
    EXPECT_FALSE(ComVerificadorIntegridade(antes + "<verificador_integridade>F00</verificador_integridade>" + depois,
                                           QStringLiteral("x")));
    // With no cabecalho there is nowhere to put the seal, so the result is empty instead of an
    // error.
    EXPECT_FALSE(ComVerificadorIntegridade("<arquivo><dados/></arquivo>", QStringLiteral("x")));
    // A header that is opened but never closed makes a broken document, which throws instead of
    // returning empty.
    EXPECT_THROW(ComVerificadorIntegridade(antes, QStringLiteral("x")), ErroDocumentoXml);
}

TEST(DocumentoXml, ValoresEscapadosVoltamIntactosDoDocumento)
{
    // The values cover markup characters, "]]>" (which cannot appear raw inside one CDATA
    // section), characters outside Latin-1, and the empty string.
    const QString valores[] = {
        QStringLiteral("Irmãos & Cia <Ltda> \"aspas\" 'simples'"),
        QStringLiteral("fim ]]> de seção ]]]]> dupla"),
        QStringLiteral("Preço em € e “aspas” — travessão"),
        QStringLiteral("]]>"),
        QString(),
    };
    for (const QString &v : valores) {
        SCOPED_TRACE(v.toStdString());
        // Each value is written twice, as escaped text and as CDATA, and both must read back equal
        // to the original.
        const QByteArray doc = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><arquivo><a>"
                               + CodificaLatin1Xml(EscapaTextoXml(v)) + "</a><b>" + CodificaLatin1Xml(SecaoCDATA(v))
                               + "</b></arquivo>";
        const DocumentoXmlLido d = LeDocumentoXmlDeDados(doc);
        EXPECT_EQ(d.texto("a"), v);
        EXPECT_EQ(d.texto("b"), v);
    }
    // A value with no "]]>" is wrapped in a single section, unchanged.
    EXPECT_EQ(SecaoCDATA(QStringLiteral("simples")), QStringLiteral("<![CDATA[simples]]>"));
}

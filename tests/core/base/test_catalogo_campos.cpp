/*
 * Checks the built-in field catalog against a reference XML file and against itself. Its bytes
 * must match the file line by line and as a whole, and writing it must replace an existing file or
 * report an error. Reading the produced document back must give the same entries in the same
 * order. Purpose codes pick the visible fields, titles and hints. The tests only call free
 * functions and share no state; the one that writes keeps its files in its own temporary folder.
 */
#include "base/catalogo_campos.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// An unreadable or missing file yields an empty array, which the first assertion of the reference
// test turns into a clear failure.
QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

TEST(CatalogoCampos, TextoIgualAoArquivoDeReferenciaByteAByte)
{
    const QByteArray esperado = leArquivo(teste::dadoDeTeste("catalogo/XmlDicio.xml"));
    // Without this guard a missing reference file would show up as a mismatch on every line.
    ASSERT_FALSE(esperado.isEmpty());
    const QByteArray obtido = BytesCatalogoCampos();
    // Splitting on '\n' lets a failure name the first differing line, counted from 1, instead of
    // dumping both whole arrays.
    const QList<QByteArray> le = esperado.split('\n');
    const QList<QByteArray> lo = obtido.split('\n');
    for (int i = 0; i < std::min(le.size(), lo.size()); ++i)
        ASSERT_EQ(lo.at(i), le.at(i)) << "linha " << i + 1;
    // The loop stops at the shorter list, so the line counts are compared separately.
    EXPECT_EQ(lo.size(), le.size());
    EXPECT_EQ(obtido, esperado);
    // The text form must equal the reference decoded as Latin-1, one character per byte.
    EXPECT_EQ(TextoCatalogoCampos(), QString::fromLatin1(esperado));
}

TEST(CatalogoCampos, GravaNaPastaSobrepondoEdicoesERelataFalha)
{
    teste::PastaTemporaria tmp;
    // The target is filled with other text first, so the test proves an existing file is
    // overwritten rather than kept.
    const QString caminho = tmp.escreve(NomeArquivoCatalogo, "editado pelo usuário");
    const ResultadoOperacao gravado = GravaCatalogoCampos(caminho);
    ASSERT_TRUE(gravado) << gravado.erro.toStdString();
    EXPECT_TRUE(gravado.erro.isEmpty());
    EXPECT_EQ(leArquivo(caminho), BytesCatalogoCampos());

    // A path under folders that do not exist must fail; only the message prefix is checked.
    const ResultadoOperacao recusado = GravaCatalogoCampos(tmp.arquivo("nao/existe/XmlDicio.xml"));
    EXPECT_FALSE(recusado);
    EXPECT_TRUE(recusado.erro.startsWith("Não foi possível gravar o arquivo ")) << recusado.erro.toStdString();
}

TEST(CatalogoCampos, DocumentoLidoDeVoltaTemOsMesmosTitulosEHints)
{
    const ResultadoDocumentoCatalogo r = DocumentoCatalogoCampos();
    // A null document signals failure and erro carries the reason.
    ASSERT_FALSE(r.documento.isNull()) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.isEmpty());
    const QDomDocument &doc = r.documento;
    const QVector<EntradaCatalogo> lidas = LeCatalogoCampos(doc);
    const QVector<EntradaCatalogo> &dados = EntradasCatalogoCampos();
    // Reading back must keep the built-in order, which is why entries are paired by index.
    ASSERT_EQ(lidas.size(), 38);
    ASSERT_EQ(lidas.size(), dados.size());
    for (int i = 0; i < dados.size(); ++i) {
        const EntradaCatalogo &a = lidas.at(i), &b = dados.at(i);
        EXPECT_EQ(a.campo, b.campo);
        EXPECT_EQ(a.visibilidade, b.visibilidade);
        EXPECT_EQ(a.titulo, b.titulo) << b.campo.toStdString();
        EXPECT_EQ(a.titulosPorCodigo, b.titulosPorCodigo) << b.campo.toStdString();
        EXPECT_EQ(a.hint, b.hint) << b.campo.toStdString();
        EXPECT_EQ(a.hintsPorCodigo, b.hintsPorCodigo) << b.campo.toStdString();
    }
    // The en dash survives the ISO-8859-1 file through the character reference.
    EXPECT_EQ(EntradaCatalogoCampo("PC_MVA")->hint, QString::fromUtf8("Percentual da Margem de Valor Agregado – MVA (%)"));
    // Index 24 is checked on the read-back list, so the en dash must also survive parsing, not
    // just the built-in data.
    EXPECT_EQ(lidas.at(24).campo, "VR_ICMS_ST");
    EXPECT_EQ(lidas.at(24).hint, QString::fromUtf8("Valor do ICMS – ST apurado"));
}

TEST(CatalogoCampos, VisibilidadeTitulosEHintsPorFinalidade)
{
    const struct
    {
        const char *codigo;
        int visiveis;
    } contagens[] = {{"11", 14}, {"12", 10}, {"13", 10}, {"14", 17}, {"20", 9},
                     {"30", 13}, {"41", 10}, {"42", 10}, {"43", 10}, {"50", 12}};
    for (const auto &c : contagens)
        EXPECT_EQ(CamposVisiveisNoCatalogo(c.codigo).size(), c.visiveis) << c.codigo;
    // "1" is a prefix of 11 to 14, yet gives nothing, so codes match whole; an unknown code also
    // gives an empty list.
    EXPECT_TRUE(CamposVisiveisNoCatalogo("1").isEmpty());
    EXPECT_TRUE(CamposVisiveisNoCatalogo("99").isEmpty());
    // For code 20 the order of the fields is checked as well as the count.
    EXPECT_EQ(CamposVisiveisNoCatalogo("20"),
              QStringList({"NR_REGISTRO", "CD_SPED", "CD_NCM", "CD_EAN13", "DS_PRODMERC", "TP_UNIDADE",
                           "QT_PRODMERC", "VR_ICMS_TOTAL_RESTITUIR", "VR_FEM"}));

    const struct
    {
        const char *campo, *codigo, *titulo, *hint;
    } casos[] = {
        {"VR_BC_ST", "13", "Vr.BC_ST-Unit", "Base de cálculo da ST unitária apurado"},
        {"VR_BC_ST", "11", "Vr.BC_ST", "Valor de Base de Cálculo da ST apurada"},
        {"ALQ_ICMS_ST", "14", "Alíq.ICMS-ST%", "Alíquota interna"},
        {"VR_FEM", "20", "Vr.FEM", "Valor do FEM total a restituir"},
        {"VR_FEM", "12", "Vr.FEM", "Valor do FEM"},
        {"QT_PROD_FGP", "42", "Qtde.Prod_FGP", "Quantidade do produto - Formato com 4 casas decimais \"0,0000\""},
        {"VR_BC_ST", "30", "", ""},
    };
    for (const auto &c : casos) {
        const EntradaCatalogo *e = EntradaCatalogoCampo(c.campo);
        ASSERT_NE(e, nullptr) << c.campo;
        EXPECT_EQ(e->tituloPara(c.codigo), QString::fromUtf8(c.titulo)) << c.campo << c.codigo;
        EXPECT_EQ(e->hintPara(c.codigo), QString::fromUtf8(c.hint)) << c.campo << c.codigo;
    }
    // The lowercase name still finds the entry, so field lookup ignores case.
    EXPECT_EQ(EntradaCatalogoCampo("vr_bc_st")->codigos(), QStringList({"11", "13", "14"}));
    // An unknown field gives nullptr rather than an empty entry.
    EXPECT_EQ(EntradaCatalogoCampo("DS_NCM"), nullptr);
}

// The media viewer's core: loading documents into the stock item table, the
// totals and the catalogue values, and the text view line by line.

#include "view/visualizador_midia.h"

#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "base/tabela.h"
#include "media/compressao.h"
#include "util/decimal.h"
#include "util/formato_numero.h"

#include "aplicacao_grafica.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::teste::dadoDeTeste;
using quorvel::teste::PastaTemporaria;

namespace {

// Each name is the stem of an .xml fixture under the view test data folder, and also the stem of
// its expected text view with ".txt" or ".estrutural.txt" added.
const QString Doc11 = QStringLiteral("AE0012345678901_111_RS004855.2015_DR20231231");
const QString Doc41 = QStringLiteral("AE0012345678901_2413_RS004855.2015_MA022024");
const QString Doc50 = QStringLiteral("AE0012345678901_1500_RS004855.2015_MA032024");

// A failed open is only a non-fatal expectation that names the path. readAll on the unopened file
// then gives an empty array, so the test goes on and fails later on the content.
QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

QStringList linhasEsperadas(const QString &nome)
{
    // The text is split on '\n' alone. A final newline in the file leaves an empty last element,
    // which is dropped next so the line count matches the viewer's lines.
    QStringList l = QString::fromUtf8(leArquivo(dadoDeTeste(QStringLiteral("view/") + nome))).split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// Compares two texts line by line so a failure names the line.
void comparaLinhas(const QStringList &obtidas, const QStringList &esperadas)
{
    const int n = int(std::max(obtidas.size(), esperadas.size()));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(i < obtidas.size() ? obtidas.at(i) : QStringLiteral("<ausente>"),
                  i < esperadas.size() ? esperadas.at(i) : QStringLiteral("<ausente>"))
            << "linha " << i + 1;
}

// One viewer over its own data module.
struct Ambiente
{
    ModuloDados dados;
    DocumentoParametros parametros;
    InteracaoRoteirizada interacao;
    // This member is declared last on purpose, since members are built in declaration order. The
    // viewer takes dados, parametros and interacao, so moving it above them would hand it objects
    // not yet built.
    VisualizadorMidia visualizador{dados, parametros, interacao};

    VisualizadorMidia::Resultado carrega(const QByteArray &documento)
    {
        // The document must be set before CarregaAoAtivar runs. The load's own result is returned
        // unchanged.
        visualizador.DefineDocumento(documento);
        return visualizador.CarregaAoAtivar();
    }
    VisualizadorMidia::Resultado carregaFixture(const QString &nome)
    {
        // The fixture is named without its extension; ".xml" is added here.
        return carrega(leArquivo(dadoDeTeste(QStringLiteral("view/") + nome + QStringLiteral(".xml"))));
    }
    // This is the data module's stock item table, the one a load fills and the tests inspect.
    Tabela &estoque() { return dados.cdsDadosEstoque; }
};

// A declaration document with the given purpose texts and `dados` body after
// empresa and parametrosEstoque.
QByteArray documento(const QString &finalidade, const QString &modalidade, const QString &corpo,
                     const QString &extraEmpresa = QString(),
                     const QString &nome = QStringLiteral("AE0012345678901_111_RS004855.2015_DR20231231.xml"))
{
    // The arguments are pasted in without escaping. finalidade, modalidade and nome sit inside
    // CDATA, so a "]]>" in them would end the section early. extraEmpresa goes in as raw markup
    // inside empresa, and corpo goes after parametrosEstoque inside dados.
    const QString t = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo><cabecalho>"
                                     "<protocolo><data/><hora/><numero/></protocolo></cabecalho><dados><empresa>"
                                     "<NomeEmpresarial><![CDATA[Empresa Teste]]></NomeEmpresarial>"
                                     "<regimeApuracao><![CDATA[1 - Simples Nacional]]></regimeApuracao>"
                                     "<finalidade><![CDATA[")
                      + finalidade + QStringLiteral("]]></finalidade><modalidade><![CDATA[") + modalidade
                      + QStringLiteral("]]></modalidade>") + extraEmpresa
                      + QStringLiteral("</empresa><parametrosEstoque><nomeArquivo><![CDATA[") + nome
                      + QStringLiteral("]]></nomeArquivo></parametrosEstoque>") + corpo
                      + QStringLiteral("</dados></arquivo>\r\n");
    // Latin-1 bytes match the ISO-8859-1 declaration, but characters outside Latin-1 cannot be
    // carried by them.
    return t.toLatin1();
}

// Only cd_sped is wrapped in CDATA. The quantity and value go in as written, so comma decimals
// such as "2,25" reach the viewer's number reading unchanged.
QString item(const QString &sped, const QString &qt, const QString &vr)
{
    return QStringLiteral("<registro><cd_sped><![CDATA[") + sped + QStringLiteral("]]></cd_sped><qt_prodmerc>")
           + qt + QStringLiteral("</qt_prodmerc><vr_icms_st>") + vr + QStringLiteral("</vr_icms_st></registro>");
}

} // namespace

// ---------------------------------------------------------------------------
// Text view

struct CasoVisao
{
    QString documento;
    // The title style is set on the viewer's options before the load.
    PadraoTitulos padrao;
    QString esperado;
    // This is the expected number of entries in slTitulos after loading.
    int linhasTitulo;
};

// The fixture class is empty; each case comes from GetParam.
class VisaoTexto : public ::testing::TestWithParam<CasoVisao>
{
};

TEST_P(VisaoTexto, ConfereLinhaALinhaComOLayout)
{
    const CasoVisao &c = GetParam();
    Ambiente a;
    // The style is set before the load, and the text lines checked below are read right after that
    // load.
    a.visualizador.opcoes().padraoTitulos = c.padrao;
    ASSERT_EQ(a.carregaFixture(c.documento), VisualizadorMidia::Resultado::Ok);
    comparaLinhas(a.visualizador.linhasTexto(), linhasEsperadas(c.esperado));
    // The title line count depends on the document: 1, 1, 3 and 5 in the cases instantiated below.
    EXPECT_EQ(a.visualizador.slTitulos().size(), c.linhasTitulo);
    // The rules are as wide as the title line.
    EXPECT_EQ(a.visualizador.Complin(), a.visualizador.slTitulos().last().size());
    // No message box is expected. On failure, every message is printed, joined by newlines.
    EXPECT_TRUE(a.interacao.mensagens().isEmpty()) << a.interacao.mensagens().join(QLatin1Char('\n')).toStdString();
}

// Doc11 appears twice, once per title style, each with its own expected text. Doc41 and Doc50 are
// checked in the descriptive style only.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, VisaoTexto,
    ::testing::Values(CasoVisao{Doc11, PadraoTitulos::Descritivo, Doc11 + QStringLiteral(".txt"), 1},
                      CasoVisao{Doc11, PadraoTitulos::EstruturaTabela, Doc11 + QStringLiteral(".estrutural.txt"), 1},
                      CasoVisao{Doc41, PadraoTitulos::Descritivo, Doc41 + QStringLiteral(".txt"), 3},
                      CasoVisao{Doc50, PadraoTitulos::Descritivo, Doc50 + QStringLiteral(".txt"), 5}));

TEST(VisualizadorMidia, InstrucaoDeTransmissaoMostraSoCabecalhoEAviso)
{
    Ambiente a;
    const QByteArray doc = documento(
        QStringLiteral("1 - Pagamento"), QStringLiteral("1 - Estoque-ST"),
        item(QStringLiteral("X"), QStringLiteral("1,00"), QStringLiteral("2,00"))
            + item(QStringLiteral("Y"), QStringLiteral("1,00"), QStringLiteral("2,00")),
        QStringLiteral("<transmissoes><instrucao><![CDATA[Anular]]></instrucao></transmissoes>"));
    // The transmission instruction goes inside empresa through the extraEmpresa argument of
    // documento.
    ASSERT_EQ(a.carrega(doc), VisualizadorMidia::Resultado::Ok);
    const QStringList &s = a.visualizador.linhasTexto();
    const int L = a.visualizador.Complin();
    ASSERT_GT(L, 0);
    // At least four lines are required before indexing from the end, so s.size() - 3 exists and is
    // not the first line checked at the bottom.
    ASSERT_GE(s.size(), 4);
    // The two rules just before the notice are Complin characters wide, one of '=' and one of '-'.
    EXPECT_EQ(s.at(s.size() - 3), QString(L, QLatin1Char('=')));
    EXPECT_EQ(s.at(s.size() - 2), QString(L, QLatin1Char('-')));
    EXPECT_EQ(s.last(), QStringLiteral("Arquivo sem informações de apuração. Mais informações no contexto de dados do "
                                       "arquivo xml da aba <Formato Xml>"));
    EXPECT_EQ(s.first(), QStringLiteral("VISUALIZAÇÃO SIMPLIFICADA PARA FINS DE CONFERÊNCIA"));
}

TEST(VisualizadorMidia, SemDicasOTextoTerminaNaNomenclatura)
{
    Ambiente a;
    // A purpose code none of the ten adds no hints: the hints table stays empty.
    const QByteArray doc = documento(QStringLiteral("9 - Outra"), QStringLiteral("0 - Não aplicável"),
                                     item(QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("2"))
                                         + item(QStringLiteral("Y"), QStringLiteral("1"), QStringLiteral("2")));
    // The purpose text "9 - Outra" loads with Ok here; ProblemasDeEstrutura below shows it also
    // produces a warning message.
    ASSERT_EQ(a.carrega(doc), VisualizadorMidia::Resultado::Ok);
    const QStringList &s = a.visualizador.linhasTexto();
    ASSERT_GE(s.size(), 2);
    // With no hints, the nomenclature heading is second to last. The last line is a row of '-'
    // exactly as long as that heading.
    EXPECT_TRUE(s.at(s.size() - 2).startsWith(QStringLiteral("Nomenclatura utilizada para a finalidade: ")));
    EXPECT_EQ(s.last(), QString(s.at(s.size() - 2).size(), QLatin1Char('-')));
}

TEST(VisualizadorMidia, ValorMaiorQueAColunaECortadoNoTextoEInteiroNaTabela)
{
    Ambiente a;
    ASSERT_EQ(a.carregaFixture(Doc11), VisualizadorMidia::Resultado::Ok);
    // This is the description stored in the first item of the Doc11 fixture, and it is longer than
    // 51 characters.
    const QString longo =
        QStringLiteral("Cerveja Pilsen lata 350 ml caixa com 12 unidades - edição especial de verão");
    // primeiro moves the cursor to the first row, so both texto and RetornaColunasDeValores work
    // on that row.
    a.estoque().primeiro();
    EXPECT_EQ(a.estoque().texto(QStringLiteral("DS_PRODMERC")), longo);
    const QString linha = a.visualizador.RetornaColunasDeValores();
    // The text row holds only the first 51 characters between the column pipes, while the table
    // field above keeps the whole text.
    EXPECT_TRUE(linha.contains(QLatin1Char('|') + longo.left(51) + QLatin1Char('|'))) << linha.toStdString();
}

// ---------------------------------------------------------------------------
// Loading

TEST(VisualizadorMidia, CargaPreencheItensNumeracaoTotaisECatalogo)
{
    Ambiente a;
    ASSERT_EQ(a.carregaFixture(Doc11), VisualizadorMidia::Resultado::Ok);
    Tabela &t = a.estoque();
    // The Doc11 fixture holds three items.
    ASSERT_EQ(t.quantidade(), 3);
    // Items without a number are numbered in load order; a number kept.
    QList<qint64> numeros;
    // Rows are read by index through registro, without moving the table's cursor.
    for (int i = 0; i < t.quantidade(); ++i)
        numeros << t.registro(i).inteiro(QStringLiteral("NR_REGISTRO"));
    EXPECT_EQ(numeros, (QList<qint64>{1, 2, 9}));
    // An unreadable number loads as 0.
    EXPECT_EQ(t.registro(1).real(QStringLiteral("VR_ICMS_ST")), 0.0);
    // Visible: the base fields and the fields of the first item element.
    EXPECT_EQ(t.nomesCamposVisiveis(),
              (QStringList{"NR_REGISTRO", "CD_SPED", "CD_NCM", "CD_EAN13", "DS_PRODMERC", "TP_UNIDADE", "TP_VALOR",
                           "QT_PRODMERC", "VR_UNITARIO_PMPF", "VR_BC_ST", "PC_REDUCAO_BC", "PC_MVA",
                           "ALQ_ICMS_ST", "VR_ICMS_ST"}));
    // Field labels differ from field names; they are what the grid and the text view show.
    EXPECT_EQ(t.campo(t.indiceCampo(QStringLiteral("VR_BC_ST"))).rotulo, QStringLiteral("Vr.BC_ST"));
    EXPECT_EQ(t.campo(0).somenteLeitura, true);
    // After loading, the table's controls are enabled again.
    EXPECT_FALSE(t.controlesDesabilitados());

    // Totals: every numeric field summed exactly (rates and quantities too).
    const Registro soma = a.dados.cdsTotais.registro(0);
    EXPECT_EQ(a.dados.cdsTotais.quantidade(), 1);
    // Doubles are compared with exact equality. This only passes if the sum is done exactly and
    // converted once; for example, 1445.0678 must match the literal bit for bit.
    EXPECT_EQ(soma.real(QStringLiteral("QT_PRODMERC")), 1445.0678);
    EXPECT_EQ(soma.real(QStringLiteral("VR_ICMS_ST")), 45.83);
    EXPECT_EQ(soma.real(QStringLiteral("ALQ_ICMS_ST")), 54.0);
    EXPECT_EQ(soma.real(QStringLiteral("VR_BC_ST")), 1254.63);

    const CatalogoDocumentoMidia &c = a.visualizador.CatalogoXml();
    EXPECT_EQ(c.NM_ARQUIVO, Doc11 + QStringLiteral(".xml"));
    EXPECT_EQ(c.NM_EMPRESA, QStringLiteral("Comércio Ávila & Filhos Ltda"));
    EXPECT_EQ(c.NM_INFORMANTE, QStringLiteral("José Antônio Araújo"));
    // finaModa gives "11" here, while finalidadeCodi below is "1" on its own.
    EXPECT_EQ(c.finaModa(), QStringLiteral("11"));
    // The date is shown as day/month/year with slashes.
    EXPECT_EQ(c.DS_DATABASE, QStringLiteral("31/12/2023"));
    EXPECT_EQ(a.visualizador.parametrosCadastro().finalidadeCodi, QStringLiteral("1"));
    EXPECT_FALSE(a.visualizador.arquivoGrande());
    EXPECT_TRUE(a.visualizador.abasDeDadosVisiveis());

    // Each status is checked for presence only, so extra statuses or a different order do not fail
    // the test.
    const QStringList status = a.interacao.statusMostrados();
    for (const QString &esperado :
         {QStringLiteral("Preparando tarefa..."), QStringLiteral("Carregando dados da mídia selecionada..."),
          QStringLiteral("Processos complementares em andamento. Aguarde..."),
          QStringLiteral("Carga de dados para visualização concluída"),
          QStringLiteral("Cargas de dados para visualização em texto e planilha concluída")})
        EXPECT_TRUE(status.contains(esperado)) << esperado.toStdString();
}

TEST(VisualizadorMidia, ProblemasDeEstruturaSaoAvisadosEACargaContinua)
{
    // Every structure warning ends with this same suggested-solution text.
    const QString solucao = QStringLiteral(
        "\n\nSolução sugerida: gerar nova mídia para envio, preferencialmente após atualizar a versão disponível na "
        "página TAVRO, precedido de conferência dos dados antes de enviar.");
    const QString nome = QStringLiteral("AE0012345678901_111_RS004855.2015_DR20231231.xml");
    {
        // No-movement: empresa, parametrosEstoque and apuracao only.
        Ambiente a;
        // This document has no registro elements at all, only an apuracao text. The load still
        // returns Ok.
        ASSERT_EQ(a.carrega(documento(QStringLiteral("1 - Pagamento"), QStringLiteral("1 - Estoque-ST"),
                                      QStringLiteral("<apuracao>SEM MOVIMENTO</apuracao>"))),
                  VisualizadorMidia::Resultado::Ok);
        EXPECT_EQ(a.interacao.mensagens(),
                  QStringList{QStringLiteral("Erro detectado!\n\nO arquivo xml selecionado (") + nome
                              + QStringLiteral(") apresenta erro na sua estrutura por não conter as tags <registro> "
                                               "correspondentes aos dados da apuração!\n\nProvável problema na "
                                               "composição dos parâmetros de geração do arquivo.")
                              + solucao});
        EXPECT_EQ(a.estoque().quantidade(), 0);
        // elemento reads a path below the root element; here it yields the apuracao text.
        EXPECT_EQ(a.visualizador.elemento(QStringLiteral("dados/apuracao")), QStringLiteral("SEM MOVIMENTO"));
        EXPECT_FALSE(a.visualizador.abasDeDadosVisiveis());
        // The data tabs are hidden, yet the text view is still built.
        EXPECT_FALSE(a.visualizador.linhasTexto().isEmpty());
    }
    {
        // A purpose code that is none of the ten; the items still load.
        Ambiente a;
        // This document has items but a purpose code outside the accepted set. It is warned about,
        // not refused.
        ASSERT_EQ(a.carrega(documento(QStringLiteral("9 - Outra"), QStringLiteral("1 - X"),
                                      item(QStringLiteral("A"), QStringLiteral("1,5"), QStringLiteral("2,25"))
                                          + item(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("1")))),
                  VisualizadorMidia::Resultado::Ok);
        EXPECT_EQ(a.interacao.mensagens(),
                  QStringList{QStringLiteral("Erro detectado!\n\nO arquivo xml selecionado (") + nome
                              + QStringLiteral(") apresenta erro na composição da finalidade, provavelmente por erro "
                                               "dos parâmetros esperados para a geração do arquivo.")
                              + solucao});
        EXPECT_EQ(a.estoque().quantidade(), 2);
        // The comma decimals are read as 2.25 and 1, so their sum is 3.25.
        EXPECT_EQ(a.dados.cdsTotais.registro(0).real(QStringLiteral("VR_ICMS_ST")), 3.25);
    }
}

TEST(VisualizadorMidia, DocumentoInvalidoOuComDoctypeERecusadoSemLinhas)
{
    // This declares a DTD whose entity b expands to ten copies of entity a.
    const QByteArray comDoctype =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE arquivo [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<arquivo><dados><empresa/><parametrosEstoque/>"
        "<registro><cd_sped>&b;</cd_sped></registro><registro/></dados></arquivo>";
    // The document is cut to its first 400 bytes, losing its closing tags.
    const QByteArray truncado = documento(QStringLiteral("1 - Pagamento"), QStringLiteral("1 - Estoque-ST"),
                                          item(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1")))
                                    .left(400);
    // This uses the entity reference &xxe;, which the document never declares.
    const QByteArray entidadeExterna =
        "<?xml version=\"1.0\"?><arquivo><dados><empresa/><parametrosEstoque/><registro><cd_sped>&xxe;"
        "</cd_sped></registro></dados></arquivo>";
    for (const QByteArray &doc : {comDoctype, truncado, entidadeExterna}) {
        Ambiente a;
        // A row is posted before the load so the test can show that a failed load still empties
        // the table.
        a.estoque().acrescenta();
        a.estoque().defineTexto(QStringLiteral("CD_SPED"), QStringLiteral("antes"));
        ASSERT_TRUE(a.estoque().posta());
        // The failing document is printed with the failure.
        EXPECT_EQ(a.carrega(doc), VisualizadorMidia::Resultado::Falha) << doc.constData();
        EXPECT_EQ(a.estoque().quantidade(), 0);
        ASSERT_EQ(a.interacao.mensagens().size(), 1);
        // The single error message mentions "linha", the place where parsing stopped.
        EXPECT_TRUE(a.interacao.mensagens().first().contains(QStringLiteral("linha")));
        EXPECT_TRUE(a.visualizador.linhasTexto().isEmpty());
    }
    // A fresh environment checks that the DOCTYPE document's message names DOCTYPE. The return
    // value is ignored because the loop already checked it.
    Ambiente a;
    a.carrega(comDoctype);
    EXPECT_TRUE(a.interacao.mensagens().first().contains(QStringLiteral("DOCTYPE")));
}

namespace {

// A document of 1,000 items read with a progress report every 100 items and
// Escape pressed at the third report.
VisualizadorMidia::Resultado carregaComEscNoMeio(Ambiente &a)
{
    QString itens;
    // Every item has value 0,01, so the VR_ICMS_ST total is the item count divided by 100.
    for (int i = 0; i < 1000; ++i)
        itens += item(QString::number(i), QStringLiteral("1"), QStringLiteral("0,01"));
    // A progress report is made every 100 items, and scripted Escape comes after the third report.
    a.visualizador.opcoes().passoProgresso = 100;
    a.interacao.cancelaAposProgressos(3);
    return a.carrega(documento(QStringLiteral("1 - Pagamento"), QStringLiteral("1 - Estoque-ST"), itens));
}

} // namespace

TEST(VisualizadorMidia, CancelamentoNoMeioDaCargaMantemAsLinhasLidas)
{
    Ambiente a;
    // This answers yes to the confirmation; without it, the scripted answer is no, as the next
    // test shows.
    a.interacao.respondeSim(true);
    const auto r = carregaComEscNoMeio(a);
    EXPECT_EQ(r, VisualizadorMidia::Resultado::Cancelado);
    EXPECT_EQ(a.interacao.perguntas(), QStringList{QStringLiteral("Confirma cancelamento?")});
    EXPECT_GT(a.estoque().quantidade(), 0);
    EXPECT_LT(a.estoque().quantidade(), 1000);
    // A cancelled load keeps the items read so far but builds no text view.
    EXPECT_TRUE(a.visualizador.linhasTexto().isEmpty());
    EXPECT_FALSE(a.estoque().controlesDesabilitados());
    EXPECT_TRUE(a.interacao.statusMostrados().contains(QStringLiteral("Tarefa cancelada pelo usuário!")));
    // Totals of what was read.
    EXPECT_EQ(a.dados.cdsTotais.registro(0).real(QStringLiteral("VR_ICMS_ST")),
              Decimal(a.estoque().quantidade()).divididoPorPotenciaDeDez(2).paraDouble());
}

// Escape asks first: "Não" (the default) reads the whole document.
TEST(VisualizadorMidia, CancelamentoRecusadoLeTudo)
{
    Ambiente a;
    const auto r = carregaComEscNoMeio(a);
    EXPECT_EQ(r, VisualizadorMidia::Resultado::Ok);
    EXPECT_EQ(a.estoque().quantidade(), 1000);
    EXPECT_FALSE(a.interacao.perguntas().isEmpty());
    EXPECT_EQ(a.interacao.perguntas().first(), QStringLiteral("Confirma cancelamento?"));
    // The out-of-task query counter stays at zero.
    EXPECT_EQ(a.interacao.consultasForaDeTarefa(), 0);
}

TEST(VisualizadorMidia, LeMidiaZibEmMemoriaComLimiteEBytesDoWindows1252)
{
    PastaTemporaria pasta;
    QByteArray doc = leArquivo(dadoDeTeste(QStringLiteral("view/") + Doc11 + QStringLiteral(".xml")));
    doc.replace("\xC1gua mineral", "\x80 mineral \x93x\x94"); // euro sign and typographic quotes
    // The edited fixture is compressed and written as a .zib file in the temporary folder.
    const QString zib = pasta.escreve(Doc11 + QStringLiteral(".zib"), ComprimirDados(doc));

    Ambiente a;
    // CarregaArquivo reads and decompresses the file itself, unlike DefineDocumento, which takes
    // the bytes.
    ASSERT_EQ(a.visualizador.CarregaArquivo(zib), VisualizadorMidia::Resultado::Ok);
    // The edited description belongs to the last item, so ultimo moves the cursor there before
    // texto reads it.
    a.estoque().ultimo();
    // The bytes 0x80, 0x93 and 0x94 come out as the euro sign and curly quotes, which shows the
    // Windows-1252 decoding.
    EXPECT_EQ(a.estoque().texto(QStringLiteral("DS_PRODMERC")), QStringLiteral("€ mineral “x” 500 ml"));
    EXPECT_TRUE(a.visualizador.textoDocumento().contains(QStringLiteral("€ mineral “x”")));

    Ambiente pequeno;
    // A decompression limit of 1000 bytes is smaller than the fixture, so loading fails with
    // exactly one message.
    pequeno.visualizador.opcoes().limiteDescompressao = 1000;
    EXPECT_EQ(pequeno.visualizador.CarregaArquivo(zib), VisualizadorMidia::Resultado::Falha);
    EXPECT_EQ(pequeno.interacao.mensagens().size(), 1);

    Ambiente ausente;
    // A missing file also fails.
    EXPECT_EQ(ausente.visualizador.CarregaArquivo(pasta.arquivo(QStringLiteral("nao_existe.zib"))),
              VisualizadorMidia::Resultado::Falha);
}

TEST(VisualizadorMidia, FechaLimpaMarcaDeAlteracoesDoEstoque)
{
    Ambiente a;
    ASSERT_EQ(a.carregaFixture(Doc11), VisualizadorMidia::Resultado::Ok);
    // A nonzero tag is set so that the reset done by Fecha can be seen.
    a.estoque().defineTag(5);
    a.visualizador.Fecha();
    EXPECT_EQ(a.estoque().tag(), 0);
    EXPECT_FALSE(a.visualizador.carregado());
    EXPECT_TRUE(a.visualizador.linhasTexto().isEmpty());
    EXPECT_EQ(a.estoque().quantidade(), 3); // the items stay in the table
}

// ---------------------------------------------------------------------------
// A row as text

TEST(VisualizadorMidia, FormataComoTextoUmaLinhaPorCampoVisivel)
{
    Ambiente a;
    ASSERT_EQ(a.carregaFixture(Doc11), VisualizadorMidia::Resultado::Ok);
    // Row index 1 is the second item, whose NR_REGISTRO is 2 per the load test.
    a.estoque().vaiParaLinha(1);
    const QStringList s = FormataComoTexto(a.estoque());
    // There are two header lines, then one line for each of the 14 visible fields.
    ASSERT_EQ(s.size(), 2 + 14);
    EXPECT_EQ(s.at(0), QStringLiteral("T Í T U L O                          C O N T E Ú D O"));
    EXPECT_EQ(s.at(1), QString(120, QLatin1Char('-')));
    // Labels are padded with dots to a fixed width before ": ", and the content follows.
    EXPECT_EQ(s.at(2), QStringLiteral("Nr.Registro........................: 2"));
    EXPECT_EQ(s.at(6), QStringLiteral("Prod.Descrição.....................: Açúcar cristal 1 kg; pacote"));
    // Numbers use '.' for thousands and ',' for decimals: four places for the quantity, two for
    // the percentage below.
    EXPECT_EQ(s.at(9), QStringLiteral("Prod.Quantidade....................: 1.234,5678"));
    EXPECT_EQ(s.at(12), QStringLiteral("Perc.Red.BaseCálculo...............: 10,00"));
}

// ---------------------------------------------------------------------------
// The protocol report from a loaded media file

namespace {

QString textoDoPdf(const QString &caminho)
{
    // The external pdftotext tool must be installed; "-" sends the text to standard output.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), caminho, QStringLiteral("-")});
    // The wait is at most 60 seconds.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    // Runs of spaces and tabs from the layout are collapsed into one space, so the contains checks
    // below don't depend on column padding.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ \\t]+")),
                                                                QStringLiteral(" "));
}

} // namespace

TEST(VisualizadorMidia, DadosDoRelatorioDeUmaMidiaTransmitidaEPdf)
{
    // PDF writing here needs the graphical application to exist.
    ASSERT_TRUE(teste::garanteAplicacaoGrafica());
    Ambiente a;
    ASSERT_EQ(a.carregaFixture(Doc41), VisualizadorMidia::Resultado::Ok);
    const DadosRelatorioProtocolo d = a.visualizador.DadosRelatorio();
    EXPECT_TRUE(d.documentoCarregado);
    EXPECT_TRUE(d.transmitido());
    EXPECT_EQ(d.NR_PROTOCOLO, QStringLiteral("202400012345"));
    EXPECT_EQ(d.FL_REGIME, QStringLiteral("2"));
    EXPECT_EQ(d.DS_MES_APURACAO, QStringLiteral("022024"));
    EXPECT_EQ(d.DS_MES_RELV, QStringLiteral("032024"));
    EXPECT_EQ(d.verificadorIntegridade, QStringLiteral("0A1B2C3D4E5F60718293A4B5C6D7E8F901234567"));
    EXPECT_EQ(d.versaoDados, QStringLiteral("3.0.1.6"));
    EXPECT_EQ(d.nomeArquivoXml, Doc41 + QStringLiteral(".xml"));
    EXPECT_EQ(d.parametros.modalidadeCodi, QStringLiteral("1"));
    // There is one total per field of cdsTotais.
    ASSERT_EQ(d.totais.size(), a.dados.cdsTotais.quantidadeCampos());
    // Only VR_FEM_FGP_REST is checked. EXPECT_DOUBLE_EQ allows the small rounding a double sum
    // near 0.3 can carry.
    for (const TotalRelatorio &t : d.totais)
        if (t.campo == QLatin1String("VR_FEM_FGP_REST")) {
            EXPECT_EQ(t.rotulo, QStringLiteral("Vr.FEM FGP Rest"));
            EXPECT_DOUBLE_EQ(t.valor, 0.3);
        }

    PastaTemporaria pasta;
    const QString pdf = pasta.arquivo(QStringLiteral("protocolo.pdf"));
    ASSERT_TRUE(GravaRelatorioProtocoloPdf(d, QStringLiteral("OUTRO"), pdf, a.interacao));
    const QString texto = textoDoPdf(pdf);
    // Each text is searched in the output after spaces were collapsed, so the single spaces in
    // these strings match any padding.
    for (const QString &esperado :
         {QStringLiteral("PROTOCOLO-RESUMO DA TRANSMISSÃO DE DADOS À TAVRO/QX"),
          QStringLiteral("Número protocolo...................: 202400012345"),
          QStringLiteral("Nome empresarial: Comércio Ávila & Filhos Ltda"),
          QStringLiteral("Valor ICMS FGP ST Restituir."), QStringLiteral("R$4,00"),
          QStringLiteral("Autenticação de integridade MOX-TAVRO: 0A1B2C3D4E5F60718293A4B5C6D7E8F901234567")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

TEST(VisualizadorMidia, RelatorioDeRegimeDoisNaoTransmitidoERecusadoForaDoDominio)
{
    Ambiente a;
    // This fixture comes from the media test data folder, not from view.
    a.visualizador.DefineDocumento(
        leArquivo(dadoDeTeste(QStringLiteral("media/AE0012345678901_211_RS012345.2023_DR20231231.xml"))));
    ASSERT_EQ(a.visualizador.CarregaAoAtivar(), VisualizadorMidia::Resultado::Ok);
    const DadosRelatorioProtocolo d = a.visualizador.DadosRelatorio();
    EXPECT_EQ(d.FL_REGIME, QStringLiteral("2"));
    EXPECT_FALSE(d.transmitido());
    PastaTemporaria pasta;
    const QString pdf = pasta.arquivo(QStringLiteral("r.pdf"));
    // A document that was not transmitted is refused: no PDF is written, and the last message
    // explains why.
    EXPECT_FALSE(GravaRelatorioProtocoloPdf(d, QStringLiteral("OUTRO"), pdf, a.interacao));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(a.interacao.mensagens().last().startsWith(QStringLiteral("Arquivo não transmitido!")));
}

// ---------------------------------------------------------------------------
// The text view's number writer gives the general formatter's text.

TEST(VisualizadorMidia, FormatoNumeroSimplesIgualAoFormatoGeral)
{
    // Every one of these four patterns must parse as simple and must format exactly like
    // FormatFloat.
    const QStringList formatos{QStringLiteral("#,##0.00"), QStringLiteral("#,##0.0000"), QStringLiteral("#,##0.00%"),
                               QStringLiteral("#,##0")};
    // The values cover halfway cases, sums that binary cannot store exactly such as 0.1 + 0.2,
    // tiny and very large magnitudes, and negatives that round to zero.
    const QList<double> valores{0,        0.005,   -0.004,   2.675,     1.005,     10.999,     0.1 + 0.2,
                                999.995,  -999.995, 1234567.891, 0.00005, -0.00005,  99999.99995, 1e-7,
                                123456789012.345, -1.5, 0.5, 1e14 + 0.5, 33.333333333, 7};
    for (const QString &formato : formatos) {
        const FormatoNumeroSimples f = AnalisaFormatoSimples(formato);
        ASSERT_TRUE(f.simples) << formato.toStdString();
        for (double v : valores)
            EXPECT_EQ(FormataNumeroSimples(f, v), FormatFloat(formato, v)) << formato.toStdString() << " " << v;
    }
    // None of these patterns is simple: no grouping, an optional digit, a prefix, a trailing
    // point, or an empty pattern.
    for (const QString &outro : {QStringLiteral("0.00"), QStringLiteral("#,##0.#"), QStringLiteral("R$#,##0.00"),
                                 QStringLiteral("#,##0."), QString()})
        EXPECT_FALSE(AnalisaFormatoSimples(outro).simples) << outro.toStdString();
}

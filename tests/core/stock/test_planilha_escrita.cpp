/*
 * Checks GravaPlanilhaXlsx, which turns a ConteudoPlanilha of typed columns and rows of text into
 * an xlsx workbook. The result is read back two ways. openpyxl, through a Python script, shows raw
 * cell values, types, number formats and column widths. LeitorPlanilha shows the text the importer
 * would get. Other tests cover failure and cancellation through the progress callback, which must
 * leave an existing file untouched, the per-cell text limit, and the integer and decimal readers
 * LeInteiroPlanilha and LeDecimalPlanilha.
 */
#include "apoio_python.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "stock/planilha_escrita.h"
#include "stock/planilha_leitura.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Reads a workbook back with openpyxl: the sheet names, and for the first
// sheet every cell as [value, type, number format] plus the column widths.
const char *const ScriptLeitura = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
linhas = []
for row in ws.iter_rows():
    linhas.append([[None if c.value is None else str(c.value), type(c.value).__name__, c.number_format]
                   for c in row])
larguras = {k: v.width for k, v in ws.column_dimensions.items()}
print(json.dumps({'planilhas': wb.sheetnames, 'linhas': linhas, 'larguras': larguras}))
)PY";

// Runs the script on the workbook and parses its printed JSON. A non-zero exit is reported with
// the script's stderr. Output that is not a JSON object yields an empty object, so later checks
// fail rather than crash.
QJsonObject leComOpenpyxl(const QString &caminho)
{
    const ResultadoPython r = ExecutaPython(QString::fromUtf8(ScriptLeitura), {caminho});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    return QJsonDocument::fromJson(r.saida).object();
}

ConteudoPlanilha conteudoExemplo()
{
    ConteudoPlanilha c;
    // One column of each type, so every formatting path is used.
    c.colunas = {{"Descrição", TipoColunaPlanilha::Texto},
                 {"Quantidade", TipoColunaPlanilha::Inteiro},
                 {"Valor", TipoColunaPlanilha::Decimal},
                 {"Data", TipoColunaPlanilha::Data},
                 {"Transmissão", TipoColunaPlanilha::DataHora},
                 {"CNPJ", TipoColunaPlanilha::Outro}};
    // Rows mix good values in Brazilian notation (dot thousands, comma decimals, dd/mm/yyyy) with
    // edge cases. These are a datetime without seconds, an empty date, text that looks numeric, an
    // integer column holding letters, a date that does not exist, and a long digit run in the
    // Outro column.
    c.linhas = {
        {"Cerveja lata 350ml com descrição longa", "12", "1.234,56", "05/03/2024", "05/03/2024 10:20:30",
         "12345678000195"},
        {"Açúcar", "-1.500", "-0,125", "", "06/03/2024 08:00", "123"},
        {"0001", "abc", "10,5", "31/02/2024", "", ""},
    };
    return c;
}

} // namespace

class EscritaPlanilha : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without an interpreter nothing can be read back. FAIL here is a fatal failure, so
        // googletest skips the test body.
        if (InterpretePython().isEmpty())
            FAIL() << "python3 with openpyxl is needed to read the workbooks back";
    }
    // Gives each test its own folder, so the file list can be compared exactly.
    PastaTemporaria pasta;
};

TEST_F(EscritaPlanilha, TitulosValoresEFormatosLidosPeloOpenpyxl)
{
    const QString caminho = pasta.arquivo(QStringLiteral("consulta.xlsx"));
    const ResultadoGravacaoPlanilha gravada = GravaPlanilhaXlsx(caminho, conteudoExemplo());
    ASSERT_EQ(gravada.situacao, SituacaoGravacaoPlanilha::Gravada) << gravada.erro.toStdString();
    EXPECT_TRUE(gravada.erro.isEmpty());

    const QJsonObject lido = leComOpenpyxl(caminho);
    // With no nomePlanilha set, the sheet is named Consulta_1.
    EXPECT_EQ(lido.value("planilhas").toArray(), QJsonArray{"Consulta_1"});
    const QJsonArray linhas = lido.value("linhas").toArray();
    // One title row plus the three data rows.
    ASSERT_EQ(linhas.size(), 4);

    // Takes a 1-based row and column, as a spreadsheet shows them, and shows a null value as
    // <vazia>.
    const auto celula = [&](int linha, int coluna) {
        const QJsonArray c = linhas.at(linha - 1).toArray().at(coluna - 1).toArray();
        return QStringList{c.at(0).isNull() ? QStringLiteral("<vazia>") : c.at(0).toString(),
                           c.at(1).toString(), c.at(2).toString()};
    };
    // The exact format strings come from the writer's own constants, so only where they are
    // applied is checked here.
    const QString dec = FormatoCelulaDecimal;
    const QString inteiro = FormatoCelulaInteiro;
    struct Caso
    {
        int linha, coluna;
        QStringList esperado;  // value, Python type, number format
    };
    // Titles and Outro cells stay General strings, while Texto cells get the text format "@".
    const Caso casos[] = {
        {1, 1, {"Descrição", "str", "General"}},
        {1, 6, {"CNPJ", "str", "General"}},
        {2, 1, {"Cerveja lata 350ml com descrição longa", "str", "@"}},
        {2, 2, {"12", "int", inteiro}},
        {2, 3, {"1234.56", "float", dec}},
        {2, 4, {"2024-03-05 00:00:00", "datetime", "dd/mm/yyyy"}},
        {2, 5, {"2024-03-05 10:20:30", "datetime", "dd/mm/yyyy hh:mm:ss"}},
        // A long run of digits stays text, with every digit.
        {2, 6, {"12345678000195", "str", "General"}},
        {3, 2, {"-1500", "int", inteiro}},
        {3, 3, {"-0.125", "float", dec}},
        // An empty value leaves the cell empty and unformatted.
        {3, 4, {"<vazia>", "NoneType", "General"}},
        {3, 5, {"2024-03-06 08:00:00", "datetime", "dd/mm/yyyy hh:mm:ss"}},
        {3, 6, {"123", "str", "General"}},
        // Text that looks like a number stays text; values the column type
        // cannot read are kept as text.
        {4, 1, {"0001", "str", "@"}},
        {4, 2, {"abc", "str", "General"}},
        {4, 4, {"31/02/2024", "str", "General"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(celula(c.linha, c.coluna), c.esperado) << "linha " << c.linha << " coluna " << c.coluna;

    // Widths follow the longest text of each column.
    const QJsonObject larguras = lido.value("larguras").toObject();
    // openpyxl reports widths per column letter. Column A holds the 38-character description, so
    // its width must reach that but not go far past it.
    const double descricao = larguras.value("A").toDouble();
    const double quantidade = larguras.value("B").toDouble();
    EXPECT_GE(descricao, 38);
    EXPECT_LE(descricao, 45);
    EXPECT_GE(quantidade, 10);  // the title "Quantidade"
    EXPECT_LT(quantidade, descricao);
    // Column E must fit the 19 characters of a formatted datetime.
    EXPECT_GE(larguras.value("E").toDouble(), 19);  // "dd/mm/yyyy hh:mm:ss"
}

TEST_F(EscritaPlanilha, LidaDeVoltaComoOImportadorVe)
{
    const QString caminho = pasta.arquivo(QStringLiteral("volta.xlsx"));
    ASSERT_EQ(GravaPlanilhaXlsx(caminho, conteudoExemplo()).situacao, SituacaoGravacaoPlanilha::Gravada);
    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(caminho)) << leitor.erro().toStdString();
    EXPECT_EQ(leitor.nomesPlanilhas(), QStringList{"Consulta_1"});
    // Sheets are numbered from 1.
    const auto g = leitor.lePlanilha(1);
    ASSERT_TRUE(g) << leitor.erro().toStdString();
    // Numbers come back in comma-decimal form without thousands dots, and the datetime gains its
    // seconds. Values that were kept as text come back unchanged.
    const QList<QStringList> esperado = {
        {"Descrição", "Quantidade", "Valor", "Data", "Transmissão", "CNPJ"},
        {"Cerveja lata 350ml com descrição longa", "12", "1234,56", "05/03/2024", "05/03/2024 10:20:30",
         "12345678000195"},
        {"Açúcar", "-1500", "-0,125", "", "06/03/2024 08:00:00", "123"},
        {"0001", "abc", "10,5", "31/02/2024", "", ""},
    };
    EXPECT_EQ(g->celulas, esperado);
}

TEST_F(EscritaPlanilha, FalhaOuCancelamentoNaoTocamNoArquivo)
{
    // Old bytes that every failed or cancelled export must leave in place.
    const QByteArray anterior("planilha anterior");
    const QString caminho = pasta.escreve(QStringLiteral("consulta.xlsx"), anterior);

    ConteudoPlanilha invalido = conteudoExemplo();
    // Square brackets make the sheet name invalid. The error starts with the target path and
    // quotes the name.
    invalido.nomePlanilha = QStringLiteral("Consulta[1]");
    ResultadoGravacaoPlanilha r = GravaPlanilhaXlsx(caminho, invalido);
    EXPECT_EQ(r.situacao, SituacaoGravacaoPlanilha::Falhou);
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("Não foi possível gravar a planilha ") + caminho
                                  + QStringLiteral(": nome de planilha inválido \"Consulta[1]\"")))
        << r.erro.toStdString();
    EXPECT_EQ(pasta.le(caminho), anterior);

    qint64 chamadas = 0;
    // total is the 3 data rows and feitas rises by one on each call. Returning false on the second
    // call cancels the export.
    const auto cancelaNaSegunda = [&](qint64 feitas, qint64 total) {
        ++chamadas;
        EXPECT_EQ(total, 3);
        EXPECT_EQ(feitas, chamadas);
        return feitas < 2;
    };
    r = GravaPlanilhaXlsx(caminho, conteudoExemplo(), cancelaNaSegunda);
    EXPECT_EQ(r.situacao, SituacaoGravacaoPlanilha::Cancelada);
    EXPECT_TRUE(r.erro.isEmpty());
    // No further call follows the one that returned false.
    EXPECT_EQ(chamadas, 2);
    EXPECT_EQ(pasta.le(caminho), anterior);

    // A target inside folders that do not exist fails with its own message, and none of the
    // folders is created.
    const QString semPasta = pasta.arquivo(QStringLiteral("nao/existe/consulta.xlsx"));
    r = GravaPlanilhaXlsx(semPasta, conteudoExemplo());
    EXPECT_EQ(r.situacao, SituacaoGravacaoPlanilha::Falhou);
    EXPECT_EQ(r.erro, QStringLiteral("Não foi possível gravar a planilha ") + semPasta
                        + QStringLiteral(": pasta inexistente"));
    EXPECT_FALSE(QFile::exists(semPasta));

    // A successful export replaces the old file, and leaves nothing else behind.
    r = GravaPlanilhaXlsx(caminho, conteudoExemplo());
    EXPECT_EQ(r.situacao, SituacaoGravacaoPlanilha::Gravada);
    EXPECT_TRUE(r.erro.isEmpty());
    // The old text is gone and the file now begins the way a written workbook does.
    EXPECT_TRUE(pasta.le(caminho).startsWith("PK\x03\x04"));
    // Only the target remains in the folder, with no other file left beside it.
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::Files), QStringList{"consulta.xlsx"});
}

TEST_F(EscritaPlanilha, TextoAlemDoLimiteDaCelulaECortado)
{
    ConteudoPlanilha c;
    c.colunas = {{"Observação", TipoColunaPlanilha::Texto}};
    // 40000 characters, above the 32767 a cell can hold.
    c.linhas = {{QString(40000, u'á')}};
    const QString caminho = pasta.arquivo(QStringLiteral("longo.xlsx"));
    const ResultadoGravacaoPlanilha gravada = GravaPlanilhaXlsx(caminho, c);
    ASSERT_EQ(gravada.situacao, SituacaoGravacaoPlanilha::Gravada) << gravada.erro.toStdString();
    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(caminho));
    const auto g = leitor.lePlanilha(1);
    ASSERT_TRUE(g) << leitor.erro().toStdString();
    // Row 2 because row 1 holds the title; the text is cut to exactly 32767 characters.
    EXPECT_EQ(g->texto(2, 1), QString(32767, u'á'));
}

TEST(ValoresPlanilha, LeituraDeNumerosEscritos)
{
    struct Caso
    {
        QString texto;
        bool inteiroOk;
        bool decimalOk;
        double valor;
    };
    // Both readers accept a sign, surrounding spaces, and dots grouping thousands in threes. Only
    // the decimal reader accepts a comma or an exponent. An exponent that overflows a double, or
    // any trailing text, is refused by both.
    const Caso casos[] = {
        {"12", true, true, 12},
        {" -1.500 ", true, true, -1500},
        {"+7", true, true, 7},
        {"1.234.567", true, true, 1234567},
        {"1234,56", false, true, 1234.56},
        {"1.234,56", false, true, 1234.56},
        {"-0,125", false, true, -0.125},
        {",5", false, true, 0.5},
        {"1,5E-7", false, true, 1.5e-7},
        {"1E20", false, true, 1e20},
        {"1.5", false, false, 0},      // a dot is a thousands separator only in groups of three
        {"12.34", false, false, 0},
        {"1,234,5", false, false, 0},
        {"12,", false, false, 0},
        {"", false, false, 0},
        {"-", false, false, 0},
        {"12 kg", false, false, 0},
        {"1E999", false, false, 0},
    };
    for (const Caso &c : casos) {
        // Preset to -99 and compared only on success, so a success that leaves v unwritten still
        // fails the check.
        double v = -99;
        EXPECT_EQ(LeInteiroPlanilha(c.texto, &v), c.inteiroOk) << c.texto.toStdString();
        if (c.inteiroOk) {
            EXPECT_EQ(v, c.valor) << c.texto.toStdString();
        }
        v = -99;
        EXPECT_EQ(LeDecimalPlanilha(c.texto, &v), c.decimalOk) << c.texto.toStdString();
        if (c.decimalOk) {
            EXPECT_DOUBLE_EQ(v, c.valor) << c.texto.toStdString();
        }
    }
}

/*
 * Tests LeitorPlanilha, which opens .xlsx and .xls workbooks and turns a chosen worksheet into a
 * rectangular grid of texts, and the free function RetornaNomesPlanilhas. Test workbooks come from
 * three places: an openpyxl script, a hand-written zip package script whose first argument picks a
 * normal or hostile variant, and stored files under the test data folder. Every case follows the
 * same order: abre first, then lePlanilha with a 1-based sheet number, and on any refusal the
 * message is read from erro(). Reading limits are set once through the LimitesLeituraPlanilha
 * given to the constructor.
 */
#include "apoio_python.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "stock/planilha_leitura.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// A workbook with three worksheets and a chart sheet, written by openpyxl.
const char *const ScriptOpenpyxl = R"PY(
import datetime, sys, openpyxl
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Itens'
ws.append(['CD_SPED', 'CD_EAN13', 'DS_PRODMERC', 'QT_PRODMERC', 'VR_ICMS', 'DT_ENTRADA', 'PC_ALIQ'])
ws.append(['001', 7891234567890, 'Cerveja lata', 12, 10.5, datetime.date(2024, 3, 5), 0.25])
ws.append(['002', None, 'Açúcar "cristal" & cia', 1234.5, 0.1 + 0.2,
           datetime.datetime(2024, 3, 5, 10, 20, 30), 1])
ws.append(['003', '', '  espaços  ', -7, 1e20, datetime.time(12, 0), True])
ws['E2'].number_format = '#,##0.00'
ws['F2'].number_format = 'dd/mm/yy'
ws['F4'].number_format = 'hh:mm'
ws['G2'].number_format = '0%'
ws['J9'].number_format = '0.00'   # formatted, but without a value
resumo = wb.create_sheet('Resumo Geral')
resumo['A1'] = 'Total'
resumo['C3'] = 'fim'
wb.create_sheet('Vazia')
grafico = wb.create_chartsheet('Grafico')
chart = BarChart()
chart.add_data(Reference(ws, min_col=4, min_row=1, max_row=4), titles_from_data=True)
grafico.add_chart(chart)
wb.save(sys.argv[1])
)PY";

// Hand-made packages for the constructs openpyxl does not write, and hostile
// variants of them. argv: mode, target path.
const char *const ScriptPacote = R"PY(
import sys, zipfile
modo, destino = sys.argv[1], sys.argv[2]
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
CAB = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
tipos = CAB + ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/></Types>')
raiz = CAB + ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="' + REL + 'officeDocument" Target="xl/workbook.xml"/></Relationships>')
pr = '<workbookPr date1904="1"/>' if modo == 'data1904' else ''
livro = CAB + '<workbook ' + NS + '>' + pr + '<sheets><sheet name="Dados" sheetId="1" r:id="rId1"/></sheets></workbook>'
if modo == 'doctype_livro':
    livro = CAB + '<!DOCTYPE workbook [<!ENTITY nome "X">]><workbook ' + NS + '><sheets><sheet name="&nome;" sheetId="1" r:id="rId1"/></sheets></workbook>'
rels = CAB + ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="' + REL + 'worksheet" Target="/xl/worksheets/sheet1.xml"/>'
    '<Relationship Id="rId2" Type="' + REL + 'sharedStrings" Target="sharedStrings.xml"/>'
    '<Relationship Id="rId3" Type="' + REL + 'styles" Target="styles.xml"/></Relationships>')
estilos = CAB + ('<styleSheet ' + NS + '><numFmts count="2"><numFmt numFmtId="164" formatCode="hh:mm"/>'
    '<numFmt numFmtId="165" formatCode="[$-416]d/m/yyyy;@"/></numFmts>'
    '<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>'
    '<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="22"/><xf numFmtId="4"/></cellXfs>'
    '</styleSheet>')
si = ['<si><t>Texto simples</t></si>',
      '<si><r><t xml:space="preserve">Rico </t></r><r><rPr><b/></rPr><t>negrito</t></r></si>',
      '<si><t>Leitura</t><rPh sb="0" eb="1"><t>FONETICA</t></rPh></si>',
      '<si><t>linha1_x000D_\nlinha2 _x005F_x0041_</t></si>']
if modo == 'muitos_textos':
    si = si + ['<si><t>t%d</t></si>' % i for i in range(100)]
textos = CAB + '<sst ' + NS + '>' + ''.join(si) + '</sst>'
linhas = ('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
    '<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>'
    '<row r="2"><c t="inlineStr"><is><t xml:space="preserve"> em linha </t></is></c>'
    '<c t="inlineStr"><is><r><t>ri</t></r><r><t>co</t></r></is></c>'
    '<c t="b"><v>1</v></c><c t="e"><v>#DIV/0!</v></c><c t="str"><f>A1</f><v>formula</v></c></row>'
    '<row r="4"><c r="A4" s="1"><v>0.5</v></c><c r="B4" s="2"><v>45356</v></c>'
    '<c r="C4" s="3"><v>45356.75</v></c><c r="D4" s="4"><v>1234.5</v></c>'
    '<c r="E4" t="d"><v>2024-03-05T10:20:30</v></c><c r="F4" s="1"/></row>')
if modo == 'texto_inexistente':
    linhas = '<row r="1"><c r="A1" t="s"><v>99</v></c></row>'
elif modo == 'referencia_invalida':
    linhas = '<row r="1"><c r="A0"><v>1</v></c></row>'
elif modo == 'area':
    linhas = '<row r="1"><c r="A1"><v>1</v></c></row><row r="1048576"><c r="XFD1048576"><v>2</v></c></row>'
elif modo == 'linhas':
    linhas = ''.join('<row r="%d"><c r="A%d"><v>%d</v></c></row>' % (i, i, i) for i in range(1, 21))
elif modo == 'profundo':
    linhas = '<row r="1"><c r="A1"><v>1</v></c></row>' + '<x>' * 5000 + '</x>' * 5000
elif modo == 'bomba':
    linhas = '<row r="1"><c r="A1"><v>1</v></c></row>' + ' ' * (3 << 20)
folha = CAB + '<worksheet ' + NS + '><dimension ref="A1:E4"/><sheetData>' + linhas + '</sheetData></worksheet>'
if modo == 'doctype':
    folha = (CAB + '<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>'
        '<worksheet ' + NS + '><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&b;</t></is></c></row></sheetData></worksheet>')
with zipfile.ZipFile(destino, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', tipos)
    z.writestr('_rels/.rels', raiz)
    z.writestr('xl/workbook.xml', livro)
    z.writestr('xl/_rels/workbook.xml.rels', rels)
    z.writestr('xl/styles.xml', estilos)
    z.writestr('xl/sharedStrings.xml', textos)
    z.writestr('xl/worksheets/sheet1.xml', folha)
if modo == 'corrompido':
    # Damage the compressed cells of the worksheet, keeping every size.
    with zipfile.ZipFile(destino) as z:
        info = z.getinfo('xl/worksheets/sheet1.xml')
    dados = bytearray(open(destino, 'rb').read())
    inicio = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    for i in range(inicio + 10, inicio + info.compress_size - 2):
        dados[i] ^= 0x5A
    open(destino, 'wb').write(bytes(dados))
)PY";

QString criaPacote(const PastaTemporaria &pasta, const QString &modo)
{
    const QString caminho = pasta.arquivo(modo + QStringLiteral(".xlsx"));
    const ResultadoPython r = ExecutaPython(QString::fromUtf8(ScriptPacote), {modo, caminho});
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void; if the script fails, the failure is still recorded and the path is returned, and the
    // caller's abre then fails on the missing file.
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    return caminho;
}

// Hands back the grid's rows, each a list of column texts, so a whole sheet can be compared with
// one EXPECT_EQ against a literal table.
QList<QStringList> linhasDe(const GradePlanilha &g)
{
    return g.celulas;
}

} // namespace

class LeituraPlanilha : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // gtest skips the test body after a fatal failure in SetUp, so without an interpreter each
        // fixture test stops here with this message. That includes the .xls tests, which only need
        // the temporary folder.
        if (InterpretePython().isEmpty())
            FAIL() << "python3 with openpyxl is needed to build the test workbooks";
    }
    // Each test gets a new fixture instance, so every test writes into its own temporary folder.
    PastaTemporaria pasta;
};

TEST_F(LeituraPlanilha, PastaDeTrabalhoEscritaPeloOpenpyxl)
{
    const QString caminho = pasta.arquivo(QStringLiteral("estoque.xlsx"));
    const ResultadoPython r = ExecutaPython(QString::fromUtf8(ScriptOpenpyxl), {caminho});
    // The script saves to argv[1], so a nonzero exit code means there is no workbook to read, and
    // stderr explains why.
    ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();

    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(caminho)) << leitor.erro().toStdString();
    // The chart sheet ("Grafico") is left out while the other sheets keep their workbook order,
    // and the empty sheet "Vazia" is still listed.
    EXPECT_EQ(leitor.formato(), FormatoPlanilha::Xlsx);
    // The chart sheet is not a worksheet.
    EXPECT_EQ(leitor.nomesPlanilhas(), (QStringList{"Itens", "Resumo Geral", "Vazia"}));

    // The result is tested as a truth value and then dereferenced, so a refused sheet gives an
    // empty result and sets erro().
    const auto itens = leitor.lePlanilha(1);
    ASSERT_TRUE(itens) << leitor.erro().toStdString();
    // Stored values, not their display: "#,##0.00" and "0%" do not change the
    // text; date and time formats do. The formatted J9 without a value is
    // outside the used range. (A formula without a stored result is refused:
    // FormulaSemResultadoGravadoNomeiaACelula.)
    const QList<QStringList> esperado = {
        {"CD_SPED", "CD_EAN13", "DS_PRODMERC", "QT_PRODMERC", "VR_ICMS", "DT_ENTRADA", "PC_ALIQ"},
        {"001", "7891234567890", "Cerveja lata", "12", "10,5", "05/03/2024", "0,25"},
        {"002", "", "Açúcar \"cristal\" & cia", "1234,5", "0,3", "05/03/2024 10:20:30", "1"},
        {"003", "", "  espaços  ", "-7", "1E20", "12:00:00", "VERDADEIRO"},
    };
    // The grid spans only cells that hold values, 4 rows by columns A to G. J9 carries a number
    // format but no value, and counting it would have made the grid 9 rows by 10 columns.
    EXPECT_EQ(itens->linhas, 4);
    EXPECT_EQ(itens->colunas, 7);
    EXPECT_EQ(linhasDe(*itens), esperado);
    // texto takes a 1-based row and then column: row 2, column 3 is C2.
    EXPECT_EQ(itens->texto(2, 3), QStringLiteral("Cerveja lata"));
    // (9, 10) is J9, which lies outside the 4 by 7 grid; it gives an empty string and the call
    // does not fail.
    EXPECT_EQ(itens->texto(9, 10), QString());

    const auto resumo = leitor.lePlanilha(2);
    ASSERT_TRUE(resumo) << leitor.erro().toStdString();
    // Only A1 and C3 hold values, so the grid is padded out to 3 by 3 with empty texts.
    EXPECT_EQ(linhasDe(*resumo),
              (QList<QStringList>{{"Total", "", ""}, {"", "", ""}, {"", "", "fim"}}));

    const auto vazia = leitor.lePlanilha(3);
    ASSERT_TRUE(vazia) << leitor.erro().toStdString();
    EXPECT_EQ(vazia->linhas, 0);
    // A sheet with no cells is read successfully as a 0 by 0 grid rather than refused.
    EXPECT_EQ(vazia->colunas, 0);

    // Sheet numbers start at 1, so 0 and one past the last sheet are both refused. The message
    // names the file without its folder.
    for (const int numero : {0, 4}) {
        EXPECT_FALSE(leitor.lePlanilha(numero));
        EXPECT_EQ(leitor.erro(), QStringLiteral("A planilha ") + QString::number(numero)
                                     + QStringLiteral(" não existe no arquivo estoque.xlsx."));
    }

    // RetornaNomesPlanilhas opens the file by itself and returns either the sheet names or the
    // reader's error, never needing a LeitorPlanilha from the caller.
    ResultadoNomesPlanilhas nomes = RetornaNomesPlanilhas(caminho);
    EXPECT_EQ(nomes.nomes, (QStringList{"Itens", "Resumo Geral", "Vazia"}));
    EXPECT_TRUE(nomes.erro.isEmpty());
    // A file that is no workbook: no names, the reader's reason.
    nomes = RetornaNomesPlanilhas(pasta.escreve(QStringLiteral("texto.xlsx"), "não é uma planilha"));
    EXPECT_TRUE(nomes.nomes.isEmpty());
    EXPECT_FALSE(nomes.erro.isEmpty());
}

TEST_F(LeituraPlanilha, TextosEmLinhaRicosFormatosEDatas)
{
    LeitorPlanilha leitor;
    // The "normal" package has shared and inline strings, styles with custom number formats, and a
    // row 3 missing from the XML.
    ASSERT_TRUE(leitor.abre(criaPacote(pasta, QStringLiteral("normal")))) << leitor.erro().toStdString();
    EXPECT_EQ(leitor.nomesPlanilhas(), QStringList{"Dados"});
    const auto g = leitor.lePlanilha(1);
    ASSERT_TRUE(g) << leitor.erro().toStdString();
    // Rich runs are joined, phonetic runs left out, "_xHHHH_" decoded; cells
    // without a reference follow the one before; a time-only format gives the
    // time, the built-in date-time format 22 both parts.
    const QList<QStringList> esperado = {
        {"Texto simples", "Rico negrito", "Leitura", "linha1\r\nlinha2 _x0041_", ""},
        {" em linha ", "rico", "VERDADEIRO", "#DIV/0!", "formula"},
        {"", "", "", "", ""},
        {"12:00:00", "05/03/2024", "05/03/2024 18:00:00", "1234,5", "05/03/2024 10:20:30"},
    };
    // Row 3 is absent from the XML but appears as a row of empty texts because row 4 follows. The
    // width is 5 because row 2 has five unreferenced cells (A to E), while F4 has a style and no
    // value and so adds no column. "_x000D_" becomes a carriage return, and "_x005F_" escapes the
    // underscore so "_x0041_" stays as written. 45356.75 under format 22 gives 18:00:00, since
    // 0.75 of a day is 18 hours.
    EXPECT_EQ(linhasDe(*g), esperado);

    // The same reader opens a second file, and its next read reflects the new workbook.
    ASSERT_TRUE(leitor.abre(criaPacote(pasta, QStringLiteral("data1904"))));
    const auto g1904 = leitor.lePlanilha(1);
    ASSERT_TRUE(g1904) << leitor.erro().toStdString();
    // B4 holds serial 45356 under a date format. With date1904 set it reads four years and a day
    // later than in the normal package, 06/03/2028 instead of 05/03/2024.
    EXPECT_EQ(g1904->texto(4, 2), QStringLiteral("06/03/2028"));
}

TEST_F(LeituraPlanilha, PastaDeTrabalhoXls)
{
    // A stored .xls file with the same three sheet names as the openpyxl workbook.
    const QString caminho = dadoDeTeste(QStringLiteral("planilhas/estoque.xls"));
    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(caminho)) << leitor.erro().toStdString();
    EXPECT_EQ(leitor.formato(), FormatoPlanilha::Xls);
    EXPECT_EQ(leitor.nomesPlanilhas(), (QStringList{"Itens", "Resumo Geral", "Vazia"}));

    const auto itens = leitor.lePlanilha(1);
    ASSERT_TRUE(itens) << leitor.erro().toStdString();
    const QList<QStringList> esperado = {
        {"CD_SPED", "CD_NCM", "DS_PRODMERC", "QT_PRODMERC", "VR_ICMS", "DT_ENTRADA"},
        {"001", "22030000", "Cerveja lata 350ml", "12", "10,5", "05/03/2024"},
        {"002", "85171231", "Açúcar cristal", "1234,5", "0,3", "05/03/2024 10:20:30"},
        {"003", "", "Descrição com\nquebra", "7", "-2,25", ""},
    };
    // The line break inside a .xls text cell comes through as "\n", and the empty F4 cell gives an
    // empty text.
    EXPECT_EQ(linhasDe(*itens), esperado);

    const auto resumo = leitor.lePlanilha(2);
    ASSERT_TRUE(resumo) << leitor.erro().toStdString();
    EXPECT_EQ(linhasDe(*resumo),
              (QList<QStringList>{{"Total", "", ""}, {"", "", ""}, {"", "", "fim"}}));
    const auto vazia = leitor.lePlanilha(3);
    ASSERT_TRUE(vazia) << leitor.erro().toStdString();
    EXPECT_EQ(vazia->linhas, 0);

    // The format is told by content: the same workbook named .xlsx still reads.
    const QString trocado = pasta.escreve(QStringLiteral("renomeada.xlsx"), pasta.le(caminho));
    // The .xls bytes are copied under an .xlsx name: opening succeeds and formato() still reports
    // Xls, so the file name does not decide which reader is used.
    ASSERT_TRUE(leitor.abre(trocado)) << leitor.erro().toStdString();
    EXPECT_EQ(leitor.formato(), FormatoPlanilha::Xls);
}

TEST_F(LeituraPlanilha, FormulasDaoOResultadoGravado)
{
    // Saved by LibreOffice Calc as Excel 97-2003 and as Office Open XML: each
    // formula cell gives the result the spreadsheet program shows (text,
    // number, date under a date format, truth value, error, empty text).
    const QList<QStringList> esperado = {
        {"CD_SPED", "CD_NCM", "DS_PRODMERC", "QT_PRODMERC", "VR_ICMS", "DT_ENTRADA", "FL_OK", "DS_VAZIO"},
        {"001", "22030000", "Cerveja", "12", "10,5", "05/03/2024", "x", ""},
        {"0012", "22030000", "Cerveja lata 350ml", "24,5", "2,625", "06/03/2024", "VERDADEIRO", ""},
        {"003", "85171231", "Açúcar", "#DIV/0!", "1,71", "", "", ""},
    };
    // Both saved formats must give the same table. A new reader is used for each file, and
    // SCOPED_TRACE names the file in any failure.
    for (const char *arquivo : {"planilhas/formulas.xls", "planilhas/formulas.xlsx"}) {
        SCOPED_TRACE(arquivo);
        LeitorPlanilha leitor;
        ASSERT_TRUE(leitor.abre(dadoDeTeste(QString::fromLatin1(arquivo)))) << leitor.erro().toStdString();
        const auto g = leitor.lePlanilha(1);
        ASSERT_TRUE(g) << leitor.erro().toStdString();
        EXPECT_EQ(linhasDe(*g), esperado);
    }
}

TEST_F(LeituraPlanilha, FormulaSemResultadoGravadoNomeiaACelula)
{
    // Saved by a library that writes formulas without calculating them: no
    // value to import, and the message says which cell and why.
    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(dadoDeTeste(QStringLiteral("planilhas/formulas_sem_resultado.xlsx"))))
        << leitor.erro().toStdString();
    EXPECT_FALSE(leitor.lePlanilha(1));
    // The message names the cell (A3) and the sheet (Itens) and tells the user how to recalculate,
    // because there is no stored value to fall back on.
    EXPECT_EQ(leitor.erro(),
              QStringLiteral("O arquivo formulas_sem_resultado.xlsx: a célula A3 da planilha Itens tem uma fórmula "
                             "sem resultado gravado (o programa que gravou o arquivo não calculou as fórmulas). Abra "
                             "o arquivo num programa de planilhas e salve-o novamente."));
}

TEST_F(LeituraPlanilha, ArquivosQueNaoSaoPlanilhas)
{
    QByteArray aleatorio(4096, Qt::Uninitialized);
    // A fixed seed makes the 4096 bytes the same on every run, so a failure can be reproduced.
    QRandomGenerator gerador(20240305);
    for (char &c : aleatorio)
        c = char(gerador.bounded(256));
    aleatorio[0] = 'x';  // never a signature by chance
    // The stored workbook's bytes, cut in half below to make a truncated .xls.
    const QByteArray xls = pasta.le(dadoDeTeste(QStringLiteral("planilhas/estoque.xls")));

    struct Caso
    {
        QString nome;
        QByteArray conteudo;
        QString erro;
    };
    // "not a workbook" covers content with no known signature, whatever the extension: random
    // bytes, an empty file and semicolon text named .xls.
    const QString naoPlanilha = QStringLiteral(" não é uma planilha do Excel (.xls ou .xlsx).");
    const QString danificado = QStringLiteral(" está danificado ou não é uma planilha válida (");
    const Caso casos[] = {
        {"aleatorio.xlsx", aleatorio, "O arquivo aleatorio.xlsx" + naoPlanilha},
        {"aleatorio.xls", aleatorio, "O arquivo aleatorio.xls" + naoPlanilha},
        {"vazio.xlsx", QByteArray(), "O arquivo vazio.xlsx" + naoPlanilha},
        {"texto.xls", "CD_SPED;CD_NCM\r\n001;22030000\r\n", "O arquivo texto.xls" + naoPlanilha},
        {"zip_falso.xlsx", "PK\x03\x04" + aleatorio, "O arquivo zip_falso.xlsx" + danificado},
        {"composto_falso.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + aleatorio,
         "O arquivo composto_falso.xls" + danificado},
        {"xls_truncado.xls", xls.left(xls.size() / 2), "O arquivo xls_truncado.xls" + danificado},
    };
    for (const Caso &c : casos) {
        LeitorPlanilha leitor;
        EXPECT_FALSE(leitor.abre(pasta.escreve(c.nome, c.conteudo))) << c.nome.toStdString();
        EXPECT_TRUE(leitor.erro().startsWith(c.erro)) << leitor.erro().toStdString();
        // After a failed abre the reader reports itself as not open, and lePlanilha refuses
        // instead of reading anything.
        EXPECT_FALSE(leitor.aberta());
        EXPECT_FALSE(leitor.lePlanilha(1));
    }

    LeitorPlanilha leitor;
    // A missing file gets its own message, which carries the full path rather than only the file
    // name.
    EXPECT_FALSE(leitor.abre(pasta.arquivo(QStringLiteral("nao_existe.xlsx"))));
    EXPECT_EQ(leitor.erro(), QStringLiteral("Arquivo não encontrado: ")
                                 + pasta.arquivo(QStringLiteral("nao_existe.xlsx")));
}

TEST_F(LeituraPlanilha, PacotesDanificadosOuHostis)
{
    const QString danificado = QStringLiteral(" está danificado ou não é uma planilha válida (");
    const QString limite = QStringLiteral(" excede o limite de leitura de planilhas: ");
    // These limits are lowered so small generated packages can reach them. "bomba" adds 3 MiB of
    // spaces, over 1 << 20 = 1.048.576 bytes. "muitos_textos" has 4 + 100 = 104 shared strings,
    // over 50. "linhas" has 20 rows, over 10. Cases with {} keep the default limits.
    LimitesLeituraPlanilha pequenos;
    pequenos.bytesDescompactados = 1 << 20;
    pequenos.textosCompartilhados = 50;
    pequenos.linhas = 10;

    struct Caso
    {
        QString modo;
        bool abre;  // false: refused on opening; true: refused when reading the sheet
        QString erro;
        LimitesLeituraPlanilha limites;
    };
    // Only "doctype_livro" fails at opening, because workbook.xml is parsed by abre. The other
    // cases damage the sheet, shared strings or a reference, which are only read by lePlanilha.
    // "corrompido" keeps every zip size intact, so the package opens and only inflating the sheet
    // fails. In "area", A1 and XFD1048576 span 1.048.576 by 16.384 cells under the default limits.
    const Caso casos[] = {
        {"doctype", true, danificado + "xl/worksheets/sheet1.xml: declaração DOCTYPE não permitida).", {}},
        {"doctype_livro", false, danificado + "xl/workbook.xml: declaração DOCTYPE não permitida).", {}},
        {"profundo", true, danificado + "xl/worksheets/sheet1.xml: elementos XML aninhados além de 64 níveis).", {}},
        {"texto_inexistente", true, danificado + "texto compartilhado inexistente: 99).", {}},
        {"referencia_invalida", true, danificado + "referência de célula inválida: A0).", {}},
        {"corrompido", true, danificado + "parte xl/worksheets/sheet1.xml corrompida).", {}},
        // A sheet that unpacks to far more than its packed size.
        {"bomba", true, limite + "mais de 1.048.576 bytes descompactados.", pequenos},
        {"muitos_textos", true, limite + "mais de 50 textos compartilhados.", pequenos},
        {"linhas", true, limite + "mais de 10 linhas.", pequenos},
        // Two cells far apart: the rectangle between them is refused before it is built.
        {"area", true, limite + "área usada de 1.048.576 linhas por 16.384 colunas passa de 5.000.000 células.", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modo.toStdString());
        const QString caminho = criaPacote(pasta, c.modo);
        // Default-constructed limits for the {} cases, the small ones where a case supplies them.
        LeitorPlanilha leitor(c.limites);
        const QString prefixo = QStringLiteral("O arquivo ") + c.modo + QStringLiteral(".xlsx");
        if (!c.abre) {
            EXPECT_FALSE(leitor.abre(caminho));
            EXPECT_EQ(leitor.erro(), QString(prefixo + c.erro));
            continue;
        }
        ASSERT_TRUE(leitor.abre(caminho)) << leitor.erro().toStdString();
        // The sheet list still reads, since these packages keep workbook.xml intact.
        EXPECT_EQ(leitor.nomesPlanilhas(), QStringList{"Dados"});
        EXPECT_FALSE(leitor.lePlanilha(1));
        EXPECT_EQ(leitor.erro(), QString(prefixo + c.erro));
    }

    // A package cut short has no central directory.
    const QByteArray inteiro = pasta.le(criaPacote(pasta, QStringLiteral("normal")));
    LeitorPlanilha leitor;
    // Keeping the first half of a valid package cuts off the zip central directory at the end, so
    // it is refused at abre.
    EXPECT_FALSE(leitor.abre(pasta.escreve(QStringLiteral("truncado.xlsx"), inteiro.left(inteiro.size() / 2))));
    EXPECT_EQ(leitor.erro(), QStringLiteral("O arquivo truncado.xlsx") + danificado
                                 + QStringLiteral("pacote zip ilegível ou incompleto)."));

    // The file size limit is checked before anything is read.
    LimitesLeituraPlanilha minusculo;
    // Any generated package is larger than 100 bytes, so opening fails on size alone.
    minusculo.bytesArquivo = 100;
    LeitorPlanilha restrito(minusculo);
    EXPECT_FALSE(restrito.abre(criaPacote(pasta, QStringLiteral("normal"))));
    EXPECT_EQ(restrito.erro(), QStringLiteral("O arquivo normal.xlsx") + limite
                                   + QStringLiteral("arquivo com mais de 100 bytes."));
}

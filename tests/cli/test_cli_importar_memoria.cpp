// quorvel-cli importar on office-made workbooks that repeat one shared text
// in many rows, run as a real process under a 1 GiB address-space limit:
// each cell is cut to its field's size before it is copied, and a sheet too
// large for an import is refused before anything changes.

#include "gtest_qt.h"
#include "pasta_dados_cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using quorvel::teste::PastaTemporaria;

namespace {

using Saida = quorvel::teste::ExecucaoCli;

// 1 GiB of address space (not in an AddressSanitizer build, which reserves
// far more).
#if defined(__SANITIZE_ADDRESS__)
const char *const Limite = "true";
#else
const char *const Limite = "ulimit -v 1048576";
#endif

// Both the import and the `itens` listing that checks it go through here, so they run under the
// same address-space limit, with `--dir` placed ahead of the subcommand's arguments.
Saida cliLimitado(const QString &dir, const QStringList &argumentos)
{
    return quorvel::teste::executaCliLimitado(Limite, QStringList{QStringLiteral("--dir"), dir} + argumentos);
}

const QStringList Colunas{"CD_SPED",    "CD_NCM",      "CD_EAN13",        "DS_PRODMERC",    "TP_UNIDADE",
                          "QT_PROD_FGP", "VR_ICMS_FGP_OPC", "VR_ICMS_FGP_STR", "VR_FEM_FGP_REST"};

// A workbook of `linhas` items of company 3 (purpose 42) whose column
// `coluna` holds `prefixo` and `repeticoes` times `texto` in every row. As
// office software writes it, that text is kept once among the shared texts
// and every row refers to it.
QString planilha(const PastaTemporaria &pasta, const QString &nome, int linhas, const QString &coluna,
                 const QString &texto, int repeticoes = 1, const QString &prefixo = QString())
{
    // The script stores each distinct text once in the shared strings, in first-seen order:
    // headers, then the data row, skipping None, so CD_EAN13 gets no cell. The data row's cells
    // are built once for row 0. Its `0" t=` is then turned into a `%d` placeholder that each row
    // fills with its number. The sheet grows with the row count while the long text stays single:
    // 20,000 rows of 32,000 characters keep those 32,000 characters once.
    static const char *script = R"(
import sys, zipfile
from xml.sax.saxutils import escape
saida, linhas, coluna, texto, vezes = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5])
prefixo = sys.argv[6]
colunas = ['CD_SPED','CD_NCM','CD_EAN13','DS_PRODMERC','TP_UNIDADE','QT_PROD_FGP','VR_ICMS_FGP_OPC',
           'VR_ICMS_FGP_STR','VR_FEM_FGP_REST']
linha = ['P1','22030000',None,'CERVEJA LATA','UN','10','1,5','2,25','0']
linha[colunas.index(coluna)] = prefixo + texto * vezes
textos = []
for t in colunas + linha:
    if t is not None and t not in textos:
        textos.append(t)
def celulas(valores, r):
    return ''.join('<c r="%s%d" t="s"><v>%d</v></c>' % (chr(65 + i), r, textos.index(v))
                   for i, v in enumerate(valores) if v is not None)
dados = celulas(linha, 0).replace('0" t=', '%d" t=')
partes = ['<row r="1">' + celulas(colunas, 1) + '</row>']
for r in range(2, linhas + 2):
    partes.append('<row r="%d">' % r + dados.replace('%d', str(r)) + '</row>')
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
with zipfile.ZipFile(saida, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/></Types>')
    z.writestr('_rels/.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel)
    z.writestr('xl/workbook.xml', '<workbook %s xmlns:r="%s"><sheets><sheet name="Itens" sheetId="1" r:id="rId1"/>'
               '</sheets></workbook>' % (ns, rel))
    z.writestr('xl/_rels/workbook.xml.rels',
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
               '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>'
               % (rel, rel))
    z.writestr('xl/sharedStrings.xml', '<sst %s>' % ns + ''.join(
        '<si><t xml:space="preserve">%s</t></si>' % escape(t) for t in textos) + '</sst>')
    z.writestr('xl/worksheets/sheet1.xml', '<worksheet %s><sheetData>' % ns + ''.join(partes)
               + '</sheetData></worksheet>')
)";
    const QString caminho = pasta.arquivo(QStringLiteral("entrada/") + nome);
    // The folder is created here because the script's `zipfile` only opens the file, not its
    // parent folders.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    // The arguments line up with `sys.argv[1..6]` in the script. `prefixo` is passed even when
    // empty so that `argv[6]` always exists.
    const auto e = quorvel::teste::executaPrograma(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromUtf8(script), caminho, QString::number(linhas), coluna, texto,
         QString::number(repeticoes), prefixo});
    // A failing script is recorded as a test failure, but the path is returned all the same.
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    return caminho;
}

} // namespace

// Each case imports a 20,000-row workbook under the 1 GiB limit and checks both the first and the
// last stored item.
TEST(CliImportarMemoria, TextoCompartilhadoRepetidoNaoSeMultiplica)
{
    const quorvel::teste::PastaComEmpresas d;
    const PastaTemporaria &pasta = d.pasta;
    const QString &dir = d.dir;

    // 20,000 rows of one 32,000-character text would copy 1.3 GB of text.
    const struct
    {
        const char *nome;
        QString coluna;
        QString prefixo;
        QString texto;
        int repeticoes;
        // This is the row that `itens` prints after the item's number. In the first case the
        // 32,000 X are cut to 500. In the second, "10" followed by 32,000 blanks is stored as 10.
        QString itemEsperado;
    } casos[] = {
        {"descrição longa", "DS_PRODMERC", "", "X", 32000, "|P1|22030000||" + QString(500, 'X') + "|UN|10|1,5|2,25|0|"},
        {"número seguido de brancos", "QT_PROD_FGP", "10", " ", 32000, "|P1|22030000||CERVEJA LATA|UN|10|1,5|2,25|0|"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString arquivo =
            planilha(pasta, QString::fromUtf8(c.nome) + ".xlsx", 20000, c.coluna, c.texto, c.repeticoes, c.prefixo);
        // Under 512 KiB shows the workbook holds the long text once, compressed, however many rows
        // refer to it.
        EXPECT_LT(QFileInfo(arquivo).size(), 512 * 1024);
        const Saida s = cliLimitado(dir, {"--sim", "importar", "3", arquivo});
        ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
        EXPECT_EQ(s.saida, "Itens: 20000\n");
        const QStringList itens = cliLimitado(dir, {"itens", "3"}).saida.split('\n', Qt::SkipEmptyParts);
        // There is one header line plus one line per item: 20,000 + 1.
        ASSERT_EQ(itens.size(), 20001);
        EXPECT_EQ(itens.at(1), "1" + c.itemEsperado);
        EXPECT_EQ(itens.last(), "20000" + c.itemEsperado);
    }
}

// A stock of one item is imported first, so each refused import can be checked to leave that stock
// unchanged.
TEST(CliImportarMemoria, PlanilhaGrandeDemaisRecusadaERelatorioLimitado)
{
    const quorvel::teste::PastaComEmpresas d;
    const PastaTemporaria &pasta = d.pasta;
    const QString &dir = d.dir;
    const QString umItem = planilha(pasta, "um.xlsx", 1, "CD_SPED", "P1");
    ASSERT_EQ(cliLimitado(dir, {"importar", "3", umItem}).codigo, 0);

    // 40,000 items of 500-character descriptions: 20 million characters.
    const QString grande = planilha(pasta, "grande.xlsx", 40000, "DS_PRODMERC", "D", 600);
    Saida s = cliLimitado(dir, {"--sim", "importar", "3", grande});
    EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains("A planilha selecionada do arquivo <grande.xlsx> excede o tamanho aceito para esta "
                                 "importação (16 MiB de texto nos campos importáveis)."))
        << s.erros.toStdString();
    // The two lines are the header and the single item imported first, so the refusal changed
    // nothing.
    EXPECT_EQ(cliLimitado(dir, {"itens", "3"}).saida.count('\n'), 2);

    // A cell report of more than 100,000 lines stops there.
    const QString invalidas = planilha(pasta, "invalidas.xlsx", 100100, "QT_PROD_FGP", "abc");
    s = cliLimitado(dir, {"--sim", "importar", "3", invalidas});
    EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
    const QStringList linhas = s.saida.split('\n', Qt::SkipEmptyParts);
    // There are 100,000 error lines for rows 2 through 100,001, then the warning line and the
    // interruption line.
    ASSERT_EQ(linhas.size(), 100002);
    EXPECT_EQ(linhas.at(0), "Linha      2 Campo QT_PROD_FGP (abc) inválido");
    // Error lines occupy indexes 0 to 99,999, so the warning follows at 100,000.
    EXPECT_EQ(linhas.at(100000), "ATENÇÃO!!!");
    EXPECT_EQ(linhas.at(100001), "Linha 100001 Relação interrompida após 100.000 linhas: corrija os erros indicados e "
                                 "importe novamente");
    // This is the same two-line check as after the oversized sheet: the interrupted import stored
    // nothing.
    EXPECT_EQ(cliLimitado(dir, {"itens", "3"}).saida.count('\n'), 2);
}

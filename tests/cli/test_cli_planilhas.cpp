// quorvel-cli planilhas and ver --xlsx, run as real processes; the exported
// workbook is read back with openpyxl.

#include "execucao_cli.h"
#include "media/compressao.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using quorvel::teste::dadoDeTeste;
using quorvel::teste::PastaTemporaria;

namespace {

using Execucao = quorvel::teste::ExecucaoCli;

// Every process started from this file gets QT_QPA_PLATFORM=offscreen, so Qt code in the tool runs
// without a display.
Execucao executa(const QString &programa, const QStringList &argumentos)
{
    return quorvel::teste::executaPrograma(programa, argumentos,
                                           {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
}

Execucao cli(const QStringList &argumentos)
{
    // QUORVEL_CLI_PATH must expand to a string literal for QStringLiteral to accept it; it names
    // the built tool.
    return executa(QStringLiteral(QUORVEL_CLI_PATH), argumentos);
}

// The sheet names and, for the first sheet, every cell as
// [value, number format] (numbers stay JSON numbers).
const char *const ScriptLeitura = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
linhas = [[[c.value, c.number_format] for c in row] for row in ws.iter_rows()]
print(json.dumps({'planilhas': wb.sheetnames, 'linhas': linhas}))
)PY";

// Runs the embedded script with the system python3 and parses its single JSON line. A failed run
// is recorded as a test failure but the function still returns. Unparsable output gives an empty
// object, so later lookups find no keys.
QJsonObject leComOpenpyxl(const QString &caminho)
{
    const Execucao e = executa(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"), QString::fromUtf8(ScriptLeitura), caminho});
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    return QJsonDocument::fromJson(e.saida.toUtf8()).object();
}

// A failure to open is reported with EXPECT, not ASSERT, so the caller receives an empty array and
// the test carries on.
QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

} // namespace

TEST(CliPlanilhas, ListaAsPlanilhasEmOrdem)
{
    // Sheet names come one per line in workbook order, each followed by a newline, with nothing on
    // standard error.
    const Execucao e = cli({QStringLiteral("planilhas"), dadoDeTeste(QStringLiteral("planilhas/estoque.xls"))});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    EXPECT_EQ(e.saida, QStringLiteral("Itens\nResumo Geral\nVazia\n"));
    EXPECT_TRUE(e.erros.isEmpty()) << e.erros.toStdString();
}

TEST(CliPlanilhas, ArquivoDanificadoOuAusenteEUso)
{
    PastaTemporaria pasta;
    // The content starts with the zip local-header signature but holds no valid package.
    // Unreadable or missing files exit with 3, while a missing or extra argument exits with 2;
    // standard output stays empty either way.
    const QString danificada = pasta.escreve(QStringLiteral("danificada.xlsx"), "PK\x03\x04 isto não é um pacote");
    struct Caso
    {
        QStringList args;
        int codigo;
        QString erro;  // part of standard error
    };
    const QList<Caso> casos{
        {{QStringLiteral("planilhas"), danificada}, 3, QStringLiteral("quorvel-cli: O arquivo danificada.xlsx")},
        {{QStringLiteral("planilhas"), pasta.arquivo(QStringLiteral("nao_existe.xlsx"))}, 3,
         QStringLiteral("nao_existe.xlsx")},
        {{QStringLiteral("planilhas")}, 2, QStringLiteral("uso: quorvel-cli planilhas")},
        {{QStringLiteral("planilhas"), danificada, danificada}, 2, QStringLiteral("uso: quorvel-cli planilhas")},
    };
    for (const Caso &c : casos) {
        const Execucao e = cli(c.args);
        EXPECT_EQ(e.codigo, c.codigo) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(e.erros.contains(c.erro)) << e.erros.toStdString();
        EXPECT_TRUE(e.saida.isEmpty());
    }
}

namespace {

// The purpose-11 fixture document as a media file in `pasta`.
QString midiaDeTeste(const PastaTemporaria &pasta)
{
    // The fixture XML is compressed with ComprimirDados and written under the same base name with
    // a .zib extension, the form the ver command reads.
    const QString doc = QStringLiteral("AE0012345678901_111_RS004855.2015_DR20231231");
    return pasta.escreve(doc + QStringLiteral(".zib"),
                         quorvel::ComprimirDados(le(dadoDeTeste(QStringLiteral("view/") + doc + QStringLiteral(".xml")))));
}

} // namespace

TEST(CliVerXlsx, ExportaAGradeFormatadaLidaDeVoltaPeloOpenpyxl)
{
    PastaTemporaria pasta;
    const QString zib = midiaDeTeste(pasta);
    const QString xlsx = pasta.arquivo(QStringLiteral("saida/itens.xlsx"));
    // The saida subfolder is created first, because DestinoImpossivelFalhaComAMensagem shows the
    // tool fails when the target folder is missing.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(xlsx).absolutePath()));

    const Execucao e = cli({QStringLiteral("ver"), zib, QStringLiteral("--xlsx"), xlsx});
    ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
    // On success, standard output holds only the written path, with native separators and a
    // newline.
    EXPECT_EQ(e.saida, QDir::toNativeSeparators(xlsx) + QLatin1Char('\n'));

    const QJsonObject lido = leComOpenpyxl(xlsx);
    EXPECT_EQ(lido.value(QStringLiteral("planilhas")).toArray(), QJsonArray{QStringLiteral("Consulta_1")});
    const QJsonArray linhas = lido.value(QStringLiteral("linhas")).toArray();
    // The workbook is expected to hold a single sheet, Consulta_1, whose first row carries the
    // column titles.
    ASSERT_EQ(linhas.size(), 4); // titles and three items

    QStringList titulos;
    for (const QJsonValue &c : linhas.at(0).toArray())
        titulos << c.toArray().at(0).toString();
    EXPECT_EQ(titulos, (QStringList{"Nr.Registro", "Cód.SPED", "Cód.NCM", "Cód.EAN-13", "Prod.Descrição",
                                    "Tipo unidade", "Valor-Tipo", "Prod.Quantidade", "Vr.Unitário_PMPF", "Vr.BC_ST",
                                    "Perc.Red.BaseCálculo", "Perc.MVA%", "Alíq.ICMS-ST", "Vr.ICMS-ST"}));

    // Positive values show in blue and negatives in red with a minus sign. The decimal format
    // keeps at least two and at most ten fraction digits (0.00 plus eight optional places).
    const QString inteiro = QStringLiteral("[Blue]#,##0;[Red]-#,##0");
    const QString decimal = QStringLiteral("[Blue]#,##0.00########;[Red]-#,##0.00########");
    struct Celula
    {
        int linha;
        int coluna;
        QJsonValue valor;
        QString formato;
    };
    // Row and column are zero-based indices into the JSON grid, with row 0 holding the titles,
    // while onde reports them one-based. Column 0 carries the integer format, columns 7, 8, 9 and
    // 11 the decimal one, and code and description columns the text format @.
    const Celula celulas[] = {
        {1, 3, QStringLiteral("7891234567895"), QStringLiteral("@")}, // a long code stays text
        {2, 0, 2, inteiro},
        {2, 1, QStringLiteral("SP-002"), QStringLiteral("@")},
        {2, 2, QStringLiteral("21069010"), QStringLiteral("@")},
        {2, 3, QJsonValue::Null, QStringLiteral("General")},          // empty: no value, no format
        {2, 4, QStringLiteral("Açúcar cristal 1 kg; pacote"), QStringLiteral("@")},
        {2, 7, 1234.5678, decimal},
        {2, 8, 3.1, decimal},
        {2, 9, 1000, decimal},
        {2, 11, 35.5, decimal},
    };
    for (const Celula &c : celulas) {
        const QJsonArray celula = linhas.at(c.linha).toArray().at(c.coluna).toArray();
        const QString onde = QStringLiteral("row %1 column %2").arg(c.linha + 1).arg(c.coluna + 1);
        // Checking isDouble as well as the value makes a number stored as text fail, even where
        // the digits match.
        if (c.valor.isDouble()) {
            EXPECT_DOUBLE_EQ(celula.at(0).toDouble(), c.valor.toDouble()) << onde.toStdString();
            EXPECT_TRUE(celula.at(0).isDouble()) << onde.toStdString();
        } else {
            EXPECT_EQ(celula.at(0), c.valor) << onde.toStdString();
        }
        EXPECT_EQ(celula.at(1).toString(), c.formato) << onde.toStdString();
    }
}

TEST(CliVerXlsx, DestinoImpossivelFalhaComAMensagem)
{
    PastaTemporaria pasta;
    const QString zib = midiaDeTeste(pasta);
    // The nao_existe folder is never created, so writing must fail with exit code 3, both messages
    // on standard error and no file left behind.
    const QString xlsx = pasta.arquivo(QStringLiteral("nao_existe/itens.xlsx"));
    const Execucao e = cli({QStringLiteral("ver"), zib, QStringLiteral("--xlsx"), xlsx});
    EXPECT_EQ(e.codigo, 3);
    EXPECT_TRUE(e.erros.contains(QStringLiteral("Erro detectado durante a conversão da consulta para o MS-Excel")))
        << e.erros.toStdString();
    EXPECT_TRUE(e.erros.contains(QStringLiteral("quorvel-cli: Não foi possível gravar a planilha"))) << e.erros.toStdString();
    EXPECT_FALSE(QFile::exists(xlsx));
}

// The same workbook whatever the user's locale: under Brazilian Portuguese
// (comma decimals) the numeric cells once held "10,5" and openpyxl could not
// read the file. The locale is compiled into the test's folder (LOCPATH), so
// the system's own list of locales does not matter.
TEST(CliVerXlsx, MesmaPlanilhaSobQualquerLocalidade)
{
    PastaTemporaria pasta;
    const QString zib = midiaDeTeste(pasta);
    const QString locais = pasta.arquivo(QStringLiteral("locais"));
    ASSERT_TRUE(QDir().mkpath(locais));
    // localedef compiles pt_BR in UTF-8 into locais/pt_BR.UTF-8. Its exit code is ignored and only
    // the resulting folder is checked; the failure message names the package that supplies the
    // tool.
    const Execucao gerada = executa(QStringLiteral("localedef"),
                                    {QStringLiteral("-i"), QStringLiteral("pt_BR"), QStringLiteral("-f"),
                                     QStringLiteral("UTF-8"), locais + QStringLiteral("/pt_BR.UTF-8")});
    ASSERT_TRUE(QFileInfo(locais + QStringLiteral("/pt_BR.UTF-8")).isDir())
        << "localedef (Debian package locales) is needed: " << gerada.erros.toStdString();

    QList<QJsonObject> lidas;
    // The same export runs under C.UTF-8 and then pt_BR.UTF-8. LOCPATH points at the compiled
    // locale and LC_ALL forces it, while SCOPED_TRACE tags each failure with the locale in use.
    for (const QString &local : {QStringLiteral("C.UTF-8"), QStringLiteral("pt_BR.UTF-8")}) {
        SCOPED_TRACE(local.toStdString());
        const QString xlsx = pasta.arquivo(local + QStringLiteral(".xlsx"));
        const Execucao e = quorvel::teste::executaPrograma(
            QStringLiteral(QUORVEL_CLI_PATH), {QStringLiteral("ver"), zib, QStringLiteral("--xlsx"), xlsx},
            {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
             {QStringLiteral("LOCPATH"), locais},
             {QStringLiteral("LC_ALL"), local}});
        ASSERT_EQ(e.codigo, 0) << e.erros.toStdString();
        lidas << leComOpenpyxl(xlsx);
        ASSERT_EQ(lidas.last().value(QStringLiteral("linhas")).toArray().size(), 4);
    }
    // The whole openpyxl reading must be identical under both locales: sheet names plus the value
    // and number format of every cell.
    EXPECT_EQ(lidas.at(1), lidas.at(0));
}

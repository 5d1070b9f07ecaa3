// Stock items imported from files as other programs write them: ERP text
// exports with dot decimals, three decimals and signs, and workbooks written
// by openpyxl with numbers in text cells. Run through quorvel-cli on a data
// folder holding the fixture company register.

#include "gtest_qt.h"
#include "pasta_dados_cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using quorvel::teste::cli;

namespace {

using Saida = quorvel::teste::ExecucaoCli;

// Company 3 of the fixture register: fields of the purpose code "42".
const QByteArray Cabecalho =
    "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|VR_ICMS_FGP_STR|VR_FEM_FGP_REST|";
const QString CabecalhoItens = QStringLiteral("NR_REGISTRO|") + QString::fromLatin1(Cabecalho) + "\n";

struct Dados : quorvel::teste::PastaComEmpresas
{
    QString texto(const QString &nome, const QByteArray &conteudo) const
    {
        pasta.escreve("entrada/" + nome, conteudo);
        return pasta.arquivo("entrada/" + nome);
    }
    QString itens(const QString &nome, const QByteArray &linhas) const
    {
        return texto(nome, Cabecalho + "\r\n" + linhas);
    }
};

// A workbook of one worksheet, every cell a text cell (as openpyxl writes a
// Python string): the header of company 3, then the given rows.
const char *const ScriptPlanilha = R"PY(
import json, sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Estoque'
for linha in json.loads(sys.argv[2]):
    ws.append(linha)
wb.save(sys.argv[1])
)PY";

QString planilha(const Dados &d, const QString &nome, const QList<QStringList> &linhas)
{
    QString json = QStringLiteral("[[");
    const QStringList cabecalho = QString::fromLatin1(Cabecalho).split('|', Qt::SkipEmptyParts);
    QList<QStringList> todas{cabecalho};
    todas << linhas;
    QStringList jsonLinhas;
    for (const QStringList &l : todas) {
        QStringList celulas;
        for (const QString &c : l)
            celulas << '"' + c + '"';
        jsonLinhas << celulas.join(',');
    }
    json += jsonLinhas.join("],[") + "]]";
    const QString caminho = d.pasta.arquivo("entrada/" + nome);
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    const Saida s = quorvel::teste::executaPrograma(QStringLiteral("/usr/bin/python3"),
                                                    {QStringLiteral("-c"), QString::fromUtf8(ScriptPlanilha),
                                                     caminho, json});
    EXPECT_EQ(s.codigo, 0) << "python3 with openpyxl is needed: " << s.erros.toStdString();
    return caminho;
}

// What `itens 3` lists for the two items the exports below describe: the
// dot is the decimal point (never grouping), the signs are kept.
const QString ItensEsperados = CabecalhoItens
                               + "1|P1|22030000|7891234567895|CERVEJA LATA|UN|12,5|0,125|1,25|2|\n"
                                 "2|P2|22030000||CERVEJA GARRAFA|CX|-10|-5|3,5|0,75|\n";

// The negative amounts are refused by the item rules, so no declaration is
// generated from them.
void confereNegativosRecusados(const Dados &d)
{
    Saida s = cli(d.dir, {"validar", "3"});
    EXPECT_EQ(s.codigo, 1) << s.saida.toStdString() << s.erros.toStdString();
    EXPECT_EQ(s.saida.count("com valor negativo!"), 2) << s.saida.toStdString();
    EXPECT_TRUE(s.saida.contains(QRegularExpression("- Registro: 2 +\\(-10\\) <[^>]+> com valor negativo!")))
        << s.saida.toStdString();
    EXPECT_TRUE(s.saida.contains(QRegularExpression("- Registro: 2 +\\(-5\\) <[^>]+> com valor negativo!")))
        << s.saida.toStdString();
    EXPECT_FALSE(s.saida.contains("- Registro: 1 ")) << s.saida.toStdString();

    s = cli(d.dir, {"--sim", "gerar", "3"});
    EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
    EXPECT_TRUE(QDir(d.dir + "/Arquivos_ZIB").entryList(QDir::Files).isEmpty());
}

} // namespace

// An ERP export: dot decimals with three places, signs on both sides.
TEST(CliEstoqueNumeros, TextoComPontoDecimalESinais)
{
    Dados d;
    const QString arquivo =
        d.itens("erp.txt", "P1|22030000|7891234567895|CERVEJA LATA|UN|12.500|0.125|1.250|2.000|\r\n"
                           "P2|22030000||CERVEJA GARRAFA|CX|-10|-5|+3.500|0,75|\r\n");
    Saida s = cli(d.dir, {"importar", "3", arquivo});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    // Each run loads the stored stock file again.
    EXPECT_EQ(cli(d.dir, {"itens", "3"}).saida, ItensEsperados);
    EXPECT_EQ(cli(d.dir, {"itens", "3"}).saida, ItensEsperados);
    confereNegativosRecusados(d);
}

// A workbook whose numbers are text cells, as office programs and ERP
// exports often leave them.
TEST(CliEstoqueNumeros, PlanilhaComCelulasDeTexto)
{
    Dados d;
    const QString arquivo =
        planilha(d, "erp.xlsx",
                 {{"P1", "22030000", "7891234567895", "CERVEJA LATA", "UN", "12.500", "0.125", "1.250", "2.000"},
                  {"P2", "22030000", "", "CERVEJA GARRAFA", "CX", "-10", "-5", "3.5", "0,75"}});
    Saida s = cli(d.dir, {"importar", "3", arquivo});
    ASSERT_EQ(s.codigo, 0) << s.saida.toStdString() << s.erros.toStdString();
    EXPECT_EQ(cli(d.dir, {"itens", "3"}).saida, ItensEsperados);
    confereNegativosRecusados(d);
}

// Anything else that is not a plain number stops the import with the line
// and field named, and the items in place stay as they were.
TEST(CliEstoqueNumeros, NumeroAmbiguoInterrompeAImportacao)
{
    Dados d;
    ASSERT_EQ(cli(d.dir, {"importar", "3", d.itens("bom.txt", "P1|22030000||CERVEJA LATA|UN|10|1,5|2,25|0|\r\n")})
                  .codigo,
              0);
    const QString antes = cli(d.dir, {"itens", "3"}).saida;
    ASSERT_EQ(antes.count('\n'), 2);

    const char *const valores[] = {"1.234,5", "1,234.5", "1.250.000", "1,250,00", "12.5.0", "."};
    for (const char *valor : valores) {
        SCOPED_TRACE(valor);
        const QByteArray linhas = "P1|22030000||CERVEJA LATA|UN|10|1,5|2,25|0|\r\n"
                                  "P2|22030000||CERVEJA GARRAFA|CX|2|"
                                  + QByteArray(valor) + "|0|0|\r\n";
        // As a text file: the conversion message names the line and field.
        Saida s = cli(d.dir, {"--sim", "importar", "3", d.itens("ruim.txt", linhas)});
        EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
        EXPECT_TRUE(s.erros.contains(QStringLiteral("'") + valor
                                     + "' não é um número válido (linha 3, campo VR_ICMS_FGP_OPC)"))
            << s.erros.toStdString();
        EXPECT_EQ(cli(d.dir, {"itens", "3"}).saida, antes);

        // As a text cell of a workbook: the row check lists the cell.
        const QString xlsx =
            planilha(d, "ruim.xlsx",
                     {{"P1", "22030000", "", "CERVEJA LATA", "UN", "10", "1,5", "2,25", "0"},
                      {"P2", "22030000", "", "CERVEJA GARRAFA", "CX", "2", QString::fromLatin1(valor), "0", "0"}});
        s = cli(d.dir, {"--sim", "importar", "3", xlsx});
        EXPECT_EQ(s.codigo, 1) << s.saida.toStdString() << s.erros.toStdString();
        EXPECT_TRUE(s.saida.contains(QStringLiteral("Linha      3 Campo VR_ICMS_FGP_OPC (") + valor + ") inválido"))
            << s.saida.toStdString();
        EXPECT_EQ(cli(d.dir, {"itens", "3"}).saida, antes);
    }
}

// A NR_REGISTRO column in the file is not read: the items keep the order of
// the file and are numbered by it.
TEST(CliEstoqueNumeros, ColunaNrRegistroNaoReordena)
{
    Dados d;
    const QString arquivo = d.texto("numerado.txt", "NR_REGISTRO|" + Cabecalho + "\r\n"
                                                    "5|A|22030000||ITEM A|UN|1|0|1|0|\r\n"
                                                    "5|B|22030000||ITEM B|UN|2|0|1|0|\r\n"
                                                    "|C|22030000||ITEM C|UN|3|0|1|0|\r\n"
                                                    "1|D|22030000||ITEM D|UN|4|0|1|0|\r\n"
                                                    "x|E|22030000||ITEM E|UN|5|0|1|0|\r\n");
    Saida s = cli(d.dir, {"importar", "3", arquivo});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(s.saida, "Itens: 5\n");
    EXPECT_EQ(cli(d.dir, {"itens", "3"}).saida, CabecalhoItens
                                                    + "1|A|22030000||ITEM A|UN|1|0|1|0|\n"
                                                      "2|B|22030000||ITEM B|UN|2|0|1|0|\n"
                                                      "3|C|22030000||ITEM C|UN|3|0|1|0|\n"
                                                      "4|D|22030000||ITEM D|UN|4|0|1|0|\n"
                                                      "5|E|22030000||ITEM E|UN|5|0|1|0|\n");
}

// quorvel-cli lote on a register of several companies, run as real
// processes: generation with failures on the way, the summary read back by
// a real browser (headless Chromium) and by Python's csv reader, sending
// through the transmitter stand-in, and the usage errors.

#include "gtest_qt.h"
#include "pasta_dados_cli.h"

#include "media/compressao.h"
#include "registry/identificadores.h"
#include "tables/arquivo_tabela_ncm.h"
#include "util/codificacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using quorvel::teste::cli;
using quorvel::teste::ExecucaoCli;
using quorvel::teste::PastaTemporaria;

namespace {

// Items of the purpose "42" (restitution, crediting).
const QByteArray Cabecalho =
    "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PROD_FGP|VR_ICMS_FGP_OPC|VR_ICMS_FGP_STR|VR_FEM_FGP_REST|\r\n";
const QByteArray ItensValidos = "P1|22030000|7891234567895|CERVEJA LATA|UN|10|1,5|2,25|0|\r\n"
                                "P2|22030000||CERVEJA GARRAFA|CX|2|0|0|0,75|\r\n";
// The second item declares a quantity without values; the third too.
const QByteArray ItensInvalidos = "P1|22030000||CERVEJA LATA|UN|10|1,5|2,25|0|\r\n"
                                  "P2|22030000||CERVEJA GARRAFA|CX|2|0|0|0|\r\n"
                                  "P3|22030000||CERVEJA BARRIL|UN|3|0|0|0|\r\n";
const QString PrimeiroErro =
    QStringLiteral("Registro: 2 Nenhum campo de valor foi atribuído à quantidade informada (2,0000)");

// A valid QX state registration beginning with `prefixo` (11 digits).
QString inscricaoValida(const QString &prefixo)
{
    for (int d = 0; d < 100; ++d) {
        const QString ie = prefixo + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
        if (quorvel::ChecaInscQX(ie))
            return ie;
    }
    ADD_FAILURE() << "no check digits for " << prefixo.toStdString();
    return QString();
}

struct Empresa
{
    int id;
    QString nome;
    QString inscricao;
};

// A data folder whose register holds `empresas`, each a copy of company 3 of
// the fixture register (purpose 4, modality 2) with its own ID, name and
// registration, so each has its own files.
struct Carteira
{
    PastaTemporaria pasta;
    QString dir = pasta.caminho() + QStringLiteral("/dados do escritório");
    QList<Empresa> empresas;

    explicit Carteira(const QList<Empresa> &lista) : empresas(lista)
    {
        QFile f(quorvel::teste::dadoDeTeste(QStringLiteral("empresas/Empresas.txt")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> linhas = f.readAll().split('\n');
        QByteArray modelo;
        for (const QByteArray &l : linhas)
            if (l.startsWith("3|"))
                modelo = l.trimmed();
        QByteArray conteudo = linhas.at(0).trimmed() + "\r\n";
        // Descending IDs, as the program writes the file.
        for (int i = int(empresas.size()) - 1; i >= 0; --i) {
            const Empresa &e = empresas.at(i);
            QByteArray l = modelo;
            l.replace(0, 2, QByteArray(QByteArray::number(e.id) + "|"));
            l.replace("|1234567890179|", QByteArray("|" + e.inscricao.toLatin1() + "|"));
            l.replace("|COMERCIAL \xC1GUA BOA LTDA|", QByteArray("|" + quorvel::codificaWindows1252(e.nome) + "|"));
            conteudo += l + "\r\n";
        }
        pasta.escreve(QStringLiteral("dados do escritório/Empresas.txt"), conteudo);
    }

    void importa(int id, const QByteArray &itens) const
    {
        const QString arquivo =
            pasta.escreve(QStringLiteral("entrada/itens_%1.txt").arg(id), Cabecalho + itens);
        const ExecucaoCli s = cli(dir, {QStringLiteral("importar"), QString::number(id), arquivo});
        ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();
    }

    QString baseDe(const Empresa &e) const
    {
        return QStringLiteral("AE") + e.inscricao + QStringLiteral("_1423_DC048589_2023_MA012024_LD022024");
    }
};

ExecucaoCli executa(const QString &programa, const QStringList &argumentos)
{
    return quorvel::teste::executaPrograma(programa, argumentos);
}

// The rows a Python script printed as a JSON list of lists of texts.
QList<QStringList> linhasDoPython(const ExecucaoCli &e)
{
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    QList<QStringList> linhas;
    for (const QJsonValue &linha : QJsonDocument::fromJson(e.saida.toUtf8()).array()) {
        QStringList celulas;
        for (const QJsonValue &c : linha.toArray())
            celulas << c.toString();
        linhas << celulas;
    }
    return linhas;
}

// The cells of every row of a CSV file read by Python's csv module as
// Windows-1252 with ";".
QList<QStringList> leCsv(const QString &caminho)
{
    const ExecucaoCli e = executa(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                        "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"),
         caminho});
    return linhasDoPython(e);
}

// The page as headless Chromium leaves it after its scripts ran, and what the
// browser logged; the test fails on any message of the page's console.
QString domNoChromium(const PastaTemporaria &pasta, const QString &html)
{
    const ExecucaoCli e =
        executa(QStringLiteral("chromium"),
                {QStringLiteral("--headless"), QStringLiteral("--disable-gpu"), QStringLiteral("--no-sandbox"),
                 QStringLiteral("--enable-logging=stderr"), QStringLiteral("--v=0"),
                 QStringLiteral("--user-data-dir=") + pasta.arquivo(QStringLiteral("perfil-chromium")),
                 QStringLiteral("--dump-dom"), QUrl::fromLocalFile(html).toString()});
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    for (const QString &linha : e.erros.split(QLatin1Char('\n')))
        EXPECT_FALSE(linha.contains(QLatin1String(":CONSOLE"))) << linha.toStdString();
    return e.saida;
}

// The rows of the summary table of a page (header, body rows, totals), read
// by Python's HTML parser: every cell's text.
QList<QStringList> linhasDaTabela(const PastaTemporaria &pasta, const QString &dom)
{
    const QString arquivo = pasta.escreve(QStringLiteral("dom.html"), dom.toUtf8());
    const ExecucaoCli e = executa(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json, sys\n"
                        "from html.parser import HTMLParser\n"
                        "class P(HTMLParser):\n"
                        "    def __init__(s):\n"
                        "        super().__init__(); s.linhas = []; s.celula = None\n"
                        "    def handle_starttag(s, tag, a):\n"
                        "        if tag == 'tr': s.linhas.append([])\n"
                        "        elif tag in ('td', 'th'): s.celula = ''\n"
                        "    def handle_endtag(s, tag):\n"
                        "        if tag in ('td', 'th'): s.linhas[-1].append(s.celula); s.celula = None\n"
                        "    def handle_data(s, d):\n"
                        "        if s.celula is not None: s.celula += d\n"
                        "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
                        "print(json.dumps(p.linhas))\n"),
         arquivo});
    return linhasDoPython(e);
}

// A CSV cell as the summary's text: the "'" that keeps a formula character
// from starting a formula is not part of it.
QStringList semProtecaoDeFormula(QStringList celulas)
{
    for (QString &c : celulas)
        if (c.size() > 1 && c.front() == QLatin1Char('\'') && QStringLiteral("=+-@").contains(c.at(1)))
            c.remove(0, 1);
    return celulas;
}

int colunaId(const QList<QStringList> &linhas, int id)
{
    for (int i = 0; i < linhas.size(); ++i)
        if (!linhas.at(i).isEmpty() && linhas.at(i).first() == QString::number(id))
            return i;
    return -1;
}

} // namespace

// Four companies: two valid, one with invalid items, one with no stock file.
// Generation goes on past the failures, writes media for the valid ones and
// names the two others with their messages, in company order; the HTML page
// shows in a real browser without errors, sorts, and holds the CSV's rows.
TEST(CliLote, GerarTodasSegueAposFalhasEResumeEmHtmlECsv)
{
    const QString nomeHtml = QStringLiteral("<b>Água</b> & \"Filhos\" 'Comércio' Ltda");
    const QString nomeFormula = QStringLiteral("=HIPERLINK(\"http://127.0.0.1/\";\"x\") Atacado; Ltda");
    const Carteira c({{7, nomeHtml, inscricaoValida("55500000001")},
                      {2, QStringLiteral("Mercearia Invalida Ltda"), inscricaoValida("55500000002")},
                      {3, QStringLiteral("Zé Sem Estoque ME"), inscricaoValida("55500000003")},
                      {5, nomeFormula, inscricaoValida("55500000005")}});
    ASSERT_NO_FATAL_FAILURE(c.importa(7, ItensValidos));
    ASSERT_NO_FATAL_FAILURE(c.importa(2, ItensInvalidos));
    ASSERT_NO_FATAL_FAILURE(c.importa(5, ItensValidos));

    const QString html = c.pasta.arquivo(QStringLiteral("resumo.html"));
    ExecucaoCli s = cli(c.dir, {QStringLiteral("--sim"), QStringLiteral("lote"), QStringLiteral("gerar"),
                                QStringLiteral("--todas"), QStringLiteral("--resumo"), html});
    ASSERT_EQ(s.codigo, 1) << s.erros.toStdString();

    // Media files for the valid ones only.
    for (const Empresa &e : c.empresas) {
        const bool valida = e.id == 7 || e.id == 5;
        EXPECT_EQ(QFileInfo::exists(c.dir + QStringLiteral("/Arquivos_ZIB/") + c.baseDe(e) + QStringLiteral(".zib")),
                  valida)
            << e.id;
    }

    // Progress: one line per company, ascending IDs, with its result.
    QStringList progresso;
    for (const QString &l : s.erros.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Empresa ")))
            progresso << l;
    ASSERT_EQ(progresso.size(), 4) << s.erros.toStdString();
    EXPECT_EQ(progresso.at(0), QStringLiteral("Empresa 1 de 4: Mercearia Invalida Ltda (ID 2): inválida - 2 erros: ")
                                   + PrimeiroErro);
    EXPECT_EQ(progresso.at(1), QStringLiteral("Empresa 2 de 4: Zé Sem Estoque ME (ID 3): inválida - 1 erro: "
                                              "Geração de envio não aplicável! Sem dados nesta grade."));
    EXPECT_EQ(progresso.at(2), QStringLiteral("Empresa 3 de 4: ") + nomeFormula + QStringLiteral(" (ID 5): mídia gerada - ")
                                   + c.baseDe(c.empresas.at(3)) + QStringLiteral(".zib"));
    EXPECT_TRUE(progresso.at(3).startsWith(QStringLiteral("Empresa 4 de 4: ") + nomeHtml
                                           + QStringLiteral(" (ID 7): mídia gerada")));

    // The CSV of a second run: the same rows (the generation runs again).
    const QString csv = c.pasta.arquivo(QStringLiteral("resumo.csv"));
    s = cli(c.dir, {QStringLiteral("--sim"), QStringLiteral("lote"), QStringLiteral("gerar"), QStringLiteral("--resumo"),
                    csv});
    ASSERT_EQ(s.codigo, 1) << s.erros.toStdString();
    const QByteArray bytesCsv = c.pasta.le(QStringLiteral("resumo.csv"));
    EXPECT_TRUE(bytesCsv.contains("Inscri\xE7\xE3o estadual;")) << "not Windows-1252";
    EXPECT_TRUE(bytesCsv.contains("\r\n"));
    const QList<QStringList> linhasCsv = leCsv(csv);
    ASSERT_EQ(linhasCsv.size(), 6);
    EXPECT_EQ(linhasCsv.at(0).join(QLatin1Char('|')),
              QStringLiteral("ID|Inscrição estadual|Empresa|Finalidade|Itens|Erros|Primeiro erro|Mídia|Enviada|"
                             "Protocolo|Situação"));
    const QStringList invalida = linhasCsv.at(colunaId(linhasCsv, 2));
    EXPECT_EQ(invalida.mid(4, 3), (QStringList{"3", "2", PrimeiroErro}));
    EXPECT_EQ(invalida.at(10), QStringLiteral("inválida"));
    const QStringList semEstoque = linhasCsv.at(colunaId(linhasCsv, 3));
    EXPECT_EQ(semEstoque.mid(4, 3),
              (QStringList{"0", "1", QStringLiteral("Geração de envio não aplicável! Sem dados nesta grade.")}));
    // A name that looks like a formula is kept from becoming one.
    const QStringList formula = linhasCsv.at(colunaId(linhasCsv, 5));
    EXPECT_EQ(formula.at(2), QLatin1Char('\'') + nomeFormula);
    EXPECT_EQ(formula.mid(7, 3), (QStringList{c.baseDe(c.empresas.at(3)) + QStringLiteral(".zib"), "Não", ""}));
    EXPECT_EQ(linhasCsv.at(5).first(), QStringLiteral("Totais"));
    EXPECT_EQ(linhasCsv.at(5).mid(2, 4), (QStringList{"4 empresas", "", "7", "3"}));

    // The page in the browser: no console message, the same rows as the CSV.
    const QString dom = domNoChromium(c.pasta, html);
    EXPECT_TRUE(dom.contains(QStringLiteral("tabindex=\"0\""))) << "the page's script did not run";
    EXPECT_FALSE(dom.contains(QStringLiteral("<b>Água</b>")));
    const QList<QStringList> linhasHtml = linhasDaTabela(c.pasta, dom);
    ASSERT_EQ(linhasHtml.size(), linhasCsv.size());
    for (int i = 0; i < linhasCsv.size(); ++i)
        EXPECT_EQ(linhasHtml.at(i), semProtecaoDeFormula(linhasCsv.at(i))) << "row " << i;

    // A click on "Empresa" sorts by name; the errors are shown in red.
    QByteArray pagina = c.pasta.le(QStringLiteral("resumo.html"));
    pagina.replace("</body>",
                   "<script>document.querySelectorAll('#resumo th')[2].click();"
                   "document.body.setAttribute('data-cor-erro', getComputedStyle("
                   "document.querySelector('#resumo tbody td.erro')).color);</script></body>");
    const QString clicada = domNoChromium(c.pasta, c.pasta.escreve(QStringLiteral("clicada.html"), pagina));
    EXPECT_TRUE(clicada.contains(QStringLiteral("data-cor-erro=\"rgb(192, 0, 0)\""))) << clicada.toStdString();
    EXPECT_TRUE(clicada.contains(QStringLiteral("aria-sort=\"ascending\">Empresa</th>")));
    QStringList ordem;
    for (const QStringList &linha : linhasDaTabela(c.pasta, clicada).mid(1, 4))
        ordem << linha.first();
    EXPECT_EQ(ordem, (QStringList{"7", "5", "2", "3"})); // "<b>Água", "=HIPERLINK", "Mercearia", "Zé"
}

// Sending in batch: every chosen media file goes to the transmitter in one
// call and every protocol is read back; a media file left untransmitted and
// a company without media are reported and the others go on.
TEST(CliLote, EnviarEntregaTodasAsMidiasNumaChamada)
{
    const Carteira c({{1, QStringLiteral("Alfa Comércio Ltda"), inscricaoValida("55500000011")},
                      {2, QStringLiteral("Beta Distribuidora Ltda"), inscricaoValida("55500000012")},
                      {3, QStringLiteral("Gama Sem Mídia Ltda"), inscricaoValida("55500000013")}});
    ASSERT_NO_FATAL_FAILURE(c.importa(1, ItensValidos));
    ASSERT_NO_FATAL_FAILURE(c.importa(2, ItensValidos));
    c.pasta.escreve(QStringLiteral("dados do escritório/CONFIG.ini"),
                    "[PATH]\r\nPathMOX=" + QStringLiteral(QUORVEL_BINARY_DIR "/tools/moxtavro/").toUtf8() + "\r\n");
    ExecucaoCli s = cli(c.dir, {QStringLiteral("--sim"), QStringLiteral("lote"), QStringLiteral("gerar"),
                                QStringLiteral("--empresas"), QStringLiteral("1,2")});
    ASSERT_EQ(s.codigo, 0) << s.erros.toStdString();

    const QString log = c.pasta.arquivo(QStringLiteral("moxtavro.log"));
    const quorvel::teste::AmbienteCli transmissor{
        {QStringLiteral("MOXTAVRO_DATA"), QStringLiteral("05/03/2024")},
        {QStringLiteral("MOXTAVRO_HORA"), QStringLiteral("14:15:16")},
        {QStringLiteral("MOXTAVRO_PROTOCOLO"), QStringLiteral("QX0000000041")},
        {QStringLiteral("MOXTAVRO_LOG"), log}};
    const QString b = c.baseDe(c.empresas.at(1));
    s = cli(c.dir, {QStringLiteral("--sim"), QStringLiteral("lote"), QStringLiteral("enviar"), QStringLiteral("--todas"),
                    QStringLiteral("--resumo"), c.pasta.arquivo(QStringLiteral("envio.csv"))},
            transmissor + quorvel::teste::AmbienteCli{{QStringLiteral("MOXTAVRO_NAO_TRANSMITIR"), b + QLatin1Char('*')}});
    EXPECT_EQ(s.codigo, 3) << s.erros.toStdString();
    // One call of the transmitter with both documents.
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> chamadas = f.readAll().trimmed().split('\n');
    f.close();
    ASSERT_EQ(chamadas.size(), 1);
    const QJsonArray documentos = QJsonDocument::fromJson(chamadas.first()).object().value("documentos").toArray();
    EXPECT_EQ(documentos.size(), 2) << chamadas.first().constData();

    const QList<QStringList> linhas = leCsv(c.pasta.arquivo(QStringLiteral("envio.csv")));
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas.at(1).mid(7), (QStringList{c.baseDe(c.empresas.at(0)) + ".zib", "Sim", "QX0000000041",
                                                QStringLiteral("transmitida")}));
    EXPECT_EQ(linhas.at(2).mid(5), (QStringList{"1", QStringLiteral("a mídia não foi transmitida pelo transmissor"),
                                                b + ".zib", QStringLiteral("Não"), "",
                                                QStringLiteral("não transmitida")}));
    EXPECT_EQ(linhas.at(3).mid(5, 2),
              (QStringList{"1", QStringLiteral("mídia não encontrada na pasta Arquivos_ZIB: ")
                                    + c.baseDe(c.empresas.at(2)) + ".zib"}));
    EXPECT_EQ(linhas.at(3).at(10), QStringLiteral("não enviada"));
    EXPECT_EQ(linhas.at(4).mid(7, 2), (QStringList{QStringLiteral("2 mídias"), "1"}));

    // Again for the first two: the one sent keeps its protocol and is not
    // sent again; the other goes now.
    s = cli(c.dir, {QStringLiteral("--sim"), QStringLiteral("lote"), QStringLiteral("enviar"),
                    QStringLiteral("--empresas"), QStringLiteral("2,1")},
            transmissor + quorvel::teste::AmbienteCli{{QStringLiteral("MOXTAVRO_PROTOCOLO"), QStringLiteral("QX0000000077")}});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    const QStringList saida = s.saida.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(saida.size(), 4);
    EXPECT_TRUE(saida.at(1).startsWith(QStringLiteral("2|"))) << saida.at(1).toStdString();
    EXPECT_TRUE(saida.at(1).endsWith(QStringLiteral("|Sim|QX0000000077|transmitida")));
    EXPECT_TRUE(saida.at(2).endsWith(QStringLiteral("|Sim|QX0000000041|transmitida")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> todas = f.readAll().trimmed().split('\n');
    ASSERT_EQ(todas.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(todas.at(1)).object().value("documentos").toArray().size(), 1);
}

TEST(CliLote, ErrosDeUso)
{
    const Carteira c({{1, QStringLiteral("Alfa Comércio Ltda"), inscricaoValida("55500000021")}});
    const struct
    {
        QStringList argumentos;
        int codigo;
        QString trecho;
    } casos[] = {
        {{"lote"}, 2, "uso: quorvel-cli lote"},
        {{"lote", "transmitir", "--todas"}, 2, "uso: quorvel-cli lote"},
        {{"lote", "validar", "--empresas", "1,x"}, 2, "ID inválido: x"},
        {{"lote", "validar", "--empresas"}, 2, "uso: quorvel-cli lote"},
        {{"lote", "validar", "--empresas", "1", "--todas"}, 2, "uso: quorvel-cli lote"},
        {{"lote", "validar", "--resumo", "resumo.txt"}, 2, "o resumo deve ser um arquivo .html ou .csv"},
        {{"lote", "validar", "--resumo", c.pasta.arquivo("falta/resumo.html")}, 3, "a pasta do resumo não existe"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.argumentos.join(' ').toStdString());
        const ExecucaoCli s = cli(c.dir, caso.argumentos);
        EXPECT_EQ(s.codigo, caso.codigo);
        EXPECT_TRUE(s.erros.contains(caso.trecho)) << s.erros.toStdString();
        EXPECT_TRUE(s.saida.isEmpty()) << s.saida.toStdString();
    }
    // An ID that is not in the register: reported, the others go on.
    const ExecucaoCli s = cli(c.dir, {"lote", "validar", "--empresas", "9,1"});
    EXPECT_EQ(s.codigo, 1) << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains(QStringLiteral("Empresa 1 de 2: (sem nome) (ID 9): inválida - 1 erro: empresa não "
                                                "encontrada na lista de empresas: 9")))
        << s.erros.toStdString();
    EXPECT_TRUE(s.erros.contains(QStringLiteral("Empresa 2 de 2: Alfa Comércio Ltda (ID 1): válida")))
        << s.erros.toStdString();
}

namespace {

// A declaration document without what changes from one generation to the
// next: the moments and the seal over them.
QByteArray semMomentos(QByteArray documento)
{
    static const QRegularExpression momentos(
        QStringLiteral("<(dataHora|dataGeracaoXml)><!\\[CDATA\\[[^\\]]*\\]\\]>|<verificador_integridade>[^<]*<"));
    return QString::fromLatin1(documento).replace(momentos, QStringLiteral("<\\1>")).toLatin1();
}

} // namespace

// The batch works each company as its own command does: the same report
// lines for the item check (NCM codes looked up in the table loaded once for
// the batch) and the same document and stock file from generation (an empty
// description taken from the NCM table, a margin raised to the FEM table's).
TEST(CliLote, CadaEmpresaComoNoComandoIndividual)
{
    const quorvel::teste::PastaComEmpresas d;
    const PastaTemporaria &pasta = d.pasta;
    QDir().mkpath(pasta.arquivo("Arquivos_BIN"));
    ASSERT_TRUE(quorvel::GravaArquivoTabelaNcm({{"22030000", "Cervejas de malte", "", ""}},
                                               pasta.arquivo("Arquivos_BIN/TabNCM.bin")));
    const QString fem = pasta.escreve("entrada/fem.txt", "FL_APLICAR|CD_NCM|PC_MVA|DS_DESCRICAO\r\n"
                                                         "Sim|2203|40|Cervejas\r\n");
    ASSERT_EQ(cli(d.dir, {"fem", "importar", fem}).codigo, 0);
    // Company 2 (purpose 11): completed by the check. Company 3 (purpose 42):
    // codes the table lacks.
    const QString itens2 = pasta.escreve(
        "entrada/itens2.txt",
        "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|TP_VALOR|VR_UNITARIO_PMPF|PC_REDUCAO_BC|PC_MVA|"
        "VR_BC_ST|VR_ICMS_ST|ALQ_ICMS_ST|\r\n"
        "P1|22030000|||UN|10|2|10|0|30|200|36|18|\r\n"
        "P2|22030000||CERVEJA PR\xD3PRIA|UN|10|2|10|0|45|200|36|18|\r\n");
    ASSERT_EQ(cli(d.dir, {"importar", "2", itens2}).codigo, 0);
    ASSERT_EQ(cli(d.dir, {"importar", "3",
                          pasta.escreve("entrada/itens3.txt",
                                        Cabecalho + "P1|99999999||CERVEJA LATA|UN|10|1,5|2,25|0|\r\n"
                                                    "P2|2203||CERVEJA|UN|10|1,5|2,25|0|\r\n"
                                                    "P3|22030000|||UN|10|1,5|2,25|0|\r\n")})
                  .codigo,
              0);

    // The item check.
    const ExecucaoCli lote = cli(d.dir, {"lote", "validar", "--empresas", "3,2"});
    EXPECT_EQ(lote.codigo, 1) << lote.erros.toStdString();
    const QStringList linhasLote = lote.saida.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhasLote.size(), 4) << lote.saida.toStdString();
    for (const QString &id : {QStringLiteral("3"), QStringLiteral("2")}) {
        SCOPED_TRACE(id.toStdString());
        const ExecucaoCli so = cli(d.dir, {"validar", id});
        const QStringList relatorio = so.saida.split('\n', Qt::SkipEmptyParts).mid(2);
        QStringList linha;
        for (const QString &l : linhasLote)
            if (l.startsWith(id + '|'))
                linha = l.split('|');
        ASSERT_EQ(linha.size(), 11);
        EXPECT_EQ(linha.at(5), QString::number(relatorio.size()));
        EXPECT_EQ(linha.at(6), relatorio.isEmpty() ? QString() : relatorio.first().mid(2).simplified());
        EXPECT_EQ(linha.at(10), so.codigo == 0 ? QStringLiteral("válida") : QStringLiteral("inválida"));
    }
    EXPECT_TRUE(lote.saida.contains("|2|Registro: 1 Cód.NCM (99999999) não localizado na lista de códigos NCM atual!|"))
        << lote.saida.toStdString();

    // Generation of company 2: by its command, then (items imported again)
    // by the batch.
    const QString base = QStringLiteral("AE9876543210061_211_RS004855.2015_DR20231231_FL0001");
    ASSERT_EQ(cli(d.dir, {"--sim", "gerar", "2"}).codigo, 0);
    const QByteArray documento = pasta.le("Arquivos_XML/" + base + ".xml");
    const QByteArray estoque = pasta.le("Arquivos_CSV/" + base + ".csv");
    EXPECT_TRUE(documento.contains("<ds_prodmerc><![CDATA[Cervejas de malte]]></ds_prodmerc>"));
    EXPECT_TRUE(documento.contains("<pc_mva>40,00</pc_mva>"));
    ASSERT_EQ(cli(d.dir, {"--sim", "importar", "2", itens2}).codigo, 0);
    const ExecucaoCli g = cli(d.dir, {"--sim", "lote", "gerar", "--empresas", "2"});
    ASSERT_EQ(g.codigo, 0) << g.erros.toStdString();
    EXPECT_EQ(semMomentos(pasta.le("Arquivos_XML/" + base + ".xml")), semMomentos(documento));
    EXPECT_EQ(pasta.le("Arquivos_CSV/" + base + ".csv"), estoque);
}

// The batch killed at moments spread over its run (SIGKILL, several threads
// writing): the register and the stock files are untouched, the settings
// file and the field catalogue are whole, every media file and document
// present is complete, and the summary is either absent or whole. A last run
// then generates everything.
TEST(CliLote, MortoDuranteOLoteNaoDeixaArquivoPelaMetade)
{
    QList<Empresa> empresas;
    for (int id = 1; id <= 8; ++id)
        empresas << Empresa{id, QStringLiteral("Empresa %1 Ltda").arg(id),
                            inscricaoValida(QStringLiteral("555000001%1").arg(id, 2, 10, QLatin1Char('0')))};
    const Carteira c(empresas);
    QByteArray muitos;
    for (int i = 1; i <= 400; ++i)
        muitos += QStringLiteral("P%1|22030000||CERVEJA %1|UN|%2|1,5|2,25|0|\r\n").arg(i).arg(i % 9 + 1).toLatin1();
    for (const Empresa &e : empresas)
        ASSERT_NO_FATAL_FAILURE(c.importa(e.id, muitos));
    const QByteArray cadastro = c.pasta.le(QStringLiteral("dados do escritório/Empresas.txt"));
    const QByteArray estoque =
        c.pasta.le(QStringLiteral("dados do escritório/Arquivos_CSV/") + c.baseDe(empresas.first()) + ".csv");
    const QString resumo = c.pasta.arquivo(QStringLiteral("resumo.html"));

    const auto le = [](const QString &caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    int mortos = 0;
    for (const int ms : {20, 60, 120, 200, 300, 450, 650, 900, 1300}) {
        SCOPED_TRACE(ms);
        QProcess p;
        p.start(QStringLiteral(QUORVEL_CLI_PATH),
                {QStringLiteral("--dir"), c.dir, QStringLiteral("--sim"), QStringLiteral("lote"), QStringLiteral("gerar"),
                 QStringLiteral("--resumo"), resumo});
        ASSERT_TRUE(p.waitForStarted());
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished();
            ++mortos;
        }
        EXPECT_EQ(le(c.dir + QStringLiteral("/Empresas.txt")), cadastro);
        for (const Empresa &e : empresas)
            EXPECT_EQ(le(c.dir + QStringLiteral("/Arquivos_CSV/") + c.baseDe(e) + ".csv"), estoque) << e.id;
        EXPECT_TRUE(le(c.dir + QStringLiteral("/XmlDicio.xml")).endsWith("</dados>\r\n"));
        const QByteArray config = le(c.dir + QStringLiteral("/CONFIG.ini"));
        EXPECT_TRUE(config.isEmpty() || config.endsWith("\r\n")) << config.constData();
        for (const QFileInfo &zib : QDir(c.dir + QStringLiteral("/Arquivos_ZIB")).entryInfoList({"*.zib"}, QDir::Files)) {
            const QByteArray doc = quorvel::DescomprimirDados(le(zib.filePath()));
            EXPECT_TRUE(doc.trimmed().endsWith("</arquivo>")) << zib.fileName().toStdString();
        }
        for (const QFileInfo &xml : QDir(c.dir + QStringLiteral("/Arquivos_XML")).entryInfoList({"*.xml"}, QDir::Files))
            EXPECT_TRUE(le(xml.filePath()).trimmed().endsWith("</arquivo>")) << xml.fileName().toStdString();
        const QByteArray pagina = le(resumo);
        EXPECT_TRUE(pagina.isEmpty() || pagina.endsWith("</html>\n"));
    }
    EXPECT_GE(mortos, 3) << "the batch ended before most kills: make the run longer";
    const ExecucaoCli s = cli(c.dir, {QStringLiteral("--sim"), QStringLiteral("lote"), QStringLiteral("gerar")});
    EXPECT_EQ(s.codigo, 0) << s.erros.toStdString();
    EXPECT_EQ(QDir(c.dir + QStringLiteral("/Arquivos_ZIB")).entryList({"*.zib"}, QDir::Files).size(), 8);
}

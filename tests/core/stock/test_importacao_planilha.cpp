/*
 * Drives the import of stock items from spreadsheets. Workbooks are made with the program's own
 * xlsx writer or taken from fixture files, then handed to an ImportacaoPlanilha page, which
 * locates files, offers the sheet choice and imports, or to ImportaPlanilhaParaEstoque directly.
 * The tests follow the import through its stages: the question before replacing existing items,
 * header checks against the purpose's fields, cell checks that produce a report numbered by sheet
 * row, writing the items and the closing save. They also check what each refusal or cancellation
 * leaves in the table, the stored CSV and the import snapshot TempoEstoques.bin, and what the page
 * shows afterwards.
 */
#include "ambiente_estoque_teste.h"

#include "apoio_python.h"
#include "base/arquivo_tabela.h"
#include "base/versao.h"
#include "gtest_qt.h"
#include "stock/arquivo_estoque.h"
#include "stock/importacao_planilha.h"
#include "stock/planilha_escrita.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Texts the importer shows; the tests compare them character for character, so these must match
// the importer exactly.
const QString kTitulo = QStringLiteral("Importação de Excel");
const QString kConcluido = QStringLiteral("Concluído!\n\nApós a conferência dos dados, clique na opção <Gerar XML "
                                          "para envio> disponível na guia <Grade>");
const QString kInconsistencias =
    QStringLiteral("Não foi possível concluir a importação devido a inconsistências encontradas!");
const QString kRecuperados = QStringLiteral("Não foi possível importar importar os dados da planilha!\n\nOs dados "
                                            "anteriores já cadastrados serão recuperados.");
const QString kAjuda = QStringLiteral("Veja instruções de preparação da planilha no tópico <OBTENDO OS DADOS A PARTIR "
                                      "DE UMA PLANILHA DO EXCEL> da opção de ajuda");

// A one-sheet workbook made by the program's own writer; every cell is a
// text, so the importer sees exactly these texts. Row 0 is the header.
QString planilhaXlsx(const PastaTemporaria &pasta, const QString &nome, const QList<QStringList> &linhas)
{
    ConteudoPlanilha c;
    c.nomePlanilha = QStringLiteral("Itens");
    // Every column is typed as text, so values such as "1.234,5" or "12 kg" reach the importer as
    // written.
    for (const QString &t : linhas.first())
        c.colunas << ColunaPlanilha{t, TipoColunaPlanilha::Texto};
    c.linhas = linhas.mid(1);
    const QString caminho = pasta.arquivo(nome);
    // Names such as "entrada/estoque.xlsx" include a subfolder, which must exist before the writer
    // creates the file.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    const ResultadoGravacaoPlanilha gravada = GravaPlanilhaXlsx(caminho, c);
    // EXPECT rather than ASSERT, because ASSERT_* macros can only be used in functions that return
    // void.
    EXPECT_TRUE(gravada) << gravada.erro.toStdString();
    return caminho;
}

// The header of a purpose-20 sheet, without NR_REGISTRO. VR_ICMS_TOTAL_RESTITUIR comes before
// VR_FEM here, while the stored file puts VR_FEM first, so column order in the sheet does not have
// to match.
const QStringList kCabecalho20{"CD_SPED", "CD_NCM",      "CD_EAN13", "DS_PRODMERC",
                               "TP_UNIDADE", "QT_PRODMERC", "VR_ICMS_TOTAL_RESTITUIR", "VR_FEM"};

// A row of a purpose-20 sheet in kCabecalho20's order.
QStringList item20(const QString &sped, const QString &qt = QStringLiteral("10"),
                   const QString &fem = QStringLiteral("1,5"))
{
    // The NCM, EAN, description, unit and VR_ICMS value are fixed, so only the code, quantity and
    // VR_FEM vary between rows.
    return {sped, "22021000", "7891234567895", "Água", "UN", qt, "20,25", fem};
}

// An item saved to the company's stock files before the import.
void itemAnterior(AmbienteEstoqueTeste &a)
{
    // The save writes the company's CSV and snapshot; clearing the interaction record afterwards
    // leaves only what the import itself shows.
    a.acrescenta({{"CD_SPED", "ANTIGO"}, {"CD_NCM", "84713012"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", "3"}});
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    a.interacao.limpa();
}

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds the items as they were before an import replaces them; tests read it to see what was set
// aside.
QString tempoEstoques(const AmbienteEstoqueTeste &a)
{
    return a.pastas.arquivo(QStringLiteral("TempoEstoques.bin"));
}

} // namespace

TEST(ImportacaoPlanilha, PlanilhaUnicaValidaEImportadaAoLocalizarEGravada)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    // Starts off so the test can see that locating a file turns it on.
    a.amb.estado.tituloDescritivo = false;
    itemAnterior(a);
    const QByteArray csvAnterior = conteudo(a.amb.empresa.ArquivoEstoque_Csv);
    // 60 characters is the largest CD_SPED accepted; another test shows 61 being refused.
    const QString cdSped60(60, QLatin1Char('S'));
    // The header is lowercase in places, padded with spaces and has a surplus OBSERVACAO column;
    // the cells include a unit after a number, dot decimals, an embedded line break and a pipe.
    const QString arquivo = planilhaXlsx(
        a.pasta, QStringLiteral("entrada/estoque.xlsx"),
        {{"NR_REGISTRO", "cd_sped", " CD_NCM ", "CD_EAN13", "DS_PRODMERC", "TP_UNIDADE", "QT_PRODMERC",
          "VR_ICMS_TOTAL_RESTITUIR", "VR_FEM", "OBSERVACAO"},
         {"7", "A1", "22021000", "7891234567895", "Água mineral", "UN", "10", "20,25", "1,5", "conferir"},
         {"3", cdSped60, "84713012", "", "Linha 1\nLinha 2", "PÇ", "12 kg", "7", "0", ""},
         {"9", "C|3", "22030000", "", "Cerveja", "CX", "2.5", "1.5", "0,3", "x"}});
    // The Yes answers the question about replacing the one existing item.
    a.interacao.enfileiraResposta(Botao::Sim);

    ImportacaoPlanilha pagina(a.amb);
    const ResultadoImportacaoPlanilha r = pagina.LocalizaArquivoExcel(arquivo);

    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::Importada);
    EXPECT_TRUE(r.gravada);
    EXPECT_FALSE(r.inconsistencia);
    ASSERT_EQ(a.interacao.perguntas(), QStringList{"Há 1 registros de estoque já incluídos para os parâmetros "
                                                   "definidos!\n\nDeseja continuar com um nova importação, mesmo "
                                                   "assim?"});
    EXPECT_EQ(a.interacao.eventos().first().titulo, kTitulo);
    EXPECT_EQ(a.interacao.mensagens(), QStringList{kConcluido});
    EXPECT_TRUE(a.amb.estado.tituloDescritivo) << "locating ticks the descriptive titles";
    // The folder of the located file is stored as the users' path, so the next dialog opens there.
    EXPECT_EQ(ConfigIni(a.pastas).PathUsuarios(), QFileInfo(arquivo).absolutePath());

    // Numbered by row order, whatever the sheet's NR_REGISTRO says.
    ASSERT_EQ(a.estoque().quantidade(), 3);
    // Normalised values: "12 kg" keeps only 12, "2.5" becomes 2,5, the line break in the
    // description disappears without a space, and the pipe becomes a broken bar.
    const QStringList esperados[] = {
        {"1", "A1", "22021000", "7891234567895", "Água mineral", "UN", "10", "1,5"},
        {"2", cdSped60, "84713012", "", "Linha 1Linha 2", "PÇ", "12", "0"},
        {"3", "C\u00A63", "22030000", "", "Cerveja", "CX", "2,5", "0,3"},
    };
    const QStringList campos{"NR_REGISTRO", "CD_SPED", "CD_NCM",      "CD_EAN13",
                             "DS_PRODMERC", "TP_UNIDADE", "QT_PRODMERC", "VR_FEM"};
    for (int l = 0; l < 3; ++l)
        for (int c = 0; c < campos.size(); ++c)
            EXPECT_EQ(a.valor(l, campos.at(c)), esperados[l].at(c)) << "row " << l << " " << campos.at(c).toStdString();
    EXPECT_TRUE(a.estoque().campo(a.estoque().indiceCampo("NR_REGISTRO")).visivel);
    // Tag 0 shows the closing save ran and nothing is left pending.
    EXPECT_EQ(a.estoque().tag(), 0);

    // The closing save wrote the stored form; the snapshot holds the old item.
    const QByteArray csv = conteudo(a.amb.empresa.ArquivoEstoque_Csv);
    EXPECT_TRUE(csv.startsWith("NR_REGISTRO|CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|"
                               "VR_FEM|VR_ICMS_TOTAL_RESTITUIR|\r\n1|A1|22021000|"))
        << csv.toStdString();
    // In the stored file the broken bar is a single byte, and the sheet's "1.5" for
    // VR_ICMS_TOTAL_RESTITUIR is written as 1,5 after VR_FEM.
    EXPECT_TRUE(csv.contains("\r\n3|C\xA6" "3|22030000||Cerveja|CX|2,5|0,3|1,5|\r\n")) << csv.toStdString();
    EXPECT_TRUE(QFileInfo::exists(a.amb.empresa.ArquivoEstoque_Bin));
    Tabela instantaneo;
    // TempoEstoques.bin is separate from ArquivoEstoque_Bin, which the closing save rewrote with
    // the new items.
    ASSERT_TRUE(LeArquivoTabela(instantaneo, tempoEstoques(a)));
    ASSERT_EQ(instantaneo.quantidade(), 1);
    EXPECT_EQ(instantaneo.registro(0).texto(instantaneo.indiceCampo("CD_SPED")), "ANTIGO");
    EXPECT_NE(csv, csvAnterior);

    // The page after a one-sheet workbook: imported at once, sheet page shown.
    const PaginaImportacaoPlanilha &p = pagina.pagina();
    EXPECT_EQ(p.origemArquivo, QDir::toNativeSeparators(arquivo));
    EXPECT_EQ(p.planilhas, QStringList{"Itens"});
    EXPECT_EQ(p.planilhaSelecionada, 0);
    // A single sheet leaves nothing to choose, so the list stays disabled.
    EXPECT_FALSE(p.listaHabilitada);
    EXPECT_TRUE(p.grupoPlanilhasVisivel);
    EXPECT_EQ(p.tituloGrupoPlanilhas, "Planilha do arquivo Excel: quantidade = 1");
    EXPECT_FALSE(p.avisoVisivel);
    EXPECT_TRUE(p.localizarHabilitado);
    EXPECT_TRUE(p.importarHabilitado);
    EXPECT_EQ(p.paginaMostrada, PaginaEstoque::Planilha);
    // Status text and progress are both cleared when the import ends.
    EXPECT_TRUE(a.interacao.ultimoStatus().isEmpty());
    EXPECT_EQ(a.interacao.ultimaPosicao(), 0);

    // Preview: the whole used range, widened columns, the surplus column silver.
    ASSERT_EQ(p.previa.linhas(), 4);
    ASSERT_EQ(p.previa.colunas(), 10);
    // The preview keeps the raw cell texts, unlike the imported items, which are trimmed and
    // converted.
    EXPECT_EQ(p.previa.texto(0, 2), " CD_NCM ");
    EXPECT_EQ(p.previa.texto(2, 6), "12 kg");
    // Widths are 8 per character of the longest text in the column, header included: 60 characters
    // for the CD_SPED value, and 23 for the header VR_ICMS_TOTAL_RESTITUIR.
    EXPECT_EQ(p.previa.larguras.at(1), 60 * 8); // CD_SPED: 60 characters
    EXPECT_EQ(p.previa.larguras.at(7), 23 * 8); // the header is the longest
    // Only the tenth column, OBSERVACAO, matches no field of the table.
    EXPECT_EQ(RetornaColunasEsmaecidas(p.previa, a.estoque()),
              (QVector<bool>{false, false, false, false, false, false, false, false, false, true}));

    // Short texts keep the default width; another, narrower sheet never
    // narrows a column.
    const QString estreita = planilhaXlsx(a.pasta, "estreita.xlsx", {{"A", "B"}, {"1", "2"}});
    PreviaPlanilha nova;
    // A fresh preview of this two-column sheet takes the default width in both columns.
    ASSERT_TRUE(XlsToStringGrid(nova, estreita, 1));
    EXPECT_EQ(nova.larguras, (QVector<int>{LarguraPadraoColunaPrevia, LarguraPadraoColunaPrevia}));
    // Reusing the page's preview replaces the cells and the column count but keeps the wider width
    // of column 1.
    PreviaPlanilha &previa = pagina.pagina().previa;
    ASSERT_TRUE(XlsToStringGrid(previa, estreita, 1));
    EXPECT_EQ(previa.colunas(), 2);
    EXPECT_EQ(previa.larguras.at(1), 60 * 8);

    // A sheet or a file that cannot be read: the reader's reason, the grid
    // as it was.
    ResultadoOperacao recusada = XlsToStringGrid(previa, estreita, 2);
    EXPECT_FALSE(recusada);
    EXPECT_EQ(recusada.erro, "A planilha 2 não existe no arquivo estreita.xlsx.");
    recusada = XlsToStringGrid(previa, a.pasta.arquivo("nao_existe.xlsx"), 1);
    EXPECT_FALSE(recusada);
    EXPECT_FALSE(recusada.erro.isEmpty());
    // After both refusals the grid keeps its columns and widths.
    EXPECT_EQ(previa.colunas(), 2);
    EXPECT_EQ(previa.larguras.at(1), 60 * 8);
}

TEST(ImportacaoPlanilha, PlanilhaXlsChecadaComLinhaEmBrancoParaNaUltimaLinhaComValores)
{
    // The fixture's TOTAL row comes after a blank row: the items end at the
    // blank row, so that row is neither checked nor imported.
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    const ResultadoImportacaoPlanilha r =
        ImportaPlanilhaParaEstoque(a.amb, dadoDeTeste(QStringLiteral("planilhas/importacao_20.xls")), 0);
    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::Importada);
    EXPECT_EQ(a.interacao.mensagens(), QStringList{kConcluido});
    ASSERT_EQ(a.estoque().quantidade(), 2);
    // Values from the xls fixture come back in stored form, with comma decimals and an empty EAN
    // kept empty.
    EXPECT_EQ(a.valor(0, "CD_NCM"), "22030000");
    EXPECT_EQ(a.valor(0, "QT_PRODMERC"), "24");
    EXPECT_EQ(a.valor(0, "VR_ICMS_TOTAL_RESTITUIR"), "1234,5");
    EXPECT_EQ(a.valor(0, "VR_FEM"), "0,3");
    EXPECT_EQ(a.valor(1, "DS_PRODMERC"), "Açúcar cristal 1 kg");
    EXPECT_EQ(a.valor(1, "TP_UNIDADE"), "PÇ");
    EXPECT_EQ(a.valor(1, "QT_PRODMERC"), "1,5");
    EXPECT_EQ(a.valor(1, "CD_EAN13"), "");
}

TEST(ImportacaoPlanilha, CabecalhosRecusadosDeixamOsItensComoEstavam)
{
    struct Caso
    {
        QString nome;
        QString finaModa;
        QStringList cabecalho;  // empty: every visible field but `sem`
        QString sem;            // a field left out of the header
        QList<QStringList> linhas;
        ResultadoImportacaoPlanilha::Situacao situacao;
        bool aviso;
        QString mensagem;
        QString status;
    };
    const QString desacordoArquivo =
        "A planilha selecionada do arquivo <%1> está em desacordo com a formatação estabelecida no manual. As "
        "colunas abaixo são esperadas na primeira linha da planilha, para a ";
    const QString desacordo = "A planilha selecionada está em desacordo com a formatação estabelecida no manual. As "
                              "colunas abaixo são esperadas na primeira linha da planilha, para a ";
    const QString finalidade20 = "finalidade: 2 - Finalidade de teste\n\n";
    // Two kinds of refusal are checked. CabecalhoRecusado names the file, lists each missing field
    // with its title and shows the warning. ColunasRecusadas gives one line per duplicate or
    // missing column and no warning. A sheet with a header and no rows gives SemDados with its own
    // message.
    const QList<Caso> casos{
        {"sem_fem.xlsx", "20", kCabecalho20.mid(0, 7) + QStringList{"OBSERVACAO"}, {}, {item20("A")},
         ResultadoImportacaoPlanilha::CabecalhoRecusado, true,
         desacordoArquivo.arg("sem_fem.xlsx") + finalidade20 + "VR_FEM ( Vr.FEM )\n\n\n" + kAjuda,
         "Inconsistência detectada na planilha de origem"},
        {"fem_duas_vezes.xlsx", "20", kCabecalho20 + QStringList{"vr_fem"}, {}, {item20("A") + QStringList{"1"}},
         ResultadoImportacaoPlanilha::ColunasRecusadas, false,
         desacordo + finalidade20 + "Coluna < VR_FEM > com mais de uma ocorrência < 2 >\n\n\n" + kAjuda,
         "Inconsistência detectada em relação às colunas esperadas"},
        {"sem_fgp.xlsx", "41", {}, "VR_FEM_FGP_REST", {}, ResultadoImportacaoPlanilha::ColunasRecusadas, false,
         desacordo + "finalidade: 4 - Finalidade de teste\n\nColuna < VR_FEM_FGP_REST > não encontrada\n\n\n"
             + kAjuda,
         "Inconsistência detectada em relação às colunas esperadas"},
        {"modalidade.xlsx", "11", {}, "PC_MVA", {}, ResultadoImportacaoPlanilha::CabecalhoRecusado, true,
         desacordoArquivo.arg("modalidade.xlsx")
             + "modalidade de pagamento: 1 - Modalidade de teste\n\nPC_MVA ( Perc.MVA% )\n\n\n" + kAjuda,
         "Inconsistência detectada na planilha de origem"},
        {"so_cabecalho.xlsx", "20", kCabecalho20, {}, {}, ResultadoImportacaoPlanilha::SemDados, false,
         "Planilha sem informação para esta importação!\nEventuais dados anteriores serão preservados.", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        AmbienteEstoqueTeste a(c.finaModa);
        itemAnterior(a);
        const QByteArray csvAnterior = conteudo(a.amb.empresa.ArquivoEstoque_Csv);
        QStringList cabecalho = c.cabecalho;
        if (cabecalho.isEmpty()) {
            cabecalho = a.estoque().nomesCamposVisiveis();
            cabecalho.removeAll("NR_REGISTRO");
            cabecalho.removeAll(c.sem);
        }
        QList<QStringList> linhas{cabecalho};
        linhas += c.linhas;
        // Refusal cases without rows get one row of 1s, so the refusal comes from the columns and
        // not from an empty sheet.
        if (c.linhas.isEmpty() && c.situacao != ResultadoImportacaoPlanilha::SemDados)
            linhas << QStringList(cabecalho.size(), QStringLiteral("1"));
        const QString arquivo = planilhaXlsx(a.pasta, c.nome, linhas);

        // Yes to replacing ANTIGO, so the import gets as far as the column checks.
        a.interacao.enfileiraResposta(Botao::Sim);
        ImportacaoPlanilha pagina(a.amb);
        const ResultadoImportacaoPlanilha r = pagina.LocalizaArquivoExcel(arquivo);
        EXPECT_EQ(r.situacao, c.situacao);
        EXPECT_TRUE(r.inconsistencia);
        // Each refusal shows its own message first and then the common inconsistency message.
        EXPECT_EQ(a.interacao.mensagens(), (QStringList{c.mensagem, kInconsistencias}));
        if (!c.status.isEmpty()) {
            EXPECT_TRUE(a.interacao.statusMostrados().contains(c.status));
        }
        EXPECT_EQ(pagina.pagina().avisoVisivel, c.aviso);
        // In every case the old item, the visible NR_REGISTRO and the stored CSV stay as they
        // were.
        ASSERT_EQ(a.estoque().quantidade(), 1);
        EXPECT_EQ(a.valor(0, "CD_SPED"), "ANTIGO");
        EXPECT_TRUE(a.estoque().campo(a.estoque().indiceCampo("NR_REGISTRO")).visivel);
        EXPECT_EQ(conteudo(a.amb.empresa.ArquivoEstoque_Csv), csvAnterior);
        EXPECT_FALSE(QFileInfo::exists(tempoEstoques(a))) << "refused before the items were touched";
    }
}

TEST(ImportacaoPlanilha, CelulasRuinsListadasComSuasLinhasAteAParadaENadaImportado)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    itemAnterior(a);
    const QByteArray csvAnterior = conteudo(a.amb.empresa.ArquivoEstoque_Csv);
    // One character over the 60 allowed for CD_SPED.
    const QString sped61(61, QLatin1Char('X'));
    QStringList semUnidade = item20("B");
    // A unit made only of spaces counts as not given.
    semUnidade[4] = "  ";
    semUnidade[2] = "";  // a blank EAN-13 is no error
    QStringList longo = item20(sped61);
    // A row with only VR_FEM filled, which the checks treat as a total or blank row.
    QStringList total(8, QString());
    total[7] = "100";
    // Rows run from 2 (item A) to 8 (item E). E follows the total-like row 7 and appears nowhere
    // in the report, so checking stops at that row.
    const QString arquivo = planilhaXlsx(a.pasta, "ruim.xlsx",
                                         {kCabecalho20,
                                          item20("A"),
                                          item20("C", "1.234,5", "abc"),
                                          semUnidade,
                                          longo,
                                          item20("D", "1.5.3", "-2,5"),
                                          total,
                                          item20("E", "x.y,z", "1,2,3")});
    a.interacao.enfileiraResposta(Botao::Sim);
    QString titulo;
    QStringList linhas;
    ImportacaoPlanilha pagina(a.amb);
    // With this hook set, the report is captured here and no message box is shown.
    pagina.visualizaTexto = [&](const QString &t, const QStringList &l) {
        titulo = t;
        linhas = l;
    };
    const ResultadoImportacaoPlanilha r = pagina.LocalizaArquivoExcel(arquivo);

    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::ErrosNasCelulas);
    EXPECT_FALSE(r.inconsistencia);
    EXPECT_EQ(titulo, VersaoAtual() + " - Validação 1: Relação de erros ou informações faltosas detectados nos campos "
                                      "da planilha Excel");
    // "1.234,5" gets the hint about using only the decimal separator, "1.5.3" does not, and "-2,5"
    // passes. Row 7 lists every empty required field (the EAN is not required), then the warning
    // and a closing line.
    const QStringList esperadas{
        "Linha      3 Campo QT_PRODMERC (1.234,5) inválido (Use somente separador de casas decimais) ",
        "Linha      3 Campo VR_FEM (abc) inválido",
        "Linha      4 Campo TP_UNIDADE não informado(a)",
        "Linha      5 Campo CD_SPED excede o tamanho máximo de 60 caracteres esperados para o padrão SPED",
        "Linha      6 Campo QT_PRODMERC (1.5.3) inválido",
        "Linha      7 Campo CD_SPED não informado(a)",
        "Linha      7 Campo CD_NCM não informado(a)",
        "Linha      7 Campo DS_PRODMERC não informado(a)",
        "Linha      7 Campo TP_UNIDADE não informado(a)",
        "Linha      7 Campo QT_PRODMERC não informado(a)",
        "Linha      7 Campo VR_ICMS_TOTAL_RESTITUIR não informado(a)",
        "ATENÇÃO!!!",
        "Linha      7 Complete os dados faltosos ou exclua as linhas do arquivo Excel na hopótese de conteúdo em "
        "branco ou de linha totalizadora",
    };
    EXPECT_EQ(linhas, esperadas);
    EXPECT_EQ(r.linhasTexto, esperadas);
    EXPECT_EQ(pagina.pagina().linhasTexto, esperadas);
    EXPECT_TRUE(a.interacao.mensagens().isEmpty()) << a.interacao.mensagens().join('\n').toStdString();

    // Nothing imported: the table stays empty, the stored files keep the old
    // item, the snapshot holds it too.
    EXPECT_EQ(a.estoque().quantidadeTotal(), 0);
    EXPECT_EQ(a.estoque().tag(), 0) << "an empty table must not be saved over the stored items";
    EXPECT_EQ(conteudo(a.amb.empresa.ArquivoEstoque_Csv), csvAnterior);
    Tabela instantaneo;
    ASSERT_TRUE(LeArquivoTabela(instantaneo, tempoEstoques(a)));
    EXPECT_EQ(instantaneo.quantidade(), 1);
}

TEST(ImportacaoPlanilha, SemPaginaORelatorioSaiComoMensagem)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    const QString arquivo = planilhaXlsx(a.pasta, "r.xlsx", {kCabecalho20, item20("A", "abc")});
    // With no page object the report goes out as a message whose title is the result's
    // tituloTexto.
    const ResultadoImportacaoPlanilha r = ImportaPlanilhaParaEstoque(a.amb, arquivo, 1);
    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::ErrosNasCelulas);
    EXPECT_EQ(a.interacao.mensagens(), QStringList{"Linha      2 Campo QT_PRODMERC (abc) inválido"});
    for (const EventoInteracao &e : a.interacao.eventos())
        if (e.tipo == EventoInteracao::Mensagem) {
            EXPECT_EQ(e.titulo, r.tituloTexto);
        }
}

TEST(ImportacaoPlanilha, PrimeiraLinhaEmBrancoConcluiSemItens)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    itemAnterior(a);
    // Row 2 holds only spaces, so the items end there and item A on row 3 is never read.
    const QString arquivo =
        planilhaXlsx(a.pasta, "branca.xlsx", {kCabecalho20, QStringList(8, QStringLiteral(" ")), item20("A")});
    a.interacao.enfileiraResposta(Botao::Sim);
    const ResultadoImportacaoPlanilha r = ImportaPlanilhaParaEstoque(a.amb, arquivo);
    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::Importada);
    EXPECT_EQ(a.interacao.mensagens(),
              (QStringList{"Nenhuma linha contendo valores foi encontrada nesta planilha!", kConcluido}));
    EXPECT_EQ(a.estoque().quantidadeTotal(), 0);
    // The closing save leaves the stored file with a header line and no items.
    EXPECT_EQ(conteudo(a.amb.empresa.ArquivoEstoque_Csv), kCabecalho20.join('|').toLatin1() + "|\r\n");
    Tabela instantaneo;
    ASSERT_TRUE(LeArquivoTabela(instantaneo, tempoEstoques(a)));
    EXPECT_EQ(instantaneo.quantidade(), 1) << "the previous item is left in the import snapshot";
}

TEST(ImportacaoPlanilha, CancelamentoRecuperaOsItensDoInstantaneo)
{
    // Six data rows: the checks report progress 1..6, then 0; writing starts
    // at the 8th report.
    struct Caso
    {
        const char *fase;
        int cancelaApos;
    };
    // The 3rd progress report falls within the checks of six rows; the 9th falls within writing.
    for (const Caso &c : {Caso{"checking", 3}, Caso{"writing", 9}}) {
        SCOPED_TRACE(c.fase);
        AmbienteEstoqueTeste a(QStringLiteral("20"));
        itemAnterior(a);
        // An unsaved item with a pending tag shows that cancelling restores unsaved work too, not
        // only what the files hold.
        a.acrescenta({{"CD_SPED", "NAO_GRAVADO"}, {"TP_UNIDADE", "UN"}});
        a.estoque().defineTag(1);
        const QByteArray csvAnterior = conteudo(a.amb.empresa.ArquivoEstoque_Csv);
        const QByteArray binAnterior = conteudo(a.amb.empresa.ArquivoEstoque_Bin);
        QList<QStringList> linhas{kCabecalho20};
        for (int i = 0; i < 6; ++i)
            linhas << item20(QStringLiteral("N%1").arg(i));
        const QString arquivo = planilhaXlsx(a.pasta, "seis.xlsx", linhas);
        a.interacao.enfileiraResposta(Botao::Sim);  // replace the items
        a.interacao.enfileiraResposta(Botao::Sim);  // "Confirma cancelamento?"
        a.interacao.cancelaAposProgressos(c.cancelaApos);

        const ResultadoImportacaoPlanilha r = ImportaPlanilhaParaEstoque(a.amb, arquivo);
        EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::Interrompida);
        EXPECT_TRUE(r.restaurada);
        EXPECT_FALSE(r.gravada);
        ASSERT_EQ(a.interacao.perguntas().size(), 2);
        EXPECT_EQ(a.interacao.perguntas().at(1), "Confirma cancelamento?");
        EXPECT_EQ(a.interacao.mensagens(), QStringList{kRecuperados});
        // Both the saved ANTIGO and the unsaved NAO_GRAVADO come back, in that order.
        ASSERT_EQ(a.estoque().quantidade(), 2);
        EXPECT_EQ(a.valor(0, "CD_SPED"), "ANTIGO");
        EXPECT_EQ(a.valor(1, "CD_SPED"), "NAO_GRAVADO");
        EXPECT_EQ(a.estoque().tag(), 1) << "the unsaved item is still offered for saving";
        // Cancelling writes nothing to the company's CSV or snapshot, and the progress ends at 0.
        EXPECT_EQ(conteudo(a.amb.empresa.ArquivoEstoque_Csv), csvAnterior);
        EXPECT_EQ(conteudo(a.amb.empresa.ArquivoEstoque_Bin), binAnterior);
        EXPECT_EQ(a.interacao.ultimaPosicao(), 0);
    }
}

TEST(ImportacaoPlanilha, VariasPlanilhasEsperamAEscolha)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    ImportacaoPlanilha pagina(a.amb);
    const QString xls = dadoDeTeste(QStringLiteral("planilhas/estoque.xls"));
    // Three sheets: nothing is imported until one is chosen, so the preview stays empty.
    ResultadoImportacaoPlanilha r = pagina.LocalizaArquivoExcel(xls);
    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::AguardaEscolha);
    EXPECT_EQ(r.planilhas, (QStringList{"Itens", "Resumo Geral", "Vazia"}));
    EXPECT_EQ(a.interacao.mensagens(),
              QStringList{"Utilize a <caixa de seleção acima> para selecionar a planilha do arquivo Excel que contém "
                          "os dados e clique em <Importar>"});
    EXPECT_TRUE(a.interacao.statusMostrados().contains(
        "Identificando planilhas do arquivo Excel: " + QDir::toNativeSeparators(xls) + ". Aguarde..."));
    const PaginaImportacaoPlanilha &p = pagina.pagina();
    EXPECT_EQ(p.tituloGrupoPlanilhas, "Planilha do arquivo Excel: quantidade = 3");
    EXPECT_TRUE(p.listaHabilitada);
    // -1 means no sheet is selected yet.
    EXPECT_EQ(p.planilhaSelecionada, -1);
    EXPECT_EQ(p.paginaMostrada, PaginaEstoque::Planilha);
    EXPECT_EQ(p.previa.linhas(), 0);

    a.interacao.limpa();
    r = pagina.ImportaPlanilhaSelecionada();
    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::PlanilhaNaoSelecionada);
    EXPECT_EQ(a.interacao.mensagens(), QStringList{"Planilha não selecionada!"});

    // The first sheet lacks four of the purpose's columns.
    a.interacao.limpa();
    // Selecting the first sheet, which lacks four of the purpose's columns.
    ASSERT_TRUE(pagina.selecionaPlanilha(0));
    r = pagina.ImportaPlanilhaSelecionada();
    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::CabecalhoRecusado);
    ASSERT_EQ(a.interacao.mensagens().size(), 2);
    EXPECT_TRUE(a.interacao.mensagens().first().contains(
        "<estoque.xls>"))
        << a.interacao.mensagens().first().toStdString();
    EXPECT_TRUE(a.interacao.mensagens().first().contains(
        "\n\nCD_EAN13 ( Cód.EAN-13 )\nTP_UNIDADE ( Tipo unidade )\nVR_FEM ( Vr.FEM )\nVR_ICMS_TOTAL_RESTITUIR ("));
    EXPECT_TRUE(p.avisoVisivel);
    EXPECT_FALSE(p.importarHabilitado) << "enabled again by the window's state rule";
    EXPECT_TRUE(p.localizarHabilitado);
    ASSERT_EQ(p.previa.linhas(), 4);
    EXPECT_EQ(p.previa.texto(2, 1), "85171231");
    EXPECT_EQ(p.previa.texto(0, 5), "DT_ENTRADA");
    // The whole text counts, line break included: 20 characters at 8 each.
    EXPECT_EQ(p.previa.larguras.at(2), 20 * 8);  // "Descrição com\nquebra"
    // The last two columns match no field of the table.
    EXPECT_EQ(RetornaColunasEsmaecidas(p.previa, a.estoque()),
              (QVector<bool>{false, false, false, false, true, true}));

    // A worksheet number given up front skips the choice.
    AmbienteEstoqueTeste b(QStringLiteral("20"));
    // Number 4 is beyond the three sheets; the second sheet is refused for its columns.
    r = ImportaPlanilhaParaEstoque(b.amb, xls, 4);
    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::PlanilhaNaoSelecionada);
    b.interacao.limpa();
    r = ImportaPlanilhaParaEstoque(b.amb, xls, 2);
    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::CabecalhoRecusado);
}

TEST(ImportacaoPlanilha, LocalizacaoRecusaOutrosArquivos)
{
    struct Caso
    {
        QString nome;
        QByteArray conteudo;
        ResultadoImportacaoPlanilha::Situacao situacao;
        QString mensagem;
    };
    // The extension check ignores case. A CSV is turned away with a pointer to the company setup,
    // and other extensions, or none, are refused. A file with an xlsx name but no workbook inside
    // gives ArquivoIlegivel and a message naming the file.
    const QList<Caso> casos{
        {"itens.CsV", "CD_SPED|\r\n", ResultadoImportacaoPlanilha::ExtensaoCsv,
         "Para importar de arquivo CSV/TXT, informe esse parâmetro de origem dos dados a partir da tela de cadastro "
         "da empresa!"},
        {"itens.ods", "PK", ResultadoImportacaoPlanilha::ExtensaoInvalida,
         "Extensão inválida de arquivo para uso desta opção!"},
        {"sem_extensao", "PK", ResultadoImportacaoPlanilha::ExtensaoInvalida,
         "Extensão inválida de arquivo para uso desta opção!"},
        {"danificada.xlsx", "isto não é uma planilha", ResultadoImportacaoPlanilha::ArquivoIlegivel, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        AmbienteEstoqueTeste a(QStringLiteral("20"));
        // The queued path is what the scripted file dialog returns to LocalizaArquivoExcel.
        a.interacao.enfileiraArquivo(a.pasta.escreve(c.nome, c.conteudo));
        ImportacaoPlanilha pagina(a.amb);
        const ResultadoImportacaoPlanilha r = pagina.LocalizaArquivoExcel();
        EXPECT_EQ(r.situacao, c.situacao);
        ASSERT_EQ(a.interacao.mensagens().size(), 1);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(a.interacao.mensagens().first().contains("danificada.xlsx"))
                << a.interacao.mensagens().first().toStdString();
            // The error status is shown three times while the unreadable file is handled.
            EXPECT_EQ(a.interacao.statusMostrados().count("Erro detectado: verifique a versão do office"), 3);
        } else {
            EXPECT_EQ(a.interacao.mensagens().first(), c.mensagem);
        }
        // After every refusal both buttons are enabled again and the status is cleared.
        EXPECT_TRUE(pagina.pagina().localizarHabilitado);
        EXPECT_TRUE(pagina.pagina().importarHabilitado);
        EXPECT_EQ(a.interacao.ultimoStatus(), "");
    }
}

namespace {

// Records the folder each file dialog starts in.
class InteracaoComPasta : public InteracaoRoteirizada
{
public:
    QStringList pastas;
    // Records the start folder and filter, then leaves the answer to the scripted interaction.
    QString escolheArquivoParaAbrir(const QString &titulo, const QString &pasta, const QString &filtro) override
    {
        pastas << pasta;
        filtros << filtro;
        return InteracaoRoteirizada::escolheArquivoParaAbrir(titulo, pasta, filtro);
    }
    QStringList filtros;
};

} // namespace

TEST(ImportacaoPlanilha, DialogoComecaNaPastaGuardadaOuNaDePlanilhasEPerguntaAntesDeSubstituir)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    InteracaoComPasta ui;
    // Replaces the environment's interaction, so the page built next uses this recorder.
    a.amb.interacao = &ui;
    ImportacaoPlanilha pagina(a.amb);

    pagina.LocalizaArquivoExcel();  // nothing stored: the users' folder
    const QString guardada = a.pasta.arquivo("planilhas_do_cliente");
    ASSERT_TRUE(QDir().mkpath(guardada));
    // A stored folder that exists becomes the dialog's starting point.
    ASSERT_TRUE(a.config->gravaPathUsuarios(guardada));
    pagina.LocalizaArquivoExcel();
    // Once the stored folder is gone, the dialog falls back to the spreadsheet folder DirXLS.
    ASSERT_TRUE(QDir(guardada).removeRecursively());
    const ResultadoImportacaoPlanilha r = pagina.LocalizaArquivoExcel();
    EXPECT_EQ(r.situacao, ResultadoImportacaoPlanilha::NadaFeito);
    EXPECT_EQ(ui.pastas, (QStringList{a.pastas.DirUsuarios(), guardada, a.pastas.DirXLS()}));
    // The file dialog offers all files, so extensions are checked after a file is chosen.
    EXPECT_EQ(ui.filtros.first(), "Todos arquivos (*.*)");
    EXPECT_TRUE(pagina.pagina().importarHabilitado);

    // With items in the table, No keeps them and shows the grid page.
    a.acrescenta({{"CD_SPED", "ANTIGO"}, {"TP_UNIDADE", "UN"}});
    ui.limpa();
    ui.pastas.clear();
    const ResultadoImportacaoPlanilha nao = pagina.LocalizaArquivoExcel();
    EXPECT_EQ(nao.situacao, ResultadoImportacaoPlanilha::NadaFeito);
    EXPECT_EQ(ui.perguntas().size(), 1);
    // The question comes before the dialog; after No, the dialog is never opened.
    EXPECT_TRUE(ui.pastas.isEmpty()) << "no file dialog after No";
    EXPECT_EQ(pagina.pagina().paginaMostrada, PaginaEstoque::GradeEnvio);
    EXPECT_EQ(a.estoque().quantidade(), 1);

    // "Importar    " without a located file.
    ImportacaoPlanilha nova(a.amb);
    ui.limpa();
    EXPECT_EQ(nova.ImportaPlanilhaSelecionada().situacao, ResultadoImportacaoPlanilha::ArquivoNaoSelecionado);
    EXPECT_EQ(ui.mensagens(), QStringList{"Arquivo Excel não selecionado!"});
}

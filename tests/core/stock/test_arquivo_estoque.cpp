/*
 * Exercises the stock file layer from end to end. Items are added through the test environment and
 * saved with GravaDadosEstoque or GravarEmArquivo, which write a pipe-separated text file and a
 * binary snapshot; the table is then cleared and reloaded with CarregaEstoqueDaEmpresa or
 * CarregaArquivoDeDadosCSV. The checks cover the byte layout, renumbering, text encodings, number
 * parsing and formatting, and the values derived per purpose. They also cover the fallback to the
 * snapshot and its rewriting, the pending-save state kept in the table's tag, and line splitting
 * in two halves. Each test builds its own AmbienteEstoqueTeste, so files and recorded interaction
 * do not carry over between tests.
 */
#include "ambiente_estoque_teste.h"

#include "base/arquivo_tabela.h"
#include "gtest_qt.h"
#include "stock/arquivo_estoque.h"
#include "util/codificacao.h"
#include "util/formato_numero.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iterator>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file simply compares unequal
// to any non-empty expectation instead of aborting the test.
QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper returns only from the helper; the calling test keeps running,
// so a failed write shows up later as a content mismatch.
void escreveArquivo(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Header of the purpose-20 layout in the column order the saver writes. Every name, the last one
// included, is followed by a pipe, and the line ends in CR LF; some tests pass it trimmed as the
// first line given to the loader.
const char *kCabecalho20 =
    "NR_REGISTRO|CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|VR_FEM|VR_ICMS_TOTAL_RESTITUIR|\r\n";

// Adds three items in an order that differs from the saved one, with NR_REGISTRO values 12, 5 and
// 9, so the save must reorder them and renumber them 1 to 3. The second item carries quotes and
// accents, and the third has no VR_FEM and no EAN, so empty columns can be checked.
void tresItensDaFinalidade20(AmbienteEstoqueTeste &a)
{
    a.acrescenta({{"NR_REGISTRO", "12"}, {"CD_SPED", "C3"}, {"CD_NCM", "22021000"}, {"DS_PRODMERC", "Suco"},
                  {"TP_UNIDADE", "CX"}, {"QT_PRODMERC", "2"}, {"VR_FEM", "0,1"}, {"VR_ICMS_TOTAL_RESTITUIR", "3"}});
    a.acrescenta({{"NR_REGISTRO", "5"}, {"CD_SPED", "A1"}, {"CD_NCM", "22021000"}, {"CD_EAN13", "7891234567895"},
                  {"DS_PRODMERC", "Água com gás \"ç\""}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", "10,5"},
                  {"VR_FEM", "1,5"}, {"VR_ICMS_TOTAL_RESTITUIR", "20,25"}});
    a.acrescenta({{"NR_REGISTRO", "9"}, {"CD_SPED", "B2"}, {"CD_NCM", "84713012"}, {"DS_PRODMERC", "Notebook"},
                  {"TP_UNIDADE", "PÇ"}, {"QT_PRODMERC", "1,2345"}, {"VR_ICMS_TOTAL_RESTITUIR", "1234567,89"}});
}

} // namespace

TEST(ArquivoEstoque, GravaCabecalhoEItensRenumeradosEmWindows1252ComCrLf)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    tresItensDaFinalidade20(a);
    // A pending tag of 3 set before the save must come back as 0 after a successful save.
    a.estoque().defineTag(3);

    // One call produces both files, the CSV checked byte for byte and the binary snapshot checked
    // only for being non-empty.
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    EXPECT_EQ(a.estoque().tag(), 0);
    // Rows come out as A1, B2, C3 with NR_REGISTRO rewritten to 1, 2, 3. Accented characters are
    // single Windows-1252 bytes, quotes are written as they are, and the absent EAN and VR_FEM
    // leave empty cells between pipes.
    const QByteArray esperado = QByteArray(kCabecalho20)
                                + "1|A1|22021000|7891234567895|\xC1gua com g\xE1s \"\xE7\"|UN|10,5|1,5|20,25|\r\n"
                                  "2|B2|84713012||Notebook|P\xC7|1,2345||1234567,89|\r\n"
                                  "3|C3|22021000||Suco|CX|2|0,1|3|\r\n";
    EXPECT_EQ(leArquivo(a.amb.empresa.ArquivoEstoque_Csv), esperado);
    EXPECT_GT(QFileInfo(a.amb.empresa.ArquivoEstoque_Bin).size(), 0);
    // The first status shown is the progress text and the last is the completion text.
    EXPECT_EQ(a.interacao.statusMostrados().first(), "Gravando dados digitados do estoque. Aguarde...");
    EXPECT_EQ(a.interacao.ultimoStatus(), "Concluído");

    // A second save writes the same content again.
    ASSERT_TRUE(GravarEmArquivo(a.amb));
    EXPECT_EQ(leArquivo(a.amb.empresa.ArquivoEstoque_Csv), esperado);
}

TEST(ArquivoEstoque, RecarregaNumerandoPorLinhaEMantendoVaziosEAcentos)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    tresItensDaFinalidade20(a);
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    // Deleting the snapshot forces the load to read the text file, which is why doInstantaneo must
    // come back false.
    QFile::remove(a.amb.empresa.ArquivoEstoque_Bin);

    // Clearing first ensures every item seen afterwards comes from the file.
    a.dm.LimpaDadosAtuaisDoEstoque();
    const ResultadoCargaEstoque r = CarregaEstoqueDaEmpresa(a.amb);
    ASSERT_TRUE(r.carregado);
    EXPECT_FALSE(r.doInstantaneo);
    ASSERT_EQ(a.estoque().quantidade(), 3);
    // Numbers are reassigned by position on load, whatever the file held.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.valor(i, "NR_REGISTRO"), QString::number(i + 1));
    EXPECT_EQ(a.valor(0, "DS_PRODMERC"), "Água com gás \"ç\"");
    EXPECT_EQ(a.valor(1, "TP_UNIDADE"), "PÇ");
    // The empty VR_FEM cell loads as a null field, not as zero.
    EXPECT_TRUE(a.estoque().registro(1).nulo(a.estoque().indiceCampo("VR_FEM")));
    EXPECT_EQ(a.valor(1, "VR_ICMS_TOTAL_RESTITUIR"), "1234567,89");
    EXPECT_EQ(a.valor(1, "QT_PRODMERC"), "1,2345");
    // After a load the table is left clean: tag 0, events off, INDEX1 as the current index and the
    // cursor on the first row.
    EXPECT_EQ(a.estoque().tag(), 0);
    EXPECT_FALSE(a.estoque().eventosAtivos());
    EXPECT_EQ(a.estoque().indiceAtual(), "INDEX1");
    EXPECT_EQ(a.estoque().linhaAtual(), 0);
    // The first field, NR_REGISTRO in the header order, must be shown but not editable after a
    // load.
    const Campo &registro = a.estoque().campo(0);
    EXPECT_TRUE(registro.visivel);
    EXPECT_TRUE(registro.somenteLeitura);
    // The load writes the snapshot again.
    EXPECT_TRUE(QFileInfo::exists(a.amb.empresa.ArquivoEstoque_Bin));
    EXPECT_EQ(a.interacao.ultimoStatus(), "Concluído");
}

TEST(ArquivoEstoque, TabelaVaziaGravaSoOCabecalhoEGravarEmArquivoPedeDados)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    // With no items and gerarSemMovimento off, GravarEmArquivo refuses, shows exactly one message
    // and creates no file.
    EXPECT_FALSE(GravarEmArquivo(a.amb));
    EXPECT_EQ(a.interacao.mensagens(), QStringList{"Sem dados de estoque para gravar até o momento!"});
    EXPECT_FALSE(QFileInfo::exists(a.amb.empresa.ArquivoEstoque_Csv));

    // gerarSemMovimento allows saving an empty table, which writes the header line alone.
    a.amb.estado.gerarSemMovimento = true;
    ASSERT_TRUE(GravarEmArquivo(a.amb));
    EXPECT_EQ(leArquivo(a.amb.empresa.ArquivoEstoque_Csv), QByteArray(kCabecalho20));
}

TEST(ArquivoEstoque, LeEntradaUtf8EPreservaCaracteresForaDoWindows1252)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    // The input bytes are UTF-8 and include a character outside Windows-1252, so the loader must
    // read them as UTF-8 to get the expected text.
    escreveArquivo(a.amb.empresa.ArquivoEstoque_Csv,
                   QByteArray(kCabecalho20) + "1|A|22021000||Caf\xC3\xA9 \xCE\xA9 torrado|kg|1|||\r\n");
    ASSERT_TRUE(CarregaEstoqueDaEmpresa(a.amb).carregado);
    EXPECT_EQ(a.valor(0, "DS_PRODMERC"), "Café Ω torrado");

    // Saving that text keeps the description's UTF-8 bytes in the file, and a clear-and-reload
    // returns the same string.
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    const QByteArray gravado = leArquivo(a.amb.empresa.ArquivoEstoque_Csv);
    EXPECT_TRUE(gravado.contains("Caf\xC3\xA9 \xCE\xA9 torrado")) << "written as UTF-8 so nothing is lost";
    a.dm.LimpaDadosAtuaisDoEstoque();
    ASSERT_TRUE(CarregaEstoqueDaEmpresa(a.amb).carregado);
    EXPECT_EQ(a.valor(0, "DS_PRODMERC"), "Café Ω torrado");
}

TEST(ArquivoEstoque, BarraEQuebraDeLinhaNoValorNaoDeslocamColunas)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    // An unescaped pipe or CR LF in a value would split the row into extra columns or lines in a
    // pipe-separated file.
    a.acrescenta({{"CD_SPED", "X"}, {"DS_PRODMERC", "Cabo 2|4 mm\r\nrolo"}, {"TP_UNIDADE", "M"},
                  {"QT_PRODMERC", "3"}});
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    a.dm.LimpaDadosAtuaisDoEstoque();
    ASSERT_TRUE(CarregaEstoqueDaEmpresa(a.amb).carregado);
    ASSERT_EQ(a.estoque().quantidade(), 1);
    // After the round trip the pipe is a broken bar and the CR LF a single space, so TP_UNIDADE
    // and QT_PRODMERC stay in their own columns.
    EXPECT_EQ(a.valor(0, "DS_PRODMERC"), "Cabo 2¦4 mm rolo");
    EXPECT_EQ(a.valor(0, "TP_UNIDADE"), "M");
    EXPECT_EQ(a.valor(0, "QT_PRODMERC"), "3");
}

TEST(ArquivoEstoque, GravarComFiltroNaGradeNaoPerdeItens)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    tresItensDaFinalidade20(a);
    // The filter leaves one visible row out of three.
    a.estoque().defineFiltro(Filtro::igual("CD_SPED", "B2"));
    ASSERT_EQ(a.estoque().quantidade(), 1);
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    // The stock save ignores the grid filter: a header plus all three items gives four lines.
    EXPECT_EQ(divideLinhas(decodificaTexto(leArquivo(a.amb.empresa.ArquivoEstoque_Csv))).size(), 4);
    EXPECT_EQ(a.estoque().quantidade(), 1) << "the grid keeps its filter";
    EXPECT_EQ(a.valor(0, "CD_SPED"), "B2");
    // The generic export writes what the grid shows.
    const QString exportado = a.pasta.arquivo("grade.csv");
    // GravaDadosComoCSV, by contrast, writes only the rows that pass the filter, so a header plus
    // one item gives two lines.
    ASSERT_TRUE(GravaDadosComoCSV(a.estoque(), exportado, &a.interacao));
    EXPECT_EQ(divideLinhas(decodificaTexto(leArquivo(exportado))).size(), 2);
    // The progress text is checked at the second-to-last status shown, since another status
    // follows it.
    EXPECT_EQ(a.interacao.statusMostrados().at(a.interacao.statusMostrados().size() - 2),
              "Gravando dados como CSV para o arquivo: " + exportado + ". Aguarde...");
}

TEST(ArquivoEstoque, FalhaAoGravarOTextoManteemAlteracoesPendentesEOArquivoAnterior)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    tresItensDaFinalidade20(a);
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    const QByteArray anterior = leArquivo(a.amb.empresa.ArquivoEstoque_Csv);

    a.acrescenta({{"CD_SPED", "D4"}, {"TP_UNIDADE", "UN"}});
    // Tag 1 marks the newly added D4 item as unsaved.
    a.estoque().defineTag(1);
    const QString csv = a.amb.empresa.ArquivoEstoque_Csv;
    // A path inside a folder that does not exist makes the text write fail while the snapshot path
    // stays valid.
    a.amb.empresa.ArquivoEstoque_Csv = a.pasta.arquivo("inexistente/estoque.csv");
    EXPECT_FALSE(GravaDadosEstoque(a.amb));
    // A failed save must leave the tag as it was, show one message and keep the earlier CSV byte
    // for byte.
    EXPECT_EQ(a.estoque().tag(), 1) << "the save is offered again";
    ASSERT_EQ(a.interacao.mensagens().size(), 1);
    EXPECT_TRUE(a.interacao.mensagens().first().startsWith("Não foi possível gravar o arquivo"));
    EXPECT_EQ(leArquivo(csv), anterior);
    // The snapshot still holds the table.
    Tabela copia;
    ASSERT_TRUE(LeArquivoTabela(copia, a.amb.empresa.ArquivoEstoque_Bin));
    // Four items, the three saved ones plus D4, show that this failed save still rewrote the
    // snapshot.
    EXPECT_EQ(copia.quantidadeTotal(), 4);
}

TEST(ArquivoEstoque, PendenciasEPerguntaAoFechar)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    tresItensDaFinalidade20(a);
    // Tag 0 means nothing is pending: no question is asked and Nenhum is returned.
    EXPECT_EQ(ConfirmaGravacaoAoFechar(a.amb), Botao::Nenhum) << "nothing pending";
    // GravaEstoqueSePendente reports success without writing anything when nothing is pending.
    EXPECT_TRUE(GravaEstoqueSePendente(a.amb));
    EXPECT_FALSE(QFileInfo::exists(a.amb.empresa.ArquivoEstoque_Csv));

    // Any non-zero tag, here 2, counts as pending.
    a.estoque().defineTag(2);
    a.interacao.enfileiraResposta(Botao::Nao);
    EXPECT_EQ(ConfirmaGravacaoAoFechar(a.amb), Botao::Nao);
    EXPECT_FALSE(QFileInfo::exists(a.amb.empresa.ArquivoEstoque_Csv));
    ASSERT_EQ(a.interacao.perguntas(), QStringList{"Há dados não salvos!\nDeseja salvá-los?"});
    EXPECT_EQ(a.interacao.eventos().first().titulo, "Atenção");

    // Yes saves the file and clears the tag.
    a.interacao.enfileiraResposta(Botao::Sim);
    EXPECT_EQ(ConfirmaGravacaoAoFechar(a.amb), Botao::Sim);
    EXPECT_TRUE(QFileInfo::exists(a.amb.empresa.ArquivoEstoque_Csv));
    EXPECT_EQ(a.estoque().tag(), 0);

    // With a pending tag, GravaEstoqueSePendente writes the removed file again.
    a.estoque().defineTag(1);
    QFile::remove(a.amb.empresa.ArquivoEstoque_Csv);
    EXPECT_TRUE(GravaEstoqueSePendente(a.amb));
    EXPECT_TRUE(QFileInfo::exists(a.amb.empresa.ArquivoEstoque_Csv));
}

TEST(ArquivoEstoque, SemEmpresaSelecionadaNadaAcontece)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    tresItensDaFinalidade20(a);
    // An empty CSV path: saving does nothing but reports success, and loading reports not loaded
    // and leaves the three items in place.
    a.amb.empresa.ArquivoEstoque_Csv.clear();
    EXPECT_TRUE(GravaDadosEstoque(a.amb));
    EXPECT_FALSE(CarregaArquivoDeDadosCSV(a.amb, a.estoque(), {QString(kCabecalho20)}).carregado);
    EXPECT_EQ(a.estoque().quantidade(), 3);
}

TEST(CarregaArquivoDeDadosCSV, NomesAntigosDeColunasPelaFinalidadeDoNomeDoArquivo)
{
    // Each case pairs a purpose with a header that uses an older or differently cased column name
    // and the current field that must receive its value.
    struct Caso
    {
        const char *finaModa;
        const char *cabecalho;
        const char *campo;
    };
    const Caso casos[] = {
        {"11", "CD_SPED|TP_VALOR|VR_BC_ST|vr_unitario|", "VR_UNITARIO_PMPF"},
        {"12", "CD_SPED|VR_FEM|Vr_Bc|", "VR_BC_FEM"},
        {"30", "CD_SPED|alq_icms|", "ALQ_MEDIA_PONDERADA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.finaModa);
        AmbienteEstoqueTeste a(QString::fromLatin1(c.finaModa));
        // The value 2,345 sits in the column of the old name; the shorter lines match the shorter
        // headers of purposes 12 and 30.
        QString linha = QStringLiteral("A|1|5|2,345|");
        if (QByteArray(c.finaModa) == "12")
            linha = QStringLiteral("A|5|2,345|");
        if (QByteArray(c.finaModa) == "30")
            linha = QStringLiteral("A|2,345|");
        // The CSV only has to exist so the loader does not fall back to a snapshot; the lines
        // themselves come from the argument.
        escreveArquivo(a.amb.empresa.ArquivoEstoque_Csv, "x");
        ASSERT_TRUE(CarregaArquivoDeDadosCSV(a.amb, a.estoque(), {QString::fromLatin1(c.cabecalho), linha}).carregado);
        ASSERT_EQ(a.estoque().quantidade(), 1);
        EXPECT_EQ(a.valor(0, c.campo), "2,345");
    }
}

TEST(CarregaArquivoDeDadosCSV, FiltraNumerosELinhasEmBranco)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    escreveArquivo(a.amb.empresa.ArquivoEstoque_Csv, "x");
    // The header has an extra column, and the data includes a blank line and a short row.
    const QStringList linhas = {
        "NR_REGISTRO|CD_SPED|QT_PRODMERC|VR_FEM|VR_ICMS_TOTAL_RESTITUIR|COLUNA_EXTRA|",
        "1|A| -5,00 |R$ 1.234,56|abc|x|",
        "",
        "3|B|1,5E-7|12.5|1E20|",
        "4|C",
    };
    ASSERT_TRUE(CarregaArquivoDeDadosCSV(a.amb, a.estoque(), linhas).carregado);
    // Three items: the blank line yields none.
    ASSERT_EQ(a.estoque().quantidade(), 3);
    // Surrounding spaces are dropped and zero decimals vanish, so " -5,00 " loads as -5.
    EXPECT_EQ(a.valor(0, "QT_PRODMERC"), "-5") << "the sign is kept, so the item rules see it";
    EXPECT_TRUE(a.estoque().registro(0).nulo(a.estoque().indiceCampo("VR_FEM")))
        << "a dot is never a thousands separator: two separators do not read";
    // "abc" is not a number and loads as null.
    EXPECT_TRUE(a.estoque().registro(0).nulo(a.estoque().indiceCampo("VR_ICMS_TOTAL_RESTITUIR")));
    // A lone dot is read as the decimal separator, and exponent notation is accepted.
    EXPECT_DOUBLE_EQ(a.estoque().registro(1).real(a.estoque().indiceCampo("QT_PRODMERC")), 1.5e-7);
    EXPECT_EQ(a.valor(1, "VR_FEM"), "12,5");
    EXPECT_DOUBLE_EQ(a.estoque().registro(1).real(a.estoque().indiceCampo("VR_ICMS_TOTAL_RESTITUIR")), 1e20);
    EXPECT_EQ(a.valor(1, "NR_REGISTRO"), "3");
    // The short row "4|C" still loads; fields past its end are null.
    EXPECT_EQ(a.valor(2, "CD_SPED"), "C");
    EXPECT_TRUE(a.estoque().registro(2).nulo(a.estoque().indiceCampo("QT_PRODMERC")));
}

TEST(CarregaArquivoDeDadosCSV, NotacaoCientificaDoGravadorVoltaComoFoiEscrita)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    a.acrescenta({{"CD_SPED", "A"}, {"TP_UNIDADE", "UN"}});
    // The values are chosen so the saver writes them in exponent notation; reloading must give
    // back the same doubles.
    a.estoque().edita();
    a.estoque().defineReal("QT_PRODMERC", 0.000001);
    a.estoque().defineReal("VR_FEM", 2.5e16);
    a.estoque().posta();
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    a.dm.LimpaDadosAtuaisDoEstoque();
    ASSERT_TRUE(CarregaEstoqueDaEmpresa(a.amb).carregado);
    EXPECT_DOUBLE_EQ(a.estoque().registro(0).real(a.estoque().indiceCampo("QT_PRODMERC")), 0.000001);
    EXPECT_DOUBLE_EQ(a.estoque().registro(0).real(a.estoque().indiceCampo("VR_FEM")), 2.5e16);
}

TEST(CarregaArquivoDeDadosCSV, Finalidade11CalculaBaseEIcmsQuandoABaseFalta)
{
    struct Caso
    {
        const char *linha; // TP_VALOR|QT|VU|RED|MVA|ALQ|VR_BC_ST|VR_ICMS_ST
        int fatorBase;
        const char *bc;
        const char *icms;
    };
    // First case: 10 × 2,345 = 23,45, and 18% of it is 4,221, which gives 4,22. In the MVA case
    // the base is cut, not rounded: 46,1958 gives 46,19, and its 18% of 8,3142 gives 8,31. With
    // factor 0, 13,1988 gives 13,19 and 2,3742 gives 2,37. An empty rate gives an ICMS of 0.
    const Caso casos[] = {
        {"1|10|2,345|||18||", 1, "23,45", "4,22"},
        {"1|1|0,125|||18||", 1, "0,12", "0,02"},   // exact half to the even cent
        {"1|1|0,135|||18||", 1, "0,14", "0,02"},
        {"1|1|0,1251|||10||", 1, "0,13", "0,01"},
        {"1|4|10|50|||", 1, "20", "0"},             // reduction halves the base
        {"2|3|10,999||40|18||", 1, "46,19", "8,31"}, // 32,997 x 1,4 truncated
        {"2|3|10,999||40|18||", 0, "13,19", "2,37"}, // base factor 0: 32,997 x 0,4
        {"1|10|2,345|||18|50|", 1, "50", ""},      // a stored base stays; nothing is computed
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linha);
        AmbienteEstoqueTeste a(QStringLiteral("11"));
        // iFatorBase is read from the company data when the base is computed, so it must be set
        // before loading.
        a.amb.empresa.iFatorBase = c.fatorBase;
        escreveArquivo(a.amb.empresa.ArquivoEstoque_Csv, "x");
        ASSERT_TRUE(CarregaArquivoDeDadosCSV(
                        a.amb, a.estoque(),
                        {"TP_VALOR|QT_PRODMERC|VR_UNITARIO_PMPF|PC_REDUCAO_BC|PC_MVA|ALQ_ICMS_ST|VR_BC_ST|VR_ICMS_ST|",
                         QString::fromLatin1(c.linha)})
                        .carregado);
        EXPECT_EQ(a.valor(0, "VR_BC_ST"), QString::fromUtf8(c.bc));
        EXPECT_EQ(a.valor(0, "VR_ICMS_ST"), QString::fromUtf8(c.icms));
    }
}

TEST(CarregaArquivoDeDadosCSV, Finalidade12CalculaOFemComAQuantidade)
{
    AmbienteEstoqueTeste a(QStringLiteral("12"));
    escreveArquivo(a.amb.empresa.ArquivoEstoque_Csv, "x");
    // Row 1: 3 × 10,999 × 2% = 0,65994, and the expected 0,65 shows the amount is cut to cents.
    // Row 2 keeps its stored 9.
    ASSERT_TRUE(CarregaArquivoDeDadosCSV(a.amb, a.estoque(),
                                         {"QT_PRODMERC|VR_BC_FEM|ALQ_FEM|VR_FEM|", "3|10,999|2||", "3|10,999|2|9|"})
                    .carregado);
    EXPECT_EQ(a.valor(0, "VR_FEM"), "0,65");
    EXPECT_EQ(a.valor(1, "VR_FEM"), "9");
}

TEST(CarregaArquivoDeDadosCSV, InstantaneoBinarioSubstituiOTextoAusenteSoAcimaDe1000Bytes)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    tresItensDaFinalidade20(a);
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    // The snapshot must be larger than 1000 bytes for the fallback to apply.
    ASSERT_GT(QFileInfo(a.amb.empresa.ArquivoEstoque_Bin).size(), 1000);
    // Without the CSV the loader takes the snapshot and ignores the lines it was given.
    QFile::remove(a.amb.empresa.ArquivoEstoque_Csv);
    a.dm.LimpaDadosAtuaisDoEstoque();

    // The given lines hold a single different item, Z, so the result shows which source was used.
    const QStringList linhas = {QString(kCabecalho20).trimmed(), "1|Z|||x|UN|1|||"};
    ResultadoCargaEstoque r = CarregaArquivoDeDadosCSV(a.amb, a.estoque(), linhas);
    EXPECT_TRUE(r.doInstantaneo);
    EXPECT_EQ(a.estoque().quantidade(), 3);
    EXPECT_EQ(a.valor(0, "CD_SPED"), "A1");

    // A snapshot of 900 bytes is ignored: the lines are loaded.
    escreveArquivo(a.amb.empresa.ArquivoEstoque_Bin, QByteArray(900, 'x'));
    r = CarregaArquivoDeDadosCSV(a.amb, a.estoque(), linhas);
    EXPECT_FALSE(r.doInstantaneo);
    ASSERT_EQ(a.estoque().quantidade(), 1);
    EXPECT_EQ(a.valor(0, "CD_SPED"), "Z");
    EXPECT_TRUE(a.interacao.mensagens().isEmpty());
}

TEST(CarregaArquivoDeDadosCSV, InstantaneoDanificadoEAvisadoEPostoDeLado)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    tresItensDaFinalidade20(a);
    const QString bin = a.amb.empresa.ArquivoEstoque_Bin;
    QByteArray danificado = SerializaTabela(a.estoque());
    // Flipping bits in the middle byte of a valid serialization gives a snapshot that cannot be
    // read.
    danificado[danificado.size() / 2] = char(danificado[danificado.size() / 2] ^ 0x55);
    escreveArquivo(bin, danificado);

    // No lines are given, so the damaged snapshot is the only possible source.
    const ResultadoCargaEstoque r = CarregaArquivoDeDadosCSV(a.amb, a.estoque(), {});
    EXPECT_FALSE(r.carregado);
    EXPECT_EQ(a.interacao.mensagens(), QStringList{"Ocorreu um erro ao tentar abrir o arquivo. Tente novamente!"});
    // The damaged file is moved to the .danificado name with its bytes intact, and the table keeps
    // its three items.
    EXPECT_FALSE(QFileInfo::exists(bin));
    EXPECT_EQ(leArquivo(bin + ".danificado"), danificado);
    EXPECT_EQ(a.estoque().quantidade(), 3) << "the table is left as it was";
}

TEST(ArquivoEstoque, TextoNumeroGeralIgualAoFloatToStr)
{
    // The cases include signed zero, values on either side of 1e11, values that need exponent
    // notation, and results with binary rounding error such as 0.1 + 0.2 and 10.999 * 3.
    const double casos[] = {0.0,     -0.0,      1.0,        -1.0,       10.5,          0.1,      0.0001,
                            0.00001, 0.000001,  1.2345,     -1.2345,    12.34567,      0.1 + 0.2, 1234567.89,
                            99999999999.9999, 100000000000.0, 123456789012.5, 1e20,   2.5e16,   -3.0e-7,
                            10.999 * 3, 46.19,   0.29,      1.0 / 3.0,  2.0 / 3.0 * 100, 18.0,   40.0};
    for (double v : casos)
        EXPECT_EQ(TextoNumeroGeral(v), FloatToStr(v)) << v;
    // A sweep of values with up to four decimals, as quantities and amounts have.
    for (int i = -20000; i <= 20000; i += 7)
        for (double escala : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
            // i steps by 7 to keep the sweep short, and every third i is shifted by 123456 so
            // larger integer parts are covered as well.
            const double v = i / escala + (i % 3 == 0 ? 123456.0 : 0.0);
            // ASSERT stops at the first mismatch instead of reporting thousands of failures.
            ASSERT_EQ(TextoNumeroGeral(v), FloatToStr(v)) << v;
        }
}

// A long file is read in two halves (the second on another thread): each
// value lands in its own item, in line order, whichever half read it. The
// file repeats its first 2,500 lines, so the item of line L and the item of
// line L + 2,500 must be equal in every field but their number; blank lines
// sit in both halves, on lines where progress is shown.
TEST(CarregaArquivoDeDadosCSV, ArquivoLongoLidoEmDuasMetadesDaOsMesmosItens)
{
    // Purpose 11 is used because its layout has the TP_VALOR and ST columns filled here.
    AmbienteEstoqueTeste a(QStringLiteral("11"));
    escreveArquivo(a.amb.empresa.ArquivoEstoque_Csv, "x");
    QStringList linhas = {"NR_REGISTRO|CD_SPED|CD_NCM|DS_PRODMERC|TP_UNIDADE|TP_VALOR|QT_PRODMERC|VR_UNITARIO|"
                          "PC_REDUCAO_BC|PC_MVA|ALQ_ICMS_ST|VR_BC_ST|VR_ICMS_ST|"};
    const int repete = 2500;
    for (int linha = 1; linha <= 2 * repete; ++linha) {
        const int k = (linha - 1) % repete;
        if (k == 499 || k == 999) { // lines 500, 1000, 3000 and 3500
            linhas << QString();
            continue;
        }
        // The cells vary with k so that both halves meet every kind of input: "1.2.3" as an
        // unreadable quantity when k % 13 is 0, "abc" as a rate when k % 5 is 0, empty ST values,
        // dot decimals, "R$" prefixes and a ten-character NCM.
        linhas << QStringLiteral("%1|S%2|2202-10.00|Descrição %2 – ç|UN|%3|%4|%5,%6|%7||%8|%9|%10|")
                      .arg(linha)
                      .arg(k)
                      .arg(1 + k % 2)
                      .arg(k % 13 == 0 ? QStringLiteral("1.2.3") : QString::number(k % 7 + 1))
                      .arg(k % 50)
                      .arg(k % 1000, 3, 10, QLatin1Char('0'))
                      .arg(k % 3 == 0 ? QStringLiteral("10") : QString())
                      .arg(k % 5 == 0 ? QStringLiteral("abc") : QStringLiteral("18"))
                      .arg(k % 4 == 0 ? QString() : QStringLiteral("-%1.5").arg(k))
                      .arg(k % 6 == 0 ? QString() : QStringLiteral("R$ %1").arg(k));
    }
    const ResultadoCargaEstoque r = CarregaArquivoDeDadosCSV(a.amb, a.estoque(), linhas);
    ASSERT_TRUE(r.carregado);
    Tabela &t = a.estoque();
    // Four blank lines, at k 499 and 999 in each half, produce no items.
    ASSERT_EQ(t.quantidade(), 2 * repete - 4);
    // Progress at every thousandth line, blank or not, then cleared.
    EXPECT_EQ(a.interacao.chamadasProgresso(), 5 + 1);

    const int iRegistro = t.indiceCampo("NR_REGISTRO");
    QHash<qint64, QStringList> porLinha;
    for (int l = 0; l < t.quantidade(); ++l) {
        QStringList v;
        for (int c = 0; c < t.quantidadeCampos(); ++c)
            if (c != iRegistro)
                v << (t.registro(l).nulo(c) ? QStringLiteral("<nulo>") : t.registro(l).texto(c));
        // NR_REGISTRO in this file equals the line number, so keying by it pairs each item with
        // its copy 2,500 lines later.
        porLinha.insert(t.registro(l).inteiro(iRegistro), v);
    }
    // Every number is unique, so no line was read twice by both halves.
    ASSERT_EQ(porLinha.size(), t.quantidade());
    int comparados = 0;
    for (int linha = 1; linha <= repete; ++linha) {
        if (!porLinha.contains(linha))
            continue;
        ASSERT_TRUE(porLinha.contains(linha + repete)) << linha;
        ASSERT_EQ(porLinha.value(linha), porLinha.value(linha + repete)) << "lines " << linha << " and "
                                                                          << linha + repete;
        ++comparados;
    }
    // 2,498 pairs, because the two blank k values have no item on either side.
    EXPECT_EQ(comparados, repete - 2);
    // Values of one item read by the second half (k = 1), in field order
    // without NR_REGISTRO.
    QStringList esperado;
    for (int c = 0; c < t.quantidadeCampos(); ++c) {
        const QString nome = t.campo(c).nome;
        if (c == iRegistro)
            continue;
        const QHash<QString, QString> valores = {
            {"CD_SPED", "S1"}, {"CD_NCM", "2202-10."}, {"DS_PRODMERC", "Descrição 1 – ç"}, {"TP_UNIDADE", "UN"},
            {"TP_VALOR", "2"}, {"QT_PRODMERC", "2"}, {"VR_UNITARIO_PMPF", "1,001"},
            {"ALQ_ICMS_ST", "18"}, {"VR_BC_ST", "-1,5"}, {"VR_ICMS_ST", "1"}};
        esperado << valores.value(nome, QStringLiteral("<nulo>"));
    }
    EXPECT_EQ(porLinha.value(repete + 2), esperado);
}

// The snapshot written after a load: left as it is when it already holds the
// table's bytes, rewritten when it differs (one byte, a byte more or less) or
// is missing.
TEST(CarregaArquivoDeDadosCSV, InstantaneoIgualNaoEGravadoDeNovoDiferenteE)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    tresItensDaFinalidade20(a);
    ASSERT_TRUE(GravaDadosEstoque(a.amb));
    const QString bin = a.amb.empresa.ArquivoEstoque_Bin;
    QStringList linhas;
    ASSERT_TRUE(LeLinhasArquivoTexto(a.amb.empresa.ArquivoEstoque_Csv, linhas));
    // Any fixed past time works; it only has to differ from the time a rewrite would set.
    const QDateTime antigo(QDate(2001, 2, 3), QTime(4, 5, 6));
    // Moves the snapshot's modification time into the past, so a rewrite shows up as a changed
    // time.
    auto envelhece = [&]() {
        QFile f(bin);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(antigo, QFileDevice::FileModificationTime));
    };

    ASSERT_TRUE(CarregaArquivoDeDadosCSV(a.amb, a.estoque(), linhas).carregado);
    const QByteArray certo = leArquivo(bin);
    // The snapshot written by a load equals the table's serialization byte for byte.
    ASSERT_EQ(certo, SerializaTabela(a.estoque()));
    envelhece();
    ASSERT_TRUE(CarregaArquivoDeDadosCSV(a.amb, a.estoque(), linhas).carregado);
    EXPECT_EQ(QFileInfo(bin).lastModified(), antigo) << "the same bytes are not written again";
    EXPECT_EQ(leArquivo(bin), certo);

    QByteArray umByte = certo;
    umByte[certo.size() - 5] = char(umByte[certo.size() - 5] ^ 1);
    // One flipped bit near the end, one byte too many, one too few, and an empty file: each must
    // be replaced with the correct bytes.
    const QByteArray variantes[] = {umByte, certo + "x", certo.left(certo.size() - 1), QByteArray()};
    for (const QByteArray &v : variantes) {
        SCOPED_TRACE(v.size());
        escreveArquivo(bin, v);
        envelhece();
        ASSERT_TRUE(CarregaArquivoDeDadosCSV(a.amb, a.estoque(), linhas).carregado);
        EXPECT_EQ(leArquivo(bin), certo);
        EXPECT_NE(QFileInfo(bin).lastModified(), antigo);
    }
    QFile::remove(bin);
    ASSERT_TRUE(CarregaArquivoDeDadosCSV(a.amb, a.estoque(), linhas).carregado);
    EXPECT_EQ(leArquivo(bin), certo);
}

// A long text is split into lines in two halves: the same lines as one pass,
// whichever line end (CR LF, LF, CR, blank lines, none at the end) lies
// around the middle.
TEST(LeLinhasArquivoTexto, TextoLongoDivididoEmDuasMetadesDaAsMesmasLinhas)
{
    // Every ending, mixed CR and CR LF included, must split the same way in both functions.
    const QString fins[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r"),
                            QStringLiteral("\r\n\r\n"), QStringLiteral("\n\n"), QStringLiteral("\r\r\n")};
    // Prefixes of 0 to 7 characters shift where the middle of the text falls relative to the line
    // ends.
    for (int deslocamento = 0; deslocamento < 8; ++deslocamento) {
        SCOPED_TRACE(deslocamento);
        QString texto = QString(deslocamento, QLatin1Char('x'));
        for (int i = 0; texto.size() < (1 << 20) + 50000; ++i)
            texto += QStringLiteral("%1|Ação – %2|").arg(i).arg(i * 7) + fins[i % std::size(fins)];
        // Endings of the whole text: none, a last line without a break, and a lone CR.
        for (const QString &fim : {QString(), QStringLiteral("último sem fim"), QStringLiteral("\r")}) {
            const QString t = texto + fim;
            EXPECT_EQ(divideLinhasEmDuasMetades(t), divideLinhas(t));
        }
    }
    // One line over 1 MiB long with no break must come back as that single line.
    EXPECT_EQ(divideLinhasEmDuasMetades(QString(1 << 20, QLatin1Char('a'))), QStringList{QString(1 << 20, 'a')});
}

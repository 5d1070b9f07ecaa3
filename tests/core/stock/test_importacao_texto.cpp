/*
 * Drives ImportaArquivoCSVTXT end to end through AmbienteEstoqueTeste. That helper supplies a
 * temporary folder, the stock being filled, and a scripted interaction. The interaction hands out
 * queued files and button answers and records messages, questions and events. Each test queues the
 * file and answers before calling the import. It then checks the returned situation, what the user
 * was shown, and the stock items and saved file afterwards. Refused, declined and failed imports
 * must leave the earlier items in place, and ColunasAusentes is also checked on its own for header
 * matching.
 */
#include "ambiente_estoque_teste.h"

#include "gtest_qt.h"
#include "stock/arquivo_estoque.h"
#include "stock/importacao_texto.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Every message and question raised by the import is expected to carry this title.
const QString kTitulo = QStringLiteral("Importação de CSV/TXT");

// The header is in mixed case, out of order, and has an unexpected OBS column. The third line has
// only two fields and is expected to be skipped, and the last line leaves CD_EAN13 and VR_FEM
// empty. The non-ASCII bytes are expected back unchanged in the saved file checked in the first
// test.
const QByteArray kEstoque20 = "obs| vr_fem |cd_ncm|Cd_Sped|DS_PRODMERC|tp_unidade|QT_PRODMERC|CD_EAN13|"
                              "VR_ICMS_TOTAL_RESTITUIR\r\n"
                              "nota 1|1,5|22021000|A1|\xC1gua|UN|10|7891234567895|20,25\r\n"
                              "1|2\r\n"
                              "nota 2||84713012|B2|Notebook|P\xC7|1||7\r\n";

// Builds the expected missing-columns message. Here referencia names the selection the required
// columns depend on, and lista holds one "NAME ( title )" line per missing column, each ending in
// a newline.
QString mensagemColunas(const QString &arquivo, const QString &referencia, const QString &lista)
{
    return "O arquivo selecionado <" + arquivo
           + "> está em desacordo com a formatação estabelecida no manual. As colunas abaixo são esperadas na "
             "primeira linha do arquivo, "
           + referencia + "\n\n" + lista + "\n\n"
           + "Veja instruções de preparação do arquivo no tópico <OBTENDO OS DADOS A PARTIR DE UM ARQUIVO TIPO "
             "CSV/TXT> da opção de ajuda";
}

} // namespace

TEST(ImportacaoTexto, ArquivoValidoEmQualquerOrdemEComColunaExtraEImportadoEGravado)
{
    // The argument picks which columns the import requires; the refused cases below show that with
    // "20" VR_FEM is one of them, and kEstoque20's header has it.
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    const QString arquivo = a.pasta.escreve("importar/ESTOQUE.TXT", kEstoque20);
    a.interacao.enfileiraArquivo(arquivo);
    // Starts unticked so the later check proves the import itself sets it.
    a.amb.estado.tituloDescritivo = false;

    // Called without a path, so the file comes from the queued file choice.
    const ResultadoImportacaoTexto r = ImportaArquivoCSVTXT(a.amb);
    EXPECT_EQ(r.situacao, ResultadoImportacaoTexto::Importado);
    EXPECT_TRUE(r.gravado);
    // Two of the three data lines are imported; the short "1|2" line is not counted.
    ASSERT_EQ(r.itens, 2);
    EXPECT_TRUE(a.interacao.mensagens().isEmpty()) << a.interacao.mensagens().join('\n').toStdString();
    EXPECT_EQ(a.valor(0, "NR_REGISTRO"), "1");
    EXPECT_EQ(a.valor(0, "DS_PRODMERC"), "Água");
    EXPECT_EQ(a.valor(0, "VR_FEM"), "1,5");
    // At import time NR_REGISTRO counts data lines including the skipped one, so the last line
    // gets 3. The saved file below renumbers it to 2.
    EXPECT_EQ(a.valor(1, "NR_REGISTRO"), "3") << "numbered by line";
    EXPECT_EQ(a.valor(1, "TP_UNIDADE"), "PÇ");
    EXPECT_TRUE(a.amb.estado.tituloDescritivo) << "the import ticks the descriptive titles";
    EXPECT_FALSE(a.estoque().eventosAtivos());
    // The folder of the chosen file is remembered as the place for the next import.
    EXPECT_EQ(ConfigIni(a.pastas).PathImpCSV(), QFileInfo(arquivo).absolutePath());

    // Saved and renumbered.
    QFile f(a.amb.empresa.ArquivoEstoque_Csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file uses a fixed column order, with a trailing separator on every line. It drops
    // the OBS column and keeps empty fields empty.
    EXPECT_EQ(f.readAll(),
              "NR_REGISTRO|CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|VR_FEM|VR_ICMS_TOTAL_RESTITUIR|\r\n"
              "1|A1|22021000|7891234567895|\xC1gua|UN|10|1,5|20,25|\r\n"
              "2|B2|84713012||Notebook|P\xC7|1||7|\r\n");
    // Expects the stock tag to read 0 once the file has been written.
    EXPECT_EQ(a.estoque().tag(), 0);
}

TEST(ImportacaoTexto, ArquivosRecusadosDeixamOsItensComoEstavam)
{
    struct Caso
    {
        const char *finaModa;
        const char *nome;
        QByteArray conteudo;
        ResultadoImportacaoTexto::Situacao situacao;
        QString mensagem;
    };
    // Covers a wrong extension, a header split by semicolons, and an empty file, which has no
    // header at all and is reported as having no separator. It also covers headers missing
    // required columns for two values of finaModa. The last case shows that several missing
    // columns are listed in a fixed order and that a trailing separator in the header is accepted.
    const Caso casos[] = {
        {"20", "estoque.xls", kEstoque20, ResultadoImportacaoTexto::ExtensaoInvalida,
         "Extensão esperada para o arquivo deve ser do tipo .CSV ou .TXT"},
        {"20", "estoque.csv", "CD_SPED;CD_NCM;CD_EAN13\r\nA;1;2\r\n", ResultadoImportacaoTexto::SemSeparador,
         "Separador ( | ) não encontrado na linha de cabeçalho!\n\nA importação a partir de um arquivo CSV/TXT exige "
         "o separador de colunas do tipo barra vertical.\nVeja instruções ao final do arquivo de <Ajuda> de como "
         "obter esse formato de arquivo"},
        {"20", "vazio.txt", "", ResultadoImportacaoTexto::SemSeparador, QString()},
        {"20", "ESTOQUE.TXT",
         "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|VR_ICMS_TOTAL_RESTITUIR|OBS\r\n",
         ResultadoImportacaoTexto::ColunasFaltando,
         mensagemColunas("ESTOQUE.TXT", "para a finalidade de apuração selecionada: 2 - Finalidade de teste",
                         "VR_FEM ( Vr.FEM )\n")},
        {"11", "itens.csv", "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|TP_VALOR|VR_UNITARIO_PMPF|\r\n",
         ResultadoImportacaoTexto::ColunasFaltando,
         mensagemColunas("itens.csv", "para a modalidade de pagamento: 1 - Modalidade de teste",
                         "VR_BC_ST ( Vr.BC_ST )\nPC_REDUCAO_BC ( Perc.Red.BaseCálculo )\nPC_MVA ( Perc.MVA% )\n"
                         "ALQ_ICMS_ST ( Alíq.ICMS-ST )\nVR_ICMS_ST ( Vr.ICMS-ST )\n")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteEstoqueTeste a(QString::fromLatin1(c.finaModa));
        // One earlier item that must survive every refusal unchanged.
        a.acrescenta({{"CD_SPED", "ANTIGO"}, {"TP_UNIDADE", "UN"}});
        // Answering Sim to any replace question means a refusal here can only come from the file
        // itself.
        a.interacao.enfileiraResposta(Botao::Sim);
        a.interacao.enfileiraArquivo(a.pasta.escreve(c.nome, c.conteudo));
        const ResultadoImportacaoTexto r = ImportaArquivoCSVTXT(a.amb);
        EXPECT_EQ(r.situacao, c.situacao);
        // Exactly one message per refusal; for the empty file only the count is checked, not the
        // text.
        ASSERT_EQ(a.interacao.mensagens().size(), 1);
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(a.interacao.mensagens().first(), c.mensagem);
        }
        // Every message event must carry the import title, not only the one counted above.
        for (const EventoInteracao &e : a.interacao.eventos()) {
            if (e.tipo == EventoInteracao::Mensagem) {
                EXPECT_EQ(e.titulo, kTitulo);
            }
        }
        ASSERT_EQ(a.estoque().quantidade(), 1);
        EXPECT_EQ(a.valor(0, "CD_SPED"), "ANTIGO");
    }
}

TEST(ImportacaoTexto, PerguntaAntesDeSubstituirItensENaoMudaNadaComNao)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    a.acrescenta({{"CD_SPED", "ANTIGO"}, {"TP_UNIDADE", "UN"}});
    a.acrescenta({{"CD_SPED", "OUTRO"}, {"TP_UNIDADE", "UN"}});
    a.interacao.enfileiraArquivo(a.pasta.escreve("estoque.csv", kEstoque20));
    const ResultadoImportacaoTexto r = ImportaArquivoCSVTXT(a.amb); // default answer: No
    EXPECT_EQ(r.situacao, ResultadoImportacaoTexto::Desistiu);
    // With two items already loaded, the single question states their count. The No answer ends
    // the import before anything is read or written, so no csv file appears.
    ASSERT_EQ(a.interacao.perguntas().size(), 1);
    EXPECT_EQ(a.interacao.perguntas().first(),
              "Há 2 registros de estoque na grade de dados!\n\nDeseja continuar com uma nova importação, mesmo assim?");
    EXPECT_EQ(a.interacao.eventos().first().titulo, kTitulo);
    EXPECT_EQ(a.estoque().quantidade(), 2);
    EXPECT_FALSE(QFileInfo::exists(a.amb.empresa.ArquivoEstoque_Csv));
}

TEST(ImportacaoTexto, ValorIlegivelAvisaERestauraOsItensAnteriores)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    a.acrescenta({{"CD_SPED", "ANTIGO"}, {"TP_UNIDADE", "UN"}});
    // The second data line has a non-number in QT_PRODMERC, read after the first line was already
    // accepted.
    const QString arquivo = a.pasta.escreve(
        "ruim.csv", "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|VR_ICMS_TOTAL_RESTITUIR|VR_FEM\r\n"
                    "A|1|2|x|UN|10|5|1\r\n"
                    "B|1|2|y|UN|dez|5|1\r\n");
    a.interacao.enfileiraResposta(Botao::Sim);
    // Passing the path skips the file choice, and the queued Sim allows replacing the earlier
    // item.
    const ResultadoImportacaoTexto r = ImportaArquivoCSVTXT(a.amb, arquivo);
    EXPECT_EQ(r.situacao, ResultadoImportacaoTexto::ErroNaImportacao);
    ASSERT_EQ(a.interacao.mensagens().size(), 1);
    EXPECT_EQ(a.interacao.mensagens().first(),
              "A importação do arquivo " + QDir::toNativeSeparators(arquivo)
                  + " foi interrompida: 'dez' não é um número válido (linha 3, campo QT_PRODMERC)\n\n"
                    "Os registros anteriores foram mantidos.");
    // The data line read before the error is discarded too; only the earlier item remains.
    ASSERT_EQ(a.estoque().quantidade(), 1);
    EXPECT_EQ(a.valor(0, "CD_SPED"), "ANTIGO");
}

TEST(ImportacaoTexto, CancelarAEscolhaDoArquivoNaoImporta)
{
    AmbienteEstoqueTeste a(QStringLiteral("20"));
    // Nothing is queued, so the file choice comes back empty and the import gives up quietly.
    const ResultadoImportacaoTexto r = ImportaArquivoCSVTXT(a.amb);
    EXPECT_EQ(r.situacao, ResultadoImportacaoTexto::Desistiu);
    EXPECT_TRUE(a.interacao.mensagens().isEmpty());
    EXPECT_EQ(a.interacao.ultimoStatus(), QString());
    // At least one event is still recorded, showing the interaction was reached before giving up.
    ASSERT_FALSE(a.interacao.eventos().isEmpty());
}

TEST(ImportacaoTexto, ColunasAusentesComparaSemCaixaEIgnoraNrRegistro)
{
    AmbienteEstoqueTeste a(QStringLiteral("12"));
    // Header names are matched ignoring case and surrounding spaces, and a trailing separator adds
    // no column. NR_REGISTRO is not required. Missing columns come back as "NAME ( title )"
    // entries.
    EXPECT_EQ(ColunasAusentes(a.estoque(), " cd_sped | CD_NCM|cd_ean13|ds_prodmerc|tp_unidade|qt_prodmerc|alq_fem|"),
              (QStringList{"VR_BC_FEM ( Vr.BC-FEM )", "VR_FEM ( Vr.FEM )"}));
}

// The .xls reading program and its answer: whatever the program does (crash,
// hang, write nonsense, go missing), the importing program gets a message,
// never a fault of its own.

#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "stock/planilha_fonte.h"
#include "stock/planilha_leitura.h"
#include "variaveis_ambiente.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::detalhe;

namespace {

// Resolves a file name under the "planilhas/" folder of the test data through teste::dadoDeTeste.
QString dadoPlanilha(const char *nome)
{
    return teste::dadoDeTeste(QStringLiteral("planilhas/") + QLatin1String(nome));
}

// QUORVEL_LEITOR_XLS set for the life of the object.
struct LeitorXlsSubstituto : teste::VariaveisAmbiente
{
    // The program path goes into the variable in local 8-bit encoding, the form the environment
    // stores.
    explicit LeitorXlsSubstituto(const QString &programa)
        : VariaveisAmbiente({{"QUORVEL_LEITOR_XLS", programa.toLocal8Bit()}})
    {
    }
};

// A shell script standing in for the reading program.
QString roteiro(const teste::PastaTemporaria &pasta, const char *nome, const QByteArray &corpo)
{
    // Prefixes the body with a shebang line and ends it with a newline, so the file can be started
    // directly as a program.
    const QString caminho = pasta.escreve(QLatin1String(nome), "#!/bin/sh\n" + corpo + "\n");
    // Owner read, write and execute only; the execute bit is what lets the importer launch the
    // script as the reading program.
    QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return caminho;
}

// Four bytes, least significant first: u32(5) is 05 00 00 00, the same bytes the shell scripts
// below spell as \005\000\000\000.
QByteArray u32(quint32 n)
{
    char b[4];
    qToLittleEndian(n, b);
    return QByteArray(b, 4);
}

// A length-prefixed text: the byte count of the UTF-8 data as u32, then the data, so texto("A") is
// 01 00 00 00 followed by 'A'; a multi-byte character such as 'Á' adds two to the count, not one.
QByteArray texto(const QByteArray &utf8)
{
    return u32(quint32(utf8.size())) + utf8;
}

} // namespace

// Encoding then decoding must give back each of the three shapes: names with a grid, names alone
// and an error alone, including accented text in names and cells.
TEST(RespostaLeitorXls, IdaEVoltaDeNomesGradeEErro)
{
    RespostaLeitorXls r;
    r.nomes = QStringList{"Itens", "Preços ç"};
    GradePlanilha g;
    g.linhas = 2;
    g.colunas = 3;
    g.celulas = {{"CD_SPED", "", "Água"}, {"1", "2,5", ""}};
    r.grade = g;
    // Default-constructed limits are passed, so these small answers are not judged against the
    // tight limits of the next test.
    const std::optional<RespostaLeitorXls> lida = DecodificaRespostaLeitorXls(CodificaRespostaLeitorXls(r), {});
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->erro, "");
    EXPECT_EQ(lida->nomes, r.nomes);
    ASSERT_TRUE(lida->grade);
    EXPECT_EQ(lida->grade->linhas, 2);
    EXPECT_EQ(lida->grade->colunas, 3);
    EXPECT_EQ(lida->grade->celulas, g.celulas);

    // A response without a grid must decode with grade absent, not as an empty grid; the importer
    // relies on that to tell a names-only answer apart.
    RespostaLeitorXls semGrade;
    semGrade.nomes = QStringList{"Única"};
    const auto soNomes = DecodificaRespostaLeitorXls(CodificaRespostaLeitorXls(semGrade), {});
    ASSERT_TRUE(soNomes);
    EXPECT_EQ(soNomes->nomes, semGrade.nomes);
    EXPECT_FALSE(soNomes->grade);

    RespostaLeitorXls erro;
    erro.erro = "O arquivo x.xls está protegido por senha.";
    const auto comErro = DecodificaRespostaLeitorXls(CodificaRespostaLeitorXls(erro), {});
    ASSERT_TRUE(comErro);
    EXPECT_EQ(comErro->erro, erro.erro);
}

// From the cases, an answer is the signature line, then one record: 'N' with a count and that many
// texts, optionally followed by 'G' with rows, columns and rows × columns texts, or 'E' with one
// error text. Nothing may follow the last record.
TEST(RespostaLeitorXls, RespostasMalFormadasOuAlemDosLimitesSaoRecusadas)
{
    LimitesLeituraPlanilha limites;
    limites.linhas = 10;
    limites.colunas = 10;
    limites.celulas = 20;
    limites.planilhas = 2;
    // The signature every valid answer starts with; "QXLS2\n" is refused even with a well-formed
    // record after it.
    const QByteArray inicio = "QXLS1\n";
    // A valid names record with one sheet, "A", reused as the prefix of the grid cases.
    const QByteArray nomes = "N" + u32(1) + texto("A");
    const struct
    {
        const char *caso;
        QByteArray bytes;
    } casos[] = {
        {"vazia", ""},
        {"outra assinatura", "QXLS2\nN" + u32(0)},
        {"só a assinatura", inicio},
        {"tipo desconhecido", inicio + "X"},
        {"erro vazio", inicio + "E" + texto("")},
        {"erro com bytes depois", inicio + "E" + texto("falha") + "x"},
        {"nome além do fim", inicio + "N" + u32(1) + u32(100) + "abc"},
        {"planilhas demais", inicio + "N" + u32(3) + texto("a") + texto("b") + texto("c")},
        {"grade sem células", inicio + nomes + "G" + u32(1) + u32(2) + texto("x")},
        {"linhas demais", inicio + nomes + "G" + u32(11) + u32(1) + QByteArray(44, '\0')},
        {"células demais", inicio + nomes + "G" + u32(5) + u32(5) + QByteArray(100, '\0')},
        {"linhas sem colunas", inicio + nomes + "G" + u32(3) + u32(0)},
        {"célula além do fim", inicio + nomes + "G" + u32(1) + u32(1) + u32(0xFFFFFFFF)},
        {"bytes depois da grade", inicio + nomes + "G" + u32(1) + u32(1) + texto("x") + "y"},
        {"outro registro depois dos nomes", inicio + nomes + "E" + texto("x")},
    };
    // Each case must be refused. Worked limits: 11 rows exceeds 10; 5 × 5 = 25 cells exceeds 20
    // although both sides are within 10; 3 names exceed 2 sheets; a 1 × 2 grid with one text is
    // short; a text length of 0xFFFFFFFF runs past the end; an empty error text is also refused.
    for (const auto &c : casos)
        EXPECT_FALSE(DecodificaRespostaLeitorXls(c.bytes, limites)) << c.caso;
    // The same shape within the limits is read.
    EXPECT_TRUE(DecodificaRespostaLeitorXls(inicio + nomes + "G" + u32(1) + u32(1) + texto("x"), limites));
}

// Limits travel to the reading program as one text argument. Re-encoding the parsed result and
// comparing it with the original checks every field at once, including values above 32 bits such
// as 5'000'000'000 and 123456789012.
TEST(LimitesLeitorXls, PassamPeloArgumentoSemPerda)
{
    LimitesLeituraPlanilha l;
    l.bytesArquivo = 5'000'000'000;
    l.linhas = 7;
    l.celulas = 123456789012;
    l.segundosXls = 3;
    LimitesLeituraPlanilha lido;
    ASSERT_TRUE(LeArgumentoLimitesXls(ArgumentoLimitesXls(l), lido));
    EXPECT_EQ(ArgumentoLimitesXls(lido), ArgumentoLimitesXls(l));
    // Refused: empty, three fields, ten fields, a letter, a negative number, and 99999999999 in
    // the third field although the same shape with small numbers is accepted.
    for (const char *ruim : {"", "1,2,3", "1,2,3,4,5,6,7,8,x", "1,2,3,4,5,6,7,8,-1", "1,2,3,4,5,6,7,8,9,10",
                             "1,2,99999999999,4,5,6,7,8,9"})
        EXPECT_FALSE(LeArgumentoLimitesXls(QString::fromLatin1(ruim), lido)) << ruim;
}

// Uses the real reading program, whose path must be known; sheet 1 of estoque.xls must come back
// with more than one row and more than one column.
TEST(LeitorXlsEmProcesso, LeAPlanilhaPeloProgramaDeLeitura)
{
    ASSERT_FALSE(CaminhoLeitorXls().isEmpty());
    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(dadoPlanilha("estoque.xls"))) << leitor.erro().toStdString();
    EXPECT_EQ(leitor.nomesPlanilhas(), (QStringList{"Itens", "Resumo Geral", "Vazia"}));
    const std::optional<GradePlanilha> g = leitor.lePlanilha(1);
    ASSERT_TRUE(g) << leitor.erro().toStdString();
    EXPECT_GT(g->linhas, 1);
    EXPECT_GT(g->colunas, 1);
}

// Each case swaps in a script with one misbehaviour and checks the exact message the importer
// shows instead of failing itself.
TEST(LeitorXlsEmProcesso, FalhasDoProgramaViramMensagens)
{
    teste::PastaTemporaria pasta;
    const QString planilha = dadoPlanilha("estoque.xls");
    const QString danificado = "O arquivo estoque.xls está danificado ou não é uma planilha válida (";
    // Written for printf inside the script: the doubled backslashes reach the shell as \n and
    // octal escapes, so printf emits the signature line and a names record holding the single
    // sheet "A".
    const QByteArray nomes = "QXLS1\\nN\\001\\000\\000\\000\\001\\000\\000\\000A";
    // A signal kill (the shell kills itself with $$) and exit status 7 give the same message;
    // "exec sleep 30" replaces the shell so the timeout kills the sleeping process itself; an 'E'
    // answer from the reader is passed on verbatim.
    const struct
    {
        const char *caso;
        QByteArray corpo;
        QString erro;
    } casos[] = {
        {"falha de segmentação", "kill -SEGV $$", danificado + "a leitura foi interrompida por uma falha)."},
        {"status de erro", "exit 7", danificado + "a leitura foi interrompida por uma falha)."},
        {"resposta sem sentido", "echo lixo", danificado + "resposta inválida do leitor de .xls)."},
        {"não termina", "exec sleep 30", danificado + "leitura interrompida após 1 segundos)."},
        {"planilha sem grade", "printf '" + nomes + "'", danificado + "resposta incompleta do leitor de .xls)."},
        {"erro do leitor", "printf 'QXLS1\\nE\\005\\000\\000\\000falha'", "falha"},
    };
    LimitesLeituraPlanilha limites;
    // One second, so the case that never ends is cut after 1 second rather than waiting 30; the
    // expected message quotes this number.
    limites.segundosXls = 1;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The script file is rewritten under the same name for each case, and the variable is set
        // only while this iteration runs.
        const LeitorXlsSubstituto substituto(roteiro(pasta, "leitor.sh", c.corpo));
        LeitorPlanilha leitor(limites);
        // This script answers every call with names only, so opening succeeds but the sheet read
        // gets no grid and is reported as an incomplete answer.
        if (QByteArray(c.caso) == "planilha sem grade") {
            // The names come; the sheet read gets no grid.
            ASSERT_TRUE(leitor.abre(planilha)) << leitor.erro().toStdString();
            EXPECT_EQ(leitor.nomesPlanilhas(), QStringList{"A"});
            EXPECT_FALSE(leitor.lePlanilha(1));
        } else {
            EXPECT_FALSE(leitor.abre(planilha));
        }
        // erro() holds the message of whichever call failed last, opening or sheet read.
        EXPECT_EQ(leitor.erro(), c.erro);
    }
    // The variable names a file never written in the folder, so launching fails; only the start of
    // the message is checked.
    const LeitorXlsSubstituto ausente(pasta.arquivo("nao_existe"));
    LeitorPlanilha leitor;
    EXPECT_FALSE(leitor.abre(planilha));
    EXPECT_TRUE(leitor.erro().startsWith("Não foi possível executar o programa de leitura de planilhas .xls"))
        << leitor.erro().toStdString();
}

// The workbook under "hostil/" must still open and list the same three sheets as estoque.xls, so
// whatever the library does wrong stays in the separate reading process.
TEST(LeitorXlsEmProcesso, FalhaDaBibliotecaFicaNoProcessoDeLeitura)
{
    // A damaged workbook on which FreeXL (1.0.6) allocates a worksheet's cell
    // array again without freeing the first. The memory goes with the reading
    // program; the workbook is read as the library understands it.
    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(teste::dadoDeTeste("hostil/planilha_xls_celulas_realocadas.xls")))
        << leitor.erro().toStdString();
    EXPECT_EQ(leitor.nomesPlanilhas(), (QStringList{"Itens", "Resumo Geral", "Vazia"}));
}

// The answer size limit is checked at the boundary: a limit equal to the grid answer's size is
// read, one byte less is refused.
TEST(LeitorXlsEmProcesso, RespostaNoLimiteLidaAlemDoLimiteRecusada)
{
    teste::PastaTemporaria pasta;
    const QString planilha = dadoPlanilha("estoque.xls");
    const QByteArray nomes = "QXLS1\nN" + u32(1) + texto("Itens");
    // 1000 rows by 2 columns, so the loop below must supply 2000 cell texts in row order.
    QByteArray grade = nomes + "G" + u32(1000) + u32(2);
    for (int i = 0; i < 1000; ++i)
        grade += texto("P" + QByteArray::number(i)) + texto("Água mineral");
    // Saved to files so the script can send them byte for byte with cat instead of escaping binary
    // data.
    pasta.escreve("nomes.bin", nomes);
    pasta.escreve("grade.bin", grade);
    // The names when opening, the sheet when it is read.
    const LeitorXlsSubstituto substituto(
        roteiro(pasta, "leitor.sh",
                "if [ $# -ge 3 ]; then exec cat '" + pasta.arquivo("grade.bin").toUtf8() + "'; fi\n"
                "exec cat '" + pasta.arquivo("nomes.bin").toUtf8() + "'"));
    const struct
    {
        qint64 limite;
        bool lida;
    } casos[] = {{grade.size(), true}, {grade.size() - 1, false}};
    // The names answer is far smaller than either limit, so opening succeeds in both cases and
    // only the sheet read tests the boundary.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.limite);
        LimitesLeituraPlanilha limites;
        // Counts the bytes of the reader's whole answer, signature and names included, since the
        // limit is grade.size().
        limites.bytesRespostaXls = c.limite;
        LeitorPlanilha leitor(limites);
        ASSERT_TRUE(leitor.abre(planilha)) << leitor.erro().toStdString();
        const std::optional<GradePlanilha> g = leitor.lePlanilha(1);
        EXPECT_EQ(bool(g), c.lida);
        if (g) {
            EXPECT_EQ(g->linhas, 1000);
            // Row 1000, column 2 is the last cell written, "Água mineral", so rows and columns are
            // counted from 1.
            EXPECT_EQ(g->texto(1000, 2), "Água mineral");
        } else {
            // The limit is formatted by TextoQuantidade, the same way as the 134.217.728 in the
            // last message.
            EXPECT_EQ(leitor.erro(), "O arquivo estoque.xls excede o limite de leitura de planilhas: conteúdo lido da "
                                     "planilha com mais de "
                                         + TextoQuantidade(c.limite) + " bytes.");
        }
    }

    // With the program's own limit: a sheet whose texts pass 128 MiB (the
    // reading program writes them on and on) is refused.
    pasta.escreve("cabecalho.bin", nomes + "G" + u32(1000000) + u32(16));
    // The header announces 1,000,000 × 16 cells, then head sends 200,000,000 zero bytes and stops;
    // the total passes 134,217,728 (128 × 1024 × 1024) bytes, the figure the default limits
    // produce in the message.
    const LeitorXlsSubstituto interminavel(
        roteiro(pasta, "interminavel.sh",
                "if [ $# -ge 3 ]; then cat '" + pasta.arquivo("cabecalho.bin").toUtf8()
                    + "'; exec head -c 200000000 /dev/zero; fi\n"
                      "exec cat '" + pasta.arquivo("nomes.bin").toUtf8() + "'"));
    // Default-constructed limits, so the byte cap checked here is the default one.
    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(planilha)) << leitor.erro().toStdString();
    EXPECT_FALSE(leitor.lePlanilha(1));
    EXPECT_EQ(leitor.erro(), "O arquivo estoque.xls excede o limite de leitura de planilhas: conteúdo lido da planilha "
                             "com mais de 134.217.728 bytes.");
}

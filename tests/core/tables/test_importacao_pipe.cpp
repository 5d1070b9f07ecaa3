/*
 * Tests ImportaTextoPipeParaDataSet, which reads '|'-separated lines whose first line names the
 * columns, converts each value to the target field's type and, on success, saves the table to a
 * file. The Importacao fixture puts a scripted interaction, a status file name, the stock table
 * and a save path inside a temporary folder into OpcoesImportacaoPipe. Tests then check the rows,
 * the conversions, the error texts with line and field, the messages shown, and whether the saved
 * file equals the serialized table. They cover code cleaning, rejected values, empty results,
 * confirmed cancellation and failed saves.
 */
#include "base/arquivo_tabela.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/tabela.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "tables/importacao_pipe.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

struct Importacao
{
    teste::PastaTemporaria pasta;
    ModuloDados dm;
    InteracaoRoteirizada interacao;
    OpcoesImportacaoPipe op;

    explicit Importacao(DestinoPipe destino)
    {
        op.destino = destino;
        op.interacao = &interacao;
        // This path appears word for word in the first status text, so it is a Windows-style
        // string on every system.
        op.arquivoStatus = QStringLiteral("C:\\dados\\tabela.txt");
        op.tabelaEstoque = &dm.cdsDadosEstoque;
        op.arquivoGravacao = pasta.arquivo(QStringLiteral("Tabelas/gravada.bin")); // folder made by the save
    }

    bool gravouArquivo() const { return QFileInfo::exists(op.arquivoGravacao); }
    // The file holds exactly `t` as a table file.
    bool gravada(const Tabela &t) const
    {
        QFile f(op.arquivoGravacao);
        return f.open(QIODevice::ReadOnly) && f.readAll() == SerializaTabela(t);
    }
};

// Reads a field by name from the row at a visible position.
QString texto(const Tabela &t, int linha, const char *campo)
{
    return t.registro(linha).texto(t.indiceCampo(campo));
}

} // namespace

TEST(ImportaTextoPipe, TabelaFemLimpaCodigosAceitaSoSimEDescartaMargemComBarra)
{
    Importacao imp(DestinoPipe::TabelaFEM);
    // Headers are matched after trimming, and COLUNA_NOVA has no field, so it is ignored. " Sim
    // |2202.10.00 " becomes "Sim" and "22021000". "Nao" leaves FL_APLICAR empty. "40/50" in PC_MVA
    // drops its line. Neither "1|2" nor the empty line gives a row.
    const QStringList linhas = {
        " FL_APLICAR |CD_NCM|CD_CEST|PC_MVA|AL_CTE|DS_DESCRICAO|DS_MENSAGEM|COLUNA_NOVA",
        " Sim |2202.10.00 |0300100|40|2,5|Águas - com gás|msg|x",
        "Nao|12345||30||",
        "Sim|1234||40/50||Descartada|",
        "1|2",
        "",
        "Sim|84||12,5|||",
    };
    const ResultadoImportacaoPipe r = ImportaTextoPipeParaDataSet(linhas, imp.dm.cdsTabelaFEM, false, imp.op);
    EXPECT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.linhasImportadas, 3);
    const Tabela &fem = imp.dm.cdsTabelaFEM;
    ASSERT_EQ(fem.quantidade(), 3);
    // The FEM table is in CD_NCM order.
    EXPECT_EQ(texto(fem, 0, "CD_NCM"), "12345");
    EXPECT_EQ(texto(fem, 0, "FL_APLICAR"), "");
    EXPECT_EQ(texto(fem, 1, "CD_NCM"), "22021000");
    EXPECT_EQ(texto(fem, 1, "FL_APLICAR"), "Sim");
    EXPECT_EQ(texto(fem, 1, "PC_MVA"), "40");
    EXPECT_EQ(texto(fem, 1, "AL_CTE"), "2,5");
    EXPECT_EQ(texto(fem, 1, "DS_DESCRICAO"), "Águas - com gás");
    EXPECT_EQ(texto(fem, 2, "CD_NCM"), "84");
    EXPECT_EQ(texto(fem, 2, "PC_MVA"), "12,5");
    EXPECT_TRUE(imp.gravada(imp.dm.cdsTabelaFEM));
    EXPECT_EQ(imp.interacao.statusMostrados().first(), "Importando dados do arquivo C:\\dados\\tabela.txt...");
    // After this successful import, the last status is cleared.
    EXPECT_EQ(imp.interacao.ultimoStatus(), QString());
    EXPECT_TRUE(imp.interacao.mensagens().isEmpty());
}

TEST(ImportaTextoPipe, TabelaNcmComOitoDigitosEDescricaoSemHifens)
{
    Importacao imp(DestinoPipe::TabelaNCM);
    // "0101.21.00" loses its dots to give "01012100", and "123" is left-padded to "00000123".
    // Leading hyphens are removed but the space after them stays, so "-- Outros" becomes "
    // Outros".
    const QStringList linhas = {"CD_NCM|DS_NCM", "0101.21.00|-- Outros", "123|- Reprodutores de raça pura"};
    ASSERT_TRUE(ImportaTextoPipeParaDataSet(linhas, imp.dm.cdsTabelaNCM, true, imp.op).ok);
    const Tabela &ncm = imp.dm.cdsTabelaNCM;
    ASSERT_EQ(ncm.quantidade(), 2);
    EXPECT_EQ(texto(ncm, 0, "CD_NCM"), "01012100");
    EXPECT_EQ(texto(ncm, 0, "DS_NCM"), " Outros");
    EXPECT_EQ(texto(ncm, 1, "CD_NCM"), "00000123");
    EXPECT_EQ(texto(ncm, 1, "DS_NCM"), " Reprodutores de raça pura");
    EXPECT_EQ(imp.interacao.ultimoStatus(), "Concluído");
    EXPECT_EQ(imp.interacao.mensagens(), QStringList{"Concluído!"});
}

TEST(ImportaTextoPipe, ItensDeEstoqueNumeradosPelaLinha)
{
    Importacao imp(DestinoPipe::Estoque);
    Tabela &estoque = imp.dm.cdsDadosEstoque;
    // "cd_sped" matches despite its case. NR_REGISTRO follows the line's position among the data
    // lines, counting skipped ones: "A" gives 1, "xx" is skipped, "B" gives 3. The empty VR_FEM is
    // stored as null.
    const QStringList linhas = {"cd_sped|QT_PRODMERC|VR_FEM", "A|1,5|", "xx", "B|2|3,25"};
    ASSERT_TRUE(ImportaTextoPipeParaDataSet(linhas, estoque, false, imp.op).ok);
    ASSERT_EQ(estoque.quantidade(), 2);
    EXPECT_EQ(texto(estoque, 0, "NR_REGISTRO"), "1");
    EXPECT_EQ(texto(estoque, 0, "QT_PRODMERC"), "1,5");
    EXPECT_TRUE(estoque.registro(0).nulo(estoque.indiceCampo("VR_FEM")));
    EXPECT_EQ(texto(estoque, 1, "NR_REGISTRO"), "3");
    EXPECT_EQ(texto(estoque, 1, "VR_FEM"), "3,25");
    EXPECT_EQ(estoque.indiceAtual(), "INDEX1");
    EXPECT_TRUE(imp.gravada(estoque));
}

TEST(ImportaTextoPipe, ValorIlegivelParaAImportacaoEMantemAsLinhasAnteriores)
{
    struct Caso
    {
        QStringList linhas;
        const char *erro;
        int linhasFicam;
    };
    const Caso casos[] = {
        {{"CD_NCM|PC_MVA|FL_APLICAR", "1234|40|Sim", "5678|quarenta|Sim", "9999|1|Sim"},
         "'quarenta' não é um número válido (linha 3, campo PC_MVA)", 1},
        {{"CD_NCM|AL_CTE", "1234|1.2.3"}, "'1.2.3' não é um número válido (linha 2, campo AL_CTE)", 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.erro);
        Importacao imp(DestinoPipe::TabelaFEM);
        const ResultadoImportacaoPipe r = ImportaTextoPipeParaDataSet(c.linhas, imp.dm.cdsTabelaFEM, true, imp.op);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.erro, QString::fromUtf8(c.erro));
        EXPECT_GT(r.linhaErro, 0);
        EXPECT_EQ(imp.dm.cdsTabelaFEM.quantidadeTotal(), c.linhasFicam);
        EXPECT_FALSE(imp.gravouArquivo());
        // On error, nothing is saved, no message is shown and the status is cleared; the error
        // travels only in the result.
        EXPECT_TRUE(imp.interacao.mensagens().isEmpty()) << "the caller reports it";
        EXPECT_EQ(imp.interacao.ultimoStatus(), QString());
    }
}

TEST(ImportaTextoPipe, TiposDeCampoDeOutraTabela)
{
    Tabela t(QStringLiteral("generica"));
    t.defineCampos({Campo::inteiro("QT"), Campo::data("DT"), Campo::dataHora("DH"), Campo::texto("NM", 5)});
    InteracaoRoteirizada interacao;
    OpcoesImportacaoPipe op;
    op.interacao = &interacao;
    // QT, DT and DH take integer, dd/MM/yyyy date and date-time text. The NM text is cut to its
    // size of 5. Empty values become null. A generic text keeps its surrounding spaces: " x ".
    const QStringList linhas = {"QT|DT|DH|NM|IGNORADA", "1234|31/12/2023|01/02/2024 10:20:30|abcdefgh|z",
                                "||| x |"};
    ASSERT_TRUE(ImportaTextoPipeParaDataSet(linhas, t, false, op).ok);
    ASSERT_EQ(t.quantidade(), 2);
    EXPECT_EQ(t.registro(0).inteiro(0), 1234);
    EXPECT_EQ(t.registro(0).data(1), QDate(2023, 12, 31));
    EXPECT_EQ(t.registro(0).dataHora(2), QDateTime(QDate(2024, 2, 1), QTime(10, 20, 30)));
    EXPECT_EQ(t.registro(0).texto(3), "abcde") << "cut to the field size";
    EXPECT_TRUE(t.registro(1).nulo(0));
    EXPECT_TRUE(t.registro(1).nulo(1));
    EXPECT_EQ(t.registro(1).texto(3), " x ");

    Tabela u(QStringLiteral("generica"));
    u.defineCampos({Campo::data("DT")});
    const ResultadoImportacaoPipe r = ImportaTextoPipeParaDataSet({"DT", "32/13/2023"}, u, false, op);
    EXPECT_EQ(r.erro, "'32/13/2023' não é uma data válida (linha 2, campo DT)");

    // A dot is the decimal point, never a thousands separator.
    Tabela v(QStringLiteral("generica"));
    v.defineCampos({Campo::inteiro("QT")});
    EXPECT_EQ(ImportaTextoPipeParaDataSet({"QT", "1.234"}, v, false, op).erro,
              "'1.234' não é um número inteiro válido (linha 2, campo QT)");
}

TEST(ImportaTextoPipe, SemLinhasAvisaENaoGrava)
{
    Importacao imp(DestinoPipe::TabelaFEM);
    const ResultadoImportacaoPipe r =
        ImportaTextoPipeParaDataSet({"CD_NCM|PC_MVA", "1|2", "1234|2/3"}, imp.dm.cdsTabelaFEM, true, imp.op);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(imp.interacao.mensagens(), QStringList{"Nenhum registro foi importado!"});
    EXPECT_FALSE(imp.gravouArquivo());
}

TEST(ImportaTextoPipe, CancelamentoConfirmadoParaSemGravar)
{
    Importacao imp(DestinoPipe::TabelaFEM);
    // A progress step of 1 reports after every line. The interaction declines the first cancel
    // confirmation and accepts the second, so two questions are asked and the import stops
    // partway, keeping between 1 and 9 rows without saving.
    imp.op.passoProgresso = 1;
    imp.interacao.cancelaAposProgressos(2);
    imp.interacao.enfileiraResposta(Botao::Nao); // the first request is declined
    imp.interacao.enfileiraResposta(Botao::Sim);
    QStringList linhas = {"CD_NCM|PC_MVA"};
    for (int i = 0; i < 10; ++i)
        linhas << QStringLiteral("%1|10").arg(10000 + i);
    const ResultadoImportacaoPipe r = ImportaTextoPipeParaDataSet(linhas, imp.dm.cdsTabelaFEM, false, imp.op);
    EXPECT_TRUE(r.cancelado);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(imp.interacao.perguntas(), (QStringList{"Confirma cancelamento?", "Confirma cancelamento?"}));
    EXPECT_GT(imp.dm.cdsTabelaFEM.quantidadeTotal(), 0);
    EXPECT_LT(imp.dm.cdsTabelaFEM.quantidadeTotal(), 10);
    EXPECT_FALSE(imp.gravouArquivo());
}

// A save that fails ends the import not ok with the reason; the rows read
// stay in the table for the caller to put back.
TEST(ImportaTextoPipe, GravacaoQueFalhaDizOMotivo)
{
    Importacao imp(DestinoPipe::TabelaFEM);
    // A plain file named "ocupado" makes the folder ocupado/sub impossible to create. The error
    // shows that folder with native separators, and the single row read stays in the table.
    const QString ocupado = imp.pasta.arquivo(QStringLiteral("ocupado"));
    QFile arquivo(ocupado);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    imp.op.arquivoGravacao = ocupado + QStringLiteral("/sub/gravada.bin"); // a file where the folder should be
    const ResultadoImportacaoPipe r =
        ImportaTextoPipeParaDataSet({"CD_NCM|PC_MVA", "1234|40"}, imp.dm.cdsTabelaFEM, true, imp.op);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erro, "Não foi possível criar a pasta " + QDir::toNativeSeparators(ocupado + "/sub"));
    EXPECT_EQ(r.linhasImportadas, 1);
    EXPECT_EQ(imp.dm.cdsTabelaFEM.quantidadeTotal(), 1);
    EXPECT_FALSE(imp.gravouArquivo());
    EXPECT_TRUE(imp.interacao.mensagens().isEmpty()) << "the caller reports it";
}

/*
 * Checks the FEM margin table. For each code, the lookup that scans a Tabela
 * (RetornaParametrosFEM) and the indexed lookup (ConsultaFemTabela) must agree. ImportaTabFEMbin
 * must turn a pipe-separated text into the in-memory table and two written table files. Rows are
 * added through preenche into a ModuloDados's cdsTabelaFEM. InteracaoRoteirizada supplies the
 * chosen file from its queue and records messages and status for checking. Failed or cancelled
 * imports must keep the previous table and write no file.
 */
#include "tables/tabela_fem.h"

#include "stock/adaptadores_tabela.h"

#include "base/arquivo_tabela.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// One FEM row: the code prefix, the text of the apply flag, and the margin stored in PC_MVA.
struct LinhaFem
{
    const char *codigo;
    const char *aplicar;
    double margem;
};

// Appends each row, sets its three fields and posts it. A failed ASSERT here returns only from
// this helper, so later rows are skipped but the calling test goes on.
void preenche(Tabela &fem, std::initializer_list<LinhaFem> linhas)
{
    for (const LinhaFem &l : linhas) {
        ASSERT_TRUE(fem.acrescenta());
        fem.defineTexto("CD_NCM", l.codigo);
        fem.defineTexto("FL_APLICAR", l.aplicar);
        fem.defineReal("PC_MVA", l.margem);
        ASSERT_TRUE(fem.posta());
    }
}

// Runs both lookups on the same code so that any divergence between the scanning path and the
// indexed path shows up; the trace names the code.
void confere(const Tabela &fem, const QString &codigo, bool existe, double margem)
{
    SCOPED_TRACE(codigo.toStdString());
    const TParametrosFEM direto = RetornaParametrosFEM(fem, codigo);
    EXPECT_EQ(direto.existe, existe);
    EXPECT_DOUBLE_EQ(direto.MVA, margem);
    const MargemFem indexado = ConsultaFemTabela(fem).RetornaParametrosFEM(codigo);
    EXPECT_EQ(indexado.existe, existe);
    EXPECT_DOUBLE_EQ(indexado.MVA, margem);
}

} // namespace

// The longest matching prefix wins, and only rows flagged exactly 'Sim' count. With 12345 and 1234
// both flagged, 12345678 gets 40. Without the flag on 12345 it falls back to 30 from 1234.
TEST(TabelaFem, PrefixosDe8_5_4E2DigitosSoComSim)
{
    ModuloDados dm;
    preenche(dm.cdsTabelaFEM, {{"12345", "Sim", 40}, {"1234", "Sim", 30}});
    confere(dm.cdsTabelaFEM, "12345678", true, 40);

    ModuloDados semSim;
    preenche(semSim.cdsTabelaFEM, {{"12345", "", 40}, {"1234", "Sim", 30}});
    confere(semSim.cdsTabelaFEM, "12345678", true, 30);

    ModuloDados outros;
    preenche(outros.cdsTabelaFEM, {{"84713012", "Sim", 55.5},
                                   {"22", "Sim", 10},
                                   {"AB12", "Sim", 7},
                                   {"9999", "Não", 1},
                                   {"9999", "Sim", 2}, // a later row of the same code never answers
                                   {"3003", "sim", 4}});
    confere(outros.cdsTabelaFEM, "84713012", true, 55.5);
    confere(outros.cdsTabelaFEM, "22029900", true, 10);
    // Codes match regardless of letter case: 'ab129999' finds the 'AB12' row.
    confere(outros.cdsTabelaFEM, "ab129999", true, 7);
    confere(outros.cdsTabelaFEM, " 2 ", false, 0);
    confere(outros.cdsTabelaFEM, "99990000", false, 0);
    // The flag comparison does depend on case: 'sim' does not enable the 3003 row.
    confere(outros.cdsTabelaFEM, "30031000", false, 0);
    confere(outros.cdsTabelaFEM, "", false, 0);
}

// A table with no rows finds nothing. A Tabela with no fields at all, not even CD_NCM, must still
// return existe false.
TEST(TabelaFem, TabelaVaziaNaoEncontraNada)
{
    ModuloDados dm;
    confere(dm.cdsTabelaFEM, "12345678", false, 0);
    Tabela semCampos;
    EXPECT_FALSE(RetornaParametrosFEM(semCampos, "12345678").existe);
}

// The header puts the columns in a different order and adds a description. The Latin-1 text comes
// back as 'Águas'. The decimal comma in '30,5' reads as 30.5, which 84713012 finds through the
// 8471 prefix. Both written files, in the users folder and under Tabelas_Atualizáveis, must read
// back as the same two rows.
TEST(ImportaTabFEM, GeraOsDoisArquivosDaTabela)
{
    PastaTemporaria pasta;
    Pastas pastas(pasta.caminho());
    ASSERT_TRUE(pastas.CriaDiretorios());
    const QString texto = pasta.escreve("fem.txt", "FL_APLICAR|CD_NCM|PC_MVA|DS_DESCRICAO\r\n"
                                                   "Sim|2202.10.00|45|\xC1guas\r\n"
                                                   "Sim|8471|30,5|M\xE1quinas\r\n");
    ModuloDados dm;
    InteracaoRoteirizada interacao;
    interacao.enfileiraArquivo(texto);
    const ResultadoImportacaoFEM r = ImportaTabFEMbin(dm, pastas, interacao);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.linhas, 2);
    EXPECT_EQ(interacao.mensagens(), QStringList{"Concluído!"});
    EXPECT_EQ(interacao.ultimoStatus(), QString());
    EXPECT_EQ(r.arquivosGravados, (QStringList{pastas.DirUsuarios() + "/TabFEM.bin",
                                               pasta.caminho() + "/Tabelas_Atualizáveis/TabFEM.bin"}));
    for (const QString &arquivo : r.arquivosGravados) {
        Tabela lida;
        ASSERT_TRUE(LeArquivoTabela(lida, arquivo)) << arquivo.toStdString();
        EXPECT_EQ(lida.quantidadeTotal(), 2);
        const TParametrosFEM p = RetornaParametrosFEM(lida, "84713012");
        EXPECT_TRUE(p.existe);
        EXPECT_DOUBLE_EQ(p.MVA, 30.5);
    }
    EXPECT_EQ(dm.cdsTabelaFEM.registro(0).texto(dm.cdsTabelaFEM.indiceCampo("DS_DESCRICAO")), "Águas");
}

// A non-numeric margin reports its value, line and field. A file whose only data row yields no
// record reports that nothing was imported. In both cases conteudoInvalido is set, neither table
// file exists, and the earlier 9999 row still answers.
TEST(ImportaTabFEM, FalhasNaoPublicamNadaEMantemATabelaAnterior)
{
    struct Caso
    {
        const char *nome;
        QByteArray conteudo;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"margem.txt", "CD_NCM|PC_MVA|FL_APLICAR\r\n1111|10|Sim\r\n2222|dez|Sim\r\n",
         "'dez' não é um número válido (linha 3, campo PC_MVA)"},
        {"vazio.txt", "CD_NCM|PC_MVA|FL_APLICAR\r\n3333|40/50|Sim\r\n", "Nenhum registro foi importado!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        PastaTemporaria pasta;
        Pastas pastas(pasta.caminho());
        ASSERT_TRUE(pastas.CriaDiretorios());
        ModuloDados dm;
        preenche(dm.cdsTabelaFEM, {{"9999", "Sim", 12}});
        InteracaoRoteirizada interacao;
        // The text file's path is passed in directly, and nothing is queued on the interaction.
        const ResultadoImportacaoFEM r = ImportaTabFEMbin(dm, pastas, interacao, pasta.escreve(c.nome, c.conteudo));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.conteudoInvalido);
        EXPECT_EQ(interacao.mensagens(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_FALSE(QFileInfo::exists(ArquivoTabFEMUsuarios(pastas)));
        EXPECT_FALSE(QFileInfo::exists(ArquivoTabFEMPublicada(pastas)));
        EXPECT_EQ(dm.cdsTabelaFEM.quantidadeTotal(), 1);
        EXPECT_TRUE(RetornaParametrosFEM(dm.cdsTabelaFEM, "99990000").existe);
        EXPECT_EQ(interacao.ultimoStatus(), QString());
    }
}

// Nothing is queued, so the file choice comes back empty. escolhido is false, and the table, the
// messages and the status stay as they were.
TEST(ImportaTabFEM, CancelarAEscolhaNaoMudaNada)
{
    PastaTemporaria pasta;
    Pastas pastas(pasta.caminho());
    ModuloDados dm;
    preenche(dm.cdsTabelaFEM, {{"9999", "Sim", 12}});
    InteracaoRoteirizada interacao;
    const ResultadoImportacaoFEM r = ImportaTabFEMbin(dm, pastas, interacao);
    EXPECT_FALSE(r.escolhido);
    EXPECT_EQ(dm.cdsTabelaFEM.quantidadeTotal(), 1);
    EXPECT_TRUE(interacao.mensagens().isEmpty());
    EXPECT_EQ(interacao.ultimoStatus(), QString());
}

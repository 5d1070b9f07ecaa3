// The formatted spreadsheet export written to an .xlsx file: the column types
// and value texts handed to the writer, and the workbook read back.

#include "view/escritor_planilha_xlsx.h"

#include "base/interacao.h"
#include "base/tabela.h"
#include "stock/planilha_leitura.h"

#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::teste::PastaTemporaria;

namespace {

// Six fields, with DS_NOTA hidden, and three rows. The first row is full, the second is all empty,
// and the third has accents and a leap-day date.
void monta(Tabela &t)
{
    Campo oculto = Campo::texto(QStringLiteral("DS_NOTA"), 20, QStringLiteral("Nota"));
    // Hidden fields are left out of the export, which is why five columns are expected.
    oculto.visivel = false;
    t.defineCampos({Campo::texto(QStringLiteral("CD_SPED"), 20, QStringLiteral("Código")), oculto,
                    Campo::inteiro(QStringLiteral("NR_ITENS"), QStringLiteral("Itens")),
                    Campo::flutuante(QStringLiteral("VR_ITEM"), QStringLiteral("Valor")),
                    Campo::data(QStringLiteral("DT_REF"), QStringLiteral("Data")),
                    Campo::dataHora(QStringLiteral("DH_ENVIO"), QStringLiteral("Envio"))});
    const QList<QStringList> linhas{
        {"0001", "x", "-1500", "1234,5678", "05/03/2024", "05/03/2024 10:20:30"},
        {"", "", "", "", "", ""},
        {"Açúcar", "", "7", "0,1", "29/02/2024", "31/12/2023 23:59:59"},
    };
    for (const QStringList &l : linhas) {
        t.acrescenta();
        for (int c = 0; c < l.size(); ++c)
            t.defineTexto(c, l.at(c));
        // Each row is written through acrescenta, defineTexto per column index, and posta.
        t.posta();
    }
}

} // namespace

TEST(EscritorArquivoXlsx, TiposDasColunasETextosDosValores)
{
    Tabela t;
    monta(t);
    // The sheet name comes out as "Consulta_1".
    const ConteudoPlanilha c = ConteudoDaExportacao(MontaPlanilhaExportacao(t));
    EXPECT_EQ(c.nomePlanilha, "Consulta_1");
    ASSERT_EQ(c.colunas.size(), 5);
    const QList<QPair<QString, TipoColunaPlanilha>> esperadas{{"Código", TipoColunaPlanilha::Texto},
                                                              {"Itens", TipoColunaPlanilha::Inteiro},
                                                              {"Valor", TipoColunaPlanilha::Decimal},
                                                              {"Data", TipoColunaPlanilha::Data},
                                                              {"Envio", TipoColunaPlanilha::DataHora}};
    for (int i = 0; i < esperadas.size(); ++i) {
        EXPECT_EQ(c.colunas.at(i).titulo, esperadas.at(i).first);
        EXPECT_EQ(int(c.colunas.at(i).tipo), int(esperadas.at(i).second)) << i;
    }
    ASSERT_EQ(c.linhas.size(), 3);
    // Texts pass through as in the table: "0001" keeps its leading zeros and the decimal comma
    // stays.
    EXPECT_EQ(c.linhas.at(0), (QStringList{"0001", "-1500", "1234,5678", "05/03/2024", "05/03/2024 10:20:30"}));
    // An all-empty row stays in the output as five empty texts.
    EXPECT_EQ(c.linhas.at(1), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(c.linhas.at(2), (QStringList{"Açúcar", "7", "0,1", "29/02/2024", "31/12/2023 23:59:59"}));
}

TEST(EscritorArquivoXlsx, ExportacaoGravaOArquivoEFalhaSemPasta)
{
    PastaTemporaria pasta;
    Tabela t;
    monta(t);
    InteracaoRoteirizada ui;
    const QString caminho = pasta.arquivo(QStringLiteral("consulta.xlsx"));
    // A successful file export returns Gravada and shows no message.
    EXPECT_EQ(ExportaParaExcelFormatado(t, ui, EscritorArquivoXlsx(caminho)), ResultadoExportacaoPlanilha::Gravada);
    EXPECT_TRUE(ui.mensagens().isEmpty()) << ui.mensagens().join('\n').toStdString();

    LeitorPlanilha leitor;
    ASSERT_TRUE(leitor.abre(caminho)) << leitor.erro().toStdString();
    EXPECT_EQ(leitor.nomesPlanilhas(), QStringList{"Consulta_1"});
    // The workbook has only "Consulta_1", and it is read with index 1.
    const std::optional<GradePlanilha> g = leitor.lePlanilha(1);
    ASSERT_TRUE(g.has_value());
    // Four rows read back: the titles, then the three data rows, including the empty one.
    ASSERT_EQ(g->linhas, 4);
    EXPECT_EQ(g->celulas.at(0), (QStringList{"Código", "Itens", "Valor", "Data", "Envio"}));
    EXPECT_EQ(g->celulas.at(1), (QStringList{"0001", "-1500", "1234,5678", "05/03/2024", "05/03/2024 10:20:30"}));
    EXPECT_EQ(g->celulas.at(2), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(g->celulas.at(3), (QStringList{"Açúcar", "7", "0,1", "29/02/2024", "31/12/2023 23:59:59"}));

    QString erro;
    ui.limpa();
    const QString impossivel = pasta.arquivo(QStringLiteral("nao_existe/consulta.xlsx"));
    // The optional erro pointer receives the detailed reason, while the interaction shows only the
    // generic conversion message.
    EXPECT_EQ(ExportaParaExcelFormatado(t, ui, EscritorArquivoXlsx(impossivel, &erro)),
              ResultadoExportacaoPlanilha::Falha);
    EXPECT_EQ(ui.mensagens(), QStringList{"Erro detectado durante a conversão da consulta para o MS-Excel"});
    // The detailed reason names the missing folder.
    EXPECT_TRUE(erro.contains(QStringLiteral("nao_existe"))) << erro.toStdString();
}

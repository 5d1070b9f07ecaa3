/*
 * Checks the tables ModuloDados creates: their order, field counts, name lookup, field attributes,
 * indices and filter settings, and that the stock fields match the field catalogue. Two tests
 * cover start-up through DataModuleCreate, which writes the catalogue bytes into the application
 * folder over an existing file, leaves the stock table empty and in navigation, and reports a
 * message and a false result when the folder cannot be written. The last test covers
 * LimpaDadosAtuaisDoEstoque on a table left in edit. Each test builds its own ModuloDados, so no
 * state passes between them.
 */
#include "base/catalogo_campos.h"
#include "base/interacao.h"
#include "base/modulo_dados.h"
#include "base/pastas.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quorvel;

TEST(ModuloDados, TabelasNaOrdemDeCriacaoComSeusCampos)
{
    ModuloDados dm;
    QStringList nomes;
    QList<int> campos;
    for (Tabela *t : dm.tabelas()) {
        nomes << t->nome();
        campos << t->quantidadeCampos();
        // Every table starts with no rows.
        EXPECT_TRUE(t->vazia());
    }
    EXPECT_EQ(nomes, QStringList({"cdsEmpresas", "cdsHints", "cdsTabelaNCM", "cdsArquivosTransmissiveis",
                                  "cdsTabelaFEM", "cdsDadosEstoque", "cdsTotais"}));
    // Counts follow the name order above; cdsTotais has the same 38 fields as cdsDadosEstoque,
    // which the attribute test relies on position by position.
    EXPECT_EQ(campos, QList<int>({32, 3, 4, 23, 7, 38, 38}));
    // Lookup ignores letter case; an unknown name yields nullptr.
    EXPECT_EQ(dm.tabela("cdstabelancm"), &dm.cdsTabelaNCM);
    EXPECT_EQ(dm.tabela("nenhuma"), nullptr);

    // The stock fields are exactly the catalogue's fields.
    QSet<QString> doCatalogo;
    for (const EntradaCatalogo &e : EntradasCatalogoCampos())
        doCatalogo.insert(e.campo);
    const QStringList estoque = dm.cdsDadosEstoque.nomesCampos();
    // A set comparison ignores order and repeats, so the first and last stock fields are checked
    // separately.
    EXPECT_EQ(QSet<QString>(estoque.begin(), estoque.end()), doCatalogo);
    EXPECT_EQ(estoque.first(), "NR_REGISTRO");
    EXPECT_EQ(estoque.last(), "VR_FEM_FGP_REST");
    EXPECT_EQ(dm.cdsEmpresas.nomesCampos().first(), "ID");
    EXPECT_EQ(dm.cdsEmpresas.nomesCampos().last(), "DS_OBSERVACOES");
}

TEST(ModuloDados, AtributosDosCampos)
{
    ModuloDados dm;
    // An empty text or zero in a case is itself the expected value, not a skipped check.
    struct Caso
    {
        const char *tabela, *campo;
        TipoCampo tipo;
        int tamanho;
        const char *rotulo;
        int largura;
        bool visivel, somenteLeitura;
        int tag;
        const char *exibicao, *edicao, *mascara;
    };
    // Short aliases keep each case on one line.
    const TipoCampo T = TipoCampo::Texto, I = TipoCampo::Inteiro, F = TipoCampo::Flutuante, DH = TipoCampo::DataHora;
    // Cases span every table: hidden fields such as DS_FINALIDADE and VR_ICMS_ST, the read-only
    // FL_FEM, nonzero tags, display and edit formats on stock floats, and edit masks on texts such
    // as CD_NCM and DS_DATABASE.
    const Caso casos[] = {
        {"cdsEmpresas", "ID", I, 0, "", 0, true, false, 0, "", "", ""},
        {"cdsEmpresas", "DS_REGIME", T, 25, "Regime de apuração", 0, true, false, 0, "", "", ""},
        {"cdsEmpresas", "DS_FINALIDADE", T, 60, "Finalidade", 0, false, false, 0, "", "", ""},
        {"cdsEmpresas", "DS_MODALIDADE", T, 60, "Modalidade", 0, false, false, 1, "", "", ""},
        {"cdsEmpresas", "FL_SUBMODALIDADE", T, 1, "Cód.SubModalidade", 0, true, false, 1, "", "", ""},
        {"cdsEmpresas", "FL_IE_UNICA", T, 20, "", 0, true, false, 0, "", "", ""},
        {"cdsEmpresas", "DS_DATABASE", T, 10, "Data-Base", 0, true, false, 1, "", "", "!99/99/0099;1;_"},
        {"cdsEmpresas", "DS_MES_RELV", T, 6, "Mês lançamento RELV", 0, true, false, 0, "", "", "99/9999;0;_"},
        {"cdsEmpresas", "NR_DISPOSITIVO", T, 12, "Nr. dispositivo", 12, true, false, 0, "", "", ""},
        {"cdsEmpresas", "FL_SUBSTITUIR_ARQ", T, 1, "", 0, false, false, 1, "", "", ""},
        {"cdsEmpresas", "DS_OBSERVACOES", T, 300, "Observações", 0, false, false, 0, "", "", ""},
        {"cdsDadosEstoque", "NR_REGISTRO", I, 0, "Nr.Registro", 0, true, false, 0, "", "", ""},
        {"cdsDadosEstoque", "CD_NCM", T, 8, "Cód.NCM", 12, true, false, 0, "", "", "99999999;0;_"},
        {"cdsDadosEstoque", "DS_PRODMERC", T, 500, "Prod.Descrição", 50, true, false, 0, "", "", ""},
        {"cdsDadosEstoque", "QT_PRODMERC", F, 0, "Prod.Quantidade", 18, true, false, 0, "#,##0.0000", "0.0000", ""},
        {"cdsDadosEstoque", "QT_PROD_ST_REST", F, 0, "Qtde Prod. ST Rest.", 0, true, false, 0, "#,##0.0000", "0.0000", ""},
        {"cdsDadosEstoque", "VR_BC_ICMS", F, 0, "Vr.BC-ST", 20, true, false, 0, "#,##0.00", "0.00", ""},
        {"cdsDadosEstoque", "ALQ_MEDIA_ICMS_OP", F, 0, "Aliq.Méd.ICMS-Op.Próprias", 18, true, false, 0, "#,##0.00%", "0.00%", ""},
        {"cdsDadosEstoque", "VR_ICMS_ST", F, 0, "Vr.ICMS-ST", 20, false, false, 0, "#,##0.00", "0.00", ""},
        {"cdsDadosEstoque", "VR_FEM", F, 0, "Vr.FEM", 20, false, false, 0, "#,##0.00", "0.00", ""},
        {"cdsArquivosTransmissiveis", "QT_REGISTROS", I, 0, "Qtde.Registros", 0, true, false, 0, "", "", ""},
        {"cdsArquivosTransmissiveis", "DT_PROTOCOLO", DH, 0, "Data-Transmissão", 10, true, false, 0, "", "", ""},
        {"cdsArquivosTransmissiveis", "CD_IE", T, 13, "", 0, false, false, 0, "", "", ""},
        {"cdsArquivosTransmissiveis", "NR_PROTOCOLO", T, 20, "Nr.Protocolo", 0, true, false, 0, "", "", ""},
        {"cdsTabelaNCM", "CD_NCM", T, 8, "Código NCM", 0, true, false, 0, "", "", ""},
        {"cdsTabelaNCM", "DS_NCM", T, 300, "Descrição NCM", 70, true, false, 0, "", "", ""},
        {"cdsTabelaNCM", "FL_FEM", T, 1, "Incide FEM", 0, false, true, 0, "", "", ""},
        {"cdsTabelaFEM", "PC_MVA", F, 0, "Perc.MVA", 0, true, false, 0, "", "", ""},
        {"cdsTabelaFEM", "DS_MENSAGEM", T, 255, "Mensagem", 0, false, false, 0, "", "", ""},
        {"cdsHints", "DS_HINT", T, 120, "", 0, true, false, 0, "", "", ""},
        {"cdsTotais", "VR_ICMS_ST", F, 0, "Vr.ICMS-ST", 0, true, false, 0, "", "", ""},
    };
    for (const Caso &c : casos) {
        Tabela *t = dm.tabela(c.tabela);
        // Asserts stop the test at a missing table or field, since the lines below would otherwise
        // dereference nullptr or ask for field -1.
        ASSERT_NE(t, nullptr);
        const int i = t->indiceCampo(c.campo);
        ASSERT_GE(i, 0) << c.tabela << "." << c.campo;
        const Campo &f = t->campo(i);
        const std::string onde = std::string(c.tabela) + "." + c.campo;
        EXPECT_EQ(f.tipo, c.tipo) << onde;
        EXPECT_EQ(f.tamanho, c.tamanho) << onde;
        EXPECT_EQ(f.rotulo, QString::fromUtf8(c.rotulo)) << onde;
        EXPECT_EQ(f.largura, c.largura) << onde;
        EXPECT_EQ(f.visivel, c.visivel) << onde;
        EXPECT_EQ(f.somenteLeitura, c.somenteLeitura) << onde;
        EXPECT_EQ(f.tag, c.tag) << onde;
        EXPECT_EQ(f.formatoExibicao, c.exibicao) << onde;
        EXPECT_EQ(f.formatoEdicao, c.edicao) << onde;
        EXPECT_EQ(f.mascaraEdicao, c.mascara) << onde;
    }
    // Stock alignment by type; totals carry the stock labels.
    for (int i = 0; i < dm.cdsDadosEstoque.quantidadeCampos(); ++i) {
        const Campo &c = dm.cdsDadosEstoque.campo(i);
        EXPECT_EQ(c.alinhamento, c.tipo == TipoCampo::Texto ? Alinhamento::Esquerda : Alinhamento::Direita) << c.nome.toStdString();
        EXPECT_EQ(dm.cdsTotais.campo(i).nome, c.nome);
        EXPECT_EQ(dm.cdsTotais.campo(i).tipo, c.tipo);
        EXPECT_EQ(dm.cdsTotais.campo(i).rotulo, c.rotulo);
    }
}

TEST(ModuloDados, IndicesEFiltrosDeCadaTabela)
{
    ModuloDados dm;
    // INDEX1 and the NCM and hints indices exist but none of them is active, while the FEM and
    // media tables start with a named index active and the stock table is ordered by NR_REGISTRO.
    EXPECT_TRUE(dm.cdsEmpresas.existeIndice("INDEX1"));
    EXPECT_TRUE(dm.cdsEmpresas.indiceAtual().isEmpty());
    EXPECT_TRUE(dm.cdsTabelaNCM.existeIndice("cdsTabelaNCMIndex1"));
    EXPECT_TRUE(dm.cdsTabelaNCM.indiceAtual().isEmpty());
    EXPECT_TRUE(dm.cdsHints.existeIndice("cdsHintsIndex1"));
    EXPECT_EQ(dm.cdsTabelaFEM.indiceAtual(), "INDEX_NCM");
    EXPECT_EQ(dm.cdsArquivosTransmissiveis.indiceAtual(), "cdsArquivosTransmissiveisIndex1");
    EXPECT_EQ(dm.cdsDadosEstoque.ordemAtual().campos, QStringList({"NR_REGISTRO"}));

    for (Tabela *t : dm.tabelas()) {
        // filtroSemCaixa is expected on every table except cdsHints and cdsTotais.
        const bool semCaixa = t != &dm.cdsHints && t != &dm.cdsTotais;
        EXPECT_EQ(t->filtroSemCaixa(), semCaixa) << t->nome().toStdString();
    }

    // Media rows come newest first.
    Tabela &m = dm.cdsArquivosTransmissiveis;
    // Rows posted for days 3, 9 and 1 come back ordered by DT_ARQUIVO, newest first, so row 0 is
    // day 9 and row 2 is day 1.
    for (int dia : {3, 9, 1}) {
        ASSERT_TRUE(m.acrescenta());
        m.defineTexto("NM_ARQUIVO", QString("dia%1.zib").arg(dia));
        m.defineDataHora("DT_ARQUIVO", QDateTime(QDate(2024, 5, dia), QTime(10, 0)));
        ASSERT_TRUE(m.posta());
    }
    EXPECT_EQ(m.registro(0).texto("NM_ARQUIVO"), "dia9.zib");
    EXPECT_EQ(m.registro(2).texto("NM_ARQUIVO"), "dia1.zib");

    // The transmitter writes protocol numbers of up to 20 characters; none is cut.
    const QString protocolo = QStringLiteral("QX202400000000012345");
    // primeiro moves to the day-9 row before it is put in edit.
    ASSERT_TRUE(m.primeiro());
    ASSERT_TRUE(m.edita());
    m.defineTexto("NR_PROTOCOLO", protocolo);
    ASSERT_TRUE(m.posta());
    EXPECT_EQ(m.texto("NR_PROTOCOLO"), protocolo);
}

TEST(ModuloDados, InicioGravaOCatalogoEEsvaziaOEstoque)
{
    teste::PastaTemporaria tmp;
    const Pastas pastas(tmp.caminho());
    // A hand-edited catalogue file already sits in the folder; start-up must replace it with the
    // catalogue bytes.
    tmp.escreve("XmlDicio.xml", "<editado/>");
    ModuloDados dm;
    // A stock row is left open before start-up, which must still leave the table in navigation and
    // empty.
    ASSERT_TRUE(dm.cdsDadosEstoque.acrescenta());
    InteracaoRoteirizada ui;
    EXPECT_TRUE(dm.DataModuleCreate(pastas, &ui));
    // Success leaves no message and the dictionary active, parsed with root element "dados".
    EXPECT_TRUE(ui.mensagens().isEmpty());
    EXPECT_TRUE(dm.XMLDicioAtivo);
    EXPECT_EQ(dm.XMLDicio.documentElement().tagName(), "dados");
    EXPECT_EQ(tmp.le("XmlDicio.xml"), BytesCatalogoCampos());
    EXPECT_EQ(dm.cdsDadosEstoque.estado(), EstadoTabela::Navegacao);
    EXPECT_TRUE(dm.cdsDadosEstoque.vazia());

    // An application folder that cannot be written: the message, and start-up goes on.
    ModuloDados dm2;
    // This folder does not exist, so writing the catalogue fails: one message naming the file and
    // a false result, yet XMLDicioAtivo is still set.
    const Pastas semPasta(tmp.arquivo("nao/existe"));
    EXPECT_FALSE(dm2.DataModuleCreate(semPasta, &ui));
    ASSERT_EQ(ui.mensagens().size(), 1);
    EXPECT_TRUE(ui.mensagens().first().startsWith("Não foi possível gravar o arquivo ")) << ui.mensagens().first().toStdString();
    EXPECT_TRUE(dm2.XMLDicioAtivo);
}

TEST(ModuloDados, LimpaDadosAtuaisDoEstoqueCancelaEEsvazia)
{
    ModuloDados dm;
    Tabela &e = dm.cdsDadosEstoque;
    // NR_REGISTRO values 3, 2 and 1 are posted in that order; the stock ordering puts 1 in row 0.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(e.acrescenta());
        e.defineInteiro("NR_REGISTRO", 4 - i);
        ASSERT_TRUE(e.posta());
    }
    EXPECT_EQ(e.registro(0).inteiro("NR_REGISTRO"), 1) << "ordered by NR_REGISTRO";
    // The table is put in edit before the clear, which must still end in navigation with no rows
    // and controls enabled.
    ASSERT_TRUE(e.edita());
    dm.LimpaDadosAtuaisDoEstoque();
    EXPECT_EQ(e.estado(), EstadoTabela::Navegacao);
    EXPECT_TRUE(e.vazia());
    EXPECT_FALSE(e.controlesDesabilitados());
}

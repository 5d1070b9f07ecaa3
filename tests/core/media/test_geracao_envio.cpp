/*
 * Tests btGerarXMLClick, the command that builds the XML submission and its ZIB medium from the
 * stock table, together with the validation report's path and writer. Each test builds a Cenario
 * holding a stock table, declaration data and a scripted interaction, and installs hooks in
 * GanchosGeracao. The hooks count pending-stock saves, validate items and capture the report. The
 * order the command must follow is checked: refusals come before any question, the confirmation
 * depends on the data origin, every row is then validated, and only then are files written.
 * Pending stock is saved exactly once after the question, whatever the outcome.
 */
#include "base/regras_tabelas.h"
#include "base/versao.h"
#include "media/geracao_envio.h"
#include "stock/ambiente_estoque.h"
#include "stock/fontes_regras_item.h"
#include "tables/arquivo_tabela_ncm.h"
#include "util/codificacao.h"
#include "util/gravacao_segura.h"

#include "apoio_declaracao.h"
#include "gtest_qt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

QStringList arquivosGerados(const Cenario &c)
{
    // A successful generation is expected to leave two files in total across both folders, and any
    // refusal none.
    return QDir(c.dirXml()).entryList(QDir::Files) + QDir(c.dirZib()).entryList(QDir::Files);
}

// A negative nrRegistro keeps the number c.item assigns; otherwise the last row is edited and
// posted so that the new NR_REGISTRO is committed before generation runs.
void umItem(Cenario &c, qint64 nrRegistro = -1)
{
    c.item({{"CD_SPED", "A"}, {"CD_NCM", "22030000"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", 1.0}});
    if (nrRegistro >= 0) {
        Tabela &t = c.dm.cdsDadosEstoque;
        t.ultimo();
        t.edita();
        t.defineInteiro("NR_REGISTRO", nrRegistro);
        t.posta();
    }
}

TEST(GeracaoEnvio, RecusasAntesDeQualquerPergunta)
{
    const QString semDados = QStringLiteral("Geração de envio não aplicável!\n\nSem dados nesta grade.");
    const QString linhaInicial = QStringLiteral(
        "Há uma linha de registro inicializada automaticamente nesta planilha aguardando entrada de dados!\n\n"
        "Para continuar como SEM MOVIMENTO exclua essa informação pela opção (-) da barra de manutenção.");
    const QString incompativeis =
        QStringLiteral("Há dados na grade gerados incompatíveis com a indicação para gerar como SEM MOVIMENTO!");
    const QString revise = QStringLiteral(
        "Revise as informações na tela de cadastro da empresa, quanto à correta seleção dos parâmetros <Regime de "
        "Apuração> e <Finalidade>");
    const QString empresaInvalida = QStringLiteral("CNPJ inválido!");

    const struct
    {
        const char *nome;
        // Used by the "linha com registro 0" case: a single row numbered 0 counts as no data, just
        // like an empty table.
        int itens;             // rows (-1: one row with NR_REGISTRO 0)
        bool semMovimento;
        bool codigoInvalido;
        bool empresaInvalida;
        QString mensagem;
        bool abreCadastro;
    } casos[] = {
        {"tabela vazia", 0, false, false, false, semDados, false},
        {"linha com registro 0", -1, false, false, false, semDados, false},
        {"sem movimento com uma linha", 1, true, false, false, linhaInicial, false},
        {"sem movimento com linhas", 3, true, false, false, incompativeis, false},
        {"código fora da lista", 2, false, true, false, revise, true},
        {"empresa inválida", 2, false, false, true, empresaInvalida, true},
    };
    for (const auto &k : casos) {
        // A fresh Cenario for each case keeps files and recorded messages from leaking between
        // cases.
        Cenario c(QStringLiteral("11"));
        if (k.itens < 0)
            umItem(c, 0);
        for (int i = 0; i < k.itens; ++i)
            umItem(c);
        if (k.codigoInvalido)
            c.dados.ArquivoEstoque_Xml = c.dirXml() + QStringLiteral("/AE0012345678901_391_RS004855.2015.xml");
        int cadastroAberto = 0;
        int gravacoes = 0;
        GanchosGeracao g;
        g.abreCadastroEmpresa = [&] { ++cadastroAberto; };
        g.gravaEstoquePendente = [&] { ++gravacoes; };
        g.validaEmpresa = [&] { return k.empresaInvalida ? empresaInvalida : QString(); };
        // Every question would be answered Yes, so an empty question list proves the refusal came
        // before the question, not from a No answer.
        c.interacao.respondeSim(true);

        const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, k.semMovimento, g, c.interacao);
        EXPECT_EQ(int(r.desfecho), int(DesfechoGeracao::Recusada)) << k.nome;
        EXPECT_EQ(c.interacao.mensagens(), QStringList{k.mensagem}) << k.nome;
        EXPECT_TRUE(c.interacao.perguntas().isEmpty()) << k.nome;
        EXPECT_EQ(cadastroAberto, k.abreCadastro ? 1 : 0) << k.nome;
        // A refusal happens before the question, so pending stock is not saved.
        EXPECT_EQ(gravacoes, 0) << k.nome;
        EXPECT_TRUE(arquivosGerados(c).isEmpty()) << k.nome;
    }
}

TEST(GeracaoEnvio, PerguntaDeConfirmacaoPelaOrigemDosDados)
{
    const QString digitada = QStringLiteral(
        "Esta apuração já se encontra como finalizada?\n\nRecomenda-se gerar o arquivo para envio apenas quando "
        "efetivamente a digitação se der como concluída e com isso evitar transmissões desnecessárias");
    const QString importada = QStringLiteral("Confirma geração da mídia para envio?");
    // Origin "1" gets the warning titled "Aviso"; origins "2" and "3" get the confirmation. With
    // no movement, origin "1" is asked nothing and writes at once.
    const struct
    {
        const char *origem;
        bool semMovimento;
        QString pergunta; // empty: none
        QString titulo;
    } casos[] = {
        {"1", false, digitada, "Aviso"},
        {"2", false, importada, "Confirmação"},
        {"3", false, importada, "Confirmação"},
        {"2", true, importada, "Confirmação"},
        {"1", true, QString(), QString()},
    };
    for (const auto &k : casos) {
        for (const Botao resposta : {Botao::Nao, Botao::Sim}) {
            Cenario c(QStringLiteral("11"));
            c.dados.FL_ORIGEMDADOS = QString::fromLatin1(k.origem);
            // Without movement the table is left empty, because rows would be refused as
            // incompatible with SEM MOVIMENTO.
            if (!k.semMovimento)
                umItem(c);
            c.interacao.enfileiraResposta(resposta);
            int gravacoes = 0;
            GanchosGeracao g;
            g.gravaEstoquePendente = [&] { ++gravacoes; };
            const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, k.semMovimento, g, c.interacao);

            const QString onde = QStringLiteral("origem %1 sem movimento %2 resposta %3")
                                     .arg(k.origem).arg(k.semMovimento).arg(textoBotao(resposta));
            if (k.pergunta.isEmpty()) {
                EXPECT_TRUE(c.interacao.perguntas().isEmpty()) << onde.toStdString();
                EXPECT_EQ(int(r.desfecho), int(DesfechoGeracao::Gravada)) << onde.toStdString();
            } else {
                ASSERT_EQ(c.interacao.perguntas(), QStringList{k.pergunta}) << onde.toStdString();
                for (const EventoInteracao &e : c.interacao.eventos()) {
                    if (e.tipo == EventoInteracao::Pergunta) {
                        EXPECT_EQ(e.titulo, k.titulo);
                    }
                }
                // Yes writes the two files with outcome Gravada; No returns NaoConfirmada and
                // writes nothing.
                const bool gravou = resposta == Botao::Sim;
                EXPECT_EQ(int(r.desfecho),
                          int(gravou ? DesfechoGeracao::Gravada : DesfechoGeracao::NaoConfirmada))
                    << onde.toStdString();
                EXPECT_EQ(arquivosGerados(c).size(), gravou ? 2 : 0) << onde.toStdString();
            }
            // Pending stock changes are saved on every way out after the question.
            EXPECT_EQ(gravacoes, 1) << onde.toStdString();
        }
    }
}

TEST(GeracaoEnvio, ItensComErrosDaoORelatorioENenhumArquivo)
{
    Cenario c(QStringLiteral("11"));
    for (int i = 0; i < 6; ++i)
        umItem(c);
    // A document from an earlier generation stays as it is.
    QFile anterior(c.xml());
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write("anterior");
    anterior.close();

    QVector<int> posicoes;
    GanchosGeracao g;
    g.validaItem = [&](Tabela &t, int posicao, QStringList &erros) {
        posicoes << posicao;
        // Positions are 1-based while linhaAtual is 0-based, so position 2 is validated with the
        // cursor on row 1.
        EXPECT_EQ(t.linhaAtual(), posicao - 1);
        if (posicao == 2 || posicao == 5)
            erros << QStringLiteral("- Registro: %1 Cód.NCM (x) não localizado na lista de códigos NCM atual!")
                         .arg(posicao, -7);
    };
    QString tituloExibido;
    QStringList linhasExibidas;
    g.exibeRelatorio = [&](const QString &titulo, const QStringList &linhas) {
        tituloExibido = titulo;
        linhasExibidas = linhas;
    };
    c.dados.DS_REGIME = QStringLiteral("1 - Simples Nacional");
    c.dados.DS_FINALIDADE = QStringLiteral("1 - Pagamento");
    c.dados.DS_MODALIDADE = QStringLiteral("1 - Estoque-ST");
    c.interacao.respondeSim(true);

    const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, false, g, c.interacao);
    EXPECT_EQ(int(r.desfecho), int(DesfechoGeracao::ComInconsistencias));
    // Validation does not stop at the first error: all six rows are visited, and both errors are
    // reported.
    EXPECT_EQ(posicoes, QVector<int>({1, 2, 3, 4, 5, 6})); // every item is checked
    EXPECT_EQ(c.interacao.mensagens(),
              QStringList{"Detectadas inconsistências que impedem a geração do arquivo XML para envio!\n\n"
                          "Clique OK para ver o relatório"});
    // The report starts with a header naming the company and the version, then a line of 220
    // dashes, then the error lines in row order.
    const QStringList esperado = {
        c.dados.empresaSelecionada + " - Validação processada em: 05/03/2024 14:30:15 - Versão: " + VersaoAtual(),
        QString(220, QLatin1Char('-')),
        "- Registro: 2       Cód.NCM (x) não localizado na lista de códigos NCM atual!",
        "- Registro: 5       Cód.NCM (x) não localizado na lista de códigos NCM atual!",
    };
    EXPECT_EQ(r.slErros, esperado);
    EXPECT_EQ(linhasExibidas, esperado);
    EXPECT_EQ(tituloExibido, VersaoAtual() + " - Regime apuração: 1 - Simples Nacional | Finalidade: 1 - Pagamento"
                                             " | Modalidade 1 - Estoque-ST");
    QFile f(c.xml());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("anterior"));
    EXPECT_TRUE(QDir(c.dirZib()).entryList(QDir::Files).isEmpty());

    // The report is proposed below the application folder and saved as the
    // user's other texts.
    EXPECT_EQ(r.caminhoRelatorio, c.pasta.caminho() + "/Arquivos_Textos/Resultado_Validacao_0012345678901_1110_"
                                      "COMÉRCIO SÃO JOÃO & FILHOS _LTDA_.txt");
    // The report is written only on this separate call; the command just returns the lines and the
    // proposed path.
    const ResultadoOperacao gravado = GravaRelatorioValidacao(r.caminhoRelatorio, r.slErros);
    ASSERT_TRUE(gravado) << gravado.erro.toStdString();
    QFile relatorio(r.caminhoRelatorio);
    ASSERT_TRUE(relatorio.open(QIODevice::ReadOnly));
    // The saved file must hold the same lines encoded as Windows-1252.
    EXPECT_EQ(relatorio.readAll(), codificaLinhasWindows1252(esperado));
}

TEST(GeracaoEnvio, NomeDaEmpresaNaoTiraORelatorioDaSuaPasta)
{
    DadosDeclaracao d;
    d.DirCorrente = QStringLiteral("/app/");
    d.CD_IE = QStringLiteral("0012345678901");
    d.FL_REGIME = QStringLiteral("1");
    d.FL_FINALIDADE = QStringLiteral("1");
    d.FL_MODALIDADE = QStringLiteral("1");
    d.FL_SUBMODALIDADE = QStringLiteral("0");
    const struct
    {
        const char *nome;
        const char *arquivo;
    } casos[] = {
        {"../../etc/passwd", "_.._etc_passwd"},
        {"A/B\\C:D*E?F\"G<H>I|J", "A_B_C_D_E_F_G_H_I_J"},
        {" .. Empresa Ltda. ", "Empresa Ltda"},
    };
    for (const auto &k : casos) {
        d.NM_EMPRESA = QString::fromUtf8(k.nome);
        // The 1110 part joins FL_REGIME, FL_FINALIDADE, FL_MODALIDADE and FL_SUBMODALIDADE (1, 1,
        // 1 and 0) after CD_IE.
        EXPECT_EQ(CaminhoRelatorioValidacao(d),
                  "/app/Arquivos_Textos/Resultado_Validacao_0012345678901_1110_" + QString::fromUtf8(k.arquivo)
                      + ".txt")
            << k.nome;
    }
}

TEST(GeracaoEnvio, ValidacaoPodeAlterarOItemAntesDeEleSerEscrito)
{
    Cenario c(QStringLiteral("11"));
    umItem(c);
    GanchosGeracao g;
    bool considerar = true;
    // The command gets a pointer to the flag, and the hook sees it set to false while it
    // validates.
    g.ConsiderarProcedimento = &considerar;
    // As the item rules do: an empty description takes the NCM's.
    g.validaItem = [&](Tabela &t, int, QStringList &) {
        EXPECT_FALSE(considerar);
        // The hook leaves the row in edit. The command must post it before writing, since the XML
        // holds the new description and the table is no longer in edit afterwards.
        t.edita();
        t.defineTexto("DS_PRODMERC", QStringLiteral("Cervejas de malte"));
    };
    c.interacao.respondeSim(true);
    const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, false, g, c.interacao);
    ASSERT_EQ(int(r.desfecho), int(DesfechoGeracao::Gravada));
    QFile f(c.xml());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(texto(leElementos(f.readAll()), "dados/registro/ds_prodmerc"), "Cervejas de malte");
    EXPECT_FALSE(c.dm.cdsDadosEstoque.emEdicao());
    EXPECT_EQ(c.dm.cdsDadosEstoque.texto("DS_PRODMERC"), "Cervejas de malte");
}

TEST(GeracaoEnvio, CancelarNoMeioDosItensNaoGravaNada)
{
    Cenario c(QStringLiteral("11"));
    {
        Tabela &t = c.dm.cdsDadosEstoque;
        // Carga bulk-loads 3000 rows, enough for the run to report progress many times before the
        // cancel is requested.
        Tabela::Carga carga(t, 3000);
        for (int i = 0; i < 3000; ++i) {
            carga.novaLinha();
            carga.defineInteiro(t.indiceCampo("NR_REGISTRO"), i + 1);
            carga.defineTexto(t.indiceCampo("CD_NCM"), QStringLiteral("22030000"));
            carga.defineReal(t.indiceCampo("QT_PRODMERC"), i);
        }
    }
    c.interacao.respondeSim(true);
    // The cancel fires after ten progress reports, and respondeSim(true) confirms it when the
    // command asks.
    c.interacao.cancelaAposProgressos(10);
    int gravacoes = 0;
    GanchosGeracao g;
    g.gravaEstoquePendente = [&] { ++gravacoes; };
    const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, false, g, c.interacao);
    EXPECT_EQ(int(r.desfecho), int(DesfechoGeracao::Cancelada));
    EXPECT_EQ(c.interacao.perguntas().last(), QStringLiteral("Confirma cancelamento?"));
    EXPECT_EQ(c.interacao.mensagens(),
              QStringList{"Geração cancelada pelo usuário!\n\nNenhum arquivo foi gravado."});
    // The loop stopped before the last row, and nothing was written even though the earlier rows
    // were processed.
    EXPECT_LT(c.interacao.ultimaPosicao(), 3000);
    EXPECT_TRUE(arquivosGerados(c).isEmpty());
    // Pending stock is still saved once on the cancel path.
    EXPECT_EQ(gravacoes, 1);
    // The table is back in its own order with the cursor on the first row.
    EXPECT_EQ(c.dm.cdsDadosEstoque.linhaAtual(), 0);
    EXPECT_EQ(c.dm.cdsDadosEstoque.ordemAtual().campos, QStringList{"NR_REGISTRO"});
    EXPECT_FALSE(c.dm.cdsDadosEstoque.controlesDesabilitados());
}

// A cancel request asks before anything stops; only "Sim" cancels.
TEST(GeracaoEnvio, PedidoDeCancelamentoPerguntaAntes)
{
    struct Caso
    {
        const char *nome;
        Botao resposta;
        bool cancela;
    };
    // Escape is pressed before the run. The first queued answer confirms the generation, and the
    // second answers the cancel question. With No, generation goes on and writes both files.
    for (const Caso &k : {Caso{"Sim", Botao::Sim, true}, Caso{"Não", Botao::Nao, false}}) {
        Cenario c(QStringLiteral("11"));
        umItem(c);
        c.interacao.cancela(); // Escape pressed while the task runs
        c.interacao.enfileiraResposta(Botao::Sim); // generate
        c.interacao.enfileiraResposta(k.resposta);
        c.interacao.respondeSim(true);
        // {} leaves every hook empty, so the command uses its defaults.
        const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, false, {}, c.interacao);
        EXPECT_EQ(c.interacao.perguntas().value(1), QStringLiteral("Confirma cancelamento?")) << k.nome;
        EXPECT_EQ(c.interacao.perguntas().count(QStringLiteral("Confirma cancelamento?")), 1) << k.nome;
        EXPECT_EQ(r.desfecho == DesfechoGeracao::Cancelada, k.cancela) << k.nome;
        EXPECT_EQ(arquivosGerados(c).size(), k.cancela ? 0 : 2) << k.nome;
        // No question is asked outside the running task.
        EXPECT_EQ(c.interacao.consultasForaDeTarefa(), 0) << k.nome;
    }
}

// Without stand-ins the command calls the modules itself: the NCM table is
// loaded from the installed file when empty, the item rules check every row
// (an unknown code is an error; an empty description takes the NCM's), the
// changed items go through the stock table's after-post rule, and the stock
// file is saved once the rules enabled "Gravar em arquivo".
TEST(GeracaoEnvio, ChamaAsRegrasDoItemATabelaNcmEOEstoque)
{
    const struct
    {
        const char *nome;
        const char *ncmSegundoItem;
        DesfechoGeracao desfecho;
    } casos[] = {
        {"códigos conhecidos", "22030000", DesfechoGeracao::Gravada},
        {"código desconhecido", "99999999", DesfechoGeracao::ComInconsistencias},
    };
    for (const auto &k : casos) {
        Cenario c(QStringLiteral("11"));
        Tabela &estoque = c.dm.cdsDadosEstoque;
        for (const char *codigo : {"22030000", k.ncmSegundoItem}) {
            c.item({{"CD_SPED", "A"}, {"CD_NCM", codigo}, {"TP_UNIDADE", "UN"}, {"TP_VALOR", "1"},
                    {"QT_PRODMERC", 2.0}, {"VR_UNITARIO_PMPF", 10.0}, {"VR_BC_ST", 20.0},
                    {"ALQ_ICMS_ST", 18.0}, {"VR_ICMS_ST", 3.6}});
        }

        const QString tabelaNcm = c.pasta.arquivo(QStringLiteral("Arquivos_BIN/TabNCM.bin"));
        QDir().mkpath(QFileInfo(tabelaNcm).path());
        // The installed NCM file holds one code, which the command loads into the empty
        // cdsTabelaNCM; quantidadeTotal then reads 1.
        ASSERT_TRUE(GravaArquivoTabelaNcm({{"22030000", "Cervejas de malte", "", ""}}, tabelaNcm));
        // The lookup the item rules use: 22030000 is known and 99999999 is not.
        ConsultaNcmMapa ncm;
        ncm.adiciona(QStringLiteral("22030000"), QStringLiteral("Cervejas de malte"));
        RegrasTabelas regras(c.dm, c.interacao);
        AmbienteEstoque ambiente;
        ambiente.dm = &c.dm;
        ambiente.interacao = &c.interacao;
        ambiente.empresa.FinaModa = QStringLiteral("11");
        ambiente.empresa.ArquivoEstoque_Csv = c.pasta.arquivo(QStringLiteral("estoque.csv"));
        ambiente.empresa.ArquivoEstoque_Bin = c.pasta.arquivo(QStringLiteral("estoque.bin"));

        GanchosGeracao g;
        ContextoRegrasItem contexto;
        contexto.regime = c.dados.FL_REGIME;
        contexto.finaModa = QStringLiteral("11");
        contexto.regimeFinaModaValidas = c.dados.RegimeFinaModaValidas;
        contexto.ncm = &ncm;
        g.regrasItem = contexto;
        g.tabelaNcm = &c.dm.cdsTabelaNCM;
        g.arquivoTabelaNcm = tabelaNcm;
        g.estoque = &ambiente;
        g.regras = &regras;
        c.interacao.respondeSim(true);

        const ResultadoGeracao r = btGerarXMLClick(estoque, c.dados, false, g, c.interacao);
        ASSERT_EQ(int(r.desfecho), int(k.desfecho)) << k.nome << r.slErros.join('\n').toStdString();
        EXPECT_EQ(c.dm.cdsTabelaNCM.quantidadeTotal(), 1) << k.nome;
        estoque.primeiro();
        EXPECT_EQ(estoque.texto("DS_PRODMERC"), QStringLiteral("Cervejas de malte")) << k.nome;
        // The item rules enabled "Gravar em arquivo", and the stock CSV is saved even when
        // generation stops with errors.
        EXPECT_TRUE(regras.tela.botaoGravarHabilitado) << k.nome;
        EXPECT_TRUE(QFileInfo::exists(ambiente.empresa.ArquivoEstoque_Csv)) << k.nome;
        if (k.desfecho == DesfechoGeracao::Gravada) {
            QFile f(c.xml());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(texto(leElementos(f.readAll()), "dados/registro/ds_prodmerc"), "Cervejas de malte");
        } else {
            // Three lines: the header, the dash line and the single error for row 2, whose number
            // is padded to seven characters.
            ASSERT_EQ(r.slErros.size(), 3) << r.slErros.join('\n').toStdString();
            EXPECT_TRUE(r.slErros.at(2).startsWith(QStringLiteral("- Registro: 2       ")))
                << r.slErros.at(2).toStdString();
            EXPECT_TRUE(r.slErros.at(2).contains(QStringLiteral("(99999999) não localizado")))
                << r.slErros.at(2).toStdString();
        }
    }
}

TEST(GeracaoEnvio, StatusDaGeracaoNaOrdem)
{
    Cenario c(QStringLiteral("11"));
    umItem(c);
    c.interacao.respondeSim(true);
    btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, false, {}, c.interacao);
    // Each empty string clears the status between stages, and "Concluído!" stays as the last text.
    EXPECT_EQ(c.interacao.statusMostrados(),
              QStringList({"Indexando o arquivo. Aguarde...", "Arquivo indexado", "",
                           "Gerando dados de cabeçaho e parâmetros gerais do estoque. Aguarde...", "",
                           "Gerando mídia para envio. Aguarde...", "", "Concluído!"}));
}

// A report that cannot be saved: the reason comes back and nothing is left.
TEST(GeracaoEnvio, RelatorioQueNaoPodeSerGravadoDevolveOMotivo)
{
    PastaTemporaria pasta;
    const QString comum = pasta.escreve(QStringLiteral("comum.txt"), "x");
    struct Caso { const char *nome; QString caminho; QString motivo; };
    // One path needs a folder below an ordinary file, and the other path is itself a folder; both
    // fail before any text is written.
    const Caso casos[] = {
        {"pasta sob um arquivo", comum + QStringLiteral("/Arquivos_Textos/relatorio.txt"),
         QStringLiteral("a pasta não pôde ser criada")},
        {"caminho que é uma pasta", pasta.caminho(), QStringLiteral("o caminho é uma pasta")},
    };
    for (const Caso &c : casos) {
        const ResultadoOperacao r = GravaRelatorioValidacao(c.caminho, {QStringLiteral("Item 1: NCM inválido")});
        EXPECT_FALSE(r) << c.nome;
        // The error text comes from mensagemErroGravacao, with the path and the reason.
        EXPECT_EQ(r.erro, mensagemErroGravacao(c.caminho, c.motivo)) << c.nome;
    }
    // Only the ordinary file remains, so neither failure left a folder or a partial file behind.
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"comum.txt"});
}

} // namespace

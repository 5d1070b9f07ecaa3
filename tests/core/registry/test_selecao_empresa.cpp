/*
 * Tests the company-selection code: the base file name built from a company record's fields, the
 * per-company stock file paths, the field widths of the company record copy, and the double-click
 * selection flow on the company list. The Ambiente fixture copies a test register into a temporary
 * folder, opens a session on it, builds the list and replaces the session hooks with lambdas that
 * record their names in order. Each selection goes through Ambiente::seleciona, which points the
 * list at a company ID and calls ListBoxEmpresasDblClick. Results are read from the returned
 * ResultadoSelecaoEmpresa, the session state, the messages and status lines of the scripted
 * interaction, and the files left in the temporary folder.
 */
#include "session/sessao.h"
#include "empresas_teste.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"
#include "registry/arquivo_empresas.h"
#include "registry/empresa.h"
#include "registry/lista_empresas.h"
#include "registry/selecao_empresa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

// Table-driven check of RetornaNomeBaseEmpresa. Traced on the first case, the name is "AE" plus
// the IE digits, then regime, finalidade, modalidade and motivo ("1423"). Next comes "DC" plus the
// number padded to six digits ("048589"), then "_2023", "MA012024" and "LD022024". With finalidade
// 1 or 2 only three code digits appear and the year follows a "." instead of "_".
TEST(SelecaoEmpresa, NomeBase)
{
    // nome only labels a failing case; the other fields are copied into a TEmpresa, and esperado
    // is the full name expected back.
    struct C
    {
        const char *nome;
        QString regime, finalidade, modalidade, motivo, dispositivo, numero, ano, data, mes, relv, ieUnica, cnpj;
        QString esperado;
    };
    // The cases cover each finalidade from 1 to 5, inscrição única with a full and a nine-digit
    // CNPJ, hand-typed dates and an empty dispositivo. A four-character month "0124" is
    // right-padded to "012400", and an empty month comes out as "000000". With an empty
    // dispositivo, "0000" is padded to "000000" with no letter prefix.
    const C casos[] = {
        {"finalidade 4, modalidade 2, motivo 3", "1", "4", "2", "3", "DC - RICMS", "48589", "2023", "", "012024",
         "022024", "N", cnpjA, "AE1234567890179_1423_DC048589_2023_MA012024_LD022024"},
        {"finalidade 1", "2", "1", "1", "0", "RS - Resolução", "4855", "2015", "31/12/2023", "", "", "N", cnpjA,
         "AE1234567890179_211_RS004855.2015_DR20231231"},
        {"finalidade 2", "1", "2", "0", "0", "RS - Resolução", "4855", "2015", "30/06/2023", "", "", "N", cnpjA,
         "AE1234567890179_120_RS004855.2015_DR20230630"},
        {"finalidade 3 usa _ antes do ano", "2", "3", "0", "0", "RS - Resolução", "5029", "2017", "01/03/2024", "",
         "", "N", cnpjA, "AE1234567890179_230_RS005029_2017_DR20240301"},
        {"finalidade 5, meses curtos", "1", "5", "0", "0", "DC - RICMS", "48589", "2023", "", "0124", "", "N", cnpjA,
         "AE1234567890179_1500_DC048589_2023_MA012400_LD000000"},
        {"inscrição única", "1", "1", "2", "0", "RS - Resolução", "4855", "2015", "31/12/2023", "", "", "S", cnpjB,
         "AE1234567890179_112_RS004855.2015_DR20231231_FL0001"},
        {"inscrição única, CNPJ curto", "1", "4", "1", "1", "DC - RICMS", "48589", "2023", "", "012024", "022024",
         "S", "123456789", "AE1234567890179_1411_DC048589_2023_MA012024_LD022024_FL9000"},
        // Dates edited by hand in the company file: day and month of one digit.
        {"data 1/1/2024", "2", "1", "1", "0", "RS - Resolução", "4855", "2015", "1/1/2024", "", "", "N", cnpjA,
         "AE1234567890179_211_RS004855.2015_DR20240101"},
        {"data 5/11/2023 com espaços", "2", "1", "1", "0", "RS - Resolução", "4855", "2015", " 5/11/2023 ", "", "", "N",
         cnpjA, "AE1234567890179_211_RS004855.2015_DR20231105"},
        {"data 31/1/2024", "2", "1", "1", "0", "RS - Resolução", "4855", "2015", "31/1/2024", "", "", "N", cnpjA,
         "AE1234567890179_211_RS004855.2015_DR20240131"},
        {"dispositivo vazio após a verificação básica", "1", "1", "1", "0", "", "0000", "0000", "31/12/2023", "", "",
         "N", cnpjA, "AE1234567890179_111_000000.0000_DR20231231"},
    };
    // A fresh TEmpresa for each case, so no field set by one case leaks into the next.
    for (const C &c : casos) {
        TEmpresa e;
        e.CD_IE = ieA;
        e.FL_REGIME = c.regime;
        e.FL_FINALIDADE = c.finalidade;
        e.FL_MODALIDADE = c.modalidade;
        e.FL_SUBMODALIDADE = c.motivo;
        e.DS_DISPOSITIVO = c.dispositivo;
        e.NR_DISPOSITIVO = c.numero;
        e.NR_DISPOSITIVO_ANO = c.ano;
        e.DS_DATABASE = c.data;
        e.DS_MES_APURACAO = c.mes;
        e.DS_MES_RELV = c.relv;
        e.FL_IE_UNICA = c.ieUnica;
        e.CD_CNPJ = c.cnpj;
        EXPECT_EQ(RetornaNomeBaseEmpresa(e), c.esperado) << c.nome;
        // The code starts at the 17th character.
        EXPECT_EQ(RetornaNomeBaseEmpresa(e).mid(16, 3), c.regime + c.finalidade + c.modalidade) << c.nome;
    }

    // RetornaNomeBaseAnterior gives the name without the date part for finalidade 1 and an empty
    // string for finalidade 3, so finalidade 3 has no earlier name to look for.
    TEmpresa e;
    e.CD_IE = ieA;
    e.FL_REGIME = "2";
    e.FL_FINALIDADE = "1";
    e.FL_MODALIDADE = "1";
    e.DS_DISPOSITIVO = "RS - Resolução";
    e.NR_DISPOSITIVO = "4855";
    e.NR_DISPOSITIVO_ANO = "2015";
    EXPECT_EQ(RetornaNomeBaseAnterior(e), "AE1234567890179_211_RS004855.2015");
    e.FL_FINALIDADE = "3";
    EXPECT_EQ(RetornaNomeBaseAnterior(e), "");

    // Each stock file goes into a subfolder named after its extension under the data folder, while
    // Empresas.txt stays at the folder root.
    TParametrosEstoque p;
    DefineCaminhosEmpresa(p, Pastas("/dados"), "AEx");
    EXPECT_EQ(p.ArquivoEstoque_Csv, "/dados/Arquivos_CSV/AEx.csv");
    EXPECT_EQ(p.ArquivoEstoque_txt, "/dados/Arquivos_TXT/AEx.txt");
    EXPECT_EQ(p.ArquivoEstoque_Xls, "/dados/Arquivos_XLS/AEx.xls");
    EXPECT_EQ(p.ArquivoEstoque_Xml, "/dados/Arquivos_XML/AEx.xml");
    EXPECT_EQ(p.ArquivoEstoque_Zib, "/dados/Arquivos_ZIB/AEx.zib");
    EXPECT_EQ(p.ArquivoEstoque_Bin, "/dados/Arquivos_BIN/AEx.bin");
    EXPECT_EQ(p.ArquivoEmpresa_txt, "/dados/Empresas.txt");
}

// define truncates a value to the field's width: 7 characters become 6 for NR_DISPOSITIVO and 70
// become 60 for NM_EMPRESA. The lowercase "nm_empresa" is still accepted, OrdemDados keeps all 500
// characters, and an unknown field name returns false.
TEST(SelecaoEmpresa, LarguraDosCamposDaCopia)
{
    TEmpresa e;
    EXPECT_TRUE(e.define("NR_DISPOSITIVO", "1234567"));
    EXPECT_EQ(e.NR_DISPOSITIVO, "123456");
    EXPECT_TRUE(e.define("nm_empresa", QString(70, 'X')));
    EXPECT_EQ(e.NM_EMPRESA.size(), 60);
    EXPECT_TRUE(e.define("OrdemDados", QString(500, 'x')));
    EXPECT_EQ(e.OrdemDados.size(), 500);
    EXPECT_FALSE(e.define("INEXISTENTE", "x"));
    EXPECT_EQ(TEmpresa::largura("NR_NF_OP"), 45);
}

namespace {

// The fixture register in a temporary application folder, the list built.
struct Ambiente
{
    // Declared before s so that, with members destroyed in reverse order, the folder and the
    // scripted interaction outlive the session that was built on them.
    PastaTemporaria pasta;
    InteracaoRoteirizada ui;
    // Created in the constructor, after the register has been copied, because the session opens it
    // on construction.
    std::unique_ptr<Sessao> s;
    ListaEmpresas lista;  // the company list, as the window keeps it
    QStringList chamadas; // hooks called, in order

    // Order matters here. The register is copied before the session opens, the list is built
    // before the hooks are swapped, and the interaction log is cleared last.
    Ambiente()
    {
        QFile::copy(dadoDeTeste("empresas/Empresas.txt"), pasta.arquivo("Empresas.txt"));
        // Owner read and write are set so the session can rewrite the copied register even if the
        // source copy was read-only.
        QFile::setPermissions(pasta.arquivo("Empresas.txt"), QFile::ReadOwner | QFile::WriteOwner);
        s = std::make_unique<Sessao>(Pastas(pasta.caminho()), ui);
        RecuperaBackupEmpresa(*s);
        lista = GeraListaEmpresas(*s).lista;
        // The hooks are replaced after the list is built, so chamadas records only the steps of
        // the selections that follow.
        GanchosEmpresas &g = s->ganchos;
        g.gravaEstoque = [this] { chamadas << "gravaEstoque"; };
        g.recuperaParametrosXml = [this] { chamadas << "recuperaParametrosXml"; };
        // Each stock load adds one row, so a test can tell from the row count that a load ran.
        g.carregaEstoque = [this](const QString &csv, QString &) {
            chamadas << "carregaEstoque " + QFileInfo(csv).fileName();
            acrescentaItem();
            return true;
        };
        g.limpaPreviaPlanilha = [this] { chamadas << "limpaPreviaPlanilha"; };
        // Receives the finalidade and modalidade codes together, for example "42" for company 3.
        g.defineCamposVisiveis = [this](const QString &finaModa) {
            chamadas << "defineCamposVisiveis " + finaModa;
            return true;
        };
        g.criaCaixasValores = [this] {
            chamadas << "criaCaixasValores";
            return true;
        };
        // Drops the messages and status lines produced during setup so that tests see only those
        // of a selection.
        ui.limpa();
    }

    // Table events are turned off before the insert so the row goes in without running the table's
    // event handlers.
    void acrescentaItem()
    {
        Tabela &t = s->dm.cdsDadosEstoque;
        t.defineEventosAtivos(false);
        t.acrescenta();
        t.defineTexto("CD_NCM", "12345678");
        t.posta();
    }

    // If no row has that ID, the current selection is left as it was; if several do, the last one
    // wins. The hook log and the interaction log are cleared first, so each call is checked on its
    // own.
    ResultadoSelecaoEmpresa seleciona(int id)
    {
        for (int i = 0; i < lista.linhas.size(); ++i)
            if (IdDaLinhaListaEmpresas(lista.linhas.at(i)) == id)
                lista.selecionada = i;
        chamadas.clear();
        ui.limpa();
        return ListBoxEmpresasDblClick(*s, lista);
    }

    QString csv(const QString &base) const { return s->pastas.DirCSV() + "/" + base + ".csv"; }
};

} // namespace

// Company 3 with no stock file: selection succeeds, the apuração tab opens on direct typing, and
// loading is skipped.
TEST(SelecaoEmpresa, DuploCliqueSelecionaEAbreApuracao)
{
    Ambiente a;
    Sessao &s = *a.s;
    const ResultadoSelecaoEmpresa r = a.seleciona(3);

    EXPECT_TRUE(r.localizada);
    EXPECT_TRUE(r.selecionada);
    EXPECT_TRUE(s.Empresa.Selecionada);
    EXPECT_EQ(s.Empresa.ID, 3);
    EXPECT_EQ(s.Empresa.NM_EMPRESA, "COMERCIAL ÁGUA BOA LTDA");
    EXPECT_EQ(s.Empresa.FL_REGIME, "1");
    EXPECT_EQ(s.Empresa.FT_AGREGADOR_BC, "1");
    EXPECT_EQ(s.Empresa.FL_APURAR_FEM, "Não");
    EXPECT_EQ(s.Empresa.FL_SUBSTITUIR, "S");
    EXPECT_EQ(s.Empresa.NM_ARQUIVO, "AE1234567890179_1423_DC048589_2023_MA012024_LD022024");
    // Zero factor and an empty suffix here, against 1 and "_FL0001" for the inscrição única
    // company 2 in a later test.
    EXPECT_EQ(s.iFatorBase, 0);
    EXPECT_EQ(s.SufixoInscricaoUnica, "");
    EXPECT_EQ(s.ParametrosEstoque.ArquivoEstoque_Csv,
              s.pastas.DirCSV() + "/AE1234567890179_1423_DC048589_2023_MA012024_LD022024.csv");
    EXPECT_TRUE(s.ParametrosEstoque.Hoje.isValid());
    EXPECT_TRUE(s.ParametrosCadastro.OK);
    EXPECT_EQ(s.UltimaIeSelecionada, "1234567890179-1");
    EXPECT_EQ(r.habilitarControleDbEdit, true);
    EXPECT_FALSE(s.ErroBasicoEmpresa);
    EXPECT_FALSE(s.ErroDadosEmpresa);
    EXPECT_EQ(s.stEmpresaSelecionada, "ID 3 - 1234567890179 - 1423 - COMERCIAL ÁGUA BOA LTDA");
    // The four parts are separated by five spaces each.
    EXPECT_EQ(r.perfilEmpresa, QString("Forma apuração: 1 - Simples Nacional     "
                                       "Finalidade: 4 – Restituição ST (Art.23–Anexo XV)     "
                                       "Modalidade: 2 - Creditamento     Motivo:3 - (III-Perecimento, furto, "
                                       "roubo ou qualquer outro tipo de perda)"));
    EXPECT_TRUE(QFileInfo(s.pastas.DirCSV()).isDir());

    EXPECT_TRUE(r.abaApuracaoVisivel);
    EXPECT_TRUE(r.abaMidiasVisivel);
    EXPECT_EQ(r.abaAtiva, AbaPrincipal::Apuracao);
    EXPECT_EQ(r.paginaEmpresas, PaginaInternaEmpresas::ListaDeEmpresas);
    EXPECT_TRUE(r.digitacaoDiretaVisivel);
    EXPECT_FALSE(r.importacaoExcelVisivel);
    EXPECT_FALSE(r.importacaoTextoVisivel);
    EXPECT_EQ(r.paginaApuracao, PaginaInternaApuracao::DigitacaoDireta);
    EXPECT_TRUE(r.fichaInclusao);
    EXPECT_TRUE(r.gerarEnvioHabilitado);
    EXPECT_TRUE(r.caixasValoresCriadas);
    EXPECT_EQ(r.legendaBotaoGravar, "Gravar em arquivo");
    EXPECT_EQ(r.rotuloQuantidadeEstoque, "Vazio");
    EXPECT_EQ(r.mensagemValidacao, "");

    // No stock file: nothing to load.
    EXPECT_EQ(a.chamadas, QStringList({"recuperaParametrosXml", "limpaPreviaPlanilha", "defineCamposVisiveis 42",
                                        "criaCaixasValores"}));
    // On failure, the messages are joined with "|" so they all appear in the output.
    EXPECT_TRUE(a.ui.mensagens().isEmpty()) << a.ui.mensagens().join("|").toStdString();
    const QStringList status = a.ui.statusMostrados();
    EXPECT_EQ(status.first(), "Identificando parâmetros da empresa...");
    EXPECT_TRUE(status.contains("Salvando dados em arquivo binário. Aguarde..."));
    EXPECT_EQ(status.last(), "Importação de dados concluída");
    EXPECT_EQ(s.config.PosListEmp(), 0);
}

TEST(SelecaoEmpresa, ArquivoDeEstoqueCarregadoOuGuardadoQuandoFalha)
{
    Ambiente a;
    Sessao &s = *a.s;
    const QString base = QStringLiteral("AE1234567890179_1423_DC048589_2023_MA012024_LD022024");
    QDir().mkpath(s.pastas.DirCSV());
    // The file is written under the exact base name that the selection will compute for company 3.
    a.pasta.escreve("Arquivos_CSV/" + base + ".csv", "itens\r\n");

    ResultadoSelecaoEmpresa r = a.seleciona(3);
    // Only the first two hooks are checked: the parameters come first, then the load of the
    // existing CSV.
    EXPECT_EQ(a.chamadas.mid(0, 2), QStringList({"recuperaParametrosXml", "carregaEstoque " + base + ".csv"}));
    EXPECT_EQ(r.paginaApuracao, PaginaInternaApuracao::GradeEnvio);
    EXPECT_FALSE(r.fichaInclusao && r.paginaApuracao != PaginaInternaApuracao::GradeEnvio);
    EXPECT_EQ(s.dm.cdsDadosEstoque.quantidadeTotal(), 1);

    // A file that does not load: the message, and the file is kept aside.
    s.ganchos.carregaEstoque = [](const QString &, QString &erro) {
        erro = "danificado";
        return false;
    };
    // Clears the row added by the first load, so the second selection starts with empty stock.
    s.dm.LimpaDadosAtuaisDoEstoque();
    r = a.seleciona(3);
    EXPECT_EQ(a.ui.mensagens(),
              QStringList{"Ocorreu um erro ao tentar carregar o arquivo " + a.csv(base) + "\n\nTente novamente!"});
    // A file that fails to load is renamed with ".erro" appended, and its content is kept
    // unchanged.
    EXPECT_FALSE(QFileInfo::exists(a.csv(base)));
    EXPECT_EQ(a.pasta.le(a.csv(base) + ".erro"), "itens\r\n");
    EXPECT_EQ(r.paginaApuracao, PaginaInternaApuracao::DigitacaoDireta);
    EXPECT_TRUE(r.selecionada);
}

// Company 2 uses inscrição única, so its name gains a "_FL" suffix. A CSV under either older form,
// with no suffix or with no date part, is copied to the new name, and the old file stays in place.
TEST(SelecaoEmpresa, CopiaArquivoDeEstoqueDeNomesAnteriores)
{
    const QString novo = QStringLiteral("AE9876543210061_211_RS004855.2015_DR20231231_FL0001");
    const QStringList anteriores = {QStringLiteral("AE9876543210061_211_RS004855.2015"),
                                    QStringLiteral("AE9876543210061_211_RS004855.2015_DR20231231")};
    // A fresh Ambiente for each earlier name, so only one old file exists in each run.
    for (const QString &anterior : anteriores) {
        Ambiente a;
        QDir().mkpath(a.s->pastas.DirCSV());
        a.pasta.escreve("Arquivos_CSV/" + anterior + ".csv", "antigo\r\n");
        const ResultadoSelecaoEmpresa r = a.seleciona(2);
        EXPECT_TRUE(r.selecionada) << anterior.toStdString();
        EXPECT_EQ(a.s->SufixoInscricaoUnica, "_FL0001");
        EXPECT_EQ(a.s->iFatorBase, 1);
        EXPECT_EQ(a.pasta.le(a.csv(novo)), "antigo\r\n") << anterior.toStdString();
        EXPECT_EQ(a.pasta.le(a.csv(anterior)), "antigo\r\n") << anterior.toStdString();
        EXPECT_TRUE(a.chamadas.contains("carregaEstoque " + novo + ".csv"));
        // Data origin "2": only the spreadsheet tab.
        EXPECT_TRUE(r.importacaoExcelVisivel);
        EXPECT_FALSE(r.digitacaoDiretaVisivel);
        EXPECT_FALSE(r.fichaInclusao);
        EXPECT_EQ(r.habilitarControleDbEdit, false);
    }

    // A file under the new name is never replaced.
    Ambiente a;
    // Both the old and the new file exist here; the selection must leave the new one as it is.
    QDir().mkpath(a.s->pastas.DirCSV());
    a.pasta.escreve("Arquivos_CSV/" + anteriores.first() + ".csv", "antigo\r\n");
    a.pasta.escreve("Arquivos_CSV/" + novo + ".csv", "novo\r\n");
    a.seleciona(2);
    EXPECT_EQ(a.pasta.le(a.csv(novo)), "novo\r\n");
}

// Company 1 holds an invalid phone and email. The text is shown once and also returned, the
// selection stands, but the main tab stays on Empresas.
TEST(SelecaoEmpresa, DadosInvalidosMostramMensagem)
{
    Ambiente a;
    Sessao &s = *a.s;
    const ResultadoSelecaoEmpresa r = a.seleciona(1);
    const QString esperada =
        "Número de telefone: informe somente caracteres contidos neste conjunto: {  0123456789 (/)+.-,  }\n"
        "Formato de email inválido (ana.lima)\n";
    EXPECT_EQ(r.mensagemValidacao, esperada);
    EXPECT_EQ(a.ui.mensagens(), QStringList{esperada});
    EXPECT_TRUE(s.ErroDadosEmpresa);
    EXPECT_EQ(s.stEmpresaSelecionada, "");
    EXPECT_EQ(r.perfilEmpresa, QString()); // cleared with the line
    EXPECT_EQ(r.abaAtiva, AbaPrincipal::Empresas);
    EXPECT_TRUE(r.selecionada);
    // Data origin "3": only the text-file tab.
    EXPECT_TRUE(r.importacaoTextoVisivel);
    EXPECT_EQ(r.paginaApuracao, PaginaInternaApuracao::ImportacaoTexto);
}

// Changing company 2's IE check digit makes its basic check fail. A failed selection must also
// clear the mark left by the good selection before it, and must run none of the hooks.
TEST(SelecaoEmpresa, VerificacaoBasicaFalhaNaoSeleciona)
{
    Ambiente a;
    Sessao &s = *a.s;
    // Select a good company first: a failed selection must unmark it.
    a.seleciona(3);
    ASSERT_TRUE(s.Empresa.Selecionada);

    Tabela &t = s.dm.cdsEmpresas;
    ASSERT_TRUE(t.localiza("ID", 2));
    // Events are off during the edit so the invalid IE is stored without triggering the table's
    // handlers.
    t.defineEventosAtivos(false);
    t.edita();
    t.defineTexto("CD_IE", "9876543210062");
    t.posta();
    // The list is rebuilt from the edited table, keeping the current index.
    a.lista = GeraListaEmpresas(s, a.lista.selecionada).lista;
    const ResultadoSelecaoEmpresa r = a.seleciona(2);
    EXPECT_EQ(a.ui.mensagens(), QStringList{"Válidações prévias: \n\nInscrição inválida!\n"});
    EXPECT_TRUE(s.ErroBasicoEmpresa);
    EXPECT_TRUE(s.ErroDadosEmpresa);
    EXPECT_FALSE(r.selecionada);
    EXPECT_FALSE(s.Empresa.Selecionada);
    EXPECT_FALSE(r.abaApuracaoVisivel);
    EXPECT_EQ(r.paginaEmpresas, PaginaInternaEmpresas::Cadastro);
    EXPECT_EQ(r.abaAtiva, AbaPrincipal::Empresas);
    EXPECT_TRUE(a.chamadas.isEmpty());
}

// Company 1 has finalidade 2 but is given modalidade 1. Selecting it resets the record to
// modalidade 0 with its description, and sets the table tag to 1. The resulting name carries
// "120".
TEST(SelecaoEmpresa, FinalidadeSemModalidadeNormalizaRegistro)
{
    Ambiente a;
    Sessao &s = *a.s;
    Tabela &t = s.dm.cdsEmpresas;
    ASSERT_TRUE(t.localiza("ID", 1));
    t.defineEventosAtivos(false);
    t.edita();
    t.defineTexto("FL_MODALIDADE", "1");
    t.defineTexto("DS_MODALIDADE", "1 - Estoque-ST");
    t.posta();
    t.defineEventosAtivos(true);
    // The tag is reset to 0 so that the 1 read afterwards can only come from the selection.
    t.defineTag(0);

    a.seleciona(1);
    ASSERT_TRUE(t.localiza("ID", 1));
    EXPECT_EQ(t.texto("FL_MODALIDADE"), "0");
    EXPECT_EQ(t.texto("DS_MODALIDADE"), "0 - Não aplicável");
    EXPECT_EQ(t.tag(), 1);
    EXPECT_EQ(s.Empresa.FL_MODALIDADE, "0");
    EXPECT_EQ(s.Empresa.NM_ARQUIVO, "AE1112223334410_120_RS004855.2015_DR20230630");
}

TEST(SelecaoEmpresa, EstoqueEsvaziadoSoAoTrocarDeEmpresa)
{
    Ambiente a;
    Sessao &s = *a.s;
    // Saving writes the stock file; loading it back keeps the rows in place.
    s.ganchos.gravaEstoque = [&] {
        a.chamadas << "gravaEstoque";
        QFile f(s.ParametrosEstoque.ArquivoEstoque_Csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // A load that adds no rows, so the row count shows only what stayed in the table.
    s.ganchos.carregaEstoque = [](const QString &, QString &) { return true; };
    a.seleciona(3);
    a.acrescentaItem();
    // Tag 1 marks unsaved stock. Reselecting the same company saves it first, keeps the row and
    // sets the tag back to 0.
    s.dm.cdsDadosEstoque.defineTag(1);
    // The same company again: its unsaved items are saved and kept.
    a.seleciona(3);
    EXPECT_EQ(a.chamadas.first(), "gravaEstoque");
    EXPECT_EQ(s.dm.cdsDadosEstoque.quantidadeTotal(), 1);
    EXPECT_EQ(s.dm.cdsDadosEstoque.tag(), 0);

    // Another company: the items of the first are not carried over.
    a.seleciona(1);
    // Switching company goes straight to the parameters step, and the stock table is emptied.
    EXPECT_EQ(a.chamadas.first(), "recuperaParametrosXml");
    EXPECT_EQ(s.dm.cdsDadosEstoque.quantidadeTotal(), 0);
    EXPECT_EQ(s.UltimaIeSelecionada, "1112223334410-3");
}

// Parts of the base name that come from the company file are cleaned as the
// report name is: whatever they hold, the name is one file name that stays in
// its folder.
TEST(SelecaoEmpresa, NomeBaseComCamposHostisFicaNaPasta)
{
    struct C
    {
        const char *nome;
        QString dispositivo, numero, ano, ieUnica, cnpj, mes, relv;
    };
    // Each case puts path separators, parent-folder references, a drive colon, control characters
    // or wildcards into a field that reaches the name.
    const C casos[] = {
        {"barra no tipo", "R/ - Resolução", "4855", "2015", "N", cnpjA, "", ""},
        {"subida de pasta no número", "RS - Resolução", "../..", "2015", "N", cnpjA, "", ""},
        {"barra invertida e dois pontos no ano", "RS - Resolução", "4855", "C:\\x", "N", cnpjA, "", ""},
        {"CNPJ pontuado com inscrição única", "RS - Resolução", "4855", "2015", "S", "11.222.333/0001-81", "", ""},
        {"controle e curingas", "\x01*", "?<>|", "\"\t\n", "S", "12345678\x7f/*?", "", ""},
        {"meses com barra", "DC - RICMS", "48589", "2023", "N", cnpjA, "01/2024", "../../"},
    };
    PastaTemporaria pasta;
    for (const C &c : casos) {
        TEmpresa e;
        e.CD_IE = ieA;
        e.FL_REGIME = "1";
        // Finalidade 4 is used when month fields are given, so that those fields enter the name;
        // otherwise finalidade 1.
        e.FL_FINALIDADE = QString(c.mes.isEmpty() ? "1" : "4");
        e.FL_MODALIDADE = "1";
        e.FL_SUBMODALIDADE = "1";
        e.DS_DISPOSITIVO = c.dispositivo;
        e.NR_DISPOSITIVO = c.numero;
        e.NR_DISPOSITIVO_ANO = c.ano;
        e.DS_DATABASE = "31/12/2023";
        e.DS_MES_APURACAO = c.mes;
        e.DS_MES_RELV = c.relv;
        e.FL_IE_UNICA = c.ieUnica;
        e.CD_CNPJ = c.cnpj;
        const QString base = RetornaNomeBaseEmpresa(e);
        // Each forbidden character is checked on its own, so a failure names the case and shows
        // the whole name.
        for (const QChar proibido : QStringLiteral("/\\:*?\"<>|\t\n\x01\x7f"))
            EXPECT_FALSE(base.contains(proibido)) << c.nome << ": " << base.toStdString();
        EXPECT_TRUE(base.startsWith("AE1234567890179_")) << c.nome;
        // A file of that name is created in the folder and nowhere else.
        QFile f(pasta.arquivo(base + ".txt"));
        // The open fails if the name is not a valid file name in that folder.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.nome << ": " << base.toStdString();
        f.close();
        EXPECT_EQ(QFileInfo(f.fileName()).absolutePath(), QDir(pasta.caminho()).absolutePath()) << c.nome;
        // The earlier name, when there is one, must not hold a path separator either.
        EXPECT_TRUE(RetornaNomeBaseAnterior(e).isEmpty() || !RetornaNomeBaseAnterior(e).contains('/')) << c.nome;
    }
    // The exact form of one: each unsafe character becomes "_".
    TEmpresa e;
    e.CD_IE = ieA;
    e.FL_REGIME = "1";
    e.FL_FINALIDADE = "1";
    e.FL_MODALIDADE = "1";
    e.DS_DISPOSITIVO = "R/ - Resolução";
    e.NR_DISPOSITIVO = "48/5";
    e.NR_DISPOSITIVO_ANO = "20:5";
    e.DS_DATABASE = "31/12/2023";
    e.FL_IE_UNICA = "S";
    e.CD_CNPJ = "11.222.333/0001-81";
    // "48/5" padded to six characters gives "0048_5", "20:5" gives "20_5", and the punctuated CNPJ
    // yields "FL33_0".
    EXPECT_EQ(RetornaNomeBaseEmpresa(e), "AE1234567890179_111_R_0048_5.20_5_DR20231231_FL33_0");
}

// With the main window inactive nothing is located or selected, and the optional panel fields of
// the result stay empty.
TEST(SelecaoEmpresa, ForaDaJanelaPrincipalNaoTocaOPainel)
{
    Ambiente a;
    a.s->regras.tela.janelaPrincipalAtiva = false;
    const ResultadoSelecaoEmpresa r = a.seleciona(3);
    EXPECT_FALSE(r.localizada);
    EXPECT_FALSE(r.selecionada);
    EXPECT_FALSE(r.perfilEmpresa.has_value());
    EXPECT_FALSE(r.habilitarControleDbEdit.has_value());
}

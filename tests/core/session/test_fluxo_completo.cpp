// A declaration from start to end without windows, over one Sessao in a
// temporary application folder: register a company through the table rules,
// select it, import its items, check them, generate the declaration, list
// and send the media through the stand-in transmitter (a real process), and
// view the transmitted media and write its protocol report.

#include "stock/adaptadores_tabela.h" // first: see there

#include "base/arquivo_tabela.h"
#include "session/ligacoes.h"
#include "base/modulo_dados.h"
#include "session/sessao.h"
#include "gtest_qt.h"
#include "media/catalogo_midias.h"
#include "media/envio_midias.h"
#include "pasta_temporaria.h"
#include "registry/arquivo_empresas.h"
#include "registry/lista_empresas.h"
#include "stock/arquivo_estoque.h"
#include "stock/importacao_texto.h"
#include "tables/tabela_fem.h"
#include "view/documento_midia.h"
#include "view/relatorio_protocolo.h"
#include "view/visualizador_midia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Folder of the transmitter executable under the build tree; the test writes it into CONFIG.ini as
// PathMOX.
const QString PastaStandIn = QStringLiteral(QUORVEL_BINARY_DIR "/tools/moxtavro/");
// The transmitter writes protocol numbers of up to 20 characters.
const QString Protocolo = QStringLiteral("QX202400000000012345");
// Name stem shared by the company's CSV, XML and ZIB files that the session derives for the
// registered company.
const QString Base = QStringLiteral("AE1234567890179_120_RS004855.2015_DR20231231");

// The PDF needs the graphical application; it lives for this test only.
struct AplicacaoGrafica
{
    // Kept as members because QGuiApplication holds on to argc and argv for its whole life; they
    // are declared before app, so they are built before it and destroyed after it.
    int argc = 1;
    char nome[24] = "test_core_session";
    char *argv[2] = {nome, nullptr};
    std::unique_ptr<QGuiApplication> app;
    AplicacaoGrafica()
    {
        // Uses Qt's offscreen platform unless one is already set, so no display is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Creates an application only if none exists; the unique_ptr destroys it together with
        // this object.
        if (!QCoreApplication::instance())
            app = std::make_unique<QGuiApplication>(argc, argv);
    }
};

// Types the company on the registration screen and posts it, as the user
// does: the record's fields, then the parameter choices (data origin "3",
// purpose 2, which has no modality), then the post through the table rules.
bool cadastraEmpresa(Sessao &s)
{
    Tabela &t = s.dm.cdsEmpresas;
    // Makes the post run the table rules, which validate the company, derive its codes and number
    // it.
    s.defineConsiderarProcedimento(true);
    s.regras.tela.subAbaEmpresas = SubAbaEmpresas::Cadastro;
    // If the insert cannot start, nothing is typed.
    if (!t.acrescenta())
        return false;
    const QList<QPair<QString, QString>> campos = {
        {"CD_IE", "1234567890179"},        {"CD_CNPJ", "11222333000181"},
        {"NM_EMPRESA", "COMÉRCIO FLUXO & FILHOS LTDA"},
        {"DS_REGIME", "1 - Simples Nacional"}, {"TP_INFORMANTE", "1 - Sócio"},
        {"NM_INFORMANTE", "JOSE DA SILVA"}, {"CD_DOCUMENTO", "52998224725"},
        {"DS_EMAIL", "jose@exemplo.com.br"}, {"DS_TELEFONE", "(65) 3333-4444"},
        {"DS_DATABASE", "31/12/2023"},
    };
    for (const auto &c : campos)
        t.defineTexto(c.first, c.second);
    // Index 2 selects data origin "3", as the test checks after the post.
    s.cadastro.origemDados.indice = 2;
    RegistroParametrosEmpresa reg = RegistroParametrosDaTabela(t);
    // Index 1 is the second purpose, stored as FL_FINALIDADE "2"; it has no modality, so "0" is
    // stored.
    ClicaFinalidade(s.cadastro, reg, 1);
    // The provision derived for the purpose goes into the record before the post, so it is
    // validated and stored with the rest.
    t.defineTexto("DS_DISPOSITIVO", reg.DS_DISPOSITIVO);
    t.defineTexto("NR_DISPOSITIVO", reg.NR_DISPOSITIVO);
    t.defineTexto("NR_DISPOSITIVO_ANO", reg.NR_DISPOSITIVO_ANO);
    // Returns whether the post, with its validation, succeeded.
    return t.posta();
}

QString textoPdf(const QString &pdf)
{
    QProcess p;
    // Extracts the PDF text with pdftotext, keeping the layout, in UTF-8, written to standard
    // output ("-").
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // If the process did not run to the end, an empty string is returned and the text checks fail.
    if (!p.waitForFinished(-1))
        return QString();
    // Collapses runs of spaces and tabs to one space, so the checks do not depend on column
    // widths.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ \\t]+")),
                                                                 QStringLiteral(" "));
}

} // namespace

TEST(FluxoCompleto, DoCadastroAoProtocoloImpresso)
{
    AplicacaoGrafica grafica;
    PastaTemporaria pasta;
    // The configuration points the session at the transmitter folder; its lines end in CRLF.
    pasta.escreve("CONFIG.ini", "[PATH]\r\nPathMOX=" + PastaStandIn.toUtf8() + "\r\n");
    // The transmitter runs as a child process and inherits these variables, which set the protocol
    // number, date and time it reports.
    qputenv("MOXTAVRO_PROTOCOLO", Protocolo.toUtf8());
    qputenv("MOXTAVRO_DATA", "05/03/2024");
    qputenv("MOXTAVRO_HORA", "14:30:15");

    InteracaoRoteirizada ui;
    // Answers "yes" to every question, including the generation confirmation checked later.
    ui.respondeSim(true);
    Sessao s(Pastas(pasta.caminho()), ui);
    // On failure, the UI messages are printed to explain why.
    ASSERT_TRUE(IniciaSessao(s)) << ui.mensagens().join('|').toStdString();
    EXPECT_TRUE(QFileInfo(s.pastas.DirZIB()).isDir());
    EXPECT_TRUE(QFileInfo::exists(pasta.arquivo("XmlDicio.xml")));
    const ResultadoCargaTabelas tabelas = CarregaTabelas(s, false);
    ASSERT_TRUE(tabelas.ncm.carregada) << tabelas.ncm.erros.join('|').toStdString();
    // At this point no FEM table file exists, so only the NCM table loads.
    EXPECT_FALSE(tabelas.femCarregada);

    // 1. Registration: the rules validate, derive the codes and number it.
    ASSERT_TRUE(cadastraEmpresa(s)) << ui.mensagens().join('|').toStdString();
    // The first company registered gets ID 1.
    EXPECT_EQ(s.dm.cdsEmpresas.inteiro("ID"), 1);
    EXPECT_EQ(s.dm.cdsEmpresas.texto("FL_ORIGEMDADOS"), "3");
    EXPECT_EQ(s.dm.cdsEmpresas.texto("FL_FINALIDADE"), "2");
    EXPECT_EQ(s.dm.cdsEmpresas.texto("FL_MODALIDADE"), "0");
    EXPECT_EQ(s.CatalogoEmp.CD_IE, "1234567890179"); // the media catalogue's view followed the post
    // Writes the register file to disk.
    ASSERT_TRUE(GravaArquivoEmpresas(s));

    // 2. Selection by ID, as the double click on its line.
    GeraListaEmpresas(s);
    ResultadoSelecaoEmpresa selecao;
    ASSERT_TRUE(SelecionaEmpresaPorId(s, 1, &selecao)) << ui.mensagens().join('|').toStdString();
    EXPECT_EQ(selecao.mensagemValidacao, "");
    EXPECT_TRUE(selecao.importacaoTextoVisivel);
    // The stock file for the selected company is named after the shared stem in the CSV folder.
    EXPECT_EQ(s.ParametrosEstoque.ArquivoEstoque_Csv, s.pastas.DirCSV() + "/" + Base + ".csv");
    EXPECT_EQ(s.stEmpresaSelecionada, "ID 1 - 1234567890179 - 1200 - COMÉRCIO FLUXO & FILHOS LTDA");
    // The purpose's fields are the visible ones.
    EXPECT_EQ(s.ambienteEstoque.estado.QuantidadeVisivelEsperadaParaFinalidade, 9);
    EXPECT_TRUE(s.dm.cdsDadosEstoque.campo(s.dm.cdsDadosEstoque.indiceCampo("VR_FEM")).visivel);
    EXPECT_FALSE(s.dm.cdsDadosEstoque.campo(s.dm.cdsDadosEstoque.indiceCampo("PC_MVA")).visivel);

    // 3. Import of a pipe-separated text file.
    pasta.escreve("entrada/itens.txt",
                  "CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|VR_ICMS_TOTAL_RESTITUIR|VR_FEM|\r\n"
                  "A1|22030000|7891234567895|CERVEJA LATA|UN|10|15,50|0|\r\n"
                  "A2|22030000||CERVEJA GARRAFA|CX|2,5|0|3,25|\r\n");
    const ResultadoImportacaoTexto importacao =
        ImportaArquivoCSVTXT(AmbienteEstoqueDaSessao(s), pasta.arquivo("entrada/itens.txt"));
    ASSERT_EQ(importacao.situacao, ResultadoImportacaoTexto::Importado) << importacao.erro.toStdString();
    EXPECT_EQ(importacao.itens, 2);
    EXPECT_TRUE(importacao.gravado);
    QStringList gravadas;
    ASSERT_TRUE(LeLinhasArquivoTexto(s.ParametrosEstoque.ArquivoEstoque_Csv, gravadas));
    // The saved file puts NR_REGISTRO first and writes VR_FEM before VR_ICMS_TOTAL_RESTITUIR, so
    // the columns do not follow the input order.
    EXPECT_EQ(gravadas.value(0), "NR_REGISTRO|CD_SPED|CD_NCM|CD_EAN13|DS_PRODMERC|TP_UNIDADE|QT_PRODMERC|VR_FEM|"
                                 "VR_ICMS_TOTAL_RESTITUIR|");
    EXPECT_EQ(gravadas.value(2), "2|A2|22030000||CERVEJA GARRAFA|CX|2,5|3,25|0|");

    // 4. Mode 1 on post, once the value boxes switched the table's events on.
    Tabela &estoque = s.dm.cdsDadosEstoque;
    // With events on, each post validates the item (mode 1).
    estoque.defineEventosAtivos(true);
    s.defineConsiderarProcedimento(true);
    // Clears earlier messages so only this post's messages are counted.
    ui.limpa();
    ASSERT_TRUE(estoque.acrescenta());
    for (const auto &c : QList<QPair<QString, QString>>{
             {"CD_SPED", "A3"}, {"CD_NCM", "99999999"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", "1"}, {"VR_FEM", "2"}})
        estoque.defineTexto(c.first, c.second);
    // An NCM code missing from the loaded table makes the post fail with exactly one message.
    EXPECT_FALSE(estoque.posta());
    ASSERT_EQ(ui.mensagens().size(), 1);
    EXPECT_TRUE(ui.mensagens().first().contains("(99999999) não localizado na lista de códigos NCM atual!"))
        << ui.mensagens().first().toStdString();
    estoque.defineTexto("CD_NCM", "22030000");
    ASSERT_TRUE(estoque.posta()) << ui.mensagens().join('|').toStdString();
    // Numbering continues after the two imported items.
    EXPECT_EQ(estoque.inteiro("NR_REGISTRO"), 3);
    // The description comes from the NCM table.
    EXPECT_EQ(estoque.texto("DS_PRODMERC"), "Bebidas, líquidos alcoólicos e vinagres./Cervejas de malte.");
    // Writes the posted item to the stock file.
    ASSERT_TRUE(GravaEstoqueSePendente(AmbienteEstoqueDaSessao(s)));

    // 5. Mode 2 over every item: heading only; a broken item is reported by position.
    EXPECT_EQ(ValidaEstoqueDaSessao(s).itens, 3);
    EXPECT_EQ(s.slErros.size(), 2) << s.slErros.join('\n').toStdString();
    EXPECT_TRUE(s.slErros.first().startsWith(s.stEmpresaSelecionada + " - Validação processada em: "));
    // Events off, so the edit to VR_FEM "0" is posted without mode-1 validation and only the full
    // check sees it.
    estoque.defineEventosAtivos(false);
    // Row 1 is 0-based, so this is the second item, reported as Registro 2.
    ASSERT_TRUE(estoque.vaiParaLinha(1) && estoque.edita());
    estoque.defineTexto("VR_FEM", "0");
    ASSERT_TRUE(estoque.posta());
    ValidaEstoqueDaSessao(s);
    ASSERT_EQ(s.slErros.size(), 3);
    EXPECT_TRUE(s.slErros.at(2).startsWith("- Registro: 2       ")) << s.slErros.at(2).toStdString();
    EXPECT_TRUE(s.slErros.at(2).endsWith(" não informado")) << s.slErros.at(2).toStdString();
    ASSERT_TRUE(estoque.vaiParaLinha(1) && estoque.edita());
    // Restores the value so that generation succeeds.
    estoque.defineTexto("VR_FEM", "3,25");
    ASSERT_TRUE(estoque.posta());

    // 6. Generation: document and media file.
    ui.limpa();
    const ResultadoGeracao geracao = GeraEnvioDaSessao(s);
    ASSERT_EQ(geracao.desfecho, DesfechoGeracao::Gravada)
        << geracao.mensagemErro.toStdString() << ui.mensagens().join('|').toStdString();
    EXPECT_EQ(ui.perguntas(), QStringList{"Confirma geração da mídia para envio?"});
    const QString xml = s.pastas.DirXML() + "/" + Base + ".xml";
    const QString zib = s.pastas.DirZIB() + "/" + Base + ".zib";
    ASSERT_TRUE(QFileInfo::exists(xml));
    ASSERT_TRUE(QFileInfo::exists(zib));
    // One registro element for each of the three items.
    EXPECT_EQ(QString::fromLatin1(pasta.le(xml)).count("<registro>"), 3);

    // 7. The media catalogue, then the sending through the stand-in.
    Tabela &midias = s.dm.cdsArquivosTransmissiveis;
    // Reads the ZIB files into the media table; only one has been generated.
    const ResultadoCatalogo catalogo = DescompactaArquivosZib(midias, s.catalogoMidias, s.pastas, ui);
    ASSERT_EQ(catalogo.arquivos, 1);
    EXPECT_EQ(midias.texto("NM_ARQUIVO"), Base + ".zib");
    EXPECT_EQ(midias.texto("FL_TRANSMITIDO"), "Não");
    EXPECT_EQ(midias.inteiro("QT_REGISTROS"), 3);
    // Marks row 0 for sending; the send button is enabled only after a valid mark.
    const ResultadoMarcacao marcacao = MarcaLinhaParaEnvio(midias, 0, true, s.documento, ui);
    ASSERT_TRUE(marcacao.btEnviarHabilitado) << ui.mensagens().join('|').toStdString();
    // Runs the transmitter process and records the protocol it returns on the sent media's row.
    const ResultadoEnvio envio =
        EnviaMidiasSelecionadas(midias, s.catalogoMidias, s.pastas, ui, OpcoesEnvioDaSessao(s));
    ASSERT_TRUE(envio.transmissorIniciado) << ui.mensagens().join('|').toStdString();
    EXPECT_EQ(envio.transmitidos, QStringList{Base + ".zib"});
    // The row is looked up again by name before its fields are read.
    ASSERT_TRUE(midias.localiza("NM_ARQUIVO", QVariant(Base + ".zib")));
    EXPECT_EQ(midias.texto("FL_TRANSMITIDO"), "Sim");
    EXPECT_EQ(midias.texto("NR_PROTOCOLO"), Protocolo);
    EXPECT_EQ(midias.texto("HR_PROTOCOLO"), "14:30:15");

    // 8. The viewer reads the transmitted media; its protocol report as PDF.
    ModuloDados dadosVisualizador;
    VisualizadorMidia visualizador(dadosVisualizador, s.documento, ui);
    visualizador.DefineDocumento(LeDocumentoDaMidia(zib));
    ASSERT_EQ(visualizador.CarregaAoAtivar(), VisualizadorMidia::Resultado::Ok);
    EXPECT_EQ(dadosVisualizador.cdsDadosEstoque.quantidadeTotal(), 3);
    const DadosRelatorioProtocolo relatorio = visualizador.DadosRelatorio();
    EXPECT_EQ(relatorio.NR_PROTOCOLO, Protocolo);
    const QString pdf = pasta.arquivo("protocolo.pdf");
    ASSERT_TRUE(GravaRelatorioProtocoloPdf(relatorio, QStringLiteral("CASA"), pdf, ui))
        << ui.mensagens().join('|').toStdString();
    const QString texto = textoPdf(pdf);
    // The label is padded with dots; whitespace was collapsed by textoPdf.
    EXPECT_TRUE(texto.contains("Número protocolo...................: " + Protocolo)) << texto.toStdString();
    EXPECT_TRUE(texto.contains("COMÉRCIO FLUXO & FILHOS LTDA")) << texto.toStdString();

    // Removes the variables so later tests do not inherit them.
    qunsetenv("MOXTAVRO_PROTOCOLO");
    qunsetenv("MOXTAVRO_DATA");
    qunsetenv("MOXTAVRO_HORA");
}

TEST(FluxoCompleto, TabelaFemDoUltimoImportEmDisco)
{
    // The users' copy wins over the published one; a damaged copy leaves the
    // table empty and is reported.
    PastaTemporaria pasta;
    InteracaoRoteirizada ui;
    Sessao s(Pastas(pasta.caminho()), ui);
    ASSERT_TRUE(IniciaSessao(s));

    // A separate data module used only to build the table files.
    ModuloDados origem;
    Tabela &fem = origem.cdsTabelaFEM;
    // An 8-digit row with MVA 40 and a 4-digit row 2203 with MVA 30.
    for (const auto &[ncm, mva] : QList<QPair<QString, double>>{{"22030000", 40.0}, {"2203", 30.0}}) {
        ASSERT_TRUE(fem.acrescenta());
        fem.defineTexto("FL_APLICAR", "Sim");
        fem.defineTexto("CD_NCM", ncm);
        fem.defineReal("PC_MVA", mva);
        ASSERT_TRUE(fem.posta());
    }
    ASSERT_TRUE(QDir().mkpath(PastaTabelasAtualizaveis(s.pastas)));
    // The published file gets both rows.
    ASSERT_TRUE(GravaArquivoTabela(fem, ArquivoTabFEMPublicada(s.pastas)));
    ASSERT_TRUE(fem.localiza("CD_NCM", QVariant("22030000")));
    // The users' file is written after removing the 8-digit row, so it holds only 2203.
    ASSERT_TRUE(fem.exclui());
    ASSERT_TRUE(GravaArquivoTabela(fem, ArquivoTabFEMUsuarios(s.pastas)));

    ResultadoCargaTabelas r = CarregaTabelas(s, false);
    EXPECT_TRUE(r.femCarregada);
    EXPECT_EQ(r.arquivoFem, ArquivoTabFEMUsuarios(s.pastas));
    MargemFem m = s.consultaFem.RetornaParametrosFEM("22030000");
    EXPECT_TRUE(m.existe);
    // With only row 2203 loaded, code 22030000 still finds a margin, and it is that row's 30.
    EXPECT_EQ(m.MVA, 30.0);

    // The lookup follows the table.
    s.dm.cdsTabelaFEM.esvazia();
    EXPECT_FALSE(s.consultaFem.RetornaParametrosFEM("22030000").existe);

    // Damaged users' file: loading falls back to the published file, reports the error and finds
    // the exact row's 40.
    pasta.escreve("Arquivos_Usuarios/TabFEM.bin", "danificado");
    r = CarregaTabelas(s, false);
    EXPECT_TRUE(r.femCarregada);
    EXPECT_EQ(r.arquivoFem, ArquivoTabFEMPublicada(s.pastas));
    EXPECT_FALSE(r.erroFem.isEmpty());
    EXPECT_EQ(s.consultaFem.RetornaParametrosFEM("22030000").MVA, 40.0);
}

TEST(FluxoCompleto, TrocaDeEmpresaGravaEReabreOsItens)
{
    // The fixture register: company 3 (purpose code 42) and company 2.
    PastaTemporaria pasta;
    QFile::copy(dadoDeTeste("empresas/Empresas.txt"), pasta.arquivo("Empresas.txt"));
    // Gives the owner read and write permission on the copy so the session can rewrite it.
    QFile::setPermissions(pasta.arquivo("Empresas.txt"), QFile::ReadOwner | QFile::WriteOwner);
    InteracaoRoteirizada ui;
    Sessao s(Pastas(pasta.caminho()), ui);
    ASSERT_TRUE(IniciaSessao(s));
    ASSERT_TRUE(CarregaTabelas(s, false).ncm.carregada);

    ResultadoSelecaoEmpresa r;
    // Selection fails without any message both for ID 4, whose registration is not listed, and for
    // the missing ID 99.
    EXPECT_FALSE(SelecionaEmpresaPorId(s, 4, &r)); // its state registration is not listed
    EXPECT_FALSE(r.localizada);
    EXPECT_FALSE(SelecionaEmpresaPorId(s, 99, &r));
    EXPECT_TRUE(ui.mensagens().isEmpty()) << ui.mensagens().join('|').toStdString();

    ASSERT_TRUE(SelecionaEmpresaPorId(s, 3, &r)) << ui.mensagens().join('|').toStdString();
    const QString csv = s.ParametrosEstoque.ArquivoEstoque_Csv;
    // Company 3 has no stock file yet.
    EXPECT_FALSE(QFileInfo::exists(csv));
    Tabela &estoque = s.dm.cdsDadosEstoque;
    // Events on, so the post runs the table rules on the item.
    estoque.defineEventosAtivos(true);
    ASSERT_TRUE(estoque.acrescenta());
    for (const auto &c : QList<QPair<QString, QString>>{{"CD_SPED", "P1"},
                                                       {"CD_NCM", "22030000"},
                                                       {"TP_UNIDADE", "UN"},
                                                       {"QT_PROD_FGP", "1"},
                                                       {"VR_ICMS_FGP_STR", "2,5"}})
        estoque.defineTexto(c.first, c.second);
    ASSERT_TRUE(estoque.posta()) << ui.mensagens().join('|').toStdString();
    // A positive tag after the post; the next selection then writes the item out.
    EXPECT_GT(estoque.tag(), 0);

    // Another company: the pending item is saved in the first one's stock file.
    ASSERT_TRUE(SelecionaEmpresaPorId(s, 2, &r)) << ui.mensagens().join('|').toStdString();
    EXPECT_EQ(estoque.quantidadeTotal(), 0);
    QStringList linhas;
    ASSERT_TRUE(LeLinhasArquivoTexto(csv, linhas));
    // The saved file holds the header and the one item, numbered 1.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas.at(1).startsWith("1|P1|22030000|")) << linhas.at(1).toStdString();

    // And back: its items are loaded from that file.
    ASSERT_TRUE(SelecionaEmpresaPorId(s, 3, &r));
    // Going back to company 3 opens the sending grid and reloads its item from that file.
    EXPECT_EQ(r.paginaApuracao, PaginaInternaApuracao::GradeEnvio);
    ASSERT_EQ(estoque.quantidadeTotal(), 1);
    EXPECT_EQ(estoque.texto("CD_SPED"), "P1");
    EXPECT_EQ(estoque.texto("VR_ICMS_FGP_STR"), "2,5");
}

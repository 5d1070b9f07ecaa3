// The catalogue record, the media table built from the ZIB folder and the
// media page's rules, on media files written in a temporary folder.

#include "media/catalogo_midias.h"

#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "registry/identificadores.h"
#include "documentos_de_teste.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// The same folder setup as the cancellation tests. constroi runs the catalogue build over the ZIB
// folder, and vai moves the cursor to a file name and reports whether it was found.
struct Ambiente
{
    PastaTemporaria pasta;
    Pastas pastas{pasta.caminho() + QLatin1Char('/')};
    ModuloDados dm;
    Tabela &midias = dm.cdsArquivosTransmissiveis;
    CatalogoMidias catalogo;
    InteracaoRoteirizada interacao;

    Ambiente() { pastas.CriaDiretorios(); }
    ResultadoCatalogo constroi() { return DescompactaArquivosZib(midias, catalogo, pastas, interacao); }
    bool vai(const QString &nome) { return midias.localiza(QStringLiteral("NM_ARQUIVO"), nome); }
};

} // namespace

TEST(CatalogoXml, DocumentoDeReferencia)
{
    // Reads a reference document from the test data, and the expected values come from that file.
    const TCatalogoXml c =
        RetornaCatalogoXml(dadoDeTeste(QStringLiteral("media/AE0012345678901_211_RS012345.2023_DR20231231.xml")));
    EXPECT_TRUE(c.FL_ARQTESTE);
    EXPECT_EQ(c.CD_IE, QStringLiteral("0012345678901"));
    EXPECT_EQ(c.NM_EMPRESA, QStringLiteral("Distribuidora São João & Cia Ltda"));
    EXPECT_EQ(c.FL_REGIME, QStringLiteral("2"));
    EXPECT_EQ(c.DS_REGIME, QStringLiteral("2 - Regime Periódico de Apuração"));
    EXPECT_EQ(c.FL_FINALIDADE, QStringLiteral("1"));
    EXPECT_EQ(c.FL_SUBMODALIDADE, QStringLiteral("0"));
    EXPECT_EQ(c.DS_DATABASE, QStringLiteral("31/12/2023"));
    EXPECT_EQ(c.DS_DISPOSITIVO, QStringLiteral("RS - Resolução"));
    EXPECT_EQ(c.NR_DISPOSITIVO, QStringLiteral("12345"));
    EXPECT_EQ(c.DT_GERACAO_XML, QStringLiteral("15/01/2024 10:20:30"));
    EXPECT_EQ(c.NM_INFORMANTE, QStringLiteral("Inês Conceição"));
    EXPECT_EQ(c.QT_Registros, 2);
    EXPECT_DOUBLE_EQ(c.QT_PRODMERC, 155.5);
    EXPECT_DOUBLE_EQ(c.VR_ICMS_ST, 83.33);
    EXPECT_DOUBLE_EQ(c.VR_FEM, 0);
    // The reference document carries no protocol number.
    EXPECT_TRUE(c.NR_PROTOCOLO.isEmpty());
    EXPECT_EQ(c.CD_SHA1, QStringLiteral("3F786D6C2076657273696F6E3D22312E30222065"));
}

TEST(CatalogoXml, FinalidadesTotaisEAmbiente)
{
    DocTeste d;
    // A purpose-4 document. Because parametrosExtras is replaced, there is no dataBase element.
    d.finalidade = QStringLiteral("4 - Ressarcimento");
    d.parametrosExtras = QStringLiteral("<mesApuracao><![CDATA[022024]]></mesApuracao>"
                                        "<mesLancamentoRelv><![CDATA[032024]]></mesLancamentoRelv>"
                                        "<nfeRestituicao>35240112345678000199550010000001231000001234</nfeRestituicao>");
    // The totals mix letter cases: VR_ICMS_ST appears only in upper case, vr_icms_op comes before
    // VR_ICMS_OP, vr_fem is unreadable, and the values use comma decimals.
    d.totais = QStringLiteral("<VR_ICMS_ST>1234,5</VR_ICMS_ST><vr_icms_op>7,25</vr_icms_op>"
                              "<VR_ICMS_OP>99</VR_ICMS_OP><vr_fem>x</vr_fem><qt_prod_fgp>1,5</qt_prod_fgp>");
    // The motivo has no leading digit, and the expected submodality is "0".
    d.motivo = QStringLiteral("N - Nenhum");
    // With zero registros, no registro elements are written and quantidadeRegistros is 0.
    d.registros = 0;
    TCatalogoXml c = RetornaCatalogoXml(LeDocumentoXmlDeDados(documentoDeTeste(d, QStringLiteral("a.xml"))));
    // The default ambiente gives FL_ARQTESTE false; the test-environment ambiente used further
    // down gives true.
    EXPECT_FALSE(c.FL_ARQTESTE);
    EXPECT_EQ(c.DS_MES_APURACAO, QStringLiteral("022024"));
    EXPECT_EQ(c.DS_MES_RELV, QStringLiteral("032024"));
    EXPECT_EQ(c.DS_DATABASE, QStringLiteral("31/12/2023")); // the header's start date stays
    EXPECT_EQ(c.NR_NF_REST, QStringLiteral("35240112345678000199550010000001231000001234"));
    EXPECT_EQ(c.FL_SUBMODALIDADE, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(c.VR_ICMS_ST, 1234.5);
    // VR_ICMS_ST in upper case was still read as 1234.5. Of the two OP elements, the expected 7.25
    // is the first one's value, and the 99 is not used.
    EXPECT_DOUBLE_EQ(c.VR_ICMS_OP, 7.25); // only the lower-case element counts
    EXPECT_DOUBLE_EQ(c.VR_FEM, 0);        // unreadable
    EXPECT_DOUBLE_EQ(c.QT_PROD_FGP, 1.5);
    EXPECT_EQ(c.QT_Registros, 0);

    d.semTotais = true;
    d.ambiente = QStringLiteral("<ambiente>TESTE TAVRO - SEM VALOR LEGAL</ambiente>");
    c = RetornaCatalogoXml(LeDocumentoXmlDeDados(documentoDeTeste(d, QStringLiteral("a.xml"))));
    EXPECT_TRUE(c.FL_ARQTESTE);
    // Without totalgeral, every total named in nomesTotais reads 0.
    for (int i = 0; i < TCatalogoXml::nomesTotais().size(); ++i)
        EXPECT_EQ(c.total(i), 0.0) << TCatalogoXml::nomesTotais().at(i).toStdString();
}

TEST(CatalogoMidias, PrimeiraConstrucaoListaAsMidias)
{
    Ambiente a;
    DocTeste d1;
    d1.dataGeracao = QStringLiteral("10/01/2024 08:00:00");
    gravaMidia(a.pastas, NomeA, d1);
    DocTeste d2;
    d2.ie = QStringLiteral("0098765432109");
    d2.regime = QStringLiteral("1 - Simples Nacional");
    d2.dataGeracao = QStringLiteral("20/02/2024 09:30:00");
    d2.data = QStringLiteral("21/02/2024");
    d2.hora = QStringLiteral("11:12:13");
    d2.numero = QStringLiteral("QX0001");
    gravaMidia(a.pastas, NomeB, d2);
    gravaMidia(a.pastas, NomeAntigo, d1);
    // The dados element is never closed, so decompression succeeds but parsing fails.
    gravaMidia(a.pastas, QStringLiteral("AE0011111111111_211_X.zib"), QByteArray("<arquivo><dados></arquivo>"));
    // Written empty, then overwritten below with raw bytes that are not compressed data.
    gravaMidia(a.pastas, QStringLiteral("AE0022222222222_211_X.zib"), QByteArray()); // not a zlib stream
    QFile corrompido(a.pastas.DirZIB() + QStringLiteral("/AE0022222222222_211_X.zib"));
    corrompido.open(QIODevice::WriteOnly);
    corrompido.write("lixo");
    corrompido.close();

    const ResultadoCatalogo r = a.constroi();
    EXPECT_EQ(r.localizacao, QStringLiteral("Local de origem dos arquivos gerados: ")
                                 + QDir::toNativeSeparators(a.pastas.DirZIB()));
    // All five media files are counted, but only the two valid ones become rows. The old-name
    // file, the unparseable file and the file with uncompressed bytes are not listed.
    EXPECT_EQ(r.arquivos, 5);
    ASSERT_EQ(a.midias.quantidade(), 2);
    // Only the parse error is reported, naming the file.
    ASSERT_EQ(a.interacao.mensagens().size(), 1);
    // The single message names the unparseable file; the other two skipped files produce no
    // message.
    EXPECT_TRUE(a.interacao.mensagens().at(0).endsWith(QStringLiteral("\nArquivo: AE0011111111111_211_X.zib")));
    // The registrations come from the two listed files, formatted with FormataINSC.
    EXPECT_EQ(a.catalogo.Lista_IE, (QStringList{FormataINSC(QStringLiteral("0012345678901"), QStringLiteral("QX")),
                                                FormataINSC(QStringLiteral("0098765432109"), QStringLiteral("QX"))}));

    // Newest generation first.
    a.midias.primeiro();
    EXPECT_EQ(a.midias.texto("NM_ARQUIVO"), NomeB);
    // Purpose code 14 gives the type "Facultativo", while A's code 11 gives "Obrigatório".
    EXPECT_EQ(a.midias.texto("DS_TIPO"), QStringLiteral("Facultativo"));
    EXPECT_EQ(a.midias.texto("FL_TRANSMITIDO"), QStringLiteral("Sim"));
    EXPECT_EQ(a.midias.texto("DT_PROTOCOLO"), QStringLiteral("21/02/2024"));
    EXPECT_EQ(a.midias.texto("HR_PROTOCOLO"), QStringLiteral("11:12:13"));
    EXPECT_EQ(a.midias.texto("NR_PROTOCOLO"), QStringLiteral("QX0001"));
    a.midias.proximo();
    EXPECT_EQ(a.midias.texto("NM_ARQUIVO"), NomeA);
    EXPECT_EQ(a.midias.texto("CD_IE"), QStringLiteral("0012345678901"));
    EXPECT_EQ(a.midias.texto("NM_EMPRESA"), d1.empresa);
    EXPECT_EQ(a.midias.texto("DS_TIPO"), QStringLiteral("Obrigatório"));
    EXPECT_EQ(a.midias.texto("FL_TRANSMITIDO"), QStringLiteral("Não"));
    // An untransmitted row has null protocol fields, not empty text.
    EXPECT_TRUE(a.midias.nulo("DT_PROTOCOLO"));
    EXPECT_EQ(a.midias.inteiro("QT_REGISTROS"), 2);
    EXPECT_EQ(a.midias.texto("CD_SHA1"), d1.verificador);
    EXPECT_EQ(a.midias.texto("DS_RESPONSAVEL_NOME"), QStringLiteral("Inês Conceição"));
    EXPECT_EQ(a.midias.texto("DT_GERACAO_XML"), QStringLiteral("10/01/2024 08:00:00"));
    const QDateTime modificado = QFileInfo(a.pastas.DirZIB() + QLatin1Char('/') + NomeA).lastModified();
    // The file time is rebuilt from its date and time parts, so only the local date and time are
    // compared.
    EXPECT_EQ(a.midias.dataHora("DT_ARQUIVO"), QDateTime(modificado.date(), modificado.time()));
}

TEST(CatalogoMidias, SemMidiasAvisa)
{
    Ambiente a;
    const ResultadoCatalogo r = a.constroi();
    // An empty ZIB folder sets semArquivos and posts one guidance message.
    EXPECT_TRUE(r.semArquivos);
    EXPECT_EQ(a.interacao.mensagens(),
              QStringList{QStringLiteral("Arquivos para transmissão não encontrados!\n\nRetorne às opções do modo de "
                                         "apuração, obtenha os dados (digitando ou importando do Excel) e por fim gere "
                                         "o arquivo XML para envio, conforme opção disponível na grade de dados")});
}

TEST(CatalogoMidias, NovaConstrucaoReleSoOsArquivosNovosOuMaisRecentes)
{
    Ambiente a;
    const QString caminhoA = gravaMidia(a.pastas, NomeA, DocTeste());
    gravaMidia(a.pastas, NomeB, DocTeste());
    // On the first build, both files are new and are read.
    EXPECT_EQ(a.constroi().lidos, 2);
    ASSERT_TRUE(a.vai(NomeA));
    // A mark is set before the rebuild, to check that it survives.
    a.midias.edita();
    a.midias.defineTexto("FL_ENVIAR", "S");
    a.midias.posta();

    // Nothing changed: nothing is read again.
    EXPECT_EQ(a.constroi().lidos, 0);
    EXPECT_EQ(a.midias.quantidade(), 2);

    // The transmitter wrote a protocol into A's document and it was packed
    // again; a new media file C appeared.
    DocTeste transmitido;
    transmitido.data = QStringLiteral("05/03/2024");
    transmitido.hora = QStringLiteral("14:15:16");
    transmitido.numero = QStringLiteral("QX77");
    gravaMidia(a.pastas, NomeA, transmitido);
    // Pushed 5 seconds ahead, so the rebuild sees A as newer even when the rewrite falls in the
    // same second as the earlier build.
    avancaDataArquivo(caminhoA, 5);
    const QString nomeC = QStringLiteral("AE0033333333333_211_RS012345.2023_DR20231231.zib");
    DocTeste c;
    c.ie = QStringLiteral("0033333333333");
    gravaMidia(a.pastas, nomeC, c);
    // A (newer) and C (new) are read, which makes 2; B is left untouched.
    EXPECT_EQ(a.constroi().lidos, 2);
    EXPECT_EQ(a.midias.quantidade(), 3);
    // The registration comes from the file name: A's, B's and now C's.
    EXPECT_EQ(a.catalogo.Lista_IE.size(), 3);
    ASSERT_TRUE(a.vai(NomeA));
    EXPECT_EQ(a.midias.texto("FL_TRANSMITIDO"), QStringLiteral("Sim"));
    EXPECT_EQ(a.midias.texto("NR_PROTOCOLO"), QStringLiteral("QX77"));
    EXPECT_EQ(a.midias.texto("FL_ENVIAR"), QStringLiteral("S")); // marks survive a refresh

    // Generated again after the transmission: no protocol, sendable again.
    gravaMidia(a.pastas, NomeA, DocTeste());
    // A 10-second push, more than the earlier 5, so the new time lies past the one the catalogue
    // recorded.
    avancaDataArquivo(caminhoA, 10);
    // Only A is read again, and its protocol fields become null.
    EXPECT_EQ(a.constroi().lidos, 1);
    ASSERT_TRUE(a.vai(NomeA));
    EXPECT_EQ(a.midias.texto("FL_TRANSMITIDO"), QStringLiteral("Não"));
    EXPECT_TRUE(a.midias.nulo("DT_PROTOCOLO"));
    EXPECT_TRUE(a.midias.nulo("NR_PROTOCOLO"));
}

TEST(CatalogoMidias, MarcacaoParaEnvio)
{
    Ambiente a;
    DocumentoParametros parametros;
    DocTeste transmitido;
    transmitido.data = QStringLiteral("05/03/2024");
    transmitido.hora = QStringLiteral("14:15:16");
    transmitido.numero = QStringLiteral("QX77");
    gravaMidia(a.pastas, NomeA, DocTeste());
    gravaMidia(a.pastas, NomeB, transmitido);
    gravaMidia(a.pastas, NomeRegimeInvalido, DocTeste());
    const QString anulacao = QStringLiteral("AE0000000000000_99999_DG20240131_174502.zib");
    // A file with a cancellation-style name and plain content. The marking cases expect it to
    // accept a mark.
    gravaMidia(a.pastas, anulacao, DocTeste());
    a.constroi();
    const auto linha = [&a](const QString &nome) {
        return a.midias.procura({QStringLiteral("NM_ARQUIVO")}, {nome});
    };

    // The cases run in sequence on the same table, so each starts from the state the previous one
    // left. For A, a click outside FL_ENVIAR leaves it empty, then three clicks set it to S,
    // empty, and S again.
    const struct
    {
        QString nome;
        bool colunaEnviar;
        QString enviarDepois;
        QString mensagem;
    } casos[] = {
        {NomeA, false, "", ""},
        {NomeA, true, "S", ""},
        {NomeA, true, "", ""},
        {NomeA, true, "S", ""},
        {NomeRegimeInvalido, true, "",
         "Há um erro de formato no nome do arquivo XML objeto deste envio, relativamente aos parâmetros de Regime, "
         "Finalidade ou Modalidade (311)!\n\nRetorne à tela de dados cadastrais da empresa e certifique quanto à "
         "correta definição desses parâmetros."},
        {NomeB, true, "",
         "Arquivo já transmitido em 05/03/2024-14:15:16!\n\nCaso deseja substituir informações já enviadas à "
         "TAVRO/QX, retorne ao modo de apuração e gere uma nova mídia para transmissão (novo arquivo XML)\n\nPara "
         "imprimir relatório/protocolo, dê um duplo clique sobre esta linha."},
        {anulacao, true, "S", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        a.interacao.limpa();
        // The result should give the file name as linhaEmpresa and its first 15 characters as
        // InscricaoClicada, whether or not the mark is accepted.
        const ResultadoMarcacao r = MarcaLinhaParaEnvio(a.midias, linha(c.nome), c.colunaEnviar, parametros, a.interacao);
        EXPECT_EQ(r.linhaEmpresa, c.nome);
        EXPECT_EQ(r.InscricaoClicada, c.nome.left(15));
        EXPECT_EQ(a.midias.texto("FL_ENVIAR"), c.enviarDepois);
        EXPECT_EQ(a.interacao.mensagens(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        // The send button's state matches RetornaTemArquivoParaEnvio after each click.
        EXPECT_EQ(r.btEnviarHabilitado, RetornaTemArquivoParaEnvio(a.midias));
    }
    // A and the cancellation file end the sequence marked.
    EXPECT_TRUE(RetornaTemArquivoParaEnvio(a.midias));

    // The registration filter: only B's registration, where nothing is marked.
    EXPECT_FALSE(FiltraPorInscricao(a.midias, FormataINSC(QStringLiteral("0098765432109"), QStringLiteral("QX"))));
    EXPECT_EQ(a.midias.quantidade(), 1);
    ExibeTodos(a.midias);
    EXPECT_EQ(a.midias.quantidade(), 4);

    ModuloDados vazio;
    a.interacao.limpa();
    // Clicking row 0 of an empty table only posts a message.
    MarcaLinhaParaEnvio(vazio.cdsArquivosTransmissiveis, 0, true, parametros, a.interacao);
    EXPECT_EQ(a.interacao.mensagens(), QStringList{QStringLiteral("Não há arquivos gerados até o momento!")});
}

TEST(CatalogoMidias, CoresDasCelulas)
{
    Ambiente a;
    DocTeste transmitido;
    // B carries a protocol number and date but no time, and its cells are still expected in the
    // transmitted style.
    transmitido.numero = QStringLiteral("QX1");
    transmitido.data = QStringLiteral("01/02/2024");
    gravaMidia(a.pastas, NomeA, DocTeste());
    gravaMidia(a.pastas, NomeB, transmitido);
    gravaMidia(a.pastas, QStringLiteral("AE0000000000000_99999_DG20240131_174502.zib"), DocTeste());
    a.constroi();
    const auto reg = [&a](const QString &nome) {
        return a.midias.registro(a.midias.procura({QStringLiteral("NM_ARQUIVO")}, {nome}));
    };
    // On untransmitted rows, FL_TRANSMITIDO (A) or DS_TIPO (the cancellation file) takes the
    // not-transmitted style, and the other cells checked take the sendable style. B's checked
    // cells take the transmitted style.
    const struct
    {
        QString nome, campo;
        EstiloCelulaMidia estilo;
    } casos[] = {
        {NomeA, "FL_TRANSMITIDO", EstiloCelulaMidia::NaoTransmitido},
        {NomeA, "NM_EMPRESA", EstiloCelulaMidia::Transmissivel},
        {NomeA, "DS_TIPO", EstiloCelulaMidia::Transmissivel},
        {NomeB, "FL_TRANSMITIDO", EstiloCelulaMidia::Transmitido},
        {NomeB, "NM_EMPRESA", EstiloCelulaMidia::Transmitido},
        {"AE0000000000000_99999_DG20240131_174502.zib", "DS_TIPO", EstiloCelulaMidia::NaoTransmitido},
        {"AE0000000000000_99999_DG20240131_174502.zib", "NM_ARQUIVO", EstiloCelulaMidia::Transmissivel},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(QString(c.nome + " " + c.campo).toStdString());
        EXPECT_EQ(RetornaEstiloCelulaMidia(reg(c.nome), c.campo), c.estilo);
    }
    // The cancellation file's content is a plain DocTeste, yet its type is expected as "Anulação",
    // matching its zero registration and purpose 99999.
    EXPECT_EQ(reg("AE0000000000000_99999_DG20240131_174502.zib").texto("DS_TIPO"), QStringLiteral("Anulação"));
    // Fixed colours for the transmitted background and the not-transmitted text.
    EXPECT_EQ(CorFundo(EstiloCelulaMidia::Transmitido), QColor(2, 91, 189));
    EXPECT_EQ(CorTexto(EstiloCelulaMidia::NaoTransmitido), QColor(Qt::red));
}

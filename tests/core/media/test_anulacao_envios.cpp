// The cancellation window's rules and the cancellation document.

#include "media/anulacao_envios.h"

#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "documentos_de_teste.h"
#include "gtest_qt.h"
#include "media/catalogo_midias.h"
#include "media/digestos.h"
#include "media/documento_xml.h"
#include "pasta_temporaria.h"

#include <QDomDocument>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// A third transmitted registration, so that two rows can be marked while a third stays unmarked.
const QString NomeC = QStringLiteral("AE0033333333333_211_RS012345.2023_DR20231231.zib");

// The constructor writes four media files. Three carry a protocol number and one, a default
// DocTeste, has none, so the grid holds four rows and the cancellation filter keeps three.
struct Ambiente
{
    PastaTemporaria pasta;
    Pastas pastas{pasta.caminho() + QLatin1Char('/')};
    ModuloDados dm;
    Tabela &midias = dm.cdsArquivosTransmissiveis;
    CatalogoMidias catalogo;
    InteracaoRoteirizada interacao;
    EstadoAnulacao estado;
    ContextoAnulacao contexto;
    QStringList textosJustificados;

    Ambiente()
    {
        pastas.CriaDiretorios();
        DocTeste transmitido;
        transmitido.data = QStringLiteral("05/03/2024");
        transmitido.hora = QStringLiteral("14:15:16");
        transmitido.numero = QStringLiteral("QX41");
        // When written as Latin-1 the € becomes "?" in the media file, so the grid value is set
        // directly further down.
        transmitido.empresa = QStringLiteral("Irmãos & Cia <Ltda> €");
        gravaMidia(pastas, NomeA, transmitido);
        transmitido.numero = QStringLiteral("QX42");
        gravaMidia(pastas, NomeB, transmitido);
        transmitido.numero = QStringLiteral("QX43");
        gravaMidia(pastas, NomeC, transmitido);
        // The fourth media file, which stays untransmitted.
        gravaMidia(pastas, QStringLiteral("AE0044444444444_211_RS012345.2023_DR20231231.zib"), DocTeste());
        DescompactaArquivosZib(midias, catalogo, pastas, interacao);
        // The company's values arrive as data: here a name with markup.
        midias.localiza(QStringLiteral("NM_ARQUIVO"), NomeA);
        midias.edita();
        midias.defineTexto(QStringLiteral("NM_EMPRESA"), QStringLiteral("Irmãos & Cia <Ltda> €"));
        midias.posta();

        contexto.pastas = pastas;
        contexto.empresa = {QStringLiteral("0012345678901"), QStringLiteral("4"), QString(), QStringLiteral("022024")};
        contexto.identidade = {QStringLiteral("EMPRESA"), QStringLiteral("fulano")};
        // The justifier stub records each text together with the width it was given. It hands back
        // an empty first line followed by the text split at line feeds.
        contexto.justificador = [this](QStringList &lista, const QString &texto, int largura) {
            textosJustificados << texto + QLatin1Char('/') + QString::number(largura);
            lista = QStringList{QString()} + texto.split(QLatin1Char('\n'));
        };
        // A fixed clock: 31/01/2024 17:45:02 yields the name suffix DG20240131_174502.
        contexto.relogio = [] { return QDateTime(QDate(2024, 1, 31), QTime(17, 45, 2)); };
        // Clears the messages left by the catalogue build, so each test sees only its own.
        interacao.limpa();
    }
    // Returns the row index of the named file in the grid's current view.
    int linha(const QString &nome) { return midias.procura({QStringLiteral("NM_ARQUIVO")}, {nome}); }
};

// Returns a null element when no such child exists, and its text() is then empty.
QDomElement filho(const QDomElement &e, const char *nome)
{
    return e.firstChildElement(QLatin1String(nome));
}

} // namespace

TEST(AnulacaoEnvios, DocumentoDosEnviosMarcados)
{
    Ambiente a;
    // Besides filtering to transmitted rows, AtivaAnulacao hides FL_ENVIAR and shows FL_ANULAR.
    AtivaAnulacao(a.midias, a.estado);
    EXPECT_EQ(a.midias.quantidade(), 3); // transmitted rows only
    EXPECT_FALSE(a.midias.campo(a.midias.indiceCampo("FL_ENVIAR")).visivel);
    EXPECT_TRUE(a.midias.campo(a.midias.indiceCampo("FL_ANULAR")).visivel);
    // The rows are marked in B, A order, while the document is later compared against the grid's
    // order of marked rows.
    ClicaCelulaAnulacao(a.midias, a.estado, a.linha(NomeB), true);
    ClicaCelulaAnulacao(a.midias, a.estado, a.linha(NomeA), true);
    // A click outside the mark column records the clicked registration, the first 15 characters of
    // the name, without marking the row.
    ClicaCelulaAnulacao(a.midias, a.estado, a.linha(NomeC), false); // not the FL_ANULAR column
    EXPECT_EQ(a.estado.InscricaoClicada, NomeC.left(15));
    a.estado.CheckBoxLeitura = true;
    // The justification holds "]]>", "&", markup and €, to exercise escaping and encoding in the
    // generated document.
    a.estado.MemoJustificativas = QStringLiteral("Erro relevante: valores ]]> trocados & <duplicados>\nPreço em €");
    // A single Sim answers the confirmation. The non-empty justification means the
    // missing-justification question is not asked.
    a.interacao.enfileiraResposta(Botao::Sim);

    const ResultadoAnulacao r = GeraArquivoAnulacao(a.midias, a.estado, a.contexto, a.interacao);
    ASSERT_TRUE(r.gerado) << a.interacao.mensagens().join('|').toStdString();
    EXPECT_TRUE(r.podeFechar);
    EXPECT_TRUE(a.estado.CheckBoxLeitura);
    // The expected name has a registration of zeros, purpose 99999, and the clock's date and time.
    EXPECT_EQ(r.arquivoXml, a.pastas.DirXML() + QStringLiteral("/AE0000000000000_99999_DG20240131_174502.xml"));
    EXPECT_EQ(r.arquivoZib, a.pastas.DirZIB() + QStringLiteral("/AE0000000000000_99999_DG20240131_174502.zib"));
    EXPECT_EQ(a.interacao.perguntas(),
              QStringList{QStringLiteral("Confirmar geração do arquivo?\n\nDeclaro que os respectivos responsáveis "
                                         "pelas gerações dos arquivos aqui selecionados também estão cientes e "
                                         "concordam com este procedimento")});
    EXPECT_EQ(a.interacao.mensagens(),
              QStringList{QStringLiteral("Geração do arquivo XML destinado a ANULAÇÃO de envios anteriores foi "
                                         "concluída com sucesso!\n\nPara efetivar a notificação ao FISCO este arquivo "
                                         "deverá ser transmitido.")});
    // The justifier is called once, with the memo text and width 100.
    EXPECT_EQ(a.textosJustificados, QStringList{a.estado.MemoJustificativas + QStringLiteral("/100")});
    EXPECT_EQ(a.midias.quantidade(), 3); // the transmitted filter again

    // The document is well-formed, declared ISO-8859-1, and the media file
    // holds exactly it.
    const QByteArray bytes = a.pasta.le(r.arquivoXml);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"));
    // ISO-8859-1 cannot hold €, so it appears as a numeric character reference.
    EXPECT_TRUE(bytes.contains("&#8364;"));
    // The media file decompresses byte for byte to the XML file.
    EXPECT_TRUE(DescomprimirDados(a.pasta.le(r.arquivoZib)) == bytes);
    ValidaDocumentoXml(bytes);
    QDomDocument dom;
    ASSERT_TRUE(dom.setContent(bytes));
    const QDomElement cab = filho(dom.documentElement(), "cabecalho");
    EXPECT_EQ(filho(cab, "identificador").text(), QStringLiteral("0012345678901"));
    EXPECT_EQ(filho(cab, "tipo_arquivo").text(), QStringLiteral("22"));
    // The expected period is the whole of February 2024, a leap month that ends on the 29th.
    EXPECT_EQ(filho(filho(cab, "periodo_referencia"), "data_inicial").text(), QStringLiteral("01/02/2024"));
    EXPECT_EQ(filho(filho(cab, "periodo_referencia"), "data_final").text(), QStringLiteral("29/02/2024"));
    // The protocol number is empty because the request itself has not been transmitted.
    EXPECT_EQ(filho(filho(cab, "protocolo"), "numero").text(), QString());
    EXPECT_EQ(cab.lastChildElement().tagName(), QStringLiteral("verificador_integridade"));

    // The seal is the SHA-1 of the file as it was before the seal.
    QByteArray semSelo = bytes;
    const qsizetype ini = semSelo.indexOf("<verificador_integridade>");
    semSelo.remove(ini, semSelo.indexOf("\r\n", ini) + 2 - ini);
    const QString antes = a.pasta.arquivo(QStringLiteral("sem-selo.xml"));
    a.pasta.escreve(QStringLiteral("sem-selo.xml"), semSelo);
    EXPECT_EQ(filho(cab, "verificador_integridade").text(), GeraSHA1Arquivo(antes));

    const QDomElement dados = filho(dom.documentElement(), "dados");
    QStringList ordem;
    for (QDomElement e = dados.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ordem << e.tagName();
    EXPECT_EQ(ordem, (QStringList{"ambiente", "finalidadeEnvio", "justificativas", "arquivosSelecionados"}));
    EXPECT_EQ(filho(dados, "ambiente").text(), QStringLiteral("Externo à TAVRO"));
    EXPECT_EQ(filho(dados, "finalidadeEnvio").text(), QStringLiteral("Solicitar anulação de envios realizados"));
    // (line ends read back as line feeds)
    EXPECT_EQ(filho(dados, "justificativas").text(),
              QStringLiteral("\n\nErro relevante: valores ]]> trocados & <duplicados>\nPreço em €\n      "));

    // Two selected deliveries, in the grid's order, each with one child per
    // media field; the values come back as they were.
    QList<QDomElement> envios;
    for (QDomElement e = filho(filho(dados, "arquivosSelecionados"), "envioSelecionado"); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("envioSelecionado")))
        envios << e;
    ASSERT_EQ(envios.size(), 2);
    // Each selected delivery should hold one lower-cased child per grid field, in field order.
    for (const QDomElement &e : envios) {
        QStringList nomes;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            nomes << c.tagName();
        QStringList esperados;
        for (const QString &n : a.midias.nomesCampos())
            esperados << n.toLower();
        EXPECT_EQ(nomes, esperados);
        EXPECT_EQ(filho(e, "fl_anular").text(), QStringLiteral("S"));
        EXPECT_EQ(filho(e, "fl_transmitido").text(), QStringLiteral("Sim"));
    }
    // Reads the marks back from the grid, to compare their order with the order in the document.
    QStringList marcadasNaGrade;
    for (int i = 0; i < a.midias.quantidade(); ++i)
        if (a.midias.registro(i).texto("FL_ANULAR") == QLatin1String("S"))
            marcadasNaGrade << a.midias.registro(i).texto("NM_ARQUIVO");
    EXPECT_EQ(marcadasNaGrade.size(), 2);
    EXPECT_EQ((QStringList{filho(envios.at(0), "nm_arquivo").text(), filho(envios.at(1), "nm_arquivo").text()}),
              marcadasNaGrade);
    QStringList empresas{filho(envios.at(0), "nm_empresa").text(), filho(envios.at(1), "nm_empresa").text()};
    // This name was set on the grid in Ambiente with markup and €. Finding it unchanged shows the
    // document carries the grid's value, not the "?" stored in the media file.
    EXPECT_TRUE(empresas.contains(QStringLiteral("Irmãos & Cia <Ltda> €")));

    // The next catalogue lists the request as a cancellation, sendable.
    FechaAnulacao(a.midias);
    DescompactaArquivosZib(a.midias, a.catalogo, a.pastas, a.interacao);
    ASSERT_TRUE(a.midias.localiza(QStringLiteral("NM_ARQUIVO"), QStringLiteral("AE0000000000000_99999_DG20240131_174502.zib")));
    EXPECT_EQ(a.midias.texto("DS_TIPO"), QStringLiteral("Anulação"));
    EXPECT_EQ(a.midias.texto("FL_TRANSMITIDO"), QStringLiteral("Não"));
    a.interacao.limpa();
    // The request's own row is refused for cancellation, with an explanatory message.
    EXPECT_FALSE(PodeAbrirAnulacao(a.midias.registro(a.midias.linhaAtual()), a.interacao));
    EXPECT_EQ(a.interacao.mensagens(),
              QStringList{QStringLiteral("Esta linha já corresponde a um pedido de anulação gerada!\n\nPara efetivar "
                                         "esta notificação ao Fisco é necessário transmitir o arquivo.")});
}

TEST(AnulacaoEnvios, PerguntasEMensagensMantemAJanelaAberta)
{
    const QString semJustificativa =
        QStringLiteral("Você está optando por gerar o arquivo sem informações na guia <Justificativas>!\n\nDeseja "
                       "continuar sem estas informações?\n\n\nPara ignorar esse recurso marque a opção <Dispensar "
                       "justificativas sugeridas da guia <Justificativas>");
    const QString confirmar = QStringLiteral("Confirmar geração do arquivo?\n\nDeclaro que os respectivos responsáveis "
                                             "pelas gerações dos arquivos aqui selecionados também estão cientes e "
                                             "concordam com este procedimento");
    const QString nenhum =
        QStringLiteral("Nenhum arquivo foi selecionado para cancelamento!\nClique OK para retornar ao formulário");
    // Each case lists the scripted answers, plus the exact questions and messages expected in
    // order. All cases end with no file written and the window left open.
    const struct
    {
        const char *nome;
        bool dispensar, marcar;
        QString justificativa;
        QList<Botao> respostas;
        QStringList perguntas, mensagens;
    } casos[] = {
        {"sem justificativa, recusa", false, true, "", {Botao::Nao}, {semJustificativa}, {}},
        {"sem justificativa, confirma e recusa a geração", false, true, "", {Botao::Sim, Botao::Nao},
         {semJustificativa, confirmar}, {}},
        {"dispensada: só a confirmação", true, true, "", {Botao::Nao}, {confirmar}, {}},
        {"nenhuma linha marcada", false, false, "texto", {Botao::Sim}, {confirmar}, {nenhum}},
    };
    // A fresh Ambiente per case keeps marks, answers and files from leaking into the next case.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        AtivaAnulacao(a.midias, a.estado);
        if (c.marcar)
            ClicaCelulaAnulacao(a.midias, a.estado, a.linha(NomeA), true);
        a.estado.cbDispensarComplementacoes = c.dispensar;
        a.estado.MemoJustificativas = c.justificativa;
        a.estado.CheckBoxLeitura = true;
        for (Botao b : c.respostas)
            a.interacao.enfileiraResposta(b);
        const ResultadoAnulacao r = GeraArquivoAnulacao(a.midias, a.estado, a.contexto, a.interacao);
        EXPECT_FALSE(r.podeFechar);
        EXPECT_FALSE(r.gerado);
        EXPECT_EQ(a.interacao.perguntas(), c.perguntas);
        EXPECT_EQ(a.interacao.mensagens(), c.mensagens);
        // Shows that no cancellation file was written to the XML folder.
        EXPECT_TRUE(QDir(a.pastas.DirXML()).entryList({"AE0000000000000*"}).isEmpty());
        // The transmitted-only filter is still in place.
        EXPECT_EQ(a.midias.quantidade(), 3);
    }
}

TEST(AnulacaoEnvios, RegrasDaJanela)
{
    Ambiente a;
    EstadoAnulacao e;
    e.MemoJustificativas = QStringLiteral("texto digitado");
    // Turning dispensation on clears the memo, and turning it off again restores the typed text.
    AlternaDispensaJustificativas(e, true);
    EXPECT_TRUE(e.MemoJustificativas.isEmpty());
    AlternaDispensaJustificativas(e, false);
    EXPECT_EQ(e.MemoJustificativas, QStringLiteral("texto digitado"));

    EXPECT_EQ(RetornaNomeArquivoAnulacao(QDateTime(QDate(2024, 1, 31), QTime(17, 45, 2))),
              QStringLiteral("AE0000000000000_99999_DG20240131_174502"));
    // The guidance text has five lines.
    EXPECT_EQ(TextoOrientacaoAnulacao().size(), 5);

    // Toggling a mark, and the drawing data.
    AtivaAnulacao(a.midias, e);
    const int l = a.linha(NomeA);
    ClicaCelulaAnulacao(a.midias, e, l, true);
    EXPECT_TRUE(LinhaMarcadaParaAnulacao(a.midias.registro(a.linha(NomeA))));
    EXPECT_EQ(RetornaImagemAnular(a.midias.registro(a.linha(NomeA))), 1);
    // A second click on the same cell removes the mark, so the image goes from 1 to 0.
    ClicaCelulaAnulacao(a.midias, e, a.linha(NomeA), true);
    EXPECT_EQ(RetornaImagemAnular(a.midias.registro(a.linha(NomeA))), 0);
    // With transmitted rows present, moving to the justification tab is allowed and returns 1.
    EXPECT_EQ(MudaAbaAnulacao(a.midias, e, EstadoAnulacao::Justificativas, a.interacao), 1);

    // No transmitted row: the justification tab is refused.
    ModuloDados vazio;
    AtivaAnulacao(vazio.cdsArquivosTransmissiveis, e);
    // The same EstadoAnulacao is reused here. The refusal returns 0 and posts one message.
    EXPECT_EQ(MudaAbaAnulacao(vazio.cdsArquivosTransmissiveis, e, EstadoAnulacao::Justificativas, a.interacao), 0);
    EXPECT_EQ(a.interacao.mensagens(), QStringList{QStringLiteral("Não há envios identificados até o momento!")});
    // FechaAnulacao shows FL_ENVIAR again, hides FL_ANULAR and lifts the filter, so all four rows
    // return.
    FechaAnulacao(a.midias);
    EXPECT_TRUE(a.midias.campo(a.midias.indiceCampo("FL_ENVIAR")).visivel);
    EXPECT_FALSE(a.midias.campo(a.midias.indiceCampo("FL_ANULAR")).visivel);
    EXPECT_EQ(a.midias.quantidade(), 4);
}

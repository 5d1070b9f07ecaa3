/*
 * Tests the generation of the declaration XML and its media file. Each test builds a Cenario with
 * data and items and runs btGerarXMLClick with scripted answers from c.interacao. It then reads
 * the written document back with leElementos into path and text pairs and compares sections
 * through filtra and texto. The tests cover the header, company and parameter elements, the
 * formatting and totals of items, the integrity digest and the level-9 zlib media, and the
 * reference period. They also cover the escaping of markup and of characters outside Latin-1, the
 * substitution question for a transmitted document, failure handling, and the threaded item writer
 * and partial digest through RetornaDadosXML_DataSet and GravaCabecalhoArquivoXML.
 */
#include "media/compressao.h"
#include "media/declaracao.h"
#include "media/geracao_envio.h"
#include "util/resumo_sha1.h"

#include "apoio_declaracao.h"
#include "gtest_qt.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace quorvel;
using namespace quorvel::teste;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// instead of failing here.
QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT in a void helper only returns from the helper; the calling test keeps running with the
// failure recorded.
void grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Inflates a zlib stream with a bare zlib call.
QByteArray inflaZlib(const QByteArray &midia, bool *ok)
{
    z_stream z{};
    *ok = inflateInit2(&z, 15) == Z_OK;
    QByteArray saida;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(midia.constData()));
    z.avail_in = uInt(midia.size());
    int r = Z_OK;
    // Loops while inflate returns Z_OK. ok ends true only on Z_STREAM_END with all input consumed,
    // so trailing bytes after the stream count as a failure.
    while (*ok && r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buf.data());
        z.avail_out = uInt(buf.size());
        r = inflate(&z, Z_NO_FLUSH);
        saida.append(buf.constData(), buf.size() - int(z.avail_out));
    }
    inflateEnd(&z);
    *ok = *ok && r == Z_STREAM_END && z.avail_in == 0;
    return saida;
}

// Generates with every question answered Yes; returns the document bytes.
QByteArray gera(Cenario &c, bool semMovimento = false, GanchosGeracao ganchos = {})
{
    // Every question is answered Yes, confirmations and substitution included.
    c.interacao.respondeSim(true);
    const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, semMovimento, ganchos, c.interacao);
    // On failure, the error and all shown messages are printed, joined by "|".
    EXPECT_EQ(int(r.desfecho), int(DesfechoGeracao::Gravada)) << r.mensagemErro.toStdString()
                                                             << c.interacao.mensagens().join("|").toStdString();
    return le(c.xml());
}

// Two purpose-11 items. The first has a tab, a CRLF and a pilcrow in its description, and more
// decimals than are shown. The second has a CDATA terminator, an en dash and a euro sign in its
// text.
void itensFinalidade11(Cenario &c)
{
    c.item({{"CD_SPED", "SP-1"},
            {"CD_NCM", "22030000"},
            {"CD_EAN13", "7891234567895"},
            {"DS_PRODMERC", "Cerveja\tlata\r\n350 ml ¶ fardo"},
            {"TP_UNIDADE", "UN"},
            {"TP_VALOR", "1"},
            {"QT_PRODMERC", 12.5},
            {"VR_UNITARIO_PMPF", 0.123456},
            {"ALQ_ICMS_ST", 18.0},
            {"VR_BC_ST", 0.1},
            {"VR_ICMS_ST", 10.999},
            {"VR_FEM", 7.0}}); // hidden for purpose 11: never in registro
    c.item({{"CD_SPED", "SP-2"},
            {"CD_NCM", "22021000"},
            {"DS_PRODMERC", "Água ]]> mineral – 500 ml €"},
            {"TP_UNIDADE", "CX"},
            {"TP_VALOR", "2"},
            {"QT_PRODMERC", 3.0},
            {"VR_UNITARIO_PMPF", 2.0},
            {"PC_MVA", 40.0},
            {"VR_BC_ST", 0.2},
            {"VR_ICMS_ST", 10.999},
            {"VR_FEM", 0.0}});
}

// ---------------------------------------------------------------------------

TEST(Declaracao, CabecalhoEEmpresaDeUmaFinalidade2ElementoAElemento)
{
    Cenario c(QStringLiteral("20"));
    c.item({{"CD_SPED", "A"}, {"CD_NCM", "22030000"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", 1.0},
            {"VR_ICMS_TOTAL_RESTITUIR", 5.0}});
    const QByteArray xml = gera(c);
    QString erro;
    const Elementos e = leElementos(xml, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    // The document begins with the Latin-1 declaration and a CRLF, followed directly by arquivo
    // and cabecalho with no whitespace between them.
    ASSERT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo><cabecalho>"));

    // The digest depends on the whole content, so it is taken from the document itself and only
    // its shape is checked: 40 upper-case hex characters, the size of a SHA-1.
    const QString digesto = texto(e, "cabecalho/verificador_integridade");
    const Elementos esperadoCabecalho = {
        {"cabecalho", ""},
        {"cabecalho/tipo_identificador", "IE"},
        {"cabecalho/identificador", "0012345678901"},
        {"cabecalho/tipo_arquivo", "22"},
        {"cabecalho/versao_programa_gerador", "1.0.0.3"},
        {"cabecalho/periodo_referencia", ""},
        {"cabecalho/periodo_referencia/data_inicial", "31/01/2024"},
        {"cabecalho/periodo_referencia/data_final", "31/01/2024"},
        {"cabecalho/substituicao", ""},
        {"cabecalho/substituicao/indicativo_substituicao", "S"},
        {"cabecalho/substituicao/protocolo_substituicao", "S"},
        {"cabecalho/protocolo", ""},
        {"cabecalho/protocolo/data", ""},
        {"cabecalho/protocolo/hora", ""},
        {"cabecalho/protocolo/numero", ""},
        {"cabecalho/complemento", ""},
        {"cabecalho/verificador_integridade", digesto},
    };
    EXPECT_EQ(filtra(e, "cabecalho"), esperadoCabecalho);
    EXPECT_EQ(digesto.size(), 40);
    EXPECT_EQ(digesto, digesto.toUpper());

    // nomeArquivo carries only the file name of the generated XML, without its folder.
    const QString nome = QFileInfo(c.xml()).fileName();
    const Elementos esperadoEmpresa = {
        {"dados/empresa", ""},
        {"dados/empresa/ambiente", "TESTE TAVRO - SEM VALOR LEGAL"},
        {"dados/empresa/NomeEmpresarial", "COMÉRCIO SÃO JOÃO & FILHOS <LTDA>"},
        {"dados/empresa/IE", "0012345678901"},
        {"dados/empresa/CNPJ", "12345678000195"},
        {"dados/empresa/regimeApuracao", "1 - Simples Nacional"},
        {"dados/empresa/dispositivoLegal", "Resolução_004855.2015"},
        {"dados/empresa/finalidade", "2 - Restituição Estoque-ST/FEM"},
        {"dados/empresa/modalidade", "0 - Não aplicável"},
        {"dados/empresa/motivoModalidade", "0 - Não aplicável"},
        {"dados/empresa/origemDados", "2"},
        {"dados/empresa/versaoDados", "3.0.1.6"},
        {"dados/empresa/responsavel", ""},
        {"dados/empresa/responsavel/responsavelTipo", "Contabilista"},
        {"dados/empresa/responsavel/responsavelNome", "MARIA DA SILVA"},
        {"dados/empresa/responsavel/responsavelDocumento", "12345678909"},
        {"dados/empresa/responsavel/responsavelTelefone", "6133334444"},
        {"dados/empresa/responsavel/responsavelEmail", "maria@exemplo.com.br"},
        {"dados/empresa/responsavel/dataHora", "05/03/2024 14:30:15"},
    };
    EXPECT_EQ(filtra(e, "dados/empresa"), esperadoEmpresa);

    const Elementos esperadoParametros = {
        {"dados/parametrosEstoque", ""},
        {"dados/parametrosEstoque/nomeArquivo", nome},
        {"dados/parametrosEstoque/quantidadeRegistros", "1"},
        {"dados/parametrosEstoque/baseLegal", ""},
        {"dados/parametrosEstoque/baseLegal/dispositivoLegal", "Resolução_004855.2015"},
        {"dados/parametrosEstoque/baseLegal/dispositivoNumero", "004855"},
        {"dados/parametrosEstoque/baseLegal/dispositivoAno", "2015"},
        {"dados/parametrosEstoque/dataBase", "31/01/2024"},
        {"dados/parametrosEstoque/opcaoFem", "Não"},
        {"dados/parametrosEstoque/fatorBaseCalculo", "1"},
        {"dados/parametrosEstoque/dataGeracaoXml", "05/03/2024 14:30:15"},
    };
    EXPECT_EQ(filtra(e, "dados/parametrosEstoque"), esperadoParametros);

    // Then the item and the totals, and nothing else.
    const Elementos resto = filtra(e, "dados/");
    // Keeps paths with exactly one slash, which are the direct children of dados, in document
    // order.
    QStringList topo;
    for (const auto &x : resto)
        if (x.first.count(QLatin1Char('/')) == 1)
            topo << x.first;
    EXPECT_EQ(topo, QStringList({"dados/empresa", "dados/parametrosEstoque", "dados/registro", "dados/totalgeral"}));
}

TEST(Declaracao, Finalidade4EscreveMesesEChavesESeuPeriodo)
{
    // With the scenario "41", the expectations below show purpose 4 and modality 1.
    Cenario c(QStringLiteral("41"));
    c.item({{"CD_SPED", "A"}, {"CD_NCM", "22030000"}, {"TP_UNIDADE", "UN"}, {"QT_PROD_FGP", 2.0},
            {"VR_ICMS_FGP_OPC", 1.5}});
    const Elementos e = leElementos(gera(c));

    // The period spans the whole apuração month given in the parameters, leap day included.
    EXPECT_EQ(texto(e, "cabecalho/periodo_referencia/data_inicial"), "01/02/2024");
    EXPECT_EQ(texto(e, "cabecalho/periodo_referencia/data_final"), "29/02/2024");
    // The en dashes of the purpose's own text survive as characters.
    EXPECT_EQ(texto(e, "dados/empresa/finalidade"), QStringLiteral("4 \u2013 Restituição ST (Art.23\u2013Anexo XV)"));
    EXPECT_EQ(texto(e, "dados/empresa/modalidade"), "1 - Abatimento");
    EXPECT_EQ(texto(e, "dados/empresa/motivoModalidade"), "2 - (II-Saída amparada por isenção/não incidência)");

    const Elementos esperado = {
        {"dados/parametrosEstoque", ""},
        {"dados/parametrosEstoque/nomeArquivo", QFileInfo(c.xml()).fileName()},
        {"dados/parametrosEstoque/quantidadeRegistros", "1"},
        {"dados/parametrosEstoque/baseLegal", ""},
        {"dados/parametrosEstoque/baseLegal/dispositivoLegal", c.dados.parametros.DispositivoLegalDesc},
        {"dados/parametrosEstoque/baseLegal/dispositivoNumero", "048589"},
        {"dados/parametrosEstoque/baseLegal/dispositivoAno", "2023"},
        {"dados/parametrosEstoque/mesApuracao", "022024"},
        {"dados/parametrosEstoque/mesLancamentoRelv", "032024"},
        {"dados/parametrosEstoque/nfeRestituicao", "53240112345678000195550010000001231000001234"},
        {"dados/parametrosEstoque/nfePagamento", "53240112345678000195550010000001241000001235"},
        {"dados/parametrosEstoque/nfeOperacaoPropria", ""},
        {"dados/parametrosEstoque/dataGeracaoXml", "05/03/2024 14:30:15"},
    };
    EXPECT_EQ(filtra(e, "dados/parametrosEstoque"), esperado);
    // Guards against the comparison above passing with an empty description.
    EXPECT_FALSE(c.dados.parametros.DispositivoLegalDesc.isEmpty());
}

TEST(Declaracao, SemMovimentoNaoTemRegistrosNemTotais)
{
    Cenario c(QStringLiteral("11"));
    c.dados.FL_ORIGEMDADOS = QStringLiteral("1"); // typed: generated without a question
    // Answering No would stop at any question, so the empty question list below shows that none
    // was asked.
    c.interacao.respondeSim(false);
    const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, true, {}, c.interacao);
    ASSERT_EQ(int(r.desfecho), int(DesfechoGeracao::Gravada)) << r.mensagemErro.toStdString();
    EXPECT_TRUE(c.interacao.perguntas().isEmpty());

    const Elementos e = leElementos(le(c.xml()));
    // A no-movement declaration writes zero records and puts an apuracao element last.
    EXPECT_EQ(texto(e, "dados/parametrosEstoque/quantidadeRegistros"), "0");
    EXPECT_EQ(texto(e, "dados/apuracao"), "SEM MOVIMENTO");
    EXPECT_FALSE(possui(e, "dados/registro"));
    EXPECT_FALSE(possui(e, "dados/totalgeral"));
    EXPECT_EQ(e.last().first, "dados/apuracao");
    EXPECT_EQ(c.interacao.mensagens().last(),
              "Arquivo XML gerado como " + QFileInfo(c.xml()).fileName()
                  + "\n\nEsse arquivo encontra-se disponível para visualização/impressão/transmissão através da "
                    "guia <Mídias geradas e transmitidas> deste formulário");
}

TEST(Declaracao, ItensComCamposVisiveisValoresFormatadosETotaisExatos)
{
    Cenario c(QStringLiteral("11"));
    itensFinalidade11(c);
    Tabela totais;
    // totais gets a copy of the field definitions of cdsTotais, so the generation can fill one row
    // of totals into it through the hook.
    totais.defineCampos(c.dm.cdsTotais.copiaDefinicoes());
    GanchosGeracao g;
    g.totais = &totais;
    const Elementos e = leElementos(gera(c, false, g));

    const Elementos registros = filtra(e, "dados/registro");
    // Quantities and bases get two decimals, the unit value is rounded to four (0.123456 → 0,1235)
    // and the ICMS-ST keeps three (10,999). Unset percentages are written as 0,00, and tab, CR, LF
    // and ¶ are dropped from the description.
    const Elementos esperadoPrimeiro = {
        {"dados/registro", ""},
        {"dados/registro/cd_sped", "SP-1"},
        {"dados/registro/cd_ncm", "22030000"},
        {"dados/registro/cd_ean13", "7891234567895"},
        {"dados/registro/ds_prodmerc", "Cervejalata350 ml  fardo"},
        {"dados/registro/tp_unidade", "UN"},
        {"dados/registro/tp_valor", "1"},
        {"dados/registro/qt_prodmerc", "12,50"},
        {"dados/registro/vr_unitario_pmpf", "0,1235"},
        {"dados/registro/vr_bc_st", "0,10"},
        {"dados/registro/pc_reducao_bc", "0,00"},
        {"dados/registro/pc_mva", "0,00"},
        {"dados/registro/alq_icms_st", "18,00"},
        {"dados/registro/vr_icms_st", "10,999"},
    };
    // Both items have the same 14 elements, so there are 28 in all.
    ASSERT_EQ(registros.size(), 2 * esperadoPrimeiro.size());
    EXPECT_EQ(registros.mid(0, esperadoPrimeiro.size()), esperadoPrimeiro);
    EXPECT_EQ(texto(registros.mid(esperadoPrimeiro.size()), "dados/registro/ds_prodmerc"),
              QStringLiteral("Água ]]> mineral – 500 ml €"));

    // Totals: exact sums, in field order; zero totals and unit values left out.
    const Elementos esperadoTotais = {
        {"dados/totalgeral", ""},
        {"dados/totalgeral/qt_prodmerc", "15,50"},
        {"dados/totalgeral/vr_bc_st", "0,30"},
        {"dados/totalgeral/vr_icms_st", "21,998"},
        {"dados/totalgeral/vr_fem", "7,00"},
    };
    // The sums are 12.5 + 3.0 = 15,50, 0.1 + 0.2 = 0,30, 10.999 × 2 = 21,998 and 7.0 + 0.0 = 7,00.
    // vr_fem is shown here although the purpose-11 records leave it out.
    EXPECT_EQ(filtra(e, "dados/totalgeral"), esperadoTotais);
    ASSERT_EQ(totais.quantidade(), 1);
    // The totals table holds 0.3, and also the unit value sum 0.123456 + 2.0 = 2.123456, although
    // the document leaves the unit value out.
    EXPECT_DOUBLE_EQ(totais.real("VR_BC_ST"), 0.3);
    EXPECT_DOUBLE_EQ(totais.real("VR_UNITARIO_PMPF"), 2.123456);
}

TEST(Declaracao, DigestoCobreOArquivoAntesDoProprioElementoEAMidiaInflaNoDocumento)
{
    Cenario c(QStringLiteral("11"));
    itensFinalidade11(c);
    const QByteArray xml = gera(c);
    const QString digesto = texto(leElementos(xml), "cabecalho/verificador_integridade");

    // ElementoVerificadorIntegridade gives the exact bytes of the digest element. Cutting them out
    // yields the bytes the digest was computed over.
    const QByteArray elemento = ElementoVerificadorIntegridade(digesto);
    const qsizetype pos = xml.indexOf(elemento);
    ASSERT_GT(pos, 0);
    // The element is the last child of cabecalho.
    EXPECT_TRUE(xml.mid(pos + elemento.size()).startsWith("</cabecalho>"));
    QByteArray antes = xml;
    antes.remove(pos, elemento.size());
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(antes, QCryptographicHash::Sha1).toHex().toUpper()),
              digesto);
    // The digest of the full document differs, which shows that the element itself is excluded
    // from what is hashed.
    EXPECT_NE(QString::fromLatin1(QCryptographicHash::hash(xml, QCryptographicHash::Sha1).toHex().toUpper()),
              digesto);

    const QByteArray midia = le(c.zib());
    ASSERT_GE(midia.size(), 2);
    EXPECT_EQ(quint8(midia.at(0)), 0x78);
    EXPECT_EQ(quint8(midia.at(1)), 0xDA);
    bool ok = false;
    // The media must inflate to exactly the written document, with nothing after the stream.
    EXPECT_EQ(inflaZlib(midia, &ok), xml);
    EXPECT_TRUE(ok);
    // The same bytes the container routine gives for the document.
    EXPECT_EQ(midia, ComprimirDados(xml));
}

TEST(Declaracao, PeriodoDeReferencia)
{
    // Each row gives the purpose, the base date and the apuração month, followed by the expected
    // first and last day.
    const struct
    {
        const char *finalidade;
        const char *dataBase;
        const char *mes;
        const char *inicial;
        const char *final_;
    } casos[] = {
        {"4", "", "022024", "01/02/2024", "29/02/2024"},
        {"4", "", "022023", "01/02/2023", "28/02/2023"},
        {"5", "", "122023", "01/12/2023", "31/12/2023"},
        {"1", "31/01/2024", "", "31/01/2024", "31/01/2024"},
        {"3", "15/08/2023", "012024", "15/08/2023", "15/08/2023"},
        // Unreadable dates: the month of the generation (05/03/2024).
        {"2", "", "", "01/03/2024", "31/03/2024"},
        {"2", "31/02/2024", "", "01/03/2024", "31/03/2024"},
        {"4", "31/01/2024", "132024", "01/03/2024", "31/03/2024"},
        {"5", "", "", "01/03/2024", "31/03/2024"},
        {"", "", "", "01/03/2024", "31/03/2024"},
    };
    // Purposes 4 and 5 span the whole month of DS_MES_APURACAO. Purposes 1 and 3 use the base date
    // as both ends, and purpose 3 ignores the month. When the needed date is empty or invalid (day
    // 31 in February, month 13), or the purpose is empty, the period is the whole month of the
    // date passed as the second argument.
    for (const auto &k : casos) {
        DadosDeclaracao d;
        d.FL_FINALIDADE = QString::fromUtf8(k.finalidade);
        d.DS_DATABASE = QString::fromUtf8(k.dataBase);
        d.DS_MES_APURACAO = QString::fromUtf8(k.mes);
        const auto p = RetornaPeriodoReferencia(d, QDate(2024, 3, 5));
        EXPECT_EQ(p.first, QString::fromLatin1(k.inicial)) << k.finalidade << " " << k.dataBase << " " << k.mes;
        EXPECT_EQ(p.second, QString::fromLatin1(k.final_)) << k.finalidade << " " << k.dataBase << " " << k.mes;
    }
}

TEST(Declaracao, MarcacaoEuroETravessaoNosValoresVoltamExatos)
{
    Cenario c(QStringLiteral("11"));
    // Values that mix markup characters, quotes, the CDATA terminator ]]> (with doubled brackets
    // in the name), a euro sign and an en dash must parse back exactly.
    c.dados.NM_EMPRESA = QStringLiteral("A&B <Comércio> \"€\" ]]> – Ltda");
    c.dados.NM_INFORMANTE = QStringLiteral("JOSÉ D'ÁVILA ]]]]>");
    c.dados.DS_EMAIL = QStringLiteral("<script>&amp;@x.com");
    c.dados.NR_DISPOSITIVO = QStringLiteral("1]]>2");
    c.item({{"CD_SPED", "<SP&1>"}, {"CD_NCM", "22030000"}, {"TP_UNIDADE", "m² – €"}, {"QT_PRODMERC", 1.0}});
    const QByteArray xml = gera(c);
    QString erro;
    const Elementos e = leElementos(xml, &erro);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(texto(e, "dados/empresa/NomeEmpresarial"), c.dados.NM_EMPRESA);
    EXPECT_EQ(texto(e, "dados/empresa/responsavel/responsavelNome"), c.dados.NM_INFORMANTE);
    EXPECT_EQ(texto(e, "dados/empresa/responsavel/responsavelEmail"), c.dados.DS_EMAIL);
    EXPECT_EQ(texto(e, "dados/parametrosEstoque/baseLegal/dispositivoNumero"), c.dados.NR_DISPOSITIVO);
    EXPECT_EQ(texto(e, "dados/registro/cd_sped"), "<SP&1>");
    EXPECT_EQ(texto(e, "dados/registro/tp_unidade"), QStringLiteral("m² – €"));
    // Kept as references, never replaced by "?".
    EXPECT_TRUE(xml.contains("&#8364;"));
    EXPECT_TRUE(xml.contains("&#8211;"));
    EXPECT_FALSE(xml.contains("\"?\""));
}

// ---------------------------------------------------------------------------
// A document that was already transmitted.

QByteArray documentoTransmitido()
{
    // A header with a filled protocolo block marks the document as transmitted. Its data, hora and
    // numero appear in the question below.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo><cabecalho><tipo_identificador>IE"
           "</tipo_identificador><protocolo><data>10/03/2024</data><hora>09:15:00</hora><numero>2024000123</numero>"
           "</protocolo></cabecalho><dados><empresa/></dados></arquivo>\r\n";
}

// The expected text of the substitution question, built from the protocol fields of that document.
const QString kPerguntaSubstituicao = QStringLiteral(
    "Este arquivo já foi transmitido em 10/03/2024 às 09:15:00 horas\nProtocolo Nr.2024000123\n\n"
    "Deseja prosseguir como substituição?");

TEST(Declaracao, DocumentoTransmitidoSoESubstituidoComSim)
{
    for (const bool sim : {false, true}) {
        // When soMidia is set, only the media file exists, so the protocol must be read by
        // inflating it.
        for (const bool soMidia : {false, true}) {
            Cenario c(QStringLiteral("20"));
            c.item({{"CD_SPED", "A"}, {"CD_NCM", "22030000"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", 1.0}});
            const QByteArray antigo = documentoTransmitido();
            const QByteArray midiaAntiga = ComprimirDados(antigo);
            grava(c.zib(), midiaAntiga);
            if (!soMidia)
                grava(c.xml(), antigo);

            // The first answer confirms the generation and the second answers the substitution
            // question.
            c.interacao.enfileiraResposta(Botao::Sim); // the confirmation
            c.interacao.enfileiraResposta(sim ? Botao::Sim : Botao::Nao);
            const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, false, {}, c.interacao);

            ASSERT_EQ(c.interacao.perguntas().size(), 2) << soMidia;
            EXPECT_EQ(c.interacao.perguntas().at(1), kPerguntaSubstituicao);
            // The substitution event is the last one on No, and it has two events after it on Yes.
            EXPECT_EQ(c.interacao.eventos().at(c.interacao.eventos().size() - (sim ? 3 : 1)).titulo,
                      "Retransmissão para substituição do arquivo");
            if (!sim) {
                // On No nothing changes: the old media stays, and no XML is created where there
                // was none.
                EXPECT_EQ(int(r.desfecho), int(DesfechoGeracao::SubstituicaoRecusada));
                EXPECT_EQ(le(c.zib()), midiaAntiga);
                EXPECT_EQ(QFileInfo::exists(c.xml()), !soMidia);
                if (!soMidia) {
                    EXPECT_EQ(le(c.xml()), antigo);
                }
            } else {
                EXPECT_EQ(int(r.desfecho), int(DesfechoGeracao::Gravada));
                const Elementos e = leElementos(le(c.xml()));
                // The new document clears the protocol number and marks itself as a substitution.
                EXPECT_EQ(texto(e, "cabecalho/protocolo/numero"), "");
                EXPECT_EQ(texto(e, "cabecalho/substituicao/indicativo_substituicao"), "S");
                EXPECT_EQ(DescomprimirDados(le(c.zib())), le(c.xml()));
            }
        }
    }
}

TEST(Declaracao, DocumentoIlegivelNaoImpedeAGeracao)
{
    Cenario c(QStringLiteral("20"));
    c.item({{"CD_SPED", "A"}, {"CD_NCM", "22030000"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", 1.0}});
    // A cut-off document and a media file that is not zlib cannot be read, so no substitution
    // question is asked, only the confirmation.
    grava(c.xml(), "<arquivo><cabecalho><protocolo><numero>");
    grava(c.zib(), "lixo");
    gera(c);
    EXPECT_EQ(c.interacao.perguntas().size(), 1);
    EXPECT_EQ(texto(leElementos(le(c.xml())), "cabecalho/tipo_arquivo"), "22");
}

TEST(Declaracao, FalhaAoGravarPreservaOsArquivosAnteriores)
{
    Cenario c(QStringLiteral("20"));
    c.item({{"CD_SPED", "A"}, {"CD_NCM", "22030000"}, {"TP_UNIDADE", "UN"}, {"QT_PRODMERC", 1.0}});
    grava(c.xml(), "documento anterior");
    // The media folder is a file: the media file cannot be written.
    QDir(c.dirZib()).removeRecursively();
    grava(c.dirZib(), "não é pasta");
    c.interacao.respondeSim(true);
    const ResultadoGeracao r = btGerarXMLClick(c.dm.cdsDadosEstoque, c.dados, false, {}, c.interacao);
    EXPECT_EQ(int(r.desfecho), int(DesfechoGeracao::Falhou));
    EXPECT_TRUE(r.mensagemErro.startsWith("Não foi possível gravar o arquivo ")) << r.mensagemErro.toStdString();
    EXPECT_EQ(c.interacao.mensagens().last(), r.mensagemErro);
    // The earlier XML survives and the XML folder holds only that file, so no temporary file was
    // left behind.
    EXPECT_EQ(le(c.xml()), QByteArray("documento anterior"));
    EXPECT_EQ(QDir(c.dirXml()).entryList(QDir::Files), QStringList({QFileInfo(c.xml()).fileName()}));
}

} // namespace

namespace {

// `n` items of purpose 11 with texts that need escaping, accents, decimals,
// a null number now and then and a null date-less text.
void itensVariados(Cenario &c, int n)
{
    // Loads n rows in one batch through Tabela::Carga, and f resolves a field name to its index.
    Tabela &t = c.dm.cdsDadosEstoque;
    const auto f = [&t](const char *nome) { return t.indiceCampo(QString::fromLatin1(nome)); };
    Tabela::Carga carga(t, n);
    for (int i = 0; i < n; ++i) {
        carga.novaLinha();
        carga.defineInteiro(f("NR_REGISTRO"), i + 1);
        carga.defineTexto(f("CD_SPED"), QStringLiteral("SP-%1").arg(i));
        carga.defineTexto(f("CD_NCM"), QString::number(22030000 + i % 37));
        // Every fifth row (i % 5 == 0) gets text that needs escaping, and the others get a tab, a
        // CRLF and a pilcrow. Rows with i % 3 == 0 use the accented unit "PÇ".
        carga.defineTexto(f("DS_PRODMERC"), i % 5 == 0 ? QStringLiteral("Água ]]> mineral – %1 € & <cx>").arg(i)
                                                       : QStringLiteral("Cerveja\tlata %1\r\n¶").arg(i));
        carga.defineTexto(f("TP_UNIDADE"), i % 3 ? QStringLiteral("UN") : QStringLiteral("PÇ"));
        carga.defineTexto(f("TP_VALOR"), i % 2 ? QStringLiteral("2") : QStringLiteral("1"));
        // For example, i = 7 gives a quantity of 1 + 7 + 0.007 = 8.007.
        carga.defineReal(f("QT_PRODMERC"), 1 + i % 50 + (i % 1000) / 1000.0);
        // Rows with i % 11 == 0 leave the unit value null, for example i = 0, 11 and 22.
        if (i % 11)
            carga.defineReal(f("VR_UNITARIO_PMPF"), 0.123456 * i);
        carga.defineReal(f("ALQ_ICMS_ST"), 18);
        // For example, i = 2 gives a base of 100 + 2 × 1.37 = 102.74 and an ICMS of 18 + 2 ×
        // 0.2466 = 18.4932.
        carga.defineReal(f("VR_BC_ST"), 100 + (i % 9973) * 1.37);
        carga.defineReal(f("VR_ICMS_ST"), 18 + (i % 9973) * 0.2466);
    }
}

} // namespace

// A long run of items is written by a helper thread while the pass checks
// the following rows. The `dados` content must be what writing the items one
// by one in the pass itself made: the SHA-1 values below were taken from that
// writer, for counts around the point where the helper thread begins, with
// items the check edits (posted) and with a check that finds an error part
// way.
TEST(Declaracao, ItensEscritosAParteIguaisAosEscritosUmAUm)
{
    struct Caso
    {
        int itens;
        int erroNoItem; // 0: none
        // The expected lower-case hex SHA-1 of the whole r.dados output.
        const char *sha1;
    };
    // The counts 1999 to 2002 bracket the point where the helper thread starts. 4001 runs well
    // past it three times: clean, with an error at item 2500, and with an error at the first item.
    const Caso casos[] = {
        {1, 0, "404eeedef97ffb74db78776877feb02b4c849589"},
        {1999, 0, "34e4edd295f3bce6ba6e55b99aa4fde42f26927f"},
        {2000, 0, "1c6790ea0e38548f678646df67eb9fe1e7e9b80d"},
        {2001, 0, "aa7e0cbd1705c4626ca868e4f4243cd3cf39fe6a"},
        {2002, 0, "c3ebbc7f4d03fac02a96b062a1ea0ea999099679"},
        {4001, 0, "9481848e30981544ab012934c5d1b1c36729c272"},
        {4001, 2500, "edc2d9fdf107f0c260a78d4ff100cb4134b126fd"},
        {4001, 1, "50546cf31c4ba089f023cb836996a46543bdea7f"},
    };
    for (const Caso &caso : casos) {
        Cenario c(QStringLiteral("11"));
        itensVariados(c, caso.itens);
        ContextoItensXML contexto;
        const int iMva = c.dm.cdsDadosEstoque.indiceCampo(QStringLiteral("PC_MVA"));
        // Runs for each position. Positions divisible by 7 are edited and posted with PC_MVA set
        // to 30 + position % 3 (position 7 gets 31), so the writer must pick up the edited values.
        contexto.validaItem = [&](Tabela &t, int posicao, QStringList &erros) {
            if (posicao % 7 == 0) { // the check raises the margin: the posted value is written
                ASSERT_TRUE(t.edita());
                ASSERT_TRUE(t.defineReal(iMva, 30.0 + posicao % 3));
            }
            if (posicao == caso.erroNoItem)
                erros << QStringLiteral("erro no item %1").arg(posicao);
        };
        const ResultadoDadosXML r =
            RetornaDadosXML_DataSet(c.dm.cdsDadosEstoque, c.dados, false, contexto, c.interacao);
        // inicioItens and fimItens bound the run of registro elements inside r.dados.
        const QByteArray itens = r.dados.mid(r.inicioItens, r.fimItens - r.inicioItens);
        // Only the items before the failing one are written: an error at 2500 leaves 2499 records,
        // and an error at 1 leaves none.
        const int escritos = caso.erroNoItem ? caso.erroNoItem - 1 : caso.itens;
        EXPECT_EQ(itens.count("<registro>"), escritos) << caso.itens;
        if (escritos > 0) {
            EXPECT_TRUE(itens.startsWith("<registro>")) << caso.itens;
            EXPECT_TRUE(itens.endsWith("</registro>")) << caso.itens;
        }
        EXPECT_EQ(QCryptographicHash::hash(r.dados, QCryptographicHash::Sha1).toHex(), QByteArray(caso.sha1))
            << caso.itens << " " << caso.erroNoItem;
    }
}

// The digest of a long run of items is taken while they are written. The
// sealed document must carry the SHA-1 of itself without the digest element
// (and the media file be its level-9 zlib stream); a partial digest that
// does not begin with the document's own bytes or does not cover its whole
// run of items is not used.
TEST(Declaracao, DigestoTomadoNaEscritaDosItensIgualAoDoDocumento)
{
    // Inicio changes a byte near the end of the recorded start of the partial digest, and
    // TamanhoDosItens makes its item byte count one short. Both also feed "x" into the digest.
    enum class Adulteracao { Nenhuma, Inicio, TamanhoDosItens };
    for (const Adulteracao adulteracao : {Adulteracao::Nenhuma, Adulteracao::Inicio, Adulteracao::TamanhoDosItens}) {
        Cenario c(QStringLiteral("11"));
        itensVariados(c, 2600);
        ResultadoDadosXML r = RetornaDadosXML_DataSet(c.dm.cdsDadosEstoque, c.dados, false, {}, c.interacao);
        // 2600 items are enough for RetornaDadosXML_DataSet to return a partial digest.
        ASSERT_TRUE(r.resumoParcial.resumo);
        if (adulteracao != Adulteracao::Nenhuma) {
            // A digest of other bytes, which would show in the result if used.
            r.resumoParcial.resumo->adiciona("x");
            if (adulteracao == Adulteracao::Inicio)
                r.resumoParcial.inicio[r.resumoParcial.inicio.size() - 3] = 'x';
            else
                r.resumoParcial.bytesItens -= 1;
        }
        // Writes and seals the document. The partial digest may be used only when its start and
        // its item length match the document.
        ASSERT_TRUE(GravaCabecalhoArquivoXML(c.xml(), std::move(r.dados), false, c.dados, c.interacao, r.inicioItens,
                                             r.fimItens, &r.resumoParcial));
        // The partial digest is taken over in every case, whether it is used or not.
        EXPECT_FALSE(r.resumoParcial.resumo) << "used up";
        const QByteArray xml = le(c.xml());
        const QByteArray abre = "<verificador_integridade>";
        const qsizetype inicio = xml.indexOf(abre);
        // 26 is the length of "</verificador_integridade>", so fim points just past the closing
        // tag.
        const qsizetype fim = xml.indexOf("</verificador_integridade>") + 26;
        ASSERT_GT(inicio, 0);
        QByteArray semDigesto = xml;
        semDigesto.remove(inicio, fim - inicio);
        // In every case, the 40 characters after the opening tag must equal the upper-case SHA-1
        // of the document without the element.
        EXPECT_EQ(xml.mid(inicio + abre.size(), 40),
                  QCryptographicHash::hash(semDigesto, QCryptographicHash::Sha1).toHex().toUpper())
            << int(adulteracao);
        EXPECT_EQ(xml.count("<registro>"), 2600);
        // The media must be exactly what a one-call compress2 at level 9 gives for the written
        // document.
        uLongf tamanho = compressBound(uLong(xml.size()));
        QByteArray esperada(qsizetype(tamanho), Qt::Uninitialized);
        ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(esperada.data()), &tamanho,
                            reinterpret_cast<const Bytef *>(xml.constData()), uLong(xml.size()), 9),
                  Z_OK);
        esperada.truncate(qsizetype(tamanho));
        EXPECT_EQ(le(c.zib()), esperada) << int(adulteracao);
    }
}

/*
 * Tests the report builder. MontaRelatorioProtocolo turns a DadosRelatorioProtocolo into a
 * DescricaoPagina of positioned texts, whose lines, positions, fonts and bold flags are compared
 * exactly. Two helpers build a transmitted regime 2 declaration and a regime 1 no-movement
 * declaration derived from it. Other tests cover the rewriting of total labels by
 * ReescreveRotuloTotal, money formatting by FormataValorReais, and the margin handling of
 * RelatorioProtocolo::Cabecalho. They also cover the checks in VerificaRelatorioProtocolo and
 * ExecutaRelatorioProtocolo, which checks, shows status, hands the page to a callback and reports
 * its error.
 */
#include "view/relatorio_protocolo.h"

#include "base/interacao.h"
#include "base/parametros.h"

#include "gtest_qt.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The page description keeps rules at their full 190 characters; only the PDF writer shortens
// them.
const QString Regua190Menos(190, QLatin1Char('-'));
const QString Regua190Igual(190, QLatin1Char('='));

// label(35): the label filled with "." (or cut) to 35 characters, ": ", value.
QString r35(const QString &rotulo, const QString &valor)
{
    // With truncate set to true, leftJustified cuts labels longer than 35. "Arquivo de origem" has
    // 17 characters, so it gets 18 dots before ": ".
    return rotulo.leftJustified(35, QLatin1Char('.'), true) + QStringLiteral(": ") + valor;
}

TParametrosCadastro parametrosDe(const QString &nomeArquivo)
{
    DocumentoParametros documento;
    return RetornaParametrosGrafiaCodigo(documento, nomeArquivo);
}

// A purpose-1 declaration of regime 2, transmitted.
DadosRelatorioProtocolo dadosTransmitidos()
{
    DadosRelatorioProtocolo d;
    d.documentoCarregado = true;
    d.NM_ARQUIVO = QStringLiteral("AE0012345678901_211_RS012345.2023_DR20231231.xml");
    d.NM_EMPRESA = QStringLiteral("Distribuidora São João & Cia Ltda");
    d.CD_IE = QStringLiteral("0012345678901");
    d.CD_CNPJ = QStringLiteral("11222333000181");
    d.FL_REGIME = QStringLiteral("2");
    d.DS_FINALIDADE = QStringLiteral("1 - Pagamento");
    d.DS_DATABASE = QStringLiteral("31/12/2023");
    d.DT_PROTOCOLO = QStringLiteral("16/01/2024");
    d.HR_PROTOCOLO = QStringLiteral("09:15:42");
    d.NR_PROTOCOLO = QStringLiteral("2024000123");
    d.NM_INFORMANTE = QStringLiteral("Inês Conceição");
    d.TP_INFORMANTE = QStringLiteral("1 - Contabilista");
    d.CD_DOCUMENTO = QStringLiteral("52998224725");
    d.DS_TELEFONE = QStringLiteral("6132345678");
    d.DS_EMAIL = QStringLiteral("ines@exemplo.com.br");
    // Derived after NM_ARQUIVO is set and from the same name, so the two must change together.
    d.parametros = parametrosDe(d.NM_ARQUIVO);
    d.verificadorIntegridade = QStringLiteral("3F786D6C2076657273696F6E3D22312E30222065");
    d.versaoDados = QStringLiteral("3.0.1.5");
    d.nomeArquivoXml = d.NM_ARQUIVO;
    d.dataGeracaoXml = QStringLiteral("15/01/2024 10:20:30");
    // Only the three positive "Vr" totals are expected on the page. The quantity row, the zero row
    // and the negative row produce no line. 1234567.891 rounds to "R$1.234.567,89".
    d.totais = {
        {QStringLiteral("QT_PRODMERC"), QStringLiteral("Quantidade"), 150},          // not totalisable
        {QStringLiteral("VR_ICMS_ST"), QStringLiteral("Vr.ICMS-ST"), 1234567.891},
        {QStringLiteral("VR_FEM"), QStringLiteral("Vr.FEM"), 0},                     // zero
        {QStringLiteral("VR_FEM_ST_REST"), QStringLiteral("Vr.FEM-ST Restituir"), 98.76},
        {QStringLiteral("VR_ICMS_ST_REST"), QStringLiteral("Vr ICMS-ST rest."), 10.5},
        {QStringLiteral("VR_ICMS_OP"), QStringLiteral("Vr.ICMS_OP"), -3},            // negative
    };
    d.dataHoraGeracao = QDateTime(QDate(2024, 1, 20), QTime(8, 5, 9));
    // Differs from versaoDados, so the "Versão de geração" and "Versão atual" lines can be told
    // apart.
    d.versaoAtual = QStringLiteral("3.0.1.6");
    return d;
}

// A no-movement purpose-4 declaration of regime 1 (with modality and reason),
// not transmitted.
DadosRelatorioProtocolo dadosNaoTransmitidos()
{
    // Starts from the transmitted data and overrides file name, parameters, regime, purpose,
    // periods and totals. It clears all three protocol fields, which is what makes the document
    // count as not transmitted.
    DadosRelatorioProtocolo d = dadosTransmitidos();
    d.NM_ARQUIVO = QStringLiteral("AE0012345678901_1423_RS012345.2023_MA022024.xml");
    d.nomeArquivoXml = d.NM_ARQUIVO;
    d.parametros = parametrosDe(d.NM_ARQUIVO);
    d.FL_REGIME = QStringLiteral("1");
    // Here the purpose text comes from the parameters read from the new file name, not from a
    // literal.
    d.DS_FINALIDADE = d.parametros.finalidadeDesc;
    // A month and year packed as MMYYYY; "022024" is printed as "02/2024".
    d.DS_MES_APURACAO = QStringLiteral("022024");
    d.DS_MES_RELV = QStringLiteral("032024");
    d.DT_PROTOCOLO.clear();
    d.HR_PROTOCOLO.clear();
    d.NR_PROTOCOLO.clear();
    d.apuracao = QStringLiteral("SEM MOVIMENTO");
    // No row is both totalisable and above zero, which yields the "Colunas totalizadoras maior que
    // zero não encontradas" line.
    d.totais = {{QStringLiteral("VR_ICMS_ST"), QStringLiteral("Vr.ICMS-ST"), 0},
                {QStringLiteral("QT_PRODMERC"), QStringLiteral("Quantidade"), 12}};
    return d;
}

// Hashes the given bytes as they are and returns uppercase hex, the form the report prints after
// "Autenticação protocolo".
QString md5Maiusculo(const QByteArray &latin1)
{
    return QString::fromLatin1(QCryptographicHash::hash(latin1, QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace

TEST(RelatorioProtocolo, PaginaDeMidiaTransmitidaLinhaALinha)
{
    const DadosRelatorioProtocolo d = dadosTransmitidos();
    const DescricaoPagina pagina = MontaRelatorioProtocolo(d);

    // The header masks the identifiers: CD_IE "0012345678901" becomes "001234567-8901" and CD_CNPJ
    // "11222333000181" becomes "11222333/0001-81".
    const QStringList esperado = {
        QStringLiteral("PROTOCOLO-RESUMO DA TRANSMISSÃO DE DADOS À TAVRO/QX - Página 1"),
        QStringLiteral("Nome empresarial: Distribuidora São João & Cia Ltda"),
        QStringLiteral("Inscrição Estadual: 001234567-8901 - CNPJ: 11222333/0001-81"),
        Regua190Menos,
        QStringLiteral("Regime apuração....................: 2 - Débito e Crédito"),
        QStringLiteral("Finalidade.........................: 1 - Pagamento"),
        QStringLiteral("Modalidade.........................: 1 - Estoque-ST"),
        QStringLiteral("Dispositivo legal..................: Resolução_012345.2023"),
        Regua190Igual,
        r35(QStringLiteral("Arquivo de origem"), d.NM_ARQUIVO),
        QStringLiteral("Data de geração do arquivo xml.....: 15/01/2024 10:20:30"),
        QStringLiteral("Data de referência.................: 31/12/2023"),
        QStringLiteral("Versão de geração do arquivo xml...: 3.0.1.5"),
        Regua190Menos,
        QStringLiteral("Data transmissão...................: 16/01/2024"),
        QStringLiteral("Hora transmissão...................: 09:15:42"),
        QStringLiteral("Número protocolo...................: 2024000123"),
        Regua190Menos,
        // Labels filled to 70, totals right-aligned in 18.
        QStringLiteral("Valor ICMS-ST.........................................................: ")
            + QStringLiteral("R$1.234.567,89").rightJustified(18),
        QStringLiteral("Valor FEM (Fundo para Erradicação da Miséria) -ST Restituir...........: ")
            + QStringLiteral("R$98,76").rightJustified(18),
        QStringLiteral("Vr ICMS-ST Restituir..................................................: ")
            + QStringLiteral("R$10,50").rightJustified(18),
        Regua190Igual,
        QStringLiteral("Responsável - Nome.................: Inês Conceição"),
        QStringLiteral("              Vínculo empresarial..: 1 - Contabilista"),
        QStringLiteral("              Documento............: 52998224725"),
        QStringLiteral("              Telefone.............: 6132345678"),
        QStringLiteral("              email................: ines@exemplo.com.br"),
        Regua190Igual,
        QStringLiteral("Data de geração deste PROTOCOLO....: 20/01/2024 08:05:09"),
        QStringLiteral("Versão atual.......................: 3.0.1.6"),
        Regua190Menos,
        QStringLiteral("Autenticação de integridade MOX-TAVRO: 3F786D6C2076657273696F6E3D22312E30222065"),
        QStringLiteral("Autenticação protocolo             : ")
            + md5Maiusculo("16/01/202409:15:422024000123"),
    };
    // linhas() lists the texts in the order they were placed, so this compares both content and
    // order.
    EXPECT_EQ(pagina.linhas(), esperado);
    EXPECT_EQ(pagina.titulo, TituloProtocolo);
    EXPECT_EQ(pagina.tamanho.id(), QPageSize::A4);
}

// Positions, fonts and weights: the header advances 0.37 cm from 1.0, the
// body 0.4 cm from the header's last line; everything at x = 1 cm.
TEST(RelatorioProtocolo, PosicoesFontesENegrito)
{
    const DescricaoPagina pagina = MontaRelatorioProtocolo(dadosTransmitidos());
    // The transmitted data yield 9 header texts and 24 body texts.
    ASSERT_EQ(pagina.textos.size(), 33);

    const int linhasCabecalho = 9; // title .. "=" rule (no reason line)
    // Bold lines, in order (1 = bold).
    const QList<int> negrito = {1, 1, 0, 0, 0, 0, 0, 0, 1,         // header
                                0, 0, 0, 0, 1,                     // file lines, "-" rule
                                1, 1, 1, 1,                        // transmission block
                                0, 0, 0, 1,                        // totals, "="
                                0, 0, 0, 0, 0, 1,                  // responsible, "="
                                0, 0, 1, 1, 1};                    // generation, version, "-", integrity
    ASSERT_EQ(negrito.size(), pagina.textos.size());
    for (int i = 0; i < pagina.textos.size(); ++i) {
        const TextoPosicionado &t = pagina.textos.at(i);
        SCOPED_TRACE(t.texto.left(40).toStdString());
        // Header line i sits at 1.0 + 0.37 × (i + 1): the title at 1.37 and the "=" rule (i = 8)
        // at 4.33. The body continues in steps of 0.4, so i = 9 lands at 4.73 and the last text (i
        // = 32) at 13.93.
        const double y = i < linhasCabecalho ? 1.0 + 0.37 * (i + 1)
                                              : 1.0 + 0.37 * linhasCabecalho + 0.4 * (i - linhasCabecalho + 1);
        EXPECT_NEAR(t.y, y, 1e-9);
        EXPECT_DOUBLE_EQ(t.x, 1.0);
        // Only the title, the company name and the registration line use Arial. Only the header's
        // closing "=" rule is 8 points.
        EXPECT_EQ(t.fonte, i < 3 ? QStringLiteral("Arial") : QStringLiteral("Courier New"));
        EXPECT_DOUBLE_EQ(t.pontos, i == linhasCabecalho - 1 ? 8.0 : 9.0);
        EXPECT_EQ(t.negrito, negrito.at(i) == 1);
        // The regua flag must be set on exactly the 190-character rules and on nothing else.
        EXPECT_EQ(t.regua, t.texto == Regua190Menos || t.texto == Regua190Igual);
    }
}

TEST(RelatorioProtocolo, ResumoDeMidiaNaoTransmitidaDoRegime1)
{
    const DadosRelatorioProtocolo d = dadosNaoTransmitidos();
    const DescricaoPagina pagina = MontaRelatorioProtocolo(d);
    const QStringList linhas = pagina.linhas();

    // Without a protocol the title switches to TituloResumo.
    EXPECT_EQ(pagina.titulo, TituloResumo);
    EXPECT_EQ(linhas.first(),
              QStringLiteral("RESUMO - APURAÇÃO DE ESTOQUE, RESTITUIÇÕES E COMPLEMENTAÇÕES - TAVRO/QX - Página 1"));
    // Purpose 4 with modality and reason: both header lines, and the two
    // period lines instead of the reference date.
    const QStringList trecho = {
        QStringLiteral("Regime apuração....................: 1 - Simples Nacional"),
        QStringLiteral("Finalidade.........................: 4 – Restituição ST (Art.23–Anexo XV)"),
        QStringLiteral("Modalidade.........................: 2 - Creditamento"),
        QStringLiteral("Motivo.............................: "
                       "3 - (III-Perecimento, furto, roubo ou qualquer outro tipo de perda)"),
        QStringLiteral("Dispositivo legal..................: Resolução_012345.2023"),
        Regua190Igual,
        r35(QStringLiteral("Arquivo de origem"), d.NM_ARQUIVO),
        QStringLiteral("Data de geração do arquivo xml.....: 15/01/2024 10:20:30"),
        QStringLiteral("Período de apuração: ..............: 02/2024"),
        QStringLiteral("Período de lançamento RELV.........: 03/2024"),
        QStringLiteral("Versão de geração do arquivo xml...: 3.0.1.5"),
        Regua190Menos,
        QStringLiteral("Apuração indicada como.............: SEM MOVIMENTO"),
        QStringLiteral("Arquivo não transmitido (Envio facultativo para este regime de apuração)"),
        QStringLiteral("Colunas totalizadoras maior que zero não encontradas"),
        Regua190Igual,
    };
    // mid(4, …) skips the title, name, registration line and "-" rule, so the slice starts at the
    // regime line. It covers the header's extra "Motivo" line and the two period lines that
    // replace the reference date.
    EXPECT_EQ(linhas.mid(4, trecho.size()), trecho);
    EXPECT_TRUE(pagina.procura(QStringLiteral("Data de geração deste RESUMO.......: 20/01/2024 08:05:09")));
    EXPECT_FALSE(pagina.procura(QStringLiteral("Data de geração deste PROTOCOLO")));
    EXPECT_FALSE(pagina.procura(QStringLiteral("Data transmissão")));
    EXPECT_FALSE(pagina.procura(QStringLiteral("Data de referência")));
    EXPECT_FALSE(pagina.procura(QStringLiteral("Autenticação protocolo")));
    EXPECT_TRUE(linhas.last().startsWith(QStringLiteral("Autenticação de integridade MOX-TAVRO: ")));
    // procura returns the first text containing the fragment; the "SEM MOVIMENTO" line must be
    // bold.
    EXPECT_TRUE(pagina.procura(QStringLiteral("Apuração indicada como"))->negrito);
}

// The transmission block and the title by regime and transmission state.
TEST(RelatorioProtocolo, BlocoDeTransmissaoPorRegime)
{
    // An empty titulo means no header is drawn; an empty linhaEsperada means neither "not
    // transmitted" line is drawn.
    struct Caso
    {
        const char *regime;
        const char *protocolo;
        QString titulo;        // empty: no page header
        QString linhaEsperada; // empty: no "not transmitted" line
    };
    const QString facultativo =
        QStringLiteral("Arquivo não transmitido (Envio facultativo para este regime de apuração)");
    const QString obrigatorio =
        QStringLiteral("Arquivo não transmitido (Envio obrigatório para este regime de apuração)");
    const QList<Caso> casos = {
        {"1", "", TituloResumo, facultativo},
        {"2", "", TituloResumo, obrigatorio},
        {"1", "77", TituloProtocolo, QString()},
        {"2", "77", TituloProtocolo, QString()},
        {"", "", QString(), QString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string("regime ") + caso.regime + " protocolo " + caso.protocolo);
        DadosRelatorioProtocolo d = dadosTransmitidos();
        d.FL_REGIME = QString::fromLatin1(caso.regime);
        d.NR_PROTOCOLO = QString::fromLatin1(caso.protocolo);
        const DescricaoPagina pagina = MontaRelatorioProtocolo(d);
        EXPECT_EQ(pagina.titulo, caso.titulo);
        // Transmission is judged only by a non-empty protocol number; the date and time stay
        // filled in every case.
        const bool transmitido = !QByteArray(caso.protocolo).isEmpty();
        EXPECT_EQ(pagina.procura(QStringLiteral("Número protocolo")) != nullptr, transmitido);
        EXPECT_EQ(pagina.procura(QStringLiteral("Autenticação protocolo")) != nullptr, transmitido);
        EXPECT_EQ(pagina.procura(facultativo) != nullptr, caso.linhaEsperada == facultativo);
        EXPECT_EQ(pagina.procura(obrigatorio) != nullptr, caso.linhaEsperada == obrigatorio);
        // Only the case with an empty regime has no title.
        if (caso.titulo.isEmpty()) {
            // Without a header the body starts below the reset position.
            ASSERT_FALSE(pagina.textos.isEmpty());
            EXPECT_TRUE(pagina.textos.first().texto.startsWith(QStringLiteral("Arquivo de origem")));
            // 1.4 is the 1.0 reset position plus one 0.4 body step, since no header lines come
            // before it.
            EXPECT_NEAR(pagina.textos.first().y, 1.4, 1e-9);
        }
    }
}

TEST(RelatorioProtocolo, ReescritaDosRotulosDeTotais)
{
    // Covers the rewrites this table shows. "Vr." with a dot becomes "Valor ", but "Vr " without
    // the dot is kept. "st rest" in any case becomes "ST Restituir", while "RESTITUIR" is left
    // untouched. Any "fem" spelling after "Vr." gets the full fund wording.
    const QList<QPair<QString, QString>> casos = {
        {QStringLiteral("Vr.FEM-ST Restituir"), QStringLiteral("Valor FEM (Fundo para Erradicação da Miséria) -ST Restituir")},
        {QStringLiteral("Vr ICMS-ST rest."), QStringLiteral("Vr ICMS-ST Restituir.")},
        {QStringLiteral("vr.icms st rest e ST REST"), QStringLiteral("Valor icms ST Restituir e ST Restituir")},
        {QStringLiteral("ST RESTITUIR"), QStringLiteral("ST RESTITUIR")},
        // "_" becomes a blank only after the "ST Rest" step.
        {QStringLiteral("VR_ICMS_ST_REST"), QStringLiteral("VR ICMS ST REST")},
        {QStringLiteral("Vr.fem"), QStringLiteral("Valor FEM (Fundo para Erradicação da Miséria) ")},
        {QStringLiteral("Quantidade"), QStringLiteral("Quantidade")},
    };
    // The output is compared in full, so added or missing blanks count; note the trailing blank
    // after the fund wording.
    for (const auto &caso : casos)
        EXPECT_EQ(ReescreveRotuloTotal(caso.first), caso.second) << caso.first.toStdString();
}

TEST(RelatorioProtocolo, ValoresEmReais)
{
    // Two decimals with rounding (999.999 gives "1.000,00"), '.' between thousands, ',' before the
    // decimals, and the minus sign placed before "R$".
    const QList<QPair<double, QString>> casos = {
        {0.5, QStringLiteral("R$0,50")},
        {999.999, QStringLiteral("R$1.000,00")},
        {1234.5, QStringLiteral("R$1.234,50")},
        {123456789012.34, QStringLiteral("R$123.456.789.012,34")},
        {-1500, QStringLiteral("-R$1.500,00")},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(FormataValorReais(caso.first), caso.second) << caso.first;

    // A total longer than 18 characters keeps only its last 18.
    DadosRelatorioProtocolo d = dadosTransmitidos();
    d.totais = {{QStringLiteral("VR_ICMS_ST"), QString(80, QLatin1Char('x')), 123456789012345.0}};
    const auto pagina = MontaRelatorioProtocolo(d);
    const TextoPosicionado *linha = pagina.procura(QStringLiteral("xxx"));
    ASSERT_TRUE(linha);
    EXPECT_EQ(linha->texto, QString(QString(70, QLatin1Char('x')) + QStringLiteral(": 456.789.012.345,00")));
}

TEST(RelatorioProtocolo, MargemZeroViraMeioCentimetro)
{
    // Drives the RelatorioProtocolo object directly to reach its Margem, Salto, Pagina and
    // NovaPagina members.
    RelatorioProtocolo relatorio(dadosTransmitidos());
    relatorio.Margem = 0;
    relatorio.Salto = 0.3;
    const double ultima = relatorio.Cabecalho(TituloProtocolo);
    // Header lines still advance 0.37 although Salto was set to 0.3; the call returns the y of the
    // last header line, 1.0 + 0.37 × 9 = 4.33.
    EXPECT_NEAR(ultima, 1.0 + 0.37 * 9, 1e-9); // 9 lines: no reason line
    EXPECT_DOUBLE_EQ(relatorio.Salto, 0.3);
    EXPECT_EQ(relatorio.Pagina, 1);
    EXPECT_FALSE(relatorio.NovaPagina);
    for (const TextoPosicionado &t : relatorio.pagina().textos)
        EXPECT_DOUBLE_EQ(t.x, 0.5);
}

// The checks before the report, with their exact messages.
TEST(RelatorioProtocolo, VerificacoesAntesDaImpressao)
{
    // Messages are compared verbatim, so any change to their wording breaks this test.
    const QString vazio = QStringLiteral(
        "Arquivo XML não pode ser carregado, provavelmente por não atender a uma estrutura de esperada para "
        "um foramto XML!");
    const QString naoTransmitido = QStringLiteral(
        "Arquivo não transmitido!\n\nA visualização ou impressão deste conteúdo deve ser precedida da "
        "transmissão do arquivo à TAVRO/QX!");
    const QString teste = QStringLiteral("Prossegue na condição de teste para este perfil TAVRO");
    const QString gerando = QStringLiteral("Gerando Resumo/Protocolo...");
    struct Caso
    {
        const char *nome;
        bool carregado;
        const char *regime;
        const char *protocolo;
        const char *dominio;
        bool segue;
        QStringList mensagens;
        QString status;
    };
    // The first case stops on the unloaded document before the regime is looked at. Regime 2
    // without a protocol is refused with one message outside the domain. With the lowercase domain
    // it continues after a second, test-mode message. Only runs that continue without messages set
    // the "Gerando" status.
    const QList<Caso> casos = {
        {"documento vazio", false, "2", "77", "VOLDAN", false, {vazio}, QString()},
        {"regime 2 nao transmitido fora do dominio", true, "2", "", "EMPRESA", false, {naoTransmitido}, QString()},
        {"regime 2 nao transmitido no dominio", true, "2", "", "voldan", true, {naoTransmitido, teste}, QString()},
        {"regime 2 transmitido", true, "2", "77", "EMPRESA", true, {}, gerando},
        {"regime 1 nao transmitido", true, "1", "", "EMPRESA", true, {}, gerando},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        DadosRelatorioProtocolo d = dadosTransmitidos();
        d.documentoCarregado = caso.carregado;
        d.FL_REGIME = QString::fromLatin1(caso.regime);
        d.NR_PROTOCOLO = QString::fromLatin1(caso.protocolo);
        InteracaoRoteirizada interacao;
        EXPECT_EQ(VerificaRelatorioProtocolo(d, QString::fromLatin1(caso.dominio), interacao), caso.segue);
        EXPECT_EQ(interacao.mensagens(), caso.mensagens);
        EXPECT_EQ(interacao.ultimoStatus(), caso.status);
    }
}

TEST(RelatorioProtocolo, ExecucaoEntregaAPaginaELimpaOStatus)
{
    InteracaoRoteirizada interacao;
    int entregas = 0;
    // The callback receives the finished page and an error string to fill; its return value
    // decides success.
    const bool ok = ExecutaRelatorioProtocolo(dadosTransmitidos(), QStringLiteral("EMPRESA"), interacao,
                                              [&](const DescricaoPagina &pagina, QString &) {
                                                  ++entregas;
                                                  EXPECT_EQ(pagina.titulo, TituloProtocolo);
                                                  return true;
                                              });
    EXPECT_TRUE(ok);
    EXPECT_EQ(entregas, 1);
    // Every status shown, in order: cleared first, "Gerando Resumo/Protocolo..." while the page is
    // produced, then cleared after delivery.
    EXPECT_EQ(interacao.statusMostrados(),
              (QStringList{QString(), QStringLiteral("Gerando Resumo/Protocolo..."), QString()}));

    // Refused: the output is never asked for; a failed output shows its message.
    DadosRelatorioProtocolo naoTransmitido = dadosNaoTransmitidos();
    naoTransmitido.FL_REGIME = QStringLiteral("2");
    InteracaoRoteirizada recusa;
    EXPECT_FALSE(ExecutaRelatorioProtocolo(naoTransmitido, QStringLiteral("EMPRESA"), recusa,
                                           [&](const DescricaoPagina &, QString &) { return ++entregas, true; }));
    // The counter is unchanged, so a refused document never reaches the output callback.
    EXPECT_EQ(entregas, 1);
    EXPECT_EQ(recusa.ultimoStatus(), QString());

    InteracaoRoteirizada falha;
    // An empty domain does not stop transmitted data, so the failure here comes from the callback.
    EXPECT_FALSE(ExecutaRelatorioProtocolo(dadosTransmitidos(), QString(), falha,
                                           [](const DescricaoPagina &, QString &erro) {
                                               erro = QStringLiteral("sem papel");
                                               return false;
                                           }));
    // The callback's error text is shown unchanged as the only message.
    EXPECT_EQ(falha.mensagens(), QStringList{QStringLiteral("sem papel")});
    EXPECT_EQ(falha.ultimoStatus(), QString());
}

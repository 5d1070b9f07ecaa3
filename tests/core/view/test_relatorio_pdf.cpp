// The report written as a real PDF file and read back with poppler's
// pdftotext / pdfinfo.

#include "view/descricao_pagina.h"
#include "view/relatorio_protocolo.h"

#include "base/interacao.h"
#include "base/parametros.h"

#include "aplicacao_grafica.h"
#include "gtest_qt.h"
#include "pasta_temporaria.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::teste::PastaTemporaria;

namespace {

// Result of one child-process run, filled in by executa.
struct Saida
{
    // Stays -1 when the program failed to start, timed out or crashed, because executa only
    // overwrites it after a normal exit, so any such run fails the callers' checks against exit
    // code 0.
    int codigo = -1;
    QString texto;
};

// Starts the program and blocks for up to 60000 ms (waitForFinished takes milliseconds). After a
// normal exit it records the exit code and standard output decoded as UTF-8. Standard error is
// never read, so a tool's diagnostics do not reach texto.
Saida executa(const QString &programa, const QStringList &argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    Saida saida;
    // A false return from waitForFinished covers both a start failure and the timeout; a crash is
    // caught by exitStatus. All three return the default Saida, with empty texto.
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit)
        return saida;
    saida.codigo = processo.exitCode();
    saida.texto = QString::fromUtf8(processo.readAllStandardOutput());
    return saida;
}

// Text of the PDF, laid out, with runs of blanks folded to one space.
QString textoDoPdf(const QString &caminho)
{
    // -layout keeps each report line on one text line. -enc UTF-8 matches the fromUtf8 decoding in
    // executa, and the final "-" sends the text to standard output instead of a file.
    const Saida s = executa(QStringLiteral("pdftotext"),
                            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), caminho,
                             QStringLiteral("-")});
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void. On failure the returned text is empty, so every later contains check also fails.
    EXPECT_EQ(s.codigo, 0) << "pdftotext failed on " << caminho.toStdString();
    return s.texto;
}

// Replaces each run of spaces and tabs with a single space and leaves newlines alone, so layout
// padding cannot break a match. For example, the padded "Autenticação protocolo             : "
// becomes "Autenticação protocolo : ", which is the form used in the expected list below.
QString dobraBrancos(QString s)
{
    // Static, so the expression is built once and reused on every call.
    static const QRegularExpression brancos(QStringLiteral("[ \\t]+"));
    return s.replace(brancos, QStringLiteral(" "));
}

// The longest run of `c` in the text.
int maiorSequencia(const QString &texto, QChar c)
{
    // The count resets to 0 on any other character, including newlines, so runs never join across
    // lines. "--=---" gives 3 for '-', and empty text gives 0.
    int maior = 0;
    int atual = 0;
    for (QChar x : texto) {
        atual = x == c ? atual + 1 : 0;
        maior = std::max(maior, atual);
    }
    return maior;
}

// transmitido selects regime "2" with protocol date, time and number filled, or regime "1" with
// all three left empty. Regime 1 without a protocol passes the pre-print checks, while regime 2
// without one is refused under domain "EMPRESA".
DadosRelatorioProtocolo dados(bool transmitido)
{
    DadosRelatorioProtocolo d;
    d.documentoCarregado = true;
    d.NM_ARQUIVO = QStringLiteral("AE0012345678901_211_RS012345.2023_DR20231231.xml");
    DocumentoParametros documento;
    // The parameters come only from the file name, read through an empty DocumentoParametros.
    d.parametros = RetornaParametrosGrafiaCodigo(documento, d.NM_ARQUIVO);
    d.NM_EMPRESA = QStringLiteral("Distribuidora São João & Cia Ltda");
    d.CD_IE = QStringLiteral("0012345678901");
    d.CD_CNPJ = QStringLiteral("11222333000181");
    d.FL_REGIME = transmitido ? QStringLiteral("2") : QStringLiteral("1");
    d.DS_FINALIDADE = QStringLiteral("1 - Pagamento");
    d.DS_DATABASE = QStringLiteral("31/12/2023");
    if (transmitido) {
        d.DT_PROTOCOLO = QStringLiteral("16/01/2024");
        d.HR_PROTOCOLO = QStringLiteral("09:15:42");
        d.NR_PROTOCOLO = QStringLiteral("2024000123");
    }
    d.NM_INFORMANTE = QStringLiteral("Inês Conceição");
    d.TP_INFORMANTE = QStringLiteral("1 - Contabilista");
    d.verificadorIntegridade = QStringLiteral("3F786D6C2076657273696F6E3D22312E30222065");
    d.versaoDados = QStringLiteral("3.0.1.6");
    d.nomeArquivoXml = d.NM_ARQUIVO;
    d.dataGeracaoXml = QStringLiteral("15/01/2024 10:20:30");
    // The only total. Its label is rewritten into the long FEM wording, and 98.76 comes out as
    // "R$98,76".
    d.totais = {{QStringLiteral("VR_FEM_ST_REST"), QStringLiteral("Vr.FEM-ST Restituir"), 98.76}};
    // A fixed generation time keeps the "Data de geração deste ..." line identical on every run.
    d.dataHoraGeracao = QDateTime(QDate(2024, 1, 20), QTime(8, 5, 9));
    return d;
}

// Each test first requires the graphical application and stops at once if it cannot be had. pasta
// gives the test its own temporary folder for the PDF files it writes.
class RelatorioPdf : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(teste::garanteAplicacaoGrafica()); }
    PastaTemporaria pasta;
};

} // namespace

TEST_F(RelatorioPdf, ProtocoloGravadoELidoDeVolta)
{
    const QString caminho = pasta.arquivo(QStringLiteral("Protocolo.pdf"));
    InteracaoRoteirizada interacao;
    // With transmitted data the checks raise no message, so the write must succeed with an empty
    // message list.
    ASSERT_TRUE(GravaRelatorioProtocoloPdf(dados(true), QStringLiteral("EMPRESA"), caminho, interacao));
    EXPECT_TRUE(interacao.mensagens().isEmpty());
    // The "Gerando Resumo/Protocolo..." status must be cleared again once the file is written.
    EXPECT_EQ(interacao.ultimoStatus(), QString());

    const Saida info = executa(QStringLiteral("pdfinfo"), {caminho});
    ASSERT_EQ(info.codigo, 0);
    // The regular expression demands exactly one page; pdfinfo prints "(A4)" on its page-size
    // line.
    EXPECT_TRUE(info.texto.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.texto.toStdString();
    EXPECT_TRUE(info.texto.contains(QStringLiteral("(A4)"))) << info.texto.toStdString();

    const QString texto = textoDoPdf(caminho);
    const QString dobrado = dobraBrancos(texto);
    // The expected authentication is the uppercase hex MD5 of date, time and number joined with no
    // separators: "16/01/2024" + "09:15:42" + "2024000123".
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash("16/01/202409:15:422024000123", QCryptographicHash::Md5).toHex().toUpper());
    const QStringList esperadas = {
        QStringLiteral("PROTOCOLO-RESUMO DA TRANSMISSÃO DE DADOS À TAVRO/QX - Página 1"),
        QStringLiteral("Nome empresarial: Distribuidora São João & Cia Ltda"),
        QStringLiteral("Inscrição Estadual: 001234567-8901 - CNPJ: 11222333/0001-81"),
        QStringLiteral("Regime apuração....................: 2 - Débito e Crédito"),
        QStringLiteral("Dispositivo legal..................: Resolução_012345.2023"),
        QStringLiteral("Data transmissão...................: 16/01/2024"),
        QStringLiteral("Hora transmissão...................: 09:15:42"),
        QStringLiteral("Número protocolo...................: 2024000123"),
        QStringLiteral("Valor FEM (Fundo para Erradicação da Miséria) -ST Restituir...........: R$98,76"),
        QStringLiteral("Responsável - Nome.................: Inês Conceição"),
        QStringLiteral("Data de geração deste PROTOCOLO....: 20/01/2024 08:05:09"),
        QStringLiteral("Autenticação de integridade MOX-TAVRO: 3F786D6C2076657273696F6E3D22312E30222065"),
        QStringLiteral("Autenticação protocolo : ") + md5,
    };
    // The lines are matched against the folded text, but the raw pdftotext output is printed on
    // failure, since it shows the real layout.
    for (const QString &linha : esperadas)
        EXPECT_TRUE(dobrado.contains(linha)) << linha.toStdString() << "\n--- pdftotext:\n" << texto.toStdString();

    // The lines come out in layout order.
    int anterior = -1;
    for (const QString &linha : esperadas) {
        // indexOf returns the first occurrence, or -1 for a missing line, so a missing line also
        // fails this order check.
        const int posicao = dobrado.indexOf(linha);
        EXPECT_GT(posicao, anterior) << linha.toStdString();
        anterior = posicao;
    }

    // The 190-character rules are shortened to the printable width: long
    // enough to span the text (the totals line is 90 characters), never 190.
    for (QChar c : {QLatin1Char('-'), QLatin1Char('=')}) {
        // Measured on the unfolded text, where the rules appear as unbroken runs; the single
        // hyphens in values such as "001234567-8901" cannot reach 90.
        const int n = maiorSequencia(texto, c);
        EXPECT_GE(n, 90) << c.toLatin1();
        EXPECT_LT(n, 190) << c.toLatin1();
    }
}

// A regime 1 document without a protocol is allowed to print. It gets the summary title, the
// "optional sending" line and the RESUMO generation line, and no protocol authentication.
TEST_F(RelatorioPdf, ResumoNaoTransmitido)
{
    const QString caminho = pasta.arquivo(QStringLiteral("Resumo.pdf"));
    InteracaoRoteirizada interacao;
    ASSERT_TRUE(GravaRelatorioProtocoloPdf(dados(false), QStringLiteral("EMPRESA"), caminho, interacao));
    const QString dobrado = dobraBrancos(textoDoPdf(caminho));
    EXPECT_TRUE(dobrado.contains(
        QStringLiteral("RESUMO - APURAÇÃO DE ESTOQUE, RESTITUIÇÕES E COMPLEMENTAÇÕES - TAVRO/QX - Página 1")))
        << dobrado.toStdString();
    EXPECT_TRUE(dobrado.contains(
        QStringLiteral("Arquivo não transmitido (Envio facultativo para este regime de apuração)")));
    EXPECT_TRUE(dobrado.contains(QStringLiteral("Data de geração deste RESUMO.......: 20/01/2024 08:05:09")));
    EXPECT_FALSE(dobrado.contains(QStringLiteral("Autenticação protocolo")));
}

// A value too long for the line is drawn smaller, not cut at the sheet edge.
TEST_F(RelatorioPdf, LinhaLongaEncolheSemPerderTexto)
{
    // Only the e-mail changes. Its full value must still appear after the label, so the writer has
    // to shrink the font rather than drop characters.
    DadosRelatorioProtocolo d = dados(true);
    d.DS_EMAIL = QStringLiteral("responsavel.pela.escrituracao.fiscal.da.distribuidora@"
                                "departamento-contabil.exemplo-de-dominio-muito-extenso.com.br.fim");
    // Guards the premise: the value must be long enough not to fit the line at normal size.
    ASSERT_GT(d.DS_EMAIL.size(), 110);
    const QString caminho = pasta.arquivo(QStringLiteral("Longo.pdf"));
    InteracaoRoteirizada interacao;
    ASSERT_TRUE(GravaRelatorioProtocoloPdf(d, QStringLiteral("EMPRESA"), caminho, interacao));
    const QString dobrado = dobraBrancos(textoDoPdf(caminho));
    EXPECT_TRUE(dobrado.contains(QStringLiteral("email................: ") + d.DS_EMAIL)) << dobrado.toStdString();
}

TEST_F(RelatorioPdf, RecusaEFalhaNaoDeixamArquivo)
{
    // Regime 2 not transmitted, outside the authority's domain: no file.
    DadosRelatorioProtocolo d = dados(false);
    // A regime 2 document without a protocol, checked under domain "EMPRESA", is refused before
    // any file is opened.
    d.FL_REGIME = QStringLiteral("2");
    const QString caminho = pasta.arquivo(QStringLiteral("Recusado.pdf"));
    InteracaoRoteirizada recusa;
    EXPECT_FALSE(GravaRelatorioProtocoloPdf(d, QStringLiteral("EMPRESA"), caminho, recusa));
    EXPECT_FALSE(QFile::exists(caminho));
    // Exactly one message, the refusal; nothing else is reported.
    EXPECT_EQ(recusa.mensagens().size(), 1);

    // A folder that does not exist: the write fails with its message.
    const QString semPasta = pasta.arquivo(QStringLiteral("nao_existe/Protocolo.pdf"));
    InteracaoRoteirizada falha;
    // Transmitted data passes the checks, so this failure can only come from opening a path whose
    // folder is missing.
    EXPECT_FALSE(GravaRelatorioProtocoloPdf(dados(true), QStringLiteral("EMPRESA"), semPasta, falha));
    ASSERT_EQ(falha.mensagens().size(), 1);
    // The message starts with the fixed text followed by the full path; anything after the path is
    // not checked.
    EXPECT_TRUE(falha.mensagens().first().startsWith(
        QStringLiteral("Não foi possível gravar o arquivo ") + semPasta))
        << falha.mensagens().first().toStdString();
    // The status is cleared on the failure path too.
    EXPECT_EQ(falha.ultimoStatus(), QString());
}

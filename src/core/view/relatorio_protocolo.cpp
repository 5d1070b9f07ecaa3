/*
 * Builds and delivers the one-page transmission protocol or summary report.
 * ExecutaRelatorioProtocolo runs VerificaRelatorioProtocolo, then MontaRelatorioProtocolo, which
 * makes a fresh RelatorioProtocolo and calls ImprimeProtocolo. That method calls Cabecalho, then
 * emits body lines through linha and regua. Every line first advances the shared Limp by Salto
 * (IncVal), then PrintString records a positioned text in m_pagina. The finished DescricaoPagina
 * goes to a SaidaRelatorio callback; GravaRelatorioProtocoloPdf supplies one that writes a PDF
 * file.
 */
#include "view/relatorio_protocolo.h"

#include "base/interacao.h"
#include "base/versao.h"
#include "media/digestos.h"
#include "registry/identificadores.h"
#include "util/fun_string.h"

#include <cmath>

namespace quorvel {

const QString TituloProtocolo = QStringLiteral("PROTOCOLO-RESUMO DA TRANSMISSÃO DE DADOS À TAVRO/QX");
const QString TituloResumo =
    QStringLiteral("RESUMO - APURAÇÃO DE ESTOQUE, RESTITUIÇÕES E COMPLEMENTAÇÕES - TAVRO/QX");

const QString TituloOpcoesSaida = QStringLiteral("Opções de saída");
const QString FiltroArquivoPdf = QStringLiteral("Adobe Acrobat (PDF) (*.pdf)");
const QString TituloPreVisualizacao = QStringLiteral("Pré-visualização");
const QString FormatoStatusPagina = QStringLiteral("Gerando página %p");
const QString TituloTrabalhoImpressao = QStringLiteral("Relatório");
const QString StatusGerandoProtocolo = QStringLiteral("Gerando Resumo/Protocolo...");

namespace {

const QString FonteArial = QStringLiteral("Arial");
const QString FonteCourier = QStringLiteral("Courier New");

const QString MensagemDocumentoVazio = QStringLiteral(
    "Arquivo XML não pode ser carregado, provavelmente por não atender a uma estrutura de esperada "
    "para um foramto XML!");
const QString MensagemNaoTransmitido = QStringLiteral(
    "Arquivo não transmitido!\n\nA visualização ou impressão deste conteúdo deve ser precedida da "
    "transmissão do arquivo à TAVRO/QX!");
const QString MensagemProssegueTeste = QStringLiteral("Prossegue na condição de teste para este perfil TAVRO");
// Compared against the network domain after it is upper-cased, so "voldan" matches too.
const QString DominioAutoridade = QStringLiteral("VOLDAN");

// Replaces every occurrence of "ST Rest" (any case) that does not already
// begin "ST Restituir".
QString completaRestituir(QString texto)
{
    static const QString curto = QStringLiteral("ST Rest");
    static const QString longo = QStringLiteral("ST Restituir");
    // Traced on "st rest e ST Restituir": the first match is at 0, and mid(0,12) is "st rest e
    // ST", so those 7 characters become "ST Restituir". The search resumes at 12, finds "ST
    // Restituir" at 15, and leaves it.
    int i = texto.indexOf(curto, 0, Qt::CaseInsensitive);
    while (i >= 0) {
        // The match is compared, ignoring case, to the full word. A text that already reads "ST
        // Restituir" is skipped whole, so it is never lengthened twice.
        if (QStringView(texto).mid(i, longo.size()).compare(longo, Qt::CaseInsensitive) == 0) {
            i = texto.indexOf(curto, i + longo.size(), Qt::CaseInsensitive);
            continue;
        }
        texto.replace(i, curto.size(), longo);
        // Searching from past the inserted 12 characters keeps the new text from being matched
        // again.
        i = texto.indexOf(curto, i + longo.size(), Qt::CaseInsensitive);
    }
    return texto;
}

} // namespace

QStringList CamposTotalizaveis()
{
    return {QStringLiteral("VR_ICMS_ST"),       QStringLiteral("VR_FEM"),
            QStringLiteral("VR_ICMS_OP"),       QStringLiteral("VR_ICMS_TOTAL_RESTITUIR"),
            QStringLiteral("VR_ICMS_INTEGRAL"), QStringLiteral("VR_ICMS_ESTORNAR"),
            QStringLiteral("VR_ICMS_FGP_OPC"),  QStringLiteral("VR_ICMS_FGP_STR"),
            QStringLiteral("VR_FEM_FGP_REST"),  QStringLiteral("VR_ICMS_ST_COMP"),
            QStringLiteral("VR_FEM_ST_COMP"),   QStringLiteral("VR_ICMS_ST_REST"),
            QStringLiteral("VR_FEM_ST_REST")};
}

// PadLeft brings the label to `largura` characters using '.'. Every label therefore ends at the
// same column, and the ": " lines up from one line to the next.
QString RotuloValor(const QString &rotulo, const QString &valor, int largura)
{
    return PadLeft(rotulo, largura, QLatin1Char('.')) + QStringLiteral(": ") + valor;
}

QString ReescreveRotuloTotal(const QString &rotulo)
{
    QString texto = rotulo;
    // The steps must run in this order. "Vr." is replaced before the words are split on "_". For
    // example, "Vr.FEM" becomes "Valor FEM", then "Valor FEM (Fundo para Erradicação da Miséria)
    // ".
    texto.replace(QStringLiteral("Vr."), QStringLiteral("Valor "), Qt::CaseInsensitive);
    texto = completaRestituir(texto);
    texto.replace(QLatin1Char('_'), QLatin1Char(' '));
    texto.replace(QStringLiteral("FEM"), QStringLiteral("FEM (Fundo para Erradicação da Miséria) "),
                  Qt::CaseInsensitive);
    return texto;
}

QString FormataValorReais(double valor)
{
    // The number is formatted from its absolute value, so the sign is added separately as "-R$".
    const QString numero = QString::number(std::fabs(valor), 'f', 2);
    const int ponto = numero.indexOf(QLatin1Char('.'));
    const QString inteiro = numero.left(ponto);
    QString agrupado;
    // A dot goes before each digit that has a multiple of 3 digits after it. For "1234567", dots
    // land before index 1 and index 4, giving "1.234.567" and "R$1.234.567,89".
    for (int i = 0; i < inteiro.size(); ++i) {
        if (i > 0 && (inteiro.size() - i) % 3 == 0)
            agrupado += QLatin1Char('.');
        agrupado += inteiro.at(i);
    }
    // A negative value that rounds to "0.00", such as -0.004, prints as "R$0,00" with no minus
    // sign.
    const bool negativo = valor < 0 && numero != QLatin1String("0.00");
    return (negativo ? QStringLiteral("-R$") : QStringLiteral("R$")) + agrupado + QLatin1Char(',')
        + numero.mid(ponto + 1);
}

bool VerificaRelatorioProtocolo(const DadosRelatorioProtocolo &dados, const QString &dominioRede,
                                Interacao &interacao)
{
    if (!dados.documentoCarregado) {
        interacao.mensagem(MensagemDocumentoVazio, QString(), TipoMensagem::Erro);
        return false;
    }
    // Only regime "2" requires transmission. Regime "1", or any transmitted file, goes straight to
    // the status message.
    if (dados.FL_REGIME == QLatin1String("2") && !dados.transmitido()) {
        interacao.mensagem(MensagemNaoTransmitido, QString(), TipoMensagem::Aviso);
        // Outside the authority domain, the user sees the warning and the report is refused.
        // Inside it, an information message follows, and the status line is left unset.
        if (dominioRede.toUpper() != DominioAutoridade)
            return false;
        interacao.mensagem(MensagemProssegueTeste, QString(), TipoMensagem::Informacao);
    } else {
        interacao.status(StatusGerandoProtocolo);
    }
    return true;
}

RelatorioProtocolo::RelatorioProtocolo(const DadosRelatorioProtocolo &dados)
    : m_dados(dados)
{
}

void RelatorioProtocolo::PrintString(double x, double y, const QString &texto, const QString &fonte,
                                     double pontos, bool negrito, bool regua)
{
    // Nothing is drawn here; texts are kept in call order, to be painted later by the output.
    TextoPosicionado t;
    t.x = x;
    t.y = y;
    t.texto = texto;
    t.fonte = fonte;
    t.pontos = pontos;
    t.negrito = negrito;
    t.regua = regua;
    m_pagina.textos.append(t);
}

void RelatorioProtocolo::linha(const QString &texto, bool negrito)
{
    // Advancing before printing keeps Limp at the y of the last line printed.
    IncVal();
    PrintString(Margem, Limp, texto, FonteCourier, TF + 1, negrito);
}

void RelatorioProtocolo::regua(QChar caractere, bool negrito)
{
    IncVal();
    // The rule has Complin copies of the character and is flagged as a rule, so the output can fit
    // it to the sheet.
    PrintString(Margem, Limp, QString(Complin, caractere), FonteCourier, TF + 1, negrito, true);
}

double RelatorioProtocolo::Cabecalho(const QString &titulo)
{
    const TParametrosCadastro &p = m_dados.parametros;
    // A zero margin falls back to 0.5 cm; any other margin is kept.
    if (Margem == 0)
        Margem = 0.5;
    ++Pagina;
    // The header always restarts at y 1.0. Its first line therefore sits at 1.37, because each
    // line advances before it prints.
    Limp = 1.0;
    // The header uses its own tighter 0.37 cm step. The caller's step is saved here and put back
    // before returning.
    const double saltoAnterior = Salto;
    Salto = 0.37;
    const double pontos = TF + 1;

    IncVal();
    PrintString(Margem, Limp, titulo + QStringLiteral(" - Página ") + QString::number(Pagina), FonteArial,
                pontos, true);
    IncVal();
    PrintString(Margem, Limp, QStringLiteral("Nome empresarial: ") + m_dados.NM_EMPRESA, FonteArial, pontos,
                true);
    IncVal();
    PrintString(Margem, Limp,
                QStringLiteral("Inscrição Estadual: ") + FormataINSC(m_dados.CD_IE, QStringLiteral("QX"))
                    + QStringLiteral(" - CNPJ: ") + FormataCNPJ(m_dados.CD_CNPJ),
                FonteArial, pontos, false);
    IncVal();
    PrintString(Margem, Limp, QString(Complin, QLatin1Char('-')), FonteCourier, pontos, false, true);

    auto parametro = [&](const QString &rotulo, const QString &valor) {
        IncVal();
        PrintString(Margem, Limp, RotuloValor(rotulo, valor), FonteCourier, pontos, false);
    };
    parametro(QStringLiteral("Regime apuração"), p.regimeDesc);
    parametro(QStringLiteral("Finalidade"), p.finalidadeDesc);
    // Modality and motive lines are left out when their code is "0". The header is thus 8 to 10
    // lines; with 8, Limp ends at 1.0 + 8 × 0.37 = 3.96.
    if (p.modalidadeCodi != QLatin1String("0"))
        parametro(QStringLiteral("Modalidade"), p.modalidadeDesc);
    if (p.SubModalidadeCodi != QLatin1String("0"))
        parametro(QStringLiteral("Motivo"), p.SubModalidadeDesc);
    parametro(QStringLiteral("Dispositivo legal"), p.DispositivoLegalDesc);

    IncVal();
    // The closing rule uses a fixed 8 points, unlike the other header lines, which use TF + 1.
    PrintString(Margem, Limp, QString(Complin, QLatin1Char('=')), FonteCourier, 8, true, true);

    NovaPagina = false;
    Salto = saltoAnterior;
    return Limp;
}

void RelatorioProtocolo::ImprimeProtocolo()
{
    const DadosRelatorioProtocolo &d = m_dados;
    const bool transmitido = d.transmitido();

    // A file that is not transmitted and has a regime other than "1" or "2" gets no header and no
    // page title. Its body then starts from Limp's constructor value of 1.0.
    if (transmitido) {
        Limp = Cabecalho(TituloProtocolo);
        m_pagina.titulo = TituloProtocolo;
    } else if (d.FL_REGIME == QLatin1String("1") || d.FL_REGIME == QLatin1String("2")) {
        Limp = Cabecalho(TituloResumo);
        m_pagina.titulo = TituloResumo;
    }
    // The body steps 0.4 cm per line from wherever the header ended.
    Salto = 0.4;

    linha(RotuloValor(QStringLiteral("Arquivo de origem"), d.nomeArquivoXml));
    linha(RotuloValor(QStringLiteral("Data de geração do arquivo xml"), d.dataGeracaoXml));
    // An empty purpose gives a null QChar, which matches neither group, so no date lines print.
    const QChar finalidade = d.DS_FINALIDADE.isEmpty() ? QChar() : d.DS_FINALIDADE.at(0);
    if (finalidade == QLatin1Char('1') || finalidade == QLatin1Char('2') || finalidade == QLatin1Char('3')) {
        linha(RotuloValor(QStringLiteral("Data de referência"), d.DS_DATABASE));
    } else if (finalidade == QLatin1Char('4') || finalidade == QLatin1Char('5')) {
        linha(RotuloValor(QStringLiteral("Período de apuração: "), FormataMesAno(d.DS_MES_APURACAO)));
        linha(RotuloValor(QStringLiteral("Período de lançamento RELV"), FormataMesAno(d.DS_MES_RELV)));
    }
    linha(RotuloValor(QStringLiteral("Versão de geração do arquivo xml"), d.versaoDados));
    regua(QLatin1Char('-'), true);

    if (!d.apuracao.isEmpty())
        linha(QStringLiteral("Apuração indicada como.............: ") + d.apuracao, true);

    if (!transmitido) {
        if (d.FL_REGIME == QLatin1String("2"))
            linha(QStringLiteral("Arquivo não transmitido (Envio obrigatório para este regime de apuração)"), true);
        else if (d.FL_REGIME == QLatin1String("1"))
            linha(QStringLiteral("Arquivo não transmitido (Envio facultativo para este regime de apuração)"), true);
    } else {
        linha(RotuloValor(QStringLiteral("Data transmissão"), d.DT_PROTOCOLO), true);
        linha(RotuloValor(QStringLiteral("Hora transmissão"), d.HR_PROTOCOLO), true);
        linha(RotuloValor(QStringLiteral("Número protocolo"), d.NR_PROTOCOLO), true);
        regua(QLatin1Char('-'), true);
    }

    bool algumTotal = false;
    for (const TotalRelatorio &total : d.totais) {
        // Only positive totals print, and only for fields on the totalisable list; names are
        // matched ignoring case.
        if (total.valor <= 0 || !d.camposTotalizaveis.contains(total.campo, Qt::CaseInsensitive))
            continue;
        // The wider 70-character label column and the value padded to 18 keep long rewritten
        // labels such as the FEM one readable.
        linha(RotuloValor(ReescreveRotuloTotal(total.rotulo), PadRight(FormataValorReais(total.valor), 18), 70));
        algumTotal = true;
    }
    // The fallback line shows that no total was printed, whether the list is empty or every entry
    // was skipped.
    if (!algumTotal)
        linha(QStringLiteral("Colunas totalizadoras maior que zero não encontradas"));

    regua(QLatin1Char('='), true);
    // Fourteen spaces is the length of "Responsável - ", so the sub-labels line up under the name.
    const QString recuo(14, QLatin1Char(' '));
    linha(RotuloValor(QStringLiteral("Responsável - Nome"), d.NM_INFORMANTE));
    linha(RotuloValor(recuo + QStringLiteral("Vínculo empresarial"), d.TP_INFORMANTE));
    linha(RotuloValor(recuo + QStringLiteral("Documento"), d.CD_DOCUMENTO));
    linha(RotuloValor(recuo + QStringLiteral("Telefone"), d.DS_TELEFONE));
    linha(RotuloValor(recuo + QStringLiteral("email"), d.DS_EMAIL));
    regua(QLatin1Char('='), true);

    // An invalid generation time means the current time, so a report with no stored time carries
    // the moment it was built.
    const QDateTime agora = d.dataHoraGeracao.isValid() ? d.dataHoraGeracao : QDateTime::currentDateTime();
    linha(RotuloValor(transmitido ? QStringLiteral("Data de geração deste PROTOCOLO")
                                  : QStringLiteral("Data de geração deste RESUMO"),
                      agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
    linha(RotuloValor(QStringLiteral("Versão atual"), d.versaoAtual.isEmpty() ? VersaoAtual() : d.versaoAtual));
    regua(QLatin1Char('-'), true);

    // Space-padded labels; neither is cut (the first is longer than 35).
    linha(QStringLiteral("Autenticação de integridade MOX-TAVRO").leftJustified(35) + QStringLiteral(": ")
              + d.verificadorIntegridade,
          true);
    // The protocol line is the GeraMD5Texto digest of date, time and number joined, in that order.
    // It prints only for transmitted files.
    if (transmitido)
        linha(QStringLiteral("Autenticação protocolo").leftJustified(35) + QStringLiteral(": ")
                  + GeraMD5Texto(d.DT_PROTOCOLO + d.HR_PROTOCOLO + d.NR_PROTOCOLO),
              true);
}

DescricaoPagina MontaRelatorioProtocolo(const DadosRelatorioProtocolo &dados)
{
    // A new report object per call means every page starts from the reset layout state, with page
    // counter 0.
    RelatorioProtocolo relatorio(dados);
    relatorio.ImprimeProtocolo();
    return relatorio.pagina();
}

bool ExecutaRelatorioProtocolo(const DadosRelatorioProtocolo &dados, const QString &dominioRede,
                               Interacao &interacao, const SaidaRelatorio &saida)
{
    // The status line is cleared before the checks and again after, whatever the outcome.
    interacao.status(QString());
    bool entregue = false;
    if (VerificaRelatorioProtocolo(dados, dominioRede, interacao)) {
        const DescricaoPagina pagina = MontaRelatorioProtocolo(dados);
        QString erro;
        entregue = saida(pagina, erro);
        // A failed output with an empty message is reported only through the false result.
        if (!entregue && !erro.isEmpty())
            interacao.mensagem(erro, QString(), TipoMensagem::Erro);
    }
    interacao.status(QString());
    return entregue;
}

bool GravaRelatorioProtocoloPdf(const DadosRelatorioProtocolo &dados, const QString &dominioRede,
                                const QString &caminhoPdf, Interacao &interacao)
{
    return ExecutaRelatorioProtocolo(dados, dominioRede, interacao,
                                     [&caminhoPdf](const DescricaoPagina &pagina, QString &erro) {
                                         // The write result's error text is passed up as the
                                         // callback's message, and its success flag becomes the
                                         // result.
                                         const ResultadoOperacao gravada = GravaDescricaoPaginaPdf(pagina, caminhoPdf);
                                         erro = gravada.erro;
                                         return gravada.ok;
                                     });
}

} // namespace quorvel

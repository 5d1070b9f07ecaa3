/*
 * Drives the cancellation window over the media table and writes the cancellation document.
 * AtivaAnulacao narrows the table to transmitted rows and shows FL_ANULAR in place of FL_ENVIAR;
 * ClicaCelulaAnulacao toggles each row's FL_ANULAR mark; FechaAnulacao undoes the columns and the
 * filter. GeraArquivoAnulacao asks its questions, narrows the table to the marked transmitted
 * rows, builds the data lines with RetornaLinhasDadosAnulacao, writes them through
 * GravaDocumentoComCabecalho and then restores the transmitted-only filter. EstadoAnulacao holds
 * the tab, the reading box and the justification texts that these calls share.
 */
#include "media/anulacao_envios.h"

#include "media/catalogo_midias.h"
#include "media/documento_xml.h"
#include "util/codificacao.h"

#include <QDir>

namespace quorvel {

namespace {

// Used as the title of both confirmation questions in GeraArquivoAnulacao.
const QString TituloAnulacao = QStringLiteral("Anulação de envios");

Filtro filtroTransmitidos()
{
    Filtro f = Filtro::igual(QStringLiteral("FL_TRANSMITIDO"), TransmitidoSim);
    // descricao is the text form of the same condition.
    f.descricao = QStringLiteral("FL_TRANSMITIDO='Sim' ");
    return f;
}

Filtro filtroMarcados()
{
    Filtro f = Filtro::igual(QStringLiteral("FL_TRANSMITIDO"), TransmitidoSim);
    // Both conditions are joined with e(), so a marked row that was never transmitted stays out of
    // the view.
    f.e(Filtro::igual(QStringLiteral("FL_ANULAR"), QStringLiteral("S")));
    f.descricao = QStringLiteral("FL_TRANSMITIDO='Sim' AND FL_ANULAR='S' ");
    return f;
}

} // namespace

const QStringList &TextoOrientacaoAnulacao()
{
    // Built once on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QStringList linhas{
        QStringLiteral("        Esta opção tem o objetivo de permitir gerar uma solicitação de anulação de um "
                       "determinado envio já realizado para um ou mais"),
        QStringLiteral("arquivos de apurações, tendo em vista a possibilidade de detecção de erros relevantes na sua "
                       "geração, sem prejuízo de análise"),
        QStringLiteral("porventura já iniciada sobre esses conteúdos ficando a cargo da autoridade fiscal avaliar "
                       "este pedido inclusive em relação a arquivos"),
        QStringLiteral("enviados posteriormente."),
        QStringLiteral("\tEsta solicitação estará lenvando em consideração o código <verificador_integridade> "
                       "indicado na coluna própria desta grade."),
    };
    return linhas;
}

bool PodeAbrirAnulacao(const Registro &linha, Interacao &interacao)
{
    // Only an existing cancellation row blocks the window; an invalid row or a row of any other
    // type lets it open.
    if (!linha.valido() || linha.texto(QStringLiteral("DS_TIPO")) != TipoAnulacao)
        return true;
    if (linha.texto(QStringLiteral("FL_TRANSMITIDO")) == TransmitidoSim)
        interacao.mensagem(QStringLiteral("Esta linha já corresponde a uma anulação transmitida!"));
    else
        interacao.mensagem(QStringLiteral("Esta linha já corresponde a um pedido de anulação gerada!\n\nPara "
                                          "efetivar esta notificação ao Fisco é necessário transmitir o arquivo."));
    return false;
}

void AtivaAnulacao(Tabela &midias, EstadoAnulacao &estado)
{
    // Unchecking the reading box makes gerarHabilitado false, so the user has to confirm the
    // reading again on every activation.
    estado.abaAtiva = EstadoAnulacao::Orientacao;
    estado.CheckBoxLeitura = false;
    midias.defineFiltro(filtroTransmitidos());
    midias.defineVisivel(QStringLiteral("FL_ENVIAR"), false);
    midias.defineVisivel(QStringLiteral("FL_ANULAR"), true);
}

void FechaAnulacao(Tabela &midias)
{
    midias.defineVisivel(QStringLiteral("FL_ENVIAR"), true);
    midias.defineVisivel(QStringLiteral("FL_ANULAR"), false);
    midias.removeFiltro();
}

int MudaAbaAnulacao(const Tabela &midias, EstadoAnulacao &estado, int aba, Interacao &interacao)
{
    // The justification tab is refused while the view is empty; the caller shows the returned tab,
    // not the one it asked for.
    if (aba == EstadoAnulacao::Justificativas && midias.vazia()) {
        interacao.mensagem(QStringLiteral("Não há envios identificados até o momento!"));
        aba = EstadoAnulacao::Orientacao;
    }
    estado.abaAtiva = aba;
    return aba;
}

void AlternaDispensaJustificativas(EstadoAnulacao &estado, bool marcado)
{
    estado.cbDispensarComplementacoes = marcado;
    // Checking moves the memo text into TextoJustificativas, so the document is then written with
    // empty justifications. Unchecking copies the text back and also leaves the copy in place.
    if (marcado) {
        estado.TextoJustificativas = estado.MemoJustificativas;
        estado.MemoJustificativas.clear();
    } else {
        estado.MemoJustificativas = estado.TextoJustificativas;
    }
}

void ClicaCelulaAnulacao(Tabela &midias, EstadoAnulacao &estado, int linha, bool colunaAnular)
{
    // If the cursor cannot reach the row, nothing in the state or the table changes.
    if (midias.vazia() || !midias.vaiParaLinha(linha))
        return;
    // Any clicked column records the first 15 characters of NM_ARQUIVO.
    estado.InscricaoClicada = midias.texto(QStringLiteral("NM_ARQUIVO")).left(15);
    // Only a click in the FL_ANULAR column toggles the mark, and only when the row could enter
    // edit mode.
    if (!colunaAnular || !midias.edita())
        return;
    // "S" becomes null, and any other value, null included, becomes "S".
    if (midias.texto(QStringLiteral("FL_ANULAR")) == QLatin1String("S"))
        midias.defineNulo(QStringLiteral("FL_ANULAR"));
    else
        midias.defineTexto(QStringLiteral("FL_ANULAR"), QStringLiteral("S"));
    // A failed post is cancelled, so the row is not left in edit mode.
    if (!midias.posta())
        midias.cancela();
}

bool LinhaMarcadaParaAnulacao(const Registro &linha)
{
    return linha.texto(QStringLiteral("FL_ANULAR")) == QLatin1String("S");
}

int RetornaImagemAnular(const Registro &linha)
{
    return LinhaMarcadaParaAnulacao(linha) ? 1 : 0;
}

QString RetornaNomeArquivoAnulacao(const QDateTime &quando)
{
    // The timestamp has zero-padded fields down to the second; the caller adds the extension.
    return PrefixoArquivoAnulacao + quando.toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

QStringList RetornaLinhasDadosAnulacao(const Tabela &midias, const QString &justificativa,
                                       const IdentidadeUsuario &identidade, const Justificador &justificador)
{
    QStringList linhas;
    // The document opens with the ambiente element for this identity and the fixed purpose
    // element.
    linhas << RetornaElementoAmbiente(identidade, QString())
           << QStringLiteral("<finalidadeEnvio><![CDATA[Solicitar anulação de envios realizados]]></finalidadeEnvio>");

    QStringList justificadas;
    // With a justifier the text is laid out at 100 columns; without one it is only split into its
    // typed lines.
    if (justificador)
        justificador(justificadas, justificativa, 100);
    else
        justificadas = divideLinhas(justificativa);
    // The lines are joined with CRLF and wrapped in CDATA between a leading newline and a trailing
    // newline plus six spaces.
    linhas << QStringLiteral("      <justificativas>")
                  + SecaoCDATA(QStringLiteral("\n") + justificadas.join(QStringLiteral("\r\n")) + QStringLiteral("\n")
                               + QStringLiteral("      "))
                  + QStringLiteral("</justificativas>");

    linhas << QStringLiteral("   <arquivosSelecionados>");
    // The field indices are looked up once, and each record is then read by index.
    const int campoAnular = midias.indiceCampo(QStringLiteral("FL_ANULAR"));
    const int campoTransmitido = midias.indiceCampo(QStringLiteral("FL_TRANSMITIDO"));
    for (int i = 0; i < midias.quantidade(); ++i) {
        const Registro r = midias.registro(i);
        // A row is listed only when it is both marked "S" and transmitted, whatever filter the
        // view has.
        if (r.texto(campoAnular) != QLatin1String("S") || r.texto(campoTransmitido) != TransmitidoSim)
            continue;
        linhas << QStringLiteral("      <envioSelecionado>");
        // Every field of a listed row is written as an element named after the field in lower
        // case, with an escaped value, e.g. NM_ARQUIVO becomes nm_arquivo.
        for (int c = 0; c < midias.quantidadeCampos(); ++c) {
            const QString nome = midias.campo(c).nome.toLower();
            linhas << QStringLiteral("   <") + nome + QLatin1Char('>') + EscapaTextoXml(r.texto(c))
                          + QStringLiteral("</") + nome + QLatin1Char('>');
        }
        linhas << QStringLiteral("      </envioSelecionado>");
    }
    linhas << QStringLiteral("   </arquivosSelecionados>");
    return linhas;
}

ResultadoAnulacao GeraArquivoAnulacao(Tabela &midias, EstadoAnulacao &estado, const ContextoAnulacao &contexto,
                                      Interacao &interacao)
{
    ResultadoAnulacao res;
    // The empty-justification question is asked only when justifications are not dispensed.
    // Declining it, with No as the default, returns podeFechar false.
    if (!estado.cbDispensarComplementacoes && estado.MemoJustificativas.isEmpty()
        && !interacao.confirma(
            QStringLiteral("Você está optando por gerar o arquivo sem informações na guia <Justificativas>!\n\nDeseja "
                           "continuar sem estas informações?\n\n\nPara ignorar esse recurso marque a opção <Dispensar "
                           "justificativas sugeridas da guia <Justificativas>"),
            TituloAnulacao, Botao::Nao))
        return res;
    if (!interacao.confirma(QStringLiteral("Confirmar geração do arquivo?\n\nDeclaro que os respectivos responsáveis "
                                           "pelas gerações dos arquivos aqui selecionados também estão cientes e "
                                           "concordam com este procedimento"),
                            TituloAnulacao, Botao::Nao))
        return res;

    // One instant names both files and gives the header its date.
    const QDateTime agora = contexto.relogio ? contexto.relogio() : QDateTime::currentDateTime();
    const QString base = RetornaNomeArquivoAnulacao(agora);
    // Both paths share one base name; arquivoZib is only composed here and returned.
    res.arquivoXml = contexto.pastas.DirXML() + QLatin1Char('/') + base + QStringLiteral(".xml");
    res.arquivoZib = contexto.pastas.DirZIB() + QLatin1Char('/') + base + QStringLiteral(".zib");
    interacao.status(QStringLiteral("Aguarde..."));

    // fim restores the transmitted-only view and checks the reading box only when a marked row was
    // found; every path after the filter change runs it.
    const auto fim = [&] {
        midias.defineFiltro(filtroTransmitidos());
        estado.CheckBoxLeitura = res.podeFechar;
    };

    // The filter moves to the marked rows so that the emptiness test counts the marks.
    midias.defineFiltro(filtroMarcados());
    if (midias.vazia()) {
        interacao.status(QString());
        interacao.mensagem(QStringLiteral("Nenhum arquivo foi selecionado para cancelamento!\nClique OK para retornar "
                                          "ao formulário"));
        fim();
        return res;
    }
    // podeFechar becomes true as soon as one row is marked, even if writing later fails.
    res.podeFechar = true;

    const QStringList linhas =
        RetornaLinhasDadosAnulacao(midias, estado.MemoJustificativas, contexto.identidade, contexto.justificador);
    try {
        // When writing returns false, only the status text is cleared and gerado stays false.
        if (GravaDocumentoComCabecalho(res.arquivoXml, linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                       contexto.empresa, contexto.pastas, interacao, false, agora.date())) {
            interacao.status(QStringLiteral("Carregando arquivo XML..."));
            LeDocumentoXml(res.arquivoXml);
            res.gerado = true;
            interacao.status(QString());
            interacao.mensagem(QStringLiteral("Geração do arquivo XML destinado a ANULAÇÃO de envios anteriores foi "
                                              "concluída com sucesso!\n\nPara efetivar a notificação ao FISCO este "
                                              "arquivo deverá ser transmitido."));
        } else {
            interacao.status(QString());
        }
    } catch (const std::exception &) {
        interacao.status(QString());
        interacao.mensagem(QStringLiteral("Ocorreu um erro ao tentar executar a anulação das entregas anteriores!"),
                           QString(), TipoMensagem::Erro);
    }
    fim();
    return res;
}

} // namespace quorvel

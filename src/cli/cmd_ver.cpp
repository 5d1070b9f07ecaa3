// quorvel-cli ver / protocolo: the media viewer and the protocol report
// without windows.
//
//   ver ARQUIVO.zib                 the text view of the media file
//   ver ARQUIVO.zib --xml           the document, as UTF-8 text
//   ver ARQUIVO.zib --csv SAIDA     the grid of items, pipe-separated (ExpCSV)
//   ver ARQUIVO.zib --xlsx SAIDA    the formatted spreadsheet export
//   protocolo ARQUIVO.zib SAIDA.pdf the protocol report as a PDF file

#include "comando.h"

#include "base/config_ini.h"
#include "base/identidade.h"
#include "base/modulo_dados.h"
#include "base/parametros.h"
#include "base/pastas.h"
#include "media/erro_midia.h"
#include "view/documento_midia.h"
#include "view/escritor_planilha_xlsx.h"
#include "view/exportacao_planilha.h"
#include "view/ferramentas_grade.h"
#include "view/relatorio_protocolo.h"
#include "view/visualizador_midia.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

using namespace quorvel;
using namespace quorvel::cli;

namespace {

// The viewer's settings: the title pattern from CONFIG.ini of --dir (when
// given) and the address of the authority's site from QUORVEL_SITE.
OpcoesVisualizador opcoesDoContexto(const Contexto &ctx)
{
    // Without --dir the title pattern keeps the default of OpcoesVisualizador.
    OpcoesVisualizador o;
    if (!ctx.pastaDados.isEmpty()) {
        // Unlike PastasDoContexto, the --dir folder is passed as both arguments here, not the
        // program's folder as the second.
        const Pastas pastas(Pastas::resolveDirCorrente(ctx.pastaDados, ctx.pastaDados));
        // Only the value 1 selects EstruturaTabela; any other value, such as 0 or 2, gives
        // Descritivo.
        o.padraoTitulos = ConfigIni(pastas).CamposEstruturais() == 1 ? PadraoTitulos::EstruturaTabela
                                                                     : PadraoTitulos::Descritivo;
    }
    const QString site = qEnvironmentVariable("QUORVEL_SITE");
    // With QUORVEL_SITE unset or empty, enderecoAjuda keeps its default.
    if (!site.isEmpty())
        o.enderecoAjuda = site + CaminhoAjudaNoSite;
    return o;
}

// Every load result other than Ok, whatever it is, becomes exit 1.
int codigoDaCarga(VisualizadorMidia::Resultado r)
{
    return r == VisualizadorMidia::Resultado::Ok ? SaidaOk : SaidaInvalido;
}

// Arguments are taken in any order: one file name and at most one mode. A second mode, --csv or
// --xlsx as the last word, an unknown option or a second file name all give exit 2. For example,
// "ver a.zib --csv out.txt" sets arquivo=a.zib, modo=--csv and saida=out.txt.
int ver(Contexto &ctx)
{
    const QString uso = QStringLiteral("uso: quorvel-cli ver ARQUIVO.zib [--xml | --csv SAIDA | --xlsx SAIDA]");
    QString arquivo;
    QString modo;
    QString saida;
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        if (a == QLatin1String("--xml")) {
            if (!modo.isEmpty())
                return ctx.uso(uso);
            modo = a;
        } else if (a == QLatin1String("--csv") || a == QLatin1String("--xlsx")) {
            if (!modo.isEmpty() || i + 1 >= ctx.args.size())
                return ctx.uso(uso);
            modo = a;
            // The word after --csv or --xlsx is always taken as the output, even when it starts
            // with '-': "--csv --xml" writes to a file named "--xml".
            saida = ctx.args.at(++i);
        } else if (a.startsWith(QLatin1Char('-')) || !arquivo.isEmpty()) {
            return ctx.uso(uso);
        } else {
            arquivo = a;
        }
    }
    // Options alone, such as "ver --xml", leave no file name.
    if (arquivo.isEmpty())
        return ctx.uso(uso);

    // The XML mode reads the media directly and builds neither the viewer nor ModuloDados.
    if (modo == QLatin1String("--xml")) {
        try {
            // Written piece by piece: the document is never held as text.
            TextoDoDocumentoEmPartes(LeDocumentoDaMidia(arquivo), [&ctx](const QString &parte) {
                *ctx.out << parte;
                // Each part is flushed before the next one is produced.
                ctx.out->flush();
            });
        } catch (const ErroMidia &e) {
            return ctx.erro(e.mensagem());
        }
        return SaidaOk;
    }
    // The viewer gets dados by reference, and the exports below read dados.cdsDadosEstoque only
    // after CarregaAoAtivar returned Ok.
    ModuloDados dados;
    DocumentoParametros parametros;
    VisualizadorMidia visualizador(dados, parametros, *ctx.interacao, opcoesDoContexto(ctx));
    QByteArray bytes;
    try {
        bytes = LeDocumentoDaMidia(arquivo);
    } catch (const ErroMidia &e) {
        return ctx.erro(e.mensagem());
    }
    // The bytes must be set before CarregaAoAtivar, which loads what DefineDocumento received.
    visualizador.DefineDocumento(bytes);
    const VisualizadorMidia::Resultado r = visualizador.CarregaAoAtivar();
    if (r != VisualizadorMidia::Resultado::Ok)
        return codigoDaCarga(r);

    if (modo == QLatin1String("--csv")) {
        // The path is made absolute, so the line printed on success names the full location.
        const QString destino = QFileInfo(saida).absoluteFilePath();
        const ResultadoExportacaoCsv exportacao = ExpCSV(dados.cdsDadosEstoque, destino, *ctx.interacao);
        if (!exportacao.ok)
            return ctx.erro(ErroExportacao + QLatin1Char(' ') + exportacao.erro);
        *ctx.out << QDir::toNativeSeparators(destino) << Qt::endl;
        return SaidaOk;
    }
    if (modo == QLatin1String("--xlsx")) {
        const QString destino = QFileInfo(saida).absoluteFilePath();
        QString erro;
        // The writer reports through erro, which is printed only in the Falha case.
        switch (ExportaParaExcelFormatado(dados.cdsDadosEstoque, *ctx.interacao,
                                          EscritorArquivoXlsx(destino, &erro))) {
        case ResultadoExportacaoPlanilha::Gravada:
            *ctx.out << QDir::toNativeSeparators(destino) << Qt::endl;
            return SaidaOk;
        case ResultadoExportacaoPlanilha::Falha:
            return ctx.erro(erro);
        default: // not confirmed (without --sim) or stopped: already told
            return SaidaFalha;
        }
    }
    // With no mode, the viewer's text lines are printed.
    for (const QString &linha : visualizador.linhasTexto())
        *ctx.out << linha << '\n';
    return SaidaOk;
}

// Exactly two arguments are required, the media file and the PDF path. Unlike ver, words starting
// with '-' are not rejected.
int protocolo(Contexto &ctx)
{
    if (ctx.args.size() != 2)
        return ctx.uso(QStringLiteral("uso: quorvel-cli protocolo ARQUIVO.zib SAIDA.pdf"));
    ModuloDados dados;
    DocumentoParametros parametros;
    VisualizadorMidia visualizador(dados, parametros, *ctx.interacao, opcoesDoContexto(ctx));
    QByteArray bytes;
    try {
        bytes = LeDocumentoDaMidia(ctx.args.at(0));
    } catch (const ErroMidia &e) {
        return ctx.erro(e.mensagem());
    }
    visualizador.DefineDocumento(bytes);
    const VisualizadorMidia::Resultado r = visualizador.CarregaAoAtivar();
    if (r != VisualizadorMidia::Resultado::Ok)
        return codigoDaCarga(r);

    const DadosRelatorioProtocolo relatorio = visualizador.DadosRelatorio();
    const QString dominio = DominioRede();
    // silenciosa has no echo installed, unlike ctx.interacao, so this first check prints nothing.
    InteracaoRoteirizada silenciosa;
    if (!VerificaRelatorioProtocolo(relatorio, dominio, silenciosa)) {
        // The same checks again, with their messages shown.
        GravaRelatorioProtocoloPdf(relatorio, dominio, QString(), *ctx.interacao);
        // A report that fails the checks exits with 1, whatever the second call returned.
        return SaidaInvalido;
    }
    // The graphical check comes after verification, so an invalid report is still diagnosed on a
    // plain core application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return ctx.erro(QStringLiteral("o relatório em PDF exige a aplicação gráfica (QGuiApplication)"));
    const QString destino = QFileInfo(ctx.args.at(1)).absoluteFilePath();
    // On failure, exit 3 with no extra line here; any messages went through ctx.interacao.
    if (!GravaRelatorioProtocoloPdf(relatorio, dominio, destino, *ctx.interacao))
        return SaidaFalha;
    *ctx.out << QDir::toNativeSeparators(destino) << Qt::endl;
    return SaidaOk;
}

// Constructed before main runs, this adds "ver" to the command table.
const RegistroComando registroVer(
    QStringLiteral("ver"),
    QStringLiteral("ver ARQUIVO.zib [--xml|--csv SAIDA|--xlsx SAIDA] mostra a mídia como texto, documento ou grade"),
    ver);

const RegistroComando registroProtocolo(
    QStringLiteral("protocolo"),
    QStringLiteral("protocolo ARQUIVO.zib SAIDA.pdf  grava o Resumo/Protocolo da mídia em PDF"), protocolo);

} // namespace

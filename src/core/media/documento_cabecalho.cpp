/*
 * Builds a declaration document: the ISO-8859-1 prolog and `cabecalho` header, then the given
 * `dados`. The document is validated, written, sealed with the SHA-1 of the file as first written,
 * and compressed into the ZIB folder. RetornaPeriodoReferencia supplies the dates that
 * RetornaLinhasCabecalho puts into the header, and GravaDocumentoComCabecalho drives the whole
 * sequence. The order is fixed: the seal is the digest of the unsealed file, so sealing must
 * follow the first write. File failures surface as ErroMidia.
 */
#include "media/documento_cabecalho.h"

#include "media/compressao.h"
#include "media/digestos.h"
#include "media/documento_xml.h"
#include "media/erro_midia.h"
#include "util/gravacao_segura.h"
#include "util/mensagens_sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel {

namespace {

// One pattern for both parsing and writing, so a date read back keeps the same day/month/year
// form.
const QString Formato = QStringLiteral("dd/MM/yyyy");

// Gives the whole file as bytes so the seal can be inserted into exactly what was written; an open
// failure throws with the native path.
QByteArray leArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroMidia(QStringLiteral("Não foi possível ler o arquivo ") + QDir::toNativeSeparators(caminho)
                        + QStringLiteral(": ") + DescricaoErroArquivo(f));
    return f.readAll();
}

void grava(const QString &caminho, const QByteArray &conteudo)
{
    // The helper's failure result is turned into an ErroMidia carrying its own error text.
    const ResultadoOperacao gravado = gravaArquivoSeguro(caminho, conteudo);
    if (!gravado)
        throw ErroMidia(gravado.erro);
}

} // namespace

QPair<QString, QString> RetornaPeriodoReferencia(const EmpresaCabecalho &e, const QDate &hoje)
{
    QString inicial, final_;
    // The emptiness test is needed because QString::contains of an empty string is true, which
    // would send a blank purpose into the month branch.
    if (!e.FL_FINALIDADE.isEmpty() && QStringLiteral("4/5").contains(e.FL_FINALIDADE)) {
        // The first two characters are taken as the month and the last four as the year, and the
        // day is fixed to 01.
        inicial = QStringLiteral("01/") + e.DS_MES_APURACAO.left(2) + QLatin1Char('/') + e.DS_MES_APURACAO.right(4);
        const QDate d = QDate::fromString(inicial, Formato);
        // An unreadable month leaves final_ empty, so the check below replaces the whole period.
        if (d.isValid())
            final_ = QDate(d.year(), d.month(), d.daysInMonth()).toString(Formato);
    } else {
        inicial = e.DS_DATABASE;
        final_ = e.DS_DATABASE;
    }
    // Both ends must parse, otherwise both are replaced, so a stored start is never paired with an
    // end taken from `hoje`.
    if (!QDate::fromString(inicial, Formato).isValid() || !QDate::fromString(final_, Formato).isValid()) {
        const QDate primeiro(hoje.year(), hoje.month(), 1);
        inicial = primeiro.toString(Formato);
        // daysInMonth gives the last day, so a leap-year February ends on 29.
        final_ = QDate(hoje.year(), hoje.month(), hoje.daysInMonth()).toString(Formato);
    }
    return {inicial, final_};
}

QStringList RetornaLinhasCabecalho(const EmpresaCabecalho &empresa, const QDate &hoje)
{
    const auto periodo = RetornaPeriodoReferencia(empresa, hoje);
    // Only the identifier and the dates vary, and each is escaped. The protocol fields stay empty,
    // and a non-empty numero is what later marks a file as transmitted.
    return {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
        QStringLiteral("<arquivo>"),
        QStringLiteral("<cabecalho>"),
        QStringLiteral("<tipo_identificador>IE</tipo_identificador>"),
        QStringLiteral("<identificador>") + EscapaTextoXml(empresa.CD_IE) + QStringLiteral("</identificador>"),
        QStringLiteral("<tipo_arquivo>22</tipo_arquivo>"),
        QStringLiteral("<versao_programa_gerador>1.0.0.3</versao_programa_gerador>"),
        QStringLiteral("<periodo_referencia>"),
        QStringLiteral("<data_inicial>") + EscapaTextoXml(periodo.first) + QStringLiteral("</data_inicial>"),
        QStringLiteral("<data_final>") + EscapaTextoXml(periodo.second) + QStringLiteral("</data_final>"),
        QStringLiteral("</periodo_referencia>"),
        QStringLiteral("<substituicao>"),
        QStringLiteral("<indicativo_substituicao>S</indicativo_substituicao>"),
        QStringLiteral("<protocolo_substituicao>S</protocolo_substituicao>"),
        QStringLiteral("</substituicao>"),
        QStringLiteral("<protocolo>"),
        QStringLiteral("<data></data>"),
        QStringLiteral("<hora></hora>"),
        QStringLiteral("<numero></numero>"),
        QStringLiteral("</protocolo>"),
        QStringLiteral("<complemento></complemento>"),
        QStringLiteral("</cabecalho>"),
    };
}

bool GravaDocumentoComCabecalho(const QString &caminhoXml, const QString &textoDados,
                                const EmpresaCabecalho &empresa, const Pastas &pastas, Interacao &interacao,
                                bool mostraMensagem, const QDate &hoje)
{
    const QString nome = QFileInfo(caminhoXml).fileName();
    // ".xml" is stripped in any case, so "a.XML" gives "a.zib"; any other name keeps its full text
    // before ".zib".
    const QString base = nome.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? nome.left(nome.size() - 4) : nome;
    const QString caminhoZib = pastas.DirZIB() + QLatin1Char('/') + base + QStringLiteral(".zib");

    // A transmitted document is replaced only when the user agrees.
    if (QFileInfo::exists(caminhoXml)) {
        // Any std::exception from reading the old file is swallowed, and writing goes on.
        try {
            const DocumentoXmlLido antigo = LeDocumentoXml(caminhoXml);
            const QString numero = antigo.texto(QStringLiteral("cabecalho/protocolo/numero"));
            // No is the default button; declining returns false before anything is touched.
            if (!numero.isEmpty()
                && !interacao.confirma(QStringLiteral("Este arquivo já foi transmitido em ")
                                           + antigo.texto(QStringLiteral("cabecalho/protocolo/data"))
                                           + QStringLiteral(" às ")
                                           + antigo.texto(QStringLiteral("cabecalho/protocolo/hora"))
                                           + QStringLiteral(" horas\n") + QStringLiteral("Protocolo Nr.") + numero
                                           + QStringLiteral("\n\n") + QStringLiteral("Deseja prosseguir como substituição?"),
                                       QStringLiteral("Retransmissão para substituição do arquivo"), Botao::Nao))
                return false;
        } catch (const std::exception &) {
            // An unreadable old file does not stop the writing.
        }
    }

    QStringList linhas = RetornaLinhasCabecalho(empresa, hoje);
    // textoDados is inserted as given, after the header closes.
    linhas << QStringLiteral("<dados>") + textoDados + QStringLiteral("</dados>") << QStringLiteral("</arquivo>");
    // Lines are joined with CRLF plus a final CRLF; characters above 0xFF become decimal character
    // references.
    const QByteArray documento = CodificaLatin1Xml(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Checked before anything is written: a malformed content leaves the
    // files as they were.
    ValidaDocumentoXml(documento);
    grava(caminhoXml, documento);

    // The seal is the digest of the file as it lies on disk, before the seal.
    const QString digesto = GeraSHA1Arquivo(caminhoXml);
    // The bytes are read back from disk so the seal lands in exactly the hashed content; no result
    // means no `cabecalho`, or an integrity element that already holds text.
    const auto selado = ComVerificadorIntegridade(leArquivo(caminhoXml), digesto);
    if (!selado)
        throw ErroMidia(QStringLiteral("Não foi possível selar o arquivo ") + QDir::toNativeSeparators(caminhoXml));
    // The sealed document overwrites the first write, so the SHA-1 of the final file differs from
    // the seal it carries.
    grava(caminhoXml, *selado);
    // The media file is compressed from the sealed version.
    Comprimir(caminhoXml, caminhoZib);

    if (mostraMensagem) {
        interacao.status(QStringLiteral("Concluído!"));
        interacao.mensagem(QStringLiteral("Arquivo XML gerado como ") + nome + QStringLiteral("\n\n")
                           + QStringLiteral("Esse arquivo encontra-se disponível para visualização/impressão/"
                                            "transmissão através da guia <Mídias geradas e transmitidas> deste "
                                            "formulário"));
    }
    return true;
}

} // namespace quorvel

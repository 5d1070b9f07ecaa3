/*
 * Loads a declaration document from a media file and decodes it to text. LeDocumentoDaMidia checks
 * that the file exists and is within the size limit before reading, and decompresses .zib files.
 * TextoDoDocumento reads the XML declaration through CodificacaoDeclarada and decodes Latin-family
 * declarations as Windows-1252. Everything else is decoded as UTF-8, without a leading byte-order
 * mark.
 */
#include "view/documento_midia.h"

#include "media/erro_midia.h"
#include "util/codificacao.h"
#include "util/mensagens_sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quorvel {

QByteArray LeDocumentoDaMidia(const QString &caminho, qint64 limite)
{
    const QString nativo = QDir::toNativeSeparators(caminho);
    QFileInfo info(caminho);
    // Missing paths and directories are both reported as not found.
    if (!info.exists() || !info.isFile())
        throw ErroMidia(QStringLiteral("Arquivo não encontrado: ") + nativo);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroMidia(QStringLiteral("Não foi possível ler o arquivo ") + nativo + QStringLiteral(": ")
                        + DescricaoErroArquivo(f));
    // The suffix test ignores case, so "DOC.ZIB" is unpacked too.
    if (info.suffix().compare(QLatin1String("zib"), Qt::CaseInsensitive) == 0) {
        // A packed document is at most the size limit; the packed form is
        // smaller still, so a larger file is not read into memory at all.
        if (f.size() > limite)
            throw ErroMidia(QStringLiteral("Arquivo .zib maior que o limite aceito: ") + nativo);
        const QByteArray compactado = f.readAll();
        f.close();
        return DescomprimirDados(compactado, limite);
    }
    // An unpacked file over the limit is refused before readAll.
    if (f.size() > limite)
        throw ErroMidia(QStringLiteral("Arquivo maior que o limite aceito: ") + nativo);
    return f.readAll();
}

QString CodificacaoDeclarada(const QByteArray &documento)
{
    // Only the first 200 bytes are searched, and only when they begin with "<?xml" after an
    // optional UTF-8 BOM. The attribute must come before "?>", so an encoding named after the
    // declaration is ignored.
    QByteArray inicio = documento.left(200);
    if (inicio.startsWith("\xEF\xBB\xBF"))
        inicio.remove(0, 3);
    if (!inicio.startsWith("<?xml"))
        return QString();
    const qsizetype fim = inicio.indexOf("?>");
    if (fim < 0)
        return QString();
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    // Latin-1 maps each byte to one character and cannot fail. The match is lower-cased so
    // CodificacaoLatina can compare exact names.
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(inicio.left(fim)));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

bool CodificacaoLatina(const QString &codificacao)
{
    static const QStringList latinas{QStringLiteral("iso-8859-1"), QStringLiteral("iso8859-1"),
                                     QStringLiteral("iso_8859-1"), QStringLiteral("latin1"),
                                     QStringLiteral("latin-1"),    QStringLiteral("l1"),
                                     QStringLiteral("windows-1252"), QStringLiteral("cp1252")};
    return latinas.contains(codificacao);
}

QString TextoDoDocumento(const QByteArray &documento)
{
    // An empty or unknown name is not in the list, so such documents fall through to UTF-8.
    if (CodificacaoLatina(CodificacaoDeclarada(documento)))
        return decodificaWindows1252(documento);
    QByteArray semMarca = documento;
    if (semMarca.startsWith("\xEF\xBB\xBF"))
        semMarca.remove(0, 3);
    return QString::fromUtf8(semMarca);
}

} // namespace quorvel

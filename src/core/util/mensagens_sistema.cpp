/*
 * Turns English failure texts from the C library, Qt file devices, the XML reader and QProcess
 * into a Portuguese sentence followed by the original text. Each Descricao function picks a
 * fallback sentence from the object's error code and passes the object's errorString to
 * TraduzErroSistema. TraduzErroSistema strips a short "name: " prefix and looks the rest up in a
 * fixed table, ignoring case. It uses the matching sentence or, when none matches, the fallback.
 * ComDetalhe builds the final text and drops the parenthesis when the detail is blank or equals
 * the sentence.
 */
#include "util/mensagens_sistema.h"

#include <QFileDevice>
#include <QProcess>
#include <QXmlStreamReader>

namespace quorvel {

namespace {

// One row of the lookup table: the exact English text to match and the Portuguese sentence shown
// instead. Both are string literals, so the array owns nothing.
struct Traducao
{
    const char *original;
    const char *frase;
};

// The C library's texts for the failures a user can meet with files and
// programs.
const Traducao errosSistema[] = {
    {"No such file or directory", "arquivo ou pasta inexistente"},
    {"Permission denied", "permissão negada"},
    {"Operation not permitted", "operação não permitida"},
    {"No space left on device", "sem espaço livre no disco"},
    {"Disk quota exceeded", "cota de disco excedida"},
    {"Read-only file system", "sistema de arquivos somente para leitura"},
    {"Is a directory", "o caminho é uma pasta"},
    {"Not a directory", "parte do caminho não é uma pasta"},
    {"File name too long", "nome de arquivo longo demais"},
    {"File exists", "o arquivo já existe"},
    {"Too many open files", "arquivos abertos em excesso"},
    {"Input/output error", "erro de entrada e saída no dispositivo"},
    {"Exec format error", "o arquivo não é um programa executável"},
    {"Text file busy", "o programa está em uso"},
    {"Device or resource busy", "dispositivo ou recurso ocupado"},
    {"Cannot allocate memory", "memória insuficiente"},
    {"Resource temporarily unavailable", "recurso temporariamente indisponível"},
    {"Argument list too long", "lista de argumentos longa demais"},
    {"Too many levels of symbolic links", "vínculos simbólicos em excesso"},
};

// Strips a leading "name: " only when the colon is at position 1 to 23 and the part before it has
// no space. So "execvp: Permission denied" gives "Permission denied", while "Could not open file:
// x" is kept whole.
QString semPrefixoDeFuncao(const QString &detalhe)
{
    // "execvp: Permission denied", "fork: Resource temporarily unavailable"
    const int doisPontos = detalhe.indexOf(QLatin1String(": "));
    if (doisPontos > 0 && doisPontos < 24 && !detalhe.left(doisPontos).contains(QLatin1Char(' ')))
        return detalhe.mid(doisPontos + 2);
    return detalhe;
}

} // namespace

// The detail is trimmed and compared ignoring case, so a detail that merely repeats the sentence
// is not shown twice. For example, ("permissão negada", " Permission denied ") gives "permissão
// negada (Permission denied)".
QString ComDetalhe(const QString &frase, const QString &detalhe)
{
    const QString d = detalhe.trimmed();
    if (d.isEmpty() || d.compare(frase, Qt::CaseInsensitive) == 0)
        return frase;
    return frase + QStringLiteral(" (") + d + QLatin1Char(')');
}

// The prefix is stripped only for the lookup; the whole original text, prefix included, goes into
// the parentheses. So "execvp: Permission denied" gives "permissão negada (execvp: Permission
// denied)".
QString TraduzErroSistema(const QString &detalhe, const QString &padrao)
{
    const QString nucleo = semPrefixoDeFuncao(detalhe.trimmed());
    for (const Traducao &t : errosSistema) {
        if (nucleo.compare(QLatin1String(t.original), Qt::CaseInsensitive) == 0)
            return ComDetalhe(QString::fromUtf8(t.frase), detalhe);
    }
    // A text not in the table keeps the caller's fallback sentence, still followed by the
    // original.
    return ComDetalhe(padrao, detalhe);
}

QString DescricaoErroArquivo(const QIODevice &dispositivo)
{
    // Devices other than files have no error code here, so only their text is translated, against
    // a generic fallback.
    const auto *arquivo = qobject_cast<const QFileDevice *>(&dispositivo);
    if (!arquivo)
        return TraduzErroSistema(dispositivo.errorString(), QStringLiteral("erro de entrada e saída"));
    QString padrao;
    // The error code only chooses the fallback; a recognised system text in errorString wins over
    // it. For example, an OpenError whose text is "No such file or directory" reads "arquivo ou
    // pasta inexistente (No such file or directory)".
    switch (arquivo->error()) {
    case QFileDevice::ReadError: padrao = QStringLiteral("erro de leitura"); break;
    case QFileDevice::WriteError: padrao = QStringLiteral("erro de gravação"); break;
    case QFileDevice::OpenError: padrao = QStringLiteral("o arquivo não pôde ser aberto"); break;
    case QFileDevice::ResourceError: padrao = QStringLiteral("recurso insuficiente (disco cheio?)"); break;
    case QFileDevice::PermissionsError: padrao = QStringLiteral("permissão negada"); break;
    case QFileDevice::RenameError: padrao = QStringLiteral("o arquivo não pôde ser renomeado"); break;
    case QFileDevice::RemoveError: padrao = QStringLiteral("o arquivo não pôde ser removido"); break;
    case QFileDevice::CopyError: padrao = QStringLiteral("o arquivo não pôde ser copiado"); break;
    case QFileDevice::ResizeError: padrao = QStringLiteral("o tamanho do arquivo não pôde ser alterado"); break;
    case QFileDevice::PositionError: padrao = QStringLiteral("posição inválida no arquivo"); break;
    case QFileDevice::AbortError: padrao = QStringLiteral("operação interrompida"); break;
    case QFileDevice::TimeOutError: padrao = QStringLiteral("tempo esgotado"); break;
    case QFileDevice::FatalError:
    case QFileDevice::UnspecifiedError:
    // NoError also gets the generic sentence, so a call on a device without an error still yields
    // text.
    case QFileDevice::NoError: padrao = QStringLiteral("falha no acesso ao arquivo"); break;
    }
    return TraduzErroSistema(arquivo->errorString(), padrao);
}

// A CustomError, such as the depth refusal raised by LeTextoElementoXml, is returned as raised,
// without a parenthesis. NoError gives an empty string.
QString DescricaoErroXml(const QXmlStreamReader &leitor)
{
    QString frase;
    switch (leitor.error()) {
    case QXmlStreamReader::CustomError: return leitor.errorString();
    case QXmlStreamReader::PrematureEndOfDocumentError:
        frase = QStringLiteral("O documento XML termina antes do fim esperado (arquivo incompleto ou vazio)");
        break;
    case QXmlStreamReader::UnexpectedElementError:
        frase = QStringLiteral("O documento XML contém um elemento inesperado");
        break;
    case QXmlStreamReader::NotWellFormedError:
        frase = QStringLiteral("O documento XML está malformado");
        break;
    case QXmlStreamReader::NoError: return QString();
    }
    // Qt's own message follows in parentheses. XML texts are not looked up in the system table.
    return ComDetalhe(frase, leitor.errorString());
}

QString DescricaoErroProcesso(const QProcess &processo)
{
    QString padrao;
    switch (processo.error()) {
    case QProcess::FailedToStart: padrao = QStringLiteral("o programa não pôde ser iniciado"); break;
    case QProcess::Crashed: padrao = QStringLiteral("o programa terminou de forma anormal"); break;
    case QProcess::Timedout: padrao = QStringLiteral("o programa não respondeu no tempo limite"); break;
    case QProcess::WriteError: padrao = QStringLiteral("falha ao enviar dados ao programa"); break;
    case QProcess::ReadError: padrao = QStringLiteral("falha ao ler a resposta do programa"); break;
    case QProcess::UnknownError: padrao = QStringLiteral("falha desconhecida ao executar o programa"); break;
    }
    // A translated text starts with the table sentence rather than the fallback, so for
    // FailedToStart the fallback is put in front. For example: "o programa não pôde ser iniciado:
    // permissão negada (execvp: Permission denied)". An unknown text already starts with the
    // fallback and is returned unchanged.
    const QString traduzida = TraduzErroSistema(processo.errorString(), padrao);
    // A start failure names what went wrong after the general sentence.
    if (processo.error() == QProcess::FailedToStart && !traduzida.startsWith(padrao))
        return padrao + QStringLiteral(": ") + traduzida;
    return traduzida;
}

} // namespace quorvel

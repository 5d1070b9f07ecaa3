#pragma once

#include <QString>

class QIODevice;
class QProcess;
class QXmlStreamReader;

namespace quorvel {

// Failures reported by the system, Qt's parsers and started programs come
// with English texts ("No such file or directory", "Premature end of
// document.", "execvp: Permission denied"). What the user reads starts with a
// Portuguese sentence; the original text follows in parentheses, for support.

// "frase (detalhe)", or the sentence alone when the detail is empty or the
// same.
QString ComDetalhe(const QString &frase, const QString &detalhe);

// A system error text (strerror's, possibly after a "função: " prefix) in
// Portuguese, followed by the original; `padrao` when the text is not known.
QString TraduzErroSistema(const QString &detalhe, const QString &padrao);

// Why a file (or other device) operation failed.
QString DescricaoErroArquivo(const QIODevice &arquivo);

// Why an XML document could not be read, without the position. A custom error
// raised by this program's own checks is already Portuguese and kept as is.
QString DescricaoErroXml(const QXmlStreamReader &leitor);

// Why a program could not be started or run.
QString DescricaoErroProcesso(const QProcess &processo);

} // namespace quorvel

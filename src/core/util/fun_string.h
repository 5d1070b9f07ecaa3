#pragma once

// Small, stateless text, format and file routines used across the program.
//
// Two kinds of text occur: ordinary texts of any length, and "short" texts of
// at most 255 characters (they come from fixed-width layouts: company list
// lines, file names). Routines marked "short" cut their input to its first
// 255 characters and take counts as bytes, 0 to 255 (a larger count acts as
// 255, a negative count as 0). Several names are counter-intuitive on purpose
// (`PadLeft` pads on the right): fixed-width texts elsewhere depend on them.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace quorvel {

// Longest short text.
constexpr int TamanhoMaximoTextoCurto = 255;

// ---------------------------------------------------------------- filters

// The characters of `texto` that are decimal digits ('0'..'9') or occur in
// `extras`, in order.
QString RetornaSomenteDigitos(const QString &texto, const QString &extras = QString());

// `modoCaixa` 1 lower-cases the text first, 2 upper-cases it, 0 leaves it as
// is; then only 'A'..'Z' and '0'..'9' remain (so with 0 or 1 lower-case
// letters are dropped).
QString RetornaSomenteDigitosELetras(const QString &texto, int modoCaixa);

// True if every character is a decimal digit, a space or one of `extras`.
// Empty gives true. Only the first 255 characters are examined.
bool SomenteDigitos(const QString &texto, const QString &extras = QString());

// True if every character is an ASCII letter, a '.' or one of `extras`.
// Empty gives true. Only the first 255 characters are examined.
bool SomenteLetras(const QString &texto, const QString &extras = QString());

// True if the text is empty or holds only spaces. Only the first 255
// characters are examined.
bool Empty(const QString &texto);

// Every character that is not in `permitidos` becomes a space (same length).
QString LimpaString(const QString &texto, const QString &permitidos);

// ------------------------------------------------------- filling, cutting

// The trimmed text (characters up to and including the space removed at both
// ends), cut to `tamanho`, then filled with spaces to `tamanho`: `lado` 0
// keeps it at the left, 1 at the right, 2 centres it (while shorter: a space
// goes in front when the current length is odd, else at the end). Any other
// `lado` gives the trimmed, cut text.
QString Pad(const QString &texto, int tamanho, int lado);
QString PadL(const QString &texto, int tamanho); // Pad(..., 0)
QString PadR(const QString &texto, int tamanho); // Pad(..., 1)

// Short. n = 0 gives ""; shorter text: `preenchimento` appended up to n
// (the text stays at the left); otherwise the first n characters.
QString PadLeft(const QString &texto, int n, QChar preenchimento = QLatin1Char(' '));

// Short. n = 0 gives ""; shorter text: `preenchimento` put in front up to n
// (the text goes to the right); otherwise the last n characters.
QString PadRight(const QString &texto, int n, QChar preenchimento = QLatin1Char(' '));

// Short: `caractere` repeated `quantidade` times (0 to 255).
QString Copies(QChar caractere, int quantidade);
// Short: `quantidade` spaces (0 to 255).
QString Space(int quantidade);

// `texto` repeated until the result has at least n characters; an empty text
// or n <= 0 gives "".
QString Replicate(const QString &texto, int n);

// The first `quantidade` characters, where the count is a signed byte: it is
// taken modulo 256 as -128..127, and a negative count gives "" (so 200 gives
// "" and 300 gives the first 44 characters).
QString LeftStr(const QString &texto, int quantidade);

// The last `quantidade` characters of the first 255 characters of the text.
QString RightStr(const QString &texto, int quantidade);

// Short: the text reversed.
QString ReverseStr(const QString &texto);

// Scans positions 1 to the length the text had on entry, left to right; each
// occurrence of `busca` that starts at the scanned position (in the text as
// changed so far) is replaced by `troca`, and scanning resumes at the next
// position after the start of that replacement - so a replacement that itself
// holds `busca` past its first character is replaced again, the character
// after an empty replacement is passed over, and an occurrence pushed beyond
// the length on entry by longer replacements is left alone. An empty `busca`
// leaves the text unchanged.
QString BuscaTroca(const QString &texto, const QString &busca, const QString &troca);

// ---------------------------------------------------------------- formats

// "mm/yyyy" from "mmyyyy" or "yyyymm": if the first two characters occur in
// "01/02/03/04/05/06/07/08/09/10/11/12" they are the month, followed by "/"
// and the last four; otherwise the last two characters, "/", the first four.
QString FormataMesAno(const QString &mesAno);

// The four characters of a version code joined by "." ("3016" -> "3.0.1.6").
// Missing characters are left empty; characters after the fourth are ignored.
QString FormataVersao(const QString &codigo);

// ------------------------------------------------------------------ files

// Raised by the file routines that cannot return a neutral value. what() is
// a Portuguese message for the user (UTF-8).
class ErroArquivo : public std::runtime_error
{
public:
    ErroArquivo(const QString &mensagem, const QString &caminho);
    QString mensagem() const { return m_mensagem; }
    QString caminho() const { return m_caminho; }

private:
    QString m_mensagem;
    QString m_caminho;
};

// Size in bytes of the file, or -1 when there is no such file (a folder is
// not a file).
qint64 xFileSize(const QString &caminho);

// Last-write date and time of the file, in local time. Throws ErroArquivo
// ("Não foi possível ler a data do arquivo <caminho>") when it cannot be read.
QDateTime DataDoArquivo(const QString &caminho);

// `padrao` is a folder and a mask joined by "/" (DirZIB() + "/AE*.zib"); the
// mask uses '*' and '?' and is matched without regard to case. Appends to
// `lista`, in name order, one entry per matching file (folders are skipped):
// the pattern text itself, "/" and the file name - callers take the file name
// from the entry's last part (see NomeDaEntrada). A pattern without "/" looks
// in the current folder.
void ListarArquivos(const QString &padrao, QStringList &lista);

// The file name of a ListarArquivos entry (the text after its last "/").
QString NomeDaEntrada(const QString &entrada);

// A text made safe as (part of) a file name: control characters, path
// separators and the characters Windows refuses in names (\ / : * ? " < > |)
// become "_", and leading or trailing dots and blanks are dropped, so the
// name always stays in the folder it is put in.
QString RetornaNomeArquivoSeguro(const QString &nome);

} // namespace quorvel

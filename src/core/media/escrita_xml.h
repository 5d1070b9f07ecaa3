#pragma once

// Fast writing of the documents for the authority: ISO-8859-1 bytes appended
// to a QByteArray, with no DOM in between.
//
// Every value a user can type keeps the document well-formed and survives a
// parse exactly:
//   - "&", "<", ">" and both quotes are escaped in plain text;
//   - a CDATA section that would hold "]]>" is split around it;
//   - a character ISO-8859-1 cannot hold (the en dash "–", the euro sign "€",
//     any character above U+00FF, also the C1 range U+0080..U+009F) is written
//     as a numeric character reference "&#8211;". Inside CDATA a reference is
//     not read as one, so the section is closed around it:
//       <![CDATA[4 ]]>&#8211;<![CDATA[ Restituição]]>
//   - a carriage return is written as "&#13;" (a parser would otherwise turn
//     CR LF into LF).
// Characters that XML 1.0 cannot carry at all (C0 controls other than tab,
// line feed and carriage return, U+FFFE, U+FFFF, unpaired surrogates) are
// left out: no document may contain them, not even as references.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace quorvel {

class Decimal;

// Plain character data (element text).
void AcrescentaTextoXml(QByteArray &saida, QStringView texto);

// The value as one or more CDATA sections (with references between them
// where needed). An empty value gives "<![CDATA[]]>".
void AcrescentaCDataXml(QByteArray &saida, QStringView texto);

// The number with the picture "0.00##" and comma decimals: at least two and
// at most four decimals, rounded half away from zero at the fourth on the
// number's 15-significant-digit decimal form, no thousands separator, "-"
// only when the rounded value is not zero. The same text as
// FormatFloat("0.00##", valor), built without parsing the picture.
void AcrescentaNumeroXml(QByteArray &saida, double valor);
QString FormataNumeroXml(double valor);

// An exact decimal with the same picture (for totals summed exactly).
QString FormataDecimalXml(const Decimal &valor);

// Pointer forms, for writers that make room once for a whole element
// (ReservaBytesXml), write at a pointer and give back what they did not use
// (DevolveBytesXml with the end pointer). Each Escreve* writes at `p` at most
// the bytes its Maximo* names and returns the end.
constexpr qsizetype MaximoCDataXml(qsizetype unidadesUtf16) { return unidadesUtf16 * 24 + 12; }
constexpr qsizetype MaximoNumeroXml = 420;
char *EscreveCDataXml(char *p, QStringView texto);
char *EscreveNumeroXml(char *p, double valor);
char *ReservaBytesXml(QByteArray &saida, qsizetype n);
void DevolveBytesXml(QByteArray &saida, const char *fim);

// Appends bytes (no escaping): markup the writer builds itself.
void AcrescentaBytes(QByteArray &saida, const char *bytes, qsizetype n);
inline void AcrescentaBytes(QByteArray &saida, const QByteArray &bytes)
{
    AcrescentaBytes(saida, bytes.constData(), bytes.size());
}

// The DOM rewrite of a document, done in place on its bytes: every text
// between two pieces of markup that holds only blanks, tabs, carriage returns
// and line feeds is removed, as a DOM that does not keep whitespace does when
// it loads and saves the document. Tags, CDATA sections, comments and
// processing instructions are copied as they stand; so is the line break
// after an XML declaration at the start. `bytes` must begin and
// end outside any markup (a piece of a document that starts at a "<" of a
// tag and ends after a ">", or a whole document).
// [inicioLimpo, fimLimpo), when not empty, is a run of whole elements known
// to hold no whitespace-only text (it starts at a "<" and ends after a ">"):
// it is moved as it stands instead of being scanned again.
void RemoveEspacosEntreElementos(QByteArray &bytes, qsizetype inicioLimpo = 0, qsizetype fimLimpo = 0);

} // namespace quorvel

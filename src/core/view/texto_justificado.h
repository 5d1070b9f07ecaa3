#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// Paragraph justifier: lays out a free text in justified lines of `largura`
// characters (the justification of a cancellation request uses 100).
//
// `lista` is cleared and receives one empty line, then the lines of every
// paragraph in order:
//
// - Paragraphs end at each carriage return or line feed (so CR LF texts and
//   LF-only texts from Qt editors split alike). Blanks and control
//   characters (code <= 32) at both ends of a paragraph are dropped; an empty
//   paragraph adds nothing.
// - A line is the paragraph's first `largura` characters, trimmed. When it
//   fills more than 70 % of the width (and has at least 2 characters) it is
//   scanned backwards from its last character down to its second one, to end
//   it at a word boundary; the scan stops without a break as soon as the line
//   holds no space. At position p, with c the character there:
//     digit or ";"                      never a break point;
//     "." followed by an ASCII letter   not a break point ("art.Primeiro"):
//     (in the paragraph, so also when   the line is cut after that letter
//     the width falls right after it)   (never lengthened);
//     one of . , ! : ? ) or space, not
//     preceded by a digit               break: the line ends at p;
//     "-", ASCII letter, space, ( < { [  the line is cut to end at p;
//     anything else                     passed over.
//   So "1.000,00" and "art.Primeiro" are never split, and a line that would
//   end inside or right after a word not closed by punctuation gives that
//   word to the next line.
// - The line leaves the paragraph (blanks that then lead the paragraph are
//   dropped) and is justified: while it holds a single space (one with no
//   space on either side) and is shorter than the width, its rightmost single
//   space becomes two. Each gap widens by at most one space, right to left.
//
// Widths above 255 act as 255; widths below 1 act as 1 (a zero width would
// never consume the paragraph).
void GeraTextoJustificado(QStringList &lista, const QString &texto, int largura);

} // namespace quorvel

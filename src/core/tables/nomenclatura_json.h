#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace quorvel {

// Reader of the federal nomenclature in JSON form, as published by the
// single-window portal:
//
//   {"Data_Ultima_Atualizacao_NCM": "...", "Ato": "...",
//    "Nomenclaturas": [{"Codigo": "0101.21.00", "Descricao": "-- ...", ...}, ...]}
//
// The list of entries is the "Nomenclaturas" member (names compared without
// regard to case); a document that is itself an array, or whose list sits
// under another member name, is accepted too (the first member holding an
// array of objects). In each entry the code is the "Codigo" member and the
// description the "Descricao" member; array elements that are not objects
// are skipped. Line breaks between tokens are dropped before parsing (the
// portal's download is read with its lines joined).
//
// What a description keeps (LimpaMarcacaoDescricao): the portal writes
// descriptions as HTML fragments. The table keeps plain text:
//   - tags are removed and their content kept: "<i>Gallus</i>" -> "Gallus",
//     "Fe<sub>2</sub>O<sub>3</sub>" -> "Fe2O3", "cm<sup>3</sup>" -> "cm3";
//     line-breaking tags (br, p, div, li, tr, td) become a blank. Only text
//     shaped like a tag (a "<", an optional "/", a letter) is removed, so
//     "< 5" or "a<b" stay as written;
//   - entities are decoded after the tags are gone: &amp; &lt; &gt; &quot;
//     &apos; &nbsp; and numeric ones (&#38; &#x26;); an unknown entity stays
//     as written, and "&lt;i&gt;" becomes the literal text "<i>";
//   - the no-break space and the other Unicode blanks, tabs and line breaks
//     become plain blanks; control characters, soft hyphens and zero-width
//     spaces are dropped; runs of blanks collapse to one and the ends are
//     trimmed.
// Nothing else changes: accents, "*", the leading level dashes ("- ",
// "-- ") and the letter case stay; the federal update removes the dashes.

// One entry of the list, in file order.
struct EntradaNomenclatura
{
    QString codigo;     // as published, dots included ("0101.21.00")
    QString descricao;  // plain text (LimpaMarcacaoDescricao)
};

struct Nomenclatura
{
    QString dataAtualizacao;  // "Data_Ultima_Atualizacao_NCM", when present
    QString ato;              // "Ato", when present
    std::vector<EntradaNomenclatura> entradas;
};

// Files larger than this are refused without being read (the portal's file
// is about 3 MB).
constexpr qint64 TamanhoMaximoNomenclatura = 64 * 1024 * 1024;

struct ErroNomenclatura
{
    QString mensagem;     // Portuguese, ready to show
    qint64 posicao = 0;   // bytes read when the reading stopped
};

// Parses the document. On failure returns false and fills `erro` (when
// given); `saida` is then left empty. Never throws.
bool LeNomenclaturaJson(const QByteArray &dados, Nomenclatura &saida, ErroNomenclatura *erro = nullptr);

// Reads and parses a file (at most TamanhoMaximoNomenclatura bytes).
bool LeArquivoNomenclaturaJson(const QString &caminho, Nomenclatura &saida,
                               ErroNomenclatura *erro = nullptr);

// The description as the table keeps it (see above).
QString LimpaMarcacaoDescricao(const QString &html);

} // namespace quorvel

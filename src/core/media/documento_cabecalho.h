#pragma once

// The writer of a complete document with the declaration header: prolog,
// `cabecalho` (registration, reference period, empty protocol), the given
// `dados` content, then the seal (`verificador_integridade`, the SHA-1 of the
// file as written before it) and the media file in the ZIB folder.
//
// The document is written in ISO-8859-1; the `dados` text must already be
// escaped (EscapaTextoXml / SecaoCDATA), and every character it holds that
// ISO-8859-1 cannot hold is written as a character reference. The document
// is checked to be well-formed before it is sealed: a malformed content
// never yields a media file.

#include "base/interacao.h"
#include "base/pastas.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quorvel {

// The selected company's values the header uses.
struct EmpresaCabecalho
{
    QString CD_IE;            // 13 digits
    QString FL_FINALIDADE;    // purpose code
    QString DS_DATABASE;      // "dd/mm/yyyy" (purposes 1 to 3)
    QString DS_MES_APURACAO;  // "mmyyyy" (purposes 4 and 5)
};

// Reference period: for purposes 4 and 5 the first and last day of the month
// of DS_MES_APURACAO, otherwise DS_DATABASE twice; a date that does not read
// gives the first and last day of the month of `hoje`.
QPair<QString, QString> RetornaPeriodoReferencia(const EmpresaCabecalho &empresa, const QDate &hoje);

// The lines from the prolog to the end of `cabecalho` (without the seal).
QStringList RetornaLinhasCabecalho(const EmpresaCabecalho &empresa, const QDate &hoje);

// Writes, seals and packs the document `caminhoXml`; the media file is the
// ZIB folder + its name with ".zib". When `caminhoXml` already holds a
// transmitted document the user is asked "... Deseja prosseguir como
// substituição?" and No returns false with nothing written. With
// `mostraMensagem` the status shows "Concluído!" and the message "Arquivo XML
// gerado como ...". Throws ErroMidia (files) or ErroDocumentoXml (content not
// well-formed).
bool GravaDocumentoComCabecalho(const QString &caminhoXml, const QString &textoDados,
                                const EmpresaCabecalho &empresa, const Pastas &pastas, Interacao &interacao,
                                bool mostraMensagem, const QDate &hoje);

} // namespace quorvel

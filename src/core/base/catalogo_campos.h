#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "util/resultado.h"

namespace quorvel {

// The field catalogue: for each of the 38 stock item fields, the purpose
// codes that use it, its title and its hint (each common to all purposes or
// given per purpose code). It is kept as data here and written at every start
// as "XmlDicio.xml" in the application folder (user edits to that file are
// therefore lost on the next start).

struct EntradaCatalogo
{
    QString campo;         // nm_campo, e.g. "VR_BC_ST"
    QString visibilidade;  // ds_visibilidade, e.g. "/11/13/14/"
    QString titulo;        // ds_titulo (empty when given per code)
    QVector<QPair<QString, QString>> titulosPorCodigo; // ds_titulo_<code>, in file order
    QString hint;          // ds_hint (empty when given per code)
    QVector<QPair<QString, QString>> hintsPorCodigo;   // ds_hint_<code>, in file order

    // True when the purpose code (two characters) is in the visibility list.
    bool visivelEm(const QString &codigo) const;
    // The common title, or else the title of that code (empty when none).
    QString tituloPara(const QString &codigo) const;
    // The common hint, or else the hint of that code (empty when none).
    QString hintPara(const QString &codigo) const;
    // The purpose codes of the visibility list, in order.
    QStringList codigos() const;
};

inline const QString NomeArquivoCatalogo = QStringLiteral("XmlDicio.xml");

// The 38 entries in catalogue order.
const QVector<EntradaCatalogo> &EntradasCatalogoCampos();
// The entry of a field (case-insensitive), nullptr when the field has none.
const EntradaCatalogo *EntradaCatalogoCampo(const QString &campo);
// The fields visible for a purpose code, in catalogue order.
QStringList CamposVisiveisNoCatalogo(const QString &codigo);

// The catalogue document, line by line, each line ended by CR LF:
//   <?xml version="1.0" encoding="ISO-8859-1"?> / <dados> / "  <registros>",
//   per field "  <registro>", the four-space-indented elements nm_campo,
//   ds_visibilidade, the title element(s), the hint element(s), each with its
//   text in a CDATA section, "  </registro>"; then "</registros>", "</dados>".
// A character that ISO-8859-1 cannot hold (the en dash of two hints) is kept
// by closing the CDATA section around a character reference:
//   <![CDATA[Valor do ICMS ]]>&#8211;<![CDATA[ ST apurado]]>
// The bytes are ISO-8859-1.
QByteArray BytesCatalogoCampos();
// The same text as a QString (the bytes read as ISO-8859-1).
QString TextoCatalogoCampos();

// Writes the catalogue to `caminho` atomically (QSaveFile). On failure
// not ok, with a Portuguese message.
[[nodiscard]] ResultadoOperacao GravaCatalogoCampos(const QString &caminho);

// The catalogue parsed into a DOM (never fails for the built-in text; on a
// parse error the document is null and `erro` holds the parser's message).
struct ResultadoDocumentoCatalogo
{
    QDomDocument documento;
    QString erro; // empty when the document was parsed
};
ResultadoDocumentoCatalogo DocumentoCatalogoCampos();

// Reads the entries back from a catalogue DOM (dados/registros/registro);
// element texts join their CDATA sections and character references.
QVector<EntradaCatalogo> LeCatalogoCampos(const QDomDocument &documento);

} // namespace quorvel

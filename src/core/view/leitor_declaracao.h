#pragma once

// A strict reader for the declaration documents this program writes: an XML
// declaration naming ISO-8859-1, then one element tree of plain elements
// (no attributes, no namespaces) holding character data, references to the
// five predefined entities and to characters, and CDATA sections.
//
// It reads that layout much faster than a general XML reader, and gives the
// same tokens a general reader gives for it: element starts and ends, and
// text with line ends normalised (CR LF and a lone CR become LF), references
// resolved and bytes read as Windows-1252 (what the viewer reads documents
// declared ISO-8859-1 as).
//
// Anything else is not read: a document type declaration (and with it any
// entity), comments, processing instructions, attributes, other encodings,
// a byte order mark, characters XML does not allow, undefined references,
// and any document that is not well-formed. `aceito()` passes over the whole
// document first and says whether it keeps within the layout; the caller
// reads any other document with the general reader (which refuses what must
// be refused and words the message).

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

namespace quorvel {

class LeitorDeclaracao
{
public:
    enum class Token { Inicio, Fim, Texto, FimDocumento };

    // `documento` must stay alive and unchanged while the reader is used.
    explicit LeitorDeclaracao(const QByteArray &documento);

    // Reads the whole document once, keeping nothing: true when it is
    // well-formed and within the layout above. The reader is then back at the
    // start of the document.
    bool aceito();

    // The next token. After a failure (a document aceito() refuses) it gives
    // FimDocumento and falhou() is true.
    Token proximo();
    bool falhou() const { return m_falhou; }

    // The name of the element of an Inicio or Fim token (ASCII).
    std::string_view nome() const { return m_nome; }

    // The current Texto token: its bytes as they stand in the document, and
    // whether its text is those bytes read as Latin-1 (no reference, no
    // carriage return, no byte 0x80-0x9F).
    std::string_view bruto() const { return m_bruto; }
    bool simples() const { return m_simples; }
    // Appends the text of the current Texto token.
    void acrescentaTexto(QString &destino) const;
    QString texto() const
    {
        QString t;
        acrescentaTexto(t);
        return t;
    }

private:
    void reinicia();
    Token falha();
    bool leDeclaracao();
    // The name at `p`, leaving `p` past it and the blanks after it.
    std::string_view leNome(const char *&p) const;
    Token leInicio();
    Token leFim();
    Token leCData();
    Token leTexto();

    const char *m_inicio;
    const char *m_p;
    const char *m_fimDoc;
    std::vector<std::string_view> m_pilha;
    std::string_view m_nome;
    std::string_view m_bruto;
    bool m_simples = true;
    bool m_cdata = false;
    bool m_declaracaoLida = false;
    bool m_raizVista = false;
    bool m_fimPendente = false;
    bool m_falhou = false;
};

} // namespace quorvel

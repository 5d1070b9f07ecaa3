#pragma once

#include <QLineEdit>
#include <QVariant>
#include "base/tabela.h"

#include <QPointer>

namespace quorvel {



// A data-aware edit box: shows one field of a table's current record and
// writes what the user types into the table's edit buffer. The first
// keystroke puts the record in edit state (an empty table opens a new
// record); each keystroke only sets the buffer's cell, so typing stays
// immediate. Posting, cancelling and moving are the table's (navigator bar).
//
// Numeric fields accept digits, "," and "." only; a text that does not read
// as a number stays in the box and is reported when the record is posted
// (gravaPendente).
class CaixaCampo : public QLineEdit
{
    Q_OBJECT
public:
    CaixaCampo(Tabela &tabela, const QString &campo, QWidget *parent = nullptr);

    Tabela &tabela() const { return *m_tabela; }
    const QString &campo() const { return m_campo; }

    // Shows the current record's value (the edit buffer while editing). A
    // box the user is typing into keeps its text.
    void carrega();
    // Writes a text the buffer could not take yet; false when it still
    // cannot be read (the caller refuses the post).
    bool gravaPendente();
    bool pendente() const { return m_pendente; }

Q_SIGNALS:
    void entrou(quorvel::CaixaCampo *caixa);
    void saiu(quorvel::CaixaCampo *caixa);
    // After the user's text went into the buffer.
    void editado(quorvel::CaixaCampo *caixa);

protected:
    void focusInEvent(QFocusEvent *evento) override;
    void focusOutEvent(QFocusEvent *evento) override;

private:
    void aoEditar(const QString &texto);

    QPointer<Tabela> m_tabela;
    QString m_campo;
    int m_indice = -1;
    bool m_digitando = false;
    bool m_pendente = false;
    bool m_temDigitado = false;
    QVariant m_valorDigitado;
};

} // namespace quorvel

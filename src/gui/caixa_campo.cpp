/*
 * Implements an edit box bound to one field of a Tabela. aoEditar pushes each user edit into the
 * record's edit buffer and opens edit state on the first keystroke. carrega refreshes the text
 * from the table but skips the refresh when it would overwrite text the user typed that still
 * matches the buffer. gravaPendente retries a text the buffer refused. m_digitando stops a carrega
 * triggered while aoEditar is writing to the table from resetting the box.
 */
#include "caixa_campo.h"

#include "base/tabela.h"

#include <QRegularExpressionValidator>

namespace quorvel {

CaixaCampo::CaixaCampo(Tabela &tabela, const QString &campo, QWidget *parent)
    : QLineEdit(parent)
    , m_tabela(&tabela)
    , m_campo(campo)
    , m_indice(tabela.indiceCampo(campo))
{
    setObjectName(QStringLiteral("dbe") + campo);
    if (m_indice >= 0) {
        const Campo &c = tabela.campo(m_indice);
        if (c.tipo == TipoCampo::Texto)
            setMaxLength(c.tamanhoEfetivo());
        else if (tipoNumerico(c.tipo))
            setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), this));
        if (c.alinhamento == Alinhamento::Direita)
            setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    connect(this, &QLineEdit::textEdited, this, &CaixaCampo::aoEditar);
}

void CaixaCampo::carrega()
{
    if (m_digitando || !m_tabela || m_indice < 0)
        return;
    // While the record is edited, a box keeps the text the user typed as
    // long as the buffer still holds what that text gave.
    if (m_tabela->emEdicao() && m_temDigitado && m_tabela->valor(m_indice) == m_valorDigitado)
        return;
    m_temDigitado = false;
    m_pendente = false;
    // With no current record and no edit in progress, the box is emptied.
    const bool registro = m_tabela->emEdicao() || !m_tabela->vazia();
    setText(registro ? m_tabela->textoEdicao(m_indice) : QString());
    setReadOnly(m_tabela->campo(m_indice).somenteLeitura);
    setCursorPosition(0);
}

void CaixaCampo::aoEditar(const QString &texto)
{
    if (!m_tabela || m_indice < 0)
        return;
    m_digitando = true;
    if (!m_tabela->emEdicao())
        m_tabela->edita();
    if (m_tabela->emEdicao()) {
        // With an input mask the text holds no blank characters.
        m_pendente = !m_tabela->defineTexto(m_indice, texto);
        m_temDigitado = true;
        // Kept so carrega can tell whether the buffer still holds what this text produced.
        m_valorDigitado = m_tabela->valor(m_indice);
    }
    m_digitando = false;
    Q_EMIT editado(this);
}

bool CaixaCampo::gravaPendente()
{
    if (!m_pendente || !m_tabela || !m_tabela->emEdicao())
        return true;
    // Retries with the box's current text; a success also refreshes the value carrega compares
    // against.
    m_pendente = !m_tabela->defineTexto(m_indice, text());
    m_valorDigitado = m_tabela->valor(m_indice);
    return !m_pendente;
}

void CaixaCampo::focusInEvent(QFocusEvent *evento)
{
    QLineEdit::focusInEvent(evento);
    Q_EMIT entrou(this);
}

void CaixaCampo::focusOutEvent(QFocusEvent *evento)
{
    QLineEdit::focusOutEvent(evento);
    Q_EMIT saiu(this);
}

} // namespace quorvel

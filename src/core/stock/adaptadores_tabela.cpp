/*
 * Adapts in-memory Tabela objects to the interfaces the stock item rules read: a record accessor
 * over the current row, a source of field visibility and titles, and a FEM lookup. The first two
 * resolve field names to column indexes in their constructors, keyed by both the exact and the
 * upper-cased name, so lookups accept either spelling. The FEM lookup loads the rows into its list
 * once, when it is built.
 */
#include "stock/adaptadores_tabela.h"

namespace quorvel {

// ---------------------------------------------------------------------------
// RegistroItemTabela
// ---------------------------------------------------------------------------

RegistroItemTabela::RegistroItemTabela(Tabela &tabela) : m_t(tabela)
{
    // The index map must exist before any access by name.
    recarregaCampos();
}

void RegistroItemTabela::recarregaCampos()
{
    // Clearing first matters: emplace never overwrites an existing key, so stale indexes would
    // otherwise survive a reload.
    m_campos.clear();
    m_indices.clear();
    for (int i = 0; i < m_t.quantidadeCampos(); ++i) {
        const Campo &c = m_t.campo(i);
        InfoCampo info;
        info.nome = c.nome;
        switch (c.tipo) {
        case TipoCampo::Texto: info.tipo = TipoCampoItem::Texto; break;
        case TipoCampo::Inteiro: info.tipo = TipoCampoItem::Inteiro; break;
        case TipoCampo::Flutuante: info.tipo = TipoCampoItem::Flutuante; break;
        default: info.tipo = TipoCampoItem::Outro; break;
        }
        info.somenteLeitura = c.somenteLeitura;
        m_campos.append(info);
        // When names collide, the first field wins. For example, fields Qtd (0) and QTD (1) both
        // leave "QTD" mapped to 0.
        m_indices.emplace(c.nome, i);
        m_indices.emplace(c.nome.toUpper(), i);
    }
}

// Tries the exact name, then the upper-cased one, so "qtd" finds field Qtd through its "QTD"
// entry. Returns -1 when neither matches.
int RegistroItemTabela::indiceCampo(const QString &campo) const
{
    auto it = m_indices.find(campo);
    if (it == m_indices.end())
        it = m_indices.find(campo.toUpper());
    return it == m_indices.end() ? -1 : it->second;
}

// Throws instead of returning -1, so the by-name accessors never pass a negative index on.
int RegistroItemTabela::indice(const QString &campo) const
{
    const int i = indiceCampo(campo);
    if (i < 0)
        throw ErroCampoInexistente(campo);
    return i;
}

const InfoCampo *RegistroItemTabela::infoCampo(const QString &campo) const
{
    const int i = indiceCampo(campo);
    return i < 0 ? nullptr : &m_campos.at(i);
}

// Null is empty for any field, but an empty string counts only for text fields, so a numeric zero
// is not empty.
bool RegistroItemTabela::vazioEm(int i) const
{
    if (m_t.nulo(i))
        return true;
    return m_t.campo(i).tipo == TipoCampo::Texto && textoEm(i).isEmpty();
}

// Outside edit mode with a current row, reads the stored record directly and maps null to 0.0.
// While editing, or with no current row (-1), reads through the table instead, so the buffer's
// values are the ones returned.
double RegistroItemTabela::valorEm(int i) const
{
    if (!m_t.emEdicao() && m_t.linhaAtual() >= 0) {
        // The stored row, without going through a QVariant.
        const Registro r = m_t.registro(m_t.linhaAtual());
        return r.nulo(i) ? 0.0 : r.real(i);
    }
    return m_t.real(i);
}

Decimal RegistroItemTabela::decimalEm(int i) const
{
    return Decimal::deDouble(valorEm(i));
}

QString RegistroItemTabela::textoEm(int i) const
{
    if (!m_t.emEdicao() && m_t.linhaAtual() >= 0)
        return m_t.registro(m_t.linhaAtual()).texto(i);
    return m_t.texto(i);
}

void RegistroItemTabela::abreEdicao()
{
    if (!m_t.emEdicao())
        m_t.edita();
}

// Non-text fields receive the text through defineTexto. When that reports failure, the field is
// set null rather than keeping its previous value.
void RegistroItemTabela::gravaTextoEm(int i, const QString &texto)
{
    abreEdicao();
    if (m_t.campo(i).tipo == TipoCampo::Texto)
        m_t.defineTexto(i, texto);
    else if (!m_t.defineTexto(i, texto))
        m_t.defineNulo(i);
}

void RegistroItemTabela::gravaValorEm(int i, double valor)
{
    abreEdicao();
    m_t.defineReal(i, valor);
}

bool RegistroItemTabela::vazio(const QString &campo) const
{
    return vazioEm(indice(campo));
}

double RegistroItemTabela::valor(const QString &campo) const
{
    return valorEm(indice(campo));
}

QString RegistroItemTabela::texto(const QString &campo) const
{
    return textoEm(indice(campo));
}

void RegistroItemTabela::gravaTexto(const QString &campo, const QString &texto)
{
    gravaTextoEm(indice(campo), texto);
}

void RegistroItemTabela::gravaValor(const QString &campo, double valor)
{
    gravaValorEm(indice(campo), valor);
}

// linhaAtual is 0-based with -1 for no row, so this gives 0 when there is no current row.
int RegistroItemTabela::posicao() const
{
    return m_t.linhaAtual() + 1;
}

// ---------------------------------------------------------------------------
// CamposDaFinalidadeTabela
// ---------------------------------------------------------------------------

CamposDaFinalidadeTabela::CamposDaFinalidadeTabela(const Tabela &tabela, bool tituloDescritivo)
    : m_t(tabela), m_descritivo(tituloDescritivo)
{
    // Same dual-key index as RegistroItemTabela: the first field wins on a name clash.
    for (int i = 0; i < m_t.quantidadeCampos(); ++i) {
        m_indices.emplace(m_t.campo(i).nome, i);
        m_indices.emplace(m_t.campo(i).nome.toUpper(), i);
    }
}

int CamposDaFinalidadeTabela::indice(const QString &campo) const
{
    auto it = m_indices.find(campo);
    if (it == m_indices.end())
        it = m_indices.find(campo.toUpper());
    return it == m_indices.end() ? -1 : it->second;
}

bool CamposDaFinalidadeTabela::visivel(const QString &campo) const
{
    const int i = indice(campo);
    return i >= 0 && m_t.campo(i).visivel;
}

// Unknown names come back unchanged, so a message can still name the field.
QString CamposDaFinalidadeTabela::titulo(const QString &campo) const
{
    const int i = indice(campo);
    if (i < 0)
        return campo;
    const Campo &c = m_t.campo(i);
    return m_descritivo ? c.rotuloOuNome() : c.nome;
}

// ---------------------------------------------------------------------------
// ConsultaFemTabela
// ---------------------------------------------------------------------------

ConsultaFemTabela::ConsultaFemTabela(const Tabela &fem)
{
    const int iCodigo = fem.indiceCampo(QStringLiteral("CD_NCM"));
    const int iAplicar = fem.indiceCampo(QStringLiteral("FL_APLICAR"));
    const int iMargem = fem.indiceCampo(QStringLiteral("PC_MVA"));
    // If any of the three columns is missing, the list stays empty.
    if (iCodigo < 0 || iAplicar < 0 || iMargem < 0)
        return;
    // In view order, as the table's own search goes; the list keeps the
    // first row of each code.
    for (int linha = 0; linha < fem.quantidade(); ++linha) {
        const Registro r = fem.registro(linha);
        m_lista.adiciona({r.texto(iCodigo), r.texto(iAplicar), r.real(iMargem)});
    }
}

} // namespace quorvel

#pragma once

// The stock table (an in-memory Tabela) as the item rules see it.
//
#include "base/tabela.h"
#include "stock/fontes_regras_item.h"
#include "stock/registro_item.h"
#include "stock/regras_item.h"

#include <QString>
#include <QVector>

#include <unordered_map>

namespace quorvel {

// The current record of a table with the stock item fields (the stock table,
// the viewer's copy, the totals table). Field kinds come from the table:
// texts, integers and floating-point numbers as such, anything else as
// "other". Writing opens the edit buffer of the current row when it is not
// open yet (the caller posts or cancels). The position is the 1-based row of
// the view.
class RegistroItemTabela : public RegistroItem
{
public:
    explicit RegistroItemTabela(Tabela &tabela);

    const QVector<InfoCampo> &campos() const override { return m_campos; }
    const InfoCampo *infoCampo(const QString &campo) const override;
    bool vazio(const QString &campo) const override;
    double valor(const QString &campo) const override;
    QString texto(const QString &campo) const override;
    void gravaTexto(const QString &campo, const QString &texto) override;
    void gravaValor(const QString &campo, double valor) override;
    int posicao() const override;

    int indiceCampo(const QString &campo) const override;
    bool vazioEm(int indice) const override;
    double valorEm(int indice) const override;
    Decimal decimalEm(int indice) const override;
    QString textoEm(int indice) const override;
    void gravaTextoEm(int indice, const QString &texto) override;
    void gravaValorEm(int indice, double valor) override;

    // Builds the field list again (after fields were added or changed).
    void recarregaCampos();

private:
    int indice(const QString &campo) const; // throws ErroCampoInexistente
    void abreEdicao();

    Tabela &m_t;
    QVector<InfoCampo> m_campos;
    std::unordered_map<QString, int, HashNome> m_indices; // exact and upper-cased names
};

// The visible set and titles of a table's fields: visible is the field's
// visible flag; the title is the field's display label in descriptive mode,
// or its name in structural mode (so messages follow what the grid shows).
class CamposDaFinalidadeTabela : public CamposDaFinalidade
{
public:
    // The field names are resolved here; the visible flags and titles are
    // read from the table at each call.
    CamposDaFinalidadeTabela(const Tabela &tabela, bool tituloDescritivo);
    bool visivel(const QString &campo) const override;
    QString titulo(const QString &campo) const override;

private:
    int indice(const QString &campo) const;

    const Tabela &m_t;
    bool m_descritivo;
    std::unordered_map<QString, int, HashNome> m_indices; // exact and upper-cased names
};

// The FEM table as the item rules consult it. The rows are indexed when the
// lookup is built (answers equal RetornaParametrosFEM of tables/tabela_fem.h
// for the table at that moment); build it again after the table changes.
class ConsultaFemTabela : public ConsultaFem
{
public:
    explicit ConsultaFemTabela(const Tabela &cdsTabelaFEM);
    MargemFem RetornaParametrosFEM(const QString &codigoNcm) const override
    {
        return m_lista.RetornaParametrosFEM(codigoNcm);
    }

private:
    ConsultaFemLista m_lista;
};

// The NCM table as the item rules see it: ConsultaNcmTabela in
// stock/consulta_ncm_tabela.h.

} // namespace quorvel

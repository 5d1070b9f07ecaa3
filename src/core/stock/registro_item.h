#pragma once

#include "util/decimal.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace quorvel {

// The kinds of field the item rules tell apart.
enum class TipoCampoItem { Texto, Memo, Inteiro, Flutuante, Outro };

struct InfoCampo
{
    QString nome;
    TipoCampoItem tipo = TipoCampoItem::Texto;
    bool somenteLeitura = false;

    bool numerico() const { return tipo == TipoCampoItem::Inteiro || tipo == TipoCampoItem::Flutuante; }
};

// A cheap hash for field names and codes (FNV-1a over the UTF-16 units), for
// the lookups done many times per item.
struct HashNome
{
    size_t operator()(const QString &nome) const noexcept
    {
        quint64 h = 14695981039346656037ull;
        for (QChar c : nome) {
            h ^= c.unicode();
            h *= 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

// Raised by a record when a rule names a field the record does not have.
class ErroCampoInexistente : public std::runtime_error
{
public:
    explicit ErroCampoInexistente(const QString &campo);
};

// The current record of a table with the stock item fields (or of the totals
// table), as the item rules and the totalling see it. The stock table adapts
// its current row to this; RegistroItemMapa is a stand-alone record.
//
// Reading or writing a field the record lacks throws ErroCampoInexistente.
// Writing puts the record into edit state; the caller posts or cancels.
class RegistroItem
{
public:
    virtual ~RegistroItem();

    // The fields in table order.
    virtual const QVector<InfoCampo> &campos() const = 0;
    // The description of one field, or null when the record has no such field.
    virtual const InfoCampo *infoCampo(const QString &campo) const = 0;
    bool possuiCampo(const QString &campo) const { return infoCampo(campo) != nullptr; }

    // True when the field holds no value (null number, empty text).
    virtual bool vazio(const QString &campo) const = 0;
    // A numeric field as a double; an empty field reads as 0.
    virtual double valor(const QString &campo) const = 0;
    // A numeric field as an exact decimal. By default the shortest decimal of
    // valor(); a record that keeps the typed text may answer with that.
    virtual Decimal decimal(const QString &campo) const;
    // A text field as stored.
    virtual QString texto(const QString &campo) const = 0;

    virtual void gravaTexto(const QString &campo, const QString &texto) = 0;
    virtual void gravaValor(const QString &campo, double valor) = 0;
    // By default writes the nearest double.
    virtual void gravaDecimal(const QString &campo, const Decimal &valor);

    // 1-based position of the record in its table (0 when not known).
    virtual int posicao() const = 0;

    // Access by the position of the field in campos(), for code that looks
    // the names up once (indiceCampo) and then reads many items. Each does
    // what the call by name does; by default it is that call.
    virtual int indiceCampo(const QString &campo) const; // -1 when the record has no such field
    virtual bool vazioEm(int indice) const { return vazio(campos().at(indice).nome); }
    virtual double valorEm(int indice) const { return valor(campos().at(indice).nome); }
    virtual Decimal decimalEm(int indice) const { return decimal(campos().at(indice).nome); }
    virtual QString textoEm(int indice) const { return texto(campos().at(indice).nome); }
    virtual void gravaTextoEm(int indice, const QString &texto) { gravaTexto(campos().at(indice).nome, texto); }
    virtual void gravaValorEm(int indice, double valor) { gravaValor(campos().at(indice).nome, valor); }
};

// A record held in memory: values by field, over a shared field layout.
class RegistroItemMapa : public RegistroItem
{
public:
    explicit RegistroItemMapa(const QVector<InfoCampo> &campos = camposItemEstoque(), int posicao = 0);

    // The fields of a stock item, in table order: NR_REGISTRO (integer,
    // read-only), the text fields CD_SPED, CD_NCM, CD_EAN13, DS_PRODMERC,
    // TP_UNIDADE, TP_VALOR, then the quantities, values, percentages and
    // rates, all floating point. The totals record has the same fields.
    static const QVector<InfoCampo> &camposItemEstoque();

    const QVector<InfoCampo> &campos() const override;
    const InfoCampo *infoCampo(const QString &campo) const override;
    bool vazio(const QString &campo) const override;
    double valor(const QString &campo) const override;
    QString texto(const QString &campo) const override;
    void gravaTexto(const QString &campo, const QString &texto) override;
    void gravaValor(const QString &campo, double valor) override;
    int posicao() const override { return m_posicao; }

    void definePosicao(int posicao) { m_posicao = posicao; }
    // Empties a field (null).
    void limpa(const QString &campo);
    // Reads a value with comma decimals ("10,999"); an empty text empties the
    // field, an unreadable one throws std::invalid_argument. For building
    // records in tests and tools.
    void defineNumero(const QString &campo, const QString &textoComVirgula);

    // True after any write through gravaTexto/gravaValor (the edit state).
    bool emEdicao() const { return m_emEdicao; }
    void post() { m_emEdicao = false; }

private:
    struct Layout;
    struct Valor
    {
        bool nulo = true;
        double numero = 0.0;
        QString texto;
    };
    int indice(const QString &campo) const;

    std::shared_ptr<const Layout> m_layout;
    QVector<Valor> m_valores;
    int m_posicao = 0;
    bool m_emEdicao = false;
};

} // namespace quorvel

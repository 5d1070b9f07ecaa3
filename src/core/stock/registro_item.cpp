/*
 * Gives stock-item records named fields. RegistroItem builds shared operations on its virtual
 * accessors, such as decimal values passed through double and field positions. RegistroItemMapa
 * stores one Valor per field, in the order of a Layout that maps names to positions. The default
 * item-stock field list is built once, and records created from that exact vector share a single
 * Layout, while any other vector gets its own. Every access by name goes through indice(), which
 * throws ErroCampoInexistente for an unknown name.
 */
#include "stock/registro_item.h"

namespace quorvel {

ErroCampoInexistente::ErroCampoInexistente(const QString &campo)
    : std::runtime_error("Campo inexistente: " + campo.toStdString())
{
}

RegistroItem::~RegistroItem() = default;

Decimal RegistroItem::decimal(const QString &campo) const
{
    // Converts through double in both directions, so precision is that of a double.
    return Decimal::deDouble(valor(campo));
}

void RegistroItem::gravaDecimal(const QString &campo, const Decimal &valor)
{
    gravaValor(campo, valor.paraDouble());
}

int RegistroItem::indiceCampo(const QString &campo) const
{
    const InfoCampo *info = infoCampo(campo);
    if (!info)
        return -1;
    const QVector<InfoCampo> &lista = campos();
    // When infoCampo returns a pointer into the vector that campos() returns, the position is the
    // pointer difference. Otherwise the field is matched by name, and -1 means no match.
    if (info >= lista.constData() && info < lista.constData() + lista.size())
        return int(info - lista.constData());
    for (int i = 0; i < lista.size(); ++i)
        if (lista.at(i).nome == info->nome)
            return i;
    return -1;
}

struct RegistroItemMapa::Layout
{
    QVector<InfoCampo> campos;
    std::unordered_map<QString, int, HashNome> indices;

    explicit Layout(const QVector<InfoCampo> &c) : campos(c)
    {
        indices.reserve(static_cast<size_t>(c.size()));
        // For a repeated name, emplace leaves the first position in place.
        for (int i = 0; i < c.size(); ++i)
            indices.emplace(c.at(i).nome, i);
    }
};

const QVector<InfoCampo> &RegistroItemMapa::camposItemEstoque()
{
    // Built once on first use: NR_REGISTRO as an integer, then six text fields and 31 floating
    // fields, 38 in all.
    static const QVector<InfoCampo> campos = [] {
        QVector<InfoCampo> c;
        c.append({QStringLiteral("NR_REGISTRO"), TipoCampoItem::Inteiro, true});
        for (const char *nome : {"CD_SPED", "CD_NCM", "CD_EAN13", "DS_PRODMERC", "TP_UNIDADE", "TP_VALOR"})
            c.append({QString::fromLatin1(nome), TipoCampoItem::Texto, false});
        for (const char *nome :
             {"QT_PRODMERC",       "QT_PROD_ST_COMP",  "QT_PROD_ST_REST",         "QT_PROD_FGP",
              "VR_UNITARIO",       "VR_UNITARIO_PMPF", "VR_BC_ST",                "VR_BC_ICMS_OP",
              "VR_BC_ICMS",        "VR_BC_FEM",        "PC_REDUCAO_BC",           "PC_MVA",
              "PC_PROP",           "PC_AUMENTO_CARGA_TRIB", "ALQ_ICMS_ST",        "ALQ_FEM",
              "ALQ_MEDIA_PONDERADA", "ALQ_MEDIA_ICMS_OP", "VR_ICMS_ST",           "VR_ICMS_OP",
              "VR_FEM",            "VR_ICMS_TOTAL_RESTITUIR", "VR_ICMS_INTEGRAL", "VR_ICMS_ESTORNAR",
              "VR_ICMS_ST_COMP",   "VR_FEM_ST_COMP",   "VR_ICMS_ST_REST",         "VR_FEM_ST_REST",
              "VR_ICMS_FGP_OPC",   "VR_ICMS_FGP_STR",  "VR_FEM_FGP_REST"})
            c.append({QString::fromLatin1(nome), TipoCampoItem::Flutuante, false});
        return c;
    }();
    return campos;
}

RegistroItemMapa::RegistroItemMapa(const QVector<InfoCampo> &campos, int posicao) : m_posicao(posicao)
{
    static const std::shared_ptr<const Layout> padrao = std::make_shared<Layout>(camposItemEstoque());
    // The check compares addresses, not contents. Only the very vector returned by
    // camposItemEstoque shares the static layout; an equal copy gets a Layout of its own.
    if (&campos == &camposItemEstoque())
        m_layout = padrao;
    else
        m_layout = std::make_shared<Layout>(campos);
    // Every value starts as a default Valor.
    m_valores.resize(m_layout->campos.size());
}

const QVector<InfoCampo> &RegistroItemMapa::campos() const
{
    return m_layout->campos;
}

const InfoCampo *RegistroItemMapa::infoCampo(const QString &campo) const
{
    const auto it = m_layout->indices.find(campo);
    return it == m_layout->indices.end() ? nullptr : &m_layout->campos.at(it->second);
}

int RegistroItemMapa::indice(const QString &campo) const
{
    const auto it = m_layout->indices.find(campo);
    if (it == m_layout->indices.end())
        throw ErroCampoInexistente(campo);
    return it->second;
}

bool RegistroItemMapa::vazio(const QString &campo) const
{
    const int i = indice(campo);
    const Valor &v = m_valores.at(i);
    // A numeric field is empty only when null; a text field is also empty when its text is.
    return v.nulo || (!m_layout->campos.at(i).numerico() && v.texto.isEmpty());
}

double RegistroItemMapa::valor(const QString &campo) const
{
    const int i = indice(campo);
    const Valor &v = m_valores.at(i);
    // A null value reads as 0, and text fields are converted by RetornaConverteValorValido.
    if (v.nulo)
        return 0.0;
    if (m_layout->campos.at(i).numerico())
        return v.numero;
    return RetornaConverteValorValido(v.texto);
}

QString RegistroItemMapa::texto(const QString &campo) const
{
    const int i = indice(campo);
    const Valor &v = m_valores.at(i);
    if (v.nulo)
        return QString();
    // Numeric values are formatted through Decimal's textoGeral.
    if (m_layout->campos.at(i).numerico())
        return Decimal::deDouble(v.numero).textoGeral();
    return v.texto;
}

void RegistroItemMapa::gravaTexto(const QString &campo, const QString &texto)
{
    const int i = indice(campo);
    Valor &v = m_valores[i];
    if (m_layout->campos.at(i).numerico()) {
        // Parsed with a comma as the decimal separator. Unreadable text makes the field null with
        // 0 instead of failing.
        const std::optional<Decimal> d = Decimal::deTexto(QStringView(texto), QLatin1Char(','));
        v.nulo = !d;
        v.numero = d ? d->paraDouble() : 0.0;
    } else {
        // Empty text counts as null.
        v.nulo = texto.isEmpty();
        v.texto = texto;
    }
    m_emEdicao = true;
}

void RegistroItemMapa::gravaValor(const QString &campo, double valor)
{
    const int i = indice(campo);
    Valor &v = m_valores[i];
    v.nulo = false;
    if (m_layout->campos.at(i).numerico()) {
        // Integer fields are rounded, so 2.5 is stored as 3. Text fields store the number
        // formatted by Decimal.
        v.numero = m_layout->campos.at(i).tipo == TipoCampoItem::Inteiro ? static_cast<double>(qRound64(valor))
                                                                     : valor;
    } else {
        v.texto = Decimal::deDouble(valor).textoGeral();
    }
    m_emEdicao = true;
}

void RegistroItemMapa::limpa(const QString &campo)
{
    Valor &v = m_valores[indice(campo)];
    // Resets to a default Valor without setting m_emEdicao; defineNumero leaves it unchanged as
    // well.
    v = Valor();
}

void RegistroItemMapa::defineNumero(const QString &campo, const QString &textoComVirgula)
{
    const int i = indice(campo);
    Valor &v = m_valores[i];
    // Empty text clears the field. Unlike gravaTexto, unreadable text throws std::invalid_argument
    // instead of making the field null.
    if (textoComVirgula.isEmpty()) {
        v = Valor();
        return;
    }
    const std::optional<Decimal> d = Decimal::deTexto(QStringView(textoComVirgula), QLatin1Char(','));
    if (!d)
        throw std::invalid_argument("Número ilegível: " + textoComVirgula.toStdString());
    v.nulo = false;
    v.numero = d->paraDouble();
}

} // namespace quorvel

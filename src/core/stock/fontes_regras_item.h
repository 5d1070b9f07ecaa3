#pragma once

#include "stock/registro_item.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <unordered_map>
#include <unordered_set>

namespace quorvel {

// What the item rules need to know of the fields of the selected purpose:
// which are visible and the title each carries now (the descriptive title, or
// the field name when the grid shows structural titles).
class CamposDaFinalidade
{
public:
    virtual ~CamposDaFinalidade();
    virtual bool visivel(const QString &campo) const = 0;
    virtual QString titulo(const QString &campo) const = 0;
};

// A fixed visible set and titles; a field without a title is titled by its name.
class CamposDaFinalidadeMapa : public CamposDaFinalidade
{
public:
    CamposDaFinalidadeMapa() = default;
    explicit CamposDaFinalidadeMapa(const QSet<QString> &visiveis, const QHash<QString, QString> &titulos = {});
    bool visivel(const QString &campo) const override { return m_visiveis.count(campo) != 0; }
    QString titulo(const QString &campo) const override;

    void defineVisivel(const QString &campo, bool visivel);
    void defineTitulo(const QString &campo, const QString &titulo) { m_titulos[campo] = titulo; }

private:
    std::unordered_set<QString, HashNome> m_visiveis;
    std::unordered_map<QString, QString, HashNome> m_titulos;
};

// The NCM table as the item rules use it.
class ConsultaNcm
{
public:
    virtual ~ConsultaNcm();
    // The table has no rows.
    virtual bool vazia() const = 0;
    // Exact, case-insensitive lookup of a code (already trimmed by the
    // caller). On success `descricao` (when given) receives DS_NCM as stored.
    virtual bool localiza(const QString &codigo, QString *descricao) const = 0;
};

class ConsultaNcmMapa : public ConsultaNcm
{
public:
    void adiciona(const QString &codigo, const QString &descricao);
    bool vazia() const override { return m_descricoes.empty(); }
    bool localiza(const QString &codigo, QString *descricao) const override;

private:
    std::unordered_map<QString, QString, HashNome> m_descricoes; // by upper-cased code
};

// The answer of the FEM margin lookup for an NCM code.
struct MargemFem
{
    bool existe = false;
    double MVA = 0.0;
};

// The FEM table as the item rules use it: `RetornaParametrosFEM` of the FEM
// table answers it.
class ConsultaFem
{
public:
    virtual ~ConsultaFem();
    virtual MargemFem RetornaParametrosFEM(const QString &codigoNcm) const = 0;
};

// FEM rows in memory, searched as the FEM table searches them: the first 8,
// then 5, 4 and 2 characters of the code (trimmed); for each prefix the first
// row whose code equals it (case-insensitive) answers when its FL_APLICAR is
// "Sim"; a row found without "Sim" lets the search go on.
class ConsultaFemLista : public ConsultaFem
{
public:
    struct Linha
    {
        QString CD_NCM;
        QString FL_APLICAR;
        double PC_MVA = 0.0;
    };
    void adiciona(const Linha &linha);
    MargemFem RetornaParametrosFEM(const QString &codigoNcm) const override;

private:
    QVector<Linha> m_linhas;
    std::unordered_map<QString, int, HashNome> m_primeira; // first row of each upper-cased code
};

// The one-line hint strip above the help memo, and the "Indicador do Tipo:"
// choice of the direct-entry screen.
class PainelDica
{
public:
    virtual ~PainelDica();
    virtual void exibeDica(const QString &texto) = 0;
    // Clears the "Indicador do Tipo:" choice on screen.
    virtual void limpaIndicadorTipo() {}
};

class PainelDicaMemoria : public PainelDica
{
public:
    void exibeDica(const QString &texto) override { dica = texto; }
    void limpaIndicadorTipo() override { ++indicadorLimpo; }

    QString dica;
    int indicadorLimpo = 0;
};

} // namespace quorvel

/*
 * Out-of-line destructors for the rule interfaces, plus in-memory versions of them: a field map of
 * visible names and titles, an NCM description map keyed by upper-cased code, and a FEM row list
 * searched by code prefixes.
 */
#include "stock/fontes_regras_item.h"

namespace quorvel {

CamposDaFinalidade::~CamposDaFinalidade() = default;
ConsultaNcm::~ConsultaNcm() = default;
ConsultaFem::~ConsultaFem() = default;
PainelDica::~PainelDica() = default;

CamposDaFinalidadeMapa::CamposDaFinalidadeMapa(const QSet<QString> &visiveis, const QHash<QString, QString> &titulos)
    : m_visiveis(visiveis.begin(), visiveis.end())
{
    for (auto it = titulos.begin(); it != titulos.end(); ++it)
        m_titulos[it.key()] = it.value();
}

QString CamposDaFinalidadeMapa::titulo(const QString &campo) const
{
    const auto it = m_titulos.find(campo);
    return it == m_titulos.end() ? campo : it->second;
}

void CamposDaFinalidadeMapa::defineVisivel(const QString &campo, bool visivel)
{
    if (visivel)
        m_visiveis.insert(campo);
    else
        m_visiveis.erase(campo);
}

void ConsultaNcmMapa::adiciona(const QString &codigo, const QString &descricao)
{
    // Both storing and lookup upper-case the code, so "ab12" and "AB12" are one entry; a repeated
    // code replaces the earlier description.
    m_descricoes[codigo.toUpper()] = descricao;
}

bool ConsultaNcmMapa::localiza(const QString &codigo, QString *descricao) const
{
    const auto it = m_descricoes.find(codigo.toUpper());
    if (it == m_descricoes.end())
        return false;
    if (descricao)
        *descricao = it->second;
    return true;
}

void ConsultaFemLista::adiciona(const Linha &linha)
{
    // The size before the append is the index the new row takes.
    m_primeira.emplace(linha.CD_NCM.toUpper(), m_linhas.size()); // keeps the first row of a code
    m_linhas.append(linha);
}

MargemFem ConsultaFemLista::RetornaParametrosFEM(const QString &codigoNcm) const
{
    MargemFem r;
    // For "12345678" the prefixes tried are "12345678", "12345", "1234" and "12"; a shorter code
    // repeats prefixes.
    for (int tamanho : {8, 5, 4, 2}) {
        const QString prefixo = codigoNcm.left(tamanho).trimmed().toUpper();
        const auto it = m_primeira.find(prefixo);
        if (it == m_primeira.end())
            continue;
        const Linha &linha = m_linhas.at(it->second);
        if (linha.FL_APLICAR == QLatin1String("Sim")) {
            r.existe = true;
            r.MVA = linha.PC_MVA;
            return r;
        }
    }
    return r;
}

} // namespace quorvel

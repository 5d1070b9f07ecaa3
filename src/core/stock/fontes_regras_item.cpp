#include "stock/fontes_regras_item.h"

namespace quorvel {

CamposDaFinalidade::~CamposDaFinalidade() = default;
ConsultaNcm::~ConsultaNcm() = default;
ConsultaFem::~ConsultaFem() = default;
PainelDica::~PainelDica() = default;

void CamposDaFinalidadeMapa::defineVisivel(const QString &campo, bool visivel)
{
    if (visivel)
        m_visiveis.insert(campo);
    else
        m_visiveis.remove(campo);
}

void ConsultaNcmMapa::adiciona(const QString &codigo, const QString &descricao)
{
    m_descricoes.insert(codigo.toUpper(), descricao);
}

bool ConsultaNcmMapa::localiza(const QString &codigo, QString *descricao) const
{
    const auto it = m_descricoes.constFind(codigo.toUpper());
    if (it == m_descricoes.constEnd())
        return false;
    if (descricao)
        *descricao = *it;
    return true;
}

void ConsultaFemLista::adiciona(const Linha &linha)
{
    const QString chave = linha.CD_NCM.toUpper();
    if (!m_primeira.contains(chave))
        m_primeira.insert(chave, m_linhas.size());
    m_linhas.append(linha);
}

MargemFem ConsultaFemLista::RetornaParametrosFEM(const QString &codigoNcm) const
{
    MargemFem r;
    for (int tamanho : {8, 5, 4, 2}) {
        const QString prefixo = codigoNcm.left(tamanho).trimmed().toUpper();
        const auto it = m_primeira.constFind(prefixo);
        if (it == m_primeira.constEnd())
            continue;
        const Linha &linha = m_linhas.at(*it);
        if (linha.FL_APLICAR == QLatin1String("Sim")) {
            r.existe = true;
            r.MVA = linha.PC_MVA;
            return r;
        }
    }
    return r;
}

} // namespace quorvel

#include "tables/busca_ncm.h"

#include "app/interacao.h"

#include <QFileInfo>
#include <QStringMatcher>

namespace quorvel {

namespace {

const QString kSomenteDigitos = QStringLiteral(
    "Informe apenas dígitos para pesquisar na coluna de Código NCM ou clique em outra coluna para mudar o foco "
    "da pesquisa!");
const QString kSomenteLetras = QStringLiteral(
    "Informe apenas caracteres alfabéticos para pesquisar na coluna de Descrição NCM ou clique em outra coluna "
    "para mudar o foco da pesquisa!");

QString dobra(const QString &s)
{
    return s.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// A LIKE pattern: "%" any run, "_" any one character.
class PadraoLike
{
public:
    explicit PadraoLike(const QString &padrao)
    {
        m_partes = padrao.split(QLatin1Char('%'));
        m_ancoradoInicio = !padrao.startsWith(QLatin1Char('%'));
        m_ancoradoFim = !padrao.endsWith(QLatin1Char('%'));
        m_umCaractere = padrao.contains(QLatin1Char('_'));
    }

    bool casa(QStringView s) const
    {
        const int n = static_cast<int>(m_partes.size());
        if (n == 1)
            return s.size() == m_partes[0].size() && casaEm(s, 0, m_partes[0]);
        qsizetype pos = 0;
        int primeira = 0;
        int ultima = n - 1;
        qsizetype limite = s.size();
        if (m_ancoradoInicio) {
            if (!casaEm(s, 0, m_partes[0]))
                return false;
            pos = m_partes[0].size();
            primeira = 1;
        }
        if (m_ancoradoFim) {
            const QString &fim = m_partes[ultima];
            if (s.size() - fim.size() < pos || !casaEm(s, s.size() - fim.size(), fim))
                return false;
            limite = s.size() - fim.size();
            --ultima;
        }
        for (int i = primeira; i <= ultima; ++i) {
            const QString &parte = m_partes[i];
            if (parte.isEmpty())
                continue;
            const qsizetype p = acha(s, parte, pos, limite);
            if (p < 0)
                return false;
            pos = p + parte.size();
        }
        return true;
    }

private:
    bool casaEm(QStringView s, qsizetype em, const QString &parte) const
    {
        if (em < 0 || em + parte.size() > s.size())
            return false;
        if (!m_umCaractere)
            return s.mid(em, parte.size()) == parte;
        for (qsizetype i = 0; i < parte.size(); ++i)
            if (parte.at(i) != QLatin1Char('_') && parte.at(i) != s.at(em + i))
                return false;
        return true;
    }

    qsizetype acha(QStringView s, const QString &parte, qsizetype de, qsizetype limite) const
    {
        if (!m_umCaractere) {
            const qsizetype p = s.indexOf(parte, de);
            return (p >= 0 && p + parte.size() <= limite) ? p : -1;
        }
        for (qsizetype p = de; p + parte.size() <= limite; ++p)
            if (casaEm(s, p, parte))
                return p;
        return -1;
    }

    QStringList m_partes;
    bool m_ancoradoInicio = true;
    bool m_ancoradoFim = true;
    bool m_umCaractere = false;
};

bool temCuringa(const QString &s)
{
    return s.contains(QLatin1Char('%')) || s.contains(QLatin1Char('_'));
}

} // namespace

QString RetornaLimpaDescricaoNCM(const QString &descricao)
{
    QString r;
    r.reserve(descricao.size());
    for (const QChar c : descricao) {
        const ushort u = c.unicode();
        if (u == '\t' || u == '\r' || u == '\n' || u == 0x00B6)
            continue;
        r.append(c);
    }
    return r;
}

QString NomeCampoNcm(CampoNcm campo)
{
    return campo == CampoNcm::Codigo ? QStringLiteral("CD_NCM") : QStringLiteral("DS_NCM");
}

QString RetornaLegendaBuscaNcm(CampoNcm campo, const QString &rotuloColuna)
{
    if (campo == CampoNcm::Codigo)
        return QStringLiteral("Digite parte de um código NCM para pesquisar na coluna selecionada (") + rotuloColuna +
               QStringLiteral(")");
    return QStringLiteral("Digite parte de uma descrição NCM para pesquisar na coluna selecionada (") + rotuloColuna +
           QStringLiteral(")");
}

QString RetornaLegendaInicialBuscaNcm(const QString &rotuloDescricao)
{
    return QStringLiteral("Digite parte de um valor da coluna ") + rotuloDescricao;
}

QString RetornaPerguntaSubstituicaoNcm(const QString &codigoAtual, const QString &descricaoAtual)
{
    return QStringLiteral("Confirma substituição do código anteriormente selecionado?\n\n") + codigoAtual +
           QStringLiteral("\n\n") + QStringLiteral(" ") + descricaoAtual;
}

bool SomenteDigitosOuBrancos(const QString &texto)
{
    for (const QChar c : texto)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(' '))
            return false;
    return true;
}

IndiceNcm::IndiceNcm(const LinhasNcm &tabela)
{
    m_codigos.reserve(tabela.size());
    m_descricoes.reserve(tabela.size());
    m_porCodigo.reserve(static_cast<qsizetype>(tabela.size()));
    for (size_t i = 0; i < tabela.size(); ++i) {
        m_codigos.push_back(dobra(tabela[i].codigo));
        m_descricoes.push_back(dobra(tabela[i].descricao));
        if (!m_porCodigo.contains(m_codigos.back()))
            m_porCodigo.insert(m_codigos.back(), static_cast<int>(i));
    }
}

int IndiceNcm::localiza(const QString &codigo) const
{
    return m_porCodigo.value(dobra(codigo), -1);
}

std::vector<int> IndiceNcm::codigosQueComecamCom(const QString &texto) const
{
    std::vector<int> r;
    const QString t = dobra(texto);
    if (!temCuringa(t)) {
        for (size_t i = 0; i < m_codigos.size(); ++i)
            if (m_codigos[i].startsWith(t))
                r.push_back(static_cast<int>(i));
        return r;
    }
    const PadraoLike padrao(t + QLatin1Char('%'));
    for (size_t i = 0; i < m_codigos.size(); ++i)
        if (padrao.casa(m_codigos[i]))
            r.push_back(static_cast<int>(i));
    return r;
}

std::vector<int> IndiceNcm::descricoesQueContem(const QString &texto) const
{
    std::vector<int> r;
    const QString t = dobra(texto);
    if (!temCuringa(t)) {
        const QStringMatcher busca(t, Qt::CaseSensitive);
        for (size_t i = 0; i < m_descricoes.size(); ++i)
            if (busca.indexIn(m_descricoes[i]) >= 0)
                r.push_back(static_cast<int>(i));
        return r;
    }
    const PadraoLike padrao(QLatin1Char('%') + t + QLatin1Char('%'));
    for (size_t i = 0; i < m_descricoes.size(); ++i)
        if (padrao.casa(m_descricoes[i]))
            r.push_back(static_cast<int>(i));
    return r;
}

ResultadoBuscaNcm AvaliaBuscaNcm(const IndiceNcm &indice, CampoNcm campo, const QString &texto)
{
    ResultadoBuscaNcm r;
    const bool digitos = SomenteDigitosOuBrancos(texto);
    if (campo == CampoNcm::Codigo && !digitos) {
        r.recusada = true;
        r.mensagem = kSomenteDigitos;
    } else if (campo == CampoNcm::Descricao && digitos) {
        r.recusada = true;
        r.mensagem = kSomenteLetras;
    } else if (campo == CampoNcm::Codigo) {
        r.linhas = indice.codigosQueComecamCom(texto);
    } else {
        r.linhas = indice.descricoesQueContem(texto);
    }
    return r;
}

bool BuscaNcm::textoAlterado(Interacao &interacao, const QString &texto)
{
    ResultadoBuscaNcm r = AvaliaBuscaNcm(*m_indice, m_campo, texto);
    if (r.recusada) {
        interacao.mensagem(r.mensagem, QString(), TipoMensagem::Aviso);
        return false;
    }
    m_filtro = std::move(r.linhas);
    return true;
}

std::vector<int> BuscaNcm::linhasVisiveis() const
{
    if (m_filtro)
        return *m_filtro;
    std::vector<int> todas(static_cast<size_t>(m_indice->tamanho()));
    for (int i = 0; i < m_indice->tamanho(); ++i)
        todas[static_cast<size_t>(i)] = i;
    return todas;
}

QString EscolheArquivoCargaNcm(const QString &tabelaPublicada, const QString &tabelaInstalada)
{
    const QFileInfo publicada(tabelaPublicada);
    if (publicada.exists() && publicada.size() > 2500000)
        return tabelaPublicada;
    if (QFileInfo::exists(tabelaInstalada))
        return tabelaInstalada;
    return tabelaPublicada;
}

} // namespace quorvel

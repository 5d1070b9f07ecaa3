/*
 * Provides the search behind the NCM lookup screen. IndiceNcm is built once from the rows:
 * case-folded codes and descriptions, a map from folded code to its first row, and all
 * descriptions joined with a NUL separator, kept both in UTF-16 and in a one-byte copy for fast
 * byte search. Code searches match a prefix and description searches match anywhere; text holding
 * "%" or "_" goes through PadraoLike instead. AvaliaBuscaNcm refuses text that does not suit the
 * chosen column, and BuscaNcm keeps the resulting row numbers as its filter. Helpers build the
 * screen's texts and choose which table file to load.
 */
#include "tables/busca_ncm.h"

#include "base/interacao.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace quorvel {

namespace {

const QString kSomenteDigitos = QStringLiteral(
    "Informe apenas dígitos para pesquisar na coluna de Código NCM ou clique em outra coluna para mudar o foco "
    "da pesquisa!");
const QString kSomenteLetras = QStringLiteral(
    "Informe apenas caracteres alfabéticos para pesquisar na coluna de Descrição NCM ou clique em outra coluna "
    "para mudar o foco da pesquisa!");

// Case-folded, in composed form. Only text with combining marks needs the
// (slow) normalisation; typed and published text is already composed.
QString dobra(const QString &s)
{
    // Only a mark at U+0300 or above triggers NFC, so "e" followed by U+0301 becomes "é" before
    // folding and then matches a composed "é".
    for (const QChar c : s) {
        if (c.unicode() >= 0x0300 && c.isMark())
            return s.normalized(QString::NormalizationForm_C).toCaseFolded();
    }
    return s.toCaseFolded();
}

// Separates the descriptions in the joined search text; never typed.
constexpr char16_t kSeparador = u'\0';

// A LIKE pattern: "%" any run, "_" any one character.
class PadraoLike
{
public:
    explicit PadraoLike(const QString &padrao)
    {
        // Splitting on "%": "ab%cd" gives ["ab", "cd"], anchored at both ends; "%ab%" gives ["",
        // "ab", ""], anchored at neither.
        m_partes = padrao.split(QLatin1Char('%'));
        m_ancoradoInicio = !padrao.startsWith(QLatin1Char('%'));
        m_ancoradoFim = !padrao.endsWith(QLatin1Char('%'));
        // The slower character-by-character compare is used only when the pattern has an
        // underscore.
        m_umCaractere = padrao.contains(QLatin1Char('_'));
    }

    bool casa(QStringView s) const
    {
        const int n = static_cast<int>(m_partes.size());
        // Without "%" the text must have exactly the pattern's length and match it whole.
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
        // The end part must start at or after `pos`: "ab%ba" against "aba" fails because 3 - 2 = 1
        // is below 2, so the two parts would overlap.
        if (m_ancoradoFim) {
            const QString &fim = m_partes[ultima];
            if (s.size() - fim.size() < pos || !casaEm(s, s.size() - fim.size(), fim))
                return false;
            limite = s.size() - fim.size();
            --ultima;
        }
        // Middle parts are matched left to right at their earliest place before `limite`; empty
        // parts, such as those from "%%", match anything.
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
        // "_" in the pattern accepts any one character; every other character must be equal.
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
        // With underscores each start position is tried in turn, up to the last one where the part
        // still fits before `limite`.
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

// Stands, in the one-byte copy of the descriptions, for a character outside
// Latin-1; a search text holding such a character (or a control character)
// uses the UTF-16 text instead.
constexpr char kForaDoLatin1 = '\x1A';

bool cabeEmLatin1(QStringView s)
{
    // Control characters are refused as well, so the NUL separator can never be searched for in
    // the byte copy.
    for (const QChar c : s)
        if (c.unicode() > 0xFF || c.unicode() < 0x20)
            return false;
    return true;
}

// Finds `agulha` in `texto` from `de` (bytes). glibc's memmem is several
// times faster than the generic search on this text.
size_t achaBytes(std::string_view texto, std::string_view agulha, size_t de)
{
#if defined(__GLIBC__)
    // A start past the end finds nothing; otherwise memmem scans only the bytes from `de` on.
    if (de > texto.size())
        return std::string_view::npos;
    const void *achou = memmem(texto.data() + de, texto.size() - de, agulha.data(), agulha.size());
    return achou ? static_cast<size_t>(static_cast<const char *>(achou) - texto.data()) : std::string_view::npos;
#else
    return texto.find(agulha, de);
#endif
}

bool temCuringa(const QString &s)
{
    return s.contains(QLatin1Char('%')) || s.contains(QLatin1Char('_'));
}

} // namespace

QString RetornaLimpaDescricaoNCM(const QString &descricao)
{
    // Drops tab, CR, LF and the pilcrow U+00B6; every other character is kept.
    const auto sai = [](QChar c) {
        const ushort u = c.unicode();
        return u == '\t' || u == '\r' || u == '\n' || u == 0x00B6;
    };
    // Most descriptions have nothing to drop: they are given back as they are.
    const QChar *d = descricao.constData();
    const qsizetype n = descricao.size();
    qsizetype i = 0;
    // Scans to the first character to drop; when there is none in non-empty text, the same string
    // comes back without a copy, while empty text goes on and yields a new empty string.
    while (i < n && !sai(d[i]))
        ++i;
    if (i == n && n > 0)
        return descricao;
    QString r;
    r.reserve(n);
    // The prefix up to the first dropped character is copied in one step, then the rest is
    // filtered.
    r.append(d, i);
    for (; i < n; ++i)
        if (!sai(d[i]))
            r.append(d[i]);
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
    // Empty text and text of spaces count as digits.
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
    m_inicios.reserve(tabela.size());
    qsizetype total = 0;
    // One more unit per row for the separator, so `m_texto` is allocated once.
    for (const auto &l : tabela)
        total += l.descricao.size() + 1;
    m_texto.reserve(total);
    for (size_t i = 0; i < tabela.size(); ++i) {
        m_codigos.push_back(dobra(tabela[i].codigo));
        m_descricoes.push_back(dobra(tabela[i].descricao));
        m_inicios.push_back(m_texto.size());
        m_texto += m_descricoes.back();
        m_texto += QChar(kSeparador);
        // When two rows fold to the same code, the first row is the one found.
        if (!m_porCodigo.contains(m_codigos.back()))
            m_porCodigo.insert(m_codigos.back(), static_cast<int>(i));
    }
    // The one-byte copy has the same length, so a byte offset is also a UTF-16 offset and can be
    // looked up in `m_inicios`.
    m_textoLatin1.resize(m_texto.size());
    char *destino = m_textoLatin1.data();
    for (qsizetype i = 0; i < m_texto.size(); ++i) {
        const char16_t u = m_texto.at(i).unicode();
        // Characters above 0xFF become 0x1A; a needle is only searched in this copy when it fits
        // in Latin-1, and 0x1A is a control character, so such a needle never contains it.
        destino[i] = u > 0xFF ? kForaDoLatin1 : static_cast<char>(u);
    }
}

int IndiceNcm::localiza(const QString &codigo) const
{
    // -1 when no row has the code.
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
    // The appended "%" keeps this a prefix match: "01_1" becomes "01_1%" and matches "01012100".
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
    // Text holding the separator could match across two descriptions, so it finds nothing.
    if (t.contains(QChar(kSeparador)))
        return r;
    if (!temCuringa(t)) {
        // One pass over the joined text; after a hit, go on from the next row.
        if (t.isEmpty()) {
            for (size_t i = 0; i < m_descricoes.size(); ++i)
                r.push_back(static_cast<int>(i));
            return r;
        }
        // Latin-1 text is searched in the byte copy; any other text uses the UTF-16 text.
        const bool latin1 = cabeEmLatin1(t);
        const QByteArray agulhaLatin1 = latin1 ? t.toLatin1() : QByteArray();
        const std::string_view palheiro(m_textoLatin1.constData(), static_cast<size_t>(m_textoLatin1.size()));
        const std::string_view agulha(agulhaLatin1.constData(), static_cast<size_t>(agulhaLatin1.size()));
        qsizetype pos = 0;
        while (true) {
            qsizetype p = -1;
            if (latin1) {
                const size_t achou = achaBytes(palheiro, agulha, static_cast<size_t>(pos));
                p = achou == std::string_view::npos ? -1 : static_cast<qsizetype>(achou);
            } else {
                p = QStringView(m_texto).indexOf(t, pos);
            }
            if (p < 0)
                break;
            // upper_bound gives the first row starting after the hit, and the row before it holds
            // the hit: with starts [0, 12, 30], a hit at 15 points at index 2, so the row is 1.
            const auto it = std::upper_bound(m_inicios.begin(), m_inicios.end(), p);
            const size_t linha = static_cast<size_t>(std::distance(m_inicios.begin(), it)) - 1;
            r.push_back(static_cast<int>(linha));
            if (linha + 1 >= m_inicios.size())
                break;
            // The search goes on from the next row's start, so each row appears once and the rows
            // come out in ascending order.
            pos = m_inicios[linha + 1];
        }
        return r;
    }
    // With wildcards each description is tested on its own against "%text%".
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
    // A code search needs digits and spaces, and a description search is refused when the text is
    // only digits and spaces; empty text counts as digits, so "" is refused for descriptions.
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
    // A refused text shows the warning, leaves the current filter unchanged and returns false.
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
    // Before any accepted search every row 0..n-1 is visible.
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
    // The published table is chosen only when it is over 2,500,000 bytes; otherwise the installed
    // one when it exists, and the published path even when that file does not exist.
    if (publicada.exists() && publicada.size() > 2500000)
        return tabelaPublicada;
    if (QFileInfo::exists(tabelaInstalada))
        return tabelaInstalada;
    return tabelaPublicada;
}

} // namespace quorvel

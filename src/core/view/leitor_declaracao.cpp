/*
 * A pull reader for a narrow XML subset: an XML 1.0 declaration with encoding ISO-8859-1, then
 * elements without attributes holding text and CDATA. proximo reads the declaration on its first
 * call, then dispatches on the byte at m_p to leInicio, leFim, leCData or leTexto, each of which
 * advances m_p and sets m_nome or m_bruto. m_pilha holds the open element names as views into the
 * document, so the document's bytes must outlive the reader. Anything outside the subset sets
 * m_falhou, and from then on every call returns FimDocumento; text is decoded only when
 * acrescentaTexto is called.
 */
#include "view/leitor_declaracao.h"

#include "util/codificacao.h"
#include "util/profundidade.h"

#include <array>
#include <cstring>

namespace quorvel {

namespace {

// Kinds of byte in character data.
enum Classe : unsigned char {
    Comum = 0,    // stands for its Latin-1 character
    Especial = 1, // '&', '\r', ']', '<' and the bytes 0x80-0x9F: looked at one by one
    Proibido = 2, // C0 controls XML does not allow, and the bytes Windows-1252 leaves undefined
};

// Three 256-entry lookup tables indexed by byte: the class of a byte in character data, its
// Windows-1252 character, and whether it may continue an element name.
struct Tabelas
{
    std::array<unsigned char, 256> classe{};
    std::array<char16_t, 256> caractere{};
    std::array<unsigned char, 256> nome{}; // characters of element names after the first

    Tabelas()
    {
        for (int b = 0; b < 256; ++b)
            nome[size_t(b)] = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
                              || b == '_' || b == '.' || b == '-';
        // Every byte value is decoded once, so caractere[b] is byte b's Windows-1252 character.
        QByteArray todos(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            todos[b] = char(b);
        const QString decodificado = decodificaWindows1252(todos);
        for (int b = 0; b < 256; ++b) {
            caractere[size_t(b)] = decodificado.at(b).unicode();
            unsigned char c = Comum;
            // Tab, LF and CR are the only C0 controls XML allows in text.
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
                c = Proibido;
            else if (b == '&' || b == '\r' || b == ']' || b == '<')
                c = Especial;
            else if (b >= 0x80 && b <= 0x9F)
                // A byte Windows-1252 leaves undefined reads as a C1 control:
                // not worth the doubt, the general reader takes such documents.
                c = caractere[size_t(b)] == char16_t(b) ? Proibido : Especial;
            classe[size_t(b)] = c;
        }
    }
};

// Built when the library loads (the Windows-1252 table it reads is a
// constant), so the hot loops read it without a guard.
const Tabelas kTabelas;

const Tabelas &tabelas()
{
    return kTabelas;
}

bool branco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool inicioDeNome(char c)
{
    // A name starts only with an ASCII letter or '_'; with parteDeNome, names containing ':' are
    // refused.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool parteDeNome(char c)
{
    return tabelas().nome[static_cast<unsigned char>(c)] != 0;
}

bool caractereXml(quint32 c)
{
    // The code points XML 1.0 allows; a reference to anything else, such as &#0; or a surrogate,
    // is refused.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The reference at `p` ("&...;"), `fim` bounding it: its character and the
// position after the ';'; nullptr when it is not one this reader resolves.
const char *leReferencia(const char *p, const char *fim, quint32 &caractere)
{
    const char *q = p + 1;
    // The ';' is searched for only within 12 bytes after '&', which leaves room for the longest
    // form accepted, "#x" and 8 hex digits.
    const char *pv = static_cast<const char *>(std::memchr(q, ';', size_t(std::min<qsizetype>(fim - q, 12))));
    if (!pv)
        return nullptr;
    const std::string_view r(q, size_t(pv - q));
    if (r == "lt")
        caractere = '<';
    else if (r == "gt")
        caractere = '>';
    else if (r == "amp")
        caractere = '&';
    else if (r == "quot")
        caractere = '"';
    else if (r == "apos")
        caractere = '\'';
    else if (r.size() >= 2 && r[0] == '#') {
        const bool hexa = r[1] == 'x';
        const std::string_view digitos = r.substr(hexa ? 2 : 1);
        // At most 8 digits, so the value cannot overflow: 8 hex digits fit in 32 bits and 8
        // decimal digits stay below 10^8.
        if (digitos.empty() || digitos.size() > 8)
            return nullptr;
        quint32 v = 0;
        for (char c : digitos) {
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hexa && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hexa && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return nullptr;
            // Example: "&#x41;" and "&#65;" both give 0x41.
            v = v * (hexa ? 16 : 10) + quint32(d);
        }
        if (!caractereXml(v))
            return nullptr;
        caractere = v;
    } else {
        return nullptr;
    }
    return pv + 1;
}

} // namespace

LeitorDeclaracao::LeitorDeclaracao(const QByteArray &documento)
    : m_inicio(documento.constData()), m_p(m_inicio), m_fimDoc(m_inicio + documento.size())
{
}

void LeitorDeclaracao::reinicia()
{
    m_p = m_inicio;
    m_pilha.clear();
    m_nome = {};
    m_bruto = {};
    m_simples = true;
    m_cdata = false;
    m_declaracaoLida = false;
    m_raizVista = false;
    m_fimPendente = false;
    m_falhou = false;
}

bool LeitorDeclaracao::aceito()
{
    // Parses the whole document from the start and rewinds again, so the reader is left fresh for
    // the real pass; the result is whether no failure occurred.
    reinicia();
    while (proximo() != Token::FimDocumento) {
    }
    const bool ok = !m_falhou;
    reinicia();
    return ok;
}

LeitorDeclaracao::Token LeitorDeclaracao::falha()
{
    // Failure is sticky: proximo checks m_falhou first, so every later call also ends the
    // document.
    m_falhou = true;
    return Token::FimDocumento;
}

bool LeitorDeclaracao::leDeclaracao()
{
    // Works on a local cursor and moves m_p only on success. Blanks are required between the parts
    // and the order is fixed: version exactly "1.0", then encoding, then an optional standalone;
    // `<?xml version="1.0" encoding="ISO-8859-1"?>` is accepted, and encoding="UTF-8" or another
    // order is refused.
    const char *p = m_p;
    const char *fim = m_fimDoc;
    auto pulaBrancos = [&]() {
        const char *antes = p;
        while (p < fim && branco(*p))
            ++p;
        return p > antes;
    };
    auto literal = [&](std::string_view s) {
        if (size_t(fim - p) < s.size() || std::memcmp(p, s.data(), s.size()) != 0)
            return false;
        p += s.size();
        return true;
    };
    // name S? '=' S? quoted value
    auto atributo = [&](std::string_view nome, std::string_view &valor) {
        if (!literal(nome))
            return false;
        pulaBrancos();
        if (!literal("="))
            return false;
        pulaBrancos();
        if (p >= fim || (*p != '"' && *p != '\''))
            return false;
        const char aspas = *p++;
        const char *inicio = p;
        // The value also stops at '<' or '>', so an unclosed quote cannot swallow the rest of the
        // document.
        while (p < fim && *p != aspas && *p != '<' && *p != '>')
            ++p;
        if (p >= fim || *p != aspas)
            return false;
        valor = std::string_view(inicio, size_t(p - inicio));
        ++p;
        return true;
    };
    std::string_view versao, codificacao, isolado;
    if (!literal("<?xml") || !pulaBrancos() || !atributo("version", versao) || versao != "1.0")
        return false;
    if (!pulaBrancos() || !atributo("encoding", codificacao))
        return false;
    if (QByteArray(codificacao.data(), qsizetype(codificacao.size())).toLower() != "iso-8859-1")
        return false;
    // standalone is read only when a blank is followed by 's'; otherwise "?>" must come next.
    if (pulaBrancos() && p < fim && *p == 's') {
        if (!atributo("standalone", isolado) || (isolado != "yes" && isolado != "no"))
            return false;
        pulaBrancos();
    }
    if (!literal("?>"))
        return false;
    m_p = p;
    return true;
}

LeitorDeclaracao::Token LeitorDeclaracao::proximo()
{
    if (m_falhou)
        return Token::FimDocumento;
    // A self-closing element gives Inicio on one call and its Fim on the next, taken from the
    // stack.
    if (m_fimPendente) {
        m_fimPendente = false;
        m_nome = m_pilha.back();
        m_pilha.pop_back();
        return Token::Fim;
    }
    if (!m_declaracaoLida) {
        if (!leDeclaracao())
            return falha();
        m_declaracaoLida = true;
    }
    // An empty stack means either before the root or after it closed; in both cases only blanks
    // may stand there.
    if (m_pilha.empty()) {
        // Outside the document element only blanks may stand.
        while (m_p < m_fimDoc && branco(*m_p))
            ++m_p;
        if (m_p == m_fimDoc)
            return m_raizVista ? Token::FimDocumento : falha();
        // A second root element, or text outside the root, fails.
        if (m_raizVista || *m_p != '<')
            return falha();
        return leInicio();
    }
    if (m_p == m_fimDoc)
        return falha(); // elements left open
    if (*m_p != '<')
        return leTexto();
    // A '<' as the last byte cannot start any construct.
    if (m_fimDoc - m_p < 2)
        return falha();
    // Processing instructions are refused; '!' is accepted only for CDATA.
    switch (m_p[1]) {
    case '/': return leFim();
    case '!': return leCData();
    case '?': return falha();
    default: return leInicio();
    }
}

std::string_view LeitorDeclaracao::leNome(const char *&p) const
{
    const char *inicio = p;
    // The blanks after a name are consumed too, so "<a >" and "</a >" are accepted.
    while (p < m_fimDoc && parteDeNome(*p))
        ++p;
    const std::string_view nome(inicio, size_t(p - inicio));
    while (p < m_fimDoc && branco(*p))
        ++p;
    return nome;
}

LeitorDeclaracao::Token LeitorDeclaracao::leInicio()
{
    // m_p at '<'
    const char *p = m_p + 1;
    if (p >= m_fimDoc || !inicioDeNome(*p))
        return falha();
    const std::string_view nome = leNome(p);
    if (p >= m_fimDoc)
        return falha();
    bool vazio = false;
    if (*p == '/') {
        ++p;
        vazio = true;
        if (p >= m_fimDoc)
            return falha();
    }
    if (*p != '>')
        return falha(); // attributes and anything else
    // The depth limit is checked before the push, so the stack never holds more than
    // ProfundidadeMaximaDocumento names.
    if (m_pilha.size() >= size_t(ProfundidadeMaximaDocumento))
        return falha(); // deeper documents go to the general reader, which refuses them
    m_p = p + 1;
    m_raizVista = true;
    m_pilha.push_back(nome);
    m_fimPendente = vazio;
    m_nome = nome;
    return Token::Inicio;
}

LeitorDeclaracao::Token LeitorDeclaracao::leFim()
{
    // m_p at "</"
    const char *p = m_p + 2;
    const std::string_view nome = leNome(p);
    // proximo calls this only with a non-empty stack; an end tag that does not match the innermost
    // open element fails.
    if (p >= m_fimDoc || *p != '>' || nome != m_pilha.back())
        return falha();
    m_p = p + 1;
    m_nome = nome;
    m_pilha.pop_back();
    return Token::Fim;
}

LeitorDeclaracao::Token LeitorDeclaracao::leCData()
{
    static constexpr char abre[] = "<![CDATA[";
    constexpr size_t n = sizeof abre - 1;
    // Comments and declarations, which also start with "<!", fail here.
    if (size_t(m_fimDoc - m_p) < n || std::memcmp(m_p, abre, n) != 0)
        return falha(); // comments, declarations
    const char *inicio = m_p + n;
    const char *p = inicio;
    const char *fecho = nullptr;
    while (p < m_fimDoc) {
        const void *c = std::memchr(p, ']', size_t(m_fimDoc - p));
        if (!c)
            break;
        const char *q = static_cast<const char *>(c);
        // Each ']' is checked for a following "]>"; a lone ']' or "]]" without '>' is content.
        if (m_fimDoc - q >= 3 && q[1] == ']' && q[2] == '>') {
            fecho = q;
            break;
        }
        p = q + 1;
    }
    if (!fecho)
        return falha();
    const auto &classe = tabelas().classe;
    bool simples = true;
    for (const char *q = inicio; q < fecho; ++q) {
        const unsigned char k = classe[static_cast<unsigned char>(*q)];
        if (k == Proibido)
            return falha();
        // Inside CDATA ']', '&' and '<' are literal; only '\r' and 0x80-0x9F need conversion, so
        // only they clear the simple flag.
        if (k == Especial && *q != ']' && *q != '&' && *q != '<')
            simples = false;
    }
    m_bruto = std::string_view(inicio, size_t(fecho - inicio));
    m_simples = simples;
    // Marks the token as CDATA so acrescentaTexto leaves its '&' unresolved.
    m_cdata = true;
    m_p = fecho + 3;
    return Token::Texto;
}

LeitorDeclaracao::Token LeitorDeclaracao::leTexto()
{
    const auto &classe = tabelas().classe;
    const char *inicio = m_p;
    const char *p = m_p;
    bool simples = true;
    // Text runs up to the next '<' or the end; at the end, with elements still open, the next
    // proximo call fails.
    while (p < m_fimDoc) {
        const unsigned char k = classe[static_cast<unsigned char>(*p)];
        if (k == Comum) {
            ++p;
            continue;
        }
        if (k == Proibido)
            return falha();
        const char c = *p;
        if (c == '<')
            break;
        if (c == ']') {
            if (m_fimDoc - p >= 3 && p[1] == ']' && p[2] == '>')
                return falha();
            ++p;
        } else if (c == '&') {
            quint32 caractere = 0;
            // References are validated here, so acrescentaTexto can resolve them without checking.
            const char *depois = leReferencia(p, m_fimDoc, caractere);
            if (!depois)
                return falha();
            simples = false;
            p = depois;
        } else {
            simples = false; // '\r', 0x80-0x9F
            ++p;
        }
    }
    m_bruto = std::string_view(inicio, size_t(p - inicio));
    m_simples = simples;
    m_cdata = false;
    m_p = p;
    return Token::Texto;
}

void LeitorDeclaracao::acrescentaTexto(QString &destino) const
{
    if (m_simples) {
        // Simple text has only bytes that stand for their Latin-1 characters, so it is appended
        // without the table.
        destino.append(QLatin1String(m_bruto.data(), qsizetype(m_bruto.size())));
        return;
    }
    const auto &caractere = tabelas().caractere;
    const char *p = m_bruto.data();
    const char *fim = p + m_bruto.size();
    const qsizetype base = destino.size();
    // Never longer than the bytes: references are longer than what they give.
    destino.resize(base + qsizetype(m_bruto.size()));
    QChar *d = destino.data() + base;
    while (p < fim) {
        const char c = *p;
        // CR and CRLF both become a single LF.
        if (c == '\r') {
            *d++ = QLatin1Char('\n');
            ++p;
            if (p < fim && *p == '\n')
                ++p;
        } else if (c == '&' && !m_cdata) {
            quint32 v = 0;
            // This reference was validated when the token was read, so the result is not null
            // here.
            p = leReferencia(p, fim, v);
            // Code points above 0xFFFF take two UTF-16 units: 0x1F600 becomes 0xD83D, 0xDE00.
            if (v > 0xFFFF) {
                *d++ = QChar(QChar::highSurrogate(v));
                *d++ = QChar(QChar::lowSurrogate(v));
            } else {
                *d++ = QChar(char16_t(v));
            }
        } else {
            *d++ = QChar(caractere[static_cast<unsigned char>(c)]);
            ++p;
        }
    }
    // Shrinks the string to what was written, since references and CRLF pairs give fewer
    // characters than bytes.
    destino.resize(d - destino.constData());
}

} // namespace quorvel

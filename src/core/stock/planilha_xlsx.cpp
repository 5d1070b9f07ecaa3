// Open XML workbooks (.xlsx): a zip package read with minizip, whose parts
// are read with QXmlStreamReader. Only what the import needs is read: the
// workbook's sheet list and date system, the relationships that locate the
// parts, the shared texts, the number formats of the cell styles (to tell
// dates from numbers) and the cells of one worksheet.

#include "stock/planilha_fonte.h"
#include "stock/planilha_texto.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <unzip.h>

namespace quorvel::detalhe {

namespace {

// Walks a part token by token, refusing document type declarations (and so
// every entity definition) and nesting beyond the limit.
class XmlSeguro
{
public:
    XmlSeguro(const QByteArray &dados, int profundidadeMaxima)
        : m_xml(dados), m_maxima(profundidadeMaxima)
    {
    }

    // Moves to the next token; false at the end of the document or on a
    // failure (then falha() tells which).
    bool proximo()
    {
        // Once a failure is recorded, every later call returns false without reading. So each loop
        // below runs while proximo() holds and checks falha() once afterwards, to tell a clean end
        // from an error.
        if (!m_falha.isEmpty())
            return false;
        switch (m_xml.readNext()) {
        case QXmlStreamReader::DTD:
            m_falha = QStringLiteral("declaração DOCTYPE não permitida");
            return false;
        case QXmlStreamReader::StartElement:
            // Depth counts open elements, with the root element at level 1. With a limit of 2, a
            // grandchild of the root fails here before the caller ever sees it.
            if (++m_profundidade > m_maxima) {
                m_falha = QStringLiteral("elementos XML aninhados além de ")
                          + TextoQuantidade(m_maxima) + QStringLiteral(" níveis");
                return false;
            }
            return true;
        case QXmlStreamReader::EndElement:
            --m_profundidade;
            return true;
        case QXmlStreamReader::Invalid:
            m_falha = QStringLiteral("XML inválido: ") + m_xml.errorString();
            return false;
        // A clean end returns false with falha() still empty.
        case QXmlStreamReader::EndDocument:
            return false;
        // Characters, comments, processing instructions and the document start pass through for
        // the caller to inspect or skip.
        default:
            return true;
        }
    }

    // These helpers look only at the token proximo() just read. inicio and fim compare the local
    // name, so a namespace prefix does not matter.
    bool inicio(QStringView nome) const { return m_xml.isStartElement() && m_xml.name() == nome; }
    bool fim(QStringView nome) const { return m_xml.isEndElement() && m_xml.name() == nome; }
    bool texto() const { return m_xml.isCharacters(); }
    QStringView textoAtual() const { return m_xml.text(); }
    QString atributo(const char *nome) const
    {
        return m_xml.attributes().value(QLatin1String(nome)).toString();
    }
    // An attribute in any namespace (r:id of the sheet list).
    QString atributoQualificado(const char *nomeLocal) const
    {
        // Takes the first attribute with this local name that carries a namespace, so an
        // unprefixed attribute of the same name is ignored. An empty result means none matched.
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            if (a.name() == QLatin1String(nomeLocal) && !a.namespaceUri().isEmpty())
                return a.value().toString();
        }
        return QString();
    }
    QString falha() const { return m_falha; }

private:
    QXmlStreamReader m_xml;
    int m_maxima;
    int m_profundidade = 0;
    QString m_falha;
};

// Texts in Open XML escape characters XML cannot carry as "_xHHHH_".
QString decodificaEscapes(const QString &texto)
{
    // Without "_x" there is nothing to decode, and the text is returned as it is.
    if (!texto.contains(QStringLiteral("_x")))
        return texto;
    QString r;
    r.reserve(texto.size());
    const int n = int(texto.size());
    for (int i = 0; i < n; ++i) {
        // An escape spans seven characters, from i to i+6, so i+6 must lie inside the text. For
        // example, "a_x0041_b" gives "aAb".
        if (texto.at(i) == u'_' && i + 6 < n && texto.at(i + 1) == u'x' && texto.at(i + 6) == u'_') {
            bool ok = false;
            const ushort codigo = texto.mid(i + 2, 4).toUShort(&ok, 16);
            // If the four characters are not hex digits, the underscore and what follows stay as
            // literal text.
            if (ok) {
                r += QChar(codigo);
                i += 6;
                continue;
            }
        }
        r += texto.at(i);
    }
    return r;
}

bool verdadeiro(const QString &v)
{
    // Accepts "1" and "true" in any casing. Everything else, including "0", "false" and empty,
    // counts as false.
    return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
}

// "B12" -> row 11, column 1 (from 0).
bool leReferencia(const QString &ref, int *linha, int *coluna)
{
    int i = 0;
    int c = 0;
    const int n = int(ref.size());
    // Letters are read as a base-26 column number. Up to four are read so that a fourth letter can
    // be rejected. "XFD" gives 24*676 + 6*26 + 4 = 16384, the last column accepted.
    while (i < n && i < 4) {
        const QChar ch = ref.at(i).toUpper();
        if (ch < u'A' || ch > u'Z')
            break;
        c = c * 26 + (ch.unicode() - u'A' + 1);
        ++i;
    }
    if (i == 0 || i > 3 || c > 16384)
        return false;
    bool ok = false;
    const QString digitos = ref.mid(i);
    // More than seven digits is refused before toInt. The first-character check below also refuses
    // a sign that toInt would accept, and rows must lie between 1 and 1048576.
    if (digitos.isEmpty() || digitos.size() > 7)
        return false;
    const int l = digitos.toInt(&ok);
    if (!ok || l < 1 || l > 1048576 || !digitos.at(0).isDigit())
        return false;
    *linha = l - 1;
    *coluna = c - 1;
    return true;
}

// One package relationship: its Type URI and the part name it resolves to.
struct Relacao
{
    QString tipo;
    QString alvo;  // part name inside the package
};

// Types are matched only by their ending, so "/worksheet" matches whatever namespace precedes it.
bool tipoTermina(const Relacao &r, QStringView sufixo)
{
    return r.tipo.endsWith(sufixo);
}

// A worksheet as the workbook lists it. m_folhas keeps them in workbook order, which is the order
// nomes() returns and le() indexes.
struct Folha
{
    QString nome;
    QString parte;
};

// abre() must run first: it opens the package and reads the workbook and styles. On its first
// call, le() reads the shared texts once; each call then reads one worksheet. danificado() and
// limite() build messages into m_erro, and the public methods copy them out.
class FonteXlsx final : public FontePlanilha
{
public:
    explicit FonteXlsx(const LimitesLeituraPlanilha &limites) : m_limites(limites) {}
    // Closes the package only if abre() managed to open it.
    ~FonteXlsx() override
    {
        if (m_zip)
            unzClose(m_zip);
    }

    bool abre(const QString &caminho, QString *erro) override;
    QStringList nomes() const override;
    std::optional<GradePlanilha> le(int indice, QString *erro) override;

private:
    // Unpacks a part. `existe` (when given) turns a missing part into an
    // empty result instead of a failure.
    bool leParte(const QString &nome, QByteArray *dados, bool *existe = nullptr);
    bool leRelacoes(const QString &parte, QHash<QString, Relacao> *relacoes);
    bool leLivro(const QString &parte);
    bool leEstilos(const QString &parte);
    bool leTextosCompartilhados();
    bool danificado(const QString &detalhe);
    // The text of a cell from its type, style and value (or inline text);
    // false, the file reported damaged, for a shared text that is not there.
    bool textoDaCelula(const QString &tipo, int estilo, const QString &valor, const QString &textoEmLinha,
                       QString &texto);
    bool limite(const QString &detalhe);

    LimitesLeituraPlanilha m_limites;
    QString m_caminho;
    unzFile m_zip = nullptr;
    qint64 m_restante = 0;  // unpacking budget of the current operation
    QString m_erro;

    QList<Folha> m_folhas;
    bool m_data1904 = false;
    QList<TipoFormatoNumero> m_tipoEstilo;  // by cell style index
    // Part name of the shared texts, recorded by leLivro. When it stays empty, the shared texts
    // are never read.
    QString m_parteTextos;
    // Set after a successful parse of the shared texts, so later le() calls reuse m_textos.
    bool m_textosLidos = false;
    QStringList m_textos;
};

// Always returns false, so a caller can write return danificado(...) to record the message and
// fail in one step. limite() works the same way for exceeded limits.
bool FonteXlsx::danificado(const QString &detalhe)
{
    m_erro = MensagemPlanilhaDanificada(m_caminho, detalhe);
    return false;
}

bool FonteXlsx::limite(const QString &detalhe)
{
    m_erro = MensagemLimitePlanilha(m_caminho, detalhe);
    return false;
}

bool FonteXlsx::leParte(const QString &nome, QByteArray *dados, bool *existe)
{
    // Output and flag are reset first, so every failure leaves dados empty.
    dados->clear();
    if (existe)
        *existe = false;
    // Part names are compared without regard to case, as the package format asks.
    if (unzLocateFile(m_zip, nome.toUtf8().constData(), 2) != UNZ_OK) {
        if (existe)
            return true;
        return danificado(QStringLiteral("parte ") + nome + QStringLiteral(" ausente"));
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return danificado(QStringLiteral("diretório do pacote ilegível"));
    const QString excesso = QStringLiteral("mais de ") + TextoQuantidade(m_limites.bytesDescompactados)
                            + QStringLiteral(" bytes descompactados");
    // The declared size is checked against the remaining budget before anything is unpacked. The
    // loop below checks again with the bytes actually produced, which need not match the declared
    // size.
    if (info.uncompressed_size > quint64(m_restante))
        return limite(excesso);
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        return danificado(QStringLiteral("parte ") + nome + QStringLiteral(" ilegível"));

    dados->reserve(qsizetype(info.uncompressed_size));
    char bloco[65536];
    bool ok = true;
    for (;;) {
        const int lidos = unzReadCurrentFile(m_zip, bloco, sizeof bloco);
        if (lidos < 0) {
            ok = danificado(QStringLiteral("parte ") + nome + QStringLiteral(" corrompida"));
            break;
        }
        if (lidos == 0)
            break;
        // Checked on each block, so output beyond the budget is never appended.
        if (dados->size() + lidos > m_restante) {
            ok = limite(excesso);
            break;
        }
        dados->append(bloco, lidos);
    }
    // The current file is closed after opening on every path, including errors. A close failure,
    // such as minizip's CRC mismatch, still counts as corruption.
    const int fechamento = unzCloseCurrentFile(m_zip);
    if (!ok) {
        dados->clear();
        return false;
    }
    if (fechamento != UNZ_OK) {
        dados->clear();
        return danificado(QStringLiteral("parte ") + nome + QStringLiteral(" corrompida"));
    }
    // Only a successful read is charged to the budget, which abre() and le() reset when they
    // start.
    m_restante -= dados->size();
    if (existe)
        *existe = true;
    return true;
}

bool FonteXlsx::leRelacoes(const QString &parte, QHash<QString, Relacao> *relacoes)
{
    // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels";
    // targets are relative to the part's folder.
    const int barra = int(parte.lastIndexOf(u'/'));
    // For "xl/workbook.xml", barra is 2, pasta is "xl" and the name is
    // "xl/_rels/workbook.xml.rels". For the empty name of the package root, barra is -1 and both
    // pasta and mid(0) are empty, giving "_rels/.rels".
    const QString pasta = barra < 0 ? QString() : parte.left(barra);
    const QString nomeRels = (pasta.isEmpty() ? QString() : pasta + u'/') + QStringLiteral("_rels/")
                             + parte.mid(barra + 1) + QStringLiteral(".rels");
    QByteArray dados;
    bool existe = false;
    if (!leParte(nomeRels, &dados, &existe))
        return false;
    // A part without a relationships part is not an error; it just yields an empty map.
    if (!existe)
        return true;
    XmlSeguro x(dados, m_limites.profundidadeXml);
    while (x.proximo()) {
        if (!x.inicio(u"Relationship"))
            continue;
        // External targets point outside the package and are skipped.
        if (x.atributo("TargetMode").compare(u"External", Qt::CaseInsensitive) == 0)
            continue;
        const QString alvo = x.atributo("Target");
        Relacao r;
        r.tipo = x.atributo("Type");
        // A leading slash makes the target relative to the package root; otherwise it is joined to
        // the part's folder and cleanPath folds "..". From folder "xl", "worksheets/sheet1.xml"
        // gives "xl/worksheets/sheet1.xml" and "../docProps/app.xml" gives "docProps/app.xml".
        r.alvo = alvo.startsWith(u'/') ? QDir::cleanPath(alvo.mid(1))
                                       : QDir::cleanPath(pasta.isEmpty() ? alvo : pasta + u'/' + alvo);
        // Keyed by Id; a repeated Id replaces the earlier entry.
        relacoes->insert(x.atributo("Id"), r);
    }
    if (!x.falha().isEmpty())
        return danificado(nomeRels + QStringLiteral(": ") + x.falha());
    return true;
}

bool FonteXlsx::abre(const QString &caminho, QString *erro)
{
    m_caminho = caminho;
    // Each operation gets the full unpacking budget anew.
    m_restante = m_limites.bytesDescompactados;
    // The lambda lets every step return danificado() or limite() directly, while the message is
    // copied to *erro in one place below.
    const bool ok = [&] {
        m_zip = unzOpen64(QFile::encodeName(caminho).constData());
        if (!m_zip)
            return danificado(QStringLiteral("pacote zip ilegível ou incompleto"));

        QHash<QString, Relacao> raiz;
        if (!leRelacoes(QString(), &raiz))
            return false;
        // Used when the root relationships name no office document. Otherwise the first matching
        // relationship met in hash order wins.
        QString livro = QStringLiteral("xl/workbook.xml");
        for (const Relacao &r : std::as_const(raiz)) {
            if (tipoTermina(r, u"/officeDocument")) {
                livro = r.alvo;
                break;
            }
        }
        return leLivro(livro);
    }();
    if (!ok)
        *erro = m_erro;
    return ok;
}

bool FonteXlsx::leLivro(const QString &parte)
{
    QHash<QString, Relacao> relacoes;
    // Relationships come first because each sheet element names its part only by relationship id.
    if (!leRelacoes(parte, &relacoes))
        return false;
    QByteArray dados;
    if (!leParte(parte, &dados))
        return false;

    XmlSeguro x(dados, m_limites.profundidadeXml);
    while (x.proximo()) {
        if (x.inicio(u"workbookPr")) {
            // False when the attribute is absent or holds anything but 1 or true.
            m_data1904 = verdadeiro(x.atributo("date1904"));
        } else if (x.inicio(u"sheet")) {
            const auto r = relacoes.constFind(x.atributoQualificado("id"));
            if (r == relacoes.constEnd())
                return danificado(QStringLiteral("planilha \"") + x.atributo("name")
                                  + QStringLiteral("\" sem parte correspondente"));
            // Chart and dialog sheets are not worksheets.
            if (!tipoTermina(*r, u"/worksheet"))
                continue;
            // Only worksheets count toward this limit, since other sheet kinds were skipped above.
            if (m_folhas.size() >= m_limites.planilhas)
                return limite(QStringLiteral("mais de ") + TextoQuantidade(m_limites.planilhas)
                              + QStringLiteral(" planilhas"));
            m_folhas.append({x.atributo("name"), r->alvo});
        }
    }
    if (!x.falha().isEmpty())
        return danificado(parte + QStringLiteral(": ") + x.falha());

    // Styles are read now, but shared texts are only located here and read later, on the first
    // le(). A missing styles part is tolerated by leEstilos.
    for (const Relacao &r : std::as_const(relacoes)) {
        if (tipoTermina(r, u"/sharedStrings"))
            m_parteTextos = r.alvo;
        else if (tipoTermina(r, u"/styles") && !leEstilos(r.alvo))
            return false;
    }
    return true;
}

bool FonteXlsx::leEstilos(const QString &parte)
{
    QByteArray dados;
    bool existe = false;
    if (!leParte(parte, &dados, &existe))
        return false;
    if (!existe)
        return true;
    QHash<int, QString> codigos;
    XmlSeguro x(dados, m_limites.profundidadeXml);
    bool emFormatos = false;  // differential formats carry numFmt elements of their own
    bool emEstilosDeCelula = false;
    // Custom codes from numFmts are looked up as each xf in cellXfs is met, so only codes read
    // earlier are found. An id with no custom code reaches RetornaTipoFormatoNumero with an empty
    // code.
    while (x.proximo()) {
        if (x.inicio(u"numFmts")) {
            emFormatos = true;
        } else if (x.fim(u"numFmts")) {
            emFormatos = false;
        } else if (emFormatos && x.inicio(u"numFmt")) {
            codigos.insert(x.atributo("numFmtId").toInt(), x.atributo("formatCode"));
        } else if (x.inicio(u"cellXfs")) {
            emEstilosDeCelula = true;
        } else if (x.fim(u"cellXfs")) {
            emEstilosDeCelula = false;
        } else if (emEstilosDeCelula && x.inicio(u"xf")) {
            const int id = x.atributo("numFmtId").toInt();
            // Appended in document order, so a position in m_tipoEstilo is the style index that a
            // cell's s attribute refers to.
            m_tipoEstilo.append(RetornaTipoFormatoNumero(id, codigos.value(id)));
        }
    }
    if (!x.falha().isEmpty())
        return danificado(parte + QStringLiteral(": ") + x.falha());
    return true;
}

bool FonteXlsx::leTextosCompartilhados()
{
    // Read at most once, and not at all when the workbook names no shared texts part.
    if (m_textosLidos || m_parteTextos.isEmpty())
        return true;
    QByteArray dados;
    bool existe = false;
    if (!leParte(m_parteTextos, &dados, &existe))
        return false;
    XmlSeguro x(dados, m_limites.profundidadeXml);
    QString atual;
    // Counters rather than flags, so t and rPh elements are tracked by depth.
    int emTexto = 0;
    int emFonetica = 0;  // phonetic runs are a reading aid, not the text
    while (x.proximo()) {
        if (x.inicio(u"si")) {
            atual.clear();
        } else if (x.fim(u"si")) {
            // The limit is checked as each entry closes, before it is stored.
            if (m_textos.size() >= m_limites.textosCompartilhados)
                return limite(QStringLiteral("mais de ") + TextoQuantidade(m_limites.textosCompartilhados)
                              + QStringLiteral(" textos compartilhados"));
            // One entry per si, in order, so a cell's index into m_textos matches its position.
            // The text of several runs is joined into one string.
            m_textos.append(decodificaEscapes(atual));
        } else if (x.inicio(u"rPh")) {
            ++emFonetica;
        } else if (x.fim(u"rPh")) {
            --emFonetica;
        } else if (x.inicio(u"t")) {
            ++emTexto;
        } else if (x.fim(u"t")) {
            --emTexto;
        } else if (x.texto() && emTexto > 0 && emFonetica == 0) {
            atual += x.textoAtual();
        }
    }
    if (!x.falha().isEmpty())
        return danificado(m_parteTextos + QStringLiteral(": ") + x.falha());
    // Set only after a successful parse.
    m_textosLidos = true;
    return true;
}

QStringList FonteXlsx::nomes() const
{
    QStringList r;
    r.reserve(m_folhas.size());
    for (const Folha &f : m_folhas)
        r.append(f.nome);
    return r;
}

namespace {

// "A1" for row 0, column 0.
QString nomeCelula(int linha, int coluna)
{
    QString letras;
    // Builds letters in base 26 from the right. Row 0, column 27 starts with c = 28, giving 'B'.
    // Then c = 1 gives 'A' and c = 0 stops, so the result is "AB1".
    for (int c = coluna + 1; c > 0; c = (c - 1) / 26)
        letras.prepend(QChar(u'A' + (c - 1) % 26));
    return letras + QString::number(linha + 1);
}

} // namespace

bool FonteXlsx::textoDaCelula(const QString &tipo, int estilo, const QString &valor, const QString &textoEmLinha,
                              QString &texto)
{
    // The value is an index into m_textos. An empty value gives empty text; a non-number, or an
    // index outside 0 to size-1, is reported as damage.
    if (tipo == u"s") {
        bool ok = false;
        const int i = valor.trimmed().toInt(&ok);
        if (valor.isEmpty())
            texto.clear();
        else if (!ok || i < 0 || i >= m_textos.size())
            return danificado(QStringLiteral("texto compartilhado inexistente: ") + valor);
        else
            texto = m_textos.at(i);
    } else if (tipo == u"inlineStr") {
        texto = decodificaEscapes(textoEmLinha);
    } else if (tipo == u"str" || tipo == u"e") {
        texto = decodificaEscapes(valor);
    } else if (tipo == u"b") {
        // Goes through verdadeiro(), so "0" and any unrecognized value give FALSO, while an empty
        // value stays empty.
        texto = valor.isEmpty() ? QString()
                : verdadeiro(valor.trimmed()) ? QStringLiteral("VERDADEIRO")
                                              : QStringLiteral("FALSO");
    } else if (tipo == u"d") {
        // An ISO date that RetornaTextoDataIso cannot convert is kept as written.
        texto = RetornaTextoDataIso(valor).value_or(valor);
    } else if (!valor.isEmpty()) {
        bool ok = false;
        const double numero = valor.trimmed().toDouble(&ok);
        if (!ok) {
            texto = valor;
        } else {
            // The style decides whether the number is shown as a date. A style index outside the
            // table, as when no styles part was read, means a plain number. A date conversion that
            // yields nothing falls back to the number text.
            const TipoFormatoNumero t = estilo >= 0 && estilo < m_tipoEstilo.size()
                                            ? m_tipoEstilo.at(estilo)
                                            : TipoFormatoNumero::Numero;
            std::optional<QString> data;
            if (t != TipoFormatoNumero::Numero)
                data = RetornaTextoDataPlanilha(numero, m_data1904, t);
            texto = data ? *data : RetornaTextoNumeroPlanilha(numero);
        }
    }
    return true;
}

std::optional<GradePlanilha> FonteXlsx::le(int indice, QString *erro)
{
    // Each call resets the budget and the error. So the shared texts, read on the first call,
    // share that call's budget with its worksheet.
    m_restante = m_limites.bytesDescompactados;
    m_erro.clear();
    const auto falhou = [&]() -> std::optional<GradePlanilha> {
        *erro = m_erro;
        return std::nullopt;
    };
    if (!leTextosCompartilhados())
        return falhou();
    // indice must be a position in the list that nomes() returns.
    const Folha &folha = m_folhas.at(indice);
    QByteArray dados;
    if (!leParte(folha.parte, &dados))
        return falhou();

    MontadorGrade grade(m_limites);
    QString detalhe;
    XmlSeguro x(dados, m_limites.profundidadeXml);
    // Only elements inside sheetData are considered; everything before or after it is skipped.
    bool emDados = false;
    // Starting at -1 puts a row or cell without an r attribute at position 0 after the increment.
    int linha = -1;
    int coluna = -1;
    // The cell being read.
    QString tipo;
    int estilo = 0;
    QString valor;
    QString textoEmLinha;
    int emValor = 0;
    int emTexto = 0;
    int emFonetica = 0;
    bool temFormula = false;

    while (x.proximo()) {
        if (x.inicio(u"sheetData")) {
            emDados = true;
        } else if (x.fim(u"sheetData")) {
            emDados = false;
        } else if (!emDados) {
            continue;
        } else if (x.inicio(u"row")) {
            const QString r = x.atributo("r");
            if (r.isEmpty()) {
                // A row without r follows the previous one, so after linha 3 it becomes linha 4.
                ++linha;
            } else {
                bool ok = false;
                linha = r.toInt(&ok) - 1;
                if (!ok || linha < 0 || linha >= 1048576)
                    return danificado(QStringLiteral("número de linha inválido: ") + r), falhou();
            }
            // Columns restart for each row, so the first cell without r in a row is column 0.
            coluna = -1;
        } else if (x.inicio(u"c")) {
            const QString r = x.atributo("r");
            if (r.isEmpty()) {
                ++coluna;
                // A cell without r needs an enclosing row and continues from the previous cell's
                // column.
                if (linha < 0 || coluna >= 16384)
                    return danificado(QStringLiteral("célula fora de uma linha")), falhou();
            } else {
                int l = 0;
                // A cell with r takes both row and column from its reference, even when they
                // differ from the enclosing row.
                if (!leReferencia(r, &l, &coluna))
                    return danificado(QStringLiteral("referência de célula inválida: ") + r), falhou();
                linha = l;
            }
            tipo = x.atributo("t");
            // A missing s parses as 0, the first cell style.
            estilo = x.atributo("s").toInt();
            valor.clear();
            textoEmLinha.clear();
            // Per-cell state is reset when each c element opens.
            temFormula = false;
        } else if (x.inicio(u"f")) {
            temFormula = true;
        } else if (x.inicio(u"v")) {
            ++emValor;
        } else if (x.fim(u"v")) {
            --emValor;
        } else if (x.inicio(u"rPh")) {
            ++emFonetica;
        } else if (x.fim(u"rPh")) {
            --emFonetica;
        } else if (x.inicio(u"t")) {
            ++emTexto;
        } else if (x.fim(u"t")) {
            --emTexto;
        } else if (x.texto()) {
            // Text inside v is the stored value. Inline text comes from t elements outside
            // phonetic runs.
            if (emValor > 0)
                valor += x.textoAtual();
            else if (emTexto > 0 && emFonetica == 0)
                textoEmLinha += x.textoAtual();
        } else if (x.fim(u"c")) {
            if (temFormula && valor.isEmpty() && tipo != u"str") {
                // Only the formula was saved (no value, or an empty one that
                // is not a text result): there is nothing to import, and an
                // empty cell would be misread as a value not given.
                m_erro = QStringLiteral("O arquivo ") + QFileInfo(m_caminho).fileName()
                         + QStringLiteral(": a célula ") + nomeCelula(linha, coluna) + QStringLiteral(" da planilha ")
                         + folha.nome
                         + QStringLiteral(" tem uma fórmula sem resultado gravado (o programa que gravou o arquivo "
                                          "não calculou as fórmulas). Abra o arquivo num programa de planilhas e "
                                          "salve-o novamente.");
                return falhou();
            }
            QString texto;
            if (!textoDaCelula(tipo, estilo, valor, textoEmLinha, texto))
                return falhou();
            // poe enforces the read limits, and its detail becomes the limit message.
            if (!grade.poe(linha, coluna, texto, &detalhe))
                return limite(detalhe), falhou();
        }
    }
    if (!x.falha().isEmpty())
        return danificado(folha.parte + QStringLiteral(": ") + x.falha()), falhou();

    // Building the final grid can also fail on a limit.
    auto g = grade.conclui(&detalhe);
    if (!g)
        return limite(detalhe), falhou();
    return g;
}

} // namespace

std::unique_ptr<FontePlanilha> CriaFonteXlsx(const LimitesLeituraPlanilha &limites)
{
    return std::make_unique<FonteXlsx>(limites);
}

} // namespace quorvel::detalhe

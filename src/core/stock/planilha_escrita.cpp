/*
 * Writes one worksheet of an .xlsx workbook with libxlsxwriter from typed columns and rows of
 * text, and holds the public readers of comma-decimal, dot-grouped numbers that decide whether a
 * value becomes a number cell. GravaPlanilhaXlsx first measures every column over all rows, then
 * writes the title row and each data row. Values their column type can read become numbers or
 * dates, and anything else becomes text. The workbook is built in a temporary folder in
 * libxlsxwriter's constant-memory mode under the C numeric convention, then copied over the target
 * through QSaveFile, so a failure or cancellation leaves the target as it was.
 */
#include "stock/planilha_escrita.h"
#include "util/mensagens_sistema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <cmath>

namespace quorvel {

namespace {

// Cell text is cut to this many UTF-16 units, the spreadsheet format's per-cell character limit.
constexpr int MaximoCaracteresCelula = 32767;
// Upper bound for the width passed to worksheet_set_column, the widest column the spreadsheet
// format allows.
constexpr double LarguraMaximaColuna = 255;

// libxlsxwriter prints numbers with the C library, which follows the
// process's numeric convention (taken from the environment at start-up):
// under a comma locale numeric cells held "10,5" and the workbook could not
// be read. While a workbook is written this thread uses the "C" convention.
class NumerosNoPadraoC
{
public:
    NumerosNoPadraoC()
    {
        // The global locale is duplicated to serve as the base; newlocale takes that copy over on
        // success, so it is freed here only when newlocale fails.
        locale_t atual = duplocale(LC_GLOBAL_LOCALE);
        m_padrao = atual ? newlocale(LC_NUMERIC_MASK, "C", atual) : nullptr;
        if (!m_padrao && atual)
            freelocale(atual);
        // When either call fails, the thread keeps its current locale and numbers are printed as
        // the environment dictates.
        if (m_padrao)
            m_anterior = uselocale(m_padrao);
    }
    ~NumerosNoPadraoC()
    {
        if (m_padrao) {
            // The previous thread locale is put back before the "C" copy is freed, since a locale
            // must not be freed while it is the thread's current one.
            uselocale(m_anterior);
            freelocale(m_padrao);
        }
    }
    NumerosNoPadraoC(const NumerosNoPadraoC &) = delete;
    NumerosNoPadraoC &operator=(const NumerosNoPadraoC &) = delete;

private:
    locale_t m_padrao = nullptr;
    locale_t m_anterior = nullptr;
};

bool digito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits with optional thousands dots in whole groups ("1234", "1.234.567").
// Returns the digits, or empty when the text does not have that form.
QString digitosAgrupados(QStringView t)
{
    QString r;
    if (t.isEmpty())
        return r;
    // Without dots every character must be a digit: "1234" gives "1234", and "12a" gives empty.
    if (!t.contains(u'.')) {
        for (const QChar c : t) {
            if (!digito(c))
                return QString();
        }
        return t.toString();
    }
    const auto grupos = t.split(u'.');
    for (int i = 0; i < grupos.size(); ++i) {
        const QStringView g = grupos.at(i);
        // The first group holds 1 to 3 digits and every later group exactly 3: "1.234.567" gives
        // "1234567", while "12.34" and ".123" give empty.
        if (g.isEmpty() || g.size() > 3 || (i > 0 && g.size() != 3))
            return QString();
        for (const QChar c : g) {
            if (!digito(c))
                return QString();
        }
        r += g;
    }
    return r;
}

// Splits an optional sign off the front.
QStringView semSinal(QStringView t, bool *negativo)
{
    *negativo = false;
    // Only one leading sign is taken: "-12" gives "12" with negativo set, while "--12" leaves
    // "-12", which the digit checks then refuse.
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        *negativo = t.front() == u'-';
        t = t.mid(1);
    }
    return t;
}

bool leDataHora(const QString &texto, bool aceitaHora, lxw_datetime *dh)
{
    const QString t = texto.trimmed();
    // Only the first 10 characters are read as the date, and years before 1900 are refused, so
    // such values go in as text.
    const QDate data = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid() || data.year() < 1900)
        return false;
    QTime hora(0, 0);
    // Anything after the date needs aceitaHora and a space at index 10; the time is tried as
    // hh:mm:ss, then as hh:mm, so "05/03/2021 14:30" yields 14:30:00.
    if (t.size() > 10) {
        if (!aceitaHora || t.at(10) != u' ')
            return false;
        const QString h = t.mid(11).trimmed();
        hora = QTime::fromString(h, QStringLiteral("hh:mm:ss"));
        if (!hora.isValid())
            hora = QTime::fromString(h, QStringLiteral("hh:mm"));
        if (!hora.isValid())
            return false;
    }
    *dh = {data.year(), data.month(), data.day(), hora.hour(), hora.minute(), double(hora.second())};
    return true;
}

// Texts a cell can hold: cut at the cell's limit, never inside a surrogate pair.
QByteArray textoCelula(const QString &texto)
{
    if (texto.size() <= MaximoCaracteresCelula)
        return texto.toUtf8();
    int n = MaximoCaracteresCelula;
    // If the last kept unit is the first half of a surrogate pair, it is dropped too, leaving
    // 32766 units that still convert to valid UTF-8.
    if (texto.at(n - 1).isHighSurrogate())
        --n;
    return texto.left(n).toUtf8();
}

int comprimentoAgrupado(int digitos)
{
    // Adds one thousands dot per full group after the first: 7 digits give 7 + 2 = 9
    // ("1.234.567"), and 3 digits give 3.
    return digitos + std::max(0, (digitos - 1) / 3);
}

// Characters the cell shows, for fitting the column width.
int larguraExibida(TipoColunaPlanilha tipo, const QString &valor, bool lido)
{
    // Values their column type could read are measured as the cell will display them, not as they
    // were typed.
    if (lido) {
        switch (tipo) {
        case TipoColunaPlanilha::Inteiro:
        case TipoColunaPlanilha::Decimal: {
            const QString t = valor.trimmed();
            const bool negativo = t.startsWith(u'-');
            const int virgula = int(t.indexOf(u','));
            const QString inteira = t.left(virgula < 0 ? t.size() : virgula);
            // Only the integer part's digits are counted, so any dots typed are replaced by the
            // grouping the display uses.
            int digitos = 0;
            for (const QChar c : inteira)
                digitos += digito(c) ? 1 : 0;
            int largura = comprimentoAgrupado(std::max(1, digitos)) + (negativo ? 1 : 0);
            if (tipo == TipoColunaPlanilha::Decimal) {
                const int decimais = virgula < 0 ? 0 : int(t.size()) - virgula - 1;
                // A decimal adds the comma and 2 to 10 places. For "-1234,5": 4 digits give 4,
                // plus 1 for the sign is 5, then 1 for the comma and 1 place clamped up to 2,
                // giving 8.
                largura += 1 + std::clamp(decimais, 2, 10);
            }
            return largura;
        }
        case TipoColunaPlanilha::Data:
            return 10;
        case TipoColunaPlanilha::DataHora:
            return 19;
        default:
            break;
        }
    }
    // Text and unread values count their longest line, so a value with line breaks is as wide as
    // its widest line.
    int maior = 0;
    for (const QStringView linha : QStringView(valor).split(u'\n'))
        maior = std::max(maior, int(linha.size()));
    return std::min(maior, MaximoCaracteresCelula);
}

QString descricaoErro(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

struct Formatos
{
    lxw_format *texto = nullptr;
    lxw_format *inteiro = nullptr;
    lxw_format *decimal = nullptr;
    lxw_format *data = nullptr;
    lxw_format *dataHora = nullptr;
};

lxw_format *criaFormato(lxw_workbook *livro, const QString &codigo)
{
    // A null format is passed back as is; the caller treats any null format as lack of memory.
    lxw_format *f = workbook_add_format(livro);
    if (f)
        format_set_num_format(f, codigo.toUtf8().constData());
    return f;
}

// One cell; `valor` is not empty.
lxw_error escreveCelula(lxw_worksheet *folha, lxw_row_t linha, lxw_col_t coluna,
                        TipoColunaPlanilha tipo, const QString &valor, const Formatos &f)
{
    double numero = 0;
    lxw_datetime dh{};
    switch (tipo) {
    case TipoColunaPlanilha::Texto:
        // Text columns use the text format even for values that look numeric.
        return worksheet_write_string(folha, linha, coluna, textoCelula(valor).constData(), f.texto);
    case TipoColunaPlanilha::Inteiro:
        if (LeInteiroPlanilha(valor, &numero))
            return worksheet_write_number(folha, linha, coluna, numero, f.inteiro);
        break;
    case TipoColunaPlanilha::Decimal:
        if (LeDecimalPlanilha(valor, &numero))
            return worksheet_write_number(folha, linha, coluna, numero, f.decimal);
        break;
    case TipoColunaPlanilha::Data:
        if (leDataHora(valor, false, &dh))
            return worksheet_write_datetime(folha, linha, coluna, &dh, f.data);
        break;
    case TipoColunaPlanilha::DataHora:
        if (leDataHora(valor, true, &dh))
            return worksheet_write_datetime(folha, linha, coluna, &dh, f.dataHora);
        break;
    case TipoColunaPlanilha::Outro:
        break;
    }
    // Other fields, and values their type cannot read, go in as text. A long
    // run of digits (a CNPJ, an access key) thus stays text and keeps every digit.
    return worksheet_write_string(folha, linha, coluna, textoCelula(valor).constData(), nullptr);
}

// Uses the same readers as escreveCelula, so each width is measured for the form the cell is
// actually written in.
bool valorLido(TipoColunaPlanilha tipo, const QString &valor)
{
    double n = 0;
    lxw_datetime dh{};
    switch (tipo) {
    case TipoColunaPlanilha::Inteiro:
        return LeInteiroPlanilha(valor, &n);
    case TipoColunaPlanilha::Decimal:
        return LeDecimalPlanilha(valor, &n);
    case TipoColunaPlanilha::Data:
        return leDataHora(valor, false, &dh);
    case TipoColunaPlanilha::DataHora:
        return leDataHora(valor, true, &dh);
    default:
        return false;
    }
}

// Copies the finished workbook over the target in one step.
bool publica(const QString &origem, const QString &destino, QString *erro)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly)) {
        *erro = DescricaoErroArquivo(entrada);
        return false;
    }
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly)) {
        *erro = DescricaoErroArquivo(saida);
        return false;
    }
    // Copies in 1 MiB blocks. An empty read ends the loop both at end of file and on a read error,
    // hence the error check after it.
    QByteArray bloco;
    while (!(bloco = entrada.read(1 << 20)).isEmpty()) {
        if (saida.write(bloco) != bloco.size()) {
            *erro = DescricaoErroArquivo(saida);
            saida.cancelWriting();
            return false;
        }
    }
    if (entrada.error() != QFileDevice::NoError) {
        *erro = DescricaoErroArquivo(entrada);
        // cancelWriting discards the partial copy, so the target keeps its old content.
        saida.cancelWriting();
        return false;
    }
    // commit replaces the target in one step; until it succeeds the old file stays untouched.
    if (!saida.commit()) {
        *erro = DescricaoErroArquivo(saida);
        return false;
    }
    return true;
}

} // namespace

bool LeInteiroPlanilha(const QString &texto, double *valor)
{
    bool negativo = false;
    // The text is trimmed, its sign split off, and the rest must be grouped digits: "+1.234" gives
    // 1234 and " -56 " gives -56, while "1,0" and "1.23" are refused.
    const QString digitos = digitosAgrupados(semSinal(QStringView(texto).trimmed(), &negativo));
    if (digitos.isEmpty())
        return false;
    bool ok = false;
    const double v = digitos.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *valor = negativo ? -v : v;
    return true;
}

bool LeDecimalPlanilha(const QString &texto, double *valor)
{
    bool negativo = false;
    QStringView t = semSinal(QStringView(texto).trimmed(), &negativo);
    QString expoente;
    const qsizetype posE = t.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (posE >= 0) {
        bool negExp = false;
        const QStringView e = semSinal(t.mid(posE + 1), &negExp);
        if (e.isEmpty() || !std::all_of(e.begin(), e.end(), digito))
            return false;
        expoente = (negExp ? QStringLiteral("e-") : QStringLiteral("e")) + e.toString();
        t = t.left(posE);
    }
    const qsizetype virgula = t.indexOf(u',');
    const QStringView inteira = virgula < 0 ? t : t.left(virgula);
    const QStringView fracao = virgula < 0 ? QStringView() : t.mid(virgula + 1);
    // With a comma, the fraction must be a non-empty run of digits, so "1," and "1,2a" are
    // refused.
    if (virgula >= 0 && (fracao.isEmpty() || !std::all_of(fracao.begin(), fracao.end(), digito)))
        return false;
    // A missing integer part before a comma counts as 0, so ",5" gives 0.5; "1.234,56" gives
    // 1234.56 once the dots are dropped.
    QString digitos = inteira.isEmpty() && virgula >= 0 ? QStringLiteral("0") : digitosAgrupados(inteira);
    if (digitos.isEmpty())
        return false;
    if (!fracao.isEmpty())
        digitos += u'.' + fracao.toString();
    bool ok = false;
    const double v = QString(digitos + expoente).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *valor = negativo ? -v : v;
    return true;
}

ResultadoGravacaoPlanilha GravaPlanilhaXlsx(const QString &caminho, const ConteudoPlanilha &conteudo,
                                            const ProgressoPlanilha &progresso)
{
    QString motivo;
    const auto falha = [&](const QString &m) {
        return ResultadoGravacaoPlanilha{SituacaoGravacaoPlanilha::Falhou,
                                         QStringLiteral("Não foi possível gravar a planilha ") + caminho
                                             + QStringLiteral(": ") + m};
    };

    const int colunas = int(conteudo.colunas.size());
    // The title row takes sheet row 0, so there can be at most one fewer data row than the sheet's
    // row count.
    if (colunas > LXW_COL_MAX)
        return falha(QStringLiteral("mais de 16.384 colunas"));
    if (conteudo.linhas.size() > LXW_ROW_MAX - 1)
        return falha(QStringLiteral("mais de 1.048.575 linhas de dados"));
    // The target's folder must already exist; it is not created.
    if (!QFileInfo(QFileInfo(caminho).absolutePath()).isDir())
        return falha(QStringLiteral("pasta inexistente"));

    // The workbook is built in a private folder and copied over the target
    // only when complete.
    QTemporaryDir temporaria;
    if (!temporaria.isValid())
        return falha(QStringLiteral("pasta temporária indisponível"));
    const QString arquivoTemporario = temporaria.filePath(QStringLiteral("planilha.xlsx"));
    // Held in a named array because opcoes.tmpdir points into it until the workbook is closed;
    // libxlsxwriter's own temporary files therefore go into the same private folder and are
    // removed with it.
    QByteArray pastaTemporaria = QFile::encodeName(temporaria.path());

    // Declared before the workbook, so the C numeric convention holds for every write and for
    // workbook_close, and is undone only when the function returns.
    const NumerosNoPadraoC numeros;
    lxw_workbook_options opcoes{};
    // Constant-memory mode writes rows out as they come, to temporary files, instead of holding
    // the whole sheet in memory.
    opcoes.constant_memory = LXW_TRUE;
    opcoes.tmpdir = pastaTemporaria.data();
    lxw_workbook *livro =
        workbook_new_opt(QFile::encodeName(arquivoTemporario).constData(), &opcoes);
    if (!livro)
        return falha(QStringLiteral("a pasta de trabalho não pôde ser criada"));
    // Every failure after creation frees the workbook without closing it, so nothing is published
    // and the temporary folder goes away with its contents.
    const auto abandona = [&](const QString &m) {
        lxw_workbook_free(livro);
        return falha(m);
    };

    const QByteArray nome = conteudo.nomePlanilha.toUtf8();
    // The name is checked before the sheet is added, so a bad name is reported with the library's
    // reason instead of surfacing as a null sheet.
    const lxw_error nomeOk = workbook_validate_sheet_name(livro, nome.constData());
    if (nomeOk != LXW_NO_ERROR)
        return abandona(QStringLiteral("nome de planilha inválido \"") + conteudo.nomePlanilha
                        + QStringLiteral("\" (") + descricaoErro(nomeOk) + u')');
    lxw_worksheet *folha = workbook_add_worksheet(livro, nome.constData());
    Formatos f;
    f.texto = criaFormato(livro, FormatoCelulaTexto);
    f.inteiro = criaFormato(livro, FormatoCelulaInteiro);
    f.decimal = criaFormato(livro, FormatoCelulaDecimal);
    f.data = criaFormato(livro, FormatoCelulaData);
    f.dataHora = criaFormato(livro, FormatoCelulaDataHora);
    // A null sheet or any null format is reported as lack of memory.
    if (!folha || !f.texto || !f.inteiro || !f.decimal || !f.data || !f.dataHora)
        return abandona(QStringLiteral("memória insuficiente"));

    // Column widths fitted to the titles and values, as the spreadsheet's
    // automatic fit does (about one unit per character, plus a margin).
    QList<int> largura(colunas, 0);
    // Widths start at the title's length and grow over every non-empty value of every row, all
    // before any cell is written; values past the column count are ignored.
    for (int c = 0; c < colunas; ++c)
        largura[c] = larguraExibida(TipoColunaPlanilha::Texto, conteudo.colunas.at(c).titulo, false);
    for (const QStringList &linha : conteudo.linhas) {
        for (int c = 0; c < colunas && c < linha.size(); ++c) {
            const QString &v = linha.at(c);
            if (v.isEmpty())
                continue;
            const TipoColunaPlanilha tipo = conteudo.colunas.at(c).tipo;
            largura[c] = std::max(largura[c], larguraExibida(tipo, v, valorLido(tipo, v)));
        }
    }
    for (int c = 0; c < colunas; ++c) {
        // A column whose title and values all measure 0 keeps the default width.
        if (largura.at(c) == 0)
            continue;
        // Two units of margin are added and the total is capped at 255, so a longest value of 9
        // characters gives a width of 11.
        const lxw_error e = worksheet_set_column(
            folha, lxw_col_t(c), lxw_col_t(c), std::min(LarguraMaximaColuna, largura.at(c) + 2.0), nullptr);
        if (e != LXW_NO_ERROR)
            return abandona(descricaoErro(e));
    }

    for (int c = 0; c < colunas; ++c) {
        const QString &titulo = conteudo.colunas.at(c).titulo;
        if (titulo.isEmpty())
            continue;
        const lxw_error e =
            worksheet_write_string(folha, 0, lxw_col_t(c), textoCelula(titulo).constData(), nullptr);
        if (e != LXW_NO_ERROR)
            return abandona(descricaoErro(e));
    }

    const qint64 total = conteudo.linhas.size();
    // Data row r goes to sheet row r + 1 under the titles. Errors name the 1-based sheet row r + 2
    // and column c + 1, so a failure in the first data row's third column reads "linha 2, coluna
    // 3".
    for (qint64 r = 0; r < total; ++r) {
        const QStringList &linha = conteudo.linhas.at(r);
        for (int c = 0; c < colunas && c < linha.size(); ++c) {
            const QString &v = linha.at(c);
            if (v.isEmpty())
                continue;
            const lxw_error e = escreveCelula(folha, lxw_row_t(r + 1), lxw_col_t(c),
                                              conteudo.colunas.at(c).tipo, v, f);
            if (e != LXW_NO_ERROR)
                return abandona(QStringLiteral("linha ") + QString::number(r + 2)
                                + QStringLiteral(", coluna ") + QString::number(c + 1)
                                + QStringLiteral(": ") + descricaoErro(e));
        }
        // Progress is reported after each row as (rows done, total). A false answer frees the
        // workbook and returns Cancelada with no text, leaving the target untouched.
        if (progresso && !progresso(r + 1, total)) {
            lxw_workbook_free(livro);
            return ResultadoGravacaoPlanilha{SituacaoGravacaoPlanilha::Cancelada, QString()};
        }
    }

    // workbook_close writes the file and frees the workbook, so later failures use falha rather
    // than abandona.
    const lxw_error fechamento = workbook_close(livro);
    if (fechamento != LXW_NO_ERROR)
        return falha(descricaoErro(fechamento));
    // The copy runs while the temporary folder still exists; that folder is removed when the
    // function returns.
    if (!publica(arquivoTemporario, caminho, &motivo))
        return falha(motivo);
    return ResultadoGravacaoPlanilha{SituacaoGravacaoPlanilha::Gravada, QString()};
}

} // namespace quorvel

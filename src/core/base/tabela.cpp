/*
 * Keeps an in-memory table of typed fields stored column by column, with a cursor over a filtered
 * and sorted view, an edit buffer, and Qt signals that let grids follow each change. Records live
 * in slots: each column has a text, integer or real vector plus a null flag per slot.
 * m_ordemNatural lists the live slots in storage order, and m_visao lists the slots that pass the
 * filter, sorted by the current order. Edits begin with insere, acrescenta or edita, which fill
 * m_buffer; the buffer reaches the columns only in posta, which runs the event hooks and re-places
 * the record in the view. Carga writes rows straight into the columns with signals held back and
 * rebuilds the view once when it ends, and Registro reads one slot, or the buffer, of its table.
 * While m_controlesDesabilitados is above zero, signals are replaced by m_resetPendente, and the
 * matching habilitaControles emits a full reset.
 */
#include "base/tabela.h"

#include "util/formato_numero.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quorvel {

// ---------------------------------------------------------------------------
// Types and fields
// ---------------------------------------------------------------------------

QString nomeTipoCampo(TipoCampo tipo)
{
    // Gives the display name of each field type; a value outside the listed cases falls through to
    // the empty string.
    switch (tipo) {
    case TipoCampo::Texto: return QStringLiteral("Texto");
    case TipoCampo::Inteiro: return QStringLiteral("Inteiro");
    case TipoCampo::Flutuante: return QStringLiteral("Flutuante");
    case TipoCampo::Data: return QStringLiteral("Data");
    case TipoCampo::Hora: return QStringLiteral("Hora");
    case TipoCampo::DataHora: return QStringLiteral("DataHora");
    case TipoCampo::Booleano: return QStringLiteral("Booleano");
    }
    return QString();
}

bool tipoNumerico(TipoCampo tipo)
{
    return tipo == TipoCampo::Inteiro || tipo == TipoCampo::Flutuante;
}

bool tipoDataOuHora(TipoCampo tipo)
{
    return tipo == TipoCampo::Data || tipo == TipoCampo::Hora || tipo == TipoCampo::DataHora;
}

namespace {

// Builds a field with the alignment its type implies; every other attribute keeps Campo's
// defaults.
Campo novoCampo(const QString &nome, TipoCampo tipo, int tamanho, const QString &rotulo)
{
    Campo c;
    c.nome = nome;
    c.tipo = tipo;
    c.tamanho = tamanho;
    c.rotulo = rotulo;
    c.alinhamento = Campo::alinhamentoPorTipo(tipo);
    return c;
}

// How a field type is stored. Only Texto uses the text vector and only Flutuante uses the real
// vector. Inteiro, Data, Hora, DataHora and Booleano all share the integer vector, holding a
// number, a Julian day, ms since midnight, ms since the epoch and 0/1 respectively.
enum class Armazenamento { Texto, Inteiro, Real };

Armazenamento armazenamento(TipoCampo tipo)
{
    switch (tipo) {
    case TipoCampo::Texto: return Armazenamento::Texto;
    case TipoCampo::Flutuante: return Armazenamento::Real;
    default: return Armazenamento::Inteiro;
    }
}

// Reads the date-time's wall-clock date and time as if they were UTC and stores the result as ms
// since the epoch, so the stored number does not depend on the machine's time zone. The wall clock
// at one second past midnight of the epoch day gives 1000. dataHoraDeMs undoes this.
qint64 msDataHora(const QDateTime &dt)
{
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
}

// Rebuilds a date-time with the same wall-clock fields in local time, so a round trip through
// msDataHora keeps the shown date and time.
QDateTime dataHoraDeMs(qint64 ms)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime(utc.date(), utc.time());
}

// A midnight value gives only dd/MM/yyyy; any other time appends a space and hh:mm:ss.
QString formataDataHora(const QDateTime &dt)
{
    QString r = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    if (dt.time() != QTime(0, 0))
        r += QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
    return r;
}

// Accepts one- or two-digit day and month and a two- or four-digit year. Day and month are not
// range-checked here; an impossible day or month gives an invalid QDate, which callers treat as a
// failed parse.
QDate leData(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return QDate();
    int ano = m.captured(3).toInt();
    // A two-digit year below 50 goes to the 2000s and 50 or above to the 1900s: 49 becomes 2049
    // and 50 becomes 1950.
    if (m.captured(3).size() == 2)
        ano += ano < 50 ? 2000 : 1900;
    return QDate(ano, m.captured(2).toInt(), m.captured(1).toInt());
}

// Accepts h:mm or h:mm:ss. A missing seconds group captures an empty string, whose toInt() is 0.
// Out-of-range parts such as 25:00 give an invalid QTime.
QTime leHora(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return QTime();
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

Qt::CaseSensitivity sensibilidade(bool semCaixa)
{
    return semCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

} // namespace

Campo Campo::texto(const QString &nome, int tamanho, const QString &rotulo)
{
    return novoCampo(nome, TipoCampo::Texto, tamanho, rotulo);
}

// Non-text fields are built with size 0; only text fields carry a length, and that length is what
// cuts stored text through tamanhoEfetivo.
Campo Campo::inteiro(const QString &nome, const QString &rotulo)
{
    return novoCampo(nome, TipoCampo::Inteiro, 0, rotulo);
}

Campo Campo::flutuante(const QString &nome, const QString &rotulo)
{
    return novoCampo(nome, TipoCampo::Flutuante, 0, rotulo);
}

Campo Campo::data(const QString &nome, const QString &rotulo)
{
    return novoCampo(nome, TipoCampo::Data, 0, rotulo);
}

Campo Campo::dataHora(const QString &nome, const QString &rotulo)
{
    return novoCampo(nome, TipoCampo::DataHora, 0, rotulo);
}

// Dates and times are centred, numbers are right-aligned, and text and booleans are left-aligned.
Alinhamento Campo::alinhamentoPorTipo(TipoCampo tipo)
{
    if (tipoDataOuHora(tipo))
        return Alinhamento::Centro;
    if (tipoNumerico(tipo))
        return Alinhamento::Direita;
    return Alinhamento::Esquerda;
}

// Invalid or null values give the empty string, booleans give True or False, and floats go through
// FloatToStr. Filters on non-text fields match against this form, and so do Registro reads of text
// from a non-text field.
QString textoSimplesDoValor(TipoCampo tipo, const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return QString();
    switch (tipo) {
    case TipoCampo::Texto: return valor.toString();
    case TipoCampo::Inteiro: return QString::number(valor.toLongLong());
    case TipoCampo::Flutuante: return FloatToStr(valor.toDouble());
    case TipoCampo::Data: return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TipoCampo::Hora: return valor.toTime().toString(QStringLiteral("hh:mm:ss"));
    case TipoCampo::DataHora: return formataDataHora(valor.toDateTime());
    case TipoCampo::Booleano: return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

namespace {

// Typed reads of a field's value, shared by the current record and Registro.
// A text field is read as a Brazilian number; a missing value gives 0.
double realDoValor(TipoCampo tipo, const QVariant &v)
{
    if (!v.isValid())
        return 0.0;
    if (tipo == TipoCampo::Texto)
        return LeNumeroBrasileiro(v.toString());
    return v.toDouble();
}

qint64 inteiroDoValor(TipoCampo tipo, const QVariant &v)
{
    if (!v.isValid())
        return 0;
    if (tipo == TipoCampo::Texto)
        return qint64(LeNumeroBrasileiro(v.toString()));
    if (tipo == TipoCampo::Flutuante)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

QDate dataDoValor(const QVariant &v)
{
    // A date read of a date-time value drops its time; other variants convert through toDate.
    return v.userType() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime dataHoraDoValor(const QVariant &v)
{
    // A date read as a date-time is taken at midnight.
    return v.userType() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

} // namespace

// ---------------------------------------------------------------------------
// Filtro
// ---------------------------------------------------------------------------

Filtro Filtro::contem(const QString &campo, const QString &texto)
{
    // Each factory makes a filter with a single condition; combine filters with e() to require
    // several.
    Filtro f;
    f.condicoes.append({Tipo::Contem, campo, texto, {}});
    return f;
}

Filtro Filtro::comecaCom(const QString &campo, const QString &texto)
{
    Filtro f;
    f.condicoes.append({Tipo::ComecaCom, campo, texto, {}});
    return f;
}

Filtro Filtro::igual(const QString &campo, const QVariant &valor)
{
    Filtro f;
    f.condicoes.append({Tipo::Igual, campo, valor, {}});
    return f;
}

Filtro Filtro::predicado(std::function<bool(const Registro &)> funcao)
{
    Filtro f;
    f.condicoes.append({Tipo::Predicado, QString(), QVariant(), std::move(funcao)});
    return f;
}

// Appends the other filter's conditions to this one. The result keeps a record only if every
// condition of both holds, because passaFiltro stops at the first one that fails.
Filtro &Filtro::e(const Filtro &outro)
{
    condicoes += outro.condicoes;
    return *this;
}

// ---------------------------------------------------------------------------
// Tabela: fields and storage
// ---------------------------------------------------------------------------

Tabela::Tabela(const QString &nome, QObject *pai) : QObject(pai), m_nome(nome)
{
    // Registers EstadoTabela with Qt's meta-type system, so the estadoMudou argument can be used
    // where a registered type is needed, such as queued connections.
    qRegisterMetaType<quorvel::EstadoTabela>();
}

Tabela::~Tabela() = default;

// Adds a column with one null cell per existing slot, so every column keeps m_capacidade entries.
// An open edit is cancelled first, because its buffer has one cell per old field. Returns the new
// field's index.
int Tabela::adicionaCampo(const Campo &campo)
{
    if (emEdicao())
        cancela();
    m_campos.append(campo);
    m_colunas.emplace_back();
    Coluna &c = m_colunas.back();
    c.nulos.assign(size_t(m_capacidade), 1);
    switch (armazenamento(campo.tipo)) {
    case Armazenamento::Texto: c.textos.resize(size_t(m_capacidade)); break;
    case Armazenamento::Inteiro: c.inteiros.assign(size_t(m_capacidade), 0); break;
    case Armazenamento::Real: c.reais.assign(size_t(m_capacidade), 0.0); break;
    }
    // The order holds field indexes resolved from names, so it is resolved again in case the new
    // field is one of those names.
    if (!m_ordem.campos.isEmpty())
        normalizaOrdem(m_ordem);
    // With controls disabled, the structure signal is not sent; m_resetPendente records that a
    // reset is owed.
    if (m_controlesDesabilitados == 0)
        Q_EMIT estruturaAlterada();
    else
        m_resetPendente = true;
    return int(m_campos.size()) - 1;
}

// Replaces all fields and drops every record, slot and the current order. Defined indexes stay in
// m_indices; only the current one is forgotten.
void Tabela::defineCampos(const QVector<Campo> &campos)
{
    if (emEdicao())
        cancela();
    if (m_controlesDesabilitados == 0)
        Q_EMIT redefinindo();
    m_campos.clear();
    m_colunas.clear();
    m_idDoSlot.clear();
    m_slotsLivres.clear();
    m_capacidade = 0;
    m_ordemNatural.clear();
    m_visao.clear();
    m_linha = -1;
    m_fim = m_inicio = true;
    // Remembers whether the caller already had controls off, so the final signals are sent only
    // when nobody outside is holding them back.
    const bool desabilitados = m_controlesDesabilitados;
    ++m_controlesDesabilitados; // hold back estruturaAlterada per field
    for (const Campo &c : campos)
        adicionaCampo(c);
    --m_controlesDesabilitados;
    // The order is cleared after the fields are added, so old field names are not resolved against
    // the new fields once loading ends.
    m_ordem = DefinicaoIndice();
    m_ordemCampos.clear();
    m_nomeIndiceAtual.clear();
    if (!desabilitados) {
        m_resetPendente = false;
        Q_EMIT estruturaAlterada();
        Q_EMIT dadosRedefinidos();
    }
}

// Field names match without regard to case. The first match wins, and -1 means no match.
int Tabela::indiceCampo(const QString &nome) const
{
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos.at(i).nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Like indiceCampo, but an unknown name throws std::out_of_range naming the field and the table.
int Tabela::exige(const QString &nome) const
{
    const int i = indiceCampo(nome);
    if (i < 0)
        throw std::out_of_range(QStringLiteral("Campo '%1' não encontrado na tabela %2")
                                    .arg(nome, m_nome)
                                    .toStdString());
    return i;
}

// Applies the change to a copy and then restores nome, tipo and tamanho. Only presentation and
// rule attributes can change this way, so the column storage chosen by the type and the existing
// text lengths stay valid.
void Tabela::alteraCampo(int indice, const std::function<void(Campo &)> &alteracao)
{
    Campo c = m_campos.at(indice);
    alteracao(c);
    c.nome = m_campos.at(indice).nome;
    c.tipo = m_campos.at(indice).tipo;
    c.tamanho = m_campos.at(indice).tamanho;
    m_campos[indice] = c;
    if (m_controlesDesabilitados == 0)
        Q_EMIT estruturaAlterada();
    else
        m_resetPendente = true;
}

void Tabela::defineVisivel(const QString &campo, bool visivel)
{
    alteraCampo(exige(campo), [visivel](Campo &c) { c.visivel = visivel; });
}

void Tabela::defineSomenteLeitura(const QString &campo, bool somenteLeitura)
{
    alteraCampo(exige(campo), [somenteLeitura](Campo &c) { c.somenteLeitura = somenteLeitura; });
}

void Tabela::defineObrigatorio(const QString &campo, bool obrigatorio)
{
    alteraCampo(exige(campo), [obrigatorio](Campo &c) { c.obrigatorio = obrigatorio; });
}

void Tabela::defineRotulo(const QString &campo, const QString &rotulo)
{
    alteraCampo(exige(campo), [&rotulo](Campo &c) { c.rotulo = rotulo; });
}

QStringList Tabela::nomesCampos() const
{
    QStringList r;
    for (const Campo &c : m_campos)
        r << c.nome;
    return r;
}

QStringList Tabela::nomesCamposVisiveis() const
{
    QStringList r;
    for (const Campo &c : m_campos)
        if (c.visivel)
            r << c.nome;
    return r;
}

// Grows every column to at least `slots` entries. The growth is by half, with a minimum of 16, so
// repeated single inserts amortize: capacity 0 becomes 16, 16 becomes 24, and 24 becomes 36.
void Tabela::garanteCapacidade(int slots)
{
    if (slots <= m_capacidade)
        return;
    int nova = std::max(slots, m_capacidade < 16 ? 16 : m_capacidade + m_capacidade / 2);
    for (int f = 0; f < m_campos.size(); ++f) {
        Coluna &c = m_colunas[size_t(f)];
        c.nulos.resize(size_t(nova), 1);
        switch (armazenamento(m_campos.at(f).tipo)) {
        case Armazenamento::Texto: c.textos.resize(size_t(nova)); break;
        case Armazenamento::Inteiro: c.inteiros.resize(size_t(nova), 0); break;
        case Armazenamento::Real: c.reais.resize(size_t(nova), 0.0); break;
        }
    }
    m_idDoSlot.resize(size_t(nova), -1);
    // New slots are pushed from the highest down, so novoSlot, which pops from the back, hands out
    // the lowest new slot first.
    for (int s = nova - 1; s >= m_capacidade; --s)
        m_slotsLivres.push_back(s);
    m_capacidade = nova;
}

// Takes a free slot, gives it the next bookmark id and clears every cell to null. Ids come from
// m_proximoId, which this code only increments, so a bookmark taken before a delete does not land
// on a later record.
int Tabela::novoSlot()
{
    if (m_slotsLivres.empty())
        garanteCapacidade(m_capacidade + 1);
    const int slot = m_slotsLivres.back();
    m_slotsLivres.pop_back();
    m_idDoSlot[size_t(slot)] = m_proximoId++;
    for (int f = 0; f < m_campos.size(); ++f) {
        Coluna &c = m_colunas[size_t(f)];
        c.nulos[size_t(slot)] = 1;
        if (!c.textos.empty())
            c.textos[size_t(slot)].clear();
        if (!c.inteiros.empty())
            c.inteiros[size_t(slot)] = 0;
        if (!c.reais.empty())
            c.reais[size_t(slot)] = 0.0;
    }
    return slot;
}

// Marks the slot free with id -1 and releases its text storage. Numeric cells are left as they
// are; novoSlot resets them when the slot is taken again.
void Tabela::liberaSlot(int slot)
{
    m_idDoSlot[size_t(slot)] = -1;
    for (Coluna &c : m_colunas)
        if (!c.textos.empty())
            c.textos[size_t(slot)] = QString();
    m_slotsLivres.push_back(slot);
}

bool Tabela::celulaNula(int slot, int campo) const
{
    return m_colunas[size_t(campo)].nulos[size_t(slot)] != 0;
}

// Copies one cell into a Celula. Only the member matching the field's storage (s, i or d) is
// filled, and a null cell leaves all of them at their defaults.
Tabela::Celula Tabela::celula(int slot, int campo) const
{
    Celula r;
    const Coluna &c = m_colunas[size_t(campo)];
    r.nulo = c.nulos[size_t(slot)] != 0;
    if (r.nulo)
        return r;
    switch (armazenamento(m_campos.at(campo).tipo)) {
    case Armazenamento::Texto: r.s = c.textos[size_t(slot)]; break;
    case Armazenamento::Inteiro: r.i = c.inteiros[size_t(slot)]; break;
    case Armazenamento::Real: r.d = c.reais[size_t(slot)]; break;
    }
    return r;
}

// A null cell also zeroes the stored value, so a slot never keeps a stale value under a null flag.
void Tabela::gravaCelula(int slot, int campo, const Celula &v)
{
    Coluna &c = m_colunas[size_t(campo)];
    c.nulos[size_t(slot)] = v.nulo ? 1 : 0;
    switch (armazenamento(m_campos.at(campo).tipo)) {
    case Armazenamento::Texto: c.textos[size_t(slot)] = v.nulo ? QString() : v.s; break;
    case Armazenamento::Inteiro: c.inteiros[size_t(slot)] = v.nulo ? 0 : v.i; break;
    case Armazenamento::Real: c.reais[size_t(slot)] = v.nulo ? 0.0 : v.d; break;
    }
}

// Turns a Celula into the QVariant of the field's type by decoding the integer storage: a Julian
// day for Data, ms since midnight for Hora, UTC-read ms for DataHora, and nonzero as true for
// Booleano.
QVariant Tabela::valorCelula(int campo, const Celula &c) const
{
    if (c.nulo)
        return QVariant();
    switch (m_campos.at(campo).tipo) {
    case TipoCampo::Texto: return c.s;
    case TipoCampo::Inteiro: return c.i;
    case TipoCampo::Flutuante: return c.d;
    case TipoCampo::Data: return QDate::fromJulianDay(c.i);
    case TipoCampo::Hora: return QTime::fromMSecsSinceStartOfDay(int(c.i));
    case TipoCampo::DataHora: return dataHoraDeMs(c.i);
    case TipoCampo::Booleano: return c.i != 0;
    }
    return QVariant();
}

// Decodes the same way as valorCelula, but reads straight from the columns without building a
// Celula.
QVariant Tabela::valorSlot(int slot, int campo) const
{
    const Coluna &c = m_colunas[size_t(campo)];
    if (c.nulos[size_t(slot)])
        return QVariant();
    switch (m_campos.at(campo).tipo) {
    case TipoCampo::Texto: return c.textos[size_t(slot)];
    case TipoCampo::Inteiro: return c.inteiros[size_t(slot)];
    case TipoCampo::Flutuante: return c.reais[size_t(slot)];
    case TipoCampo::Data: return QDate::fromJulianDay(c.inteiros[size_t(slot)]);
    case TipoCampo::Hora: return QTime::fromMSecsSinceStartOfDay(int(c.inteiros[size_t(slot)]));
    case TipoCampo::DataHora: return dataHoraDeMs(c.inteiros[size_t(slot)]);
    case TipoCampo::Booleano: return c.inteiros[size_t(slot)] != 0;
    }
    return QVariant();
}

// Parses typed text into a Celula for the field and returns false when the text does not fit the
// type; c may then be partly changed. Text fields keep the text untrimmed, cut to the field's
// length. For every other type, blank or all-space text means null.
bool Tabela::converteTexto(int campo, const QString &texto, Celula &c) const
{
    const Campo &f = m_campos.at(campo);
    if (f.tipo == TipoCampo::Texto) {
        c.nulo = false;
        c.s = texto.left(f.tamanhoEfetivo());
        return true;
    }
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        c = Celula();
        return true;
    }
    bool ok = false;
    switch (f.tipo) {
    case TipoCampo::Inteiro: {
        const double v = LeNumeroBrasileiro(t, &ok);
        // An integer must parse and have no fractional part, so 2.5 is refused rather than
        // rounded. Magnitudes above 9e18 are refused so the cast to qint64 cannot overflow.
        if (!ok || v != std::floor(v) || std::fabs(v) > 9.0e18)
            return false;
        c.nulo = false;
        c.i = qint64(v);
        return true;
    }
    case TipoCampo::Flutuante: {
        const double v = LeNumeroBrasileiro(t, &ok);
        if (!ok)
            return false;
        c.nulo = false;
        c.d = v;
        return true;
    }
    case TipoCampo::Data: {
        QDate d = leData(t);
        if (!d.isValid()) {
            // A date field also takes a date followed by a time; only the part before the first
            // space is kept.
            const int espaco = t.indexOf(QLatin1Char(' '));
            if (espaco > 0)
                d = leData(t.left(espaco));
        }
        if (!d.isValid())
            return false;
        c.nulo = false;
        c.i = d.toJulianDay();
        return true;
    }
    case TipoCampo::Hora: {
        const QTime h = leHora(t);
        if (!h.isValid())
            return false;
        c.nulo = false;
        c.i = h.msecsSinceStartOfDay();
        return true;
    }
    case TipoCampo::DataHora: {
        // A date-time takes a date alone, which means midnight, or a date and one time separated
        // by spaces. Three or more parts fail.
        const QStringList partes = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QDate d = leData(partes.value(0));
        QTime h(0, 0);
        if (partes.size() > 2)
            return false;
        if (partes.size() == 2)
            h = leHora(partes.at(1));
        if (!d.isValid() || !h.isValid())
            return false;
        c.nulo = false;
        c.i = msDataHora(QDateTime(d, h));
        return true;
    }
    case TipoCampo::Booleano: {
        static const QStringList verdade = {QStringLiteral("TRUE"), QStringLiteral("S"), QStringLiteral("SIM"),
                                            QStringLiteral("1"), QStringLiteral("VERDADEIRO")};
        static const QStringList falso = {QStringLiteral("FALSE"), QStringLiteral("N"), QStringLiteral("NÃO"),
                                          QStringLiteral("NAO"), QStringLiteral("0"), QStringLiteral("FALSO")};
        // Booleans accept TRUE, S, SIM, 1 and VERDADEIRO, or FALSE, N, NÃO, NAO, 0 and FALSO, in
        // any case. Anything else fails instead of becoming false.
        const QString u = t.toUpper();
        if (verdade.contains(u)) {
            c.nulo = false;
            c.i = 1;
            return true;
        }
        if (falso.contains(u)) {
            c.nulo = false;
            c.i = 0;
            return true;
        }
        return false;
    }
    case TipoCampo::Texto:
        break;
    }
    return false;
}

// Converts any QVariant into a Celula for the field. An invalid or null variant gives a null cell.
// Returns false, and the caller keeps its old value, when the variant does not fit the type.
bool Tabela::converte(int campo, const QVariant &v, Celula &c) const
{
    if (!v.isValid() || v.isNull()) {
        c = Celula();
        return true;
    }
    const Campo &f = m_campos.at(campo);
    const int tipoV = v.userType();
    // A string for a non-text field is parsed exactly like typed input, so a string variant "1,5"
    // and typed text "1,5" give the same cell.
    if (tipoV == QMetaType::QString && f.tipo != TipoCampo::Texto)
        return converteTexto(campo, v.toString(), c);
    bool ok = true;
    switch (f.tipo) {
    // For a text field, doubles, dates and date-times take the same text form that
    // textoSimplesDoValor uses, and converteTexto then applies the length cut.
    case TipoCampo::Texto: {
        QString s;
        if (tipoV == QMetaType::Double || tipoV == QMetaType::Float)
            s = FloatToStr(v.toDouble());
        else if (tipoV == QMetaType::QDate)
            s = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        else if (tipoV == QMetaType::QDateTime)
            s = formataDataHora(v.toDateTime());
        else
            s = v.toString();
        return converteTexto(campo, s, c);
    }
    case TipoCampo::Inteiro:
        // A double into an integer field is rounded, not refused as typed text would be: 2.6 gives
        // 3.
        if (tipoV == QMetaType::Double || tipoV == QMetaType::Float)
            c.i = qint64(std::llround(v.toDouble()));
        else
            c.i = v.toLongLong(&ok);
        break;
    case TipoCampo::Flutuante:
        c.d = v.toDouble(&ok);
        break;
    case TipoCampo::Data:
        // Date and time fields accept only date, time or date-time variants as listed per type;
        // any other variant, such as an int, fails.
        if (tipoV == QMetaType::QDateTime)
            c.i = v.toDateTime().date().toJulianDay();
        else if (tipoV == QMetaType::QDate)
            c.i = v.toDate().toJulianDay();
        else
            ok = false;
        break;
    case TipoCampo::Hora:
        if (tipoV == QMetaType::QTime)
            c.i = v.toTime().msecsSinceStartOfDay();
        else if (tipoV == QMetaType::QDateTime)
            c.i = v.toDateTime().time().msecsSinceStartOfDay();
        else
            ok = false;
        break;
    case TipoCampo::DataHora:
        if (tipoV == QMetaType::QDateTime)
            c.i = msDataHora(v.toDateTime());
        else if (tipoV == QMetaType::QDate)
            c.i = msDataHora(QDateTime(v.toDate(), QTime(0, 0)));
        else
            ok = false;
        break;
    case TipoCampo::Booleano:
        // Booleans take any variant through toBool.
        c.i = v.toBool() ? 1 : 0;
        break;
    }
    if (!ok)
        return false;
    c.nulo = false;
    return true;
}

// ---------------------------------------------------------------------------
// Cursor and view
// ---------------------------------------------------------------------------

int Tabela::slotAtual() const
{
    // Gives the slot under the cursor, or -1 when the view is empty or the cursor is off it.
    if (m_linha < 0 || m_linha >= int(m_visao.size()))
        return -1;
    return m_visao[size_t(m_linha)];
}

// A linear search for the slot's row in the view; -1 means the filter hides it or it is not
// stored.
int Tabela::posicaoNaVisao(int slot) const
{
    const auto it = std::find(m_visao.begin(), m_visao.end(), slot);
    return it == m_visao.end() ? -1 : int(it - m_visao.begin());
}

// Clamps the row into the view, so -1 is only possible for an empty view, and signals only when
// the row number changes. Callers set m_linha to -2 first to force the signal when the record
// under an unchanged row number has changed.
void Tabela::moveCursor(int linha)
{
    if (linha >= int(m_visao.size()))
        linha = int(m_visao.size()) - 1;
    if (linha < 0 && !m_visao.empty())
        linha = 0;
    if (linha != m_linha) {
        m_linha = linha;
        if (m_controlesDesabilitados == 0)
            Q_EMIT registroAtualMudou(m_linha);
    }
}

// Signals only real changes of state, and only while controls are enabled.
void Tabela::mudaEstado(EstadoTabela e)
{
    if (e == m_estado)
        return;
    m_estado = e;
    if (m_controlesDesabilitados == 0)
        Q_EMIT estadoMudou(e);
}

// Moving away from an open edit posts it first; if the post fails, the move is blocked and the
// edit stays open.
bool Tabela::confirmaNavegacao()
{
    return !emEdicao() || posta();
}

bool Tabela::primeiro()
{
    if (!confirmaNavegacao())
        return false;
    moveCursor(m_visao.empty() ? -1 : 0);
    m_inicio = true;
    m_fim = m_visao.empty();
    return true;
}

bool Tabela::ultimo()
{
    if (!confirmaNavegacao())
        return false;
    moveCursor(int(m_visao.size()) - 1);
    m_fim = true;
    m_inicio = m_visao.empty();
    return true;
}

bool Tabela::proximo()
{
    if (!confirmaNavegacao())
        return false;
    // Past the last row the cursor stays put and only m_fim is set. A loop that calls proximo
    // until m_fim is set therefore handles the last row once and then stops.
    if (m_linha + 1 >= int(m_visao.size())) {
        m_fim = true;
    } else {
        moveCursor(m_linha + 1);
        m_fim = false;
    }
    m_inicio = false;
    return true;
}

bool Tabela::anterior()
{
    if (!confirmaNavegacao())
        return false;
    // Before the first row only m_inicio is set; the cursor stays on row 0.
    if (m_linha <= 0) {
        m_inicio = true;
    } else {
        moveCursor(m_linha - 1);
        m_inicio = false;
    }
    m_fim = false;
    return true;
}

bool Tabela::vaiParaLinha(int linha)
{
    if (!confirmaNavegacao())
        return false;
    // A row outside the view is refused without moving the cursor, but an open edit has already
    // been posted by then.
    if (linha < 0 || linha >= int(m_visao.size()))
        return false;
    moveCursor(linha);
    m_fim = m_inicio = false;
    return true;
}

// Resolves m_ordem's field names into indexes with per-field descending and case-insensitive
// flags; names not found are skipped. The parameter is ignored and m_ordem is what gets read, so
// the cached vectors are written through a const_cast from a const method.
void Tabela::normalizaOrdem(DefinicaoIndice &d) const
{
    Q_UNUSED(d);
    auto *self = const_cast<Tabela *>(this);
    self->m_ordemCampos.clear();
    self->m_ordemDesc.clear();
    self->m_ordemSemCaixa.clear();
    for (const QString &nome : m_ordem.campos) {
        const int i = indiceCampo(nome.trimmed());
        if (i < 0)
            continue;
        auto contem = [&nome](const QStringList &l) {
            for (const QString &x : l)
                if (x.trimmed().compare(nome.trimmed(), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        self->m_ordemCampos.push_back(i);
        // A field is descending if the whole index is, or if its name appears in
        // camposDescendentes; names are compared trimmed and without case. The case-insensitive
        // flag is decided the same way.
        self->m_ordemDesc.push_back(m_ordem.descendente || contem(m_ordem.camposDescendentes));
        self->m_ordemSemCaixa.push_back(m_ordem.semCaixa || contem(m_ordem.camposSemCaixa));
    }
}

// Compares two slots by each order field in turn; the first difference decides, and 0 means equal
// on every key.
int Tabela::comparaSlots(int a, int b) const
{
    for (size_t k = 0; k < m_ordemCampos.size(); ++k) {
        const int r = comparaCampo(k, a, b);
        if (r != 0)
            return r;
    }
    return 0;
}

// Compares one order field. A null sorts before any value, text uses the field's case option, and
// a descending field flips the sign: values 3 and 7 give -1 ascending and 1 descending.
int Tabela::comparaCampo(size_t k, int a, int b) const
{
    {
        const int f = m_ordemCampos[k];
        const Coluna &c = m_colunas[size_t(f)];
        const bool na = c.nulos[size_t(a)] != 0;
        const bool nb = c.nulos[size_t(b)] != 0;
        int r = 0;
        if (na || nb) {
            r = na == nb ? 0 : (na ? -1 : 1);
        } else {
            switch (armazenamento(m_campos.at(f).tipo)) {
            case Armazenamento::Texto:
                r = c.textos[size_t(a)].compare(c.textos[size_t(b)], sensibilidade(m_ordemSemCaixa[k]));
                break;
            case Armazenamento::Inteiro: {
                const qint64 x = c.inteiros[size_t(a)], y = c.inteiros[size_t(b)];
                r = x < y ? -1 : (x > y ? 1 : 0);
                break;
            }
            case Armazenamento::Real: {
                const double x = c.reais[size_t(a)], y = c.reais[size_t(b)];
                r = x < y ? -1 : (x > y ? 1 : 0);
                break;
            }
            }
        }
        return m_ordemDesc[k] ? -r : r;
    }
}

// A slot passes only if every condition holds; predicates receive a Registro of the stored slot,
// not the edit buffer.
bool Tabela::passaFiltro(int slot) const
{
    const Qt::CaseSensitivity cs = sensibilidade(m_filtroSemCaixa);
    for (const Filtro::Condicao &cond : m_filtro.condicoes) {
        if (cond.tipo == Filtro::Tipo::Predicado) {
            if (cond.predicado && !cond.predicado(Registro(this, slot, false)))
                return false;
            continue;
        }
        // A condition naming an unknown field rejects every slot, and so does an Igual value that
        // cannot be converted to the field's type.
        const int f = indiceCampo(cond.campo);
        if (f < 0)
            return false;
        const Coluna &c = m_colunas[size_t(f)];
        const bool nulo = c.nulos[size_t(slot)] != 0;
        if (cond.tipo == Filtro::Tipo::Igual) {
            Celula v;
            if (!converte(f, cond.valor, v))
                return false;
            if (m_campos.at(f).tipo == TipoCampo::Texto && !v.nulo && v.s.isEmpty())
                v.nulo = true; // '' matches an empty text
            // When either side is null, a null target matches a null cell or an empty text, and a
            // non-null target matches neither.
            if (v.nulo || nulo) {
                const bool vazio = nulo || (m_campos.at(f).tipo == TipoCampo::Texto && c.textos[size_t(slot)].isEmpty());
                if (v.nulo != vazio)
                    return false;
                continue;
            }
            switch (armazenamento(m_campos.at(f).tipo)) {
            case Armazenamento::Texto:
                if (c.textos[size_t(slot)].compare(v.s, cs) != 0)
                    return false;
                break;
            case Armazenamento::Inteiro:
                if (c.inteiros[size_t(slot)] != v.i)
                    return false;
                break;
            case Armazenamento::Real:
                if (c.reais[size_t(slot)] != v.d)
                    return false;
                break;
            }
            continue;
        }
        // Contem and ComecaCom compare text. A null cell matches only an empty target. Non-text
        // fields are matched against their plain text form, so an Inteiro 1234 passes ComecaCom
        // "12".
        const QString alvo = cond.valor.toString();
        if (nulo) {
            if (!alvo.isEmpty())
                return false;
            continue;
        }
        const QString texto = m_campos.at(f).tipo == TipoCampo::Texto
                                  ? c.textos[size_t(slot)]
                                  : textoSimplesDoValor(m_campos.at(f).tipo, valorSlot(slot, f));
        const bool ok = cond.tipo == Filtro::Tipo::Contem ? texto.contains(alvo, cs) : texto.startsWith(alvo, cs);
        if (!ok)
            return false;
    }
    return true;
}

// Rebuilds the view from the natural order in three steps: apply the filter, sort by the order
// fields, then put the cursor back on the record that was current.
void Tabela::reconstroiVisao(int slotAtualAntes)
{
    m_visao.clear();
    m_visao.reserve(m_ordemNatural.size());
    if (m_filtro.vazio()) {
        m_visao = m_ordemNatural;
    } else {
        for (int s : m_ordemNatural)
            if (passaFiltro(s))
                m_visao.push_back(s);
    }
    if (!m_ordemCampos.empty()) {
        // Case-insensitive text keys are folded once, so the sort compares
        // plain strings instead of folding on every comparison.
        std::vector<std::vector<QString>> dobradas(m_ordemCampos.size());
        bool temDobradas = false;
        for (size_t k = 0; k < m_ordemCampos.size(); ++k) {
            const int f = m_ordemCampos[k];
            if (!m_ordemSemCaixa[k] || m_campos.at(f).tipo != TipoCampo::Texto)
                continue;
            temDobradas = true;
            // Folded keys are indexed by slot, so each vector is sized to the capacity even though
            // only view slots are filled.
            dobradas[k].resize(size_t(m_capacidade));
            for (int s : m_visao)
                dobradas[k][size_t(s)] = m_colunas[size_t(f)].textos[size_t(s)].toCaseFolded();
        }
        if (!temDobradas) {
            // Rows already in order (a table stored by its index) are left as
            // they are: a stable sort would not move them.
            const auto menor = [this](int a, int b) { return comparaSlots(a, b) < 0; };
            if (!std::is_sorted(m_visao.begin(), m_visao.end(), menor))
                std::stable_sort(m_visao.begin(), m_visao.end(), menor);
        } else {
            std::stable_sort(m_visao.begin(), m_visao.end(), [&](int a, int b) {
                for (size_t k = 0; k < m_ordemCampos.size(); ++k) {
                    int r;
                    if (!dobradas[k].empty()) {
                        const Coluna &c = m_colunas[size_t(m_ordemCampos[k])];
                        const bool na = c.nulos[size_t(a)] != 0, nb = c.nulos[size_t(b)] != 0;
                        r = (na || nb) ? (na == nb ? 0 : (na ? -1 : 1))
                                       : dobradas[k][size_t(a)].compare(dobradas[k][size_t(b)]);
                        if (m_ordemDesc[k])
                            r = -r;
                    } else {
                        r = comparaCampo(k, a, b);
                    }
                    if (r != 0)
                        return r < 0;
                }
                return false;
            });
        }
    }
    // The cursor follows the record that was current; if the filter now hides it, or nothing was
    // current, the first row becomes current.
    int linha = slotAtualAntes >= 0 ? posicaoNaVisao(slotAtualAntes) : -1;
    if (linha < 0)
        linha = m_visao.empty() ? -1 : 0;
    m_linha = -2; // force the signal
    moveCursor(linha);
    // After a rebuild, m_inicio is true on the first row or an empty view, and m_fim is true only
    // for an empty view.
    m_inicio = m_linha <= 0;
    m_fim = m_visao.empty();
}

// Finds where a slot would go in the sorted view: after all equal keys, so a new or moved record
// comes last among its equals. With no order it goes at the end. The view must be sorted and must
// not already contain the slot.
int Tabela::posicaoOrdenada(int slot) const
{
    if (m_ordemCampos.empty())
        return int(m_visao.size());
    const auto it = std::upper_bound(m_visao.begin(), m_visao.end(), slot,
                                     [this](int a, int b) { return comparaSlots(a, b) < 0; });
    return int(it - m_visao.begin());
}

// Tells views the data was rebuilt, or records that a reset is owed while controls are disabled.
void Tabela::avisaReset()
{
    if (m_controlesDesabilitados == 0) {
        Q_EMIT dadosRedefinidos();
        Q_EMIT registroAtualMudou(m_linha);
    } else {
        m_resetPendente = true;
    }
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

bool Tabela::insere()
{
    // Starts an insert that posta places before the current record in the natural order.
    return iniciaInsercao(false);
}

bool Tabela::acrescenta()
{
    return iniciaInsercao(true);
}

// Posts any open edit, asks the antesDeInserir hook, then fills the buffer with nulls. The record
// gets no slot until posta. The current row is remembered for posta and cancela. Hooks run only
// while m_eventosAtivos is set.
bool Tabela::iniciaInsercao(bool noFim)
{
    if (emEdicao() && !posta())
        return false;
    if (m_eventosAtivos && eventos.antesDeInserir && !eventos.antesDeInserir(*this))
        return false;
    m_buffer.assign(size_t(m_campos.size()), Celula());
    m_slotEditado = -1;
    m_linhaAntesDaInsercao = m_linha;
    m_insercaoNoFim = noFim;
    mudaEstado(EstadoTabela::Insercao);
    if (m_eventosAtivos && eventos.depoisDeInserir)
        eventos.depoisDeInserir(*this);
    return true;
}

// Copies the current record into the buffer. An edit already open is kept as it is, and on an
// empty view this starts an insert instead.
bool Tabela::edita()
{
    if (emEdicao())
        return true;
    if (m_visao.empty())
        return insere();
    if (m_eventosAtivos && eventos.antesDeEditar && !eventos.antesDeEditar(*this))
        return false;
    const int slot = slotAtual();
    m_buffer.resize(size_t(m_campos.size()));
    for (int f = 0; f < m_campos.size(); ++f)
        m_buffer[size_t(f)] = celula(slot, f);
    m_slotEditado = slot;
    mudaEstado(EstadoTabela::Edicao);
    return true;
}

// False, with the message in m_ultimoErro, when a required field is null
// (or an empty text).
bool Tabela::obrigatoriosPreenchidos()
{
    for (int f = 0; f < m_campos.size(); ++f) {
        const Celula &c = m_buffer[size_t(f)];
        if (m_campos.at(f).obrigatorio && (c.nulo || (m_campos.at(f).tipo == TipoCampo::Texto && c.s.isEmpty()))) {
            m_ultimoErro = QStringLiteral("O campo %1 deve ser informado.").arg(m_campos.at(f).rotuloOuNome());
            return false;
        }
    }
    return true;
}

// Stores the buffer of an insertion in a new slot and places it in the
// natural order: before the current row for insere, at the end otherwise.
int Tabela::gravaRegistroNovo()
{
    const int slot = novoSlot();
    for (int f = 0; f < m_campos.size(); ++f)
        gravaCelula(slot, f, m_buffer[size_t(f)]);
    // The record that was current when the insert began. If that row no longer exists in the view,
    // the new record goes to the end.
    const int atual = (m_linhaAntesDaInsercao >= 0 && m_linhaAntesDaInsercao < int(m_visao.size()))
                          ? m_visao[size_t(m_linhaAntesDaInsercao)]
                          : -1;
    if (m_insercaoNoFim || atual < 0) {
        m_ordemNatural.push_back(slot);
    } else {
        // Placing the new slot before that record in the natural order makes it show where the
        // cursor was when there is no index.
        auto it = std::find(m_ordemNatural.begin(), m_ordemNatural.end(), atual);
        m_ordemNatural.insert(it, slot);
    }
    return slot;
}

// An inserted record enters the view at its place (by the order, else where
// it was inserted) and becomes current; one the filter hides leaves the
// cursor where it was.
void Tabela::mostraRegistroInserido(int slot, bool passa, bool avisa)
{
    // A new record the filter hides still exists in storage. The cursor returns to the row it was
    // on, forced to signal.
    if (!passa) {
        m_linha = -2;
        moveCursor(m_linhaAntesDaInsercao);
        return;
    }
    // With an order, the sorted position wins. Otherwise insere uses the row where the insert
    // began and acrescenta uses the end.
    int pos;
    if (!m_ordemCampos.empty())
        pos = posicaoOrdenada(slot);
    else if (m_insercaoNoFim || m_linhaAntesDaInsercao < 0)
        pos = int(m_visao.size());
    else
        pos = m_linhaAntesDaInsercao;
    if (avisa)
        Q_EMIT inserindoLinha(pos);
    m_visao.insert(m_visao.begin() + pos, slot);
    if (avisa)
        Q_EMIT linhaInserida(pos);
    m_linha = -2;
    moveCursor(pos);
}

// An edited record leaves the view when the filter hides it now, moves when
// the order puts it elsewhere, and is announced as changed otherwise.
void Tabela::mostraRegistroEditado(int slot, int antes, bool passa, bool avisa)
{
    // The record stays in storage and only its view row goes. The cursor keeps the same row
    // number, which now shows the next record, or the new last row if the edited one was last.
    if (!passa) {
        if (avisa)
            Q_EMIT removendoLinha(antes);
        m_visao.erase(m_visao.begin() + antes);
        if (avisa)
            Q_EMIT linhaRemovida(antes);
        m_linha = -2;
        moveCursor(antes);
    } else if (!m_ordemCampos.empty()) {
        // To find the new place, the slot is taken out, its sorted position among the others is
        // computed, and it is put back so the move signals describe the old view. With rows A, B
        // and C where edited B now sorts last, antes is 1 and depois is 2.
        m_visao.erase(m_visao.begin() + antes);
        const int depois = posicaoOrdenada(slot);
        m_visao.insert(m_visao.begin() + antes, slot); // back, to announce the move properly
        if (depois != antes) {
            if (avisa)
                Q_EMIT movendoLinha(antes, depois);
            m_visao.erase(m_visao.begin() + antes);
            m_visao.insert(m_visao.begin() + depois, slot);
            if (avisa) {
                Q_EMIT linhaMovida(antes, depois);
                Q_EMIT linhaAlterada(depois);
            }
            m_linha = -2;
            moveCursor(depois);
        } else if (avisa) {
            Q_EMIT linhaAlterada(antes);
        }
    } else if (avisa) {
        Q_EMIT linhaAlterada(antes);
    }
}

// Posts the buffer: runs antesDePostar, checks required fields, writes the cells, re-places the
// record in the view, then runs depoisDePostar. It returns false and keeps the edit open when a
// hook refuses or a required field is empty; m_ultimoErro then holds the message.
bool Tabela::posta()
{
    if (!emEdicao())
        return true;
    m_ultimoErro.clear();
    if (m_eventosAtivos && eventos.antesDePostar && !eventos.antesDePostar(*this))
        return false;
    if (!emEdicao()) // a hook cancelled
        return false;
    if (!obrigatoriosPreenchidos())
        return false;
    const bool novo = m_estado == EstadoTabela::Insercao;
    const bool avisa = m_controlesDesabilitados == 0;
    int slot;
    int antes = -1; // position in the view before the post (edit)
    if (novo) {
        slot = gravaRegistroNovo();
    } else {
        slot = m_slotEditado;
        antes = m_linha;
        for (int f = 0; f < m_campos.size(); ++f)
            gravaCelula(slot, f, m_buffer[size_t(f)]);
    }
    // The state is set directly rather than through mudaEstado, so estadoMudou comes only after
    // the view signals below, when views already see the record in place.
    m_buffer.clear();
    m_slotEditado = -1;
    m_estado = EstadoTabela::Navegacao;

    const bool passa = m_filtro.vazio() || passaFiltro(slot);
    if (novo)
        mostraRegistroInserido(slot, passa, avisa);
    else
        mostraRegistroEditado(slot, antes, passa, avisa);
    m_fim = m_inicio = false;
    // While controls are disabled, the change is folded into the pending reset.
    if (!avisa)
        m_resetPendente = true;
    else
        Q_EMIT estadoMudou(m_estado);
    // depoisDePostar runs in Navegacao with the cursor on the posted record, or where the cursor
    // stayed if the filter hid it.
    if (m_eventosAtivos && eventos.depoisDePostar)
        eventos.depoisDePostar(*this);
    return true;
}

// Drops the buffer without touching storage and runs depoisDeCancelar. After an insert the cursor
// goes back to its row; after an edit the row is announced as changed, so views discard the
// unposted values.
void Tabela::cancela()
{
    if (!emEdicao())
        return;
    const bool eraInsercao = m_estado == EstadoTabela::Insercao;
    m_buffer.clear();
    m_slotEditado = -1;
    mudaEstado(EstadoTabela::Navegacao);
    if (eraInsercao) {
        moveCursor(m_linhaAntesDaInsercao);
    } else if (m_controlesDesabilitados == 0 && m_linha >= 0) {
        Q_EMIT linhaAlterada(m_linha);
    }
    if (m_eventosAtivos && eventos.depoisDeCancelar)
        eventos.depoisDeCancelar(*this);
}

// Deletes the current record. An insert in progress is only cancelled and still returns true; an
// edit is cancelled before the record is removed. Returns false on an empty view or when
// antesDeExcluir refuses.
bool Tabela::exclui()
{
    if (m_estado == EstadoTabela::Insercao) {
        cancela();
        return true;
    }
    if (m_estado == EstadoTabela::Edicao)
        cancela();
    if (m_visao.empty() || m_linha < 0)
        return false;
    if (m_eventosAtivos && eventos.antesDeExcluir && !eventos.antesDeExcluir(*this))
        return false;
    const int linha = m_linha;
    const int slot = slotAtual();
    const bool avisa = m_controlesDesabilitados == 0;
    if (avisa)
        Q_EMIT removendoLinha(linha);
    m_visao.erase(m_visao.begin() + linha);
    // The slot leaves the natural order and returns to the free list, so its bookmark stops being
    // valid.
    m_ordemNatural.erase(std::find(m_ordemNatural.begin(), m_ordemNatural.end(), slot));
    liberaSlot(slot);
    if (avisa)
        Q_EMIT linhaRemovida(linha);
    else
        m_resetPendente = true;
    // The cursor keeps the row number, clamped to the new end. In 5 rows, deleting row 3 shows the
    // old row 4 at row 3; deleting row 4 moves the cursor to row 3 and sets m_fim.
    m_linha = -2;
    moveCursor(linha);
    m_fim = m_visao.empty() || linha >= int(m_visao.size());
    m_inicio = m_visao.empty();
    if (m_eventosAtivos && eventos.depoisDeExcluir)
        eventos.depoisDeExcluir(*this);
    return true;
}

// Drops every record and frees the column memory by swapping in empty vectors. Fields, indexes,
// the order and the filter are kept.
void Tabela::esvazia()
{
    if (emEdicao())
        cancela();
    if (m_controlesDesabilitados == 0)
        Q_EMIT redefinindo();
    for (Coluna &c : m_colunas) {
        std::vector<QString>().swap(c.textos);
        std::vector<qint64>().swap(c.inteiros);
        std::vector<double>().swap(c.reais);
        std::vector<quint8>().swap(c.nulos);
    }
    m_idDoSlot.clear();
    m_slotsLivres.clear();
    m_capacidade = 0;
    m_ordemNatural.clear();
    m_visao.clear();
    m_linha = -1;
    m_fim = m_inicio = true;
    if (m_controlesDesabilitados == 0) {
        Q_EMIT dadosRedefinidos();
        Q_EMIT registroAtualMudou(-1);
    } else {
        m_resetPendente = true;
    }
}

// ---------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------

const Tabela::Celula *Tabela::celulaBuffer(int campo) const
{
    // During an edit fields are read from the buffer, so reads of the current record see unposted
    // values.
    if (!emEdicao())
        return nullptr;
    return &m_buffer[size_t(campo)];
}

// With no current record and no edit, every field reads as null.
bool Tabela::nulo(int campo) const
{
    if (const Celula *c = celulaBuffer(campo))
        return c->nulo;
    const int s = slotAtual();
    return s < 0 || celulaNula(s, campo);
}

QVariant Tabela::valor(int campo) const
{
    if (const Celula *c = celulaBuffer(campo))
        return valorCelula(campo, *c);
    const int s = slotAtual();
    return s < 0 ? QVariant() : valorSlot(s, campo);
}

// Text fields return the stored string directly; other types go through their plain text form.
QString Tabela::texto(int campo) const
{
    if (m_campos.at(campo).tipo == TipoCampo::Texto) {
        if (const Celula *c = celulaBuffer(campo))
            return c->nulo ? QString() : c->s;
        const int s = slotAtual();
        return s < 0 ? QString() : m_colunas[size_t(campo)].textos[size_t(s)];
    }
    return textoSimplesDoValor(m_campos.at(campo).tipo, valor(campo));
}

double Tabela::real(int campo) const
{
    return realDoValor(m_campos.at(campo).tipo, valor(campo));
}

qint64 Tabela::inteiro(int campo) const
{
    return inteiroDoValor(m_campos.at(campo).tipo, valor(campo));
}

QDate Tabela::data(int campo) const
{
    return dataDoValor(valor(campo));
}

QDateTime Tabela::dataHora(int campo) const
{
    return dataHoraDoValor(valor(campo));
}

QString Tabela::formataExibicao(int campo, const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QString();
    const Campo &f = m_campos.at(campo);
    // Numbers with a display format go through FormatFloat; everything else uses the plain text
    // form.
    if (tipoNumerico(f.tipo) && !f.formatoExibicao.isEmpty())
        return FormatFloat(f.formatoExibicao, v.toDouble());
    return textoSimplesDoValor(f.tipo, v);
}

QString Tabela::formataEdicao(int campo, const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QString();
    const Campo &f = m_campos.at(campo);
    if (tipoNumerico(f.tipo)) {
        // An empty edit format falls back to the display format.
        const QString &formato = f.formatoEdicao.isEmpty() ? f.formatoExibicao : f.formatoEdicao;
        // An edit format must read back: literals such as "%" are dropped.
        if (!formato.isEmpty()) {
            QString t = FormatFloat(formato, v.toDouble());
            t.remove(QLatin1Char('%'));
            return t.trimmed();
        }
    }
    return textoSimplesDoValor(f.tipo, v);
}

QString Tabela::textoExibicao(int campo) const
{
    return formataExibicao(campo, valor(campo));
}

QString Tabela::textoEdicao(int campo) const
{
    return formataEdicao(campo, valor(campo));
}

// The setters write only the buffer and fail outside an edit; the table itself changes only in
// posta.
bool Tabela::defineNulo(int campo)
{
    if (!emEdicao())
        return false;
    m_buffer[size_t(campo)] = Celula();
    return true;
}

bool Tabela::defineValor(int campo, const QVariant &v)
{
    if (!emEdicao())
        return false;
    Celula c;
    // A value that cannot be converted leaves the buffer cell unchanged and returns false.
    if (!converte(campo, v, c))
        return false;
    m_buffer[size_t(campo)] = c;
    return true;
}

bool Tabela::defineTexto(int campo, const QString &texto)
{
    if (!emEdicao())
        return false;
    Celula c;
    if (!converteTexto(campo, texto, c))
        return false;
    m_buffer[size_t(campo)] = c;
    return true;
}

bool Tabela::defineReal(int campo, double v)
{
    return defineValor(campo, v);
}

bool Tabela::defineInteiro(int campo, qint64 v)
{
    return defineValor(campo, v);
}

// An invalid date or date-time is stored as null.
bool Tabela::defineData(int campo, const QDate &v)
{
    return defineValor(campo, v.isValid() ? QVariant(v) : QVariant());
}

bool Tabela::defineDataHora(int campo, const QDateTime &v)
{
    return defineValor(campo, v.isValid() ? QVariant(v) : QVariant());
}

// Gives the record at a view row; the row being edited is read from the buffer, so it shows
// unposted values.
Registro Tabela::registro(int linha) const
{
    if (linha < 0 || linha >= int(m_visao.size()))
        return Registro();
    // Only Edicao reads from the buffer. During an insert the buffer has no row in the view, so
    // the row under the cursor shows its stored values.
    const bool buffer = m_estado == EstadoTabela::Edicao && linha == m_linha;
    return Registro(this, m_visao[size_t(linha)], buffer);
}

// Reads by storage order, ignoring filter and index; valid indexes run from 0 to the stored record
// count minus one.
Registro Tabela::registroArmazenado(int indice) const
{
    if (indice < 0 || indice >= int(m_ordemNatural.size()))
        return Registro();
    return Registro(this, m_ordemNatural[size_t(indice)], false);
}

// ---------------------------------------------------------------------------
// Locate
// ---------------------------------------------------------------------------

bool Tabela::compara(int slot, int campo, const QVariant &v, OpcoesLocalizacao op) const
{
    // Compares one stored cell with a target value. In text fields a null cell reads as empty, so
    // an empty target matches null cells; ChaveParcial turns the test into a prefix test and
    // SemCaixa ignores case. Other types match null only with null and convert the target first,
    // so the string "12" matches an Inteiro 12.
    const Campo &f = m_campos.at(campo);
    const Coluna &c = m_colunas[size_t(campo)];
    const bool nulo = c.nulos[size_t(slot)] != 0;
    const bool vNulo = !v.isValid() || v.isNull();
    if (f.tipo == TipoCampo::Texto) {
        const QString alvo = vNulo ? QString() : v.toString();
        const QString &s = nulo ? QString() : c.textos[size_t(slot)];
        const Qt::CaseSensitivity cs = sensibilidade(op.testFlag(OpcaoLocalizacao::SemCaixa));
        if (op.testFlag(OpcaoLocalizacao::ChaveParcial))
            return s.startsWith(alvo, cs);
        return s.compare(alvo, cs) == 0;
    }
    if (vNulo || nulo)
        return vNulo && nulo;
    Celula alvo;
    if (!converte(campo, v, alvo) || alvo.nulo)
        return false;
    if (armazenamento(f.tipo) == Armazenamento::Real)
        return c.reais[size_t(slot)] == alvo.d;
    return c.inteiros[size_t(slot)] == alvo.i;
}

// Returns the first view row whose cells match every value, field by field. An empty field list, a
// field count that differs from the value count, or any unknown field gives -1.
int Tabela::procura(const QStringList &campos, const QVariantList &valores, OpcoesLocalizacao opcoes) const
{
    if (campos.isEmpty() || campos.size() != valores.size())
        return -1;
    std::vector<int> idx;
    for (const QString &n : campos) {
        const int i = indiceCampo(n.trimmed());
        if (i < 0)
            return -1;
        idx.push_back(i);
    }
    for (size_t linha = 0; linha < m_visao.size(); ++linha) {
        const int slot = m_visao[linha];
        bool ok = true;
        for (size_t k = 0; k < idx.size() && ok; ++k)
            ok = compara(slot, idx[k], valores.at(int(k)), opcoes);
        if (ok)
            return int(linha);
    }
    return -1;
}

// Moves to the first match, posting an open edit first; without a match the cursor stays.
bool Tabela::localiza(const QStringList &campos, const QVariantList &valores, OpcoesLocalizacao opcoes)
{
    if (!confirmaNavegacao())
        return false;
    const int linha = procura(campos, valores, opcoes);
    if (linha < 0)
        return false;
    moveCursor(linha);
    m_fim = m_inicio = false;
    return true;
}

bool Tabela::localiza(const QString &campo, const QVariant &valor, OpcoesLocalizacao opcoes)
{
    return localiza(QStringList{campo}, QVariantList{valor}, opcoes);
}

// ---------------------------------------------------------------------------
// Indexes and filter
// ---------------------------------------------------------------------------

void Tabela::adicionaIndice(const DefinicaoIndice &indice)
{
    // An index whose name is already present, in any case, replaces the old one; if it is the
    // current index, the view is sorted again with the new definition.
    for (DefinicaoIndice &d : m_indices) {
        if (d.nome.compare(indice.nome, Qt::CaseInsensitive) == 0) {
            d = indice;
            if (m_nomeIndiceAtual.compare(indice.nome, Qt::CaseInsensitive) == 0)
                defineIndiceAtual(indice.nome);
            return;
        }
    }
    m_indices.append(indice);
}

bool Tabela::existeIndice(const QString &nome) const
{
    for (const DefinicaoIndice &d : m_indices)
        if (d.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Dropping all indexes returns a view that used one to natural order.
void Tabela::removeIndices()
{
    m_indices.clear();
    if (!m_nomeIndiceAtual.isEmpty())
        defineIndiceAtual(QString());
}

// Makes an index current by name, or natural order for an empty name; an unknown name returns
// false and changes nothing. An open edit is posted, or cancelled if the post fails, and the
// cursor stays on the same record.
bool Tabela::defineIndiceAtual(const QString &nome)
{
    DefinicaoIndice nova;
    if (!nome.isEmpty()) {
        bool achou = false;
        for (const DefinicaoIndice &d : m_indices) {
            if (d.nome.compare(nome, Qt::CaseInsensitive) == 0) {
                nova = d;
                achou = true;
                break;
            }
        }
        if (!achou)
            return false;
    }
    if (emEdicao() && !posta())
        cancela();
    const int slot = slotAtual();
    if (m_controlesDesabilitados == 0)
        Q_EMIT redefinindo();
    // The stored name takes the index's own spelling, not the caller's.
    m_nomeIndiceAtual = nome.isEmpty() ? QString() : nova.nome;
    m_ordem = nova;
    normalizaOrdem(m_ordem);
    reconstroiVisao(slot);
    avisaReset();
    return true;
}

// Sorts by the given field names with no named index; names that are not fields are skipped.
void Tabela::defineOrdem(const QStringList &campos)
{
    if (emEdicao() && !posta())
        cancela();
    const int slot = slotAtual();
    if (m_controlesDesabilitados == 0)
        Q_EMIT redefinindo();
    m_nomeIndiceAtual.clear();
    m_ordem = DefinicaoIndice();
    m_ordem.campos = campos;
    normalizaOrdem(m_ordem);
    reconstroiVisao(slot);
    avisaReset();
}

// Replaces the filter and rebuilds the view, keeping the current record when it still passes.
void Tabela::defineFiltro(const Filtro &filtro)
{
    if (emEdicao() && !posta())
        cancela();
    const int slot = slotAtual();
    if (m_controlesDesabilitados == 0)
        Q_EMIT redefinindo();
    m_filtro = filtro;
    reconstroiVisao(slot);
    avisaReset();
}

void Tabela::removeFiltro()
{
    defineFiltro(Filtro());
}

// A change of case sensitivity reapplies a non-empty filter at once.
void Tabela::defineFiltroSemCaixa(bool semCaixa)
{
    if (semCaixa == m_filtroSemCaixa)
        return;
    m_filtroSemCaixa = semCaixa;
    if (!m_filtro.vazio())
        defineFiltro(Filtro(m_filtro));
}

// ---------------------------------------------------------------------------
// Bookmarks, controls
// ---------------------------------------------------------------------------

Marcador Tabela::marcador() const
{
    // A bookmark is the slot's id, not its row, so it survives sorting and filtering but not
    // deletion.
    const int s = slotAtual();
    return s < 0 ? -1 : m_idDoSlot[size_t(s)];
}

bool Tabela::marcadorValido(Marcador marcador) const
{
    return marcador >= 0 && std::find(m_idDoSlot.begin(), m_idDoSlot.end(), marcador) != m_idDoSlot.end();
}

// Fails when the record was deleted or the filter hides it. On success it goes through
// vaiParaLinha, which posts an open edit.
bool Tabela::vaiParaMarcador(Marcador marcador)
{
    if (marcador < 0)
        return false;
    const auto it = std::find(m_idDoSlot.begin(), m_idDoSlot.end(), marcador);
    if (it == m_idDoSlot.end())
        return false;
    const int linha = posicaoNaVisao(int(it - m_idDoSlot.begin()));
    if (linha < 0)
        return false;
    return vaiParaLinha(linha);
}

// Calls nest. Only the first one emits redefinindo, and only the matching last habilitaControles
// emits the reset; in between, changes set m_resetPendente instead of signalling.
void Tabela::desabilitaControles()
{
    if (m_controlesDesabilitados++ == 0) {
        m_resetPendente = false;
        Q_EMIT redefinindo();
    }
}

// Extra calls below zero are ignored. The full reset is emitted whether or not anything changed.
void Tabela::habilitaControles()
{
    if (m_controlesDesabilitados == 0)
        return;
    if (--m_controlesDesabilitados == 0) {
        m_resetPendente = false;
        Q_EMIT estruturaAlterada();
        Q_EMIT dadosRedefinidos();
        Q_EMIT registroAtualMudou(m_linha);
        Q_EMIT estadoMudou(m_estado);
    }
}

// ---------------------------------------------------------------------------
// Carga
// ---------------------------------------------------------------------------

Tabela::Carga::Carga(Tabela &tabela, int reserva) : m_t(tabela)
{
    // Starts a bulk load: any edit is cancelled and controls are disabled. A reserva above 0 makes
    // room for that many more rows, so the load does not keep growing the columns.
    if (m_t.emEdicao())
        m_t.cancela();
    m_t.desabilitaControles();
    if (reserva > 0) {
        m_t.garanteCapacidade(int(m_t.m_ordemNatural.size()) + reserva);
        m_t.m_ordemNatural.reserve(m_t.m_ordemNatural.size() + size_t(reserva));
    }
}

// Ending the load rebuilds the view once, applying filter and order to all the new rows, then
// re-enables controls, which emits the full reset.
Tabela::Carga::~Carga()
{
    const int slot = m_t.slotAtual();
    m_t.reconstroiVisao(slot);
    m_t.habilitaControles();
}

// Each new row is appended to the natural order and becomes the row that the define calls write;
// its cells start null.
void Tabela::Carga::novaLinha()
{
    m_slot = m_t.novoSlot();
    m_t.m_ordemNatural.push_back(m_slot);
    ++m_linhas;
}

// Undoes only the last novaLinha by popping the end of the natural order, so it must come before
// the next novaLinha; a second call does nothing.
void Tabela::Carga::removeLinha()
{
    if (m_slot < 0)
        return;
    m_t.m_ordemNatural.pop_back();
    m_t.liberaSlot(m_slot);
    m_slot = -1;
    --m_linhas;
}

// The Carga setters write straight into the slot without the buffer or hooks, and need novaLinha
// to have been called first.
void Tabela::Carga::defineNulo(int campo)
{
    m_t.m_colunas[size_t(campo)].nulos[size_t(m_slot)] = 1;
}

// Text is cut to the field's length, as converteTexto does.
void Tabela::Carga::defineTexto(int campo, const QString &texto)
{
    Coluna &c = m_t.m_colunas[size_t(campo)];
    const int max = m_t.m_campos.at(campo).tamanhoEfetivo();
    c.textos[size_t(m_slot)] = texto.size() > max ? texto.left(max) : texto;
    c.nulos[size_t(m_slot)] = 0;
}

void Tabela::Carga::defineReal(int campo, double valor)
{
    // A real for a non-Flutuante field goes through defineValor's conversion: 2.6 into an Inteiro
    // field stores 3.
    if (m_t.m_campos.at(campo).tipo != TipoCampo::Flutuante) {
        defineValor(campo, valor);
        return;
    }
    Coluna &c = m_t.m_colunas[size_t(campo)];
    c.reais[size_t(m_slot)] = valor;
    c.nulos[size_t(m_slot)] = 0;
}

void Tabela::Carga::defineInteiro(int campo, qint64 valor)
{
    if (m_t.m_campos.at(campo).tipo != TipoCampo::Inteiro) {
        defineValor(campo, valor);
        return;
    }
    Coluna &c = m_t.m_colunas[size_t(campo)];
    c.inteiros[size_t(m_slot)] = valor;
    c.nulos[size_t(m_slot)] = 0;
}

void Tabela::Carga::defineData(int campo, const QDate &valor)
{
    defineValor(campo, valor.isValid() ? QVariant(valor) : QVariant());
}

void Tabela::Carga::defineDataHora(int campo, const QDateTime &valor)
{
    defineValor(campo, valor.isValid() ? QVariant(valor) : QVariant());
}

// A value that cannot be converted is stored as null rather than rejected.
void Tabela::Carga::defineValor(int campo, const QVariant &valor)
{
    Celula c;
    if (!m_t.converte(campo, valor, c))
        c = Celula();
    m_t.gravaCelula(m_slot, campo, c);
}

// Unlike defineValor, text that cannot be parsed is reported and the cell is left as it was.
bool Tabela::Carga::defineTextoConvertido(int campo, const QString &texto)
{
    Celula c;
    if (!m_t.converteTexto(campo, texto, c))
        return false;
    m_t.gravaCelula(m_slot, campo, c);
    return true;
}

// ---------------------------------------------------------------------------
// Registro
// ---------------------------------------------------------------------------

Marcador Registro::marcador() const
{
    // Registro holds its table and slot and reads through them, so it reflects later writes to
    // that slot; a deleted record's id is -1.
    return valido() ? m_t->m_idDoSlot[size_t(m_slot)] : -1;
}

bool Registro::nulo(int campo) const
{
    if (!valido())
        return true;
    // A Registro made for the edited row reads the table's buffer instead of the stored slot.
    if (m_buffer)
        return m_t->m_buffer[size_t(campo)].nulo;
    return m_t->celulaNula(m_slot, campo);
}

QVariant Registro::valor(int campo) const
{
    if (!valido())
        return QVariant();
    if (m_buffer)
        return m_t->valorCelula(campo, m_t->m_buffer[size_t(campo)]);
    return m_t->valorSlot(m_slot, campo);
}

QString Registro::texto(int campo) const
{
    if (!valido())
        return QString();
    // The fast paths read the column directly when the field's storage matches; other combinations
    // convert, so real() of a text field parses it as a Brazilian number.
    if (!m_buffer && m_t->m_campos.at(campo).tipo == TipoCampo::Texto)
        return m_t->m_colunas[size_t(campo)].textos[size_t(m_slot)];
    return textoSimplesDoValor(m_t->m_campos.at(campo).tipo, valor(campo));
}

double Registro::real(int campo) const
{
    if (!valido())
        return 0.0;
    if (!m_buffer && m_t->m_campos.at(campo).tipo == TipoCampo::Flutuante)
        return m_t->m_colunas[size_t(campo)].reais[size_t(m_slot)];
    return realDoValor(m_t->m_campos.at(campo).tipo, valor(campo));
}

qint64 Registro::inteiro(int campo) const
{
    if (!valido())
        return 0;
    if (!m_buffer && m_t->m_campos.at(campo).tipo == TipoCampo::Inteiro)
        return m_t->m_colunas[size_t(campo)].inteiros[size_t(m_slot)];
    return inteiroDoValor(m_t->m_campos.at(campo).tipo, valor(campo));
}

QDate Registro::data(int campo) const
{
    return dataDoValor(valor(campo));
}

QDateTime Registro::dataHora(int campo) const
{
    return dataHoraDoValor(valor(campo));
}

QString Registro::textoExibicao(int campo) const
{
    return valido() ? m_t->formataExibicao(campo, valor(campo)) : QString();
}

QString Registro::textoEdicao(int campo) const
{
    return valido() ? m_t->formataEdicao(campo, valor(campo)) : QString();
}

} // namespace quorvel

#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

// ---------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------

// The value types a table field can hold. Storage per type:
//   Texto     QString (at most `tamanho` characters)
//   Inteiro   qint64
//   Flutuante double
//   Data      day number (QDate)
//   Hora      milliseconds since midnight (QTime)
//   DataHora  date and time without time zone (QDateTime in local time)
//   Booleano  true/false
enum class TipoCampo : quint8 { Texto = 1, Inteiro, Flutuante, Data, Hora, DataHora, Booleano };

enum class Alinhamento : quint8 { Esquerda, Direita, Centro };

// Name of a type in Portuguese ("Texto", "Inteiro", ...), for messages.
QString nomeTipoCampo(TipoCampo tipo);
bool tipoNumerico(TipoCampo tipo);        // Inteiro, Flutuante
bool tipoDataOuHora(TipoCampo tipo);      // Data, Hora, DataHora

// The definition of one field. Texts with no size declared have 20.
struct Campo
{
    QString nome;                     // "CD_NCM"; looked up without regard to case
    TipoCampo tipo = TipoCampo::Texto;
    int tamanho = 0;                  // texts: maximum characters (0 -> 20)
    QString rotulo;                   // display label (empty: the name is shown)
    int largura = 0;                  // display width in characters (0: by size)
    bool visivel = true;              // shown in grids and in text exports
    bool somenteLeitura = false;      // grids and edit boxes refuse changes
    bool obrigatorio = false;         // post refuses a null value
    int tag = 0;                      // free marker (1 = checked by the company rules)
    Alinhamento alinhamento = Alinhamento::Esquerda;
    QString formatoExibicao;          // FormatFloat picture for numbers ("#,##0.00")
    QString formatoEdicao;            // FormatFloat picture while editing ("0.00")
    QString mascaraEdicao;            // edit mask for edit boxes ("99999999;0;_")

    // Convenience constructors for table definitions.
    static Campo texto(const QString &nome, int tamanho, const QString &rotulo = QString());
    static Campo inteiro(const QString &nome, const QString &rotulo = QString());
    static Campo flutuante(const QString &nome, const QString &rotulo = QString());
    static Campo data(const QString &nome, const QString &rotulo = QString());
    static Campo dataHora(const QString &nome, const QString &rotulo = QString());

    int tamanhoEfetivo() const { return tipo == TipoCampo::Texto && tamanho <= 0 ? 20 : tamanho; }
    QString rotuloOuNome() const { return rotulo.isEmpty() ? nome : rotulo; }
    // Alignment by type: dates and times centred, numbers right, others left.
    static Alinhamento alinhamentoPorTipo(TipoCampo tipo);
};

// ---------------------------------------------------------------------------
// Indexes, filters, locate
// ---------------------------------------------------------------------------

// A sort order on one or more fields. A field sorts descending when
// `descendente` is set or it is listed in `camposDescendentes`; texts compare
// without regard to case when `semCaixa` is set or the field is listed in
// `camposSemCaixa`. Nulls sort before every value (after, when descending).
// Ties keep the insertion order.
struct DefinicaoIndice
{
    QString nome;
    QStringList campos;
    bool descendente = false;
    bool semCaixa = false;
    QStringList camposDescendentes;
    QStringList camposSemCaixa;
};

class Registro;

// A filter: every condition must hold. Text comparisons follow the table's
// `filtroSemCaixa` setting. Contem/ComecaCom compare the field's plain text
// form (see Tabela::texto); Igual compares values of the field's type (a null
// value matches only a null or empty condition value).
struct Filtro
{
    enum class Tipo { Contem, ComecaCom, Igual, Predicado };
    struct Condicao
    {
        Tipo tipo = Tipo::Igual;
        QString campo;
        QVariant valor;
        std::function<bool(const Registro &)> predicado;
    };
    QVector<Condicao> condicoes;
    QString descricao; // free text naming the filter (for status lines)

    static Filtro contem(const QString &campo, const QString &texto);
    static Filtro comecaCom(const QString &campo, const QString &texto);
    static Filtro igual(const QString &campo, const QVariant &valor);
    static Filtro predicado(std::function<bool(const Registro &)> funcao);
    Filtro &e(const Filtro &outro); // adds the conditions of `outro`
    bool vazio() const { return condicoes.isEmpty(); }
};

enum class OpcaoLocalizacao { SemCaixa = 1, ChaveParcial = 2 };
Q_DECLARE_FLAGS(OpcoesLocalizacao, OpcaoLocalizacao)

// Dataset states. Browse: the cursor shows stored rows. Insercao/Edicao: the
// edit buffer holds the current row's values until post or cancel.
enum class EstadoTabela { Inativa, Navegacao, Insercao, Edicao };

using Marcador = qint64; // stable row id; -1 = none

// ---------------------------------------------------------------------------
// Tabela
// ---------------------------------------------------------------------------

// An in-memory table with typed fields, a current-record cursor, an edit
// buffer, indexes, filters, bookmarks and event hooks.
//
// Storage is column-oriented: one typed vector per field (QString, qint64 or
// double) and a null mark per cell, so 100,000 rows x 38 fields stay compact
// and scans touch contiguous memory. Rows live in slots; a deleted slot is
// reused. Three orders are kept:
//   - the natural order (insertion order; `insere` puts a row before the
//     current one, `acrescenta` at the end);
//   - the view: the rows that pass the filter, in the current index order
//     (or the natural order without an index). Every "linha" in this API is
//     a position in the view, 0-based.
//   - bookmarks: a Marcador names a row for its whole life.
//
// Editing follows the classic dataset cycle: `insere`/`acrescenta` or
// `edita` fill the edit buffer; setters change the buffer; `posta` runs the
// before-post hook (which may refuse; the buffer then stays as typed), checks
// required fields, stores the row, places it in the view by the index and
// filter (a posted row that fails the filter leaves the view) and runs the
// after-post hook. `cancela` drops the buffer. Moving the cursor while
// editing posts first (and does not move when the post is refused).
//
// Reading a field of the current row reads the edit buffer while editing.
// Setters work only while editing (they return false otherwise); code may set
// read-only fields (read-only only governs grids and edit boxes). Texts are
// cut to the field size.
//
// Hooks (`eventos`) run only while `eventosAtivos()` is true; "antes" hooks
// return false to refuse the action (like an Abort). Bulk loaders use
// `Carga`, which runs no hooks and rebuilds the view once.
//
// Observers: the signals let grid models follow changes; while the controls
// are disabled (`desabilitaControles`) row signals are held back and one
// `dadosRedefinidos` is sent when they are enabled again.
class Tabela : public QObject
{
    Q_OBJECT
public:
    explicit Tabela(const QString &nome = QString(), QObject *pai = nullptr);
    ~Tabela() override;

    const QString &nome() const { return m_nome; }

    // --- Fields -----------------------------------------------------------
    // Adds a field at the end. Existing rows get null values. Returns its index.
    int adicionaCampo(const Campo &campo);
    void defineCampos(const QVector<Campo> &campos); // replaces fields; empties the table
    int quantidadeCampos() const { return int(m_campos.size()); }
    const Campo &campo(int indice) const { return m_campos.at(indice); }
    const QVector<Campo> &campos() const { return m_campos; }
    // Index of a field by name (case-insensitive), -1 when missing.
    int indiceCampo(const QString &nome) const;
    bool temCampo(const QString &nome) const { return indiceCampo(nome) >= 0; }
    // Changes a field's presentation (label, width, visible, read-only,
    // required, tag, alignment, formats, mask). The name and type stay.
    void alteraCampo(int indice, const std::function<void(Campo &)> &alteracao);
    void defineVisivel(const QString &campo, bool visivel);
    void defineSomenteLeitura(const QString &campo, bool somenteLeitura);
    void defineObrigatorio(const QString &campo, bool obrigatorio);
    void defineRotulo(const QString &campo, const QString &rotulo);
    QStringList nomesCampos() const;
    QStringList nomesCamposVisiveis() const;

    // --- Rows and cursor --------------------------------------------------
    EstadoTabela estado() const { return m_estado; }
    bool emEdicao() const { return m_estado == EstadoTabela::Insercao || m_estado == EstadoTabela::Edicao; }
    // Rows in the view (the filtered count). The row being inserted does not count.
    int quantidade() const { return int(m_visao.size()); }
    // All stored rows, filter ignored.
    int quantidadeTotal() const { return int(m_ordemNatural.size()); }
    bool vazia() const { return m_visao.empty(); }
    // Position of the current row in the view, -1 when the view is empty.
    // While inserting it is the position the new row was opened at.
    int linhaAtual() const { return m_linha; }
    // Navigation. Each posts a pending edit first and returns false (without
    // moving) when that post is refused. `proximo` past the last row sets
    // fim(); `anterior` before the first sets inicio().
    bool primeiro();
    bool ultimo();
    bool proximo();
    bool anterior();
    bool vaiParaLinha(int linha);
    bool fim() const { return m_fim; }       // Eof
    bool inicio() const { return m_inicio; } // Bof

    // --- Editing ----------------------------------------------------------
    // Opens a new row before the current one (insere) or at the end
    // (acrescenta). The buffer starts with nulls.
    bool insere();
    bool acrescenta();
    // Puts the current row in the edit buffer. On an empty table: insere().
    bool edita();
    // Stores the buffer. Returns false when a hook or a required field
    // refused; `ultimoErro()` then names a required field that was missing.
    bool posta();
    // Drops the buffer; after an insert the cursor returns to where it was.
    void cancela();
    // Deletes the current row (while inserting: cancels). False when the
    // table is empty or the before-delete hook refused.
    bool exclui();
    // Removes every row (no hooks). Indexes and filter stay defined.
    void esvazia();
    QString ultimoErro() const { return m_ultimoErro; }

    // --- Values of the current row (edit buffer while editing) ------------
    bool nulo(int campo) const;
    QVariant valor(int campo) const;      // invalid QVariant for null
    QString texto(int campo) const;       // plain text form, "" for null
    double real(int campo) const;         // 0 for null; texts read as numbers
    qint64 inteiro(int campo) const;      // 0 for null
    QDate data(int campo) const;
    QDateTime dataHora(int campo) const;
    QString textoExibicao(int campo) const; // with the display format
    QString textoEdicao(int campo) const;   // with the edit format

    bool nulo(const QString &campo) const { return nulo(exige(campo)); }
    QVariant valor(const QString &campo) const { return valor(exige(campo)); }
    QString texto(const QString &campo) const { return texto(exige(campo)); }
    double real(const QString &campo) const { return real(exige(campo)); }
    qint64 inteiro(const QString &campo) const { return inteiro(exige(campo)); }
    QDate data(const QString &campo) const { return data(exige(campo)); }
    QDateTime dataHora(const QString &campo) const { return dataHora(exige(campo)); }

    // Setters (only while editing). `defineValor` converts a QVariant to the
    // field's type (invalid/null QVariant -> null). `defineTexto` on a
    // numeric or date field reads the text (Brazilian numbers, dd/mm/yyyy
    // [hh:mm[:ss]]); an empty text gives null; an unreadable text returns
    // false and leaves the value unchanged.
    bool defineNulo(int campo);
    bool defineValor(int campo, const QVariant &valor);
    bool defineTexto(int campo, const QString &texto);
    bool defineReal(int campo, double valor);
    bool defineInteiro(int campo, qint64 valor);
    bool defineData(int campo, const QDate &valor);
    bool defineDataHora(int campo, const QDateTime &valor);

    bool defineNulo(const QString &campo) { return defineNulo(exige(campo)); }
    bool defineValor(const QString &campo, const QVariant &v) { return defineValor(exige(campo), v); }
    bool defineTexto(const QString &campo, const QString &t) { return defineTexto(exige(campo), t); }
    bool defineReal(const QString &campo, double v) { return defineReal(exige(campo), v); }
    bool defineInteiro(const QString &campo, qint64 v) { return defineInteiro(exige(campo), v); }
    bool defineData(const QString &campo, const QDate &v) { return defineData(exige(campo), v); }
    bool defineDataHora(const QString &campo, const QDateTime &v) { return defineDataHora(exige(campo), v); }

    // Read access to any row of the view without moving the cursor. The
    // current row, while editing, shows the edit buffer.
    Registro registro(int linha) const;
    // Every stored row in insertion order, filter and index ignored
    // (0 .. quantidadeTotal()-1); for writers that save the whole table.
    Registro registroArmazenado(int indice) const;

    // Formatting helpers usable for any value of a field.
    QString formataExibicao(int campo, const QVariant &valor) const;
    QString formataEdicao(int campo, const QVariant &valor) const;

    // --- Locate -----------------------------------------------------------
    // Finds the first row of the view (in view order) whose fields equal the
    // given values and makes it current. Texts compare after trimming
    // nothing; SemCaixa ignores case; ChaveParcial accepts a text that starts
    // with the wanted value. Posts a pending edit first.
    bool localiza(const QStringList &campos, const QVariantList &valores, OpcoesLocalizacao opcoes = {});
    bool localiza(const QString &campo, const QVariant &valor, OpcoesLocalizacao opcoes = {});
    // The same search without moving: the view position or -1.
    int procura(const QStringList &campos, const QVariantList &valores, OpcoesLocalizacao opcoes = {}) const;

    // --- Indexes ----------------------------------------------------------
    // Index definitions stay until removed. Selecting one sorts the view and
    // keeps the current row current.
    void adicionaIndice(const DefinicaoIndice &indice); // replaces one of the same name
    bool existeIndice(const QString &nome) const;
    const QVector<DefinicaoIndice> &indices() const { return m_indices; }
    // Removes every definition; the order returns to the natural order.
    void removeIndices();
    // Selects a declared index by name; an empty name drops the selection.
    // Returns false for an unknown name.
    bool defineIndiceAtual(const QString &nome);
    QString indiceAtual() const { return m_nomeIndiceAtual; }
    // Orders by fields ascending, case-sensitive ("IndexFieldNames"); an
    // empty list drops the order.
    void defineOrdem(const QStringList &campos);
    // The order in use (empty campos = natural order).
    const DefinicaoIndice &ordemAtual() const { return m_ordem; }

    // --- Filter -----------------------------------------------------------
    void defineFiltro(const Filtro &filtro); // replaces; keeps the current row when it passes
    void removeFiltro();
    bool filtrado() const { return !m_filtro.vazio(); }
    const Filtro &filtro() const { return m_filtro; }
    void defineFiltroSemCaixa(bool semCaixa);
    bool filtroSemCaixa() const { return m_filtroSemCaixa; }

    // --- Bookmarks --------------------------------------------------------
    Marcador marcador() const; // of the current row (-1 if none)
    bool vaiParaMarcador(Marcador marcador); // false when the row is gone or filtered out
    bool marcadorValido(Marcador marcador) const;

    // --- Change counter ("tag") and events -------------------------------
    int tag() const { return m_tag; }
    void defineTag(int tag) { m_tag = tag; }
    void incrementaTag() { ++m_tag; }

    struct Eventos
    {
        std::function<bool(Tabela &)> antesDeInserir;
        std::function<void(Tabela &)> depoisDeInserir;
        std::function<bool(Tabela &)> antesDeEditar;
        std::function<bool(Tabela &)> antesDePostar;
        std::function<void(Tabela &)> depoisDePostar;
        std::function<void(Tabela &)> depoisDeCancelar;
        std::function<bool(Tabela &)> antesDeExcluir;
        std::function<void(Tabela &)> depoisDeExcluir;
    };
    Eventos eventos;
    bool eventosAtivos() const { return m_eventosAtivos; }
    void defineEventosAtivos(bool ativos) { m_eventosAtivos = ativos; }
    // True while the current post is of a new row (valid inside hooks).
    bool registroNovo() const { return m_estado == EstadoTabela::Insercao; }

    // --- Controls ---------------------------------------------------------
    void desabilitaControles();
    void habilitaControles();
    bool controlesDesabilitados() const { return m_controlesDesabilitados > 0; }

    // --- Bulk load --------------------------------------------------------
    // Fast append for loaders: no hooks, no required check, no signals per
    // row; the view is rebuilt once when the Carga ends. Cancels a pending
    // edit. Rows are appended in the natural order.
    class Carga
    {
    public:
        explicit Carga(Tabela &tabela, int reserva = 0);
        ~Carga();
        Carga(const Carga &) = delete;
        Carga &operator=(const Carga &) = delete;
        void novaLinha();                 // following setters fill this row
        void defineNulo(int campo);
        void defineTexto(int campo, const QString &texto); // stored as it stands (cut to size)
        void defineReal(int campo, double valor);
        void defineInteiro(int campo, qint64 valor);
        void defineData(int campo, const QDate &valor);
        void defineDataHora(int campo, const QDateTime &valor);
        void defineValor(int campo, const QVariant &valor); // converted to the field type
        // Reads a text as the field type (like Tabela::defineTexto); false when unreadable.
        bool defineTextoConvertido(int campo, const QString &texto);
        void removeLinha();               // drops the row being filled
        int linhas() const { return m_linhas; }

    private:
        Tabela &m_t;
        int m_slot = -1;
        int m_linhas = 0;
    };

    // A copy of the field definitions (for a table built from another).
    QVector<Campo> copiaDefinicoes() const { return m_campos; }

Q_SIGNALS:
    // Row changes come in pairs, before and after, so item models can call
    // their begin/end functions at the right moments.
    void estruturaAlterada();           // fields added or changed
    void redefinindo();                 // the whole view is about to change
    void dadosRedefinidos();            // ... and has changed (sort, filter, empty, load)
    void inserindoLinha(int linha);     // a row is about to enter the view at `linha`
    void linhaInserida(int linha);
    void removendoLinha(int linha);     // the row at `linha` is about to leave the view
    void linhaRemovida(int linha);
    void movendoLinha(int de, int para);// a row is about to move; `para` = position after the move
    void linhaMovida(int de, int para);
    void linhaAlterada(int linha);      // values of the row at `linha` changed
    void registroAtualMudou(int linha);
    void estadoMudou(quorvel::EstadoTabela estado);

private:
    friend class Registro;
    friend class Carga;

    struct Coluna
    {
        std::vector<QString> textos;
        std::vector<qint64> inteiros;
        std::vector<double> reais;
        std::vector<quint8> nulos;
    };
    struct Celula
    {
        bool nulo = true;
        qint64 i = 0;
        double d = 0.0;
        QString s;
    };

    int exige(const QString &nome) const; // index; throws std::out_of_range when missing
    int novoSlot();
    void liberaSlot(int slot);
    void garanteCapacidade(int slots);
    Celula celula(int slot, int campo) const;
    void gravaCelula(int slot, int campo, const Celula &c);
    bool celulaNula(int slot, int campo) const;
    QVariant valorSlot(int slot, int campo) const;
    QVariant valorCelula(int campo, const Celula &c) const;
    bool converte(int campo, const QVariant &v, Celula &c) const;
    bool converteTexto(int campo, const QString &t, Celula &c) const;
    const Celula *celulaBuffer(int campo) const;

    bool passaFiltro(int slot) const;
    int comparaSlots(int a, int b) const; // by the current order
    int comparaCampo(size_t k, int a, int b) const; // by the k-th order field
    void reconstroiVisao(int slotAtual);
    int posicaoOrdenada(int slot) const;  // where `slot` belongs in the view
    int posicaoNaVisao(int slot) const;   // -1 when absent
    int slotAtual() const;
    void moveCursor(int linha);
    void mudaEstado(EstadoTabela e);
    // insere (before the current row) and acrescenta (at the end).
    bool iniciaInsercao(bool noFim);
    // The steps of posta: the required fields, storing the buffer, and the
    // view after an insertion or an edit.
    bool obrigatoriosPreenchidos();
    int gravaRegistroNovo();
    void mostraRegistroInserido(int slot, bool passa, bool avisa);
    void mostraRegistroEditado(int slot, int antes, bool passa, bool avisa);
    bool confirmaNavegacao();
    bool compara(int slot, int campo, const QVariant &v, OpcoesLocalizacao op) const;
    void normalizaOrdem(DefinicaoIndice &d) const;
    void avisaReset();

    QString m_nome;
    QVector<Campo> m_campos;
    std::vector<Coluna> m_colunas;
    std::vector<Marcador> m_idDoSlot;   // -1 = free slot
    std::vector<int> m_slotsLivres;
    int m_capacidade = 0;
    Marcador m_proximoId = 1;

    std::vector<int> m_ordemNatural;    // slots in insertion order
    std::vector<int> m_visao;           // slots shown (filtered, ordered)

    int m_linha = -1;
    bool m_fim = true;
    bool m_inicio = true;
    EstadoTabela m_estado = EstadoTabela::Navegacao;
    std::vector<Celula> m_buffer;
    int m_slotEditado = -1;             // slot being edited
    int m_linhaAntesDaInsercao = -1;
    bool m_insercaoNoFim = false;
    QString m_ultimoErro;

    QVector<DefinicaoIndice> m_indices;
    QString m_nomeIndiceAtual;
    DefinicaoIndice m_ordem;
    std::vector<int> m_ordemCampos;     // resolved field indexes of m_ordem
    std::vector<bool> m_ordemDesc;
    std::vector<bool> m_ordemSemCaixa;

    Filtro m_filtro;
    bool m_filtroSemCaixa = false;

    int m_tag = 0;
    bool m_eventosAtivos = true;
    int m_controlesDesabilitados = 0;
    bool m_resetPendente = false;
};

// Read access to one row of a table's view (or the edit buffer, for the
// current row while editing). Cheap to copy; valid until the table changes.
class Registro
{
public:
    Registro() = default;
    bool valido() const { return m_t != nullptr && m_slot >= 0; }
    const Tabela *tabela() const { return m_t; }
    Marcador marcador() const;
    bool nulo(int campo) const;
    QVariant valor(int campo) const;
    QString texto(int campo) const;
    double real(int campo) const;
    qint64 inteiro(int campo) const;
    QDate data(int campo) const;
    QDateTime dataHora(int campo) const;
    QString textoExibicao(int campo) const;
    QString textoEdicao(int campo) const;

    bool nulo(const QString &campo) const { return nulo(m_t->exige(campo)); }
    QVariant valor(const QString &campo) const { return valor(m_t->exige(campo)); }
    QString texto(const QString &campo) const { return texto(m_t->exige(campo)); }
    double real(const QString &campo) const { return real(m_t->exige(campo)); }
    qint64 inteiro(const QString &campo) const { return inteiro(m_t->exige(campo)); }

private:
    friend class Tabela;
    Registro(const Tabela *t, int slot, bool doBuffer) : m_t(t), m_slot(slot), m_buffer(doBuffer) {}
    const Tabela *m_t = nullptr;
    int m_slot = -1;
    bool m_buffer = false;
};

// Text of a value in the plain form used by files and filters: texts as they
// stand, numbers by FloatToStr / decimal, dates "dd/mm/yyyy", times
// "hh:mm:ss", date-times "dd/mm/yyyy hh:mm:ss" (the time part only when it is
// not midnight), booleans "True"/"False".
QString textoSimplesDoValor(TipoCampo tipo, const QVariant &valor);

} // namespace quorvel

Q_DECLARE_OPERATORS_FOR_FLAGS(quorvel::OpcoesLocalizacao)
Q_DECLARE_METATYPE(quorvel::EstadoTabela)

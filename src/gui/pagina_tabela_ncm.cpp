/*
 * Builds the NCM search page and runs its search. Each edit of the search box asks AvaliaBuscaNcm
 * for the matching rows, using a cached index over all stored rows. Those rows become a table
 * filter keyed by each record's bookmark. indice() rebuilds the index and the bookmark list only
 * after a table signal marks them stale, or when the row count no longer matches; resets caused by
 * the page's own filter are excluded through m_filtrando. Clicks on cells or headers choose the
 * searched column, and a double click emits the row's code and description.
 */
#include "pagina_tabela_ncm.h"

#include "base/interacao.h"
#include "base/modelo_tabela.h"
#include "base/tabela.h"
#include "grade_dados.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quorvel {

PaginaTabelaNcm::PaginaTabelaNcm(Tabela &tabelaNcm, Interacao &interacao, QWidget *parent)
    : QWidget(parent)
    , m_tabela(tabelaNcm)
    , m_ui(interacao)
{
    setObjectName(QStringLiteral("PaginaTabelaNcm"));
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);

    auto *topo = new QHBoxLayout;
    m_grupo = new QGroupBox(this);
    m_grupo->setObjectName(QStringLiteral("GroupBox25"));
    auto *lGrupo = new QHBoxLayout(m_grupo);
    lGrupo->setContentsMargins(4, 2, 4, 4);
    m_busca = new QLineEdit(m_grupo);
    m_busca->setObjectName(QStringLiteral("ButtonedEdit1"));
    m_busca->setClearButtonEnabled(true);
    lGrupo->addWidget(m_busca);
    topo->addWidget(m_grupo, 1);
    m_exibirTodos = new QPushButton(QStringLiteral("Exibir todos"), this);
    m_exibirTodos->setObjectName(QStringLiteral("btExibirTodosNCM"));
    // Starts disabled because nothing is filtered yet; atualizaEstado enables it whenever the
    // table reports a filter.
    m_exibirTodos->setEnabled(false);
    topo->addWidget(m_exibirTodos, 0, Qt::AlignBottom);
    m_atualizar = new QPushButton(QStringLiteral("Atualizar tabela NCM"), this);
    m_atualizar->setObjectName(QStringLiteral("btAtualizaTabelaNCM"));
    m_atualizar->setToolTip(QStringLiteral("Atualizar com base na última tabela de NCM disponibilizada"));
    m_atualizar->setVisible(false);
    topo->addWidget(m_atualizar, 0, Qt::AlignBottom);
    coluna->addLayout(topo);

    m_grade = new GradeDados(m_tabela, this);
    m_grade->setObjectName(QStringLiteral("gradeNCM"));
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    // A selected cell without focus: blue on the menu colour.
    QPalette p = m_grade->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Button));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::blue);
    p.setColor(QPalette::Text, Qt::black);
    m_grade->setPalette(p);
    coluna->addWidget(m_grade, 1);

    m_mensagens = new QLabel(QStringLiteral("Clique para selecionar a coluna de pesquisa e duplo clique para "
                                            "selecionar e transpor o código para o cadastro"),
                             this);
    m_mensagens->setObjectName(QStringLiteral("stMensagens"));
    m_mensagens->setAlignment(Qt::AlignCenter);
    coluna->addWidget(m_mensagens);

    // The caption uses the field's label when the table has a DS_NCM column, else the bare name;
    // this matches m_campo, which starts as Descricao.
    const int descricao = m_tabela.indiceCampo(QStringLiteral("DS_NCM"));
    m_grupo->setTitle(RetornaLegendaInicialBuscaNcm(descricao >= 0 ? m_tabela.campo(descricao).rotuloOuNome()
                                                                   : QStringLiteral("DS_NCM")));

    connect(m_busca, &QLineEdit::textChanged, this, &PaginaTabelaNcm::aoMudarTexto);
    // Only the filter is removed here; the search text stays in the box.
    connect(m_exibirTodos, &QPushButton::clicked, this, [this] { m_tabela.removeFiltro(); });
    connect(m_grade, &QAbstractItemView::clicked, this, &PaginaTabelaNcm::aoClicarCelula);
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionClicked, this, &PaginaTabelaNcm::aoClicarTitulo);
    connect(m_grade, &QAbstractItemView::doubleClicked, this, &PaginaTabelaNcm::aoDuploClique);

    // Any change to stored rows or to the structure makes the cached index stale; the rebuild
    // waits until the next search asks for it.
    for (auto sinal : {&Tabela::linhaInserida, &Tabela::linhaRemovida, &Tabela::linhaAlterada})
        connect(&m_tabela, sinal, this, &PaginaTabelaNcm::marcaIndiceVelho);
    connect(&m_tabela, &Tabela::estruturaAlterada, this, &PaginaTabelaNcm::marcaIndiceVelho);
    // A reset raised by the page's own defineFiltro (m_filtrando set) keeps the index, since
    // filtering does not change the stored rows; any other reset marks it stale. The button state
    // is refreshed in both cases.
    connect(&m_tabela, &Tabela::dadosRedefinidos, this, [this] {
        if (!m_filtrando)
            marcaIndiceVelho();
        atualizaEstado();
    });
}

void PaginaTabelaNcm::marcaIndiceVelho()
{
    m_indiceVelho = true;
}

const IndiceNcm &PaginaTabelaNcm::indice()
{
    // Also rebuilds when the stored row count differs from the cached bookmarks, even without a
    // signal. Entry i of m_marcadores holds the bookmark of stored row i, so it lines up with the
    // row numbers the index returns.
    if (m_indiceVelho || m_marcadores.size() != size_t(m_tabela.quantidadeTotal())) {
        m_indice = IndiceNcm(LinhasDaTabelaNcm(m_tabela));
        m_marcadores.clear();
        m_marcadores.reserve(size_t(m_tabela.quantidadeTotal()));
        for (int i = 0; i < m_tabela.quantidadeTotal(); ++i)
            m_marcadores.push_back(m_tabela.registroArmazenado(i).marcador());
        m_indiceVelho = false;
    }
    return m_indice;
}

void PaginaTabelaNcm::aoMudarTexto(const QString &texto)
{
    // When the text is refused, the message is shown and the current filter is left untouched.
    const ResultadoBuscaNcm r = AvaliaBuscaNcm(indice(), m_campo, texto);
    if (r.recusada) {
        m_ui.mensagem(r.mensagem);
        return;
    }
    // The rows found, by bookmark; the filter keeps exactly those.
    auto aceitos = std::make_shared<std::vector<char>>();
    // The lookup vector is sized by the largest bookmark found. For example, bookmarks 3 and 7
    // give 8 entries, with 1 at positions 3 and 7. With no rows found, maior stays 0, the single
    // entry is 0 and the filter accepts nothing.
    qint64 maior = 0;
    for (int linha : r.linhas)
        maior = qMax(maior, m_marcadores[size_t(linha)]);
    aceitos->assign(size_t(maior + 1), 0);
    for (int linha : r.linhas)
        (*aceitos)[size_t(m_marcadores[size_t(linha)])] = 1;
    // The vector is shared into the predicate so it outlives this call; records whose bookmark is
    // negative or beyond the vector are rejected.
    Filtro filtro = Filtro::predicado([aceitos](const Registro &registro) {
        const qint64 m = registro.marcador();
        return m >= 0 && size_t(m) < aceitos->size() && (*aceitos)[size_t(m)] != 0;
    });
    // The description is only an SQL-like label: codes match as a prefix and descriptions as a
    // substring. For example, "0101" on the code column gives "<field> like '0101%'".
    filtro.descricao = NomeCampoNcm(m_campo) + (m_campo == CampoNcm::Codigo ? QStringLiteral(" like '") + texto + QStringLiteral("%'")
                                                                           : QStringLiteral(" like '%") + texto + QStringLiteral("%'"));
    // The flag marks any dadosRedefinidos emitted during defineFiltro as the page's own, so the
    // handler keeps the index.
    m_filtrando = true;
    m_tabela.defineFiltro(filtro);
    m_filtrando = false;
    atualizaEstado();
}

void PaginaTabelaNcm::defineCampoAtivo(CampoNcm campo)
{
    m_campo = campo;
    const int i = m_tabela.indiceCampo(NomeCampoNcm(campo));
    // The caption shows the field's label when the table has that column, else the field name.
    m_grupo->setTitle(RetornaLegendaBuscaNcm(campo, i >= 0 ? m_tabela.campo(i).rotuloOuNome() : NomeCampoNcm(campo)));
    // Focus returns to the search box so typing goes straight into the new column's search.
    m_busca->setFocus();
}

void PaginaTabelaNcm::aoClicarCelula(const QModelIndex &indiceGrade)
{
    // Columns mapped to no field give a negative index and are ignored; clicks on fields other
    // than code or description leave the searched column unchanged.
    const int campo = m_grade->modelo()->campoDaColuna(indiceGrade.column());
    if (campo < 0)
        return;
    const QString nome = m_tabela.campo(campo).nome;
    if (nome == NomeCampoNcm(CampoNcm::Codigo))
        defineCampoAtivo(CampoNcm::Codigo);
    else if (nome == NomeCampoNcm(CampoNcm::Descricao))
        defineCampoAtivo(CampoNcm::Descricao);
}

void PaginaTabelaNcm::aoClicarTitulo(int coluna)
{
    // A header click is handled as a click on row 0 of that column, so it chooses the searched
    // column the same way.
    aoClicarCelula(m_grade->modelo()->index(0, coluna));
    m_grade->selecionaColuna(0);
    m_busca->setFocus();
}

void PaginaTabelaNcm::aoDuploClique(const QModelIndex &indiceGrade)
{
    if (!indiceGrade.isValid())
        return;
    // Nothing is emitted for an invalid cell or for a record the table reports as invalid.
    const Registro r = m_tabela.registro(indiceGrade.row());
    if (!r.valido())
        return;
    Q_EMIT codigoEscolhido(r.texto(QStringLiteral("CD_NCM")), r.texto(QStringLiteral("DS_NCM")));
}

void PaginaTabelaNcm::aoMostrar(const QString &codigo)
{
    // The filter comes off first so the code is looked up among all rows; the search box text is
    // not cleared.
    m_tabela.removeFiltro();
    const QString c = codigo.trimmed();
    // The lookup uses the trimmed code and ignores case; a blank code skips the search and goes to
    // the first row.
    int linha = c.isEmpty() ? -1 : m_tabela.procura({QStringLiteral("CD_NCM")}, {c}, OpcaoLocalizacao::SemCaixa);
    if (linha >= 0)
        m_tabela.vaiParaLinha(linha);
    else
        m_tabela.primeiro();
    m_grade->selecionaColuna(0);
    atualizaEstado();
}

void PaginaTabelaNcm::limpaFiltro()
{
    m_tabela.removeFiltro();
    m_busca->clear();
    atualizaEstado();
}

void PaginaTabelaNcm::atualizaEstado()
{
    m_exibirTodos->setEnabled(m_tabela.filtrado());
}

} // namespace quorvel

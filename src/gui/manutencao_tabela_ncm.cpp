/*
 * A modal dialog that edits a local copy of the NCM table. Its own Tabela is shown through a
 * ModeloTabela grid, and a toolbar navigates, inserts, edits, posts and cancels rows. A search box
 * and a column filter narrow the rows, a second tab imports missing codes from a
 * semicolon-separated text file, and a toolbar button generates the binary file. Loading is lazy:
 * showEvent queues carrega while m_quantidadeInicial is negative, and done empties the table and
 * sets the count back to -1, so each opening reloads. The installed NCM table feeds the import
 * index, and the msgPanel label is handed to the interaction through defineControles.
 */
#include "manutencao_tabela_ncm.h"

#include "base/modelo_tabela.h"
#include "session/sessao.h"
#include "online/conexao.h"
#include "online/download.h"
#include "online/enderecos.h"
#include "pagina_midias.h"
#include "tables/busca_ncm.h"
#include "tables/indice_tabela_ncm.h"
#include "tables/manutencao_ncm.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Name of the help PDF, used both for its download address and for the local copy that done
// deletes.
const QString NomeAjudaNcm = QStringLiteral("Tabela_NCM_Como_Atualizar.pdf");

// Rows whose code or description contains `texto` (any case):
// CD_NCM LIKE '%texto%' OR DS_NCM LIKE '%texto%'.
Filtro filtroCodigoOuDescricao(const QString &texto)
{
    // Keeps rows where either column contains the text as a substring. For example, "0101" keeps a
    // row with CD_NCM 01012100 and also one whose description contains 0101.
    return Filtro::predicado([texto](const Registro &r) {
        return r.texto(QStringLiteral("CD_NCM")).contains(texto, Qt::CaseInsensitive)
               || r.texto(QStringLiteral("DS_NCM")).contains(texto, Qt::CaseInsensitive);
    });
}

// Adds a toolbar button with a standard style icon and its text beside the icon, and returns it
// for further setup or connection.
QToolButton *botaoBarra(QToolBar *barra, const QString &nome, const QString &texto, const QString &dica,
                        QStyle::StandardPixmap icone)
{
    auto *b = new QToolButton(barra);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setIcon(barra->style()->standardIcon(icone));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barra->addWidget(b);
    return b;
}

} // namespace

TfManutencaoTabelaNCM::TfManutencaoTabelaNCM(Sessao &sessao, QWidget *pai)
    : QDialog(pai)
    , m_sessao(sessao)
    , m_interacao(sessao.ui())
    , m_tabela(std::make_unique<Tabela>(QStringLiteral("cdsManutencaoNcm")))
    , m_indiceNcm(std::make_unique<IndiceTabelaNcm>(sessao.dm.cdsTabelaNCM))
{
    setObjectName(QStringLiteral("fManutencaoTabelaNCM"));
    setWindowTitle(QStringLiteral("Manutenção Gerencial da Tabela NCM"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(1000, 600);
    setModal(true);
    CriaTabelaManutencaoNcm(*m_tabela);
    m_download = [](const QString &url, const QString &destino) { return DownloadArquivo(url, destino); };
    m_abre = AbridorPadrao();
    m_pedeValor = PedeValorFiltroCaixa(this);
    montaTela();
    m_interacao.defineControles(m_painel, nullptr);
}

TfManutencaoTabelaNCM::~TfManutencaoTabelaNCM() = default;

void TfManutencaoTabelaNCM::montaTela()
{
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);

    auto *barra = new QToolBar(this);
    // Helper for icon-only navigation buttons. Each action is moved into its click connection.
    const auto navega = [&](const QString &nome, const QString &dica, QStyle::StandardPixmap icone,
                            std::function<void()> acao) {
        QToolButton *b = botaoBarra(barra, nome, QString(), dica, icone);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(b, &QToolButton::clicked, this, std::move(acao));
    };
    // The navigation lambdas capture the Tabela itself rather than the dialog.
    Tabela &t = *m_tabela;
    navega(QStringLiteral("nbPrimeiro"), QStringLiteral("Primeiro"), QStyle::SP_MediaSkipBackward, [&t] { t.primeiro(); });
    navega(QStringLiteral("nbAnterior"), QStringLiteral("Anterior"), QStyle::SP_MediaSeekBackward, [&t] { t.anterior(); });
    navega(QStringLiteral("nbProximo"), QStringLiteral("Próximo"), QStyle::SP_MediaSeekForward, [&t] { t.proximo(); });
    navega(QStringLiteral("nbUltimo"), QStringLiteral("Último"), QStyle::SP_MediaSkipForward, [&t] { t.ultimo(); });
    navega(QStringLiteral("nbInserir"), QStringLiteral("Inserir"), QStyle::SP_FileDialogNewFolder, [this] {
        // Inserts at the current row, or at row 0 when none is current (row() gives -1), then
        // opens the editor on the new row's first column. Nothing happens when the model refuses
        // the insertion.
        const int linha = qMax(0, m_grade->currentIndex().row());
        if (m_modelo->insertRows(linha, 1)) {
            const QModelIndex i = m_modelo->index(linha, 0);
            m_grade->setCurrentIndex(i);
            m_grade->edit(i);
        }
    });
    navega(QStringLiteral("nbEditar"), QStringLiteral("Editar"), QStyle::SP_FileDialogContentsView,
           [this] { m_grade->edit(m_grade->currentIndex()); });
    navega(QStringLiteral("nbGravar"), QStringLiteral("Gravar"), QStyle::SP_DialogApplyButton, [this] {
        m_grade->setFocus(); // commits an open editor
        // Posts only while emEdicao reports an edit in progress; otherwise the click changes
        // nothing more.
        if (m_tabela->emEdicao())
            m_tabela->posta();
    });
    navega(QStringLiteral("nbCancelar"), QStringLiteral("Cancelar"), QStyle::SP_DialogCancelButton,
           [this] { m_tabela->cancela(); });
    barra->addSeparator();
    m_gerar = botaoBarra(barra, QStringLiteral("btGerarBinario"), QStringLiteral("Gerar arquivo binário"),
                         QStringLiteral("Gerar o arquivo binário para uso geral"), QStyle::SP_DialogSaveButton);
    m_ajuda = botaoBarra(barra, QStringLiteral("btAjuda"), QStringLiteral("&Ajuda"), QStringLiteral("Ajuda"),
                         QStyle::SP_DialogHelpButton);
    QToolButton *fechar = botaoBarra(barra, QStringLiteral("btFechar"), QStringLiteral("&Fechar"),
                                     QStringLiteral("Fechar"), QStyle::SP_DialogCloseButton);
    coluna->addWidget(barra);

    m_abas = new QTabWidget(this);
    auto *abaTabela = new QWidget(m_abas);
    auto *lt = new QVBoxLayout(abaTabela);
    auto *gbPesquisa = new QGroupBox(
        QStringLiteral("Pesquisar código ou descrição NCM (<ESC> para cancelar o filtro):"), abaTabela);
    auto *lp = new QHBoxLayout(gbPesquisa);
    m_pesquisa = new QLineEdit(gbPesquisa);
    m_pesquisa->setObjectName(QStringLiteral("edPesquisa"));
    m_filtrarColuna = new QPushButton(QStringLiteral("Filtrar para coluna ativa"), gbPesquisa);
    m_cancelarFiltro = new QPushButton(QStringLiteral("Cancelar filtro"), gbPesquisa);
    // Starts disabled. pesquisa, FiltrarColunaAtivaClick and CancelarFiltroClick keep it matching
    // whether a filter is on.
    m_cancelarFiltro->setEnabled(false);
    lp->addWidget(m_pesquisa, 1);
    lp->addWidget(m_filtrarColuna);
    lp->addWidget(m_cancelarFiltro);
    lt->addWidget(gbPesquisa);
    m_grade = new GradeTabela(m_interacao, abaTabela);
    m_grade->setObjectName(QStringLiteral("DBGrid1"));
    // The model is parented to the grid and reads m_tabela, which the dialog owns.
    m_modelo = new ModeloTabela(m_tabela.get(), m_grade);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    lt->addWidget(m_grade, 1);
    m_abas->addTab(abaTabela, QStringLiteral("Tabela NCM"));

    auto *abaImportar = new QWidget(m_abas);
    auto *li = new QVBoxLayout(abaImportar);
    auto *explica = new QLabel(
        QStringLiteral("Importe códigos NCM faltosos de um arquivo-texto (.txt) cuja primeira linha seja "
                       "CD_NCM;DS_NCM e as seguintes tragam código e descrição separados por \";\"."),
        abaImportar);
    explica->setWordWrap(true);
    li->addWidget(explica);
    m_localizar = new QPushButton(QStringLiteral("Localizar arquivo-texto"), abaImportar);
    m_localizar->setObjectName(QStringLiteral("btLocalizarArquivo"));
    li->addWidget(m_localizar, 0, Qt::AlignLeft);
    li->addStretch(1);
    m_abas->addTab(abaImportar, QStringLiteral("Importar-NCM"));
    coluna->addWidget(m_abas, 1);

    // Named msgPanel, the name InteracaoDialogos looks for as the status label of the active
    // window.
    m_painel = new QLabel(QStringLiteral("Para importar de um arquivo-texto selecione a guia <Importar-NCM>"), this);
    m_painel->setObjectName(QStringLiteral("msgPanel"));
    m_painel->setFixedHeight(18);
    m_painel->setStyleSheet(QStringLiteral("QLabel { background: #A6CAF0; color: blue; border: 1px solid gray; }"));
    coluna->addWidget(m_painel);

    // The context menu is parented to the grid and popped up at the click point, mapped from the
    // viewport to screen coordinates.
    m_menu = new QMenu(m_grade);
    m_menu->addAction(QStringLiteral("Contar"), this, [this] { ContarRegistros(*m_tabela, m_interacao); });
    QMenu *exportar = m_menu->addMenu(QStringLiteral("Exportar para:"));
    exportar->addAction(QStringLiteral("Excel"), this, [this] {
        // Only a Falha result shows the error message here; any other result shows nothing from
        // this handler.
        if (ExportaParaExcelFormatado(*m_tabela, m_interacao,
                                      EscritorPlanilhaXlsx(m_interacao, m_sessao.pastas.DirXLS()))
            == ResultadoExportacaoPlanilha::Falha)
            m_interacao.mensagem(ErroExportacao, QString(), TipoMensagem::Erro);
    });
    exportar->addAction(QStringLiteral("CSV/TXT"), this, [this] {
        // Always writes the same file, TabelaNCM.csv, in the CSV folder.
        ExportaGradeParaCSV(*m_tabela, m_interacao, m_sessao.pastas.DirCSV() + QStringLiteral("/TabelaNCM.csv"));
    });
    m_menu->addAction(QStringLiteral("Classificar coluna selecionada"), this,
                      [this] { Classificar(*m_tabela, m_grade->campoSelecionado(), m_interacao); });
    // Hidden until carrega finds the master manager identity. ExcluirRegistroClick checks the same
    // visibility, so the action does nothing for other users.
    m_excluir = m_menu->addAction(QStringLiteral("Excluir este registro"), this,
                                  &TfManutencaoTabelaNCM::ExcluirRegistroClick);
    m_excluir->setVisible(false);
    connect(m_grade, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_grade->viewport()->mapToGlobal(p)); });

    connect(m_pesquisa, &QLineEdit::textChanged, this, &TfManutencaoTabelaNCM::pesquisa);
    connect(m_filtrarColuna, &QPushButton::clicked, this, &TfManutencaoTabelaNCM::FiltrarColunaAtivaClick);
    connect(m_cancelarFiltro, &QPushButton::clicked, this, &TfManutencaoTabelaNCM::CancelarFiltroClick);
    connect(m_localizar, &QPushButton::clicked, this, &TfManutencaoTabelaNCM::LocalizarArquivoTextoClick);
    connect(m_gerar, &QToolButton::clicked, this, &TfManutencaoTabelaNCM::GerarArquivoBinarioClick);
    connect(m_ajuda, &QToolButton::clicked, this, &TfManutencaoTabelaNCM::AjudaClick);
    connect(fechar, &QToolButton::clicked, this, &QDialog::accept);
}

void TfManutencaoTabelaNCM::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Loads only when nothing has been loaded since construction or the last done. The queued call
    // lets the window appear before the slow download and load run.
    if (m_quantidadeInicial < 0)
        QMetaObject::invokeMethod(this, &TfManutencaoTabelaNCM::carrega, Qt::QueuedConnection);
}

void TfManutencaoTabelaNCM::carrega()
{
    // Wait cursor on the dialog during the download and load. The returned row count is kept for
    // the binary generation.
    setCursor(Qt::WaitCursor);
    const QString url = EnderecosDaSessao(m_sessao).noSite(QString::fromLatin1(CaminhoSiteTabelaNcmGerencial));
    m_quantidadeInicial = CarregaTabelaManutencaoNcm(m_interacao, *m_tabela, m_sessao.pastas, m_download, url);
    unsetCursor();
    // Re-evaluated on every load, so the delete entry follows the identity current at that
    // opening.
    m_excluir->setVisible(m_sessao.identidade.ehGerenteMaster());
    // After fitting all columns to their contents, the description column is widened to 250
    // average characters, e.g. 7 px each gives 1750 px. If DS_NCM has no grid column (-1), only
    // the fit applies.
    const int descricao = m_modelo->colunaDoCampo(m_tabela->indiceCampo(QStringLiteral("DS_NCM")));
    m_grade->resizeColumnsToContents();
    if (descricao >= 0)
        m_grade->setColumnWidth(descricao, m_grade->fontMetrics().averageCharWidth() * 250);
    m_interacao.status(QStringLiteral("Para importar de um arquivo-texto selecione a guia <Importar-NCM>"));
}

void TfManutencaoTabelaNCM::pesquisa(const QString &texto)
{
    // An empty text removes the filter instead of filtering on an empty substring.
    if (texto.isEmpty())
        m_tabela->removeFiltro();
    else
        m_tabela->defineFiltro(filtroCodigoOuDescricao(texto));
    m_cancelarFiltro->setEnabled(m_tabela->filtrado());
}

void TfManutencaoTabelaNCM::FiltrarColunaAtivaClick()
{
    // Nothing happens without a selected column, which campoSelecionado reports as a negative
    // index.
    const int campo = m_grade->campoSelecionado();
    if (campo < 0)
        return;
    const Campo &c = m_tabela->campo(campo);
    const QString rotulo = c.rotuloOuNome();
    QString valor;
    // Cancelling the prompt or entering only spaces leaves the current filter as it is.
    if (!m_pedeValor(QStringLiteral("Coluna ativa: ") + rotulo, QStringLiteral("Informe valor do campo ") + rotulo,
                     valor))
        return;
    valor = valor.trimmed();
    if (valor.isEmpty())
        return;
    // Any field other than CD_NCM is searched as a description.
    const CampoNcm coluna = c.nome == QLatin1String("CD_NCM") ? CampoNcm::Codigo : CampoNcm::Descricao;
    // The search is first checked against the NCM index. A refused search shows its message and
    // keeps the current filter.
    const ResultadoBuscaNcm avaliacao = AvaliaBuscaNcm(IndiceNcm(), coluna, valor);
    if (avaliacao.recusada) {
        m_interacao.mensagem(avaliacao.mensagem);
        return;
    }
    // Codes filter by prefix and descriptions by substring: for CD_NCM, the value 0101 keeps
    // 01012100 but not 23010101.
    m_tabela->defineFiltro(coluna == CampoNcm::Codigo ? Filtro::comecaCom(c.nome, valor)
                                                      : Filtro::contem(c.nome, valor));
    m_cancelarFiltro->setEnabled(true);
}

void TfManutencaoTabelaNCM::CancelarFiltroClick()
{
    m_tabela->removeFiltro();
    // Blocks textChanged so clearing the box does not call pesquisa again after the filter is
    // already gone.
    const QSignalBlocker bloqueio(m_pesquisa);
    m_pesquisa->clear();
    m_cancelarFiltro->setEnabled(false);
}

void TfManutencaoTabelaNCM::keyPressEvent(QKeyEvent *evento)
{
    // Escape undoes the filter; it does not close the window.
    if (evento->key() == Qt::Key_Escape) {
        // Escape is consumed here, so QDialog's default handling, which would reject and close the
        // dialog, never sees it.
        CancelarFiltroClick();
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfManutencaoTabelaNCM::ExcluirRegistroClick()
{
    // Ignored unless the delete entry is visible and the table has rows.
    if (!m_excluir->isVisible() || m_tabela->vazia())
        return;
    // Moves the table to the grid's current row so exclui acts on that row. Without a valid index,
    // the table's own position is used.
    if (m_grade->currentIndex().isValid())
        m_tabela->vaiParaLinha(m_grade->currentIndex().row());
    // Não is passed as the default button; any answer other than confirmation ends with the "not
    // done" message.
    if (!m_interacao.confirma(
            QStringLiteral("A exclusão aqui é permitida somente ao perfil específico.\n\nConfirmar EXCLUSÃO?"),
            QStringLiteral("Exclusão de registro"), Botao::Nao)) {
        m_interacao.mensagem(QStringLiteral("Exclusão NÃO realizada!"));
        return;
    }
    if (m_tabela->exclui())
        m_interacao.mensagem(QStringLiteral("Exclusão realizada com sucesso!"));
    else
        m_interacao.mensagem(QStringLiteral("Ocorreu um erro ao tentar excluir este registro!"), QString(),
                             TipoMensagem::Erro);
}

void TfManutencaoTabelaNCM::LocalizarArquivoTextoClick()
{
    // Grid repaints are suspended while the import adds rows and are turned back on once
    // ImportaListaNcm returns.
    m_grade->setUpdatesEnabled(false);
    ImportaListaNcm(m_interacao, *m_tabela, m_indiceNcm->indice(), m_sessao.pastas.DirCorrente());
    m_grade->setUpdatesEnabled(true);
}

void TfManutencaoTabelaNCM::GerarArquivoBinarioClick()
{
    // The filter and search text are cleared first, so the table is unfiltered when generation
    // runs.
    CancelarFiltroClick();
    GeraArquivoBinarioManutencaoNcm(m_interacao, *m_tabela, m_quantidadeInicial, m_sessao.pastas,
                                    m_sessao.config);
}

void TfManutencaoTabelaNCM::AjudaClick()
{
    // The button stays disabled until the handler finishes, on the offline return as well as at
    // the end.
    m_ajuda->setEnabled(false);
    const EnderecosOnline enderecos = EnderecosDaSessao(m_sessao);
    if (!ConexaoInterNetOk(enderecos)) {
        m_interacao.mensagem(QStringLiteral("Sem conexão com a internet no momento!\n\nO arquivo de ajuda não pode "
                                            "ser visualizado!"));
        m_ajuda->setEnabled(true);
        return;
    }
    m_interacao.status(QStringLiteral("Fazendo download do arquivo de ajuda. Aguarde..."));
    const QString destino = m_sessao.pastas.arquivo(NomeAjudaNcm);
    QFile emUso(destino);
    // An existing copy that cannot be opened for reading and writing is taken to be open in a
    // viewer still, and no download is tried.
    if (emUso.exists() && !emUso.open(QIODevice::ReadWrite)) {
        m_interacao.mensagem(QStringLiteral("Um arquivo de ajuda já está em uso no momento!\n\nProvável minimização "
                                            "da janela. Verifique!"));
    } else {
        // Closing is harmless when the file was never opened.
        emUso.close();
        const QString url =
            enderecos.noSite(QStringLiteral("/empresas/apuracao_estoque/files/") + NomeAjudaNcm);
        // A failed download skips opening the file; either failure gives the same message.
        if (!m_download(url, destino) || !m_abre(QUrl::fromLocalFile(destino)))
            m_interacao.mensagem(QStringLiteral("Não foi possível executar o arquivo de ajuda!"));
    }
    // Clears the status line on every path after the offline check.
    m_interacao.status(QString());
    m_ajuda->setEnabled(true);
}

void TfManutencaoTabelaNCM::done(int resultado)
{
    // accept, reject and the close button all end here. The help copy is deleted, pending edits
    // are cancelled, the filter is dropped, the rows are emptied and the count is reset to -1, so
    // the next showEvent reloads.
    QFile::remove(m_sessao.pastas.arquivo(NomeAjudaNcm));
    m_tabela->cancela();
    m_tabela->removeFiltro();
    m_tabela->esvazia();
    m_quantidadeInicial = -1;
    {
        // Signals are blocked so clearing the box does not call pesquisa on the emptied table.
        const QSignalBlocker bloqueio(m_pesquisa);
        m_pesquisa->clear();
    }
    QDialog::done(resultado);
}

} // namespace quorvel

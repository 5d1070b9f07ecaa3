/*
 * Builds the media tab: buttons to send, show all, decompress and cancel sends, a source location
 * line, an IE filter list, and a grid bound to the session's cdsArquivosTransmissiveis table
 * through ModeloTabela with a delegate that colours each row and draws the send mark. entraNaGuia
 * fills that table and m_catalogo from the ZIB files and rebuilds the IE list. Clicking an IE
 * filters the table and clicking the FL_ENVIAR column marks a row; the send button follows
 * RetornaTemArquivoParaEnvio after most changes. A double click decompresses a file to a temporary
 * document and opens it in the query viewer, unmarking the row first. Sending, cancel requests and
 * the MOX path go through core functions with hooks built here.
 */
#include "pagina_midias.h"

#include "alerta_anulacao.h"
#include "base/modelo_tabela.h"
#include "session/sessao.h"
#include "media/compressao.h"
#include "media/envio_midias.h"
#include "media/erro_midia.h"
#include "media/ferramentas_zib.h"
#include "online/ajuda.h"
#include "online/conexao.h"
#include "online/enderecos.h"
#include "visualiza_consulta.h"
#include "view/fonte_fixa.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const QString CampoEnviar = QStringLiteral("FL_ENVIAR");

// Every cell of the media list in the colours of its row; the "Enviar" cell
// with its mark picture.
AparenciaCelulaMarcada aparenciaMidia(const Registro &linha, const QString &campo)
{
    const EstiloCelulaMidia estilo = RetornaEstiloCelulaMidia(linha, campo);
    AparenciaCelulaMarcada a;
    a.fundo = CorFundo(estilo);
    a.texto = CorTexto(estilo);
    if (campo.compare(CampoEnviar, Qt::CaseInsensitive) == 0)
        a.imagemMarca = RetornaImagemEnviar(linha);
    return a;
}

QLabel *linhaCentrada(const QString &nome, const QString &texto, QWidget *pai)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace

// Reads the online addresses from the session's INI settings; the reader passed in forwards each
// section, key and default to leTexto.
EnderecosOnline EnderecosDaSessao(const Sessao &sessao)
{
    const ConfigIni &config = sessao.config;
    return LeEnderecosOnline([&config](const QString &secao, const QString &chave, const QString &padrao) {
        return config.leTexto(secao, chave, padrao);
    });
}

PaginaMidias::PaginaMidias(Sessao &sessao, QWidget *pai)
    : QWidget(pai)
    , m_sessao(sessao)
    , m_interacao(sessao.ui())
{
    setObjectName(QStringLiteral("tsMidiasGeradas"));
    montaTela();
    m_visualiza = new TfVisualizaConsulta(sessao, this);
    m_anulacao = new TfAlertaAnulacaoEnvios(sessao, this);
    // Opens only the links whose address equals the site's moxtavro path; if none match, nothing
    // is opened.
    m_acessaPaginaMox = [this] {
        const EnderecosOnline enderecos = EnderecosDaSessao(m_sessao);
        for (const LinkWeb &link : LinksWeb(enderecos))
            if (link.endereco == enderecos.noSite(QStringLiteral("/empresas/moxtavro/")))
                AbreLink(link.endereco, ConexaoInterNetOk(enderecos), m_interacao, AbridorPadrao());
    };
    // Kept as a member so DefineLocalMOXTAVRO can ask for text through a box owned by this widget.
    m_pedeTexto = [this](const QString &titulo, const QString &rotulo, const QString &valor) {
        return PedeTextoCaixa(this, titulo, rotulo, valor);
    };
}

PaginaMidias::~PaginaMidias() = default;

void PaginaMidias::montaTela()
{
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    coluna->setSpacing(4);

    auto *botoes = new QHBoxLayout;
    m_enviar = new QPushButton(QStringLiteral("Enviar mídias selecionadas"), this);
    m_enviar->setObjectName(QStringLiteral("btEnviar"));
    m_enviar->setEnabled(false);
    m_exibirTodos = new QPushButton(QStringLiteral("Exibir todos"), this);
    m_exibirTodos->setObjectName(QStringLiteral("btExibirTodos"));
    m_exibirTodos->setEnabled(false);
    m_descomprimir = new QPushButton(QStringLiteral("Descomprimir"), this);
    m_descomprimir->setObjectName(QStringLiteral("btDescomprimir"));
    m_anular = new QPushButton(QStringLiteral("Anular envios..."), this);
    m_anular->setObjectName(QStringLiteral("btAnularEnvios"));
    m_anular->setToolTip(QStringLiteral("Gerar solicitação de anulação de envios já transmitidos"));
    m_itensSelecionados = new QLabel(this);
    m_itensSelecionados->setObjectName(QStringLiteral("labItensSelecionados"));
    for (QPushButton *b : {m_enviar, m_exibirTodos, m_descomprimir, m_anular})
        botoes->addWidget(b);
    botoes->addWidget(m_itensSelecionados, 1);
    coluna->addLayout(botoes);

    m_localizacao = linhaCentrada(QStringLiteral("stLocalizacaoArquivosXML"),
                                  QStringLiteral("Local de origem dos arquivos XML:"), this);
    coluna->addWidget(m_localizacao);

    auto *centro = new QHBoxLayout;
    m_gbFiltro = new QGroupBox(QStringLiteral("Filtro por IE:"), this);
    m_gbFiltro->setObjectName(QStringLiteral("gbFiltroMidias"));
    auto *filtro = new QVBoxLayout(m_gbFiltro);
    m_listaIE = new QListWidget(m_gbFiltro);
    m_listaIE->setObjectName(QStringLiteral("Lista_IE"));
    const QFont fixa = FonteLarguraFixa(9);
    m_listaIE->setFont(fixa);
    filtro->addWidget(m_listaIE);
    m_gbFiltro->setFixedWidth(QFontMetrics(fixa).horizontalAdvance(QStringLiteral("00.000.000.000-00")) + 48);
    centro->addWidget(m_gbFiltro);

    m_gbStatus = new QGroupBox(QStringLiteral("Status dos envios:"), this);
    m_gbStatus->setObjectName(QStringLiteral("gbStatusMidias"));
    auto *status = new QVBoxLayout(m_gbStatus);
    m_grade = new GradeTabela(m_interacao, m_gbStatus);
    m_grade->setObjectName(QStringLiteral("GradeMidias"));
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model's parent is the grid, so the model is destroyed with it.
    m_modelo = new ModeloTabela(&m_sessao.dm.cdsArquivosTransmissiveis, m_grade);
    m_grade->setModel(m_modelo);
    // aparenciaMidia supplies each cell's colours and, for the send column, its mark picture.
    m_grade->setItemDelegate(new DelegadoMarcacao(aparenciaMidia, m_grade));
    m_grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    status->addWidget(m_grade);
    centro->addWidget(m_gbStatus, 1);
    coluna->addLayout(centro, 1);

    m_instrucoes = linhaCentrada(
        QStringLiteral("stInstrucoesCheckListBox"),
        QStringLiteral("Duplo clique na linha do arquivo para visualizar. Para transmitir filtre pela lista de "
                       "inscrições e selecione as linhas de arquivos transmissíveis (cor cinza), a partir da "
                       "coluna <Enviar>"),
        this);
    coluna->addWidget(m_instrucoes);

    connect(m_enviar, &QPushButton::clicked, this, &PaginaMidias::btEnviarClick);
    connect(m_exibirTodos, &QPushButton::clicked, this, &PaginaMidias::btExibirTodosClick);
    connect(m_descomprimir, &QPushButton::clicked, this, &PaginaMidias::btDescomprimirClick);
    connect(m_anular, &QPushButton::clicked, this, &PaginaMidias::btAnularEnviosClick);
    connect(m_grade, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { GradeMidiasCellClick(i.row(), i.column()); });
    connect(m_grade, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { GradeMidiasDblClick(i.row()); });
    connect(m_listaIE, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { Lista_IEClick(m_listaIE->row(item)); });
}

int PaginaMidias::colunaDoCampo(const QString &campo) const
{
    // Goes from field name to the table's field index, then to the model's view column.
    return m_modelo->colunaDoCampo(m_sessao.dm.cdsArquivosTransmissiveis.indiceCampo(campo));
}

void PaginaMidias::atualizaListaIE()
{
    m_listaIE->clear();
    m_listaIE->addItems(m_catalogo.Lista_IE);
}

void PaginaMidias::atualizaBtEnviar()
{
    m_enviar->setEnabled(RetornaTemArquivoParaEnvio(m_sessao.dm.cdsArquivosTransmissiveis));
}

// Both buttons start disabled on each entry; the location line keeps its previous text when the
// catalog returns an empty location.
void PaginaMidias::entraNaGuia()
{
    m_enviar->setEnabled(false);
    m_exibirTodos->setEnabled(false);
    m_itensSelecionados->clear();
    const ResultadoCatalogo r =
        DescompactaArquivosZib(m_sessao.dm.cdsArquivosTransmissiveis, m_catalogo, m_sessao.pastas, m_interacao);
    if (!r.localizacao.isEmpty())
        m_localizacao->setText(r.localizacao);
    atualizaListaIE();
    m_grade->resizeColumnsToContents();
    m_interacao.status(QStringLiteral("Lista de arquivos XML transmitidos (azul), transmissíveis (cinza)"));
}

void PaginaMidias::GradeMidiasCellClick(int linha, int coluna)
{
    Tabela &midias = m_sessao.dm.cdsArquivosTransmissiveis;
    const int campo = m_modelo->campoDaColuna(coluna);
    // Maps the view column back to a field; a column with no field (negative) is never the send
    // column, and this name match is case-sensitive, unlike aparenciaMidia.
    const bool colunaEnviar = campo >= 0 && midias.campo(campo).nome == CampoEnviar;
    const ResultadoMarcacao r = MarcaLinhaParaEnvio(midias, linha, colunaEnviar, m_sessao.documento, m_interacao);
    m_inscricaoClicada = r.InscricaoClicada;
    Q_EMIT empresaClicada(r.linhaEmpresa);
    // The send button follows the marking only for clicks in the send column; other clicks still
    // update m_inscricaoClicada and emit empresaClicada.
    if (colunaEnviar)
        m_enviar->setEnabled(r.btEnviarHabilitado);
}

void PaginaMidias::GradeMidiasDblClick(int linha)
{
    Tabela &midias = m_sessao.dm.cdsArquivosTransmissiveis;
    // Rows outside the table are ignored.
    if (linha < 0 || linha >= midias.quantidade())
        return;
    // Pending events are handled, with user input excluded, before the grid is disabled for the
    // opening.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_grade->setEnabled(false);
    midias.vaiParaLinha(linha);
    const QString midia = m_sessao.pastas.DirZIB() + QLatin1Char('/') + midias.texto(QStringLiteral("NM_ARQUIVO"));
    // The unmarking runs only after a successful decompression, since abreNoVisualizador returns
    // before the hook when the file is absent or decompression throws.
    abreNoVisualizador(midia, [&] {
        // Opening a row in the viewer unmarks it.
        if (midias.edita()) {
            midias.defineTexto(CampoEnviar, QString());
            midias.posta();
        }
        atualizaBtEnviar();
    });
    m_grade->setEnabled(true);
    m_interacao.status(QString());
}

bool PaginaMidias::abreNoVisualizador(const QString &midia)
{
    // Opens with a hook that does nothing, then clears the status line whatever the result.
    const bool aberta = abreNoVisualizador(midia, [] {});
    m_interacao.status(QString());
    return aberta;
}

bool PaginaMidias::abreNoVisualizador(const QString &midia, const std::function<void()> &antesDeMostrar)
{
    // Every opening decompresses into the same temporary document, overwriting the previous one.
    const QString documento = m_sessao.pastas.arquivo(QStringLiteral("TempoImpress.xml"));
    if (!QFileInfo::exists(midia)) {
        m_interacao.mensagem(QStringLiteral("Arquivo não localizado!"));
        return false;
    }
    try {
        Descomprimir(midia, documento);
    } catch (const ErroMidia &) {
        m_interacao.mensagem(QStringLiteral("Erro ao descompactar o arquivo!"), QString(), TipoMensagem::Erro);
        return false;
    }
    antesDeMostrar();
    m_interacao.status(QStringLiteral("Carregando dados do arquivo XML..."));
    m_visualiza->abre(midia, documento);
    return true;
}

void PaginaMidias::Lista_IEClick(int item)
{
    if (item < 0 || item >= m_listaIE->count())
        return;
    m_listaIE->setCurrentRow(item);
    const bool enviar = FiltraPorInscricao(m_sessao.dm.cdsArquivosTransmissiveis, m_listaIE->item(item)->text());
    m_exibirTodos->setEnabled(true);
    m_enviar->setEnabled(enviar);
}

void PaginaMidias::btExibirTodosClick()
{
    ExibeTodos(m_sessao.dm.cdsArquivosTransmissiveis);
    m_listaIE->clearSelection();
    m_exibirTodos->setEnabled(false);
    atualizaBtEnviar();
}

void PaginaMidias::btEnviarClick()
{
    OpcoesEnvio opcoes;
    opcoes.pathMoxArmazenado = m_sessao.config.PathMOX();
    opcoes.pastaPadrao = ConfigIni::PathMOXPadrao();
    opcoes.identidade = m_sessao.identidade.usuario();
    opcoes.acessaPaginaMOXTAVRO = m_acessaPaginaMox;
    // The window is kept painted (but takes no input) while the transmitter runs.
    opcoes.aoAguardar = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    m_enviar->setEnabled(false);
    // Grid painting is paused during the send and forced once afterwards.
    m_grade->setUpdatesEnabled(false);
    EnviaMidiasSelecionadas(m_sessao.dm.cdsArquivosTransmissiveis, m_catalogo, m_sessao.pastas, m_interacao,
                            opcoes);
    m_grade->setUpdatesEnabled(true);
    m_grade->viewport()->update();
    // The send can change the catalog, so the IE list and the send button are rebuilt from it.
    atualizaListaIE();
    atualizaBtEnviar();
}

void PaginaMidias::btDescomprimirClick()
{
    QString pasta = m_sessao.config.DirDescomp();
    // The folder is passed by reference and may be changed by the chooser; it is stored only when
    // a file was written, shown by a non-empty returned path.
    const QString escrito = DescomprimirMidiaEscolhida(m_interacao, m_sessao.pastas, pasta);
    if (!escrito.isEmpty())
        m_sessao.config.gravaDirDescomp(pasta);
}

void PaginaMidias::btAnularEnviosClick()
{
    Tabela &midias = m_sessao.dm.cdsArquivosTransmissiveis;
    // The grid's current index wins; otherwise the table's current row is used, and a row out of
    // range yields an empty Registro.
    const int linha = m_grade->currentIndex().isValid() ? m_grade->currentIndex().row() : midias.linhaAtual();
    const Registro atual = linha >= 0 && linha < midias.quantidade() ? midias.registro(linha) : Registro();
    // An invalid record skips PodeAbrirAnulacao, so the dialog opens with no check.
    if (atual.valido() && !PodeAbrirAnulacao(atual, m_interacao))
        return;
    // A request written is a new media file: list it.
    if (m_anulacao->exec() == QDialog::Accepted)
        entraNaGuia();
    else
        atualizaBtEnviar();
}

void PaginaMidias::CaminhoMOX1Click()
{
    // The MOX path is defined in the INI settings through the text-asking hook built in the
    // constructor.
    DefineLocalMOXTAVRO(m_sessao.config, m_interacao, m_pedeTexto);
}

} // namespace quorvel

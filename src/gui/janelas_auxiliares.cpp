/*
 * Creates the auxiliary windows once and wires the main window's menus, media tab and top panel to
 * them. The windows are parented to the main window. The constructor sets the real download and
 * address-opening functions and places the media page in its tab. It then creates the About, NCM
 * maintenance and dataset viewer windows, and calls ligaMenus last, because the connections need
 * those objects. Each handler reads the session's addresses and the held download and opener at
 * the moment it runs, so replacements set through defineDownload or defineAbridor apply to later
 * actions.
 */
#include "janelas_auxiliares.h"

#include "app/sessao.h"
#include "manutencao_tabela_ncm.h"
#include "menu_principal.h"
#include "online/conexao.h"
#include "online/download.h"
#include "online/enderecos.h"
#include "pagina_midias.h"
#include "painel_topo.h"
#include "principal.h"
#include "sobre.h"
#include "tables/atualizacoes_tabela_ncm.h"
#include "visualiza_consulta.h"
#include "visualiza_dataset.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

JanelasAuxiliares::JanelasAuxiliares(TfPrincipal &principal, Sessao &sessao)
    : QObject(&principal)
    , m_principal(principal)
    , m_sessao(sessao)
{
    // The default download wraps DownloadArquivo. Handlers read m_download when they run, so
    // defineDownload can replace it at any time after construction.
    m_download = [](const QString &url, const QString &destino) { return DownloadArquivo(url, destino); };
    m_abre = AbridorPadrao();

    // Reuses the tab's vertical layout when it has one; otherwise it creates a margin-free one for
    // the media page.
    QWidget *guia = principal.paginaMidias();
    auto *layout = qobject_cast<QVBoxLayout *>(guia->layout());
    if (!layout) {
        layout = new QVBoxLayout(guia);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_midias = new PaginaMidias(sessao, guia);
    layout->addWidget(m_midias);
    // These dialogs are parented to the main window, which deletes them; the pointers held here do
    // not own them.
    m_sobre = new TfSobre(&principal);
    m_manutencao = new TfManutencaoTabelaNCM(sessao, &principal);
    m_dataset = new TfVisualizaDataSet(sessao, &principal);
    ligaMenus();
}

JanelasAuxiliares::~JanelasAuxiliares() = default;

void JanelasAuxiliares::ligaMenus()
{
    MenuPrincipal *menus = m_principal.menus();
    // Each time the media tab becomes current, the page is told it was entered; other tab indexes
    // are ignored.
    connect(m_principal.PageControl1(), &QTabWidget::currentChanged, this, [this](int guia) {
        if (guia == TfPrincipal::GuiaMidias)
            m_midias->entraNaGuia();
    });
    connect(m_midias, &PaginaMidias::empresaClicada, &m_principal, &TfPrincipal::defineEmpresaSelecionada);

    menus->Sobre1()->setEnabled(true);
    connect(menus->Sobre1(), &QAction::triggered, this, &JanelasAuxiliares::abreSobre);

    // "&Links": each entry opens its address.
    const QList<LinkWeb> links = LinksWeb(EnderecosDaSessao(m_sessao));
    // An action is enabled and connected once for each link whose name equals the action's text
    // exactly. An action with no matching name keeps its current state. A name listed twice would
    // connect the action twice.
    for (QAction *entrada : {menus->Resolucao4855(), menus->Resolucao5029(), menus->PaginaAjuda1(),
                             menus->PaginaMoxtavro1(), menus->SenhaKelda1()}) {
        for (const LinkWeb &link : links) {
            if (link.nome != entrada->text())
                continue;
            entrada->setEnabled(true);
            // The address is copied into the lambda so it stays valid after the local links list
            // is gone.
            const QString endereco = link.endereco;
            connect(entrada, &QAction::triggered, this, [this, entrada, endereco] { abreLink(entrada, endereco); });
        }
    }
    // The media page's MOXTAVRO link reuses the menu action, so it does nothing while no link has
    // enabled that entry.
    m_midias->defineAcessaPaginaMOXTAVRO([this, menus] {
        if (menus->PaginaMoxtavro1()->isEnabled())
            menus->PaginaMoxtavro1()->trigger();
    });

    menus->LocalMoxtavro1()->setEnabled(true);
    connect(menus->LocalMoxtavro1(), &QAction::triggered, m_midias, &PaginaMidias::CaminhoMOX1Click);

    for (QAction *a : {menus->AbrirNCM1(), menus->AtualizaNCMRFB1(), menus->AtualizaNCMTAVRO1(),
                       menus->ManutencaoNCM1()})
        a->setEnabled(true);
    connect(menus->AbrirNCM1(), &QAction::triggered, this, &JanelasAuxiliares::abreTabelaNcm);
    connect(menus->AtualizaNCMRFB1(), &QAction::triggered, this, &JanelasAuxiliares::atualizaNcmFederal);
    connect(menus->AtualizaNCMTAVRO1(), &QAction::triggered, this, &JanelasAuxiliares::atualizaNcmPorCopia);
    connect(menus->ManutencaoNCM1(), &QAction::triggered, this, &JanelasAuxiliares::abreManutencaoNcm);

    PainelTopo *topo = m_principal.painelTopo();
    topo->btMensagensHttp()->setToolTip(QString::fromUtf8(DicaBotaoStatusHttp));
    connect(topo, &PainelTopo::mensagensHttpPedidas, this, &JanelasAuxiliares::abrePaginaStatusHttp);
}

void JanelasAuxiliares::preparaVisualizador()
{
    m_midias->fVisualizaConsulta()->lePadraoTitulosDaConfiguracao();
}

void JanelasAuxiliares::abreSobre()
{
    m_sobre->exec();
}

void JanelasAuxiliares::abreLink(QAction *entrada, const QString &endereco)
{
    // The entry is disabled while AbreLink runs so it cannot be triggered again meanwhile. It is
    // re-enabled afterwards whatever the outcome.
    entrada->setEnabled(false);
    AbreLink(endereco, ConexaoInterNetOk(EnderecosDaSessao(m_sessao)), m_sessao.ui(), m_abre);
    entrada->setEnabled(true);
}

void JanelasAuxiliares::abreTabelaNcm()
{
    m_dataset->abre(CaminhoTabelaNcmInstalada(m_sessao.pastas));
}

void JanelasAuxiliares::atualizaNcmFederal()
{
    const EnderecosOnline enderecos = EnderecosDaSessao(m_sessao);
    const QString url = enderecos.portalFederal + QString::fromLatin1(CaminhoPortalNomenclaturaJson);
    // The callback lets the update lock the main window while it works and show the warning in the
    // company-profile area. On unlock, it puts the session's profile text back.
    const OperacoesAtualizacaoNcm operacoes = OperacoesAtualizacaoNcmReais(
        m_sessao.config, m_download, url, [this](bool bloqueada, const QString &aviso) {
            m_principal.definePerfilEmpresa(bloqueada ? aviso : m_sessao.PanelPerfilEmpresa);
            m_principal.setEnabled(!bloqueada);
        });
    AtualizaTabelaNcmFederal(m_sessao.ui(), m_sessao.dm.cdsTabelaNCM, m_sessao.pastas, operacoes, true);
    // Re-enabled unconditionally once the update returns, whatever state the callback left.
    m_principal.setEnabled(true);
}

void JanelasAuxiliares::atualizaNcmPorCopia()
{
    const QString url = EnderecosDaSessao(m_sessao).noSite(QString::fromLatin1(CaminhoSiteTabelaNcm));
    const ResultadoCopiaNcm r =
        AtualizaTabelaNcmPorCopia(m_sessao.ui(), m_sessao.dm.cdsTabelaNCM, m_sessao.pastas, m_download, url);
    // The viewer opens only when the copy's result asks for it.
    if (r.abrirVisualizacao())
        abreTabelaNcm();
}

void JanelasAuxiliares::abreManutencaoNcm()
{
    m_manutencao->defineDownload(m_download);
    m_manutencao->defineAbridor(m_abre);
    m_manutencao->setWindowState(m_manutencao->windowState() | Qt::WindowMaximized);
    m_manutencao->exec();
}

void JanelasAuxiliares::abrePaginaStatusHttp()
{
    QToolButton *botao = m_principal.painelTopo()->btMensagensHttp();
    // Same guard as abreLink: the button cannot be clicked again while the status page is being
    // opened.
    botao->setEnabled(false);
    const EnderecosOnline enderecos = EnderecosDaSessao(m_sessao);
    AbrePaginaStatusHttp(enderecos, ConexaoInterNetOk(enderecos), m_sessao.ui(), m_abre);
    botao->setEnabled(true);
}

} // namespace quorvel

/*
 * Creates the NCM maintenance window and the dataset viewer once, parented to the main window. It
 * connects the "Tabela NCM" menu entries and the two management entries that generate the table
 * files. Handlers use the download and opener held here, read when each action runs, so tests can
 * swap them through defineDownload and defineAbridor. The maintenance window receives the current
 * pair each time it opens.
 */
#include "janelas_tabela_ncm.h"

#include "session/sessao.h"
#include "manutencao_tabela_ncm.h"
#include "menu_principal.h"
#include "online/download.h"
#include "online/enderecos.h"
#include "pagina_midias.h"
#include "principal.h"
#include "tables/atualizacoes_tabela_ncm.h"
#include "tables/tabela_fem.h"
#include "tables/tabela_ncm_texto.h"
#include "visualiza_dataset.h"

#include <QAction>
#include <QMenu>

namespace quorvel {

JanelasTabelaNcm::JanelasTabelaNcm(TfPrincipal &principal, Sessao &sessao)
    : QObject(&principal)
    , m_principal(principal)
    , m_sessao(sessao)
{
    m_download = [](const QString &url, const QString &destino) { return DownloadArquivo(url, destino); };
    m_abre = AbridorPadrao();
    // Parented to the main window, which deletes them; the pointers here do not own them.
    m_manutencao = new TfManutencaoTabelaNCM(sessao, &principal);
    m_dataset = new TfVisualizaDataSet(sessao, &principal);
    ligaMenus();
}

JanelasTabelaNcm::~JanelasTabelaNcm() = default;

void JanelasTabelaNcm::ligaMenus()
{
    MenuPrincipal *menus = m_principal.menus();
    for (QAction *a : {menus->AbrirNCM1(), menus->AtualizaNCMRFB1(), menus->AtualizaNCMTAVRO1(),
                       menus->ManutencaoNCM1()})
        a->setEnabled(true);
    connect(menus->AbrirNCM1(), &QAction::triggered, this, &JanelasTabelaNcm::abreTabelaNcm);
    connect(menus->AtualizaNCMRFB1(), &QAction::triggered, this, &JanelasTabelaNcm::atualizaNcmFederal);
    connect(menus->AtualizaNCMTAVRO1(), &QAction::triggered, this, &JanelasTabelaNcm::atualizaNcmPorCopia);
    connect(menus->ManutencaoNCM1(), &QAction::triggered, this, &JanelasTabelaNcm::abreManutencaoNcm);

    // Management: the table files published from their pipe-separated texts.
    menus->GeraTabelaNCM1()->setEnabled(true);
    // Publishes the NCM table from its pipe-separated text into the session's folders and reports
    // through the session's interaction.
    connect(menus->GeraTabelaNCM1(), &QAction::triggered, this, [this] {
        GeraTabelaNcmDeTextoPipe(m_sessao.ui(), m_sessao.dm.cdsTabelaNCM, m_sessao.pastas);
    });
    menus->GeraTabelaFEM1()->setEnabled(true);
    connect(menus->GeraTabelaFEM1(), &QAction::triggered, this,
            [this] { ImportaTabFEMbin(m_sessao.dm, m_sessao.pastas, m_sessao.ui()); });
}

void JanelasTabelaNcm::abreTabelaNcm()
{
    m_dataset->abre(CaminhoTabelaNcmInstalada(m_sessao.pastas));
}

void JanelasTabelaNcm::atualizaNcmFederal()
{
    const EnderecosOnline enderecos = EnderecosDaSessao(m_sessao);
    const QString url = enderecos.portalFederal + QString::fromLatin1(CaminhoPortalNomenclaturaJson);
    const OperacoesAtualizacaoNcm operacoes = OperacoesAtualizacaoNcmReais(
        m_sessao.config, m_download, url, [this](bool bloqueada, const QString &aviso) {
            // On unlock, the profile area gets the main window's current profile text back instead
            // of the warning.
            m_principal.definePerfilEmpresa(bloqueada ? aviso : m_principal.textoPerfilEmpresa());
            m_principal.setEnabled(!bloqueada);
        });
    AtualizaTabelaNcmFederal(m_sessao.ui(), m_sessao.dm.cdsTabelaNCM, m_sessao.pastas, operacoes, true);
    // Re-enabled in any case once the update returns.
    m_principal.setEnabled(true);
}

void JanelasTabelaNcm::atualizaNcmPorCopia()
{
    const QString url = EnderecosDaSessao(m_sessao).noSite(QString::fromLatin1(CaminhoSiteTabelaNcm));
    const ResultadoCopiaNcm r =
        AtualizaTabelaNcmPorCopia(m_sessao.ui(), m_sessao.dm.cdsTabelaNCM, m_sessao.pastas, m_download, url);
    if (r.abrirVisualizacao())
        abreTabelaNcm();
}

void JanelasTabelaNcm::abreManutencaoNcm()
{
    // The current download and opener are handed over on every opening, so a replacement set here
    // after construction also reaches this window.
    m_manutencao->defineDownload(m_download);
    m_manutencao->defineAbridor(m_abre);
    // Maximized on each opening, keeping the other window-state flags.
    m_manutencao->setWindowState(m_manutencao->windowState() | Qt::WindowMaximized);
    m_manutencao->exec();
}

} // namespace quorvel

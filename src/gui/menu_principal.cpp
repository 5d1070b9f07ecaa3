/*
 * Builds the main window's menu bar entries, the management pop-up and the grid pop-ups, giving
 * each action an object name so other code can find it by that name. The item helper creates
 * disabled actions by default, so most entries start disabled and need a feature module to enable
 * them. The KELDA password and the two NCM update entries are created hidden. The management
 * menu's items all start hidden until mostraItensGerenciais is given the user's rights.
 */
#include "menu_principal.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace quorvel {

namespace {

// Adds an action with an object name; it is disabled unless habilitado is passed as true.
QAction *item(QMenu *menu, const char *nome, const QString &texto, bool habilitado = false)
{
    QAction *acao = menu->addAction(texto);
    acao->setObjectName(QLatin1String(nome));
    acao->setEnabled(habilitado);
    return acao;
}

// Puts the action straight on the menu bar, with no drop-down; the caller must always give the
// enabled state.
QAction *itemDaBarra(QMenuBar *barra, const char *nome, const QString &texto, bool habilitado)
{
    QAction *acao = barra->addAction(texto);
    acao->setObjectName(QLatin1String(nome));
    acao->setEnabled(habilitado);
    return acao;
}

// Creates a named drop-down under pai and returns it so items can be added to it.
QMenu *submenu(QMenu *pai, const char *nome, const QString &texto)
{
    QMenu *menu = pai->addMenu(texto);
    menu->setObjectName(QLatin1String(nome));
    return menu;
}

} // namespace

// pai owns this object; the actions and menus belong to the bar or to their menus.
MenuPrincipal::MenuPrincipal(QMenuBar *barra, QWidget *pai)
    : QObject(pai)
{
    // Of the bar's own entries, only "Versões" and "&Sair" start enabled.
    m_sobre = itemDaBarra(barra, "Sobre1", QStringLiteral("&Sobre"), false);
    m_versoes = itemDaBarra(barra, "Verses1", QStringLiteral("Versões"), true);

    m_links = barra->addMenu(QStringLiteral("&Links"));
    m_links->setObjectName(QStringLiteral("Links1"));
    m_resolucoes = submenu(m_links, "Resolucoes1", QStringLiteral("Resoluções"));
    m_res4855 = item(m_resolucoes, "Resolucao4855", QStringLiteral("4855/2015"));
    m_res5029 = item(m_resolucoes, "Resolucao5029", QStringLiteral("5029/2017"));
    m_paginaAjuda =
        item(m_links, "PaginaAjuda1", QStringLiteral("Aplicativo - Página de Ajuda e Instalação"));
    m_paginaMox =
        item(m_links, "PaginaMoxtavro1", QStringLiteral("MOXTAVRO - Transmissor Eletrônico de Dados "));
    m_senhaKelda = item(m_links, "SenhaKelda1", QStringLiteral("Obter ou alterar senha do KELDA"));
    // Created but hidden, so it keeps its object name and position without being shown.
    m_senhaKelda->setVisible(false);

    m_localMox = itemDaBarra(barra, "LocalMoxtavro1", QStringLiteral("Local MOXTAVRO"), false);

    m_tabelaNcm = barra->addMenu(QStringLiteral("Tabela NCM"));
    m_tabelaNcm->setObjectName(QStringLiteral("TabelaNCM1"));
    m_abrirNcm = item(m_tabelaNcm, "AbrirNCM1", QStringLiteral("Abrir"));
    m_ncmRfb = item(m_tabelaNcm, "AtualizaNCMRFB1",
                    QStringLiteral("Atualizar com base em tabela disponibilizada pela RFB"));
    m_ncmRfb->setVisible(false);
    m_ncmTavro = item(m_tabelaNcm, "AtualizaNCMTAVRO1",
                      QStringLiteral("Atualizar copiando a última tabela disponibilizada pela TAVRO-QX"));
    m_ncmTavro->setVisible(false);

    m_sair = itemDaBarra(barra, "Sair1", QStringLiteral("&Sair"), true);

    // Parented to the window, not added to the bar; it appears only when some other widget, such
    // as the "&Gerencial" button, opens it.
    m_gerencial = new QMenu(pai);
    m_gerencial->setObjectName(QStringLiteral("pmGerencial"));
    m_geraNcm = item(m_gerencial, "GeraTabelaNCM1", QStringLiteral("Gera Tabela NCM - TabNCM.bin"));
    m_geraFem = item(m_gerencial, "GeraTabelaFEM1", QStringLiteral("Gera Tabela FEM - TabFEM.bin"));
    m_gerencial->addSeparator();
    m_compactar =
        item(m_gerencial, "CompactarZib1", QStringLiteral("Compactar um arquivo para .zib"));
    m_descompactar =
        item(m_gerencial, "DescompactarZib1", QStringLiteral("Descompactar um arquivo .zib"));
    m_gerencial->addSeparator();
    m_manutencaoNcm =
        item(m_gerencial, "ManutencaoNCM1", QStringLiteral("Tabela NCM - Manutenção"));
    // All five management items start hidden until the user's rights are known.
    mostraItensGerenciais(false, false);
}

// The two flags are independent: (true, false) shows only the NCM and FEM generators, and (false,
// true) shows only the .zib tools and NCM maintenance.
void MenuPrincipal::mostraItensGerenciais(bool master, bool equipe)
{
    m_geraNcm->setVisible(master);
    m_geraFem->setVisible(master);
    m_compactar->setVisible(equipe);
    m_descompactar->setVisible(equipe);
    m_manutencaoNcm->setVisible(equipe);
}

// Static and unrelated to the bar: every item is created disabled and none is connected here, so
// the grid tools must find the items by object name, connect them and enable them.
QMenu *MenuPrincipal::criaMenuGrade(QWidget *grade)
{
    auto *menu = new QMenu(grade);
    menu->setObjectName(QStringLiteral("pmGrade"));
    item(menu, "Filtrar1", QStringLiteral("&Filtrar"));
    item(menu, "DesfazerFiltro1", QStringLiteral("&Desfazer filtro"));
    item(menu, "Contar1", QStringLiteral("Contar"));
    menu->addSeparator();
    QMenu *exportar = submenu(menu, "ExportarPara1", QStringLiteral("Exportar para:"));
    item(exportar, "ExportarExcel1", QStringLiteral("Excel"));
    item(exportar, "ExportarCSV1", QStringLiteral("CSV/TXT"));
    menu->addSeparator();
    item(menu, "ClassificarColuna1", QStringLiteral("Classificar coluna selecionada"));
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grade, &QWidget::customContextMenuRequested, menu,
                     [grade, menu](const QPoint &pos) { menu->popup(grade->mapToGlobal(pos)); });
    return menu;
}

} // namespace quorvel

#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace quorvel {

// The menus of the main window: the menu bar, the management menu of the
// tool button "&Gerencial" and the pop-up menu of the data grids.
//
// Every item exists from the start. Items whose feature is not in the
// program yet are disabled; the module that brings the feature connects to
// the item's `triggered` signal and enables it.
class MenuPrincipal : public QObject
{
    Q_OBJECT
public:
    MenuPrincipal(QMenuBar *barra, QWidget *pai);

    // Menu bar.
    QAction *Sobre1() const { return m_sobre; }              // "&Sobre": About window
    QAction *Verses1() const { return m_versoes; }           // "Versões": version history
    QMenu *Links1() const { return m_links; }                // "&Links"
    QMenu *Resolucoes1() const { return m_resolucoes; }      // "Resoluções"
    QAction *Resolucao4855() const { return m_res4855; }     // "4855/2015"
    QAction *Resolucao5029() const { return m_res5029; }     // "5029/2017"
    QAction *PaginaAjuda1() const { return m_paginaAjuda; }  // "Aplicativo - Página de Ajuda e Instalação"
    QAction *PaginaMoxtavro1() const { return m_paginaMox; } // "MOXTAVRO - Transmissor Eletrônico de Dados "
    QAction *SenhaKelda1() const { return m_senhaKelda; }    // "Obter ou alterar senha do KELDA" (hidden)
    QAction *LocalMoxtavro1() const { return m_localMox; }   // "Local MOXTAVRO"
    QMenu *TabelaNCM1() const { return m_tabelaNcm; }        // "Tabela NCM"
    QAction *AbrirNCM1() const { return m_abrirNcm; }        // "Abrir"
    QAction *AtualizaNCMRFB1() const { return m_ncmRfb; }    // (hidden)
    QAction *AtualizaNCMTAVRO1() const { return m_ncmTavro; } // (hidden)
    QAction *Sair1() const { return m_sair; }                // "&Sair": closes the main window

    // Management menu ("&Gerencial"), in order.
    QMenu *menuGerencial() const { return m_gerencial; }
    QAction *GeraTabelaNCM1() const { return m_geraNcm; }
    QAction *GeraTabelaFEM1() const { return m_geraFem; }
    QAction *CompactarZib1() const { return m_compactar; }
    QAction *DescompactarZib1() const { return m_descompactar; }
    QAction *ManutencaoNCM1() const { return m_manutencaoNcm; }

    // Shows the management items allowed to the user: the table generators
    // to the "MASTER-" entries, the rest to the staff entries.
    void mostraItensGerenciais(bool master, bool equipe);

    // A new pop-up menu for a data grid: "&Filtrar", "&Desfazer filtro",
    // "Contar", "Exportar para:" ("Excel", "CSV/TXT"), "Classificar coluna
    // selecionada". Its items start disabled; the grid tools enable them.
    static QMenu *criaMenuGrade(QWidget *grade);

private:
    QAction *m_sobre;
    QAction *m_versoes;
    QMenu *m_links;
    QMenu *m_resolucoes;
    QAction *m_res4855;
    QAction *m_res5029;
    QAction *m_paginaAjuda;
    QAction *m_paginaMox;
    QAction *m_senhaKelda;
    QAction *m_localMox;
    QMenu *m_tabelaNcm;
    QAction *m_abrirNcm;
    QAction *m_ncmRfb;
    QAction *m_ncmTavro;
    QAction *m_sair;
    QMenu *m_gerencial;
    QAction *m_geraNcm;
    QAction *m_geraFem;
    QAction *m_compactar;
    QAction *m_descompactar;
    QAction *m_manutencaoNcm;
};

} // namespace quorvel

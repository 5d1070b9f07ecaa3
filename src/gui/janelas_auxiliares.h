#pragma once

#include "online/ajuda.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QObject>

class QAction;

namespace quorvel {

struct Sessao;
class PaginaMidias;
class TfManutencaoTabelaNCM;
class TfPrincipal;
class TfSobre;
class TfVisualizaDataSet;

// Puts the media page into the main window's tab "Mídias geradas/
// transmitidas" and connects the menu entries and buttons whose windows
// live here: "&Sobre", the "&Links" entries, "Local MOXTAVRO", the "Tabela
// NCM" entries ("Abrir" and the two hidden updates), the management entry
// "Tabela NCM - Manutenção" and the button "Mensagens retornadas de servidor
// HTTP". The windows are created once and live as long as the main window.
//
//   JanelasAuxiliares janelas(principal, sessao);
class JanelasAuxiliares : public QObject
{
    Q_OBJECT
public:
    JanelasAuxiliares(TfPrincipal &principal, Sessao &sessao);
    ~JanelasAuxiliares() override;

    PaginaMidias *paginaMidias() const { return m_midias; }
    TfSobre *fSobre() const { return m_sobre; }
    TfManutencaoTabelaNCM *fManutencaoTabelaNCM() const { return m_manutencao; }
    TfVisualizaDataSet *fVisualizaDataSet() const { return m_dataset; }

    // The downloads and the opening of addresses (tests replace them).
    void defineDownload(FuncaoDownload download) { m_download = std::move(download); }
    void defineAbridor(AbridorEndereco abre) { m_abre = std::move(abre); }

    // Activation step of the main window: the viewer's column title pattern
    // from CONFIG.ini ("CamposEstruturais").
    void preparaVisualizador();

    // The actions of the menus.
    void abreSobre();
    void abreLink(QAction *entrada, const QString &endereco);
    void abreTabelaNcm();
    void atualizaNcmFederal();
    void atualizaNcmPorCopia();
    void abreManutencaoNcm();
    void abrePaginaStatusHttp();

private:
    void ligaMenus();

    TfPrincipal &m_principal;
    Sessao &m_sessao;
    FuncaoDownload m_download;
    AbridorEndereco m_abre;
    PaginaMidias *m_midias = nullptr;
    TfSobre *m_sobre = nullptr;
    TfManutencaoTabelaNCM *m_manutencao = nullptr;
    TfVisualizaDataSet *m_dataset = nullptr;
};

} // namespace quorvel

#pragma once

#include "online/ajuda.h"
#include "tables/arquivo_tabela_ncm.h"

#include <QObject>

namespace quorvel {

struct Sessao;
class TfManutencaoTabelaNCM;
class TfPrincipal;
class TfVisualizaDataSet;

// The NCM table's windows and the menu entries that open them: "Tabela NCM"
// ("Abrir" and the two updates, hidden as the menu says but working), the
// management entry "Tabela NCM - Manutenção", and the management entries
// that publish "TabNCM.bin" and "TabFEM.bin" from their pipe-separated texts. The windows are created once
// and live as long as the main window.
//
//   new JanelasTabelaNcm(principal, sessao);
class JanelasTabelaNcm : public QObject
{
    Q_OBJECT
public:
    JanelasTabelaNcm(TfPrincipal &principal, Sessao &sessao);
    ~JanelasTabelaNcm() override;

    TfManutencaoTabelaNCM *fManutencaoTabelaNCM() const { return m_manutencao; }
    TfVisualizaDataSet *fVisualizaDataSet() const { return m_dataset; }

    // The downloads and the opening of addresses (tests replace them).
    void defineDownload(FuncaoDownload download) { m_download = std::move(download); }
    void defineAbridor(AbridorEndereco abre) { m_abre = std::move(abre); }

    void abreTabelaNcm();
    void atualizaNcmFederal();
    void atualizaNcmPorCopia();
    void abreManutencaoNcm();

private:
    void ligaMenus();

    TfPrincipal &m_principal;
    Sessao &m_sessao;
    FuncaoDownload m_download;
    AbridorEndereco m_abre;
    TfManutencaoTabelaNCM *m_manutencao = nullptr;
    TfVisualizaDataSet *m_dataset = nullptr;
};

} // namespace quorvel

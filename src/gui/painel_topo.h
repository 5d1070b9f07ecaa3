#pragma once

#include <QWidget>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace quorvel {

// The top panel of the main window: on the left the tool bar `ToolBar1` with
// "&Ajuda ", "&Gerencial" (hidden unless the user is allowed) and
// "&Finalizar"; on the right the group "Internet:" with the connection state
// and the button "Mensagens retornadas de servidor HTTP", and the hidden
// group "Versões:".
class PainelTopo : public QWidget
{
    Q_OBJECT
public:
    explicit PainelTopo(QWidget *parent = nullptr);

    QToolBar *ToolBar1() const { return m_barra; }
    QToolButton *tbAjuda() const { return m_ajuda; }
    QToolButton *tbGerencial() const { return m_gerencial; }
    QToolButton *tbFinalizar() const { return m_finalizar; }
    QGroupBox *gbInternet() const { return m_internet; }
    QToolButton *btMensagensHttp() const { return m_http; }
    QGroupBox *gbVersoes() const { return m_versoes; }

    // The management drop-down menu of "&Gerencial".
    void setMenuGerencial(QMenu *menu);
    // "&Gerencial" is hidden unless the user is allowed (decided at each
    // activation of the main window).
    void mostraGerencial(bool visivel);
    bool gerencialVisivel() const;

    // Shows the connection state in the "Internet:" group: "Disponível" in
    // green or "Não disponível" in red. Until the first check the group is
    // blank with a grey indicator.
    void mostraConexao(bool disponivel);
    QString textoConexao() const;

Q_SIGNALS:
    void ajudaPedida();
    void finalizarPedido();
    void mensagensHttpPedidas();

private:
    QToolBar *m_barra;
    QToolButton *m_ajuda;
    QToolButton *m_gerencial;
    QToolButton *m_finalizar;
    QAction *m_acaoGerencial = nullptr;
    QGroupBox *m_internet;
    QLabel *m_indicador;
    QLabel *m_estado;
    QToolButton *m_http;
    QGroupBox *m_versoes;
};

} // namespace quorvel

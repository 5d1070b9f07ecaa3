#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace quorvel {

// The sub-tab "Lista de empresas": the column heading, the fixed-pitch list
// `ListBoxEmpresas` (one line per company), the hint line below it and the
// button "Atualizar esta lista". It only shows lines and reports clicks; the
// main window runs the core operations.
class PaginaEmpresasLista : public QWidget
{
    Q_OBJECT
public:
    explicit PaginaEmpresasLista(QWidget *parent = nullptr);

    QLabel *stCabecalho() const { return m_cabecalho; }
    QListWidget *ListBoxEmpresas() const { return m_lista; }
    QLabel *stDicaLista() const { return m_dica; }
    QPushButton *btAtualizarLista() const { return m_atualizar; }

    // Shows `linhas` with `selecionada` selected (-1: none), without
    // reporting a click.
    void mostraLinhas(const QStringList &linhas, int selecionada);
    QStringList linhas() const;
    int linhaSelecionada() const;

    void defineDica(const QString &texto);
    QString dica() const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

Q_SIGNALS:
    void linhaClicada(int linha);
    void linhaDuploClique(int linha);
    void atualizarPedido();

private:
    QLabel *m_cabecalho;
    QListWidget *m_lista;
    QLabel *m_dica;
    QPushButton *m_atualizar;
    // A double click is under way: the release that ends it is not a click.
    bool m_fimDeDuploClique = false;
};

} // namespace quorvel

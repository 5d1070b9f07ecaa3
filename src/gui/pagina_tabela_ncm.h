#pragma once

#include "tables/busca_ncm.h"

#include <QWidget>

#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class GradeDados;
class Interacao;
class Tabela;

// "Tabela NCM", the search page of the direct-entry area: the search box in
// the group `GroupBox25` (its caption tells the column searched), "Exibir
// todos", the hidden "Atualizar tabela NCM", the read-only grid over the NCM
// table and the notice line. Every change of the search text filters the
// table at once (codes that begin with the text, or descriptions that
// contain it, without regard to case); a text that does not fit the column
// is refused with its message and the filter stays.
class PaginaTabelaNcm : public QWidget
{
    Q_OBJECT
public:
    PaginaTabelaNcm(Tabela &tabelaNcm, Interacao &interacao, QWidget *parent = nullptr);

    QGroupBox *GroupBox25() const { return m_grupo; }
    QLineEdit *ButtonedEdit1() const { return m_busca; }
    QPushButton *btExibirTodosNCM() const { return m_exibirTodos; }
    QPushButton *btAtualizaTabelaNCM() const { return m_atualizar; }
    GradeDados *gradeNCM() const { return m_grade; }
    QLabel *stMensagens() const { return m_mensagens; }

    CampoNcm campoAtivo() const { return m_campo; }
    // Makes a column the searched one (as a click on it does).
    void defineCampoAtivo(CampoNcm campo);

    // Showing the page: filter off, selection on the first column, on the
    // row of `codigo` when the table has it, else on the first row.
    void aoMostrar(const QString &codigo);
    // Esc: the filter off and the search box emptied.
    void limpaFiltro();
    // "Exibir todos" is enabled exactly while the table is filtered.
    void atualizaEstado();

Q_SIGNALS:
    // Double click on a row: the code and description to copy into the item.
    void codigoEscolhido(const QString &codigo, const QString &descricao);

private:
    void aoMudarTexto(const QString &texto);
    void aoClicarCelula(const QModelIndex &indice);
    void aoClicarTitulo(int coluna);
    void aoDuploClique(const QModelIndex &indice);
    const IndiceNcm &indice();
    void marcaIndiceVelho();

    Tabela &m_tabela;
    Interacao &m_ui;
    CampoNcm m_campo = CampoNcm::Descricao;
    QGroupBox *m_grupo = nullptr;
    QLineEdit *m_busca = nullptr;
    QPushButton *m_exibirTodos = nullptr;
    QPushButton *m_atualizar = nullptr;
    GradeDados *m_grade = nullptr;
    QLabel *m_mensagens = nullptr;

    // The search index over the stored rows, rebuilt only when the rows
    // change (the search's own filter changes do not make it stale).
    IndiceNcm m_indice;
    std::vector<qint64> m_marcadores;
    bool m_indiceVelho = true;
    bool m_filtrando = false;
};

} // namespace quorvel

#pragma once

#include "base/pastas.h"
#include "view/visualiza_texto.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace quorvel {

class Interacao;

// `TfVisualizaTexto`, the text window ("Visualização Texto"): a read-only
// text in 10-point "Courier New" filling the window, "Fechar", the hidden
// "Abrir com Excel" and the pop-up entry "Salvar este conteúdo em um
// arquivo-texto". On showing it takes 80 % of the screen's width and height
// and puts the caret on the first line. Validation reports and grid rows
// are shown in it modally.
class TfVisualizaTexto : public QDialog
{
    Q_OBJECT
public:
    TfVisualizaTexto(const Pastas &pastas, Interacao &interacao, QWidget *parent = nullptr);

    // The company the save proposes its file name from.
    void defineEmpresa(const EmpresaArquivoTexto &empresa) { m_empresa = empresa; }
    // The stock CSV file "Abrir com Excel" opens.
    void defineArquivoEstoque(const QString &caminho) { m_arquivoEstoque = caminho; }

    void defineTexto(const QStringList &linhas);
    QStringList linhas() const;
    void limpa() { defineTexto({}); }

    QPlainTextEdit *memo() const { return m_memo; }
    QPushButton *btFechar() const { return m_fechar; }
    QPushButton *btAbrirComExcel() const { return m_excel; }
    QAction *acaoSalvar() const { return m_salvar; }

    // "Salvar este conteúdo em um arquivo-texto"; the path written or empty.
    QString salvaConteudo();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void abreComExcel();

    Pastas m_pastas;
    Interacao &m_ui;
    EmpresaArquivoTexto m_empresa;
    QString m_arquivoEstoque;
    QPlainTextEdit *m_memo;
    QPushButton *m_fechar;
    QPushButton *m_excel;
    QAction *m_salvar;
};

} // namespace quorvel

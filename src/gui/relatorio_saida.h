#pragma once

// The output of the protocol report: the dialog "Opções de saída" (preview,
// printer, or a PDF file "Adobe Acrobat (PDF)"), the modal preview
// "Pré-visualização" (maximized, at 125 %) from which the page can be
// printed or saved, and printing with the job title "Relatório".

#include "view/descricao_pagina.h"
#include "view/relatorio_protocolo.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPrinter;
class QRadioButton;
class QToolButton;

namespace quorvel {

class Interacao;

enum class DestinoRelatorio { PreVisualizacao, Impressora, Arquivo };

class TfOpcoesSaida : public QDialog
{
    Q_OBJECT
public:
    explicit TfOpcoesSaida(QWidget *pai = nullptr);

    DestinoRelatorio destino() const;
    void defineDestino(DestinoRelatorio destino);
    // The PDF file (with ".pdf" appended when missing); empty unless the
    // destination is a file.
    QString arquivo() const;
    void defineArquivo(const QString &caminho);

    QRadioButton *opcaoPreVisualizacao() const { return m_previa; }
    QRadioButton *opcaoImpressora() const { return m_impressora; }
    QRadioButton *opcaoArquivo() const { return m_arquivo; }
    QComboBox *formatoArquivo() const { return m_formato; }
    QLineEdit *nomeArquivo() const { return m_nome; }

    void accept() override;

private:
    void atualiza();

    QRadioButton *m_previa;
    QRadioButton *m_impressora;
    QRadioButton *m_arquivo;
    QComboBox *m_formato;
    QLineEdit *m_nome;
    QToolButton *m_procurar;
};

// Paints the page on the printer (the status shows "Gerando página 1").
void ImprimeDescricaoPagina(const DescricaoPagina &pagina, QPrinter &impressora, Interacao &interacao);

// The modal preview of the page.
void MostraPreVisualizacao(const DescricaoPagina &pagina, Interacao &interacao, QWidget *pai);

// One run of "Resumo/Protocolo": the checks before printing, then the page
// handed to the output chosen in "Opções de saída". Returns whether the page
// was delivered.
bool ExecutaRelatorioComSaida(const DadosRelatorioProtocolo &dados, const QString &dominioRede,
                              Interacao &interacao, QWidget *pai);

} // namespace quorvel

#pragma once

#include <QWidget>

class QTabWidget;

namespace quorvel {

// The "Apuração" tab (shown only while a company is selected): the sub-tabs
// "Modo digitação direta" (with "Ficha de inclusao", "Tabela NCM" and "Tabela
// FEM"), "Modo importação de Excel", "Modo Importar CSV/TXT" and
// "Grade/Envio". Of the three entry sub-tabs only the one of the company's
// data origin is shown.
class PaginaApuracao : public QWidget
{
    Q_OBJECT
public:
    enum SubGuia { DigitacaoDireta = 0, ImportacaoExcel = 1, ImportacaoTexto = 2, GradeEnvio = 3 };
    enum GuiaDigitacao { FichaInclusao = 0, TabelaNCM = 1, TabelaFEM = 2 };

    explicit PaginaApuracao(QWidget *parent = nullptr);

    QTabWidget *PageControl3() const { return m_subGuias; }
    QTabWidget *PageDigitacao() const { return m_digitacao; }
    QWidget *pagina(SubGuia guia) const;
    QWidget *paginaDigitacao(GuiaDigitacao guia) const;

    // Shows the entry sub-tab of the given mode (DigitacaoDireta,
    // ImportacaoExcel or ImportacaoTexto) and hides the other two.
    void mostraModoDeEntrada(SubGuia modo);
    void mostraTabelaFEM(bool visivel);

private:
    QTabWidget *m_subGuias;
    QTabWidget *m_digitacao;
};

} // namespace quorvel

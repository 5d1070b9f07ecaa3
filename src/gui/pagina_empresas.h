#pragma once

#include <QWidget>

class QTabWidget;
class QTextEdit;

namespace quorvel {

// The "Empresas" tab: the sub-tabs (PageControl2) "Lista de empresas",
// "&Cadastro/Manutenção" with the parameter tabs (PageParametros) "Origem dos
// dados", "Finalidade", "Modalidade", "Motivos", and "Sobre" with the fixed
// orientation text. The company list and the registration screen fill the
// pages they own.
class PaginaEmpresas : public QWidget
{
    Q_OBJECT
public:
    enum SubGuia { Lista = 0, Cadastro = 1, Sobre = 2 };
    enum GuiaParametro { OrigemDados = 0, Finalidade = 1, Modalidade = 2, Motivos = 3 };

    explicit PaginaEmpresas(QWidget *parent = nullptr);

    QTabWidget *PageControl2() const { return m_subGuias; }
    QTabWidget *PageParametros() const { return m_parametros; }
    QWidget *paginaLista() const;
    QWidget *paginaCadastro() const;
    QWidget *paginaParametro(GuiaParametro guia) const;
    QTextEdit *textoSobre() const { return m_sobre; }

    // The orientation text of "Sobre", one paragraph per entry; the first is
    // the heading "Parâmetros básicos - Orientações".
    static QStringList paragrafosSobre();

private:
    QTabWidget *m_subGuias;
    QTabWidget *m_parametros;
    QTextEdit *m_sobre;
};

} // namespace quorvel

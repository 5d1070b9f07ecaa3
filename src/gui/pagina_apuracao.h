#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QTabWidget;

namespace quorvel {

class ContextoApuracao;
class DigitacaoDireta;
class PaginaGradeEnvio;
class PaginaImportacaoExcel;
class PaginaImportacaoTexto;
class PaginaTabelaFem;
class PaginaTabelaNcm;
class TfVisualizaTexto;
struct EfeitoTela;
struct Sessao;

// The "Apuração" tab (shown only while a company is selected): the sub-tabs
// "Modo digitação direta" (with "Ficha de inclusao", "Tabela NCM" and "Tabela
// FEM"), "Modo importação de Excel", "Modo Importar CSV/TXT" and
// "Grade/Envio". Of the three entry sub-tabs only the one of the company's
// data origin is shown.
//
// The pages are built by liga(), over the session they work on; until then
// the sub-tabs are empty.
class PaginaApuracao : public QWidget
{
    Q_OBJECT
public:
    enum SubGuia { DigitacaoDireta = 0, ImportacaoExcel = 1, ImportacaoTexto = 2, GradeEnvio = 3 };
    enum GuiaDigitacao { FichaInclusao = 0, TabelaNCM = 1, TabelaFEM = 2 };

    explicit PaginaApuracao(QWidget *parent = nullptr);
    ~PaginaApuracao() override;

    QTabWidget *PageControl3() const { return m_subGuias; }
    QTabWidget *PageDigitacao() const { return m_digitacao; }
    QWidget *pagina(SubGuia guia) const;
    QWidget *paginaDigitacao(GuiaDigitacao guia) const;

    // Shows the entry sub-tab of the given mode (DigitacaoDireta,
    // ImportacaoExcel or ImportacaoTexto) and hides the other two.
    void mostraModoDeEntrada(SubGuia modo);
    void mostraTabelaFEM(bool visivel);

    // Builds the pages over `sessao` (once).
    void liga(Sessao &sessao);
    bool ligada() const { return m_ctx != nullptr; }

    ContextoApuracao *contexto() const { return m_ctx.get(); }
    quorvel::DigitacaoDireta *fichaInclusao() const { return m_ficha; }
    PaginaTabelaNcm *tabelaNcm() const { return m_ncm; }
    PaginaTabelaFem *tabelaFem() const { return m_fem; }
    PaginaImportacaoExcel *importacaoExcel() const { return m_excel; }
    PaginaImportacaoTexto *importacaoTexto() const { return m_texto; }
    PaginaGradeEnvio *gradeEnvio() const { return m_grade; }
    TfVisualizaTexto *fVisualizaTexto() const { return m_textos; }

    // --- Calls of the company selection and of the main window -----------
    // The visible stock fields of the purpose (RetornaCamposVisiveisEstoque
    // with messages); false when they could not be set.
    bool defineCamposVisiveis(const QString &finaModa);
    bool CriaCaixasDeEdicaoDeValores();
    void LimpaCaixasDeEdicao();
    void LimpaStringGrid();
    // Titles of the stock grid columns and value boxes: descriptive or field
    // names (stored as "DescTitulo").
    void ExibeLabelDadosEstoque(bool descritivos);
    // Esc in the main window: NCM filter off, search box emptied.
    void escPressionado();
    // The state rules of these pages (the main window applies them with its
    // own on every pass).
    void aplicaRegrasDeEstado();

Q_SIGNALS:
    // "Gerar envio" asks for the company registration sub-tab.
    void abrirCadastroEmpresa();

private:
    void aoTrocarSubGuia(int indice);
    void aoTrocarGuiaDigitacao(int indice);
    void aoEfeito(int tipo, int numero, const QString &texto);

    QTabWidget *m_subGuias;
    QTabWidget *m_digitacao;
    std::unique_ptr<ContextoApuracao> m_ctx;
    quorvel::DigitacaoDireta *m_ficha = nullptr;
    PaginaTabelaNcm *m_ncm = nullptr;
    PaginaTabelaFem *m_fem = nullptr;
    PaginaImportacaoExcel *m_excel = nullptr;
    PaginaImportacaoTexto *m_texto = nullptr;
    PaginaGradeEnvio *m_grade = nullptr;
    TfVisualizaTexto *m_textos = nullptr;
    std::function<void(const EfeitoTela &)> m_efeitoAnterior;
};

} // namespace quorvel

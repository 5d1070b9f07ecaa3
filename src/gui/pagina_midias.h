#pragma once

#include "ferramentas_janelas.h"
#include "media/catalogo_midias.h"
#include "media/envio_midias.h"

#include <QWidget>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace quorvel {

struct Sessao;
class ModeloTabela;
class TfAlertaAnulacaoEnvios;
class TfVisualizaConsulta;

// The main tab "Mídias geradas/transmitidas": the media catalogue with its
// registration filter, marking for sending, the viewer on a double click,
// the hand-over of the marked media to the transmitter program, the manual
// decompression and the cancellation request for transmitted media.
//
// Top to bottom: the buttons "Enviar mídias selecionadas", "Exibir todos",
// "Descomprimir" and "Anular envios..." with `labItensSelecionados`; the
// location line `stLocalizacaoArquivosXML`; side by side the group "Filtro
// por IE:" (`Lista_IE`) and the group "Status dos envios:" (`GradeMidias`);
// the instruction line `stInstrucoesCheckListBox`.
class PaginaMidias : public QWidget
{
    Q_OBJECT
public:
    explicit PaginaMidias(Sessao &sessao, QWidget *pai = nullptr);
    ~PaginaMidias() override;

    QPushButton *btEnviar() const { return m_enviar; }
    QPushButton *btExibirTodos() const { return m_exibirTodos; }
    QPushButton *btDescomprimir() const { return m_descomprimir; }
    QPushButton *btAnularEnvios() const { return m_anular; }
    QLabel *labItensSelecionados() const { return m_itensSelecionados; }
    QLabel *stLocalizacaoArquivosXML() const { return m_localizacao; }
    QLabel *stInstrucoesCheckListBox() const { return m_instrucoes; }
    QGroupBox *gbFiltroMidias() const { return m_gbFiltro; }
    QListWidget *Lista_IE() const { return m_listaIE; }
    QGroupBox *gbStatusMidias() const { return m_gbStatus; }
    GradeTabela *GradeMidias() const { return m_grade; }

    CatalogoMidias &catalogo() { return m_catalogo; }
    // The last registration clicked in the grid ("AE" + state registration).
    const QString &InscricaoClicada() const { return m_inscricaoClicada; }

    // The windows opened from this page (created with it, reused).
    TfVisualizaConsulta *fVisualizaConsulta() const { return m_visualiza; }
    TfAlertaAnulacaoEnvios *fAlertaAnulacaoEnvios() const { return m_anulacao; }

    // The tab became current: the send button is disabled, the catalogue is
    // built (DescompactaArquivosZib) and the status panel explains the
    // colours.
    void entraNaGuia();

    // Handlers, by grid row (view position) and column.
    void GradeMidiasCellClick(int linha, int coluna);
    void GradeMidiasDblClick(int linha);
    // Unpacks `midia` into "TempoImpress.xml" and shows it in the viewer
    // (modal); false, after telling the user, when the file is missing or
    // cannot be unpacked. The double click and `quorvel ARQUIVO.zib` use it.
    bool abreNoVisualizador(const QString &midia);
    void Lista_IEClick(int item);
    void btExibirTodosClick();
    void btEnviarClick();
    void btDescomprimirClick();
    // Opens the cancellation window for the current row, under its opening
    // rule (a cancellation document cannot itself be cancelled).
    void btAnularEnviosClick();
    // Menu "Local MOXTAVRO".
    void CaminhoMOX1Click();

    // Opens the transmitter's page (the download offer of the sending).
    void defineAcessaPaginaMOXTAVRO(std::function<void()> acao) { m_acessaPaginaMox = std::move(acao); }
    // The input box of "Local MOXTAVRO" (tests script it).
    void definePedeTexto(EntradaTexto pede) { m_pedeTexto = std::move(pede); }

Q_SIGNALS:
    // The selected-company line shows the clicked row's file name.
    void empresaClicada(const QString &linha);

private:
    bool abreNoVisualizador(const QString &midia, const std::function<void()> &antesDeMostrar);
    void montaTela();
    void atualizaListaIE();
    void atualizaBtEnviar();
    int colunaDoCampo(const QString &campo) const;

    Sessao &m_sessao;
    InteracaoJanela m_interacao;
    CatalogoMidias m_catalogo;
    QString m_inscricaoClicada;
    std::function<void()> m_acessaPaginaMox;
    EntradaTexto m_pedeTexto;

    QPushButton *m_enviar = nullptr;
    QPushButton *m_exibirTodos = nullptr;
    QPushButton *m_descomprimir = nullptr;
    QPushButton *m_anular = nullptr;
    QLabel *m_itensSelecionados = nullptr;
    QLabel *m_localizacao = nullptr;
    QLabel *m_instrucoes = nullptr;
    QGroupBox *m_gbFiltro = nullptr;
    QListWidget *m_listaIE = nullptr;
    QGroupBox *m_gbStatus = nullptr;
    GradeTabela *m_grade = nullptr;
    ModeloTabela *m_modelo = nullptr;
    TfVisualizaConsulta *m_visualiza = nullptr;
    TfAlertaAnulacaoEnvios *m_anulacao = nullptr;
};

// The addresses of the authority's site and portals, from the settings.
struct EnderecosOnline;
EnderecosOnline EnderecosDaSessao(const Sessao &sessao);

} // namespace quorvel

#pragma once

// Small pieces shared by the media, viewer, cancellation and NCM windows:
// a window's own status panel and progress bar in front of the program's
// Interacao, the mark pictures of the grids, a grid that refuses the Delete
// key, the spreadsheet writer of the grid export and the input box.

#include "base/interacao.h"
#include "base/tabela.h"
#include "view/exportacao_planilha.h"
#include "view/ferramentas_grade.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

namespace quorvel {

class ModeloTabela;

// Forwards everything to the program's Interacao and also shows the status
// text and the progress in the window's own panel and bar (the bar is
// visible exactly while its position is above 0).
class InteracaoJanela : public Interacao
{
public:
    explicit InteracaoJanela(Interacao &base) : m_base(base) {}

    void defineControles(QLabel *painel, QProgressBar *barra);
    Interacao &base() const { return m_base; }

    void mensagem(const QString &texto, const QString &titulo = QString(),
                  TipoMensagem tipo = TipoMensagem::Informacao) override;
    Botao pergunta(const QString &texto, const QString &titulo, const QList<Botao> &botoes,
                   Botao padrao) override;
    QString escolheArquivoParaAbrir(const QString &titulo, const QString &pasta, const QString &filtro) override;
    QString escolheArquivoParaSalvar(const QString &titulo, const QString &caminhoSugerido,
                                     const QString &filtro) override;
    QString escolhePasta(const QString &titulo, const QString &pasta) override;
    void status(const QString &texto) override;
    void progresso(qint64 posicao, qint64 maximo) override;
    bool cancelamentoPedido() override;
    void inicioTarefa() override { m_base.inicioTarefa(); }
    void fimTarefa() override { m_base.fimTarefa(); }

private:
    Interacao &m_base;
    QPointer<QLabel> m_painel;
    QPointer<QProgressBar> m_barra;
};

// The two pictures of the mark columns ("Enviar", "Anular"): image 0 an
// empty box, image 1 a ticked box.
QPixmap ImagemMarcacao(int imagem);

// How a cell of a grid with a mark column looks: the colours of its row, and
// for the mark column the picture drawn centred in place of the text.
struct AparenciaCelulaMarcada
{
    QColor fundo;
    QColor texto;
    std::optional<int> imagemMarca; // ImagemMarcacao number; none: the text
};

// Draws every cell of a ModeloTabela grid by an appearance rule. The row
// colours stay visible on the current row; its cell gets the focus frame
// only.
class DelegadoMarcacao : public QStyledItemDelegate
{
public:
    using Aparencia = std::function<AparenciaCelulaMarcada(const Registro &linha, const QString &campo)>;
    DelegadoMarcacao(Aparencia aparencia, QObject *pai = nullptr);

    void paint(QPainter *pintor, const QStyleOptionViewItem &opcao, const QModelIndex &indice) const override;

private:
    Aparencia m_aparencia;
};

// A grid over a ModeloTabela that never deletes a row by key: Delete (with
// or without Ctrl) shows "Exclusão não permitida por esse método!" and is
// discarded.
class GradeTabela : public QTableView
{
    Q_OBJECT
public:
    GradeTabela(Interacao &interacao, QWidget *pai = nullptr);

    ModeloTabela *modeloTabela() const;
    // The table field of the selected column (-1 when none).
    int campoSelecionado() const;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    Interacao &m_interacao;
};

// Asks for a text in an input box; nothing when cancelled.
std::optional<QString> PedeTextoCaixa(QWidget *pai, const QString &titulo, const QString &rotulo,
                                      const QString &valor);

// The grid filter's value question as an input box.
PedeValorFiltro PedeValorFiltroCaixa(QWidget *pai);

// The writer of the formatted spreadsheet export: asks where to save the
// workbook (".xlsx") and writes it there. A cancelled choice writes nothing
// and is not an error.
EscritorPlanilha EscritorPlanilhaXlsx(Interacao &interacao, const QString &pastaInicial);

} // namespace quorvel

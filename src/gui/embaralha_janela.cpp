/*
 * Masks personal data shown in a window for EmbaralhaJanela: the edit boxes that pass
 * CaixaEmbaralhavel, then the table behind the grid that holds focus, then every rich and plain
 * text document. Each step reads the current texts, passes them to the core's masking functions
 * and writes back only what changed. The grid step turns table events off while it writes, and
 * afterwards puts the table's cursor back on its earlier bookmark.
 */
#include "embaralha_janela.h"

#include "base/modelo_tabela.h"
#include "base/tabela.h"
#include "registry/embaralha.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace quorvel {

namespace {

// Climbs from the focused widget to the first item view and stops at the window edge, so a grid in
// a parent window is never picked; a null focus gives null.
QAbstractItemView *gradeComFoco(QWidget *foco)
{
    for (QWidget *w = foco; w; w = w->parentWidget()) {
        if (auto *grade = qobject_cast<QAbstractItemView *>(w))
            return grade;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void embaralhaCaixas(QWidget *janela)
{
    // One positions list, the cpf set of the default positions, masks every box.
    const QList<int> &posicoes = PosicoesEmbaralhamento::padrao().cpf;
    for (QLineEdit *caixa : janela->findChildren<QLineEdit *>()) {
        if (!CaixaEmbaralhavel(caixa->objectName()))
            continue;
        const QString mascarado = MascaraPosicoes(caixa->text(), posicoes);
        // An unchanged text is skipped, so no textEdited is emitted for it.
        if (mascarado == caixa->text())
            continue;
        caixa->setText(mascarado);
        // A box bound to a record takes the change as if typed.
        Q_EMIT caixa->textEdited(mascarado);
    }
}

void embaralhaGrade(QAbstractItemView *grade)
{
    // Only a grid whose model is a ModeloTabela is masked; a null grid, another model or an empty
    // table returns here.
    auto *modelo = grade ? qobject_cast<ModeloTabela *>(grade->model()) : nullptr;
    Tabela *t = modelo ? modelo->tabela() : nullptr;
    if (!t || t->vazia())
        return;
    // A record being edited is posted first; if that post fails, nothing is masked.
    if (t->emEdicao() && !t->posta())
        return;
    // The range starts at the grid's current row, or at the table's current line, with 0 used when
    // that line is negative.
    const int atual = grade->currentIndex().isValid() ? grade->currentIndex().row() : qMax(0, t->linhaAtual());
    const FaixaLinhas faixa = RetornaLinhasEmbaralhadas(atual, t->quantidade());

    GradeTexto texto;
    QList<int> campos;
    // Only text fields are masked; campos keeps their table indexes so the written values land in
    // the same columns.
    for (int c = 0; c < t->quantidadeCampos(); ++c) {
        if (t->campo(c).tipo == TipoCampo::Texto) {
            texto.campos << t->campo(c).nome;
            campos << c;
        }
    }
    for (int i = 0; i < faixa.quantidade; ++i) {
        const Registro r = t->registro(faixa.primeira + i);
        QStringList valores;
        for (int c : campos)
            valores << r.texto(c);
        texto.linhas << valores;
    }
    // A copy kept so that only rows that really changed are edited afterwards.
    const QList<QStringList> antes = texto.linhas;
    // The copy begins at the current row, so that row is row 0 of the copy.
    texto.linhaAtual = 0;
    EmbaralhaGrade(texto);

    // The masked values go into the rows themselves (read-only governs only
    // what the user types); the table's own rules are for the user's edits.
    const Marcador volta = t->marcador();
    const bool eventos = t->eventosAtivos();
    // With events off, the table's hooks for the user's own edits do not run during these writes;
    // the earlier state is restored afterwards.
    t->defineEventosAtivos(false);
    bool mudou = false;
    for (int i = 0; i < faixa.quantidade; ++i) {
        if (texto.linhas.at(i) == antes.at(i))
            continue;
        // A row that cannot be reached or put into edit mode is skipped.
        if (!t->vaiParaLinha(faixa.primeira + i) || !t->edita())
            continue;
        for (int k = 0; k < campos.size(); ++k)
            t->defineTexto(campos.at(k), texto.linhas.at(i).at(k));
        // A row whose post fails is cancelled, so the table is not left in edit mode.
        if (t->posta())
            mudou = true;
        else
            t->cancela();
    }
    t->defineEventosAtivos(eventos);
    // The tag is raised once if any row was posted.
    if (mudou)
        t->incrementaTag();
    t->vaiParaMarcador(volta);
}

void embaralhaDocumento(QTextDocument *documento, int limite)
{
    QStringList linhas;
    for (QTextBlock bloco = documento->begin(); bloco.isValid(); bloco = bloco.next())
        linhas << bloco.text();
    const QStringList mascaradas = EmbaralhaLinhasTexto(linhas, limite);
    if (mascaradas == linhas)
        return;
    QTextCursor cursor(documento);
    // A single edit block makes the whole masking one undo step.
    cursor.beginEditBlock();
    int numero = 0;
    for (QTextBlock bloco = documento->begin(); bloco.isValid(); bloco = bloco.next(), ++numero) {
        const QString &linha = linhas.at(numero);
        const QString &mascarada = mascaradas.at(numero);
        // Character by character, so the formatting of the line stays.
        for (int k = 0; k < linha.size() && k < mascarada.size(); ++k) {
            if (linha.at(k) == mascarada.at(k))
                continue;
            // Selects the one character at position k of the block and replaces it.
            cursor.setPosition(bloco.position() + k);
            cursor.setPosition(bloco.position() + k + 1, QTextCursor::KeepAnchor);
            cursor.insertText(QString(mascarada.at(k)));
        }
    }
    cursor.endEditBlock();
}

} // namespace

void EmbaralhaJanela(QWidget *janela, QWidget *foco)
{
    if (!janela)
        return;
    embaralhaCaixas(janela);
    embaralhaGrade(gradeComFoco(foco));
    for (QTextEdit *painel : janela->findChildren<QTextEdit *>())
        embaralhaDocumento(painel->document(), painel->acceptRichText() ? LimiteTextoRico : 0);
    for (QPlainTextEdit *painel : janela->findChildren<QPlainTextEdit *>())
        embaralhaDocumento(painel->document(), 0);
}

} // namespace quorvel

/*
 * Tests the version history window and its menu entry. After filling, its text must hold 55
 * version headings, newest first and in several heading forms, with one "=" separator line and a
 * notice framed by "-" lines. Headings must be bold red and items blue, and filling again must not
 * double the text. The second test opens the window from the main window's menu as a modal and
 * closes it with its only toolbar action.
 */
#include "aplicacao_qt.h"
#include "gtest_qt.h"
#include "interacao_dialogos.h"
#include "menu_principal.h"
#include "pasta_temporaria.h"
#include "principal.h"
#include "versoes.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::teste;

TEST(TfVersoes, HistoricoComTitulosNasFormasDeCadaEpoca)
{
    TfVersoes janela;
    janela.preenche();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Histórico da distribuição de versões"));
    EXPECT_GE(janela.minimumWidth(), 1000);
    EXPECT_GE(janela.minimumHeight(), 700);
    EXPECT_TRUE(janela.pane()->isReadOnly());

    const QStringList linhas = janela.pane()->toPlainText().split('\n');
    EXPECT_EQ(linhas.first(), QStringLiteral("        I m p o r t a n t e:"));
    QStringList titulos;
    for (const QString &l : linhas)
        if (l.startsWith(QStringLiteral("Versão: ")))
            titulos << l;
    ASSERT_EQ(titulos.size(), 55);

    // Newest first, one sample of each heading form.
    const QStringList amostras = {
        "Versão: 3.0.1.5 ß 20/01/2026", "Versão: 3.0.1.0 ß 16/08/2024", "Versão: 3.0.0.9",
        "Versão: 3.0.0.8 - ß 28/12/2022", "Versão: 3.0.0.7 - ß 29/12/2021",
        "Versão: 3.0.0.6  05/10/2021", "Versão: 1.2.0.0  02/05/2016",
        "Versão: 1.1.0.7 - 04/04/2016", "Versão: 1.0.0.0 - 01/02/2016"};
    // Each sample must come after the previous one. `anterior` starts at -1, so a missing sample
    // (indexOf gives -1) fails the first comparison too.
    int anterior = -1;
    for (const QString &a : amostras) {
        const int pos = titulos.indexOf(a);
        EXPECT_GT(pos, anterior) << a.toStdString();
        anterior = pos;
    }
    EXPECT_EQ(titulos.first(), amostras.first());
    EXPECT_EQ(titulos.last(), amostras.last());

    // The "=" line between 3.0.0.0 and 1.4.2.5; the 4.0.0.0 notice framed by
    // "-" lines inside the block of 3.0.1.0.
    const int l3000 = linhas.indexOf("Versão: 3.0.0.0  09/08/2021");
    const int l1425 = linhas.indexOf("Versão: 1.4.2.5  13/11/2020");
    ASSERT_GT(l1425, l3000);
    EXPECT_EQ(linhas.mid(l3000, l1425 - l3000).filter(QRegularExpression("^=+$")).size(), 1);
    const int l3010 = linhas.indexOf("Versão: 3.0.1.0 ß 16/08/2024");
    const int l3009 = linhas.indexOf("Versão: 3.0.0.9");
    const QStringList bloco3010 = linhas.mid(l3010, l3009 - l3010);
    EXPECT_EQ(bloco3010.filter(QRegularExpression("^-+$")).size(), 2);
    EXPECT_EQ(bloco3010.filter("4.0.0.0").size(), 1);
    for (const char *campo : {"NM_DECLARANTE", "CD_CNPJ", "CD_IE", "DS_FINALIDADE", "100|", "999|"})
        EXPECT_EQ(bloco3010.filter(campo).size(), 1) << campo;

    // Headings bold red, items blue.
    QTextDocument *doc = janela.pane()->document();
    // This relies on each line of the plain text being one block, so the heading's line index is
    // also its block number.
    const QTextBlock titulo = doc->findBlockByNumber(l3010);
    const QTextCharFormat ft = titulo.begin().fragment().charFormat();
    EXPECT_EQ(ft.fontWeight(), int(QFont::Bold));
    EXPECT_EQ(ft.foreground().color(), QColor(Qt::red));
    const QTextCharFormat fi = doc->findBlockByNumber(l3010 + 1).begin().fragment().charFormat();
    EXPECT_EQ(fi.foreground().color(), QColor(Qt::blue));

    // Filled again each time: no doubled history.
    janela.preenche();
    // A second fill must still give 55 headings; text appended to the first fill would give 110.
    EXPECT_EQ(janela.pane()->toPlainText().split('\n').filter(QRegularExpression("^Versão: ")).size(), 55);
}

TEST(TfVersoes, MenuVersoesAbreModalEFecharFecha)
{
    PastaTemporaria pasta;
    InteracaoDialogos interacao;
    TfPrincipal principal(Pastas(pasta.caminho()), interacao);
    interacao.setJanelaPrincipal(&principal);
    QString tituloVisto;
    // The callback runs while the modal is shown. It checks that the dialog's toolbar has the
    // single action "Fechar" and triggers it, which ends the modal so the menu trigger below can
    // return.
    quandoModalAparecer([&tituloVisto](QWidget *modal) {
        tituloVisto = modal->windowTitle();
        auto *barra = modal->findChild<QToolBar *>();
        ASSERT_NE(barra, nullptr);
        ASSERT_EQ(barra->actions().size(), 1);
        EXPECT_EQ(barra->actions().first()->text(), QStringLiteral("Fechar"));
        barra->actions().first()->trigger();
    });
    principal.menus()->Verses1()->trigger(); // returns once "Fechar" closed it
    EXPECT_EQ(tituloVisto, QStringLiteral("Histórico da distribuição de versões"));
    EXPECT_FALSE(principal.fVersoes()->isVisible());
}

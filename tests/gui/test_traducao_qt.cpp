// Qt's own windows (file dialogs, print preview) in Portuguese.
#include "aplicacao_qt.h"
#include "gtest_qt.h"
#include "traducao_qt.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;

namespace {

// Gathers the texts a user can see in a window from all its descendants: label texts, button
// texts, and each action's text and tooltip. A dialog's wording can then be checked without
// knowing its layout.
QStringList textosDe(const QWidget &janela)
{
    QStringList textos;
    for (const QLabel *l : janela.findChildren<QLabel *>())
        textos << l->text();
    for (const QAbstractButton *b : janela.findChildren<QAbstractButton *>())
        textos << b->text();
    for (const QAction *a : janela.findChildren<QAction *>())
        textos << a->text() << a->toolTip();
    return textos;
}

} // namespace

TEST(TraducaoQt, DialogosDeArquivoEVisualizacaoDeImpressaoEmPortugues)
{
    // Resetting `dono` below removes the translations again; the test depends on that to show the
    // texts came from them.
    auto dono = std::make_unique<QObject>();
    ASSERT_TRUE(CarregaTraducoesQt(dono.get())) << "qt6-translations-l10n not installed";

    // The file dialog the program opens (Qt's own, not the desktop's).
    QFileDialog arquivos;
    // Only Qt's own dialog has child widgets whose texts `textosDe` can read.
    arquivos.setOption(QFileDialog::DontUseNativeDialog);
    arquivos.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList textosArquivos = textosDe(arquivos);
    for (const char *ingles : {"Look in:", "File &name:", "Files of type:", "&Save", "Cancel"})
        EXPECT_FALSE(textosArquivos.contains(QLatin1String(ingles))) << ingles;
    EXPECT_TRUE(textosArquivos.contains(QStringLiteral("Cancelar"))) << qPrintable(textosArquivos.join(" | "));

    QPrintPreviewDialog previa;
    const QStringList textosPrevia = textosDe(previa);
    for (const char *ingles : {"Zoom out", "Zoom in", "Page setup", "Print", "Close"})
        EXPECT_FALSE(textosPrevia.contains(QLatin1String(ingles))) << ingles;
    // The expected Portuguese text is taken from the loaded translation itself. It must differ
    // from the English source for the check to prove a translation is active.
    const QString configurar = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
    EXPECT_NE(configurar, QStringLiteral("Page setup"));
    EXPECT_TRUE(textosPrevia.contains(configurar)) << qPrintable(textosPrevia.join(" | "));

    // Without the translators the same windows speak English again: the
    // texts above come from them.
    dono.reset();
    QFileDialog ingles;
    ingles.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(textosDe(ingles).contains(QStringLiteral("Look in:")));
}

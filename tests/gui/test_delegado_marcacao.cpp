// The shared drawing of grids with a mark column (media list, cancellation
// alert): row colours from the rule, the mark picture centred in place of the
// text of the mark column.

#include "base/modelo_tabela.h"
#include "base/tabela.h"
#include "ferramentas_janelas.h"
#include "gtest_qt.h"

#include <QImage>
#include <QPainter>
#include <QTableView>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

int pixelsVerdes(const QImage &imagem, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = imagem.pixelColor(x, y);
            if (c.green() > 90 && c.red() < 80 && c.blue() < 80)
                ++n;
        }
    return n;
}

} // namespace

TEST(DelegadoMarcacao, CoresDaLinhaEMarcaCentrada)
{
    Tabela t;
    t.adicionaCampo(Campo::texto("NOME", 20));
    t.adicionaCampo(Campo::texto("FL_MARCA", 1));
    for (const char *marca : {"S", "N"}) {
        t.acrescenta();
        t.defineTexto("NOME", QStringLiteral("linha"));
        t.defineTexto("FL_MARCA", QString::fromLatin1(marca));
        ASSERT_TRUE(t.posta());
    }
    ModeloTabela modelo(&t);
    QTableView grade;
    grade.setModel(&modelo);
    grade.setItemDelegate(new DelegadoMarcacao(
        [](const Registro &linha, const QString &campo) {
            AparenciaCelulaMarcada a;
            const bool marcada = linha.texto(QStringLiteral("FL_MARCA")) == QLatin1String("S");
            a.fundo = marcada ? QColor(Qt::lightGray) : QColor(Qt::white);
            a.texto = Qt::black;
            if (campo == QLatin1String("FL_MARCA"))
                a.imagemMarca = marcada ? 1 : 0;
            return a;
        },
        &grade));
    grade.resize(400, 200);
    grade.setColumnWidth(0, 120);
    grade.setColumnWidth(1, 60);
    const QImage imagem = grade.grab().toImage();
    const QPoint origem = grade.viewport()->mapTo(&grade, QPoint(0, 0));
    const auto celula = [&](int linha, int coluna) {
        return grade.visualRect(modelo.index(linha, coluna)).translated(origem).adjusted(1, 1, -2, -2);
    };
    // A corner of each name cell shows its row colour.
    EXPECT_EQ(imagem.pixelColor(celula(0, 0).topLeft() + QPoint(4, 4)), QColor(Qt::lightGray));
    EXPECT_EQ(imagem.pixelColor(celula(1, 0).topLeft() + QPoint(4, 4)), QColor(Qt::white));
    // The ticked picture only on the marked row, and no text there.
    EXPECT_GT(pixelsVerdes(imagem, celula(0, 1)), 5);
    EXPECT_EQ(pixelsVerdes(imagem, celula(1, 1)), 0);
}

/*
 * Paints a DescricaoPagina on any QPainter and writes it as a PDF. PintaDescricaoPagina converts
 * each text's centimetre position to device pixels and works out the right limit from the sheet
 * width and margin. It then either truncates a rule or shrinks the font of a line that would
 * overrun that limit. GravaDescricaoPaginaPdf sets up a zero-margin QPdfWriter over the device
 * handed out by gravaArquivoSeguro and runs the same painter, reporting failures through the
 * reason string.
 */
#include "view/descricao_pagina.h"

#include "util/gravacao_segura.h"
#include "view/fonte_fixa.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace quorvel {

QStringList DescricaoPagina::linhas() const
{
    QStringList lista;
    lista.reserve(textos.size());
    for (const TextoPosicionado &t : textos)
        lista.append(t.texto);
    return lista;
}

const TextoPosicionado *DescricaoPagina::procura(const QString &prefixo) const
{
    for (const TextoPosicionado &t : textos) {
        if (t.texto.startsWith(prefixo))
            return &t;
    }
    return nullptr;
}

namespace {

QFont fonteDe(const TextoPosicionado &t, double pontos)
{
    // A family name containing "Courier" selects the program's fixed-width font; any other name is
    // kept, with a sans-serif hint for the fallback. Kerning is turned off so measured widths
    // follow the characters one by one.
    const bool mono = t.fonte.contains(QLatin1String("Courier"), Qt::CaseInsensitive);
    QFont fonte = mono ? FonteLarguraFixa() : QFont(t.fonte);
    if (!mono)
        fonte.setStyleHint(QFont::SansSerif);
    fonte.setPointSizeF(pontos);
    fonte.setBold(t.negrito);
    fonte.setKerning(false);
    return fonte;
}

} // namespace

void PintaDescricaoPagina(QPainter &painter, const DescricaoPagina &pagina)
{
    QPaintDevice *dispositivo = painter.device();
    // Without a device, 72 dpi is assumed. At 1200 dpi one cm is about 472.4 px.
    const double dpi = dispositivo ? dispositivo->logicalDpiX() : 72.0;
    const double pxPorCm = dpi / 2.54;

    // Sheet width and where the painter's origin lies on the sheet, in px.
    QSizeF folhaMm = pagina.tamanho.size(QPageSize::Millimeter);
    QPointF origem(0, 0);
    double margemDireitaCm = MargemDireitaCm;
    if (auto *paginado = dynamic_cast<QPagedPaintDevice *>(dispositivo)) {
        const QPageLayout layout = paginado->pageLayout();
        // fullRectPoints is in points, and 1 pt is 25.4/72 mm, so an A4 page of 595×842 pt gives
        // about 209.9×297 mm.
        folhaMm = layout.fullRectPoints().size() * (25.4 / 72.0);
        margemDireitaCm = std::max(margemDireitaCm, layout.margins(QPageLayout::Millimeter).right() / 10.0);
        // In standard mode the painter's origin is the paint rectangle's corner, so subtracting it
        // at drawText keeps positions relative to the sheet. In full-page mode the origin stays at
        // the sheet corner.
        if (layout.mode() == QPageLayout::StandardMode)
            origem = layout.paintRectPixels(int(std::lround(dpi))).topLeft();
    }
    // For example, a 210 mm sheet with a 1 cm margin gives a 20 cm limit, about 9449 px at 1200
    // dpi.
    const double limitePx = (folhaMm.width() / 10.0 - margemDireitaCm) * pxPorCm;

    painter.save();
    painter.setPen(Qt::black);
    for (const TextoPosicionado &t : pagina.textos) {
        const double x = t.x * pxPorCm;
        const double y = t.y * pxPorCm;
        const double disponivel = limitePx - x;
        QFont fonte = fonteDe(t, t.pontos);
        QString texto = t.texto;
        const QFontMetricsF metricas(fonte, dispositivo);
        if (t.regua) {
            // Rules hold one repeated character: keep as many as fit.
            const double avanco = texto.isEmpty() ? 0 : metricas.horizontalAdvance(texto.at(0));
            if (avanco > 0 && disponivel > 0) {
                // floor keeps only whole characters. For example, 1000 px available and a 30 px
                // advance keep 33 characters.
                const int cabem = int(std::floor(disponivel / avanco));
                texto.truncate(std::max(0, cabem));
            }
        } else {
            const double largura = metricas.horizontalAdvance(texto);
            if (largura > disponivel && disponivel > 0) {
                // The size shrinks in proportion to the overrun and is rounded down to a tenth of
                // a point. For example, 9 pt text 1200 px wide with 1000 px free gives 7.5 pt;
                // anything that would fall under 4 pt is held at 4.
                const double pontos = std::max(TamanhoMinimoPontos, t.pontos * disponivel / largura);
                fonte = fonteDe(t, std::floor(pontos * 10.0) / 10.0);
            }
        }
        painter.setFont(fonte);
        painter.drawText(QPointF(x, y) - origem, texto);
    }
    painter.restore();
}

ResultadoOperacao GravaDescricaoPaginaPdf(const DescricaoPagina &pagina, const QString &caminho)
{
    return gravaArquivoSeguro(
        caminho,
        [&pagina](QIODevice &dispositivo, QString &motivo) {
            QPdfWriter escritor(&dispositivo);
            escritor.setPageSize(pagina.tamanho);
            escritor.setPageOrientation(QPageLayout::Portrait);
            // Zero margins put the painter's origin at the sheet corner, so the texts' centimetre
            // offsets are measured from the sheet edges.
            escritor.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            escritor.setTitle(pagina.titulo);
            escritor.setCreator(QStringLiteral("Quorvel"));
            QPainter painter;
            // A false return with motivo filled in is what the caller turns into its failure
            // message.
            if (!painter.begin(&escritor)) {
                motivo = QStringLiteral("não foi possível iniciar o documento PDF");
                return false;
            }
            PintaDescricaoPagina(painter, pagina);
            if (!painter.end()) {
                motivo = QStringLiteral("não foi possível concluir o documento PDF");
                return false;
            }
            return true;
        });
}

} // namespace quorvel

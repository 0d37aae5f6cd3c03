/*
 * Paints the program's icon, an envelope with a round arrow badge, once for each size it offers.
 * The shapes are drawn in order, later ones over earlier ones.
 */
#include "frontends/qt/AppIcon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>

namespace mervola {

namespace {

// The shapes of mervola.svg, on its 64-unit grid.
QPixmap PaintIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates and pen widths below are in grid units: at 16 pixels the factor is 0.25.
    p.scale(size / 64.0, size / 64.0);

    const QColor ink(0x4a, 0x5a, 0x6a);
    p.setPen(QPen(ink, 3));
    p.setBrush(QColor(0xfd, 0xf6, 0xe3));
    p.drawRoundedRect(QRectF(5, 13, 50, 36), 4, 4);
    QPainterPath flap;
    flap.moveTo(6, 15);
    flap.lineTo(30, 34);
    flap.lineTo(54, 15);
    // With a brush, the open flap would be filled as a triangle.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(flap);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x8b, 0x57));
    p.drawEllipse(QPointF(46, 46), 15, 15);
    QPainterPath arrow;
    arrow.moveTo(46, 36);
    arrow.lineTo(46, 55);
    // Starts a second stroke, so the shaft's end is not joined to the arrow head's left tip.
    arrow.moveTo(38, 47);
    arrow.lineTo(46, 55);
    arrow.lineTo(54, 47);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(PaintIcon(size));
    return icon;
}

}  // namespace mervola

/*
 * Draws the grid's 16x16 icons with QPainter when first asked for and caches each one in a
 * function-local array, so an index is drawn only once. Indexes 4 to 6 paint nothing and come back
 * as transparent icons. Also turns colour options stored as 0x00BBGGRR into a QColor.
 */
#include "gui/items/ItemIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qm {

namespace {
QPixmap blank()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap drawIcon(int index)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    // Both states share the box, and only index 1 adds the tick.
    case 0: // unmarked: an empty box
    case 1: // marked: a ticked box
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(Qt::white);
        // The half-pixel coordinates put the 1-pixel pen on whole pixels, so the edges stay sharp
        // under antialiasing.
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        if (index == 1) {
            p.setPen(QPen(QColor(20, 120, 40), 2));
            p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 4.5)}));
        }
        break;
    case 2: { // video: a film strip
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(50, 80, 140));
        p.drawRoundedRect(QRectF(1, 3, 14, 10), 1.5, 1.5);
        p.setBrush(Qt::white);
        // The sprocket holes sit at x = 2, 5, 8, 11 and 14, along the top and the bottom.
        for (int x = 2; x < 15; x += 3) {
            p.drawRect(QRectF(x, 4, 1.5, 1.5));
            p.drawRect(QRectF(x, 10.5, 1.5, 1.5));
        }
        p.setBrush(QColor(150, 190, 240));
        p.drawRect(QRectF(3, 6.5, 10, 3));
        break;
    }
    case 3: { // audio: a note
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(140, 60, 120));
        p.drawEllipse(QRectF(2, 10, 5, 4));
        p.drawEllipse(QRectF(9, 9, 5, 4));
        p.drawRect(QRectF(5.5, 3, 1.5, 9));
        p.drawRect(QRectF(12.5, 2, 1.5, 9));
        p.drawRect(QRectF(5.5, 2, 8.5, 2));
        break;
    }
    default:
        break;
    }
    return pm;
}
} // namespace

QIcon itemIcon(int index)
{
    static QIcon icons[kItemIconCount];
    // An index outside 0 to 6 gives a null icon.
    if (index < 0 || index >= kItemIconCount)
        return {};
    if (icons[index].isNull())
        icons[index] = QIcon(drawIcon(index));
    return icons[index];
}

QColor colorFromOption(qint32 bgr, const QColor &fallback)
{
    if (bgr < 0)
        return fallback;
    // For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

} // namespace qm

/*
 * Paints each effect icon as a coloured rounded tile with a white one-character mark, at three
 * sizes. The icon for each index is cached after it is first requested.
 */
#include "gui/effects/EffectIcons.h"

#include "core/effects/EffectPages.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace qm {

namespace {

// Links an effect icon index to the mark drawn on its tile and the tile's fill colour.
struct Tile {
    int index;
    const char *mark;
    QRgb color;
};

constexpr Tile kTiles[] = {
    {IconAudioDub, "W", 0x2e7d32}, {IconRotates, "R", 0x1565c0},   {IconSubTitle, "T", 0x6a1b9a},
    {IconReverse, "<", 0xc62828},  {IconFlip, "F", 0x00838f},      {IconBorders, "B", 0x4e342e},
    {IconCrop, "C", 0xef6c00},     {IconLetterbox, "L", 0x37474f}, {IconBlur, "b", 0x5c6bc0},
    {IconSharpen, "S", 0xad1457},  {IconFade, "D", 0x616161},
};

// The rounded rectangle is inset by half a pixel, with a corner radius of size/5, and the bold
// mark is size*3/4 pixels high. For size 16 that gives a radius of 3.2 and a 12-pixel mark.
QPixmap drawTile(const Tile &tile, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(tile.color));
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size * 3 / 4);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QLatin1String(tile.mark));
    return pixmap;
}

} // namespace

// Indexes with no tile produce a null icon, and that null icon is cached as well. The three pixmap
// sizes let QIcon pick the closest one for toolbars, menus and table cells.
QIcon effectIcon(int index)
{
    static QHash<int, QIcon> cache;
    const auto found = cache.constFind(index);
    if (found != cache.constEnd())
        return *found;
    QIcon icon;
    for (const Tile &tile : kTiles) {
        if (tile.index != index)
            continue;
        for (int size : {16, 22, 32})
            icon.addPixmap(drawTile(tile, size));
    }
    cache.insert(index, icon);
    return icon;
}

} // namespace qm

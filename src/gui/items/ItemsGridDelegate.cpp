/*
 * Paints the items grid cells. The Inc and Type columns get a centred icon over the style's item
 * background and no text. The Progress column gets a gradient bar, centred text and a black frame.
 * Every other column goes through the default delegate. Before any of this, a translucent
 * highlight is laid on the hot row unless that row is selected; textRect and barRect are static,
 * so the bar geometry can be worked out without a painter.
 */
#include "gui/items/ItemsGridDelegate.h"

#include "core/items/ItemsModel.h"
#include "gui/items/ItemIcons.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace qm {

ItemsGridDelegate::ItemsGridDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect ItemsGridDelegate::textRect(const QRect &cell)
{
    // Inset by 2 pixels at left, top and right and by 1 at the bottom.
    return cell.adjusted(2, 2, -2, -1);
}

QRect ItemsGridDelegate::barRect(const QRect &cell, double fraction)
{
    // A non-finite fraction (NaN, infinity) or one at or below zero gives an empty rect, so no bar
    // is drawn; a fraction above 1 is clamped to the full width.
    if (!std::isfinite(fraction) || fraction <= 0)
        return {};
    const QRect r = textRect(cell);
    // The width is truncated, for example a 96-pixel text rect and fraction 0.25 give a 24-pixel
    // bar, while 0.005 truncates to 0 and again yields an empty rect.
    const int width = int(std::min(fraction, 1.0) * r.width());
    return width > 0 ? QRect(r.left(), r.top(), width, r.height()) : QRect();
}

void ItemsGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int column = index.column();
    // The hot fill goes down before the style draws, at alpha 40 so the cell content stays
    // readable; selected rows keep only the plain selection colour.
    if (m_hotRow >= 0 && index.row() == m_hotRow && !(opt.state & QStyle::State_Selected)) {
        QColor hot = opt.palette.color(QPalette::Highlight);
        hot.setAlpha(40);
        painter->fillRect(opt.rect, hot);
    }
    if (column == ColInc || column == ColType) {
        // Background and selection first, then the icon centred; no text.
        opt.text.clear();
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, w);
        const QIcon icon = itemIcon(index.data(ItemsModel::IconIndexRole).toInt());
        if (!icon.isNull()) {
            // The 16x16 target starts 7 pixels left of and above the cell centre.
            const QRect target(opt.rect.center().x() - 7, opt.rect.center().y() - 7, 16, 16);
            icon.paint(painter, target);
        }
        return;
    }
    // Columns other than the icon columns and Progress are drawn wholly by the default delegate.
    if (column != ColProgress) {
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    // The default drawing without text, then the bar, the text and the frame.
    const QString text = opt.text;
    opt.text.clear();
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    // save and restore keep the pen and brush set below from leaking into later cells.
    painter->save();
    const QRect r = textRect(opt.rect);
    const QVariant fraction = index.data(ItemsModel::PercentRole);
    QRect f;
    // An invalid PercentRole value means no bar, and f stays empty.
    if (fraction.isValid()) {
        f = barRect(opt.rect, fraction.toDouble());
        if (!f.isEmpty()) {
            QLinearGradient g(f.topLeft(), f.topRight());
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, m_appColor);
            painter->fillRect(f, g);
        }
    }
    // The highlighted text colour is used only when no bar is drawn; over the white-to-colour bar
    // the normal text colour stays legible.
    const bool selected = (opt.state & QStyle::State_Selected) && f.isEmpty();
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString shown = opt.fontMetrics.elidedText(text, Qt::ElideRight, r.width());
    painter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    // The rect is shrunk by one pixel so the 1-pixel pen stays inside r.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace qm

#include "gui/common/WindowHelpers.h"

#include "gui/common/OleColor.h"

#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace qm {

void setFormIcon32(QWidget *window, const QString &iconName, IconScope scope)
{
    if (!window)
        return;
    const QString file = QStringLiteral(":/icons/%1.png").arg(iconName);
    if (!QFile::exists(file))
        return;
    const QIcon icon(file);
    window->setWindowIcon(icon);
    if (scope == IconScope::WindowAndTopOwner && window->parentWidget()) {
        QWidget *top = window->parentWidget()->window();
        while (top->parentWidget())
            top = top->parentWidget()->window();
        top->setWindowIcon(icon);
    }
}

void setOnTop(QWidget *window, bool onTop)
{
    if (!window)
        return;
    const QRect geometry = window->geometry();
    const bool wasVisible = window->isVisible();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop); // hides the window
    window->setGeometry(geometry);
    if (wasVisible || onTop)
        window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void makeOpaque(QWidget *window)
{
    if (window)
        window->setWindowOpacity(1.0);
}

void setComboHeight(QComboBox *combo, int visibleItems)
{
    if (combo && visibleItems > 0)
        combo->setMaxVisibleItems(visibleItems);
}

void paintGradient(QPainter &painter, const QRect &rect, const QColor &start, const QColor &end,
                   Qt::Orientation direction)
{
    if (rect.isEmpty())
        return;
    const QPointF to = direction == Qt::Horizontal ? QPointF(rect.right() + 1, rect.top())
                                                   : QPointF(rect.left(), rect.bottom() + 1);
    QLinearGradient gradient(rect.topLeft(), to);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    painter.fillRect(rect, gradient);
}

QColor applyProfileBackColor(QWidget *window)
{
    const QColor back = profileBackColor();
    if (back.isValid()) {
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, back);
        window->setPalette(pal);
        window->setAutoFillBackground(true);
    }
    return back;
}

QLabel *makeTitleLabel(const QString &text, const QString &objectName, double scale,
                       QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setBold(true);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

} // namespace qm

/*
 * Filters key presses for a number box. Each printable character typed without Ctrl, Alt or Meta
 * is checked by accepts. A rejected character is swallowed while the hint shows as a tool tip
 * below the box.
 */
#include "gui/common/NumbersOnlyKeyFilter.h"

#include <QKeyEvent>
#include <QToolTip>
#include <QWidget>

namespace qm {

NumbersOnlyKeyFilter::NumbersOnlyKeyFilter(QObject *parent) : QObject(parent) {}

QString NumbersOnlyKeyFilter::hintText() { return QStringLiteral("Numbers only."); }

bool NumbersOnlyKeyFilter::accepts(const QString &typed)
{
    for (const QChar c : typed) {
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                        c == QChar(8);
        if (!ok)
            return false;
    }
    return true;
}

bool NumbersOnlyKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are judged; every other event goes on as the base filter leaves it.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter and Escape belong to the dialog (default button, cancel), never to the box.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
        return QObject::eventFilter(watched, event);
    const QString typed = key->text();
    // Only keys that type a printable character are judged.
    if (typed.isEmpty() || !typed.at(0).isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return QObject::eventFilter(watched, event);
    // Returning false lets the box receive the accepted key as usual.
    if (accepts(typed))
        return false;
    // The tip is anchored at the box's bottom-left corner. If the watched object is not a widget,
    // the key is still swallowed, only without the tip.
    if (auto *widget = qobject_cast<QWidget *>(watched))
        QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), hintText(), widget);
    return true;
}

} // namespace qm

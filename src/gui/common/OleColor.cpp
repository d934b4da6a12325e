#include "gui/common/OleColor.h"

#include "core/common/EditionProfile.h"

#include <QApplication>
#include <QPalette>

namespace qm {

namespace {

QColor systemColor(int index)
{
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 5: // window
        return pal.color(QPalette::Base);
    case 6:  // window frame
    case 21: // 3D dark shadow
        return pal.color(QPalette::Shadow);
    case 7: // menu text
    case 8: // window text
        return pal.color(QPalette::WindowText);
    case 2:  // active caption
    case 13: // highlight
        return pal.color(QPalette::Highlight);
    case 9:  // caption text
    case 14: // highlight text
        return pal.color(QPalette::HighlightedText);
    case 1:  // desktop
    case 12: // application workspace
    case 16: // button shadow
        return pal.color(QPalette::Dark);
    case 17: // grey text
        return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return pal.color(QPalette::ButtonText);
    case 20: // button highlight
        return pal.color(QPalette::Light);
    case 22: // 3D light
        return pal.color(QPalette::Midlight);
    case 23:
        return pal.color(QPalette::ToolTipText);
    case 24:
        return pal.color(QPalette::ToolTipBase);
    default: // 15 button face, menus, borders and the rest
        return pal.color(QPalette::Button);
    }
}

} // namespace

QColor oleColorToQColor(qint64 value)
{
    const quint32 v = quint32(value);
    if (v & 0x80000000u)
        return systemColor(int(v & 0xFFu));
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

long qColorToOleColor(const QColor &color)
{
    return long(color.red()) | (long(color.green()) << 8) | (long(color.blue()) << 16);
}

QColor profileBackColor()
{
    bool ok = false;
    const qint64 value = editionProfile().backColor.toLongLong(&ok);
    return ok ? oleColorToQColor(value) : QColor();
}

} // namespace qm

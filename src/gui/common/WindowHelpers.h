#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QComboBox;
class QLabel;
class QPainter;
class QWidget;

namespace qm {

// Sets the window's icon from the program's resources (":/icons/<name>.png"; names in use:
// "AAA", "replace2", "gears"). With IconScope::WindowAndTopOwner, the top-most window of its
// owner chain gets it too. A missing icon leaves the window's icon as it was.
enum class IconScope { Window, WindowAndTopOwner };
void setFormIcon32(QWidget *window, const QString &iconName, IconScope scope = IconScope::Window);

// Keeps the window above all others (on) or not (off), shown without taking the focus, at
// its position and size.
void setOnTop(QWidget *window, bool onTop);

// Makes a faded window fully opaque again.
void makeOpaque(QWidget *window);

// Lets the combo box's drop-down list show `visibleItems` items.
void setComboHeight(QComboBox *combo, int visibleItems);

// Fills the rectangle with a linear gradient from `start` at its top (vertical) or left
// (horizontal) edge to `end` at the opposite edge.
void paintGradient(QPainter &painter, const QRect &rect, const QColor &start, const QColor &end,
                   Qt::Orientation direction);

// Twips (15 to a pixel) and pixels.
// Paints the window's background with the edition's back colour, when the profile sets one.
// Returns that colour (invalid when the design colours stay).
QColor applyProfileBackColor(QWidget *window);

// The bold title label of a window's title band, its font scaled by `scale`.
QLabel *makeTitleLabel(const QString &text, const QString &objectName, double scale,
                       QWidget *parent);

constexpr int twipsToPixels(int twips) { return twips / 15; }
constexpr int pixelsToTwips(int pixels) { return pixels * 15; }

} // namespace qm

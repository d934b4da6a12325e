#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>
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

// Paints the window's background with the edition's back colour, when the profile sets one.
// Returns that colour (invalid when the design colours stay).
QColor applyProfileBackColor(QWidget *window);

// The bold title label of a window's title band, its font scaled by `scale`.
QLabel *makeTitleLabel(const QString &text, const QString &objectName, double scale,
                       QWidget *parent);

// The colour of a colour option (AppColor, FontColor): 0x00BBGGRR, or a system colour when
// negative.
QColor optionColor(qint32 value);

// `text`, or black or white (whichever reads better) when `text` is too close to `back` to be
// read on it, as with the two colour options both at black.
QColor readableTextColor(const QColor &text, const QColor &back);

// Fills the widget's background (the palette role `role`) with the colour.
void setBackgroundColor(QWidget *widget, const QColor &color,
                        QPalette::ColorRole role = QPalette::Window);

// Fills the widget's background with the picture, tiled; a null picture changes nothing.
void setBackgroundPicture(QWidget *widget, const QPixmap &picture,
                          QPalette::ColorRole role = QPalette::Window);

// A title band: `back` behind it and `text` for its title (kept readable on `back`). The band
// may be the title label itself.
void setTitleBandColors(QWidget *band, QLabel *title, const QColor &back, const QColor &text);

// A window's title band in the colours of the options, AppColor behind and FontColor for the
// title: now and each time the band is shown again, so a change made in the Options dialog
// reaches a window that is opened again.
void colorTitleBandFromOptions(QWidget *band, QLabel *title);

// A tool window's title band `picTitle`: the bold title `lblTitle` over the one-line subtitle
// `lblSubTitle` (wrapped when long), in the colours of the options (colorTitleBandFromOptions).
QWidget *makeTitleBand(const QString &title, const QString &subtitle, QWidget *parent);

// The colour of the links of a label (AppColor for the program's link labels).
void setLinkColor(QLabel *link, const QColor &color);

// A skin picture of the edition: AppDir/View/<fileName>. Null when the name is empty or the
// file is missing or no picture.
QPixmap loadSkinPicture(const QString &fileName);

// Twips (15 to a pixel) and pixels.
constexpr int twipsToPixels(int twips) { return twips / 15; }
constexpr int pixelsToTwips(int pixels) { return pixels * 15; }

} // namespace qm

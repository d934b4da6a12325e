/*
 * Helpers that give windows their icon, stacking, colours, title bands, link colours and skin
 * pictures. Colour option values pass through oleColorToQColor. A title's text colour is checked
 * for contrast against its background before it is set. colorTitleBandFromOptions attaches one
 * TitleBandColorer child to a band, which reads the colour options again at each Show event, so
 * the band follows option changes without being rebuilt.
 */
#include "gui/common/WindowHelpers.h"

#include "core/common/AppPaths.h"
#include "core/settings/AppOptions.h"
#include "gui/common/OleColor.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWidget>

namespace qm {

namespace {

// Takes the colour options again each time the band it watches is shown.
class TitleBandColorer : public QObject {
public:
    // A child of the band, so it is deleted with it; colorTitleBandFromOptions finds it again by
    // its object name.
    TitleBandColorer(QWidget *band, QLabel *title) : QObject(band), m_band(band), m_title(title)
    {
        setObjectName(QStringLiteral("titleBandColorer"));
        band->installEventFilter(this);
        apply();
    }

    void apply()
    {
        const AppOptions &o = appOptions();
        setTitleBandColors(m_band, m_title, optionColor(o.appColor), optionColor(o.fontColor));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_band && event->type() == QEvent::Show)
            apply();
        // Never consumes the event, so the band still shows normally.
        return false;
    }

private:
    QWidget *m_band;
    // A QPointer, so a title label deleted before the band becomes null, which setTitleBandColors
    // skips.
    QPointer<QLabel> m_title;
};

// Weighted brightness on a 0 to 255 scale. Example: yellow (255,255,0) gives (76245 + 149685) /
// 1000 = 225.
int lightness(const QColor &c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; }

} // namespace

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
        // window() gives the owner's top-level window; the loop climbs through each top-level's
        // own parent until none is left.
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
    // The geometry is saved because the flag change hides the window and it must come back in
    // place. Turning the flag on shows even a window that was hidden.
    const QRect geometry = window->geometry();
    const bool wasVisible = window->isVisible();
    // Set only around show(), so the window comes up without taking the focus and later showings
    // behave as usual.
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
    // The end point lies one pixel past the right or bottom edge. For a rect from x 0 to 99 the
    // gradient runs to x 100, spanning the rect's full width.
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

// A negative qint32 sign-extends to qint64, and the 32-bit cast inside oleColorToQColor restores
// its bits. Example: -2147483633 is 0x8000000F, system colour 15.
QColor optionColor(qint32 value) { return oleColorToQColor(value); }

QColor readableTextColor(const QColor &text, const QColor &back)
{
    // Closer than a quarter of the scale in lightness: the title could not be read.
    constexpr int kLeastContrast = 64;
    // Example: with both options at black the difference is 0, and the back's lightness of 0 is
    // below 128, so white is used.
    if (qAbs(lightness(text) - lightness(back)) >= kLeastContrast)
        return text;
    return lightness(back) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

void setBackgroundColor(QWidget *widget, const QColor &color, QPalette::ColorRole role)
{
    if (!widget || !color.isValid())
        return;
    QPalette pal = widget->palette();
    pal.setColor(role, color);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void setBackgroundPicture(QWidget *widget, const QPixmap &picture, QPalette::ColorRole role)
{
    if (!widget || picture.isNull())
        return;
    QPalette pal = widget->palette();
    pal.setBrush(role, QBrush(picture));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void setTitleBandColors(QWidget *band, QLabel *title, const QColor &back, const QColor &text)
{
    setBackgroundColor(band, back);
    // With an invalid back the band keeps its background, and the title is judged against its own
    // window colour.
    if (!title || !text.isValid())
        return;
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText,
                 readableTextColor(text, back.isValid() ? back : pal.color(QPalette::Window)));
    title->setPalette(pal);
}

void colorTitleBandFromOptions(QWidget *band, QLabel *title)
{
    if (!band)
        return;
    // Reusing the band's colorer keeps one event filter per band; the title passed on a later call
    // is then ignored.
    if (QObject *colorer = band->findChild<QObject *>(QStringLiteral("titleBandColorer"),
                                                      Qt::FindDirectChildrenOnly))
        static_cast<TitleBandColorer *>(colorer)->apply();
    else
        new TitleBandColorer(band, title);
}

QWidget *makeTitleBand(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *band = new QWidget(parent);
    band->setObjectName(QStringLiteral("picTitle"));
    QLabel *titleLabel = makeTitleLabel(title, QStringLiteral("lblTitle"), 1.4, band);
    auto *subtitleLabel = new QLabel(subtitle, band);
    subtitleLabel->setObjectName(QStringLiteral("lblSubTitle"));
    subtitleLabel->setWordWrap(true);
    auto *layout = new QVBoxLayout(band);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(titleLabel);
    layout->addWidget(subtitleLabel);
    colorTitleBandFromOptions(band, titleLabel);
    // Copied after the title is coloured, so the subtitle takes the same readable text colour.
    subtitleLabel->setPalette(titleLabel->palette());
    return band;
}

void setLinkColor(QLabel *link, const QColor &color)
{
    if (!link || !color.isValid())
        return;
    // The label's rich text takes the link colour when it is parsed, so the colour goes into
    // the anchors themselves.
    static const QRegularExpression anchor(QStringLiteral("<a( style=\"color:#[0-9a-f]{6}\")? "));
    QString text = link->text();
    text.replace(anchor, QStringLiteral("<a style=\"color:%1\" ").arg(color.name()));
    link->setText(text);
    QPalette pal = link->palette();
    pal.setColor(QPalette::Link, color);
    pal.setColor(QPalette::LinkVisited, color);
    link->setPalette(pal);
}

QPixmap loadSkinPicture(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    QPixmap picture;
    // A missing or unreadable file leaves the pixmap null.
    picture.load(appDirPath(QStringLiteral("View/") + fileName));
    return picture;
}

} // namespace qm

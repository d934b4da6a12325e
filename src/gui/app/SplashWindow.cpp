/*
 * Builds the start-up splash: a title band with icon and app title, a version line and a status
 * line, coloured from the edition profile. A 130 ms opacity animation fades it in. The window
 * deletes itself on close, which nulls the global QPointer, so showStatus writes only while the
 * splash is open and the splash option is on.
 */
#include "gui/app/SplashWindow.h"

#include "core/common/EditionProfile.h"
#include "core/settings/AppOptions.h"
#include "gui/common/OleColor.h"
#include "gui/common/WindowHelpers.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

namespace qm {

QPointer<SplashWindow> g_splashWindow;

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("g_frmSplash"));
    // Closing deletes the widget. g_splashWindow then becomes null and showStatus stops touching
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(appTitle());
    setFormIcon32(this, QStringLiteral("AAA"));
    // At 15 twips a pixel this is 268 x 83 pixels.
    setFixedSize(twipsToPixels(4020), twipsToPixels(1245));

    auto *titlePanel = new QWidget(this);
    titlePanel->setObjectName(QStringLiteral("picTitle"));
    titlePanel->setAutoFillBackground(true);
    auto *appTitleLabel =
        makeTitleLabel(appTitle(), QStringLiteral("lblAppTitle"), 1.4, titlePanel);
    auto *titleLayout = new QHBoxLayout(titlePanel);
    titleLayout->setContentsMargins(10, 4, 10, 4);
    const QIcon icon(QStringLiteral(":/icons/AAA.png"));
    // The icon label is added only when the resource loads; otherwise the title label fills the
    // row.
    if (!icon.isNull()) {
        auto *iconLabel = new QLabel(titlePanel);
        iconLabel->setPixmap(icon.pixmap(24, 24));
        titleLayout->addWidget(iconLabel);
    }
    titleLayout->addWidget(appTitleLabel, 1);

    auto *versionLabel =
        new QLabel(QStringLiteral("Version ") + editionProfile().appInsideVersion, this);
    versionLabel->setObjectName(QStringLiteral("lblVersion"));
    m_statusLabel = new QLabel(QStringLiteral("Loading..."), this);
    m_statusLabel->setObjectName(QStringLiteral("lblStat"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(2);
    layout->addWidget(titlePanel);
    layout->addWidget(versionLabel);
    layout->addWidget(m_statusLabel);
    for (QLabel *label : {versionLabel, m_statusLabel})
        label->setContentsMargins(10, 0, 10, 0);

    // The title band is drawn 15% darker than the profile's back colour (darker(115)). When there
    // is no valid colour, both keep the default palette.
    const QColor back = applyProfileBackColor(this);
    if (back.isValid()) {
        QPalette titlePal = titlePanel->palette();
        titlePal.setColor(QPalette::Window, back.darker(115));
        titlePanel->setPalette(titlePal);
    }

    // The window is centred in the primary screen's available area; with no screen it keeps its
    // default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // 26 steps of 5 ms: 130 ms in all.
    m_fade->setDuration(26 * 5);
}

void SplashWindow::fadeIn()
{
    // Opacity is set to 0 first so the window does not show opaque before the first frame. stop()
    // makes a repeated call start again from 0.
    setWindowOpacity(0.0);
    m_fade->stop();
    m_fade->start();
}

void SplashWindow::setStatus(const QString &text) { m_statusLabel->setText(text); }

QString SplashWindow::status() const { return m_statusLabel->text(); }

void SplashWindow::mouseDoubleClickEvent(QMouseEvent *) { close(); }

void SplashWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // Shrinking the rect by one pixel keeps the right and bottom edges of the outline inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void showStatus(const QString &text)
{
    if (appOptions().displaySplash && g_splashWindow)
        g_splashWindow->setStatus(text);
}

} // namespace qm

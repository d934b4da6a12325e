/*
 * Builds the shutdown countdown dialog, which stays on top and is application-modal: a drawn power
 * symbol, the seconds left in a large bold label, Cancel and Shutdown Now, and the application
 * title. The timing lives in the member TurnOffCountdown; startShutDown only passes the seconds to
 * it. The dialog forwards its buttons to the countdown, shows its seconds text, and closes when
 * the countdown asks. When asked to close the main window, it queues a close on each top-level
 * widget named frmMain.
 */
#include "gui/conversion/TurnOffWindow.h"

#include "core/common/EditionProfile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qm {

namespace {
// A power symbol: a broken ring with a bar through the gap.
QPixmap powerPicture(int size)
{
    QPixmap pixmap(size, size);
    // A transparent fill means only the strokes show over the dialog's background.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen width and margin scale with size. At 48 the stroke is 6 and the margin 8, so the ring is
    // 32 by 32 with its corner at (8, 9.6).
    QPen pen(QColor(0xB0, 0x20, 0x20), size / 8.0, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const qreal margin = size / 6.0;
    const QRectF ring(margin, margin * 1.2, size - 2 * margin, size - 2 * margin);
    // Qt angles are in sixteenths of a degree, counter-clockwise from three o'clock. Starting at
    // 120 and sweeping 300 leaves the arc from 60 to 120 degrees open.
    painter.drawArc(ring, 120 * 16, 300 * 16); // open at the top
    // The bar runs down the centre from 4.8 (at size 48), above the ring's top, to the middle,
    // passing through the gap.
    painter.drawLine(QPointF(size / 2.0, margin * 0.6), QPointF(size / 2.0, size / 2.0));
    return pixmap;
}

QLabel *namedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

TurnOffWindow::TurnOffWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmTurnOff"));
    setWindowTitle(QStringLiteral("Turn Off Computer"));
    // Application modality blocks input to the program's other windows while the countdown shows.
    // WA_ShowWithoutActivating keeps the dialog from taking focus when it appears.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picTurnOff"));
    picture->setPixmap(powerPicture(48));

    auto *willShutDown =
        namedLabel("lblComputerWillShutdown", QStringLiteral("Computer will shutdown in"), this);
    m_seconds = namedLabel("lblSecToShutDown", QString(), this);
    QFont big = m_seconds->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2);
    m_seconds->setFont(big);
    auto *seconds = namedLabel("lblSeconds", QStringLiteral("Seconds"), this);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *now = new QPushButton(QStringLiteral("Shutdown Now"), this);
    now->setObjectName(QStringLiteral("cmdTurnOffNow"));
    cancel->setMinimumWidth(100);
    now->setMinimumWidth(100);
    // With auto-default off, neither button acts as the default, so pressing Enter triggers
    // neither Cancel nor Shutdown Now.
    cancel->setAutoDefault(false);
    now->setAutoDefault(false);

    auto *applInfo = namedLabel("lblApplInfo", appTitle(), this);
    QFont small = applInfo->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    applInfo->setFont(small);
    applInfo->setEnabled(false);

    auto *texts = new QVBoxLayout;
    texts->addWidget(willShutDown);
    texts->addWidget(m_seconds);
    texts->addWidget(seconds);
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(picture, 0, Qt::AlignVCenter);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(now);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(applInfo);
    layout->setContentsMargins(18, 14, 18, 6);
    layout->setSpacing(10);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cancel, &QPushButton::clicked, &m_countdown, &TurnOffCountdown::cancel);
    connect(now, &QPushButton::clicked, &m_countdown, &TurnOffCountdown::shutDownNow);
    connect(&m_countdown, &TurnOffCountdown::secondsTextChanged, m_seconds, &QLabel::setText);
    // This calls the base reject, so the countdown's own close request does not run the overridden
    // reject, which would cancel again if the state were still Counting.
    connect(&m_countdown, &TurnOffCountdown::closeRequested, this, [this] { QDialog::reject(); });
    connect(&m_countdown, &TurnOffCountdown::mainWindowCloseRequested, this,
            &TurnOffWindow::closeMainWindow);
}

void TurnOffWindow::startShutDown(int seconds) { m_countdown.startShutDown(seconds); }

void TurnOffWindow::reject()
{
    // Escape and the title bar's close button count as Cancel while the countdown runs.
    if (m_countdown.state() == TurnOffCountdown::State::Counting)
        m_countdown.cancel();
    else
        QDialog::reject();
}

void TurnOffWindow::showEvent(QShowEvent *event)
{
    // Centring happens after the base show so frameGeometry includes the window frame. A window
    // with no screen keeps its position.
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TurnOffWindow::closeMainWindow()
{
    // Queued, so the click that turned the computer off has finished first. The main window's
    // close asks its usual exit question.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Only top-level widgets named frmMain are closed; every other window stays open.
        if (widget->objectName() == QLatin1String("frmMain"))
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
    }
}

} // namespace qm

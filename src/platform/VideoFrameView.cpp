/*
 * A widget that paints the latest frame centred and scaled to fit with its aspect kept, fills the
 * rest with black, and on each resize emits its size in device pixels so frames can be produced at
 * that size.
 */
#include "platform/VideoFrameView.h"

#include <QPainter>
#include <QRegion>

namespace qm {

VideoFrameView::VideoFrameView(QWidget *parent) : QWidget(parent)
{
    // Every pixel is painted in paintEvent, by bars and image or by black, so Qt need not clear
    // the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("videoFrameView"));
}

void VideoFrameView::setFrame(const QImage &frame)
{
    m_frame = frame;
    // With the widget's ratio set, a frame of pixelSize() has the widget's own logical size:
    // 1600x900 at ratio 2 is 800x450.
    m_frame.setDevicePixelRatio(devicePixelRatioF());
    update();
}

void VideoFrameView::clear()
{
    m_frame = QImage();
    update();
}

QSize VideoFrameView::pixelSize() const { return size() * devicePixelRatioF(); }

void VideoFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Frames come fitted to the view; one from before a resize is scaled to fit.
    const QSize shown =
        m_frame.deviceIndependentSize().toSize().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    const QRegion bars = QRegion(rect()).subtracted(target);
    for (const QRect &bar : bars)
        painter.fillRect(bar, Qt::black);
    // A frame that already fits is drawn pixel for pixel, with no smoothing cost.
    if (shown == m_frame.deviceIndependentSize().toSize()) {
        painter.drawImage(target.topLeft(), m_frame);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
    }
}

void VideoFrameView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized(pixelSize());
}

} // namespace qm

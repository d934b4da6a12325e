#include "platform/VideoFrameView.h"

#include <QPainter>

namespace qm {

VideoFrameView::VideoFrameView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("videoFrameView"));
}

void VideoFrameView::setFrame(const QImage &frame)
{
    m_frame = frame;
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
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    QSizeF shown = QSizeF(m_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2,
                        shown.width(), shown.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}

void VideoFrameView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized(pixelSize());
}

} // namespace qm

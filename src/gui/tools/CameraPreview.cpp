/*
 * Draws the latest camera frame scaled to fit and centred on black, with an optional red note band
 * along the bottom. A left-button release inside the widget emits clicked. Each setter stores its
 * value and schedules a repaint.
 */
#include "gui/tools/CameraPreview.h"

#include <QMouseEvent>
#include <QPainter>

namespace qm {

CameraPreview::CameraPreview(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(320, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CameraPreview::setFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void CameraPreview::clear()
{
    m_frame = QImage();
    update();
}

void CameraPreview::setNote(const QString &note)
{
    m_note = note;
    update();
}

void CameraPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isNull()) {
        // Fits the frame inside the widget, keeping its shape. For example, a 640x480 frame in an
        // 800x400 widget becomes 533x400, centred with black bars left and right.
        const QSize size = m_frame.size().scaled(this->size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
    }
    if (!m_note.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        // A 28-pixel band across the bottom, drawn after the frame so it covers it.
        const QRect band(0, height() - 28, width(), 28);
        painter.fillRect(band, QColor(180, 0, 0, 200));
        painter.setPen(Qt::white);
        painter.drawText(band, Qt::AlignCenter, m_note);
    }
}

void CameraPreview::mouseReleaseEvent(QMouseEvent *event)
{
    // Fires only for the left button released inside the widget, so dragging off the preview
    // before letting go does not emit clicked.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace qm

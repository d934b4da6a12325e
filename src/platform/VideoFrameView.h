#pragma once

#include <QImage>
#include <QWidget>

namespace qm {

// Shows the latest video frame scaled to fit, aspect kept, on black; black with no frame.
class VideoFrameView final : public QWidget {
    Q_OBJECT
public:
    explicit VideoFrameView(QWidget *parent = nullptr);

    void setFrame(const QImage &frame);
    void clear();
    const QImage &frame() const { return m_frame; }
    // The size in device pixels frames are best decoded to.
    QSize pixelSize() const;

signals:
    void resized(QSize pixelSize);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_frame;
};

} // namespace qm

#pragma once

#include <QImage>
#include <QWidget>

namespace qm {

// The camera's live picture, scaled into the widget with its proportions kept. A click on it
// is reported (it stops a running capture).
class CameraPreview final : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreview(QWidget *parent = nullptr);

    void setFrame(const QImage &frame);
    void clear();
    const QImage &frame() const { return m_frame; }
    void setNote(const QString &note);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_frame;
    QString m_note;
};

} // namespace qm

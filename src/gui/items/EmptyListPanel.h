#pragma once

#include <QFrame>

class QLabel;

namespace qm {

// `picEmptyMsg`: laid over the grid while the list has no rows, with the labels "Empty list."
// and `lblAddorDrag`. The panel and its labels take dropped files.
class EmptyListPanel : public QFrame {
    Q_OBJECT
public:
    explicit EmptyListPanel(QWidget *parent = nullptr);

    void setAddOrDragText(const QString &text);
    QString addOrDragText() const;

signals:
    void filesDropped(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void fitToText();

    QLabel *m_title;
    QLabel *m_addOrDrag;
};

} // namespace qm

#pragma once

#include <QObject>

class QWidget;

namespace qm {

// Keeps a child widget covering the whole of its parent as the parent is resized: the players
// lay their video widget over the area they were given this way.
class ParentFiller final : public QObject {
    Q_OBJECT
public:
    // Fills `parent` with `child` (made a child of it) from now on.
    static void fill(QWidget *child, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ParentFiller(QWidget *child, QWidget *parent);
    QWidget *m_child;
};

} // namespace qm

/*
 * Makes a widget fill its parent and keep doing so by filtering the parent's resize events,
 * through a helper owned by the child.
 */
#include "platform/ParentFiller.h"

#include <QEvent>
#include <QWidget>

namespace qm {

ParentFiller::ParentFiller(QWidget *child, QWidget *parent) : QObject(child), m_child(child)
{
    parent->installEventFilter(this);
}

void ParentFiller::fill(QWidget *child, QWidget *parent)
{
    child->setParent(parent);
    child->setGeometry(parent->rect());
    new ParentFiller(child, parent);
}

bool ParentFiller::eventFilter(QObject *watched, QEvent *event)
{
    // Comparing against the current parent keeps a reparented child from following its old one.
    if (event->type() == QEvent::Resize && watched == m_child->parentWidget())
        m_child->setGeometry(m_child->parentWidget()->rect());
    return QObject::eventFilter(watched, event);
}

} // namespace qm

/*
 * Builds the hint panel laid over an empty grid: a bold, centred "Empty list." above a second line
 * that can be set, sized once to fit that line. It accepts only drags that carry URLs. A drop is
 * turned into file paths through ItemsGridView::droppedFiles, and filesDropped is emitted only
 * when that list is not empty.
 */
#include "gui/items/EmptyListPanel.h"

#include "gui/items/ItemsGridView.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

namespace qm {

EmptyListPanel::EmptyListPanel(QWidget *parent)
    : QFrame(parent), m_title(new QLabel(QStringLiteral("Empty list."), this)),
      m_addOrDrag(new QLabel(QStringLiteral("Add or Drag and Drop audio items to here."), this))
{
    setObjectName(QStringLiteral("picEmptyMsg"));
    m_title->setObjectName(QStringLiteral("lblEmptyList"));
    m_addOrDrag->setObjectName(QStringLiteral("lblAddorDrag"));
    setAcceptDrops(true);
    // The background is filled so the grid beneath does not show through.
    setAutoFillBackground(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setAlignment(Qt::AlignCenter);
    m_addOrDrag->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
    layout->addWidget(m_title);
    layout->addWidget(m_addOrDrag);
    fitToText();
}

void EmptyListPanel::fitToText()
{
    // 3615 x 735 twips, wider when the font needs it.
    const int text = m_addOrDrag->fontMetrics().horizontalAdvance(m_addOrDrag->text());
    const int height = m_title->sizeHint().height() + m_addOrDrag->sizeHint().height() + 8;
    setFixedSize(qMax(241, text + 24), qMax(49, height));
}

void EmptyListPanel::setAddOrDragText(const QString &text) { m_addOrDrag->setText(text); }

QString EmptyListPanel::addOrDragText() const { return m_addOrDrag->text(); }

void EmptyListPanel::dragEnterEvent(QDragEnterEvent *event)
{
    // Only URL drags are taken; a dragged plain text is refused at once.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EmptyListPanel::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    // The drop is accepted before the files are read, so URLs that give no files are still taken,
    // but nothing is emitted.
    event->acceptProposedAction();
    const QStringList files = ItemsGridView::droppedFiles(event->mimeData());
    if (!files.isEmpty())
        emit filesDropped(files);
}

} // namespace qm

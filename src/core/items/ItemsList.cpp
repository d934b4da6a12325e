#include "core/items/ItemsList.h"

#include "core/common/Prompt.h"
#include "core/common/TextFile.h"
#include "core/items/ItemsListFile.h"

#include <QFileInfo>
#include <QSet>

namespace qm
{

const char *const kAddOrDragFiles = "Add or Drag and Drop files to here.";
const char *const kAddOrDragAudio = "Add or Drag and Drop audio items to here.";

namespace
{
ItemsList *g_mainList = nullptr;

bool isExistingFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}
} // namespace

ItemsList *mainItemsList()
{
    return g_mainList;
}
void setMainItemsList(ItemsList *list)
{
    g_mainList = list;
}

ItemsList::ItemsList(QObject *parent)
    : QObject(parent), m_model(new ItemsModel(this)),
      m_selection(new QItemSelectionModel(m_model, this)),
      m_addOrDrag(QString::fromLatin1(kAddOrDragAudio))
{
}

void ItemsList::LoadItemsList(const QString &path, const QString &name)
{
    m_path = path;
    m_name = name;
    emit listOpened(path, name);
    emit busyChanged(true);
    const QString text = ReadTextFile(path);
    m_model->setRows(ItemsListFile::parseListText(text, isExistingFile));
    emit busyChanged(false);
    if (m_model->rowCount() > 0) {
        setEmptyPanelShown(false);
        setAddOrDrag(QString::fromLatin1(kAddOrDragFiles));
        m_selection->setCurrentIndex(m_model->index(0, ColType),
                                     QItemSelectionModel::ClearAndSelect |
                                         QItemSelectionModel::Rows);
        DisplayGridInfoStatusBar();
        emit infoRefreshRequested(0);
    } else {
        setAddOrDrag(QString::fromLatin1(kAddOrDragAudio));
        setEmptyPanelShown(true);
        DisplayGridInfoStatusBar();
        emit infoRefreshRequested(-1);
    }
}

void ItemsList::closeList()
{
    m_path.clear();
    m_name.clear();
    m_model->clear();
    updateEmptyPanel();
    DisplayGridInfoStatusBar();
    emit infoRefreshRequested(-1);
}

bool ItemsList::SaveGridToFile()
{
    if (m_path.isEmpty())
        return false;
    return WriteTextFile(ItemsListFile::listText(m_model->rows()), m_path);
}

int ItemsList::selectedRow() const
{
    const QModelIndex cur = m_selection->currentIndex();
    return cur.isValid() ? cur.row() : -1;
}

void ItemsList::selectRow(int row)
{
    if (row < 0 || row >= rowCount()) {
        m_selection->clear();
        return;
    }
    m_selection->setCurrentIndex(m_model->index(row, ColType),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ItemsList::ReplaceRow(int offset)
{
    const int s = selectedRow();
    const int t = s + offset;
    if (s < 0 || t < 0 || t >= rowCount())
        return;
    m_model->swapRows(s, t);
    selectRow(t);
}

void ItemsList::MoveUp()
{
    if (rowCount() == 0)
        return;
    if (selectedRow() >= 1)
        ReplaceRow(-1);
    SaveGridToFile();
}

void ItemsList::MoveDown()
{
    if (rowCount() == 0)
        return;
    const int s = selectedRow();
    if (s >= 0 && s < rowCount() - 1)
        ReplaceRow(+1);
    SaveGridToFile();
}

void ItemsList::MoveToFirst()
{
    if (rowCount() == 0)
        return;
    const int s = selectedRow();
    if (rowCount() >= 2 && s >= 0)
        ReplaceRow(-s);
    SaveGridToFile();
}

void ItemsList::MoveToLast()
{
    if (rowCount() == 0)
        return;
    const int s = selectedRow();
    const int last = rowCount() - 1;
    if (rowCount() > 1 && s >= 0 && s != last)
        ReplaceRow(last - s);
    SaveGridToFile();
}

void ItemsList::MarkUnmarkAll()
{
    MarkAllItems(!AnyItemMarked());
}

void ItemsList::MarkAllItems(bool marked)
{
    m_model->setAllMarks(marked);
    SaveGridToFile();
}

void ItemsList::RemoveSelectedItems()
{
    QSet<int> chosen;
    for (const QModelIndex &i : m_selection->selectedIndexes())
        chosen.insert(i.row());
    if (rowCount() > 0 && m_previewFile && m_stopPreview) {
        // Stop the preview before its file leaves the list.
        const QString playing = m_previewFile();
        if (!playing.isEmpty()) {
            bool hit = m_model->text(selectedRow(), COL_SOURCE) == playing;
            for (int r : chosen)
                hit = hit || m_model->text(r, COL_SOURCE) == playing;
            if (hit)
                m_stopPreview();
        }
    }
    const int current = selectedRow();
    m_model->removeRowsAt(QList<int>(chosen.cbegin(), chosen.cend()));
    if (rowCount() == 0) {
        m_selection->clear();
        emit infoRefreshRequested(-1);
    } else {
        selectRow(qBound(0, current, rowCount() - 1));
        emit infoRefreshRequested(selectedRow());
    }
    setStatus(1, QString::number(rowCount()) + QStringLiteral(" Items."));
    setStatus(3, QStringLiteral("Ready."));
    updateEmptyPanel();
    SaveGridToFile();
}

void ItemsList::RemoveAllItems()
{
    if (rowCount() == 0)
        return;
    const QString question =
        QStringLiteral("Remove all the items from the list?") + QString(43, QLatin1Char(' '));
    if (prompt().ask(question, PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    if (!m_path.isEmpty())
        WriteTextFile(QString(), m_path);
    m_model->clear();
    m_selection->clear();
    setEmptyPanelShown(true);
    DisplayGridInfoStatusBar();
    emit infoRefreshRequested(-1);
}

void ItemsList::DisplayGridInfoStatusBar()
{
    setStatus(1, QString::number(rowCount()) + QStringLiteral(" Items."));
    setStatus(2, QStringLiteral("Total Time Length: ") + GetTotalTimeText());
}

QString ItemsList::statusText(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_status[panel - 1] : QString();
}

void ItemsList::setStatus(int panel, const QString &text)
{
    if (m_status[panel - 1] == text)
        return;
    m_status[panel - 1] = text;
    emit statusTextChanged(panel, text);
}

void ItemsList::updateEmptyPanel()
{
    setEmptyPanelShown(rowCount() == 0);
}

void ItemsList::setEmptyPanelShown(bool shown)
{
    if (m_emptyShown == shown)
        return;
    m_emptyShown = shown;
    emit emptyPanelChanged(shown);
}

void ItemsList::setAddOrDrag(const QString &text)
{
    if (m_addOrDrag == text)
        return;
    m_addOrDrag = text;
    emit addOrDragTextChanged(text);
}

void ItemsList::setPreviewHooks(std::function<QString()> loadedFile, std::function<void()> stop)
{
    m_previewFile = std::move(loadedFile);
    m_stopPreview = std::move(stop);
}

} // namespace qm

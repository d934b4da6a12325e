/*
 * Holds an Items List as a table model: a list of ItemRow values with a parallel list of row
 * identities, shown to views through the display, edit, icon, alignment, text-format and percent
 * roles. Cell writes go through setText or the icon setters, which skip unchanged values and
 * signal through cellChanged. A write to COL_PERCENT also repaints the Progress cell. Append, set,
 * remove and swap bump m_layoutVersion and keep m_ids aligned with m_rows. Fresh ids come from
 * m_nextId and are never handed out twice.
 */
#include "core/items/ItemsModel.h"

#include "core/common/TimeText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qm {

ItemsModel::ItemsModel(QObject *parent) : QAbstractTableModel(parent) {}

int ItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ItemColumnCount;
}

QVariant ItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const ItemRow &r = m_rows.at(index.row());
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return r[col];
    case IconIndexRole:
        // Icons live outside the text: Inc gives the mark icon, Type gives the type icon, and
        // other columns have none.
        if (col == ColInc)
            return r.mark;
        if (col == ColType)
            return r.type;
        return {};
    case Qt::TextAlignmentRole:
        if (col == ColProgress)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case TextFormatRole:
        // Only the Progress cell carries the special text format flags; every other cell reports
        // 0.
        return col == ColProgress ? kProgressTextFormat : 0;
    case PercentRole: {
        if (col != ColProgress)
            return {};
        bool ok = false;
        // The bar fraction comes from the COL_PERCENT text, not from the Progress cell: "0.456"
        // gives 0.456. Text that does not parse wholly, or a non-finite value, gives an invalid
        // variant, meaning no bar.
        const double v = r[COL_PERCENT].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return {};
        return v;
    }
    default:
        return {};
    }
}

QVariant ItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ItemColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(itemColumnInfo(section).header);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ItemsModel::flags(const QModelIndex &index) const
{
    // An invalid index, the area outside the rows, also accepts drops; no flag makes cells
    // editable through the view.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}

QString ItemsModel::text(int row, int column) const
{
    if (!validRow(row) || column < 0 || column >= ItemColumnCount)
        return {};
    return m_rows.at(row)[column];
}

QString ItemsModel::text(int row, const QString &key) const
{
    return text(row, itemColumnByKey(key));
}

void ItemsModel::setText(int row, int column, const QString &value)
{
    if (!validRow(row) || column < 0 || column >= ItemColumnCount)
        return;
    QString &cell = m_rows[row][column];
    // An unchanged value emits no signal.
    if (cell == value)
        return;
    cell = value;
    cellChanged(row, column);
}

void ItemsModel::setText(int row, const QString &key, const QString &value)
{
    setText(row, itemColumnByKey(key), value);
}

int ItemsModel::markIcon(int row) const { return validRow(row) ? m_rows.at(row).mark : IconNone; }

void ItemsModel::setMarkIcon(int row, int icon)
{
    if (!validRow(row) || m_rows.at(row).mark == icon)
        return;
    m_rows[row].mark = icon;
    cellChanged(row, ColInc);
}

int ItemsModel::typeIcon(int row) const { return validRow(row) ? m_rows.at(row).type : IconNone; }

void ItemsModel::setTypeIcon(int row, int icon)
{
    if (!validRow(row) || m_rows.at(row).type == icon)
        return;
    m_rows[row].type = icon;
    cellChanged(row, ColType);
}

const ItemRow &ItemsModel::row(int row) const
{
    // Out-of-range rows get one shared empty row, so the returned reference is always usable.
    static const ItemRow empty{};
    return validRow(row) ? m_rows.at(row) : empty;
}

int ItemsModel::appendRow(const ItemRow &row)
{
    const int pos = int(m_rows.size());
    beginInsertRows({}, pos, pos);
    m_rows.append(row);
    // The Inc and Type text cells are emptied on the way in, so DisplayRole shows no text in those
    // columns, only the icons.
    m_rows.last()[ColInc].clear();
    m_rows.last()[ColType].clear();
    // Each incoming row takes the next id; ids keep climbing across clear and setRows, so none
    // repeats.
    m_ids.append(m_nextId++);
    ++m_layoutVersion;
    endInsertRows();
    return pos;
}

void ItemsModel::setRows(QList<ItemRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_ids.clear();
    m_ids.reserve(m_rows.size());
    for (ItemRow &r : m_rows) {
        r[ColInc].clear();
        r[ColType].clear();
        m_ids.append(m_nextId++);
    }
    ++m_layoutVersion;
    endResetModel();
}

void ItemsModel::clear() { setRows({}); }

void ItemsModel::removeRowsAt(QList<int> positions)
{
    // Sorting and dropping duplicates lets callers pass positions in any order: {5,2,3,5} becomes
    // {2,3,5}.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // Remove contiguous runs from the bottom up so earlier positions stay valid.
    int i = int(positions.size()) - 1;
    while (i >= 0) {
        const int last = positions.at(i);
        int first = last;
        // Extends the run downward while positions are consecutive: for {2,3,5} the first pass
        // removes row 5 alone and the second removes rows 2..3 as one block.
        while (i > 0 && positions.at(i - 1) == first - 1)
            first = positions.at(--i);
        --i;
        // A run that reaches outside the rows is skipped whole, and the loop goes on with the
        // lower runs.
        if (first < 0 || last >= m_rows.size())
            continue;
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        m_ids.remove(first, last - first + 1);
        ++m_layoutVersion;
        endRemoveRows();
    }
}

void ItemsModel::swapRows(int a, int b)
{
    if (!validRow(a) || !validRow(b) || a == b)
        return;
    m_rows.swapItemsAt(a, b);
    // Ids travel with their rows, so each item keeps its identity after the swap.
    m_ids.swapItemsAt(a, b);
    ++m_layoutVersion;
    emit dataChanged(index(a, 0), index(a, ItemColumnCount - 1));
    emit dataChanged(index(b, 0), index(b, ItemColumnCount - 1));
}

int ItemsModel::rowOfItem(quint64 id) const
{
    const qsizetype row = m_ids.indexOf(id);
    // indexOf gives -1 for an id that is no longer present, which is the "removed" answer.
    return int(row);
}

double leadingNumber(const QString &text)
{
    // Optional leading whitespace, a sign, digits with an optional fraction or a bare fraction,
    // then an optional exponent; anything after is ignored. No match, or a non-finite result,
    // gives 0.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?))"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0.0;
    const double v = m.captured(1).toDouble();
    return std::isfinite(v) ? v : 0.0;
}

void ItemsModel::drawProgress(int row, const QString &text, ProgressText kind)
{
    if (!validRow(row))
        return;
    if (kind == ProgressText::Percent) {
        const double value = leadingNumber(text);
        // For the text "45.6%" the value is 45.6: COL_PERCENT becomes "0.456" and the Progress
        // cell "46%". A value that rounds to 0, such as 0.3, shows "%" alone.
        const double whole = std::round(value);
        const QString shown = whole == 0.0 ? QString() : QString::number(qint64(whole));
        setText(row, COL_PERCENT, QString::number(value / 100.0, 'g', 15));
        setText(row, ColProgress, shown + QLatin1Char('%'));
    } else {
        // Plain text has no bar: COL_PERCENT is reset to "0" and the text is shown unchanged.
        setText(row, COL_PERCENT, QStringLiteral("0"));
        setText(row, ColProgress, text);
    }
}

bool ItemsModel::anyItemMarked() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
                       [](const ItemRow &r) { return r.mark == IconMarked; });
}

void ItemsModel::setAllMarks(bool marked)
{
    const int icon = marked ? IconMarked : IconUnmarked;
    // All rows change together and one dataChanged covers the whole Inc column, rows that already
    // had the icon included.
    for (ItemRow &r : m_rows)
        r.mark = icon;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, ColInc), index(int(m_rows.size()) - 1, ColInc));
}

QString secondsAsTimeString(qint64 seconds)
{
    // Negative totals show as 0:00:00.
    if (seconds < 0)
        seconds = 0;
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds / 60) % 60;
    const qint64 s = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

QString ItemsModel::getTotalTimeText() const
{
    qint64 total = 0;
    for (const ItemRow &r : m_rows)
        total += timeTextToSeconds(r[ColTime]);
    QString text = secondsAsTimeString(total);
    // Only a one-digit hour count gives fewer than 8 characters, so one leading zero pads it: 3725
    // seconds gives "1:02:05", then "01:02:05". Ten hours or more is left as it is.
    if (text.size() < 8)
        text.prepend(QLatin1Char('0'));
    return text;
}

void ItemsModel::cellChanged(int row, int column)
{
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
    // The Progress bar reads COL_PERCENT, so a change there must repaint the Progress cell as
    // well.
    if (column == COL_PERCENT) {
        const QModelIndex p = index(row, ColProgress);
        emit dataChanged(p, p);
    }
}

} // namespace qm

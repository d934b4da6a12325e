/*
 * Turns rows into .flst text and back. recordText and listText write each row as an "<ITEM>"
 * record of tagged fields in kFields order, passing every value through encodeValue. parseRecord
 * reads the text after one "<ITEM>" back into a row, decoding each value. splitItemRecords cuts a
 * whole list text into those record pieces. kFields is the one tag-to-column table that writing,
 * reading and fieldIndex all use, so its order is the field order in the file.
 */
#include "core/items/ItemsListFile.h"

#include <algorithm>
#include <iterator>

namespace qm {

namespace {
// Marks an escaped value; a value without this prefix is read back exactly as written, '&'
// included.
const QString kEscMark = QStringLiteral("&esc;");

// Indexed by field number: parseRecord's valueStart/valueEnd arrays and fieldIndex's result use
// these indexes, and recordText writes in this order.
const ItemsListFile::Field kFields[ItemColumnCount] = {
    {"Inc", ColInc},
    {"Type", ColType},
    {"Item Name", ColFile},
    {"Time", ColTime},
    {"Size", ColSize},
    {"Progress", ColProgress},
    {"Source", COL_SOURCE},
    {"Range", ColRange},
    {"RangeAll", COL_RANGE_ALL},
    {"RangeStart", COL_RANGE_START_TIME},
    {"RangeLen", COL_RANGE_LENGTH_TIME},
    {"RangeMB", COL_RANGE_MB},
    {"Info", COL_FILE_INFO},
    {"TagTitle", COL_TAG_TITLE},
    {"TagAuth", COL_TAG_AUTH},
    {"TagComment", COL_TAG_COMMENT},
    {"VidCodec", COL_FILEPROP_VIDEO_CODEC},
    {"VidResolution", COL_FILEPROP_VIDEO_RESOLUTION},
    {"VidFPS", COL_FILEPROP_VIDEO_FPS},
    {"VidBitrate", COL_FILEPROP_VIDEO_BITRATE},
    {"AudCodec", COL_FILEPROP_VIDEO_AUDIO_CODEC},
    {"AudSamples", COL_FILEPROP_VIDEO_AUDIO_SAMPLE},
    {"AudBitrate", COL_FILEPROP_VIDEO_AUDIO_BITRATE},
    {"AudChannels", COL_FILEPROP_VIDEO_AUDIO_CHANNELS},
    {"COL_PERCENT", COL_PERCENT},
};

void appendField(QString &out, const char *tag, const QString &value)
{
    const QLatin1String t(tag);
    out += QLatin1Char('<');
    out += t;
    out += QLatin1Char('>');
    out += ItemsListFile::encodeValue(value);
    out += QLatin1String("</");
    out += t;
    out += QLatin1Char('>');
}

// The field whose tag is `name` (compared without case), -1 when none.
int fieldIndex(QStringView name)
{
    // 13 is the length of the longest tag, "VidResolution", so longer or empty names are rejected
    // before any comparison.
    if (name.isEmpty() || name.size() > 13)
        return -1;
    for (int f = 0; f < ItemColumnCount; ++f) {
        const QLatin1String tag(kFields[f].tag);
        if (tag.size() == name.size() && name.compare(tag, Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

// Basic Val() of a whole number text: leading blanks, sign and digits; 0 when none.
bool wholeNumber(const QString &text, int *value)
{
    // Blanks at both ends are dropped before toInt; when the text is not a whole number, `value`
    // is left untouched and false lets the caller pick its default.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}
} // namespace

namespace ItemsListFile {

const Field (&fields())[ItemColumnCount] { return kFields; }

QString encodeValue(const QString &value)
{
    // Most values are returned unchanged, so a '&' in them stays raw. Only a value that would
    // break tag matching, or could be taken for an escaped value, is escaped.
    if (!value.contains(QLatin1Char('<')) && !value.contains(QLatin1Char('>')) &&
        !value.startsWith(kEscMark))
        return value;
    QString out = kEscMark;
    out.reserve(value.size() + 16);
    // '&' is escaped too so decoding can tell an escaped '<' from literal text: "a<b&lt;" becomes
    // "&esc;a&lt;b&amp;lt;" and decodes back to "a<b&lt;".
    for (QChar c : value) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

QString decodeValue(const QString &raw)
{
    if (!raw.startsWith(kEscMark))
        return raw;
    QString out;
    out.reserve(raw.size());
    // Starts after the prefix. Each entity advances i by its length less one, and the loop's ++i
    // takes the last character: "&amp;" is 5 characters, so i += 4. An '&' that starts no known
    // entity is kept as it is.
    for (qsizetype i = kEscMark.size(); i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('&')) {
            const QStringView rest = QStringView(raw).mid(i);
            if (rest.startsWith(QLatin1String("&amp;"))) {
                out += QLatin1Char('&');
                i += 4;
                continue;
            }
            if (rest.startsWith(QLatin1String("&lt;"))) {
                out += QLatin1Char('<');
                i += 3;
                continue;
            }
            if (rest.startsWith(QLatin1String("&gt;"))) {
                out += QLatin1Char('>');
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString recordText(const ItemRow &row)
{
    QString out;
    out.reserve(1024);
    out += QLatin1String("<ITEM>");
    // Every field is written, empty ones as an empty tag pair; mark and type come from row members
    // rather than columns.
    for (const Field &f : kFields) {
        if (f.column == ColInc)
            appendField(out, f.tag, QString::number(row.mark));
        else if (f.column == ColType)
            appendField(out, f.tag, row.type == IconNone ? QString() : QString::number(row.type));
        else
            appendField(out, f.tag, row[f.column]);
    }
    out += QLatin1String("</ITEM>");
    return out;
}

QString listText(const QList<ItemRow> &rows)
{
    QString out;
    out.reserve(rows.size() * 1024);
    for (const ItemRow &r : rows)
        out += recordText(r);
    return out;
}

ItemRow parseRecord(QStringView record)
{
    // One pass over the record finds the first opening and the first closing tag of every
    // field, as getTagValue would one field at a time. A tag is a '<', its name and the next
    // '>'; no tag name holds a '<', so of several '<' before one '>' only the last can start a
    // tag, and each character is looked at once.
    qsizetype valueStart[ItemColumnCount];
    qsizetype valueEnd[ItemColumnCount];
    std::fill(std::begin(valueStart), std::end(valueStart), -1);
    std::fill(std::begin(valueEnd), std::end(valueEnd), -1);
    // A record of 4 characters or fewer yields a row of empty fields, as getTagValue would.
    if (record.size() > 4) {
        qsizetype open = -1;
        for (qsizetype q = 0; q < record.size(); ++q) {
            const QChar c = record.at(q);
            // A new '<' replaces any earlier unmatched one, so in "<<Time>" only the second '<'
            // opens the tag.
            if (c == QLatin1Char('<')) {
                open = q;
                continue;
            }
            if (c != QLatin1Char('>') || open < 0)
                continue;
            const qsizetype p = open;
            open = -1;
            QStringView name = record.mid(p + 1, q - p - 1);
            const bool closing = name.startsWith(QLatin1Char('/'));
            if (closing)
                name = name.mid(1);
            const int f = fieldIndex(name);
            if (f < 0)
                continue;
            if (closing) {
                // Only the first opening and the first closing tag of a field count.
                if (valueEnd[f] < 0)
                    valueEnd[f] = p;
            } else if (valueStart[f] < 0) {
                valueStart[f] = q + 1;
            }
        }
    }
    ItemRow row;
    for (int f = 0; f < ItemColumnCount; ++f) {
        QString value;
        if (valueStart[f] >= 0 && valueEnd[f] >= valueStart[f])
            value = decodeValue(record.mid(valueStart[f], valueEnd[f] - valueStart[f]).toString());
        const int column = kFields[f].column;
        if (column == ColInc) {
            // Only the exact text "1" marks the row; "0", empty or any other text leaves it
            // unmarked.
            row.mark = value == QLatin1String("1") ? IconMarked : IconUnmarked;
        } else if (column == ColType) {
            int type = 0;
            row.type = wholeNumber(value, &type) ? type : IconNone;
        } else {
            row[column] = value;
        }
    }
    // Whatever the file held for COL_PERCENT is replaced by "0".
    row[COL_PERCENT] = QStringLiteral("0");
    return row;
}

} // namespace ItemsListFile

QString getTagValue(const QString &tag, QStringView record)
{
    if (record.size() <= 4)
        return {};
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QLatin1String("</") + tag + QLatin1Char('>');
    const qsizetype start = record.indexOf(open, 0, Qt::CaseInsensitive);
    const qsizetype end = record.indexOf(close, 0, Qt::CaseInsensitive);
    if (start < 0 || end < 0)
        return {};
    const qsizetype from = start + open.size();
    if (end < from)
        return {};
    return record.mid(from, end - from).toString();
}

QList<QStringView> splitItemRecords(QStringView text)
{
    // For "x<ITEM>a</ITEM><item>b</ITEM>" the pieces are "x", "a</ITEM>" and "b</ITEM>": each
    // record keeps its "</ITEM>", and text with no "<ITEM>" gives one piece. The views point into
    // `text`, which must outlive them.
    static const QString sep = QStringLiteral("<ITEM>");
    QList<QStringView> pieces;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(sep, from, Qt::CaseInsensitive);
        if (at < 0) {
            pieces.append(text.mid(from));
            break;
        }
        pieces.append(text.mid(from, at - from));
        from = at + sep.size();
    }
    return pieces;
}

} // namespace qm

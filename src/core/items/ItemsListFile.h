#pragma once

#include "core/items/ItemRow.h"

#include <QList>
#include <QString>

namespace qm {

// The .flst layout: the whole list is one text of records "<ITEM>" + 25 tagged fields +
// "</ITEM>", nothing between them, the file ending with one CR LF.
//
// Values are written raw. A value that holds "<" or ">" (a tag text a user typed, say
// "</tagTitle>") would break reading, so such a value is written as "&esc;" followed by the
// value with "&", "<" and ">" as "&amp;", "&lt;", "&gt;"; so is a value that itself begins with
// "&esc;". Every other value stays exactly as it is.
namespace ItemsListFile {

// The file tag of each of the 25 fields, in file order, and the grid column each carries.
struct Field {
    const char *tag;
    int column;
};
const Field (&fields())[ItemColumnCount];

QString encodeValue(const QString &value);
QString decodeValue(const QString &raw);

// The text of one record / of a whole list (without the final CR LF).
QString recordText(const ItemRow &row);
QString listText(const QList<ItemRow> &rows);

// One record's row (the text after "<ITEM>"). Reading whole files: ItemsListReader.h.
ItemRow parseRecord(QStringView record);

} // namespace ItemsListFile

// The value between the first opening and the first closing tag of that name in a record,
// tags compared without regard to case; "" when either is missing or the record is 4 characters
// or shorter. The value is returned as it stands in the file.
QString getTagValue(const QString &tag, QStringView record);

// Splits a list text at every "<ITEM>" (any case).
QList<QStringView> splitItemRecords(QStringView text);

} // namespace qm

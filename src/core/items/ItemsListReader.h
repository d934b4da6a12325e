#pragma once

#include "core/items/ItemRow.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qm {

// The largest Items List file the reader accepts. A list of this size holds some hundred
// thousand items; reading one takes a few times its size in memory.
constexpr qint64 kItemsListMaxBytes = 64 * 1024 * 1024;
// The limit as users read it in messages.
QString itemsListLimitText();

enum class ItemsListStatus {
    Read,        // the records were read (an empty or blank file holds none)
    Missing,     // no file at the path: an empty list
    Unreadable,  // the file exists but could not be read
    TooLarge,    // larger than kItemsListMaxBytes
    NotAList,    // text, but no record in it
    Interrupted, // the process was asked to stop while reading
};

// What reading a list file gave. Only Read and Missing are lists a program may save over;
// for the others `message` says what went wrong, naming the file.
struct ItemsListReadResult {
    ItemsListStatus status = ItemsListStatus::Missing;
    QList<ItemRow> rows;
    QByteArray bytes; // the file's bytes as read
    QString message;

    bool usable() const
    {
        return status == ItemsListStatus::Read || status == ItemsListStatus::Missing;
    }
};

// Reads an Items List file: one text of "<ITEM>" records. Text before the first record is
// ignored; a non-blank file without any record is NotAList. Bytes that are not valid UTF-8 are
// read one by one as Latin-1; line breaks inside values stay exactly as they are. The reader
// is linear in the file's size and checks qm::interruptRequested() as it goes.
ItemsListReadResult readItemsListFile(const QString &path);

// The records of a list file's bytes, as readItemsListFile reads them once it has the bytes
// (status Read, NotAList or Interrupted; no message; `bytes` holds them). Bytes above
// kItemsListMaxBytes are TooLarge, unread.
ItemsListReadResult parseItemsListBytes(const QByteArray &bytes);

// The records of a list text, as readItemsListFile reads them (status Read, NotAList or
// Interrupted; no message).
ItemsListReadResult parseItemsListText(const QString &text);

} // namespace qm

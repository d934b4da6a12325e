/*
 * Reads an Items List file into rows in three layers. readItemsListFile checks the path and size
 * and reads the bytes in chunks. parseItemsListBytes applies the size limit and decodes the bytes
 * to text. parseItemsListText splits the text into records and parses each with
 * ItemsListFile::parseRecord. The chunk loop and the record loop both stop when
 * interruptRequested() is true.
 */
#include "core/items/ItemsListReader.h"

#include "core/common/Interruption.h"
#include "core/common/TextFile.h"
#include "core/items/ItemsListFile.h"

#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

// 1 MiB per read, so an interruption is noticed at most one chunk late.
constexpr qint64 kReadChunkBytes = 1024 * 1024;
// Interruption is checked before records 1, 257, 513 and so on, not before each one.
constexpr int kRecordsBetweenChecks = 256;

ItemsListReadResult failure(ItemsListStatus status, const QString &message)
{
    ItemsListReadResult r;
    r.status = status;
    r.message = message;
    return r;
}

QString cannotOpen(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot open the Items List '") + path + QStringLiteral("': ") + reason +
           QLatin1Char('.');
}

QString interrupted(const QString &path)
{
    return QStringLiteral("Reading the Items List '") + path + QStringLiteral("' was interrupted.");
}

// Empty text is blank too, so an empty file reads as a list of no rows.
bool isBlank(const QString &text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

QString itemsListLimitText()
{
    return QString::number(kItemsListMaxBytes / (1024 * 1024)) + QStringLiteral(" MB");
}

ItemsListReadResult parseItemsListText(const QString &text)
{
    ItemsListReadResult result;
    result.status = ItemsListStatus::Read;
    if (isBlank(text))
        return result;
    const QList<QStringView> pieces = splitItemRecords(text);
    // No "<ITEM>" anywhere leaves a single piece: non-blank text without a record.
    if (pieces.size() < 2) {
        result.status = ItemsListStatus::NotAList;
        return result;
    }
    // The first piece is whatever stands before the first record.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if ((i - 1) % kRecordsBetweenChecks == 0 && interruptRequested()) {
            result.status = ItemsListStatus::Interrupted;
            // Rows read before the stop are dropped, so an interrupted read never passes for a
            // shorter list.
            result.rows.clear();
            return result;
        }
        // Skips empty pieces such as the one between "<ITEM><ITEM>". "<ITEM></ITEM>" leaves
        // "</ITEM>", 7 characters, which still becomes a row of empty fields.
        if (pieces.at(i).size() <= 4)
            continue;
        result.rows.append(ItemsListFile::parseRecord(pieces.at(i)));
    }
    return result;
}

ItemsListReadResult parseItemsListBytes(const QByteArray &bytes)
{
    if (bytes.size() > kItemsListMaxBytes) {
        ItemsListReadResult r;
        r.status = ItemsListStatus::TooLarge;
        return r;
    }
    ItemsListReadResult result = parseItemsListText(decodeText(bytes));
    result.bytes = bytes;
    return result;
}

ItemsListReadResult readItemsListFile(const QString &path)
{
    const QFileInfo info(path);
    // No file at all is an empty, usable list: status Missing, no message.
    if (!info.exists())
        return {};
    if (!info.isFile())
        return failure(ItemsListStatus::Unreadable, cannotOpen(path, QStringLiteral("not a file")));
    const QString tooLarge = QStringLiteral("The Items List '") + path +
                             QStringLiteral("' is larger than ") + itemsListLimitText() +
                             QStringLiteral(", the most a list may hold; it was not opened.");
    // Checked before opening so an oversized file is never read.
    if (info.size() > kItemsListMaxBytes)
        return failure(ItemsListStatus::TooLarge, tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(ItemsListStatus::Unreadable, cannotOpen(path, file.errorString()));
    QByteArray bytes;
    bytes.reserve(info.size());
    for (;;) {
        if (interruptRequested())
            return failure(ItemsListStatus::Interrupted, interrupted(path));
        const QByteArray chunk = file.read(kReadChunkBytes);
        // An empty chunk ends the read: with an error set it fails, otherwise it is end of file.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return failure(ItemsListStatus::Unreadable, cannotOpen(path, file.errorString()));
            break;
        }
        bytes += chunk;
        if (bytes.size() > kItemsListMaxBytes) // grew while being read
            return failure(ItemsListStatus::TooLarge, tooLarge);
    }
    ItemsListReadResult result = parseItemsListBytes(bytes);
    // parseItemsListBytes sets no message, so the messages naming the file are added here.
    if (result.status == ItemsListStatus::NotAList)
        result.message = QStringLiteral("'") + path + QStringLiteral("' is not an Items List.");
    else if (result.status == ItemsListStatus::Interrupted)
        result.message = interrupted(path);
    return result;
}

} // namespace qm

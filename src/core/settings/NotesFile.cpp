/*
 * Loads and saves the Notes window's file, deciding on load whether the window may later save over
 * it. loadNotes creates a missing file under a lock, refuses folders, special files, oversized
 * files and files with NUL bytes with a message built by leftAsItIs, and otherwise reads in 1 MiB
 * pieces while polling the interruption flag. saveNotes writes the bytes notesFileBytes builds, so
 * a load followed by a save keeps the CR LF layout.
 */
#include "core/settings/NotesFile.h"

#include "core/common/AppPaths.h"
#include "core/common/FileLock.h"
#include "core/common/Interruption.h"
#include "core/common/TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {
constexpr qint64 kReadPiece = 1024 * 1024;

QString leftAsItIs(const QString &path, const QString &why)
{
    return QStringLiteral("The notes file '") + path + QStringLiteral("' ") + why +
           QStringLiteral(".\r\n\r\nIt is left as it is, and the Notes window does not save over "
                          "it; move or remove it to keep new notes.");
}

// Every refusal carries empty text, so no partial content reaches the window.
NotesLoad refused(NotesLoadStatus status, const QString &message) { return {status, {}, message}; }
} // namespace

QString notesFilePath() { return appDirPath(QStringLiteral("Notes")); }

NotesLoad loadNotes(const QString &path, qint64 sizeLimit)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        // Under the lock, so notes another program saved just now are never emptied.
        const FileLock lock(path);
        // Existence is checked again after the lock is taken, since another program may have
        // created the file in between.
        if (lock.locked() && !QFileInfo::exists(path)) {
            writeFileAtomically(path, QByteArray());
            return {NotesLoadStatus::Created, {}, {}};
        }
        // Without the lock, a file that is still missing is reported as Created without being
        // written.
        if (!QFileInfo::exists(path))
            return {NotesLoadStatus::Created, {}, {}};
        // The file appeared in the meantime, so it is read through the normal checks by calling
        // again.
        return loadNotes(path, sizeLimit);
    }
    if (info.isDir())
        return refused(NotesLoadStatus::Unreadable,
                       leftAsItIs(path, QStringLiteral("is a folder")));
    // A pipe or a device would block the read or never end it.
    if (!info.isFile())
        return refused(NotesLoadStatus::Unreadable,
                       leftAsItIs(path, QStringLiteral("is not a regular file")));
    // Checked before opening, so a file over the limit is never read: 9 MiB against the 8 MiB
    // default gives TooLarge.
    if (info.size() > sizeLimit)
        return refused(NotesLoadStatus::TooLarge,
                       leftAsItIs(path, QStringLiteral("is too large to show (%1 bytes; at most "
                                                       "%2 are shown)")
                                            .arg(info.size())
                                            .arg(sizeLimit)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(NotesLoadStatus::Unreadable,
                       leftAsItIs(path, QStringLiteral("cannot be read: ") + file.errorString()));
    QByteArray bytes;
    // Reserved from the size seen earlier; the loop still grows the buffer if the file grew.
    bytes.reserve(info.size());
    while (true) {
        if (interruptRequested())
            return refused(NotesLoadStatus::Interrupted, {});
        const QByteArray piece = file.read(kReadPiece);
        // An empty piece is either the end of the file or a read error; file.error() tells them
        // apart.
        if (piece.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return refused(
                    NotesLoadStatus::Unreadable,
                    leftAsItIs(path, QStringLiteral("cannot be read: ") + file.errorString()));
            break;
        }
        // Checked piece by piece, so the read stops at the first piece holding a NUL.
        if (piece.contains('\0'))
            return refused(NotesLoadStatus::NotText,
                           leftAsItIs(path, QStringLiteral("is not a text file")));
        bytes += piece;
        // The file grew while it was read.
        if (bytes.size() > sizeLimit)
            return refused(NotesLoadStatus::TooLarge,
                           leftAsItIs(path, QStringLiteral("is too large to show")));
    }
    const QStringList lines = splitTextLines(decodeText(bytes));
    // Each line ends with a line break in the box but the last, whose break the file adds.
    return {NotesLoadStatus::Loaded, lines.join(QLatin1Char('\n')), {}};
}

QByteArray notesFileBytes(const QString &text)
{
    QString crlf = text;
    // CR LF is first reduced to LF, so the next replace does not turn it into CR CR LF:
    // "a\r\nb\nc" becomes "a\r\nb\r\nc\r\n". A lone CR stays as it is.
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return (crlf + QStringLiteral("\r\n")).toUtf8();
}

bool saveNotes(const QString &text, const QString &path, QString *error)
{
    return writeFileLocked(path, notesFileBytes(text), error);
}

} // namespace qm

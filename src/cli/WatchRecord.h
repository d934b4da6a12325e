#pragma once

#include <QMap>
#include <QString>

namespace qm::cli {

// One version of a file in a watched folder: its name there, its size and the time it was last
// changed (nanoseconds since the epoch).
struct WatchedFile {
    QString name;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const WatchedFile &) const = default;
};

// The watched file as it is now; false when it cannot be read (gone, not a regular file).
bool readWatchedFile(const QString &folder, const QString &name, WatchedFile *file);

// The record, kept in the destination folder, of the files the watch command converted, so that
// no file is converted twice, also across restarts. A text file:
//   Quillmoor watch record 1
//   <size> TAB <modified ns> TAB <name, with %, TAB, CR and LF written as %25 %09 %0D %0A>
// written whole to a temporary file and renamed over the old one.
class WatchRecord {
public:
    static constexpr const char *kFileName = ".quillmoor-watch-record";

    explicit WatchRecord(const QString &folder);
    QString path() const { return m_path; }

    // Reads the record; a missing one is empty. False, with the reason, when a record is there
    // and cannot be read: it is then never written, so nothing of it is lost.
    bool load(QString *error);
    // True when this version of the file was converted.
    bool contains(const WatchedFile &file) const;
    // Notes a converted file (its latest version replaces an older one) and writes the record.
    // False, with the reason, when the record could not be written; the old file is unchanged
    // and the file stays noted for this run.
    bool add(const WatchedFile &file, QString *error);

    // The record's text, and the reverse; both for the record file and its tests.
    static QByteArray recordText(const QMap<QString, WatchedFile> &files);
    static bool parseRecord(const QByteArray &bytes, QMap<QString, WatchedFile> *files,
                            QString *error);

private:
    QString m_path;
    QMap<QString, WatchedFile> m_files; // by name
    bool m_writable = true;
};

} // namespace qm::cli

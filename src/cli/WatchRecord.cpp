/*
 * Keeps the record of converted file versions. readWatchedFile takes size and modification time in
 * nanoseconds from stat, and WatchRecord compares whole versions by name. load reads the file in
 * pieces, checking for interruption and enforcing a size cap, and parseRecord checks every line.
 * Any load failure clears m_writable, so add then only notes files in memory. Otherwise add
 * rewrites the whole record atomically from m_files.
 */
#include "WatchRecord.h"

#include "core/common/Interruption.h"
#include "core/common/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>

namespace qm::cli {

namespace {

const QByteArray kHeader = "Quillmoor watch record 1";
constexpr qint64 kNsPerSecond = 1000000000;
// Records are read in pieces of 1 MiB.
constexpr qint64 kReadPiece = 1 << 20;
// About four million converted files; anything larger is not a record this program wrote.
constexpr qint64 kMostRecordBytes = qint64(256) << 20;

QByteArray escapedName(const QString &name)
{
    QByteArray bytes;
    // Works on UTF-8 bytes. Only '%', TAB, CR and LF are escaped as two upper-case hex digits; for
    // example "a\tb" becomes "a%09b" and "%" becomes "%25".
    for (const char c : name.toUtf8()) {
        if (c == '%' || c == '\t' || c == '\r' || c == '\n')
            bytes += '%' + QByteArray::number(uchar(c), 16).toUpper().rightJustified(2, '0');
        else
            bytes += c;
    }
    return bytes;
}

bool readNumber(const QByteArray &text, qint64 *value)
{
    // Only digits and at most 19 of them, so no sign is accepted. toLongLong still fails above the
    // qint64 range, for example nineteen 9s, and ok catches that.
    if (text.isEmpty() || text.size() > 19)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

} // namespace

bool readWatchedFile(const QString &folder, const QString &name, WatchedFile *file)
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
    // stat follows links and gives nanosecond times; S_ISREG rejects folders and other non-regular
    // files.
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    file->name = name;
    file->size = qint64(st.st_size);
    // For example 1 s and 5 ns give 1000000005.
    file->modifiedNs = qint64(st.st_mtim.tv_sec) * kNsPerSecond + st.st_mtim.tv_nsec;
    return true;
}

WatchRecord::WatchRecord(const QString &folder)
    : m_path(folder + QLatin1Char('/') + QLatin1String(kFileName))
{}

QByteArray WatchRecord::recordText(const QMap<QString, WatchedFile> &files)
{
    // Lines end in CRLF. QMap iterates in name order, so the same set of files always gives the
    // same text.
    QByteArray text = kHeader + "\r\n";
    for (const WatchedFile &file : files) {
        text += QByteArray::number(file.size) + '\t' + QByteArray::number(file.modifiedNs) + '\t' +
                escapedName(file.name) + "\r\n";
    }
    return text;
}

bool WatchRecord::parseRecord(const QByteArray &bytes, QMap<QString, WatchedFile> *files,
                              QString *error)
{
    files->clear();
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting on '\n' leaves the '\r' on each line, so the header must be followed by it.
    if (lines.value(0) != kHeader + '\r') {
        *error = QStringLiteral("it does not begin with \"%1\"").arg(QLatin1String(kHeader));
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (interruptRequested()) {
            *error = QStringLiteral("reading it was interrupted");
            return false;
        }
        const QByteArray &line = lines.at(i);
        // Only the empty piece after the final line end is allowed; an empty line anywhere else is
        // an error.
        if (line.isEmpty() && i == lines.size() - 1)
            break; // after the last line end
        const qsizetype firstTab = line.indexOf('\t');
        const qsizetype secondTab = firstTab < 0 ? -1 : line.indexOf('\t', firstTab + 1);
        WatchedFile file;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        if (secondTab < 0 || !line.endsWith('\r') || !readNumber(line.left(firstTab), &file.size) ||
            !readNumber(line.mid(firstTab + 1, secondTab - firstTab - 1), &file.modifiedNs)) {
            *error = QStringLiteral("line %1 is not a size, a time and a name").arg(i + 1);
            return false;
        }
        // The length drops the tab before the name and the '\r' after it.
        const QByteArray name =
            QByteArray::fromPercentEncoding(line.mid(secondTab + 1, line.size() - secondTab - 2));
        file.name = utf8(name);
        // One name that is empty or not valid UTF-8 makes the whole record fail.
        if (utf8.hasError() || file.name.isEmpty()) {
            *error = QStringLiteral("line %1 holds no name in UTF-8").arg(i + 1);
            return false;
        }
        // A later line with the same name replaces an earlier one.
        files->insert(file.name, file);
    }
    return true;
}

bool WatchRecord::load(QString *error)
{
    m_files.clear();
    const QFileInfo info(m_path);
    // A dangling link does not exist but is a link, so it goes on and fails as "not a file"
    // instead of passing as empty.
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(m_path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // After any load failure m_writable is false, so add never overwrites what could not be
        // read.
        m_writable = false;
        *error = info.isFile() ? file.errorString() : QStringLiteral("it is not a file");
        return false;
    }
    // The size is checked before reading and again while reading, since the file can grow in
    // between.
    if (info.size() > kMostRecordBytes) {
        m_writable = false;
        *error = QStringLiteral("it is larger than %1 bytes").arg(kMostRecordBytes);
        return false;
    }
    // Read in pieces, so that Ctrl-C stops a long read at once.
    QByteArray bytes;
    while (true) {
        if (interruptRequested()) {
            m_writable = false;
            *error = QStringLiteral("reading it was interrupted");
            return false;
        }
        const QByteArray piece = file.read(kReadPiece);
        if (piece.isEmpty())
            break;
        bytes += piece;
        if (bytes.size() > kMostRecordBytes) {
            m_writable = false;
            *error = QStringLiteral("it is larger than %1 bytes").arg(kMostRecordBytes);
            return false;
        }
    }
    // An empty piece means either the end or an error; the error state tells them apart.
    if (file.error() != QFileDevice::NoError) {
        m_writable = false;
        *error = file.errorString();
        return false;
    }
    if (!parseRecord(bytes, &m_files, error)) {
        m_writable = false;
        return false;
    }
    return true;
}

bool WatchRecord::contains(const WatchedFile &file) const
{
    const auto found = m_files.constFind(file.name);
    return found != m_files.constEnd() && *found == file;
}

bool WatchRecord::add(const WatchedFile &file, QString *error)
{
    // The file is inserted even when nothing is written, so contains is true for it during this
    // run.
    m_files.insert(file.name, file);
    if (!m_writable) {
        *error = QStringLiteral("the record could not be read, so it is not written");
        return false;
    }
    return writeFileAtomically(m_path, recordText(m_files), error);
}

} // namespace qm::cli

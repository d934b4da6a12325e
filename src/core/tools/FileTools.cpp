/*
 * Copies one file, or joins several into one destination, on a QThread, and reports progress and
 * the outcome through queued signals. start() lets only one operation run at a time, with
 * m_running as a flag that the worker's final queued call clears. run() streams every source
 * through one buffer into a hidden temporary file beside the destination, then fsyncs it and
 * renames it over the destination. An abort or interruption removes the temporary file and ends
 * with aborted() and then done().
 */
#include "core/tools/FileTools.h"

#include "core/common/Interruption.h"
#include "core/common/RawFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace qm {

namespace {

constexpr unsigned kShareRead = 0x1;
constexpr unsigned kShareWrite = 0x2;
constexpr int kTemporaryNameTries = 100;

QString systemErrorText(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

int percentOf(qint64 position, qint64 size)
{
    // Rounded to the nearest percent: 2 of 3 bytes gives 67.
    return size <= 0 ? 100 : int(std::lround(double(position) / double(size) * 100.0));
}

// A new, empty file beside `destination` that no one else uses: ".name.XXXXXXXX.part".
RawFile createTemporaryBeside(const QString &destination)
{
    const QFileInfo info(destination);
    // For /data/song.wav the names look like /data/.song.wav.1a2b3c4d.part; they sit in the same
    // folder so that the final rename stays on one file system.
    const QString stem = info.absolutePath() + QLatin1String("/.") + info.fileName() + '.';
    RawFile file;
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 16) +
                             QLatin1String(".part");
        file = rawFileOpen(name, RawWrite, kShareWrite, RawCreateNew);
        // Only a name clash (EEXIST) leads to another try; any other failure ends the loop, and
        // the file is returned as it is.
        if (file.handle >= 0 || errno != EEXIST)
            break;
    }
    return file;
}

} // namespace

struct FileTools::Operation {
    bool copy = false;
    QStringList sources;
    QString destination;
    qint64 bufferSize = 0;
};

FileTools::FileTools(QObject *parent) : QObject(parent) {}

FileTools::~FileTools()
{
    abort();
    waitForWorker();
}

int FileTools::init()
{
    m_files.clear();
    return 0;
}

int FileTools::filesAdd(const QString &path)
{
    m_files.append(path);
    return 0;
}

int FileTools::filesCounter() const { return int(m_files.size()); }

void FileTools::setDestinationFile(const QString &path) { m_destination = path; }

void FileTools::setBufferSize(qint64 bytes) { m_bufferSize = bytes; }

// The file list is copied into the Operation, so filesAdd calls made after a start do not change
// the running join.
bool FileTools::joinFiles() { return start({false, m_files, m_destination, m_bufferSize}); }

bool FileTools::copyFile(const QString &source, const QString &destination)
{
    return start({true, {source}, destination, m_bufferSize});
}

void FileTools::abort() { m_abort.store(true); }

void FileTools::waitForWorker()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

bool FileTools::start(Operation operation)
{
    // exchange sets the flag and returns its old value in one step, so a second start while one is
    // running returns false.
    if (m_running.exchange(true))
        return false;
    waitForWorker(); // the previous worker has already said everything
    m_abort.store(false);
    // The lambda holds its own copy of the operation; its last act posts the result, so m_running
    // is cleared on the owner's thread after every event that run() posted.
    m_thread = QThread::create([this, operation] {
        const int result = run(operation);
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                m_running.store(false);
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
    return true;
}

// Runs on the worker thread; every event is posted to the owner's thread.
int FileTools::run(const Operation &op)
{
    const auto post = [this](auto &&emitIt) {
        QMetaObject::invokeMethod(this, std::forward<decltype(emitIt)>(emitIt),
                                  Qt::QueuedConnection);
    };
    // Posts error() and hands the code back, so `return fail(...)` ends run() with that code.
    const auto fail = [&](int code, const QString &text) {
        post([this, code, text] { emit error(code, text); });
        return code;
    };
    const auto stopRequested = [this] { return m_abort.load() || interruptRequested(); };

    if (op.destination.isEmpty())
        return fail(NoDestination, QStringLiteral("Destination file is not deaclered"));
    if (!op.copy && op.sources.isEmpty())
        return fail(NothingToJoin, QStringLiteral("Nothing to join"));
    qint64 bufferSize = op.bufferSize;
    if (bufferSize <= 0) {
        // This one is reported but does not stop the operation, which goes on with
        // DefaultBufferSize.
        fail(NoBufferSize, QStringLiteral("Buffer size has not set. Set to 8192"));
        bufferSize = DefaultBufferSize;
    }

    RawFile target = createTemporaryBeside(op.destination);
    if (target.handle < 0)
        return fail(CannotOpenDestination,
                    QStringLiteral("Cannot open detination file:") + QString::number(-1));
    const QString temporaryPath = target.path;
    const auto discardTarget = [&] {
        rawFileClose(target);
        QFile::remove(temporaryPath);
    };
    // Closes the source, removes the partial temporary file and reports the errno text together
    // with the path.
    const auto failWithSystemError = [&](RawFile &source, int number, const QString &what) {
        rawFileClose(source);
        discardTarget();
        fail(number, systemErrorText(number) + QLatin1String(": ") + what);
        return int(Failed);
    };

    QByteArray buffer(qsizetype(bufferSize), Qt::Uninitialized);
    for (qsizetype i = 0; i < op.sources.size(); ++i) {
        const QString &path = op.sources.at(i);
        RawFile source = rawFileOpen(path, RawRead, kShareRead, RawOpenExisting);
        if (source.handle < 0) {
            discardTarget();
            return fail(CannotOpenSource,
                        QStringLiteral("Cannot open source file:") + QString::number(-1));
        }
        const qint64 size = rawFileSize(source);
        if (size < 0 || rawFileSeek(source, 0, RawSeekOrigin::Begin) < 0)
            return failWithSystemError(source, errno, path);
        qint64 position = 0;
        // An abort ends this loop without an error; any remaining sources are opened and closed
        // without being read, and the check after the loop discards the target.
        while (position < size && !stopRequested()) {
            const qint64 step = std::min(bufferSize, size - position);
            const qint64 got = rawFileRead(source, buffer.data(), step);
            if (got < 0)
                return failWithSystemError(source, errno, path);
            if (got != step) // the file became shorter while it was read
                return failWithSystemError(source, EIO, path);
            if (rawFileWrite(target, buffer.constData(), got) != got)
                return failWithSystemError(source, errno ? errno : EIO, op.destination);
            position += step;
            const int percent = percentOf(position, size);
            if (op.copy)
                post([this, path, percent, position] {
                    emit progressFileCopy(path, percent, position);
                });
            else
                post([this, path, number = int(i + 1), percent, position] {
                    emit progressFileJoin(path, number, percent, position);
                });
        }
        rawFileClose(source);
    }

    if (stopRequested()) {
        discardTarget();
        post([this] { emit aborted(); });
        post([this] { emit done(); });
        // An abort counts as Success for finished(); only the aborted() signal tells it apart.
        return Success;
    }
    // The data reaches the disk before the name does, so a crash cannot leave a short file
    // under the destination's name.
    RawFile none;
    // No source is open here, so an empty RawFile fills the source parameter.
    if (::fsync(target.handle) != 0)
        return failWithSystemError(none, errno, op.destination);
    rawFileClose(target);
    // On POSIX, rename replaces an existing destination in one step.
    if (std::rename(QFile::encodeName(temporaryPath).constData(),
                    QFile::encodeName(op.destination).constData()) != 0) {
        const int number = errno;
        // The target is already closed, so only the temporary file has to be removed.
        QFile::remove(temporaryPath);
        fail(number, systemErrorText(number) + QLatin1String(": ") + op.destination);
        return Failed;
    }
    post([this] { emit done(); });
    return Success;
}

} // namespace qm

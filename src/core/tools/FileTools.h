#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

namespace qm {

// Joins a list of files byte by byte into one destination file, or copies one file, in buffers
// of a set size, on a worker thread of its own. Every event (progress per buffer, done, aborted,
// error) is delivered on the thread that owns the object, in order; `finished` comes last with
// the operation's result.
//
// The destination is written to a temporary file beside it and renamed over it only when the
// whole operation succeeded: an aborted or failed operation leaves no half file, and an existing
// destination stays as it was until then. Sizes and positions are 64-bit. A failed read or write
// stops the operation with an error (the system's error number and text).
class FileTools : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultBufferSize = 8192;

    // Results of joinFiles and copyFile as `finished` reports them; a system error also
    // finishes with Failed after an `error` carrying the system's number.
    enum Result : int {
        Success = 0,
        Failed = -1,
        NoDestination = -1,
        NothingToJoin = -2,
        NoBufferSize = -3, // a warning only: the operation goes on with DefaultBufferSize
        CannotOpenDestination = -4,
        CannotOpenSource = -5,
    };

    explicit FileTools(QObject *parent = nullptr);
    ~FileTools() override; // aborts a running operation and waits for it

    int init();                        // empties the file list; 0
    int filesAdd(const QString &path); // appends to the file list; 0
    int filesCounter() const;
    QStringList files() const { return m_files; }
    void setDestinationFile(const QString &path);
    void setBufferSize(qint64 bytes);

    // Start the operation and return at once; false (and nothing starts) while one runs.
    bool joinFiles();
    bool copyFile(const QString &source, const QString &destination);
    // Asks a running operation to stop after its current buffer.
    void abort();
    bool isRunning() const { return m_running.load(); }

signals:
    void progressFileJoin(const QString &file, int fileNumber, int percent, qint64 position);
    void done();
    void aborted();
    void error(int code, const QString &description);
    void progressFileCopy(const QString &source, int percent, qint64 position);
    void finished(int result);

private:
    struct Operation;
    bool start(Operation operation);
    int run(const Operation &operation);
    void waitForWorker();

    QStringList m_files;
    QString m_destination;
    qint64 m_bufferSize = 0;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_running{false};
    QThread *m_thread = nullptr;
};

} // namespace qm

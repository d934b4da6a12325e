#pragma once

#include "CliArguments.h"
#include "WatchRecord.h"

#include "core/conversion/BatchConverter.h"
#include "core/items/ItemsModel.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

class QEventLoop;

namespace qm {
class ItemsAdder;
}

namespace qm::cli {

class CliPrompt;

// "watch": converts each media file that appears in a folder, and each one already there that
// was never converted, once it is complete: its size and time of change stayed the same for
// kSettleMs. A record in the destination (WatchRecord) keeps every file from being converted
// twice, also across restarts. The command never takes its own outputs (files in the
// destination, hidden files such as the temporary .quillmoor-*.part files). A file that fails is
// reported, left in place and not tried again until it changes (a restart tries it again). It
// runs until Ctrl-C, SIGTERM or SIGHUP: 0 when no file failed, else 1; 2 for a usage error.
class WatchCommand : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 2000; // unchanged this long: the file is complete
    static constexpr int kPollMs = 500;    // the folder is looked at this often, and on changes

    WatchCommand(const CliArguments &arguments, CliPrompt &prompt);
    int run();

private:
    struct Pending {
        WatchedFile file;
        qint64 sinceMs = 0; // when this version was first seen
    };

    bool isOwnFile(const QString &name) const;
    void scan();
    void addReady();
    void startRun();
    void onItemFinished(int row, const QString &outcome, bool failed);
    void onRunFinished();
    void interrupt();
    void fail(const WatchedFile &file);
    void printLine(const QString &text);

    const CliArguments &m_args;
    CliPrompt &m_prompt;
    QString m_folder;      // watched, absolute and clean
    QString m_destination; // absolute and clean, without a trailing '/'
    WatchRecord m_record;
    ItemsModel m_items;
    BatchConverter m_converter;
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
    QElapsedTimer m_clock;
    QHash<QString, Pending> m_pending;    // files not yet complete, by name
    QHash<QString, WatchedFile> m_inWork; // added to the run and not finished, by name
    QHash<QString, WatchedFile> m_failed; // versions that failed, by name
    QList<WatchedFile> m_waiting;         // complete, for the next run
    bool m_adding = false;
    ItemsAdder *m_adder = nullptr; // while files are being added
    bool m_stopping = false;
    int m_failures = 0;
    QEventLoop *m_loop = nullptr;
};

} // namespace qm::cli

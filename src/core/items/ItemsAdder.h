#pragma once

#include "core/items/SourceProbe.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace qm {

class ItemsModel;
class ProbeWorker;

// Turns file paths into rows of an items grid: skips empty files and folders, refuses
// unsupported ones with a message (OK goes on, Cancel stops), asks about duplicates, probes each
// file on a worker thread so the window stays responsive, and fills the row from the source
// properties and the default tags. Cancel is honoured before each file: a file being probed
// when Cancel is pressed is still added. A name that is not valid UTF-8 is refused with a
// message saying so (OK goes on, Cancel stops).
class ItemsAdder : public QObject {
    Q_OBJECT
public:
    explicit ItemsAdder(ItemsModel *target, QObject *parent = nullptr);
    ~ItemsAdder() override;

    void setDefaultTags(const QString &title, const QString &author, const QString &comment);

    // Starts adding and returns at once; `finished` follows.
    void start(const QStringList &candidates);
    // Adds and returns when done, running the event loop meanwhile. Returns the rows added.
    int run(const QStringList &candidates);
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }
    int added() const { return m_added; }

signals:
    void progressRange(int minimum, int maximum);
    void progressValue(int value);
    // "Adding " + path, for the adding window's label and title.
    void statusText(const QString &text);
    void finished(int added);

    void requestProbe(int index, const QString &path);

private:
    void next();
    void advance();
    void finish();
    void onProbed(int index, const qm::SourceProbe &probe);
    // The unsupported-file message; false when the user chose Cancel.
    bool reportUnsupported(const QString &path);
    // The message for a name that cannot be opened; false when the user chose Cancel.
    bool reportUndecodable(const QString &path);
    void addRow(const QString &path, const SourceProbe &probe);

    QPointer<ItemsModel> m_target;
    QString m_title, m_author, m_comment;
    QStringList m_candidates;
    QSet<QString> m_sources;
    int m_index = 0;
    int m_added = 0;
    bool m_running = false;
    std::atomic<bool> m_cancel{false};
    QThread m_thread;
    ProbeWorker *m_worker = nullptr;
};

// True when the path holds a name whose bytes were not valid UTF-8: Qt read it with
// replacement characters, so no file can be opened by it.
bool hasUndecodableName(const QString &path);

// The files among `paths` that exist, are not folders and are not empty, in their order, and
// the paths with an undecodable name (so that adding them can say why it refuses them).
QStringList existingNonEmptyFiles(const QStringList &paths);

// Shows the open dialog with the supported-formats filter and the title "Add all supported
// media files"; returns the chosen existing, non-empty files ([] when cancelled).
QStringList chooseFilesToAdd();

} // namespace qm

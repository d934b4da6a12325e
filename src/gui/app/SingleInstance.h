#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace qm {

// One running GUI per user and AppDir. The first start listens on a local socket named after
// the user and AppDir; a later start hands its files over to it (those named on its command
// line, as absolute paths) and ends, and the running one brings its window forward and adds
// the files to its open list. The message is one line "quillmoor-activate", one line a file, then
// an empty line; the running program answers "ok".
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,   // this process listens: it is the running program
        Secondary, // another program took the files: this one ends
        Alone,     // no socket could be used: run without the check
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket for the current user and AppDir: "<runtime folder>/quillmoor-<hash of AppDir>"
    // in the user's private runtime folder, or "quillmoor-<uid>-<hash>" in the shared temporary
    // folder where there is no runtime folder.
    static QString serverName();

    // Hands the files to a running program, or becomes the running program.
    Role start(const QStringList &files, int timeoutMs = 3000);

    // Only the transfer: true when a running program answered.
    bool handToRunning(const QStringList &files, int timeoutMs = 3000);

signals:
    // A later start asked to be shown (with its files).
    void activated(const QStringList &files);

private:
    bool listen();
    void acceptConnection();
    void readFrom(QLocalSocket *socket, QByteArray &buffer);

    QString m_name;
    QLocalServer *m_server = nullptr;
};

class MainWindow;

// Connects activated() to the main window: it is shown in its normal state and raised, and the
// files are added to its open list as dropped files are.
void installSingleInstance(MainWindow *main, SingleInstance *instance);

} // namespace qm

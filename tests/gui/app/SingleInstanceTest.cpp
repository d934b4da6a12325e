#include "ScriptedPrompt.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include "core/app/FirstStart.h"
#include "core/common/AppPaths.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qm;

namespace {

// A later start runs on its own thread (it waits for the answer of the running program, whose
// event loop runs here).
std::future<SingleInstance::Role> startLater(const QStringList &files)
{
    return std::async(std::launch::async, [files] {
        SingleInstance later;
        return later.start(files);
    });
}

// The result of work on another thread, while this thread's event loop runs.
template <typename T> T waitFor(std::future<T> &future)
{
    EXPECT_TRUE(test::waitUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return future.get();
}

} // namespace

TEST(SingleInstance, ALaterStartHandsOverAndTheFirstComesForward)
{
    SingleInstance first;
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    QList<QStringList> received;
    QObject::connect(&first, &SingleInstance::activated,
                     [&](const QStringList &files) { received << files; });

    auto later = startLater({});
    EXPECT_EQ(waitFor(later), SingleInstance::Role::Secondary);
    auto withFiles = startLater({"/videos/a b.mp4", "", QString::fromUtf8("/ü/c.mkv")});
    EXPECT_EQ(waitFor(withFiles), SingleInstance::Role::Secondary);
    EXPECT_EQ(received,
              (QList<QStringList>{{}, {"/videos/a b.mp4", QString::fromUtf8("/ü/c.mkv")}}));
}

TEST(SingleInstance, TheNameBelongsToTheUserAndTheAppDir)
{
    // In the user's private runtime folder (the test's own XDG_RUNTIME_DIR), where no other
    // user can put a socket of that name first.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    ASSERT_FALSE(runtime.isEmpty());
    ASSERT_TRUE(runtime.startsWith(test::tempRoot()));
    const QString here = SingleInstance::serverName();
    EXPECT_TRUE(here.startsWith(runtime + QStringLiteral("/quillmoor-"))) << here.toStdString();
    setAppDir(test::scratchDir());
    const QString elsewhere = SingleInstance::serverName();
    setAppDir(QString());
    EXPECT_NE(here, elsewhere);
    EXPECT_EQ(SingleInstance::serverName(), here);
}

TEST(SingleInstance, ASocketLeftByACrashedProgramIsTakenOver)
{
    // A socket file that nobody serves, as a killed program leaves it.
    QString path;
    {
        QLocalServer probe;
        ASSERT_TRUE(probe.listen(SingleInstance::serverName()));
        path = probe.fullServerName();
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    ASSERT_LT(size_t(native.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    SingleInstance first;
    EXPECT_EQ(first.start({}, 500), SingleInstance::Role::Primary);
    auto later = startLater({});
    EXPECT_EQ(waitFor(later), SingleInstance::Role::Secondary);
}

TEST(SingleInstance, ForeignMessagesAreDroppedWithoutAnActivation)
{
    SingleInstance first;
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
    auto foreign = std::async(std::launch::async, [] {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverName());
        if (!socket.waitForConnected(3000))
            return false;
        socket.write("GET / HTTP/1.0\n\n");
        socket.waitForBytesWritten(3000);
        // The running program hangs up instead of answering.
        return !socket.waitForReadyRead(3000) && socket.state() != QLocalSocket::ConnectedState;
    });
    EXPECT_TRUE(waitFor(foreign));
    EXPECT_EQ(activations, 0);
}

TEST(SingleInstance, TheMainWindowComesForwardFromTheTrayOrMinimised)
{
    ASSERT_TRUE(prepareAppDir());
    test::ScriptedPrompt prompt;
    MainWindow main;
    main.load();
    main.startHidden();
    SingleInstance first;
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    installSingleInstance(&main, &first);

    auto later = startLater({});
    ASSERT_EQ(waitFor(later), SingleInstance::Role::Secondary);
    // The window comes forward from a queued call, after the later start has its answer.
    EXPECT_TRUE(test::waitUntil([&] { return main.isVisible() && !main.isMinimized(); }));
}

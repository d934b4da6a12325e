#include "TestEnvironment.h"

#include "SanitizerReports.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>

namespace qm::test {

namespace {
QTemporaryDir *g_root = nullptr;
std::atomic<int> g_scratch{0};
} // namespace

void setUpTestEnvironment()
{
    g_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/quillmoor-test-XXXXXX"));
    const QString root = g_root->path();
    const char *dirs[][2] = {{"HOME", "/home"},
                             {"XDG_CONFIG_HOME", "/config"},
                             {"XDG_DATA_HOME", "/data"},
                             {"XDG_CACHE_HOME", "/cache"},
                             {"XDG_RUNTIME_DIR", "/runtime"},
                             {"QUILLMOOR_APPDIR", "/appdir"}};
    for (const auto &d : dirs) {
        const QString path = root + QLatin1String(d[1]);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(d[0], path.toLocal8Bit());
    }
    // Temporary files of this test and of the programs it starts stay below its root too, so
    // tests running side by side never see each other's.
    const QString tmp = root + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test may reach a real session bus, sound server or desktop.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    qputenv("QUILLMOOR_AUDIO", "none");    // preview players stay silent
    qputenv("QT_MEDIA_BACKEND", "ffmpeg"); // Qt Multimedia on the back-end the program uses
    routeChildSanitizerReports();
}

void tearDownTestEnvironment()
{
    delete g_root;
    g_root = nullptr;
}

QString tempRoot() { return g_root ? g_root->path() : QDir::tempPath(); }

QString appDir() { return tempRoot() + QStringLiteral("/appdir"); }

QString scratchDir()
{
    const QString path = tempRoot() + QStringLiteral("/scratch-%1").arg(++g_scratch);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace qm::test

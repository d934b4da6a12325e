/*
 * Loads the program-wide options from the settings store into one shared AppOptions, and saves the
 * few values written outside the Options dialog. getOptions switches the RegistryRoutines subkey
 * between General, Events and IDv Tags, and reads each value through small readers that decide
 * what a missing or non-numeric value does. On the first start it also writes txtToPath and may
 * seed the path history. The remaining functions turn stored values into the window sizes and
 * conversion slot counts the program uses.
 */
#include "core/settings/AppOptions.h"

#include "core/common/AppPaths.h"
#include "core/common/FileSystem.h"
#include "core/common/PathHistory.h"
#include "core/common/PathText.h"
#include "core/settings/RegistryRoutines.h"

#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace qm {

namespace {

// The instance appOptions() returns; getOptions overwrites its fields in place, so a field whose
// text is no number keeps what the previous read left.
AppOptions g_options;

// A number value: missing gives 0; a text that is no number leaves `current`.
qint64 readNumber(const RegistryRoutines &reg, const char *name, qint64 current)
{
    // Example: a missing value gives 0, " 12 " gives 12, and "abc" with current 5 gives 5.
    const QVariant v = reg.getRegistryValue(QString::fromLatin1(name));
    if (!v.isValid())
        return 0;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : current;
}

// A missing value gives `missing`.
void readCheck(const RegistryRoutines &reg, const char *name, bool &field, bool missing = false)
{
    if (!reg.getRegistryValue(QString::fromLatin1(name)).isValid()) {
        field = missing;
        return;
    }
    // The current state is the fallback, so "abc" leaves the bool as it was, while "2" or "-1"
    // gives true.
    field = readNumber(reg, name, field ? 1 : 0) != 0;
}

void readInt(const RegistryRoutines &reg, const char *name, int &field)
{
    const qint64 n = readNumber(reg, name, field);
    // A number outside int range leaves the field unchanged: "5000000000" keeps the previous
    // width.
    if (n >= INT32_MIN && n <= INT32_MAX)
        field = int(n);
}

// Colours are 32-bit values; their text may be written signed or unsigned.
void readColor(const RegistryRoutines &reg, const char *name, qint32 &field, qint32 missing)
{
    if (!reg.getRegistryValue(QString::fromLatin1(name)).isValid()) {
        field = missing;
        return;
    }
    const qint64 n = readNumber(reg, name, field);
    // Takes the signed and the unsigned spelling of the same bits: "4294967295" and "-1" both give
    // -1; anything beyond 32 bits is ignored.
    if (n >= INT32_MIN && n <= qint64(UINT32_MAX))
        field = qint32(quint32(n));
}

QString readText(const RegistryRoutines &reg, const char *name)
{
    return reg.getRegistryValue(QString::fromLatin1(name)).toString();
}

// "0" (Automatic) to "4"; anything else converts one item at a time.
int readSimultaneous(const RegistryRoutines &reg)
{
    bool ok = false;
    const int n = readText(reg, "SimultaneousConversions").trimmed().toInt(&ok);
    // Example: "3" gives 3, "0" stays Automatic, and "7" or "x" gives 1.
    return ok && n >= kSimultaneousAutomatic && n <= kMostSimultaneous ? n : 1;
}

} // namespace

AppOptions &appOptions() { return g_options; }

void getOptions()
{
    AppOptions &o = g_options;
    RegistryRoutines reg;

    reg.subkey = QStringLiteral("General");
    readCheck(reg, "chkCloseAddWindowAfterAddingFiles", o.closeAddWindowAfterAddingFiles);
    // The preview is shown until the user turns it off.
    readCheck(reg, "chkDisplayPlayer", o.displayPlayer, true);
    readCheck(reg, "chkDisplayGridHotTrack", o.displayGridHotTrack);
    readCheck(reg, "chkDisplayTitle", o.displayTitle);
    readCheck(reg, "chkDisplayGridLine", o.displayGridLine);
    readColor(reg, "picColor", o.appColor, kDefaultAppColor);
    readColor(reg, "picTextColor", o.fontColor, kDefaultFontColor);
    // Only the exact text "1" selects mode 1; " 1" or a missing value gives 0.
    o.videoPlayerMode = readText(reg, "VideoPlayerMode") == QLatin1String("1") ? 1 : 0;
    o.simultaneousConversions = readSimultaneous(reg);

    QString toPath = readText(reg, "txtToPath");
    if (toPath.isEmpty()) {
        // First start: the Items List folder is stored, so that later starts leave the user's
        // latest destination at the top of the history. AppDir is hidden, so the first
        // destination offered is the user's Videos folder, not the Items List folder.
        toPath = appDirPath(QStringLiteral("Main/"));
        if (!isFolder(toPath))
            createFolderPath(toPath);
        // Once the path is stored, later starts skip this branch.
        reg.setRegistryValue(QStringLiteral("txtToPath"), toPath, REG_SZ);
        // The history is seeded only while it is empty, so an existing history is never replaced.
        if (loadPathHistory().isEmpty()) {
            const QString videos = firstDestinationFolder();
            if (!videos.isEmpty())
                savePathHistory(videos);
        }
    }
    o.toPath = toPath;

    // A missing size reads as 0, which mainWidthOrDefault and mainHeightOrDefault turn into the
    // default size.
    readInt(reg, "l_Width", o.mainWidth);
    readInt(reg, "l_Height", o.mainHeight);
    readCheck(reg, "chkDisplaySplash", o.displaySplash);
    readCheck(reg, "chkOpenAddMenu", o.openAddMenu);

    reg.subkey = QStringLiteral("Events");
    readCheck(reg, "chkOpenDestFolder", o.openDestFolderAtEnd);
    readCheck(reg, "chkTurnOffComputer", o.turnOffComputer);
    readCheck(reg, "chkPlaySound", o.playSound);
    o.playAtEnd = readText(reg, "txtPlayAtEnd");
    // Empty text and a missing value both reach this fallback, because an empty stored text reads
    // back as "".
    if (o.playAtEnd.isEmpty())
        o.playAtEnd = appDirPath(QStringLiteral("sound/notify.wav"));
    readCheck(reg, "chkNoticeApp", o.noticeApp);
    o.appNotice = readText(reg, "txtAppNotice");

    reg.subkey = QStringLiteral("IDv Tags");
    o.idvTitle = readText(reg, "txtIDvTitle");
    o.idvAuthor = readText(reg, "txtIDvAuthor");
    o.idvComment = readText(reg, "txtIDvComment");
}

QString firstDestinationFolder()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // An empty or relative location is refused, so the history never gets a path that depends on
    // the working folder.
    if (videos.isEmpty() || !QDir::isAbsolutePath(videos))
        return QString();
    // A nonzero result from createFolderPath is taken as failure and gives "".
    if (!isFolder(videos) && createFolderPath(videos) != 0)
        return QString();
    // Example: "/h/Videos/" is cleaned to "/h/Videos" and then gets a single trailing slash back.
    return withTrailingSlash(QDir::cleanPath(videos));
}

int simultaneousConversionSlots(int option)
{
    // Example: 8 cores give 4 slots, 1 core gives 1.
    if (option == kSimultaneousAutomatic)
        return std::clamp(QThread::idealThreadCount(), 1, kMostSimultaneous);
    // Out-of-range options are clamped: 9 gives 4, -3 gives 1.
    return std::clamp(option, 1, kMostSimultaneous);
}

void saveWidthHeight(int width, int height)
{
    RegistryRoutines reg;
    reg.subkey = QStringLiteral("General");
    // Written as text, which readInt parses back on the next getOptions.
    reg.setRegistryValue(QStringLiteral("l_Width"), QString::number(width), REG_SZ);
    reg.setRegistryValue(QStringLiteral("l_Height"), QString::number(height), REG_SZ);
}

int mainWidthOrDefault(int storedWidth)
{
    return storedWidth > 0 ? storedWidth : kDefaultMainWidth;
}

int mainHeightOrDefault(int storedHeight)
{
    return storedHeight > 0 ? storedHeight : kDefaultMainHeight;
}

QString loadMainScen()
{
    RegistryRoutines reg;
    reg.subkey = QStringLiteral("General");
    // The fallback also applies when MainScen is stored as empty text, since getRegistryValue
    // returns its default for empty text; it is the same text as kDefaultScenarioName.
    return reg.getRegistryValue(QStringLiteral("MainScen"), QStringLiteral("A General")).toString();
}

void saveMainScen(const QString &scenario)
{
    RegistryRoutines reg;
    reg.subkey = QStringLiteral("General");
    reg.setRegistryValue(QStringLiteral("MainScen"), scenario, REG_SZ);
}

} // namespace qm

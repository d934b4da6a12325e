#include "core/settings/AppOptions.h"

#include "core/common/AppPaths.h"
#include "core/common/FileSystem.h"
#include "core/common/PathHistory.h"
#include "core/common/PathText.h"
#include "core/settings/RegistryRoutines.h"

#include <QDir>
#include <QStandardPaths>

namespace qm {

namespace {

AppOptions g_options;

// A number value: missing gives 0; a text that is no number leaves `current`.
qint64 readNumber(const RegistryRoutines &reg, const char *name, qint64 current)
{
    const QVariant v = reg.GetRegistryValue(QString::fromLatin1(name));
    if (!v.isValid())
        return 0;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : current;
}

void readCheck(const RegistryRoutines &reg, const char *name, bool &field)
{
    field = readNumber(reg, name, field ? 1 : 0) != 0;
}

void readInt(const RegistryRoutines &reg, const char *name, int &field)
{
    const qint64 n = readNumber(reg, name, field);
    if (n >= INT32_MIN && n <= INT32_MAX)
        field = int(n);
}

// Colours are 32-bit values; their text may be written signed or unsigned.
void readColor(const RegistryRoutines &reg, const char *name, qint32 &field)
{
    const qint64 n = readNumber(reg, name, field);
    if (n >= INT32_MIN && n <= qint64(UINT32_MAX))
        field = qint32(quint32(n));
}

QString readText(const RegistryRoutines &reg, const char *name)
{
    return reg.GetRegistryValue(QString::fromLatin1(name)).toString();
}

} // namespace

AppOptions &appOptions() { return g_options; }

void GetOptions()
{
    AppOptions &o = g_options;
    RegistryRoutines reg;

    reg.Subkey = QStringLiteral("General");
    readCheck(reg, "chkCloseAddWindowAfterAddingFiles", o.CloseAddWindowAfterAddingFiles);
    readCheck(reg, "chkDisplayPlayer", o.DisplayPlayer);
    readCheck(reg, "chkDisplayGridHotTrack", o.DisplayGridHotTrack);
    readCheck(reg, "chkDisplayTitle", o.DisplayTitle);
    readCheck(reg, "chkDisplayGridLine", o.DisplayGridLine);
    readColor(reg, "picColor", o.AppColor);
    readColor(reg, "picTextColor", o.FontColor);
    o.VideoPlayerMode = readText(reg, "VideoPlayerMode") == QLatin1String("1") ? 1 : 0;

    QString toPath = readText(reg, "txtToPath");
    if (toPath.isEmpty()) {
        // First start: the Items List folder is stored, so that later starts leave the user's
        // latest destination at the top of the history. AppDir is hidden, so the first
        // destination offered is the user's Videos folder, not the Items List folder.
        toPath = AppDirPath(QStringLiteral("Main/"));
        if (!IsFolder(toPath))
            CreateFolderPath(toPath);
        reg.SetRegistryValue(QStringLiteral("txtToPath"), toPath, REG_SZ);
        if (LoadPathHistory().isEmpty()) {
            const QString videos = FirstDestinationFolder();
            if (!videos.isEmpty())
                SavePathHistory(videos);
        }
    }
    o.ToPath = toPath;

    readInt(reg, "l_Width", o.MainWidth);
    readInt(reg, "l_Height", o.MainHeight);
    readCheck(reg, "chkDisplaySplash", o.DisplaySplash);
    readCheck(reg, "chkOpenAddMenu", o.OpenAddMenu);

    reg.Subkey = QStringLiteral("Events");
    readCheck(reg, "chkOpenDestFolder", o.OpenDestFolderAtEnd);
    readCheck(reg, "chkTurnOffComputer", o.TurnOffComputer);
    readCheck(reg, "chkPlaySound", o.PlaySound);
    o.PlayAtEnd = readText(reg, "txtPlayAtEnd");
    if (o.PlayAtEnd.isEmpty())
        o.PlayAtEnd = AppDirPath(QStringLiteral("sound/notify.wav"));
    readCheck(reg, "chkNoticeApp", o.NoticeApp);
    o.AppNotice = readText(reg, "txtAppNotice");

    reg.Subkey = QStringLiteral("IDv Tags");
    o.IDvTitle = readText(reg, "txtIDvTitle");
    o.IDvAuthor = readText(reg, "txtIDvAuthor");
    o.IDvComment = readText(reg, "txtIDvComment");
}

QString FirstDestinationFolder()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty() || !QDir::isAbsolutePath(videos))
        return QString();
    if (!IsFolder(videos) && CreateFolderPath(videos) != 0)
        return QString();
    return WithTrailingSlash(QDir::cleanPath(videos));
}

void SaveWidthHeight(int lWidth, int lHeight)
{
    RegistryRoutines reg;
    reg.Subkey = QStringLiteral("General");
    reg.SetRegistryValue(QStringLiteral("l_Width"), QString::number(lWidth), REG_SZ);
    reg.SetRegistryValue(QStringLiteral("l_Height"), QString::number(lHeight), REG_SZ);
}

int MainWidthOrDefault(int storedWidth) { return storedWidth > 0 ? storedWidth : DefaultMainWidth; }

int MainHeightOrDefault(int storedHeight)
{
    return storedHeight > 0 ? storedHeight : DefaultMainHeight;
}

QString LoadMainScen()
{
    RegistryRoutines reg;
    reg.Subkey = QStringLiteral("General");
    return reg.GetRegistryValue(QStringLiteral("MainScen"), QStringLiteral("A General")).toString();
}

void SaveMainScen(const QString &scenario)
{
    RegistryRoutines reg;
    reg.Subkey = QStringLiteral("General");
    reg.SetRegistryValue(QStringLiteral("MainScen"), scenario, REG_SZ);
}

} // namespace qm

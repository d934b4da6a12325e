#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/common/PathHistory.h"
#include "core/settings/AppOptions.h"
#include "core/settings/RegistryRoutines.h"
#include "core/settings/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qm;

namespace {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(SettingsFilePath());
        QFile::remove(PathHistoryFile());
        QDir(test::appDir() + "/Main").removeRecursively();
        appOptions() = AppOptions();
        ASSERT_TRUE(CreateProgramKeys());
    }

    static void set(const char *subkey, const char *name, const QString &value)
    {
        RegistryRoutines reg;
        reg.Subkey = QString::fromLatin1(subkey);
        ASSERT_TRUE(reg.SetRegistryValue(QString::fromLatin1(name), value));
    }
};

} // namespace

TEST_F(OptionsTest, DefaultsOnAFreshStore)
{
    GetOptions();
    const AppOptions &o = appOptions();
    const QString main = test::appDir() + "/Main/";
    EXPECT_EQ(o.ToPath, main);
    EXPECT_TRUE(QFileInfo(main).isDir());
    // Stored, so later starts leave the history alone; the first destination offered is the
    // user's Videos folder, made when missing.
    RegistryRoutines reg;
    reg.Subkey = "General";
    EXPECT_EQ(reg.GetRegistryValue("txtToPath").toString(), main);
    const QString videos = test::tempRoot() + "/home/Videos/";
    EXPECT_EQ(LoadPathHistory(), QStringList{videos});
    EXPECT_TRUE(QFileInfo(videos).isDir());
    SavePathHistory("/used/");
    GetOptions();
    EXPECT_EQ(LoadPathHistory(), (QStringList{"/used/", videos}));
    EXPECT_EQ(o.ToPath, main);
    EXPECT_EQ(o.PlayAtEnd, test::appDir() + "/sound/notify.wav");
    EXPECT_EQ(o.VideoPlayerMode, 0);
    EXPECT_EQ(o.MainWidth, 0);
    EXPECT_EQ(o.MainHeight, 0);
    EXPECT_EQ(MainWidthOrDefault(o.MainWidth), 14205);
    EXPECT_EQ(MainHeightOrDefault(o.MainHeight), 7935);
    EXPECT_FALSE(o.DisplaySplash || o.DisplayPlayer || o.DisplayTitle || o.DisplayGridLine ||
                 o.DisplayGridHotTrack || o.OpenAddMenu || o.CloseAddWindowAfterAddingFiles ||
                 o.OpenDestFolderAtEnd || o.TurnOffComputer || o.PlaySound || o.NoticeApp);
    EXPECT_EQ(o.AppColor, 0);
    EXPECT_EQ(o.FontColor, 0);
    EXPECT_TRUE(o.AppNotice.isEmpty() && o.IDvAuthor.isEmpty() && o.IDvTitle.isEmpty() &&
                o.IDvComment.isEmpty());
    EXPECT_EQ(LoadMainScen(), QStringLiteral("A General"));
}

TEST_F(OptionsTest, StoredValuesLoadIntoTheirFields)
{
    set("General", "chkCloseAddWindowAfterAddingFiles", "1");
    set("General", "chkDisplayPlayer", "1");
    set("General", "chkDisplayGridHotTrack", "1");
    set("General", "chkDisplayTitle", "1");
    set("General", "chkDisplayGridLine", "1");
    set("General", "chkDisplaySplash", "1");
    set("General", "chkOpenAddMenu", "1");
    set("General", "picColor", "-2147483633");
    set("General", "picTextColor", "4294967295"); // unsigned text of -1
    set("General", "VideoPlayerMode", "1");
    set("General", "txtToPath", "/lists/");
    set("General", "l_Width", "12000");
    set("General", "l_Height", "9000");
    set("Events", "chkOpenDestFolder", "1");
    set("Events", "chkTurnOffComputer", "1");
    set("Events", "chkPlaySound", "1");
    set("Events", "txtPlayAtEnd", "/sounds/bell.wav");
    set("Events", "chkNoticeApp", "1");
    set("Events", "txtAppNotice", "notify-send done");
    set("IDv Tags", "txtIDvTitle", "T");
    set("IDv Tags", "txtIDvAuthor", "A");
    set("IDv Tags", "txtIDvComment", "C");
    GetOptions();

    const AppOptions &o = appOptions();
    EXPECT_TRUE(o.CloseAddWindowAfterAddingFiles && o.DisplayPlayer && o.DisplayGridHotTrack &&
                o.DisplayTitle && o.DisplayGridLine && o.DisplaySplash && o.OpenAddMenu &&
                o.OpenDestFolderAtEnd && o.TurnOffComputer && o.PlaySound && o.NoticeApp);
    EXPECT_EQ(o.AppColor, qint32(-2147483633));
    EXPECT_EQ(o.FontColor, -1);
    EXPECT_EQ(o.VideoPlayerMode, 1);
    EXPECT_EQ(o.ToPath, "/lists/");
    EXPECT_TRUE(LoadPathHistory().isEmpty()); // a stored folder is not recorded again
    EXPECT_EQ(o.MainWidth, 12000);
    EXPECT_EQ(o.MainHeight, 9000);
    EXPECT_EQ(o.PlayAtEnd, "/sounds/bell.wav");
    EXPECT_EQ(o.AppNotice, "notify-send done");
    EXPECT_EQ(o.IDvTitle, "T");
    EXPECT_EQ(o.IDvAuthor, "A");
    EXPECT_EQ(o.IDvComment, "C");
}

TEST_F(OptionsTest, OddValues)
{
    // VideoPlayerMode: only "1" selects 1.
    for (const char *mode : {"0", "2", " 1", "yes"}) {
        set("General", "VideoPlayerMode", mode);
        GetOptions();
        EXPECT_EQ(appOptions().VideoPlayerMode, 0) << mode;
    }
    // A check state is ticked when nonzero; text that is no number leaves the field as it was.
    set("General", "chkDisplayTitle", "2");
    set("General", "l_Width", "800");
    GetOptions();
    EXPECT_TRUE(appOptions().DisplayTitle);
    set("General", "chkDisplayTitle", "ticked");
    set("General", "l_Width", "wide");
    GetOptions();
    EXPECT_TRUE(appOptions().DisplayTitle);
    EXPECT_EQ(appOptions().MainWidth, 800);
    // Non-positive sizes give the default window size.
    set("General", "l_Width", "-5");
    GetOptions();
    EXPECT_EQ(MainWidthOrDefault(appOptions().MainWidth), 14205);
}

TEST_F(OptionsTest, WindowSizeAndMainScenAreStored)
{
    SaveWidthHeight(15000, 9000);
    SaveMainScen("Video AVI");
    GetOptions();
    EXPECT_EQ(appOptions().MainWidth, 15000);
    EXPECT_EQ(appOptions().MainHeight, 9000);
    EXPECT_EQ(LoadMainScen(), "Video AVI");
    RegistryRoutines reg;
    EXPECT_EQ(reg.GetRegistryValue("l_Width").toString(), "15000");
}

TEST(UserSettings, PerUserValuesWithDefaults)
{
    EXPECT_EQ(LoadLastPath(), test::tempRoot() + "/home/");
    EXPECT_TRUE(LoadCaptureFile().endsWith("/capture.avi"));
    SaveLastPath("/media/clips/");
    SaveCaptureFile("/media/cam.avi");
    EXPECT_EQ(LoadLastPath(), "/media/clips/");
    EXPECT_EQ(LoadCaptureFile(), "/media/cam.avi");
    EXPECT_EQ(GetSetting("Quillmoor", "Camera", "CaptureFile"), "/media/cam.avi");
    EXPECT_EQ(GetSetting("Other", "Camera", "CaptureFile", "d"), "d");
    EXPECT_TRUE(QFileInfo::exists(test::tempRoot() + "/config/Brenwick/UserSettings.conf"));
}

/*
 * Checks how getOptions fills the shared appOptions() from the settings store and the path
 * history, and how the window size and main scenario are saved and read back. Each fixture test
 * first deletes the settings file, the path history file and the Main folder under the app folder.
 * It then resets appOptions() and recreates the program keys, so getOptions reads subkeys that
 * exist but hold only the values a test writes with set(). The last test needs no fixture and
 * covers per-user values, which are kept in a separate settings file with their own defaults.
 */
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
    // The files are removed before createProgramKeys because creating the keys keeps whatever
    // values are already stored, so a leftover file would carry values from an earlier test into
    // this one.
    void SetUp() override
    {
        QFile::remove(settingsFilePath());
        QFile::remove(pathHistoryFile());
        QDir(test::appDir() + "/Main").removeRecursively();
        // The reset matters because getOptions leaves a field unchanged when its stored text is
        // not a number, so a value left over from an earlier test could pass for one that was
        // loaded.
        appOptions() = AppOptions();
        ASSERT_TRUE(createProgramKeys());
    }

    // A fatal assertion inside a void helper only returns from the helper, so a failed write is
    // reported but the test carries on.
    static void set(const char *subkey, const char *name, const QString &value)
    {
        RegistryRoutines reg;
        reg.subkey = QString::fromLatin1(subkey);
        ASSERT_TRUE(reg.setRegistryValue(QString::fromLatin1(name), value));
    }
};

} // namespace

TEST_F(OptionsTest, DefaultsOnAFreshStore)
{
    // On an empty store, toPath falls back to the Main folder under the app folder, and getOptions
    // creates that folder and writes it back as txtToPath.
    getOptions();
    const AppOptions &o = appOptions();
    const QString main = test::appDir() + "/Main/";
    EXPECT_EQ(o.toPath, main);
    EXPECT_TRUE(QFileInfo(main).isDir());
    // Stored, so later starts leave the history alone; the first destination offered is the
    // user's Videos folder, made when missing.
    RegistryRoutines reg;
    reg.subkey = "General";
    EXPECT_EQ(reg.getRegistryValue("txtToPath").toString(), main);
    const QString videos = test::tempRoot() + "/home/Videos/";
    EXPECT_EQ(loadPathHistory(), QStringList{videos});
    EXPECT_TRUE(QFileInfo(videos).isDir());
    // The second getOptions finds txtToPath already stored, so it adds no Videos entry; the
    // history keeps the newest path first: "/used/" and then Videos.
    savePathHistory("/used/");
    getOptions();
    EXPECT_EQ(loadPathHistory(), (QStringList{"/used/", videos}));
    EXPECT_EQ(o.toPath, main);
    EXPECT_EQ(o.playAtEnd, test::appDir() + "/sound/notify.wav");
    EXPECT_EQ(o.videoPlayerMode, 0);
    EXPECT_EQ(o.mainWidth, 0);
    EXPECT_EQ(o.mainHeight, 0);
    // A stored size of 0 means no size is stored, so the OrDefault helpers return the default
    // window size instead.
    EXPECT_EQ(mainWidthOrDefault(o.mainWidth), 14205);
    EXPECT_EQ(mainHeightOrDefault(o.mainHeight), 7935);
    EXPECT_TRUE(o.displayPlayer); // the preview is on until the user turns it off
    EXPECT_FALSE(o.displaySplash || o.displayTitle || o.displayGridLine || o.displayGridHotTrack ||
                 o.openAddMenu || o.closeAddWindowAfterAddingFiles || o.openDestFolderAtEnd ||
                 o.turnOffComputer || o.playSound || o.noticeApp);
    EXPECT_EQ(o.appColor, kDefaultAppColor);
    EXPECT_EQ(o.fontColor, kDefaultFontColor);
    EXPECT_TRUE(o.appNotice.isEmpty() && o.idvAuthor.isEmpty() && o.idvTitle.isEmpty() &&
                o.idvComment.isEmpty());
    // With nothing stored, the main scenario reads as "A General".
    EXPECT_EQ(loadMainScen(), QStringLiteral("A General"));
}

// Writes a value under each of the General, Events and IDv Tags subkeys, so every check flag is
// ticked and every text or number field has a stored value to load.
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
    getOptions();

    const AppOptions &o = appOptions();
    EXPECT_TRUE(o.closeAddWindowAfterAddingFiles && o.displayPlayer && o.displayGridHotTrack &&
                o.displayTitle && o.displayGridLine && o.displaySplash && o.openAddMenu &&
                o.openDestFolderAtEnd && o.turnOffComputer && o.playSound && o.noticeApp);
    // The colour is held as a signed 32-bit value, so negative text is read back with its sign.
    EXPECT_EQ(o.appColor, qint32(-2147483633));
    EXPECT_EQ(o.fontColor, -1);
    EXPECT_EQ(o.videoPlayerMode, 1);
    EXPECT_EQ(o.toPath, "/lists/");
    EXPECT_TRUE(loadPathHistory().isEmpty()); // a stored folder is not recorded again
    EXPECT_EQ(o.mainWidth, 12000);
    EXPECT_EQ(o.mainHeight, 9000);
    EXPECT_EQ(o.playAtEnd, "/sounds/bell.wav");
    EXPECT_EQ(o.appNotice, "notify-send done");
    EXPECT_EQ(o.idvTitle, "T");
    EXPECT_EQ(o.idvAuthor, "A");
    EXPECT_EQ(o.idvComment, "C");
}

// The steps share one store and are not reset between loads, so each getOptions sees what the
// earlier steps left behind.
TEST_F(OptionsTest, OddValues)
{
    // VideoPlayerMode: only "1" selects 1.
    for (const char *mode : {"0", "2", " 1", "yes"}) {
        set("General", "VideoPlayerMode", mode);
        // The cases show that only the exact text "1" selects mode 1: "2" and " 1" with a leading
        // space both give 0.
        getOptions();
        EXPECT_EQ(appOptions().videoPlayerMode, 0) << mode;
    }
    // A check state is ticked when nonzero; text that is no number leaves the field as it was.
    set("General", "chkDisplayTitle", "2");
    set("General", "l_Width", "800");
    getOptions();
    EXPECT_TRUE(appOptions().displayTitle);
    set("General", "chkDisplayTitle", "ticked");
    set("General", "l_Width", "wide");
    getOptions();
    // "ticked" is not a number, so displayTitle keeps the true value it got from "2", and
    // mainWidth keeps 800 from the load before, because "wide" is ignored.
    EXPECT_TRUE(appOptions().displayTitle);
    EXPECT_EQ(appOptions().mainWidth, 800);
    // Non-positive sizes give the default window size.
    set("General", "l_Width", "-5");
    getOptions();
    // A stored -5 is kept in mainWidth, and mainWidthOrDefault turns any value that is not
    // positive into 14205.
    EXPECT_EQ(mainWidthOrDefault(appOptions().mainWidth), 14205);
}

TEST_F(OptionsTest, WindowSizeAndMainScenAreStored)
{
    // A fresh RegistryRoutines uses the General subkey, so the "15000" read at the end shows that
    // saveWidthHeight writes there, as text.
    saveWidthHeight(15000, 9000);
    saveMainScen("Video AVI");
    getOptions();
    EXPECT_EQ(appOptions().mainWidth, 15000);
    EXPECT_EQ(appOptions().mainHeight, 9000);
    EXPECT_EQ(loadMainScen(), "Video AVI");
    RegistryRoutines reg;
    EXPECT_EQ(reg.getRegistryValue("l_Width").toString(), "15000");
}

TEST(UserSettings, PerUserValuesWithDefaults)
{
    // Before anything is saved, the last path defaults to the home folder under the test root, and
    // the capture file defaults to a capture.avi path.
    EXPECT_EQ(loadLastPath(), test::tempRoot() + "/home/");
    EXPECT_TRUE(loadCaptureFile().endsWith("/capture.avi"));
    saveLastPath("/media/clips/");
    saveCaptureFile("/media/cam.avi");
    EXPECT_EQ(loadLastPath(), "/media/clips/");
    EXPECT_EQ(loadCaptureFile(), "/media/cam.avi");
    EXPECT_EQ(getSetting("Quillmoor", "Camera", "CaptureFile"), "/media/cam.avi");
    // getSetting looks up a value by application, section and key, and returns the given default
    // "d" when that application has no such value.
    EXPECT_EQ(getSetting("Other", "Camera", "CaptureFile", "d"), "d");
    // The per-user values live in UserSettings.conf under the config folder, apart from the
    // program's settings store.
    EXPECT_TRUE(QFileInfo::exists(test::tempRoot() + "/config/Brenwick/UserSettings.conf"));
}

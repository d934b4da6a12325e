#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/common/PathHistory.h"
#include "core/settings/AppOptions.h"
#include "core/settings/RegistryRoutines.h"
#include "core/settings/SaveOptions.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qm;

namespace {

QString stored(const char *subkey, const char *name)
{
    RegistryRoutines reg;
    reg.subkey = QString::fromLatin1(subkey);
    return reg.getRegistryValue(QString::fromLatin1(name)).toString();
}

class SaveOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(settingsFilePath());
        QFile::remove(pathHistoryFile());
        appOptions() = AppOptions();
        ASSERT_TRUE(createProgramKeys());
        getOptions();
    }
};

} // namespace

// Only 1 picks the other player; any other value is stored as "0".
TEST_F(SaveOptionsTest, PlayerModeAndListsFolderChange)
{
    const QString start = appOptions().toPath;
    const struct {
        int mode;
        const char *storedMode;
        QString toPath;
        bool changed;
    } rows[] = {{1, "1", start, false},
                {0, "0", "/lists/", true},
                {2, "0", "/lists/", false},
                {-1, "0", start, true}};
    for (const auto &r : rows) {
        AppOptions form = appOptions();
        form.videoPlayerMode = r.mode;
        form.toPath = r.toPath;
        const SaveOptionsResult result = saveOptions(form);
        EXPECT_TRUE(result.stored) << r.mode;
        EXPECT_EQ(result.listsFolderChanged, r.changed) << r.mode;
        EXPECT_EQ(stored("General", "VideoPlayerMode"), r.storedMode) << r.mode;
        EXPECT_EQ(appOptions().videoPlayerMode, r.mode == 1 ? 1 : 0) << r.mode;
        EXPECT_EQ(appOptions().toPath, r.toPath) << r.mode;
    }
}

// A subkey removed by hand is made again, so the values of its page are not lost.
TEST_F(SaveOptionsTest, MissingSubkeysAreCreated)
{
    RegistryRoutines reg;
    ASSERT_TRUE(reg.deleteKey("Events"));
    ASSERT_TRUE(reg.deleteKey("IDv Tags"));
    AppOptions form = appOptions();
    form.turnOffComputer = true;
    form.appNotice = "notify-send done";
    form.idvAuthor = "me";
    form.fontColor = -2147483633; // a system colour keeps its sign
    EXPECT_TRUE(saveOptions(form).stored);
    EXPECT_EQ(stored("Events", "chkTurnOffComputer"), "1");
    EXPECT_EQ(stored("Events", "txtAppNotice"), "notify-send done");
    EXPECT_EQ(stored("IDv Tags", "txtIDvAuthor"), "me");
    EXPECT_EQ(stored("General", "picTextColor"), "-2147483633");
    EXPECT_TRUE(appOptions().turnOffComputer);
    EXPECT_EQ(appOptions().fontColor, -2147483633);
    EXPECT_EQ(appOptions().idvAuthor, "me");

    ASSERT_TRUE(reg.deleteKey("Display"));
    EXPECT_TRUE(storeDisplayColor(OptionsColor::Application, 0x00ABCDEF));
    EXPECT_EQ(stored("Display", "picColor"), QString::number(0x00ABCDEF));
    EXPECT_EQ(stored("General", "picColor"), QString::number(kDefaultAppColor));
}

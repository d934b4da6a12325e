/*
 * Checks saveOptions, which writes a filled-in AppOptions to the settings store and updates
 * appOptions(). It returns a SaveOptionsResult that says whether it stored the values and whether
 * the lists folder changed. The file also covers storeDisplayColor, the simultaneous-conversions
 * value stored as text and read back by getOptions, and the number of slots that setting gives.
 * Each test starts from a clean store whose program keys exist, loaded once so appOptions() holds
 * the defaults that serve as the starting form.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "core/common/PathHistory.h"
#include "core/settings/AppOptions.h"
#include "core/settings/RegistryRoutines.h"
#include "core/settings/SaveOptions.h"

#include <QFile>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

using namespace qm;

namespace {

QString stored(const char *subkey, const char *name)
{
    RegistryRoutines reg;
    reg.subkey = QString::fromLatin1(subkey);
    // A missing value is a null QVariant, which toString turns into an empty string.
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
        // This load sets toPath to the default folder, which the first row takes as its start.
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
    // The Events and IDv Tags subkeys are deleted so that saveOptions has to create them again
    // before it writes their values.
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
    // The text colour is stored under General as signed text.
    EXPECT_EQ(stored("General", "picTextColor"), "-2147483633");
    EXPECT_TRUE(appOptions().turnOffComputer);
    EXPECT_EQ(appOptions().fontColor, -2147483633);
    EXPECT_EQ(appOptions().idvAuthor, "me");

    ASSERT_TRUE(reg.deleteKey("Display"));
    EXPECT_TRUE(storeDisplayColor(OptionsColor::Application, 0x00ABCDEF));
    // storeDisplayColor recreates the Display subkey and writes there; General/picColor still
    // holds the default written by the saveOptions above.
    EXPECT_EQ(stored("Display", "picColor"), QString::number(0x00ABCDEF));
    EXPECT_EQ(stored("General", "picColor"), QString::number(kDefaultAppColor));
}

// "Simultaneous conversions": what the dialog sets is stored as text and read back the same;
// a stored text that is no choice (or none at all) converts one item at a time.
TEST_F(SaveOptionsTest, SimultaneousConversionsRoundTrip)
{
    const struct {
        int chosen;
        const char *storedText;
        int readBack;
    } saved[] = {{1, "1", 1}, {2, "2", 2}, {4, "4", 4}, {kSimultaneousAutomatic, "0", 0},
                 {5, "1", 1}, {-1, "1", 1}};
    for (const auto &r : saved) {
        AppOptions form = appOptions();
        form.simultaneousConversions = r.chosen;
        EXPECT_TRUE(saveOptions(form).stored) << r.chosen;
        EXPECT_EQ(stored("General", "SimultaneousConversions"), r.storedText) << r.chosen;
        EXPECT_EQ(appOptions().simultaneousConversions, r.readBack) << r.chosen;
    }
    const struct {
        const char *text; // null: no value stored
        int read;
    } found[] = {{nullptr, 1}, {"3", 3},  {" 2 ", 2}, {"0", 0},
                 {"9", 1},     {"-2", 1}, {"two", 1}, {"", 1}};
    for (const auto &r : found) {
        RegistryRoutines reg;
        reg.subkey = QStringLiteral("General");
        if (r.text)
            ASSERT_TRUE(reg.setRegistryValue(QStringLiteral("SimultaneousConversions"),
                                             QString::fromLatin1(r.text)));
        else
            reg.deleteValue(QStringLiteral("SimultaneousConversions"));
        // 4 is never an expected read in these rows, so a stale 4 left in the field would show up
        // as a failure.
        appOptions().simultaneousConversions = 4;
        getOptions();
        EXPECT_EQ(appOptions().simultaneousConversions, r.read) << (r.text ? r.text : "missing");
    }
}

// Automatic takes the machine's cores, never more than four; a number is taken as it is.
TEST_F(SaveOptionsTest, SlotsForTheSimultaneousOption)
{
    // Automatic uses the thread count Qt reports, kept between 1 and 4.
    EXPECT_EQ(simultaneousConversionSlots(kSimultaneousAutomatic),
              std::clamp(QThread::idealThreadCount(), 1, 4));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(simultaneousConversionSlots(n), n);
}

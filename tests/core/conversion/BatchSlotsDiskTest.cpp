#include "BatchTestSupport.h"
#include "SmallDisk.h"

#include "core/common/TextFile.h"
#include "core/conversion/ConversionLog.h"

#include <algorithm>

namespace qm {
namespace {

using test::BatchFixture;

// Two real conversions side by side into a folder that fills up while both write: both items
// fail cleanly, nothing half-written is left, and an older file of the same name that the user
// agreed to overwrite is byte for byte as it was.
TEST_F(BatchFixture, AFullDiskUnderTwoSimultaneousItemsLosesNothingOlder)
{
    const QString folder = test::scratchDir() + QStringLiteral("/small");
    test::SmallDisk disk(folder, 128);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    dest = folder + QLatin1Char('/');
    converter.setDestination(dest);
    const QString clip =
        test::makeClip(QStringLiteral("big.mp4"), 8.0, test::ClipStreams::VideoAndAudio,
                       QStringLiteral("640x480"));
    const QString sources = test::scratchDir() + QLatin1Char('/');
    for (const char *name : {"one.mp4", "two.mp4"}) {
        ASSERT_TRUE(QFile::copy(clip, sources + name));
        addItem(sources + name);
    }
    const QByteArray older(2000, 'o');
    ASSERT_TRUE(test::putBytes(dest + "one.mp4", older));
    prompt.answers = {PromptAnswer::Yes}; // overwrite one.mp4
    converter.setSimultaneousConversions(2);
    qsizetype together = 0;
    QObject::connect(&converter, &BatchConverter::runningItemsChanged,
                     [&] { together = std::max(together, converter.runningItems().size()); });
    int ends = 0;
    QObject::connect(&converter, &BatchConverter::runFinished, [&] { ++ends; });

    ASSERT_TRUE(converter.start());
    ASSERT_TRUE(waitForEnd());
    test::flushPostedEvents();

    EXPECT_EQ(together, 2);
    EXPECT_EQ(progressCell(0), QStringLiteral("Conversion Error (4)"));
    EXPECT_EQ(progressCell(1), QStringLiteral("Conversion Error (4)"));
    EXPECT_EQ(test::fileBytes(dest + "one.mp4"), older);
    EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden), QStringList{"one.mp4"});
    EXPECT_TRUE(runFailed());
    EXPECT_EQ(converter.failedCount(), 2);
    EXPECT_FALSE(readTextFile(lastErrorPath()).isEmpty());
    EXPECT_EQ(ends, 1);
    // The overwrite question, then the error box once a run.
    ASSERT_EQ(prompt.texts.size(), 2);
    EXPECT_TRUE(prompt.texts[1].startsWith(QStringLiteral("Erorr:")));
    // Each failure is in the log under its item's name.
    const QStringList log = logEntries();
    const auto failedLine = [&](const QString &name) {
        return std::any_of(log.begin(), log.end(), [&](const QString &line) {
            return line.startsWith(name) && line.endsWith(QStringLiteral(" (4)"));
        });
    };
    EXPECT_TRUE(failedLine(QStringLiteral("one.mp4")));
    EXPECT_TRUE(failedLine(QStringLiteral("two.mp4")));
    EXPECT_EQ(recorder.count("countdown:"), 0);
}

} // namespace
} // namespace qm

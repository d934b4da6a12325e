#include "core/conversion/OutputName.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

const QString kAvi = QStringLiteral("AVI - Audio-Video Interleave");

struct NameCase {
    const char *nameTemplate;
    int row;
    const char *display;
    const char *convertTo;
    const char *expected;
};

TEST(OutputNameTest, ExpandsEveryPlaceholderAndLowersTheWholeName)
{
    const NameCase cases[] = {
        // the dots of a display name go with its extension: Holiday.Clip -> HolidayClip
        {"[file_name]_[123].[source_extension].[convert_extension]", 3, "Holiday.Clip.MOV",
         "AVI - Audio-Video Interleave", "holidayclip_3.mov.avi"},
        {"[file_name].[convert_extension]", 1, "clip.mp4", "MP4 - MPEG4 Container", "clip.mp4"},
        {"[123].[convert_extension]", 12, "x.avi", "MPEG - Moving Picture Experts Group",
         "12.mpeg"},
        {"[123].[source_extension].[convert_extension]", 7, "A.WMV", "3GP2 - Mobile", "7.wmv.3gp2"},
        // placeholders repeat; other texts pass through
        {"[123]-[123] [file_name]", 2, "Song.mp3", "WAV", "2-2 song"},
        // placeholders are case-sensitive: a wrong spelling stays (lowered) as it is
        {"[FILE_NAME].[convert_extension]", 1, "clip.mp4", "AVI - x", "[file_name].avi"},
        // a display name without a dot has no name part; its extension is the whole text
        {"[file_name]_[source_extension]", 4, "README", "AVI - x", "_readme"},
        // a '/' never leads out of the destination folder
        {"../[file_name].[convert_extension]", 1, "clip.mp4", "AVI - x", ".._clip.avi"},
        {"", 1, "clip.mp4", "AVI - x", ""},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.nameTemplate);
        EXPECT_EQ(OutputFileName(QString::fromUtf8(c.nameTemplate), c.row,
                                 QString::fromUtf8(c.display), QString::fromUtf8(c.convertTo)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(OutputNameTest, TagExpansionKeepsLetterCase)
{
    EXPECT_EQ(ExpandNameTemplate(QStringLiteral("[file_name] #[123] ([source_extension] to "
                                                "[convert_extension])"),
                                 3, QStringLiteral("Holiday.Clip.MOV"), kAvi),
              QStringLiteral("HolidayClip #3 (mov to AVI)"));
    EXPECT_EQ(ExpandNameTemplate(QStringLiteral("My Title"), 1, QStringLiteral("a.b"), kAvi),
              QStringLiteral("My Title"));
}

TEST(OutputNameTest, ConvertExtensionIsTheEntryBeforeItsFirstDash)
{
    EXPECT_EQ(ConvertExtensionOf(kAvi), QStringLiteral("AVI"));
    EXPECT_EQ(ConvertExtensionOf(QStringLiteral("3GP2 - 3GPP2 - Mobile")), QStringLiteral("3GP2"));
    EXPECT_EQ(ConvertExtensionOf(QStringLiteral("WAV")), QStringLiteral("WAV"));
    EXPECT_EQ(ConvertExtensionOf(QStringLiteral("A-B - C")), QStringLiteral("A-B"));
}

} // namespace
} // namespace qm

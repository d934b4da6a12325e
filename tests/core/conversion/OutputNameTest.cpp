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
        // nor does a leading "..", and the name never starts hidden
        {"../[file_name].[convert_extension]", 1, "clip.mp4", "AVI - x", "_clip.avi"},
        {"", 1, "clip.mp4", "AVI - x", ""},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.nameTemplate);
        EXPECT_EQ(outputFileName(QString::fromUtf8(c.nameTemplate), c.row,
                                 QString::fromUtf8(c.display), QString::fromUtf8(c.convertTo)),
                  QString::fromUtf8(c.expected));
    }
}

struct FallbackCase {
    const char *nameTemplate;
    const char *display;
    const char *source;
    const char *expected;
};

// An item whose name part is empty would write a hidden ".mp4" that every such item shares.
TEST(OutputNameTest, AnEmptyBaseNameFallsBackToAVisibleOne)
{
    const char *plain = "[file_name].[convert_extension]";
    const FallbackCase cases[] = {
        {plain, ".", "/v/Clip.MOV", "clip.mp4"},
        {plain, "..", "/v/Clip.MOV", "clip.mp4"},
        {plain, ".mov", "/v/Take.One.mov", "takeone.mp4"},
        {"[file_name]", ".", "/v/Clip", "clip"}, // a source name without a dot is its own base
        // the source's name is no help either
        {plain, ".mov", "/v/.mov", "output.mp4"},
        {plain, ".", "", "output.mp4"},
        {"[file_name]", "..", "/v/.hidden", "output"},
        // a visible name is never touched
        {plain, "a.b.mov", "/v/.x.mov", "ab.mp4"},
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(std::string(c.display) + " from " + c.source);
        EXPECT_EQ(outputFileName(QString::fromUtf8(c.nameTemplate), 1, QString::fromUtf8(c.display),
                                 "MP4 - MPEG4 Container", QString::fromUtf8(c.source)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(OutputNameTest, DistinctNamesNumberTheLaterItems)
{
    const struct {
        const char *name;
        QSet<QString> taken;
        const char *expected;
    } cases[] = {
        {"ab.mp4", {}, "ab.mp4"},
        {"ab.mp4", {"ab.mp4"}, "ab (2).mp4"},
        {"ab.mp4", {"ab.mp4", "ab (2).mp4", "ab (4).mp4"}, "ab (3).mp4"},
        {"a.b.avi", {"a.b.avi"}, "a.b (2).avi"},
        {"noext", {"noext"}, "noext (2)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(distinctOutputName(QString::fromUtf8(c.name), c.taken),
                  QString::fromUtf8(c.expected));
    }
}

TEST(OutputNameTest, TagExpansionKeepsLetterCase)
{
    EXPECT_EQ(expandNameTemplate(QStringLiteral("[file_name] #[123] ([source_extension] to "
                                                "[convert_extension])"),
                                 3, QStringLiteral("Holiday.Clip.MOV"), kAvi),
              QStringLiteral("HolidayClip #3 (mov to AVI)"));
    EXPECT_EQ(expandNameTemplate(QStringLiteral("My Title"), 1, QStringLiteral("a.b"), kAvi),
              QStringLiteral("My Title"));
}

// A placeholder repeated over a long name would need memory of the product of their lengths:
// the expansion stops at its limit, and one within the limit is whole.
TEST(OutputNameTest, ExpansionStopsAtItsLongestLength)
{
    const QString display = QString(1000, QLatin1Char('n')) + QStringLiteral(".avi");
    const QString many = QStringLiteral("[file_name]").repeated(1000);
    const QString cut = expandNameTemplate(many + QStringLiteral("[123]"), 7, display, kAvi);
    EXPECT_EQ(cut.size(), kMaxExpandedNameChars);
    EXPECT_EQ(cut, QString(kMaxExpandedNameChars, QLatin1Char('n')));

    const QString fits = QStringLiteral("[file_name]").repeated(30) + QStringLiteral("_[123]");
    EXPECT_EQ(expandNameTemplate(fits, 7, display, kAvi),
              QString(30 * 1000, QLatin1Char('n')) + QStringLiteral("_7"));
    EXPECT_EQ(outputFileName(many, 1, display, kAvi).size(), kMaxExpandedNameChars);
}

TEST(OutputNameTest, ConvertExtensionIsTheEntryBeforeItsFirstDash)
{
    EXPECT_EQ(convertExtensionOf(kAvi), QStringLiteral("AVI"));
    EXPECT_EQ(convertExtensionOf(QStringLiteral("3GP2 - 3GPP2 - Mobile")), QStringLiteral("3GP2"));
    EXPECT_EQ(convertExtensionOf(QStringLiteral("WAV")), QStringLiteral("WAV"));
    EXPECT_EQ(convertExtensionOf(QStringLiteral("A-B - C")), QStringLiteral("A-B"));
}

} // namespace
} // namespace qm

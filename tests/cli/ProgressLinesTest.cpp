/*
 * Checks the text functions behind the command-line progress display: one line per running item
 * plus a total line, the terminal bytes that redraw such a block in place, and the single line
 * used when one item runs at a time. Every line is cut to one character less than the given
 * terminal width.
 */
#include "QtPrinters.h"

#include "cli/ProgressLines.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ProgressLinesTest, OneLinePerRunningItemThenTheTotalNoneWiderThanTheTerminal)
{
    const QString longName = QStringLiteral("a very long file name that goes on.mkv");
    // At width 30 each line holds at most 29 characters. Percents are right-aligned in five
    // columns, and 130 is shown as 100. The long name keeps 20 characters after "  100 %  ", and
    // the total line is cut the same way.
    const QStringList lines = cli::progressLines(
        {{QStringLiteral("one.mp4"), 7}, {longName, 100}, {QStringLiteral("odd.avi"), 130}},
        QStringLiteral("total 1 of 6 items  40 % | time left: 00:01:00"), 30);
    EXPECT_EQ(lines, (QStringList{"    7 %  one.mp4", "  100 %  a very long file nam",
                                  "  100 %  odd.avi", "total 1 of 6 items  40 % | ti"}));
    // With no running items, only the total line remains, and a short total is not padded.
    EXPECT_EQ(cli::progressLines({}, QStringLiteral("total"), 80), QStringList{"total"});
}

TEST(ProgressLinesTest, ABlockIsRedrawnInPlace)
{
    // Each result starts with a carriage return. With N lines already shown, the cursor moves up
    // N-1 lines (not at all for 0 or 1), the screen below is cleared, and the new lines follow
    // joined by newlines with no trailing newline. Drawing an empty list only clears the old
    // block.
    const struct {
        const char *name;
        int shown;
        QStringList lines;
        QByteArray bytes;
    } cases[] = {
        {"first drawing", 0, {"a", "b"}, "\r\033[Ja\nb"},
        {"one line shown", 1, {"a"}, "\r\033[Ja"},
        {"three lines shown, two drawn", 3, {"a", "b"}, "\r\033[2A\033[Ja\nb"},
        {"cleared", 2, {}, "\r\033[1A\033[J"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cli::redrawnBlock(c.shown, c.lines), c.bytes);
    }
}

TEST(ProgressLinesTest, OneItemAtATimeShowsOneLineCutToTheTerminal)
{
    using cli::singleProgressLine;
    // The line is "[index/count] name  percent | total X | " followed by the time-left text, which
    // appears in lower case.
    EXPECT_EQ(singleProgressLine(2, 6, QStringLiteral("clip.mp4"), QStringLiteral("45 %"),
                                 QStringLiteral("24 %"), QStringLiteral("Time Left: 0:01:05"), 80),
              QStringLiteral("[2/6] clip.mp4  45 % | total 24 % | time left: 0:01:05"));
    // Width 12 leaves 11 characters, so the line stops inside the file name.
    const QString cut = singleProgressLine(2, 6, QStringLiteral("clip.mp4"), QStringLiteral("45 %"),
                                           QStringLiteral("24 %"), QStringLiteral("Time Left"), 12);
    EXPECT_EQ(cut, QStringLiteral("[2/6] clip."));
}

} // namespace
} // namespace qm

/*
 * Pins down the text conversions: seconds to h:mm:ss and back, byte counts to short size strings
 * in the current locale, splitting paths into extension, name and folder, and checking item names
 * for forbidden characters. Each table row pairs an input with its exact expected text, and the
 * input is streamed into the failure message so a failing row can be identified.
 */
#include "QtPrinters.h"
#include "core/common/PathText.h"
#include "core/common/SizeText.h"
#include "core/common/TimeText.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace qm;

TEST(TimeText, secondsToTimeText)
{
    const struct {
        qint64 seconds;
        const char *text;
    } rows[] = {{0, "0:00:00"},        {59, "0:00:59"},   {60, "0:01:00"},
                {3600, "1:00:00"},     {3725, "1:02:05"}, {90061, "25:01:01"},
                {360000, "100:00:00"}, {-65, "-0:01:05"}, {4294967296LL, "1193046:28:16"}};
    // Hours do not wrap at 24 and can grow past two digits, and a negative count keeps its sign in
    // front; 4294967296 seconds is 1193046 hours with 1696 seconds left over, which is 28 minutes
    // and 16 seconds.
    for (const auto &r : rows)
        EXPECT_EQ(secondsToTimeText(r.seconds), QString::fromLatin1(r.text)) << r.seconds;
}

TEST(TimeText, timeTextToSeconds)
{
    const struct {
        const char *text;
        qint64 seconds;
    } rows[] = {{"0:01:30", 90},
                {"1:2:3", 3723},
                {"01:02", 3720}, // a time of day: h:mm
                {"2:05 PM", 50700},
                {"12:00 AM", 0},
                {"12:30 pm", 45000},
                {"100:00:00", 360000},
                {"25:00:00", 90000},
                {"0:00:90", 90}, // not a time of day
                {"1:02:03:04", 3723},
                {" 0:00:07 ", 7},
                {"1.5:0:0", 5400},
                {"abc", 0},
                {"", 0},
                {"5", 0},
                {"1:x:3", 0},
                {"::", 0},
                {"13:00 PM", 0},
                {"1e300:0:0", 0}};
    // Two fields read as hours and minutes, an AM or PM suffix makes it a time of day, fields past
    // the third are ignored and fractions are accepted; anything unparsable or out of range gives
    // 0. For example, 2:05 PM is 14*3600 + 5*60 = 50700.
    for (const auto &r : rows)
        EXPECT_EQ(timeTextToSeconds(QString::fromLatin1(r.text)), r.seconds) << r.text;
}

TEST(TimeText, RoundTripsTheProgramsOwnTexts)
{
    // Every text the program writes must parse back to the same number of seconds.
    for (qint64 s : {0LL, 1LL, 59LL, 3599LL, 86399LL, 86400LL, 90061LL, 999999LL})
        EXPECT_EQ(timeTextToSeconds(secondsToTimeText(s)), s) << s;
}

TEST(SizeText, formatFileSize)
{
    // The C locale fixes the decimal point to a dot for these rows.
    QLocale::setDefault(QLocale::c());
    const struct {
        double bytes;
        const char *text;
    } rows[] = {{0, "0 bytes"},
                {999, "999 bytes"},
                {1000, "0.98 KB"},
                {1500, "1.46 KB"},
                {10240, "10.0 KB"},
                {102400, "100 KB"},
                {100.5 * 1024, "100 KB"}, // halves go to the even neighbour
                {101.5 * 1024, "102 KB"},
                {1022976, "999 KB"},
                {1022977, "0.98 MB"},
                {12.3 * 1024 * 1024, "12.3 MB"},
                {512.0 * 1024 * 1024 * 1024, "512 GB"},
                {5.0 * 1099511627776.0, "5.00 TB"},
                {2000.0 * 1208925819614629174706176.0, "2000 YB"}};
    // Units step by 1024 and switch once the value would exceed 999: 1022976 bytes is exactly 999
    // KB, and one byte more becomes 0.98 MB. Three significant digits are kept, so 1500 bytes is
    // 1500/1024 = 1.46 KB and 10240 bytes is 10.0 KB.
    for (const auto &r : rows)
        EXPECT_EQ(formatFileSize(r.bytes), QString::fromLatin1(r.text)) << r.bytes;
}

TEST(SizeText, UsesTheLocalesDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatFileSize(1500), QStringLiteral("1,46 KB"));
    EXPECT_EQ(formatFileSize(10240), QStringLiteral("10,0 KB"));
    // Restoring the C locale keeps the German setting from affecting later tests.
    QLocale::setDefault(QLocale::c());
}

TEST(PathText, PiecesOfPaths)
{
    const struct {
        const char *in, *extension, *nameWithoutExtension, *fileName, *folder;
    } rows[] = {
        {"a.b.AVI", "AVI", "ab", "a.b.AVI", ""},
        {"clip.avi", "avi", "clip", "clip.avi", ""},
        {"my.holiday.clip.avi", "avi", "myholidayclip", "my.holiday.clip.avi", ""},
        {"noext", "noext", "", "noext", ""},
        {"", "", "", "", ""},
        {"/video/clip.avi", "avi", "/video/clip", "clip.avi", "/video/"},
        {"/video/", "/video/", "", "", "/video/"},
        {"/", "/", "", "", "/"},
        {"a//b/c.mp4", "mp4", "a//b/c", "c.mp4", "a//b/"},
        {"/films.old/readme", "old/readme", "/films", "readme", "/films.old/"},
    };
    // The extension is what follows the last dot, or the whole input when there is no dot, even
    // across a slash as in /films.old/readme. The name without extension is what comes before that
    // dot with its other dots removed, so a.b.AVI gives ab. The file name is what follows the last
    // slash, and the folder keeps everything up to and including that slash.
    for (const auto &r : rows) {
        const QString in = QString::fromLatin1(r.in);
        EXPECT_EQ(getFileExtension(in), QString::fromLatin1(r.extension)) << r.in;
        EXPECT_EQ(getNameWithoutExtension(in), QString::fromLatin1(r.nameWithoutExtension)) << r.in;
        EXPECT_EQ(getFileNameFromPath(in), QString::fromLatin1(r.fileName)) << r.in;
        EXPECT_EQ(getFolderFromPath(in), QString::fromLatin1(r.folder)) << r.in;
    }
}

TEST(PathText, isLegalItemName)
{
    EXPECT_TRUE(isLegalItemName(QStringLiteral("My list")));
    EXPECT_TRUE(isLegalItemName(QStringLiteral("Ünïcode — ok.flst")));
    EXPECT_TRUE(isLegalItemName(QString()));
    for (const char *bad : {"a/b", "a\\b", "a?", "*", "a:b", "<", ">", "a|b", "say \"hi\""})
        EXPECT_FALSE(isLegalItemName(QString::fromLatin1(bad))) << bad;
}

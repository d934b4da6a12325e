/*
 * Checks the program's list of readable media. checkFormatSupported decides from a path alone,
 * supportedFormats holds the open dialog's label and pattern pairs, and getSupportedFormatsFilter
 * joins those pairs into one NUL-separated string. The round-trip test turns each engine container
 * entry's text into an output name and requires that name to pass the check. It then has ffmpeg
 * write further formats and requires both the check and engine::probeMedia to accept each file.
 * getLegaName is checked for which characters it drops.
 */
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include "core/conversion/OutputName.h"
#include "core/items/SupportedFormats.h"
#include "engine/FormatTable.h"
#include "engine/MediaInfo.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(supportedFormats, ExtensionRule)
{
    // Each pair is a path and whether it must count as supported. Upper-case extensions such as
    // .MOV and .3G2 pass, and "/v.d/noext" fails, so a dot in a folder name does not count as an
    // extension.
    const std::pair<const char *, bool> cases[] = {
        {"/v/clip.MOV", true},
        {"/v/x.MP4", true},
        {"/v/clip.mp", true},
        {"/v/a.b.avi", true},
        {"/v/rec.wav", true},
        {"/v/song.flac", true},
        {"/v/song.mp3", true},
        {"/v/film.mkv", true},
        {"/v/cap.ts", true},
        {"/v/voice.ogg", true},
        {"/v/noextension", false},
        {"/v/notes.txt", false},
        {"/v.d/noext", false},
        {"/v/image.png", false},
        // what users meet beyond the described list
        {"/v/phone.3gp", true},
        {"/v/phone.3G2", true},
        {"/v/film.ogm", true},
        {"/v/dvd.vob", true},
        {"/v/cam.dv", true},
        {"/v/pro.mxf", true},
        {"/v/prog.m2p", true},
        {"/v/web.f4v", true},
        {"/v/talk.opus", true},
    };
    // The path is streamed after a failed expectation, so the message shows which case broke.
    for (const auto &[path, ok] : cases)
        EXPECT_EQ(checkFormatSupported(path), ok) << path;
}

TEST(supportedFormats, FilterKeepsTheNineEntriesFirst)
{
    const auto &f = supportedFormats();
    // Entries 0, 7 and 8 are read below, so more than nine must exist.
    ASSERT_GT(f.size(), 9);
    EXPECT_EQ(f[0].first, "All supported audio files (*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;"
                          "*.mpeg;*.mpv;*.mp4;*.m4v;*.*.qt;*.mov;*.wmv;*.asf;)");
    EXPECT_EQ(f[7].second, "*.*.qt;*.mov");
    EXPECT_EQ(f[8].first, "Windows Media Video files (*.wmv;*.asf)");

    const QString text = getSupportedFormatsFilter();
    // Each entry is written as its label, a NUL, its pattern and a NUL, in list order.
    EXPECT_TRUE(text.startsWith(f[0].first + QChar(0) + f[0].second + QChar(0)));
    EXPECT_TRUE(text.endsWith(QString(QChar(0)) + QChar(0)));
    // Two NULs per entry plus one closing NUL: with 12 entries the string holds 25.
    EXPECT_EQ(text.count(QChar(0)), f.size() * 2 + 1);
}

// The dialog opens on the first entry: it shows every supported file, not just the nine
// described kinds.
TEST(supportedFormats, FirstEntryListsEveryPattern)
{
    const auto &f = supportedFormats();
    // SkipEmptyParts drops the empty piece after the trailing ';', so the list holds only
    // patterns.
    const QStringList all = f[0].second.split(';', Qt::SkipEmptyParts);
    EXPECT_TRUE(f[0].second.startsWith("*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;*.mpeg;*.mpv;*.mp4;"
                                       "*.m4v;*.*.qt;*.mov;*.wmv;*.asf;"));
    // Every pattern of every entry, the first entry included, must appear in the first entry's
    // list.
    for (const auto &entry : f) {
        for (const QString &pattern : entry.second.split(';', Qt::SkipEmptyParts))
            EXPECT_TRUE(all.contains(pattern)) << pattern.toStdString();
    }
    // removeDuplicates returns how many items it dropped, so 0 means no pattern is listed twice;
    // it runs on a copy because all is const.
    EXPECT_EQ(QStringList(all).removeDuplicates(), 0);
}

// The program reads back what it writes: an output of every "Convert to" entry, named as a run
// names it, can be added to a list, and the engine opens it.
TEST(supportedFormats, EveryOutputOfTheProgramCanBeAddedBack)
{
    const QString source = test::makeClip("back.mp4", 0.5);
    const QString dir = test::scratchDir();
    for (const engine::ContainerEntry &entry : engine::containerEntries()) {
        // The text is converted from an explicit pointer and size, so it does not rely on a
        // terminating zero.
        const QString text = QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size()));
        // The name is built as a run builds it: an extension of MP4 would give "out.mp4". Only the
        // name is checked, and no file is written.
        const QString name = "out." + convertExtensionOf(text).toLower();
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(checkFormatSupported(dir + "/" + name));
    }
    // Formats the engine reads that other programs write: each probes as media.
    const QStringList made = {"m.3gp", "m.3g2", "m.ogm", "m.vob", "m.dv", "m.mxf", "m.f4v"};
    for (const QString &name : made) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir + "/" + name;
        // -v error limits ffmpeg's output to errors, and -y overwrites a file already at the path.
        QStringList args = {"-v", "error", "-y", "-i", source};
        // DV holds only fixed picture and sound formats, so the clip is scaled to 720x576 at 25
        // fps with 48 kHz stereo sound.
        if (name.endsWith(".dv"))
            args << "-s"
                 << "720x576"
                 << "-r"
                 << "25"
                 << "-ar"
                 << "48000"
                 << "-ac"
                 << "2";
        // H.263 takes only a few frame sizes, 352x288 among them.
        if (name.endsWith(".3gp") || name.endsWith(".3g2"))
            args << "-c:v"
                 << "h263"
                 << "-s"
                 << "352x288"
                 << "-c:a"
                 << "aac";
        // The sound is resampled to 48 kHz for the MXF file.
        if (name.endsWith(".mxf"))
            args << "-ar"
                 << "48000";
        // The ogg muxer is named outright rather than left to ffmpeg's guess from the .ogm
        // extension.
        if (name.endsWith(".ogm"))
            args << "-f"
                 << "ogg";
        args << path;
        // ASSERT stops the test at the first file ffmpeg cannot make, since the checks after it
        // would read a file that is not there.
        ASSERT_EQ(test::runTool("ffmpeg", args), 0);
        EXPECT_TRUE(checkFormatSupported(path));
        engine::MediaInfo info;
        // A return of 0 from probeMedia is what the test takes as the engine opening the file.
        EXPECT_EQ(engine::probeMedia(path.toStdString(), info), 0);
    }
}

TEST(supportedFormats, LegalName)
{
    // Colon, question mark, angle brackets, both slashes, asterisk and bar are dropped, while the
    // double quote and the dot stay. An empty name gives an empty result.
    EXPECT_EQ(getLegaName("a:b?c<d>e\\f/g*h|i\"j.avi"), "abcdefghi\"j.avi");
    EXPECT_EQ(getLegaName(""), "");
}

} // namespace

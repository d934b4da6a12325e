#include "core/items/SupportedFormats.h"

#include <gtest/gtest.h>

using namespace qm;

namespace
{

TEST(SupportedFormats, ExtensionRule)
{
    const std::pair<const char *, bool> cases[] = {
        {"/v/clip.MOV", true},  {"/v/x.MP4", true},        {"/v/clip.mp", true},
        {"/v/a.b.avi", true},   {"/v/rec.wav", true},      {"/v/song.flac", true},
        {"/v/song.mp3", true},  {"/v/film.mkv", true},     {"/v/cap.ts", true},
        {"/v/voice.ogg", true}, {"/v/noextension", false}, {"/v/notes.txt", false},
        {"/v.d/noext", false},  {"/v/image.png", false},
    };
    for (const auto &[path, ok] : cases)
        EXPECT_EQ(CheckFormatSupported(path), ok) << path;
}

TEST(SupportedFormats, FilterKeepsTheNineEntriesFirst)
{
    const auto &f = SupportedFormats();
    ASSERT_GT(f.size(), 9);
    EXPECT_EQ(f[0].first, "All supported audio files (*.avi;*.avs;*.flv;*.hdmov;*.mpg;*.m2v;"
                          "*.mpeg;*.mpv;*.mp4;*.m4v;*.*.qt;*.mov;*.wmv;*.asf;)");
    EXPECT_EQ(f[7].second, "*.*.qt;*.mov");
    EXPECT_EQ(f[8].first, "Windows Media Video files (*.wmv;*.asf)");

    const QString text = GetSupportedFormatsFilter();
    EXPECT_TRUE(text.startsWith(f[0].first + QChar(0) + f[0].second + QChar(0)));
    EXPECT_TRUE(text.endsWith(QString(QChar(0)) + QChar(0)));
    EXPECT_EQ(text.count(QChar(0)), f.size() * 2 + 1);
}

TEST(SupportedFormats, LegalName)
{
    EXPECT_EQ(getLegaName("a:b?c<d>e\\f/g*h|i\"j.avi"), "abcdefghi\"j.avi");
    EXPECT_EQ(getLegaName(""), "");
}

} // namespace

/*
 * Checks how readScript turns Video Effects script text into a Script, and how it refuses bad text
 * with an EngineFailure message. The message names the 1-based line and the problem. The script()
 * helper builds small scripts with known line numbers, so each refusal case can name the line it
 * expects. failureOf turns a thrown failure into its message, so the parameterised refusal suite
 * can search it for text. The last tests cover megabyte-long lines, a cancel token set before the
 * call, and isScriptPath.
 */
#include "engine/ScriptReader.h"
#include "engine/EngineFailure.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace qm::engine;

namespace {

// The script the Video Effects window writes, CR LF line ends and no line end after return.
const std::string kWritten = "#The files:\r\n"
                             "File1 = Directshowsource(\"/media/a.mp4\")\r\n"
                             "File2 = Directshowsource(\"/media/b.mkv\")\r\n"
                             "videoclip = File1 ++ File2\r\n"
                             "\r\n"
                             "#The effects:\r\n"
                             "videoclip = TurnLeft (videoclip)\r\n"
                             "videoclip = Subtitle (videoclip, \"Hello\", x=10, y=20, size=24)\r\n"
                             "audio = WavSource (\"/music/song.wav\")\r\n"
                             "\r\n"
                             "#Return the results:\r\n"
                             "return AudioDub(videoclip, audio)";

std::string script(const std::string &effects, const std::string &ret = "return videoclip")
{
    return "File1 = Directshowsource(\"/m/a.mp4\")\r\nvideoclip = File1\r\n" + effects + "\r\n" +
           ret + "\r\n";
}

// Returns the failure's message, or a marker with no "Line" in it when the text was accepted, so
// the callers' searches fail and print it.
std::string failureOf(const std::string &text)
{
    try {
        readScript(text);
    } catch (const EngineFailure &f) {
        return f.message;
    }
    return "(read without error)";
}

TEST(ScriptReader, ReadsTheWrittenScript)
{
    const Script s = readScript(kWritten);
    ASSERT_EQ(s.clips.size(), 2u);
    EXPECT_EQ(s.clips[0], "/media/a.mp4");
    EXPECT_EQ(s.clips[1], "/media/b.mkv");
    EXPECT_EQ(s.clipLines[1], 3);
    ASSERT_EQ(s.effects.size(), 2u);
    EXPECT_EQ(s.effects[0].function, "TurnLeft");
    EXPECT_EQ(s.effects[0].line, 7);
    const ScriptEffect &sub = s.effects[1];
    EXPECT_EQ(sub.function, "Subtitle");
    // The leading videoclip is not counted among the positional values, so "Hello" is the only
    // one; x, y and size are named settings reached through find.
    ASSERT_EQ(sub.positional.size(), 1u);
    EXPECT_EQ(sub.positional[0].text, "Hello");
    ASSERT_NE(sub.find("size"), nullptr);
    EXPECT_EQ(sub.find("size")->number, 24);
    EXPECT_EQ(sub.find("y")->number, 20);
    EXPECT_EQ(s.audioPath, "/music/song.wav");
    EXPECT_EQ(s.returns, ScriptReturn::AudioDub);
    EXPECT_EQ(s.returnLine, 12);
}

TEST(ScriptReader, ReadsValuesInEveryWrittenForm)
{
    // Triple quotes hold a double quote; numbers as users type them; names in any case; LF
    // or CR LF line ends.
    const Script s = readScript(
        "file1 = DIRECTSHOWSOURCE(\"\"\"/m/say \"hi\".mp4\"\"\")\nVideoClip = FILE1\n"
        "videoclip = subtitle (videoclip, \"\"\"a \"quoted\" word\"\"\", size=24.0, x=-1)\r\n"
        "videoclip = Blur (videoclip, -0.5)\n"
        "videoclip = FadeIn (videoclip, 10, color=16711680, fps=24.0)\n"
        "videoclip = AddBorders (videoclip, 8, 0, 8, 0)\n"
        "audio = WavSource (\"/m/x.wav\")\nreturn audiodubex(videoclip, audio)");
    ASSERT_EQ(s.clips.size(), 1u);
    EXPECT_EQ(s.clips[0], "/m/say \"hi\".mp4");
    // Six lines in, four effects out: the two clip lines, the audio line and the return line are
    // not effects.
    ASSERT_EQ(s.effects.size(), 4u);
    EXPECT_EQ(s.effects[0].function, "Subtitle");
    EXPECT_EQ(s.effects[0].positional[0].text, "a \"quoted\" word");
    EXPECT_EQ(s.effects[0].find("size")->number, 24.0);
    EXPECT_EQ(s.effects[0].find("x")->number, -1);
    EXPECT_EQ(s.effects[1].positional[0].number, -0.5);
    EXPECT_EQ(s.effects[2].find("color")->number, 16711680);
    // Index 2 of the values 8, 0, 8, 0 is the second 8.
    EXPECT_EQ(s.effects[3].positional[2].number, 8);
    EXPECT_EQ(s.returns, ScriptReturn::AudioDubEx);
}

TEST(ScriptReader, SoundLineWithoutDubIsNotUsed)
{
    // A WavSource line is read, but with a plain "return videoclip" the result stays Video and no
    // audio path is kept.
    const Script s = readScript(script("audio = WavSource (\"/m/x.wav\")"));
    EXPECT_EQ(s.returns, ScriptReturn::Video);
    EXPECT_TRUE(s.audioPath.empty());
}

struct BadCase {
    const char *what;
    std::string text;
    const char *line;     // "Line N:"
    const char *fragment; // what the message must name
};

// gtest prints a parameter through this, so failure output shows only the label and not the
// megabyte-long text of the last case.
void PrintTo(const BadCase &c, std::ostream *os) { *os << c.what; }

class ScriptReaderRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ScriptReaderRefuses, NamingTheLineAndWhat)
{
    // Both searches print the whole message on failure, so a wrong line number or wording shows at
    // once.
    const BadCase &c = GetParam();
    const std::string message = failureOf(c.text);
    EXPECT_NE(message.find(c.line), std::string::npos) << message;
    EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, ScriptReaderRefuses,
    ::testing::Values(
        BadCase{"unknown function", script("videoclip = Levels (videoclip, 0, 1)"),
                "Line 3:", "\"Levels\" is not understood"},
        BadCase{"unbalanced quote", script("videoclip = Subtitle (videoclip, \"Hello)"),
                "Line 3:", "not closed"},
        BadCase{"quote closed on the next line",
                script("videoclip = Subtitle (videoclip, \"a\", font=\"Hel\r\nlo\")"),
                "Line 3:", "not closed"},
        BadCase{"setting given twice",
                script("videoclip = Subtitle (videoclip, \"a\", x=1, size=9, X=2)"),
                "Line 3:", "x is given twice"},
        BadCase{"unclosed triple quote", script("videoclip = Subtitle (videoclip, \"\"\"Hi)"),
                "Line 3:", "not closed"},
        BadCase{"missing bracket", script("videoclip = TurnLeft (videoclip"), "Line 3:", "\")\""},
        BadCase{"too few values", script("videoclip = Crop (videoclip, 1, 2)"),
                "Line 3:", "Crop takes videoclip and 4 values"},
        BadCase{"text for a number", script("videoclip = Blur (videoclip, \"1\")"),
                "Line 3:", "expects a number"},
        BadCase{"unknown setting", script("videoclip = Subtitle (videoclip, \"a\", align=5)"),
                "Line 3:", "no setting \"align\""},
        BadCase{"value out of range", script("videoclip = Blur (videoclip, 2)"),
                "Line 3:", "between -1 and 1.58"},
        BadCase{"colour out of range",
                script("videoclip = AddBorders (videoclip, 1, 1, 1, 1, color=-5)"),
                "Line 3:", "colour"},
        BadCase{"character outside the language", script("videoclip = TurnLeft (videoclip); x"),
                "Line 3:", "\";\""},
        BadCase{"clip that was never opened",
                "File1 = Directshowsource(\"/a\")\nvideoclip = File1 ++ File9\nreturn videoclip",
                "Line 2:", "File9"},
        BadCase{"effect before the join",
                "File1 = Directshowsource(\"/a\")\nvideoclip = Reverse (videoclip)\nreturn "
                "videoclip",
                "Line 2:", "before the clips are joined"},
        BadCase{"empty join", "File1 = Directshowsource(\"/a\")\nvideoclip = \nreturn videoclip",
                "Line 2:", "nothing follows"},
        BadCase{"other clip source",
                "File1 = AviSource(\"/a\")\nvideoclip = File1\nreturn videoclip",
                "Line 1:", "AviSource"},
        BadCase{"no return line", "File1 = Directshowsource(\"/a\")\nvideoclip = File1\n",
                "Line 3:", "no return line"},
        BadCase{"line after return",
                script("", "return videoclip\r\nvideoclip = Reverse (videoclip)"),
                "Line 5:", "nothing may follow"},
        BadCase{"dub without sound line", script("", "return AudioDub(videoclip, audio)"),
                "Line 4:", "no audio = WavSource"},
        BadCase{"1 MB name on a line",
                script("videoclip = " + std::string(1 << 20, 'x') + " (videoclip)"),
                "Line 3:", "is not understood"}));

TEST(ScriptReader, OneMegabyteLinesAreRead)
{
    const std::string big(1 << 20, 'a');
    const Script s =
        readScript(script("# " + big + "\r\nvideoclip = Subtitle (videoclip, \"" + big + "\")"));
    ASSERT_EQ(s.effects.size(), 1u);
    EXPECT_EQ(s.effects[0].positional[0].text.size(), big.size());
    EXPECT_EQ(s.effects[0].line, 4);
}

TEST(ScriptReader, StopsWhenCancelled)
{
    // The token is cancelled before reading starts, and the 1 MB comment line gives the reader
    // work in which to notice it.
    CancelToken cancel;
    cancel.cancel();
    const std::string text = script("# " + std::string(1 << 20, 'a'));
    EXPECT_THROW(readScript(text, &cancel), EngineFailure);
}

TEST(ScriptReader, KnowsScriptPaths)
{
    // Only the final extension counts, in any letter case; a bare "avs" with no dot is not a
    // script path.
    EXPECT_TRUE(isScriptPath("/a/b.avs"));
    EXPECT_TRUE(isScriptPath("/a/B.AvS"));
    EXPECT_FALSE(isScriptPath("/a/b.avs.mp4"));
    EXPECT_FALSE(isScriptPath("avs"));
}

} // namespace

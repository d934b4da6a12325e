/*
 * Checks how .avs script text is written from clip and effect lists and read back, both from
 * hand-written lines and from files the creator wrote itself, and also through the engine's script
 * reader. createAvs, parseAvsScript and readAvsFile are called directly, while VideoEffectsCreator
 * round-trips its own script through writeScript and getAvsFile. Expected texts are built with
 * crlf, so every script is compared line for line. ScriptedPrompt collects any prompt texts, which
 * lets a test assert that a read was silent or gave exactly one message.
 */
#include "MediaFixtures.h"
#include "ScriptedPrompt.h"
#include "TestEnvironment.h"

#include "core/common/TextFile.h"
#include "core/effects/AvsScript.h"
#include "core/effects/EffectLine.h"
#include "core/effects/VideoEffectsCreator.h"
#include "core/items/ItemsModel.h"
#include "engine/EngineFailure.h"
#include "engine/ScriptReader.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Puts CRLF only between lines, so the expected text ends without a line break, like createAvs
// output, whose last line is the return.
QString crlf(const QStringList &lines) { return lines.join("\r\n"); }

// Writes raw bytes rather than going through the text-file helper, so the test fixes exactly what
// is on disk. EXPECT_TRUE is used because gtest ASSERT macros only work in functions returning
// void. The path is returned so the call can sit inline.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

// Rows as the adding routine writes them, without probing.
void addRowsPlainly(const QStringList &paths, ItemsModel *target)
{
    // Each row gets the text after the last '/' in ColFile ("/video/a.avi" gives "a.avi") and the
    // full path in COL_SOURCE. Nothing else is set, so columns such as ColTime stay empty.
    for (const QString &path : paths) {
        ItemRow row;
        row[ColFile] = path.section('/', -1);
        row[COL_SOURCE] = path;
        target->appendRow(row);
    }
}

} // namespace

// The two clips become File1 and File2, chained with ++. The WavSource line is assigned to audio
// instead of videoclip, and with the flag false the return uses AudioDub.
TEST(AvsScriptTest, TheExampleScriptIsWrittenLineForLine)
{
    const QString text =
        createAvs({"/video/a.avi", "/video/b.avi"},
                  {"TurnLeft (videoclip)", "Subtitle (videoclip, \"Hello\", x=10, y=20, size=24)",
                   "WavSource (\"/music/song.wav\")"},
                  false);
    EXPECT_EQ(text,
              crlf({"#The files:", "File1 = Directshowsource(\"/video/a.avi\")",
                    "File2 = Directshowsource(\"/video/b.avi\")", "videoclip = File1 ++ File2", "",
                    "#The effects:", "videoclip = TurnLeft (videoclip)",
                    "videoclip = Subtitle (videoclip, \"Hello\", x=10, y=20, size=24)",
                    "audio = WavSource (\"/music/song.wav\")", "",
                    "#Return the results:", "return AudioDub(videoclip, audio)"}));
}

TEST(AvsScriptTest, ListsAndTheAudioFlagShapeTheScript)
{
    // One table row: clip paths, effect lines, the AudioDubEx flag, and the script lines expected
    // back.
    struct Case {
        const char *name;
        QStringList clips, effects;
        bool audioDubEx;
        QStringList lines;
    };
    // Empty lists still give every section, with "videoclip = " left bare. The flag only changes
    // the return when a sound line exists, and two sound lines still give a single AudioDubEx
    // return.
    const QList<Case> cases = {
        {"empty lists",
         {},
         {},
         false,
         {"#The files:", "videoclip = ", "", "#The effects:", "",
          "#Return the results:", "return videoclip"}},
        {"one clip, AudioDubEx ignored without a sound line",
         {"/a.mp4"},
         {"Reverse (videoclip)"},
         true,
         {"#The files:", "File1 = Directshowsource(\"/a.mp4\")", "videoclip = File1", "",
          "#The effects:", "videoclip = Reverse (videoclip)", "",
          "#Return the results:", "return videoclip"}},
        {"two sound lines in their places, one AudioDubEx return",
         {"/a.mp4"},
         {"WavSource (\"/1.wav\")", "Blur (videoclip, 1)", "WavSource (\"/2.wav\")"},
         true,
         {"#The files:", "File1 = Directshowsource(\"/a.mp4\")", "videoclip = File1", "",
          "#The effects:", "audio = WavSource (\"/1.wav\")", "videoclip = Blur (videoclip, 1)",
          "audio = WavSource (\"/2.wav\")", "",
          "#Return the results:", "return AudioDubEx(videoclip, audio)"}},
        {"a path holding a quote",
         {"/clips/say \"hi\".mp4"},
         {},
         false,
         {"#The files:", "File1 = Directshowsource(\"\"\"/clips/say \"hi\".mp4\"\"\")",
          "videoclip = File1", "", "#The effects:", "",
          "#Return the results:", "return videoclip"}},
    };
    // The case name is streamed into the failure message so a mismatch names its row.
    for (const Case &c : cases)
        EXPECT_EQ(createAvs(c.clips, c.effects, c.audioDubEx), crlf(c.lines)) << c.name;
}

TEST(AvsScriptTest, HandWrittenScriptsAreReadAsFarAsTheirLinesMatch)
{
    // Only lines whose spelling, casing and spacing match what createAvs writes are taken. The
    // path holding a comma still comes through whole, and the blanks around FlipVertical are
    // dropped.
    const QStringList lines = {
        "# made by hand",
        "File1 = DirectShowSource(\"/other/case.avi\")", // other casing: no clip
        "File2 = Directshowsource(\"/clips/b, c.avi\")",
        "VideoClip = TurnLeft (VideoClip)", // other casing: no effect
        "videoclip = File1 ++ File2",
        "videoclip =   FlipVertical (videoclip)  ",
        "videoclip=Blur (videoclip, 1)", // no blank before "=": no effect
        "audio = WavSource (\"/a.wav\")",
        "return AudioDub(videoclip, audio)",
    };
    const AvsScriptLists lists = parseAvsScript(lines);
    EXPECT_EQ(lists.clips, QStringList({"/clips/b, c.avi"}));
    // Header, File1 ++ File2, audio and return lines add nothing to either list.
    EXPECT_EQ(lists.effects, QStringList({"FlipVertical (videoclip)"}));
}

TEST(AvsScriptTest, TheCreatorsOwnScriptReadsBackWhole)
{
    // Collects prompt texts so the end of the test can check that the whole round trip stayed
    // silent.
    test::ScriptedPrompt prompt;
    const QString a = test::makeClip("a.mp4", 1.0);
    // A blank and a double quote in the file name force the triple-quoted form for this clip's
    // path.
    const QString b = test::makeClip("b q\".mp4", 1.0);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    const QString script = test::scratchDir() + "/made.avs";

    VideoEffectsCreator made;
    made.setClipAdder(addRowsPlainly);
    addRowsPlainly({a, b}, made.clips());
    // Icons come from iconEffectIdByName, so each line and icon pair matches what reading back is
    // expected to give.
    for (const QString &line : {"TurnRight (videoclip)", "WavSource (\"/s.wav\")",
                                "Subtitle (videoclip, \"\"\"a \"b\", c\"\"\", font=\"Sans\")",
                                "FadeOut (videoclip, 50, color=0, fps=25)"})
        made.effects()->append({iconEffectIdByName(line), line});
    made.setAudioDubEx(true);
    ASSERT_TRUE(made.writeScript(script));
    // The file on disk must equal createAvs exactly as text, so writeScript adds nothing around
    // the script.
    EXPECT_EQ(readTextFile(script), made.createAvs());

    // Read back through the real adding routine: the clips are probed rows again.
    VideoEffectsCreator read;
    // This effect is not in the expected list below, so getAvsFile replaces the effects rather
    // than adding to them.
    read.effects()->append({IconReverse, "Reverse (videoclip)"});
    ASSERT_TRUE(read.getAvsFile(script));
    EXPECT_EQ(read.clipPaths(), QStringList({a, b}));
    // read has no clip adder set, so a filled ColTime shows the clips went through the creator's
    // own adding routine.
    EXPECT_FALSE(read.clips()->text(0, ColTime).isEmpty());
    // The sound line is not read back; the video effects keep their order and icons.
    const QList<EffectLine> expected = {
        {IconRotates, "TurnRight (videoclip)"},
        {IconSubTitle, "Subtitle (videoclip, \"\"\"a \"b\", c\"\"\", font=\"Sans\")"},
        {IconFade, "FadeOut (videoclip, 50, color=0, fps=25)"}};
    EXPECT_EQ(read.effects()->lines(), expected);
    // The script was written with AudioDubEx on, yet the flag reads back false.
    EXPECT_FALSE(read.audioDubEx());
    EXPECT_TRUE(prompt.texts.isEmpty()) << prompt.texts.join('|').toStdString();
}

TEST(AvsScriptTest, AnEmptyVideoListReadsBackAsOneEmptyEffect)
{
    const QString script = test::scratchDir() + "/empty.avs";
    // With empty lists the script holds "videoclip = " with nothing after it. Reading that back
    // yields one effect with empty text, not an empty list.
    ASSERT_TRUE(writeTextFile(createAvs({}, {}, false), script));
    AvsScriptLists lists;
    ASSERT_TRUE(readAvsFile(script, &lists));
    EXPECT_TRUE(lists.clips.isEmpty());
    EXPECT_EQ(lists.effects, QStringList({""}));
}

TEST(AvsScriptTest, AScriptThatCannotBeReadLeavesTheListsAndSaysSo)
{
    test::ScriptedPrompt prompt;
    VideoEffectsCreator creator;
    creator.setClipAdder(addRowsPlainly);
    // A known clip and effect let the loop check that a failed read leaves both untouched.
    addRowsPlainly({"/kept.mp4"}, creator.clips());
    creator.effects()->append({IconReverse, "Reverse (videoclip)"});

    const QString folder = test::scratchDir();
    // Both a file that does not exist and the folder itself must fail to read.
    for (const QString &path : {folder + "/missing.avs", folder}) {
        SCOPED_TRACE(path.toStdString());
        // Cleared each round so the size check counts only this path's message.
        prompt.texts.clear();
        EXPECT_FALSE(creator.getAvsFile(path));
        EXPECT_EQ(creator.clipPaths(), QStringList({"/kept.mp4"}));
        EXPECT_EQ(creator.effects()->texts(), QStringList({"Reverse (videoclip)"}));
        ASSERT_EQ(prompt.texts.size(), 1);
        // Only the start of the message is fixed; the reason inside the bracket is left free.
        EXPECT_TRUE(prompt.texts[0].startsWith("The script " + path + " cannot be read ("));
    }
}

TEST(AvsScriptTest, ALongLineIsReadAsOneLine)
{
    // A megabyte of 'x' in one subtitle; the reader must return it as a single line.
    const QByteArray text(1 << 20, 'x');
    const QString script = writeFile(test::scratchDir() + "/long.avs",
                                     "videoclip = Subtitle (videoclip, \"" + text + "\")\r\n");
    AvsScriptLists lists;
    ASSERT_TRUE(readAvsFile(script, &lists));
    ASSERT_EQ(lists.effects.size(), 1);
    // The effect keeps everything after "videoclip = " and loses the CRLF. "Subtitle (videoclip,
    // \"" is 22 characters and the closing quote and bracket add 2, hence 24.
    EXPECT_EQ(lists.effects[0].size(), text.size() + 24);
}

namespace {

// What the window writes, the engine must read back to the same values: quotes at either end,
// inside, doubled, commas and brackets.
TEST(AvsScriptAndEngine, ReadTheValuesTheCreatorWrites)
{
    const QString values[] = {
        QStringLiteral("plain"),
        QStringLiteral("say \"hi\", ok"),
        QStringLiteral("ends in \""),
        QStringLiteral("\"starts"),
        QStringLiteral("\""),
        QStringLiteral("\"\"two\"\""),
        QStringLiteral("(a), [b]; c:d"),
        QStringLiteral("%{pts}"),
    };
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        // Starting from the defaults, the same value fills both the positional subtitle text and
        // the named font argument, so both quoting paths are checked.
        EffectFields fields = defaultEffectFields();
        fields[QStringLiteral("txtSubTitleText")] = value;
        fields[QStringLiteral("txtSubTitleFont")] = value;
        const QString line = buildEffectLine(QStringLiteral("SubTitle"), fields);
        // Putting the value into the clip path also checks how Directshowsource paths are quoted.
        const QString path = QStringLiteral("/media/") + value + QStringLiteral(".mp4");
        const QString text = createAvs({path}, {line}, false);
        engine::Script s;
        // A parse failure is reported with the engine message and the whole script. The loop then
        // goes on, so one bad value does not hide the others.
        try {
            s = engine::readScript(text.toStdString());
        } catch (const engine::EngineFailure &f) {
            ADD_FAILURE() << f.message << "\n" << text.toStdString();
            continue;
        }
        ASSERT_EQ(s.clips.size(), 1u);
        EXPECT_EQ(QString::fromStdString(s.clips[0]), path);
        ASSERT_EQ(s.effects.size(), 1u);
        // The first positional argument and the named font argument must both come back as the
        // exact value.
        EXPECT_EQ(QString::fromStdString(s.effects[0].positional[0].text), value);
        ASSERT_NE(s.effects[0].find("font"), nullptr);
        EXPECT_EQ(QString::fromStdString(s.effects[0].find("font")->text), value);
    }
}

} // namespace

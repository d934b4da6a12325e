/*
 * Checks the layer between effect forms and script lines: buildEffectLine turns a page's fields
 * into one line, readEffectLine maps a line back to a page key and fields, and iconEffectIdByName
 * picks an icon. The formCases table drives a full round trip, and withChanges lays each case's
 * changes over defaultEffectFields, so tables list only what differs. The quoting and
 * argument-splitting helpers, the EffectEditor page and OK flow, and the dialog colour conversion
 * are tested on their own.
 */
#include "core/effects/EffectLine.h"
#include "core/effects/EffectEditor.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// One form case: the page key, the changed fields, and the exact line the form must produce.
struct FormCase {
    const char *page;
    EffectFields changed; // fields that differ from the defaults
    const char *line;
};

// Every effect form: the page's fields make the line, and the line read back gives the same
// page and fields.
const QList<FormCase> &formCases()
{
    // Built once on first use and then shared. In Subtitle, AddBorders and Letterbox rows,
    // optional named arguments appear only when their fields are set, while every Fade row writes
    // color and fps.
    static const QList<FormCase> cases = {
        {"Rotates", {}, "TurnLeft (videoclip)"},
        {"Rotates", {{"ptnTurnLeft", "0"}, {"ptnTurnRight", "1"}}, "TurnRight (videoclip)"},
        {"Rotates", {{"ptnTurnLeft", "0"}, {"ptnTurn180", "1"}}, "Turn180 (videoclip)"},
        {"SubTitle", {}, "Subtitle (videoclip, \"Text\")"},
        {"SubTitle",
         {{"txtSubTitleText", "Hello"},
          {"txtSubTitleX", "10"},
          {"txtSubTitleY", "20"},
          {"txtSubTitleFont", "Arial"}},
         "Subtitle (videoclip, \"Hello\", x=10, y=20, font=\"Arial\")"},
        {"SubTitle",
         {{"txtSubTitleText", "Hello"},
          {"txtSubTitleX", "10"},
          {"txtSubTitleY", "20"},
          {"txtSubTitleSize", "24"}},
         "Subtitle (videoclip, \"Hello\", x=10, y=20, size=24)"},
        {"SubTitle",
         {{"txtSubTitleText", "All"},
          {"txtSubTitleX", "-1"},
          {"txtSubTitleY", "2"},
          {"txtSubTitleFont", "DejaVu Sans"},
          {"txtSubTitleSize", "30"},
          {"txtSubTitleColor", "16711680"},
          {"txtSubTitleFirstFrame", "5"},
          {"txtSubTitleLastFrame", "99"}},
         "Subtitle (videoclip, \"All\", x=-1, y=2, font=\"DejaVu Sans\", size=30, "
         "text_color=16711680, first_frame=5, last_frame=99)"},
        // Values holding a comma are read back whole.
        {"SubTitle",
         {{"txtSubTitleText", "Hello, world"}, {"txtSubTitleFont", "Serif, Bold"}},
         "Subtitle (videoclip, \"Hello, world\", font=\"Serif, Bold\")"},
        // A double quote switches to the triple-quoted form; marker-like text stays text.
        {"SubTitle",
         {{"txtSubTitleText", "Say \"x=1, y=2\" now"}, {"txtSubTitleFont", "Max=\"Mono\""}},
         "Subtitle (videoclip, \"\"\"Say \"x=1, y=2\" now\"\"\", font=\"\"\"Max=\"Mono\"\"\"\")"},
        {"Reverse", {}, "Reverse (videoclip)"},
        {"Flip", {}, "FlipHorizontal (videoclip)"},
        {"Flip",
         {{"ptnFlipHorizontal", "0"}, {"ptnFlipVertical", "1"}},
         "FlipVertical (videoclip)"},
        {"Borders",
         {{"txtBroderLeft", "8"}, {"txtBroderRight", "8"}},
         "AddBorders (videoclip, 8, 0, 8, 0)"},
        {"Borders",
         {{"txtBroderTop", "4"}, {"txtBroderBottom", "6"}, {"txtBroderColor", "255"}},
         "AddBorders (videoclip, 0, 4, 0, 6, color=255)"},
        {"Crop",
         {{"txtCropLeft", "2"},
          {"txtCropTop", "4"},
          {"txtCropWidth", "-2"},
          {"txtCropHeight", "-4"}},
         "Crop (videoclip, 2, 4, -2, -4)"},
        {"Crop", {}, "Crop (videoclip, 0, 0, 0, 0)"},
        {"Letterbox",
         {{"txtLetterboxTop", "40"}, {"txtLetterboxBottom", "40"}, {"txtLetterboxColor", "0"}},
         "Letterbox (videoclip, 40, 40, color=0)"},
        {"Letterbox", {}, "Letterbox (videoclip, 0, 0)"},
        {"Letterbox",
         {{"txtLetterboxTop", "1"},
          {"txtLetterboxBottom", "2"},
          {"txtLetterboxX1", "3"},
          {"txtLetterboxX2", "4"},
          {"txtLetterboxColor", "65280"}},
         "Letterbox (videoclip, 1, 2, x1=3, x2=4, color=65280)"},
        {"Letterbox", {{"txtLetterboxX2", "7"}}, "Letterbox (videoclip, 0, 0, x2=7)"},
        {"Blur", {}, "Blur (videoclip, 0)"},
        {"Blur", {{"txtBlurAmount", "1.58"}}, "Blur (videoclip, 1.58)"},
        {"Sharpen", {{"txtSharpenAmount", "-1"}}, "Sharpen (videoclip, -1)"},
        {"Fade", {}, "FadeIn (videoclip, 100, color=0, fps=24.0)"},
        {"Fade",
         {{"ptnFadeIn", "0"}, {"ptnFadeOut", "1"}, {"txtFadeFrames", "50"}, {"txtFadeFps", "25"}},
         "FadeOut (videoclip, 50, color=0, fps=25)"},
        {"Fade",
         {{"txtFadeColor", "16777215"}},
         "FadeIn (videoclip, 100, color=16777215, fps=24.0)"},
        {"AudioDub",
         {{"txtAudioDubWavFile", "/music/song.wav"}},
         "WavSource (\"/music/song.wav\")"},
        {"AudioDub",
         {{"txtAudioDubWavFile", "/music/a, \"b\".wav"}},
         "WavSource (\"\"\"/music/a, \"b\".wav\"\"\")"},
        {"AudioDub", {}, "WavSource (\"\")"},
    };
    return cases;
}

EffectFields withChanges(const EffectFields &changed)
{
    // Overwrites only the listed keys on top of the defaults. A key that is not already present is
    // flagged, so a misspelled field name in a table fails here instead of quietly adding an extra
    // field.
    EffectFields fields = defaultEffectFields();
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        EXPECT_TRUE(fields.contains(it.key())) << it.key().toStdString();
        fields[it.key()] = it.value();
    }
    return fields;
}

} // namespace

TEST(EffectLineTest, EveryFormIsWrittenAndReadBackToTheSameFields)
{
    for (const FormCase &c : formCases()) {
        SCOPED_TRACE(c.line);
        const EffectFields fields = withChanges(c.changed);
        QString error;
        // The error out-parameter must stay empty for every valid form.
        EXPECT_EQ(buildEffectLine(QLatin1String(c.page), fields, &error), QLatin1String(c.line));
        EXPECT_TRUE(error.isEmpty());

        // The false flag stands for chkAudioDubEx "0", as the AudioDubEx test below shows.
        const EffectReadBack read = readEffectLine(QLatin1String(c.line), false);
        EXPECT_EQ(read.pageKey, QLatin1String(c.page));
        EXPECT_EQ(read.fields, fields);
        // OK on an unchanged line writes it again.
        EXPECT_EQ(buildEffectLine(read.pageKey, read.fields), QLatin1String(c.line));
    }
}

TEST(EffectLineTest, AnEmptySubtitleMakesNoLineAndSaysWhy)
{
    QString error;
    // Blanking the text, the only field changed, gives an empty line and fills the error text
    // instead.
    EXPECT_EQ(buildEffectLine("SubTitle", withChanges({{"txtSubTitleText", ""}}), &error), "");
    EXPECT_EQ(error, "SubTitle text must be specified.");
}

TEST(EffectLineTest, ReadingBackFollowsThePiecesOfHandWrittenLines)
{
    struct Case {
        const char *line;
        const char *page;
        EffectFields expected; // changes from the defaults
    };
    // In the Subtitle row the pieces are " y=5" and "x=12". Reading from the same offset in each
    // gives "5" from the first but "2" from the second, because "x=12" lacks the leading blank.
    // Lines with an unknown or wrongly cased name give an empty page key and all defaults.
    const QList<Case> cases = {
        // Letterbox without x1, x2 and colour keeps them empty.
        {"Letterbox (videoclip, 40, 30)",
         "Letterbox",
         {{"txtLetterboxTop", "40"}, {"txtLetterboxBottom", "30"}}},
        // The text piece is trimmed; named values start at their piece's k-th character.
        {"Subtitle (videoclip,  \"Hi\" , y=5,x=12)",
         "SubTitle",
         {{"txtSubTitleText", "Hi"}, {"txtSubTitleY", "5"}, {"txtSubTitleX", "2"}}},
        {"Sharpen(videoclip, 0.5)", "Sharpen", {{"txtSharpenAmount", "0.5"}}},
        // Fields the line does not reach keep their defaults.
        {"Crop (videoclip, 7)", "Crop", {{"txtCropLeft", "7"}}},
        {"FadeOut (videoclip, 12)",
         "Fade",
         {{"ptnFadeIn", "0"}, {"ptnFadeOut", "1"}, {"txtFadeFrames", "12"}}},
        // Names are compared with their case.
        {"turnleft (videoclip)", "", {}},
        {"Levels (videoclip, 0, 1, 255, 0, 255)", "", {}},
        {"no bracket at all", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const EffectReadBack read = readEffectLine(QLatin1String(c.line), false);
        EXPECT_EQ(read.pageKey, QLatin1String(c.page));
        // Expected fields are also given as changes, so fields the line does not set are compared
        // against the defaults.
        EXPECT_EQ(read.fields, withChanges(c.expected));
    }
}

TEST(EffectLineTest, TheAudioDubExBoxShowsTheWindowsFlag)
{
    // The window's flag, not the line, sets the AudioDubEx box; the wav path is read the same
    // either way.
    for (bool flag : {false, true}) {
        const EffectReadBack read = readEffectLine("WavSource (\"/a.wav\")", flag);
        EXPECT_EQ(read.fields.value("chkAudioDubEx"), flag ? "1" : "0");
        EXPECT_EQ(read.fields.value("txtAudioDubWavFile"), "/a.wav");
    }
}

TEST(EffectLineTest, IconByNameLetsTheLastMatchWin)
{
    struct Case {
        const char *line;
        int icon;
    };
    // Each page has one icon, so Turn180 shares 21 with TurnLeft. The word matched decides, not
    // where it sits: "Fade to Blur" gives 30 although Blur comes later, and "Turn" inside a
    // Subtitle line still gives 22.
    const Case cases[] = {
        {"TurnLeft (videoclip)", 21},
        {"Turn180 (videoclip)", 21},
        {"Subtitle (videoclip, \"Hi\")", 22},
        {"Reverse (videoclip)", 23},
        {"FlipVertical (videoclip)", 24},
        {"AddBorders (videoclip, 1, 2, 3, 4)", 25},
        {"Crop (videoclip, 0, 0, 0, 0)", 26},
        {"Letterbox (videoclip, 1, 2)", 27},
        {"Blur (videoclip, 1)", 28},
        {"Sharpen (videoclip, 1)", 29},
        {"FadeIn (videoclip, 1, color=0, fps=25)", 30},
        {"WavSource (\"a.wav\")", 17},
        // A later word in the subtitle's own text wins.
        {"Subtitle (videoclip, \"Fade to Blur\")", 30},
        {"Subtitle (videoclip, \"Turn\")", 22},
        {"TurnLeft (videoclip) Crop", 26},
        // Case matters; nothing found gives 0.
        {"subtitle (videoclip, \"x\")", 0},
        {"Levels (videoclip)", 0},
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(iconEffectIdByName(QLatin1String(c.line)), c.icon) << c.line;
}

TEST(EffectLineTest, ScriptStringsUseTripleQuotesOnlyForQuotes)
{
    struct Case {
        const char *value;
        const char *written;
    };
    // Only a value holding a double quote gets triple quotes, and inner quotes are left as they
    // are. A lone quote becomes three quotes, the quote, then three quotes, seven in all; an empty
    // value gives just two quotes.
    const Case cases[] = {
        {"plain", "\"plain\""},   {"", "\"\""},
        {"a,b", "\"a,b\""},       {"say \"hi\"", "\"\"\"say \"hi\"\"\"\""},
        {"\"", "\"\"\"\"\"\"\""}, {"\"\"\"", "\"\"\"\"\"\"\"\"\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(scriptString(QLatin1String(c.value)), QLatin1String(c.written));
        EXPECT_EQ(unquoteScriptString(QLatin1String(c.written)), QLatin1String(c.value));
        // The quoted value is one argument, whatever it holds.
        const QStringList pieces = splitScriptArguments(QStringLiteral("videoclip, ") +
                                                        QLatin1String(c.written) + ", x=1");
        ASSERT_EQ(pieces.size(), 3);
        // Pieces keep their leading blanks, hence the trim before comparing.
        EXPECT_EQ(pieces.at(1).trimmed(), QLatin1String(c.written));
    }
    // An unclosed quote runs to the end.
    EXPECT_EQ(splitScriptArguments("videoclip, \"a, b"), QStringList({"videoclip", " \"a, b"}));
}

TEST(EffectEditorTest, PagesAndOkFollowTheEditorsRules)
{
    EffectEditor editor;
    // A fresh editor shows the General title and no page, so OK returns Nothing.
    EXPECT_EQ(editor.titleText(), "General");
    EffectLine line;
    // No page shown: OK makes nothing.
    EXPECT_EQ(editor.accept(&line), EffectEditor::Result::Nothing);
    // An unknown page name is ignored, and the current page stays empty.
    editor.showPage("No such page");
    EXPECT_EQ(editor.currentPage(), "");

    editor.showPage("Flip");
    EXPECT_EQ(editor.titleText(), "Flip");
    // Choosing the vertical option sets its horizontal sibling to "0", like option buttons in one
    // group.
    editor.selectOption("ptnFlipVertical");
    EXPECT_EQ(editor.field("ptnFlipHorizontal"), "0");
    ASSERT_EQ(editor.accept(&line), EffectEditor::Result::Made);
    EXPECT_EQ(line, (EffectLine{IconFlip, "FlipVertical (videoclip)"}));
    EXPECT_FALSE(editor.madeAudioDub());

    // Built with true, the editor sets the AudioDubEx box to "1" when setFunction loads a
    // WavSource line. Clearing the box before OK makes audioDubEx false, while madeAudioDub still
    // reports that a sound line was made.
    EffectEditor dub(true);
    dub.setFunction("WavSource (\"/x.wav\")");
    EXPECT_EQ(dub.currentPage(), "AudioDub");
    EXPECT_EQ(dub.field("chkAudioDubEx"), "1");
    dub.setField("chkAudioDubEx", "0");
    ASSERT_EQ(dub.accept(&line), EffectEditor::Result::Made);
    EXPECT_EQ(line, (EffectLine{IconAudioDub, "WavSource (\"/x.wav\")"}));
    EXPECT_TRUE(dub.madeAudioDub());
    EXPECT_FALSE(dub.audioDubEx());
}

TEST(EffectEditorTest, DialogColoursAreWrittenRedFirst)
{
    struct Case {
        long dialog; // 0x00BBGGRR
        long script;
    };
    // Dialog colours hold red in the lowest byte and the script wants it highest, so the outer
    // bytes swap. 0x0000FF becomes 0xFF0000, which is 16711680, and 0x332211 becomes 0x112233.
    const Case cases[] = {
        {0x0000FF, 16711680}, {0x00FF00, 65280}, {0xFF0000, 255}, {0x332211, 0x112233}, {0, 0},
        {0xFFFFFF, 16777215}};
    for (const Case &c : cases)
        EXPECT_EQ(scriptColorFromDialog(c.dialog), c.script) << c.dialog;
}

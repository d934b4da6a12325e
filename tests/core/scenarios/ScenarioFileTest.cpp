/*
 * Tests writing and reading Scenario XML files. It checks the exact bytes of the written layout
 * and that every field survives a write and read unchanged. It also checks that damaged or hostile
 * input is refused with one error prompt and no values, and that partial or foreign documents give
 * only what they hold. Further tests cover the nesting and attribute limits and stopping on
 * interruption. readScenario and readScenarioValue report through the prompt that ScriptedPrompt
 * captures, while parseScenarioText works on bytes with no file and no prompt. Each file test
 * starts from an empty folder through freshScensFolder.
 */
#include "ScenarioTestSupport.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"

#include "core/common/Interruption.h"
#include "core/scenarios/ScenarioFile.h"
#include "core/scenarios/ScenarioStore.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// A record that sets every field with literal texts. The double blanks in VideoResolution and
// AudioRate must be written as they are, and the empty Prefix and VideoFPSx must come out as
// self-closing elements.
ScenarioRecord knownRecord()
{
    ScenarioRecord r;
    r.prefix = "";
    r.convertTo = "MP4 - MPEG4 Container";
    r.videoCodec = "As Default";
    r.videoResolution = "720x480  - WideScreen 16:9 (DVD)";
    r.manualRes = 1;
    r.manualResX = "720";
    r.manualResY = "480";
    r.videoRate = "1500 kbps";
    r.videoAspect = "16:9";
    r.videoFPS = "25 fps PAL";
    r.videoBitrate = "1500";
    r.videoMinRate = "-1";
    r.videoMaxRate = "-1";
    r.videoBufferSize = "-1";
    r.videoQMin = "-1";
    r.videoQMax = "-1";
    r.videoFPSx = "";
    r.audioCodec = "MP4-AAC";
    r.audioRate = "288  kbps";
    r.audioBitrate = "288";
    r.audioSample = "48 KHz (DVD)";
    r.audioSampleHz = "48000";
    r.audioChannels = "Stereo";
    r.audioProfile = "AAC_LOW";
    return r;
}

} // namespace

TEST(ScenarioFile, WritesTheExactTextOfAKnownRecord)
{
    freshScensFolder();
    ASSERT_TRUE(writeScenarioFile("Known", knownRecord()));
    // The layout uses CRLF line ends, tab indents and "<X />" for empty values, stores
    // audioSampleHz under txtAudioSample, and ends with an extra blank line.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<XML_DIZ_INFO>\r\n"
        "\t<MASTER_PAD_VERSION_INFO>\r\n"
        "\t\t<Prefix />\r\n"
        "\t\t<ConvertTo>MP4 - MPEG4 Container</ConvertTo>\r\n"
        "\t\t<VideoCodec>As Default</VideoCodec>\r\n"
        "\t\t<VideoResolution>720x480  - WideScreen 16:9 (DVD)</VideoResolution>\r\n"
        "\t\t<ManualRes>1</ManualRes>\r\n"
        "\t\t<ManualResX>720</ManualResX>\r\n"
        "\t\t<ManualResY>480</ManualResY>\r\n"
        "\t\t<VideoRate>1500 kbps</VideoRate>\r\n"
        "\t\t<VideoAspect>16:9</VideoAspect>\r\n"
        "\t\t<VideoFPS>25 fps PAL</VideoFPS>\r\n"
        "\t\t<VideoBitrate>1500</VideoBitrate>\r\n"
        "\t\t<VideoMinRate>-1</VideoMinRate>\r\n"
        "\t\t<VideoMaxRate>-1</VideoMaxRate>\r\n"
        "\t\t<VideoBufferSize>-1</VideoBufferSize>\r\n"
        "\t\t<VideoQMin>-1</VideoQMin>\r\n"
        "\t\t<VideoQMax>-1</VideoQMax>\r\n"
        "\t\t<VideoFPSx />\r\n"
        "\t\t<AudioCodec>MP4-AAC</AudioCodec>\r\n"
        "\t\t<AudioRate>288  kbps</AudioRate>\r\n"
        "\t\t<AudioBitrate>288</AudioBitrate>\r\n"
        "\t\t<AudioSample>48 KHz (DVD)</AudioSample>\r\n"
        "\t\t<txtAudioSample>48000</txtAudioSample>\r\n"
        "\t\t<AudioChannels>Stereo</AudioChannels>\r\n"
        "\t\t<AudioProfile>AAC_LOW</AudioProfile>\r\n"
        "\t</MASTER_PAD_VERSION_INFO>\r\n"
        "</XML_DIZ_INFO>\r\n"
        "\r\n";
    // Hidden files are listed too, so a leftover temporary file would also make this fail.
    EXPECT_EQ(test::fileBytes(scenarioFilePath("Known")), expected);
    // Written through a temporary file: nothing else is left in the folder.
    EXPECT_EQ(QDir(scensFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Known.xml"});
}

TEST(ScenarioFile, WhatIsWrittenReadsBackUnchanged)
{
    freshScensFolder();
    ScenarioRecord r = knownRecord();
    // A prefix made of bracketed placeholders, underscores and dots must survive the round trip as
    // it is.
    r.prefix = "[file_name]_[123].[convert_extension]";
    // Texts no list produces but a pasted number box can: markup, tabs, non-ASCII.
    r.videoBitrate = "1<2 & 3>2";
    r.videoMinRate = "a\tb";
    // A comma as the decimal sign, plus a non-ASCII character given as UTF-8 bytes.
    r.videoFPSx = QString::fromUtf8("29,97 \xC3\xA9");
    ASSERT_TRUE(writeScenarioFile("Round", r));
    const ScenarioReadResult back = readScenarioFileOf("Round");
    ASSERT_TRUE(back.ok()) << back.errorText().toStdString();
    ScenarioRecord read;
    // Every field must come back present. Rebuilding a record from them lets one equality check
    // cover all fields.
    for (const ScenarioField f : allScenarioFields()) {
        ASSERT_TRUE(back.values[int(f)].has_value()) << scenarioElementName(f).toStdString();
        read.setValue(f, *back.values[int(f)]);
    }
    EXPECT_EQ(read, r);
}

// Nested entities that would expand to a billion characters.
static QByteArray entityBomb()
{
    // e0 is 3 characters and each ei holds ten references to e(i-1). So e1 is 30 characters, and
    // the e9 in Prefix would be 3 times 10 to the 9th.
    QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE XML_DIZ_INFO [\n<!ENTITY e0 \"lol\">\n";
    for (int i = 1; i < 10; ++i) {
        doc += "<!ENTITY e" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            doc += "&e" + QByteArray::number(i - 1) + ";";
        doc += "\">\n";
    }
    return doc + "]>\n<XML_DIZ_INFO><MASTER_PAD_VERSION_INFO><Prefix>&e9;</Prefix>"
                 "</MASTER_PAD_VERSION_INFO></XML_DIZ_INFO>\n";
}

// A well-formed document nested far deeper than any Scenario.
static QByteArray deeplyNested(int depth)
{
    // depth <a> levels sit inside the root, so the deepest element is depth + 1 levels down.
    return "<?xml version=\"1.0\"?>\n<XML_DIZ_INFO>" + QByteArray("<a>").repeated(depth) +
           QByteArray("</a>").repeated(depth) + "</XML_DIZ_INFO>\n";
}

// A Scenario whose info element carries `count` attributes, each value holding `value`.
static QByteArray withAttributes(int count, const QByteArray &value = "v")
{
    // Attributes are named a0, a1 and so on, so none repeats and only their count can be the
    // reason for a refusal.
    QByteArray attributes;
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"" + value + "\"";
    return "<?xml version=\"1.0\"?>\n<XML_DIZ_INFO><MASTER_PAD_VERSION_INFO" + attributes +
           "><Prefix>p</Prefix></MASTER_PAD_VERSION_INFO></XML_DIZ_INFO>\n";
}

TEST(ScenarioFile, UnreadableFilesGiveTheErrorBoxAndNoValues)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        int error;
    };
    // "cut short" keeps the first 90 bytes of a valid layout, and "huge" is 10 bytes over the size
    // limit. The nesting of 2000 and the 20000 attributes are assumed to exceed the limits tested
    // further down.
    const Case cases[] = {
        {"empty file", "", ScenarioReadResult::NotWellFormed},
        {"plain text", "this is not xml\r\n", ScenarioReadResult::NotWellFormed},
        {"cut short", scenarioWith("\t\t<Prefix>abc</Prefix>\r\n").left(90),
         ScenarioReadResult::NotWellFormed},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe", 5), ScenarioReadResult::NotWellFormed},
        {"huge", QByteArray(kMaxScenarioFileBytes + 10, ' '), ScenarioReadResult::TooLarge},
        {"entity bomb", entityBomb(), ScenarioReadResult::NotWellFormed},
        {"deeply nested", deeplyNested(2000), ScenarioReadResult::NotWellFormed},
        {"many attributes", withAttributes(20000), ScenarioReadResult::NotWellFormed},
    };
    freshScensFolder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same "Bad" file, since writeRawScenario opens it write-only.
        writeRawScenario("Bad", c.bytes);
        // A new ScriptedPrompt for each case, so texts holds only this case's prompt.
        ScriptedPrompt p;
        const ScenarioReadResult r = readScenario("Bad");
        EXPECT_EQ(r.errorNumber, c.error);
        for (const auto &v : r.values)
            EXPECT_FALSE(v.has_value());
        ASSERT_EQ(p.texts.size(), 1);
        // The prompt starts with the error number and CRLF, and a reason must follow, hence a
        // length above 3.
        EXPECT_TRUE(p.texts[0].startsWith(QString::number(c.error) + "\r\n"));
        EXPECT_GT(p.texts[0].size(), 3);
        EXPECT_EQ(p.buttonsAsked[0], PromptButtons::Ok);
    }
    ScriptedPrompt p;
    // A missing file gives an empty value with a CannotOpen prompt, not a silent empty string.
    EXPECT_EQ(readScenarioValue("Prefix", "Missing"), "");
    ASSERT_EQ(p.texts.size(), 1);
    EXPECT_TRUE(p.texts[0].startsWith(QString::number(ScenarioReadResult::CannotOpen) + "\r\n"));
}

TEST(ScenarioFile, PartialAndForeignDocumentsGiveOnlyWhatTheyHold)
{
    freshScensFolder();
    ScriptedPrompt p;
    // An unknown element is skipped, and an empty element reads as present with "" as its value.
    // Prefix, which is absent, stays without a value.
    writeRawScenario("Partial", scenarioWith("\t\t<ConvertTo>Nothing Like It</ConvertTo>\r\n"
                                             "\t\t<Unknown>x</Unknown>\r\n"
                                             "\t\t<VideoFPSx />\r\n"));
    const ScenarioReadResult r = readScenario("Partial");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(ScenarioField::ConvertTo), "Nothing Like It");
    EXPECT_EQ(r.values[int(ScenarioField::VideoFPSx)], std::optional<QString>(""));
    EXPECT_FALSE(r.values[int(ScenarioField::Prefix)].has_value());
    // An absent element read by name also gives "", but unlike an unreadable file it shows no
    // prompt, as the empty texts check below confirms.
    EXPECT_EQ(readScenarioValue("VideoCodec", "Partial"), "");

    // A well-formed document with another root is not an error; it simply holds no Scenario
    // values.
    writeRawScenario("Foreign", "<?xml version=\"1.0\"?><Other><Prefix>p</Prefix></Other>");
    const ScenarioReadResult foreign = readScenario("Foreign");
    EXPECT_TRUE(foreign.ok());
    for (const auto &v : foreign.values)
        EXPECT_FALSE(v.has_value());
    EXPECT_TRUE(p.texts.isEmpty());
}

TEST(ScenarioFile, NestingIsRefusedOnlyBeyondTheLimit)
{
    // kMaxScenarioNesting levels of <a> plus the root go one level past the limit, so the document
    // is refused.
    const ScenarioReadResult deep = parseScenarioText(deeplyNested(kMaxScenarioNesting));
    EXPECT_EQ(deep.errorNumber, ScenarioReadResult::NotWellFormed);
    EXPECT_TRUE(deep.errorReason.startsWith("Not a scenario file"))
        << deep.errorReason.toStdString();
    // The root plus the limit less one: still read as a document of another kind.
    EXPECT_TRUE(parseScenarioText(deeplyNested(kMaxScenarioNesting - 1)).ok());
}

// The XML parsers slow down with the square of one element's attributes: the reader counts
// them first. Only markup counts, not an '=' in a value, a text, a comment or a CDATA section.
TEST(ScenarioFile, AttributesAreRefusedOnlyBeyondTheLimit)
{
    const ScenarioReadResult many = parseScenarioText(withAttributes(kMaxScenarioAttributes + 1));
    EXPECT_EQ(many.errorNumber, ScenarioReadResult::NotWellFormed);
    EXPECT_TRUE(many.errorReason.startsWith("Not a scenario file"))
        << many.errorReason.toStdString();
    EXPECT_TRUE(many.errorReason.endsWith("(line 2)")) << many.errorReason.toStdString();

    // Twice the limit of '=' signs placed where they are not attributes: inside a quoted value
    // that also holds '>', and in a comment, text, CDATA and an element value. Each document must
    // still read and give Prefix.
    const QByteArray equalsSigns = QByteArray("=").repeated(2 * kMaxScenarioAttributes);
    const QByteArray fine[] = {
        withAttributes(kMaxScenarioAttributes, "a=b>c" + equalsSigns),
        "<?xml version=\"1.0\"?>\n<!-- " + equalsSigns + " -->\n<XML_DIZ_INFO>" + equalsSigns +
            "<![CDATA[<x " + equalsSigns + ">]]><MASTER_PAD_VERSION_INFO><Prefix>" + equalsSigns +
            "</Prefix></MASTER_PAD_VERSION_INFO></XML_DIZ_INFO>\n",
    };
    for (const QByteArray &bytes : fine) {
        const ScenarioReadResult r = parseScenarioText(bytes);
        EXPECT_TRUE(r.ok()) << r.errorReason.toStdString();
        EXPECT_TRUE(r.values[int(ScenarioField::Prefix)].has_value());
    }

    // Declarations may give elements default attributes: their values count too.
    QByteArray declared = "<?xml version=\"1.0\"?>\n<!DOCTYPE XML_DIZ_INFO [\n";
    // The loop runs from 0 through the limit, declaring one default attribute more than allowed.
    // The element itself writes none but is still refused.
    for (int i = 0; i <= kMaxScenarioAttributes; ++i)
        declared +=
            "<!ATTLIST MASTER_PAD_VERSION_INFO d" + QByteArray::number(i) + " CDATA \"x\">\n";
    declared += "]>\n<XML_DIZ_INFO><MASTER_PAD_VERSION_INFO /></XML_DIZ_INFO>\n";
    EXPECT_EQ(parseScenarioText(declared).errorNumber, ScenarioReadResult::NotWellFormed);
}

TEST(ScenarioFile, ReadingStopsWhenTheProgramIsInterrupted)
{
    freshScensFolder();
    ASSERT_TRUE(writeScenarioFile("Good", knownRecord()));
    // The interrupt is set before both reads, and both the file read and the plain parse stop with
    // Interrupted. Once it is cleared, the same file reads fine, so the file was not harmed.
    requestInterrupt();
    const ScenarioReadResult stopped = readScenarioFileOf("Good");
    const ScenarioReadResult parsed = parseScenarioText(scenarioFileBytes(knownRecord()));
    clearInterrupt();
    EXPECT_EQ(stopped.errorNumber, ScenarioReadResult::Interrupted);
    EXPECT_EQ(parsed.errorNumber, ScenarioReadResult::Interrupted);
    EXPECT_TRUE(readScenarioFileOf("Good").ok());
}

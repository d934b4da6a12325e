/*
 * Checks that loadScenario, which fills a record without the editor, gives the same record that
 * ScenarioEditorModel shows after handOver. This is checked for every bundled Scenario and for
 * edited copies of one of them, and loading by path must match loading by name. Missing and broken
 * files must give the Missing and Unreadable statuses. The two helpers edit element text directly
 * in the raw bytes.
 */
#include "ScenarioTestSupport.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"

#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioEditorModel.h"
#include "core/scenarios/ScenarioLoad.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Bundled Scenarios are read from the Qt resource folder ":/Scens/".
QByteArray bundledBytes(const QString &name) { return fileBytes(":/Scens/" + name + ".xml"); }

// Replaces the text between the first opening and closing tag. For "<ManualRes>0</ManualRes>",
// from is open plus 9 plus 2, just after '>'. The bytes come back unchanged when a tag is missing
// or the close comes first.
QByteArray withElement(QByteArray bytes, const QByteArray &element, const QByteArray &value)
{
    const qsizetype open = bytes.indexOf("<" + element + ">");
    const qsizetype close = bytes.indexOf("</" + element + ">");
    if (open < 0 || close < open)
        return bytes;
    const qsizetype from = open + element.size() + 2;
    return bytes.replace(from, close - from, value);
}

// Removes everything from the opening tag through the end of the closing tag, where the 3 counts
// "</" and ">". The line's indent and line end stay behind.
QByteArray withoutElement(QByteArray bytes, const QByteArray &element)
{
    const qsizetype open = bytes.indexOf("<" + element + ">");
    const qsizetype close = bytes.indexOf("</" + element + ">");
    if (open < 0 || close < open)
        return bytes;
    return bytes.remove(open, close + element.size() + 3 - open);
}

} // namespace

// A run loads a Scenario without the editor; what it gets is what the editor shows for the same
// file: every bundled Scenario, and files with odd values (a ManualRes other than 0 or 1 or with
// blanks, a missing element, a list text no entry has).
TEST(ScenarioLoad, GivesWhatTheEditorShows)
{
    freshScensFolder();
    ScriptedPrompt prompt;
    const QString mobile = QStringLiteral("MP4 H.264 AAC - 320x240 Mobile");
    const QByteArray base = bundledBytes(mobile);
    ASSERT_FALSE(base.isEmpty());
    QList<QPair<QString, QByteArray>> files;
    for (const QString &name : bundledScenarioNames())
        files.append({name, bundledBytes(name)});
    files.append(
        {"Manual blanks", withElement(withElement(base, "ManualRes", " 1 "), "ManualResX", "400")});
    files.append({"Manual two", withElement(base, "ManualRes", "2")});
    files.append({"No video rate", withoutElement(base, "VideoRate")});
    files.append({"No bit rate", withoutElement(base, "VideoBitrate")});
    files.append({"Unknown codec", withElement(base, "AudioCodec", "no such codec")});
    for (const auto &[name, bytes] : files)
        writeRawScenario(name, bytes);

    // A new editor starts from the same record that defaultScenarioRecord gives.
    EXPECT_EQ(defaultScenarioRecord(), ScenarioEditorModel().record());
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        ScenarioEditorModel editor;
        ASSERT_TRUE(editor.handOver(name));
        const ScenarioLoadResult loaded = loadScenario(name);
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(loaded.record, editor.record());
        // Loading by full path must give the same record as loading by name.
        EXPECT_EQ(loadScenarioFile(scenarioFilePath(name)).record, loaded.record);
    }
    // None of these files, odd values included, may cause a prompt.
    EXPECT_TRUE(prompt.texts.isEmpty());
}

TEST(ScenarioLoad, MissingAndUnreadableScenarios)
{
    freshScensFolder();
    writeRawScenario("Broken", "<XML_DIZ_INFO><unclosed>");
    EXPECT_EQ(loadScenario("Gone").status, ScenarioLoadResult::Status::Missing);
    const ScenarioLoadResult broken = loadScenario("Broken");
    EXPECT_EQ(broken.status, ScenarioLoadResult::Status::Unreadable);
    EXPECT_FALSE(broken.reason.isEmpty());
    // By name, an absent file is Missing. Through loadScenarioFile, a path that does not exist is
    // Unreadable.
    EXPECT_EQ(loadScenarioFile(scensFolder() + "/nothing here.xml").status,
              ScenarioLoadResult::Status::Unreadable);
}

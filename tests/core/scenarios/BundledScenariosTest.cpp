/*
 * Tests how layOutBundledScenarios fills the Scens folder. It returns how many files it wrote and
 * records what it laid, so a second call writes none. The cases cover a fresh folder, folders
 * holding a user's own or older files, Scenarios erased after laying, and a record that cannot be
 * read. Every laid file is then read back field by field and compared byte for byte with the file
 * the program writes for that record. Each file is also loaded through the editor, and the help
 * page is searched for every name and format.
 */
#include "ScenarioTestSupport.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"

#include "core/scenarios/BuiltInFormats.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioEditorModel.h"
#include "core/scenarios/ScenarioStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// The bundled Scenarios that came after the first set; a folder without a record of what was
// laid gets only these.
const QStringList kLaterBundled = {
    "Audio FLAC - lossless",
    "Audio Opus - 128 kbps",
    "MKV H.265 AAC - Same size, quality normal",
    "MKV copy streams (change container only)",
    "MP4 AV1 Opus - quality normal",
    "MP4 H.264 AAC - 1080p quality high",
    "WebM VP9 Opus - 720p",
};

// Takes the list by value and sorts the copy, so the order of listing does not affect the
// comparisons.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

TEST(BundledScenarios, AFreshFolderGetsThemAll)
{
    const QStringList bundled = bundledScenarioNames();
    // The default Scenario, the default format's Scenario and each built-in format's Scenario must
    // be among the bundled names.
    ASSERT_TRUE(bundled.contains(kDefaultScenarioName));
    ASSERT_TRUE(bundled.contains(defaultBuiltInFormat().scenarioName));
    for (const BuiltInFormat &f : builtInFormats())
        EXPECT_TRUE(bundled.contains(f.scenarioName)) << f.scenarioName;
    for (const QString &name : kLaterBundled)
        EXPECT_TRUE(bundled.contains(name)) << name.toStdString();

    QDir(scensFolder()).removeRecursively();
    // A folder removed outright gets every bundled file, so the returned count equals the number
    // of names.
    EXPECT_EQ(layOutBundledScenarios(scensFolder()), bundled.size());
    EXPECT_EQ(sorted(listScenarioNames()), sorted(bundled));
    // The laid default Scenario must be writable, so a later save can replace it.
    EXPECT_TRUE(QFileInfo(scenarioFilePath(kDefaultScenarioName)).isWritable());
    // A second start finds everything laid already.
    EXPECT_EQ(layOutBundledScenarios(scensFolder()), 0);
    EXPECT_EQ(sorted(listScenarioNames()), sorted(bundled));
}

// Folders as users have them: what a start adds, and that the user's files stay as they are.
TEST(BundledScenarios, AnExistingFolderGetsOnlyWhatItNeverHad)
{
    // A later bundled name that the cases use both as a user's own file and as a Scenario erased
    // after laying.
    const QString mine = kLaterBundled[2];
    struct Case {
        const char *what;
        std::function<void()> setUp; // from an empty Scens folder
        QStringList expectedNames;   // the Scenario names afterwards
        // The count layOutBundledScenarios must return for the case.
        int written;
        QStringList keptAsUsers; // files that must still hold the user's bytes
    };
    // Two names from the first bundled set, written as raw files holding "old" in the second case.
    const QStringList originalsKept = {kDefaultScenarioName, "Video WMV - Windows Media Video"};
    // Each case begins from an empty folder. The last case puts a directory at the record's path;
    // that cannot be read as a record, so nothing is laid.
    const Case cases[] = {
        {"an empty folder of an earlier version gets only the later ones", [] {}, kLaterBundled,
         int(kLaterBundled.size())},
        {"an earlier version's folder: erased originals stay erased, user files stay",
         [&] {
             for (const QString &name : originalsKept)
                 writeRawScenario(name, "old");
             writeRawScenario("My Own", "mine");
         },
         originalsKept + QStringList{"My Own"} + kLaterBundled, int(kLaterBundled.size()),
         originalsKept + QStringList{"My Own"}},
        {"a user's own file of a bundled name is never replaced",
         [&] { writeRawScenario(mine, "mine"); },
         kLaterBundled,
         int(kLaterBundled.size()) - 1,
         {mine}},
        {"a bundled Scenario erased after it was laid stays erased",
         [&] {
             // Laying the later set also writes the record. The two files are then removed, so the
             // call under test finds them recorded and writes nothing back.
             layOutBundledScenarios(scensFolder());
             QFile::remove(scenarioFilePath(mine));
             QFile::remove(scenarioFilePath(kDefaultScenarioName));
         },
         [&] {
             QStringList rest = kLaterBundled;
             rest.removeAll(mine);
             return rest;
         }(),
         0},
        {"a record that cannot be read lays nothing",
         [] { QDir().mkpath(bundledRecordPath(scensFolder())); },
         {},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the folder so every case's setUp starts from the same state.
        freshScensFolder();
        c.setUp();
        EXPECT_EQ(layOutBundledScenarios(scensFolder()), c.written);
        EXPECT_EQ(sorted(listScenarioNames()), sorted(c.expectedNames));
        for (const QString &name : c.keptAsUsers) {
            const QByteArray bytes = test::fileBytes(scenarioFilePath(name));
            // Either byte string is accepted, since the cases write "old" for earlier originals
            // and "mine" for the user's own files.
            EXPECT_TRUE(bytes == "old" || bytes == "mine") << name.toStdString();
        }
        // What was laid is recorded: a second start adds nothing.
        EXPECT_EQ(layOutBundledScenarios(scensFolder()), 0);
        EXPECT_EQ(sorted(listScenarioNames()), sorted(c.expectedNames));
    }
}

TEST(BundledScenarios, AreWellFormedAndLoadAsStored)
{
    QDir(scensFolder()).removeRecursively();
    layOutBundledScenarios(scensFolder());
    ScriptedPrompt p;
    ScenarioEditorModel editor;
    bool bridge = false;
    for (const QString &name : bundledScenarioNames()) {
        SCOPED_TRACE(name.toStdString());
        // The result holds one optional value per field, indexed by the field's number.
        const ScenarioReadResult stored = readScenarioFileOf(name);
        ASSERT_TRUE(stored.ok());
        ScenarioRecord record;
        for (const ScenarioField f : allScenarioFields()) {
            // An element absent from a bundled file fails here, naming the element.
            ASSERT_TRUE(stored.values[int(f)].has_value()) << scenarioElementName(f).toStdString();
            record.setValue(f, stored.value(f));
            // A list field must hold one of the editor's own entries, so choosing the Scenario
            // selects an entry that exists.
            if (scenarioFieldKindOf(f) == ScenarioFieldKind::List) {
                EXPECT_TRUE(ScenarioEditorModel::listEntries(f).contains(stored.value(f)))
                    << scenarioElementName(f).toStdString();
            }
        }
        // The program's own file text, byte for byte.
        EXPECT_EQ(test::fileBytes(scenarioFilePath(name)), scenarioFileBytes(record));
        // Chosen in the editor, the engine's numbers for its entries are the stored ones.
        editor.setLoading(true);
        editor.listScenarios(0);
        editor.setLoading(false);
        editor.chooseScenario(editor.scenarioNames().indexOf(name));
        EXPECT_EQ(editor.record(), record);
        // Right after choosing, the controls match the file, so the editor must not report a
        // change.
        EXPECT_FALSE(editor.isScenarioModified());
        // Set once any Scenario named for the Joining Bridge writes MPEG output.
        if (name.contains("Joining Bridge") &&
            record.convertTo == "MPEG - Moving Picture Experts Group")
            bridge = true;
    }
    EXPECT_TRUE(bridge) << "the joiner needs a Joining Bridge Scenario with MPEG output";
    // Reading and choosing every bundled Scenario must raise no message box; the texts are joined
    // for the failure message.
    EXPECT_TRUE(p.texts.isEmpty()) << p.texts.join('|').toStdString();
}

// The help page names every bundled Scenario and every destination format, so a list that grows
// is not left out of the help.
TEST(BundledScenarios, TheHelpPageListsThemAndEveryFormat)
{
    // The page is read from the Qt resource system.
    QFile page(QStringLiteral(":/help/scenarios.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // simplified turns each run of whitespace into one space, so a name broken across lines in the
    // HTML still matches.
    const QString html = QString::fromUtf8(page.readAll()).simplified();
    for (const QString &name : bundledScenarioNames())
        EXPECT_TRUE(html.contains("<i>" + name + "</i>")) << name.toStdString();
    for (const QString &format : ScenarioEditorModel::listEntries(ScenarioField::ConvertTo)) {
        // The part before " - ", for example "MOV" from "MOV - Apple Quicktime Movie". It is
        // escaped and bounded by \b, so it must appear as a whole word.
        const QString word = format.section(" - ", 0, 0);
        EXPECT_TRUE(
            html.contains(QRegularExpression("\\b" + QRegularExpression::escape(word) + "\\b")))
            << word.toStdString();
    }
    // Three entry texts that must appear in the page as they stand.
    for (const QString &entry : {"Quality: high (CRF 20)", "H.265/HEVC", "FLAC (lossless)"})
        EXPECT_TRUE(html.contains(entry)) << entry.toStdString();
}

#include "ScenarioTestSupport.h"
#include "ScriptedPrompt.h"
#include "TestFiles.h"

#include "core/scenarios/BuiltInFormats.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioEditorModel.h"
#include "core/scenarios/ScenarioStore.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

TEST(BundledScenarios, AreLaidOutOnlyIntoAFolderThatDidNotExist)
{
    const QStringList bundled = bundledScenarioNames();
    ASSERT_TRUE(bundled.contains(kDefaultScenarioName));
    ASSERT_TRUE(bundled.contains(defaultBuiltInFormat().scenarioName));
    for (const BuiltInFormat &f : builtInFormats())
        EXPECT_TRUE(bundled.contains(f.scenarioName)) << f.scenarioName;

    QDir(scensFolder()).removeRecursively();
    EXPECT_EQ(layOutBundledScenarios(scensFolder()), bundled.size());
    EXPECT_EQ(listScenarioNames().size(), bundled.size());
    EXPECT_TRUE(QFileInfo(scenarioFilePath(kDefaultScenarioName)).isWritable());

    // A folder that exists is the user's: nothing is added or overwritten, even when empty.
    writeRawScenario(kDefaultScenarioName, "mine");
    QFile::remove(scenarioFilePath(bundled.last()));
    EXPECT_EQ(layOutBundledScenarios(scensFolder()), 0);
    EXPECT_EQ(test::fileBytes(scenarioFilePath(kDefaultScenarioName)), "mine");
    EXPECT_FALSE(scenarioExists(bundled.last()));
    freshScensFolder();
    EXPECT_EQ(layOutBundledScenarios(scensFolder()), 0);
    EXPECT_TRUE(listScenarioNames().isEmpty());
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
        const ScenarioReadResult stored = readScenarioFileOf(name);
        ASSERT_TRUE(stored.ok());
        ScenarioRecord record;
        for (const ScenarioField f : allScenarioFields()) {
            ASSERT_TRUE(stored.values[int(f)].has_value()) << scenarioElementName(f).toStdString();
            record.setValue(f, stored.value(f));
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
        EXPECT_FALSE(editor.isScenarioModified());
        if (name.contains("Joining Bridge") &&
            record.convertTo == "MPEG - Moving Picture Experts Group")
            bridge = true;
    }
    EXPECT_TRUE(bridge) << "the joiner needs a Joining Bridge Scenario with MPEG output";
    EXPECT_TRUE(p.texts.isEmpty()) << p.texts.join('|').toStdString();
}

#include "ScenarioTestSupport.h"
#include "ScriptedPrompt.h"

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
    const QStringList bundled = BundledScenarioNames();
    ASSERT_TRUE(bundled.contains(kDefaultScenarioName));
    ASSERT_TRUE(bundled.contains(DefaultBuiltInFormat().scenarioName));
    for (const BuiltInFormat &f : BuiltInFormats())
        EXPECT_TRUE(bundled.contains(f.scenarioName)) << f.scenarioName;

    QDir(ScensFolder()).removeRecursively();
    EXPECT_EQ(LayOutBundledScenarios(ScensFolder()), bundled.size());
    EXPECT_EQ(ListScenarioNames().size(), bundled.size());
    EXPECT_TRUE(QFileInfo(ScenarioFilePath(kDefaultScenarioName)).isWritable());

    // A folder that exists is the user's: nothing is added or overwritten, even when empty.
    writeRawScenario(kDefaultScenarioName, "mine");
    QFile::remove(ScenarioFilePath(bundled.last()));
    EXPECT_EQ(LayOutBundledScenarios(ScensFolder()), 0);
    EXPECT_EQ(readBytes(ScenarioFilePath(kDefaultScenarioName)), "mine");
    EXPECT_FALSE(ScenarioExists(bundled.last()));
    freshScensFolder();
    EXPECT_EQ(LayOutBundledScenarios(ScensFolder()), 0);
    EXPECT_TRUE(ListScenarioNames().isEmpty());
}

TEST(BundledScenarios, AreWellFormedAndLoadAsStored)
{
    QDir(ScensFolder()).removeRecursively();
    LayOutBundledScenarios(ScensFolder());
    ScriptedPrompt p;
    ScenarioEditorModel editor;
    bool bridge = false;
    for (const QString &name : BundledScenarioNames()) {
        SCOPED_TRACE(name.toStdString());
        const ScenarioReadResult stored = ReadScenarioFileOf(name);
        ASSERT_TRUE(stored.ok());
        ScenarioRecord record;
        for (const ScenarioField f : AllScenarioFields()) {
            ASSERT_TRUE(stored.values[int(f)].has_value()) << ScenarioElementName(f).toStdString();
            record.setValue(f, stored.value(f));
            if (ScenarioFieldKindOf(f) == ScenarioFieldKind::List) {
                EXPECT_TRUE(ScenarioEditorModel::listEntries(f).contains(stored.value(f)))
                    << ScenarioElementName(f).toStdString();
            }
        }
        // The program's own file text, byte for byte.
        EXPECT_EQ(readBytes(ScenarioFilePath(name)), ScenarioFileBytes(record));
        // Chosen in the editor, the engine's numbers for its entries are the stored ones.
        editor.setLoading(true);
        editor.ListScenarios(0);
        editor.setLoading(false);
        editor.chooseScenario(editor.scenarioNames().indexOf(name));
        EXPECT_EQ(editor.record(), record);
        EXPECT_FALSE(editor.IsScenarioModified());
        if (name.contains("Joining Bridge") &&
            record.ConvertTo == "MPEG - Moving Picture Experts Group")
            bridge = true;
    }
    EXPECT_TRUE(bridge) << "the joiner needs a Joining Bridge Scenario with MPEG output";
    EXPECT_TRUE(p.texts.isEmpty()) << p.texts.join('|').toStdString();
}

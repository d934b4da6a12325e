#include "MediaFixtures.h"
#include "ScenarioTestSupport.h"
#include "ScriptedPrompt.h"

#include "core/conversion/ConversionEngine.h"
#include "core/scenarios/BuiltInFormats.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioEditorModel.h"
#include "core/scenarios/ScenarioEngineSettings.h"
#include "core/scenarios/ScenarioStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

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
            if (ScenarioFieldKindOf(f) == ScenarioFieldKind::List)
                EXPECT_TRUE(ScenarioEditorModel::listEntries(f).contains(stored.value(f)))
                    << ScenarioElementName(f).toStdString();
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

TEST(BundledScenarios, EachConvertsASmallClipToAFileFfprobeAccepts)
{
    const QString clip = makeClip("bundled-source.mkv", 1.0, true, true, "320x240",
                                  {"-c:v", "mpeg4", "-c:a", "mp2"});
    ASSERT_FALSE(clip.isEmpty());
    QDir(ScensFolder()).removeRecursively();
    LayOutBundledScenarios(ScensFolder());
    const QString out = scratchDir();
    ScriptedPrompt p;
    ScenarioEditorModel editor;
    for (const QString &name : BundledScenarioNames()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(editor.handOver(name));
        const ScenarioRecord s = editor.record();
        const QString extension = s.ConvertTo.section(' ', 0, 0).toLower();
        const QString target = out + "/" + QString(name).replace(' ', '_') + "." + extension;

        ConversionEngine engine;
        WriteScenarioSettings(s, engine);
        engine.setDestinationFile(target);
        ASSERT_EQ(engine.OpenSource(clip), 0);
        engine.setSourceFile(clip);
        QSignalSpy done(&engine, &ConversionEngine::Done);
        QSignalSpy errors(&engine, &ConversionEngine::Error);
        engine.PrepareConvert();
        engine.StartConvert();
        ASSERT_TRUE(done.count() > 0 || done.wait(120000));
        for (const auto &e : errors)
            ADD_FAILURE() << e.at(1).toString().toStdString();

        const QJsonObject probe = QJsonDocument::fromJson(ffprobeJson(target).toUtf8()).object();
        const QJsonArray streams = probe.value("streams").toArray();
        ASSERT_FALSE(streams.isEmpty()) << target.toStdString();
        bool hasVideo = false;
        for (const auto &st : streams)
            hasVideo |= st.toObject().value("codec_type").toString() == "video";
        EXPECT_EQ(hasVideo, s.VideoCodec != "Empty");
    }
}

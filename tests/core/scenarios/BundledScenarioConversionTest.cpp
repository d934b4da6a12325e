/*
 * Converts one generated clip with every bundled Scenario and checks each result with ffprobe. The
 * Scens folder is cleared and laid out anew. Each name is then handed to a ScenarioEditorModel, so
 * the record used is the one the editor shows, and the output extension comes from that record's
 * ConvertTo entry. The output's video streams are compared against the record's resolution and
 * video codec.
 */
#include "MediaFixtures.h"
#include "ScenarioTestSupport.h"
#include "ScriptedPrompt.h"
#include "WaitFor.h"

#include "core/conversion/ConversionEngine.h"
#include "core/scenarios/BundledScenarios.h"
#include "core/scenarios/ScenarioEditorModel.h"
#include "core/scenarios/ScenarioEngineSettings.h"
#include "core/scenarios/ScenarioStore.h"
#include "engine/EngineCodes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

TEST(BundledScenarioConversion, EachConvertsASmallClipToAFileFfprobeAccepts)
{
    // A one-second 320x240 clip with video and audio; 320x240 is the size expected below when a
    // Scenario keeps the source's size.
    const QString clip = makeClip("bundled-source.mkv", 1.0, ClipStreams::VideoAndAudio, "320x240",
                                  {"-c:v", "mpeg4", "-c:a", "mp2"});
    ASSERT_FALSE(clip.isEmpty());
    QDir(scensFolder()).removeRecursively();
    layOutBundledScenarios(scensFolder());
    const QString out = scratchDir();
    // p answers any message box the editor or the run raises, so none blocks the test.
    ScriptedPrompt p;
    ScenarioEditorModel editor;
    for (const QString &name : bundledScenarioNames()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(editor.handOver(name));
        const ScenarioRecord s = editor.record();
        // The first word of the ConvertTo entry, lower-cased: "MPEG - Moving Picture Experts
        // Group" gives "mpeg".
        const QString extension = s.convertTo.section(' ', 0, 0).toLower();
        const QString target = out + "/" + QString(name).replace(' ', '_') + "." + extension;

        ASSERT_TRUE(convertWithScenario(s, clip, target));

        const QJsonObject probe = QJsonDocument::fromJson(ffprobeJson(target).toUtf8()).object();
        const QJsonArray streams = probe.value("streams").toArray();
        ASSERT_FALSE(streams.isEmpty()) << target.toStdString();
        bool hasVideo = false;
        for (const auto &st : streams) {
            const QJsonObject stream = st.toObject();
            if (stream.value("codec_type").toString() != "video")
                continue;
            hasVideo = true;
            // A sized resolution entry gives that frame size; "Same" keeps the source's.
            const bool sized = s.manualResX != "-1";
            EXPECT_EQ(stream.value("width").toInt(), sized ? s.manualResX.toInt() : 320);
            EXPECT_EQ(stream.value("height").toInt(), sized ? s.manualResY.toInt() : 240);
        }
        // A Scenario whose video codec is "Empty" must give no video stream, and any other must
        // give at least one.
        EXPECT_EQ(hasVideo, s.videoCodec != "Empty");
    }
}

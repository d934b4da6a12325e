#pragma once

#include <QString>

#include <array>

namespace qm {

// The 24 settings of a Scenario, in the order they are stored in a Scenario file.
enum class ScenarioField {
    Prefix,
    ConvertTo,
    VideoCodec,
    VideoResolution,
    ManualRes,
    ManualResX,
    ManualResY,
    VideoRate,
    VideoAspect,
    VideoFPS,
    VideoBitrate,
    VideoMinRate,
    VideoMaxRate,
    VideoBufferSize,
    VideoQMin,
    VideoQMax,
    VideoFPSx,
    AudioCodec,
    AudioRate,
    AudioBitrate,
    AudioSample,
    AudioSampleHz,
    AudioChannels,
    AudioProfile,
};

inline constexpr int kScenarioFieldCount = 24;

// Every field in stored order, for loops.
const std::array<ScenarioField, kScenarioFieldCount> &allScenarioFields();

// The XML element name of a field ("Prefix", ..., "txtAudioSample", ...).
QString scenarioElementName(ScenarioField field);

// How the editor holds a field: a list entry, a number box or the manual-resolution check box.
enum class ScenarioFieldKind { List, Text, Check };
ScenarioFieldKind scenarioFieldKindOf(ScenarioField field);

// One Scenario as a plain value. List fields hold the text of the chosen entry, number fields
// their text ("-1" means automatic), ManualRes the check state (0 clear, 1 set).
struct ScenarioRecord {
    QString prefix;
    QString convertTo;
    QString videoCodec;
    QString videoResolution;
    int manualRes = 0;
    QString manualResX;
    QString manualResY;
    QString videoRate;
    QString videoAspect;
    QString videoFPS;
    QString videoBitrate;
    QString videoMinRate;
    QString videoMaxRate;
    QString videoBufferSize;
    QString videoQMin;
    QString videoQMax;
    QString videoFPSx;
    QString audioCodec;
    QString audioRate;
    QString audioBitrate;
    QString audioSample;
    QString audioSampleHz;
    QString audioChannels;
    QString audioProfile;

    // The field as stored text (ManualRes as decimal text).
    QString value(ScenarioField field) const;
    // Sets the field from stored text; ManualRes takes the integer the text holds (0 when none).
    void setValue(ScenarioField field, const QString &text);

    bool operator==(const ScenarioRecord &other) const = default;
};

} // namespace qm

/*
 * Maps each ScenarioField to its XML element name, its editor kind and the ScenarioRecord member
 * that holds it, through one table indexed by the enum's integer value. The free lookups and
 * ScenarioRecord::value and setValue all read that table, so adding a field needs an enum entry, a
 * member and a table row at the same position. ManualRes is the one row without a member; its int
 * is converted to and from text instead.
 */
#include "core/scenarios/ScenarioRecord.h"

namespace qm {

namespace {

// One table row; the pointer-to-member lets a single code path read or write any QString field of
// a record.
struct FieldInfo {
    ScenarioField field;
    const char *element;
    ScenarioFieldKind kind;
    QString ScenarioRecord::*member; // nullptr for ManualRes
};

using K = ScenarioFieldKind;
using F = ScenarioField;
using R = ScenarioRecord;

// Rows must follow the enum order, because info() finds a row by casting the enum to its index.
const FieldInfo kFields[kScenarioFieldCount] = {
    {F::Prefix, "Prefix", K::List, &R::prefix},
    {F::ConvertTo, "ConvertTo", K::List, &R::convertTo},
    {F::VideoCodec, "VideoCodec", K::List, &R::videoCodec},
    {F::VideoResolution, "VideoResolution", K::List, &R::videoResolution},
    {F::ManualRes, "ManualRes", K::Check, nullptr},
    {F::ManualResX, "ManualResX", K::Text, &R::manualResX},
    {F::ManualResY, "ManualResY", K::Text, &R::manualResY},
    {F::VideoRate, "VideoRate", K::List, &R::videoRate},
    {F::VideoAspect, "VideoAspect", K::List, &R::videoAspect},
    {F::VideoFPS, "VideoFPS", K::List, &R::videoFPS},
    {F::VideoBitrate, "VideoBitrate", K::Text, &R::videoBitrate},
    {F::VideoMinRate, "VideoMinRate", K::Text, &R::videoMinRate},
    {F::VideoMaxRate, "VideoMaxRate", K::Text, &R::videoMaxRate},
    {F::VideoBufferSize, "VideoBufferSize", K::Text, &R::videoBufferSize},
    {F::VideoQMin, "VideoQMin", K::Text, &R::videoQMin},
    {F::VideoQMax, "VideoQMax", K::Text, &R::videoQMax},
    {F::VideoFPSx, "VideoFPSx", K::Text, &R::videoFPSx},
    {F::AudioCodec, "AudioCodec", K::List, &R::audioCodec},
    {F::AudioRate, "AudioRate", K::List, &R::audioRate},
    {F::AudioBitrate, "AudioBitrate", K::Text, &R::audioBitrate},
    {F::AudioSample, "AudioSample", K::List, &R::audioSample},
    {F::AudioSampleHz, "txtAudioSample", K::Text, &R::audioSampleHz},
    {F::AudioChannels, "AudioChannels", K::List, &R::audioChannels},
    {F::AudioProfile, "AudioProfile", K::List, &R::audioProfile},
};

const FieldInfo &info(ScenarioField field) { return kFields[static_cast<int>(field)]; }

} // namespace

const std::array<ScenarioField, kScenarioFieldCount> &allScenarioFields()
{
    // Built once, on the first call, by a lambda that casts 0 to kScenarioFieldCount-1 to the
    // enum; this relies on the enumerators running from 0 without gaps.
    static const std::array<ScenarioField, kScenarioFieldCount> all = [] {
        std::array<ScenarioField, kScenarioFieldCount> a{};
        for (int i = 0; i < kScenarioFieldCount; ++i)
            a[i] = static_cast<ScenarioField>(i);
        return a;
    }();
    return all;
}

QString scenarioElementName(ScenarioField field) { return QLatin1String(info(field).element); }

ScenarioFieldKind scenarioFieldKindOf(ScenarioField field) { return info(field).kind; }

QString ScenarioRecord::value(ScenarioField field) const
{
    const FieldInfo &f = info(field);
    // A row without a member is ManualRes, returned as decimal text: manualRes 1 gives "1".
    return f.member ? this->*f.member : QString::number(manualRes);
}

void ScenarioRecord::setValue(ScenarioField field, const QString &text)
{
    const FieldInfo &f = info(field);
    // The ManualRes text is trimmed before parsing, so " 1 " gives 1; text that is not an integer
    // gives 0 from toInt.
    if (f.member)
        this->*f.member = text;
    else
        manualRes = text.trimmed().toInt();
}

} // namespace qm

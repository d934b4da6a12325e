#include "core/scenarios/ScenarioRecord.h"

namespace qm {

namespace {

struct FieldInfo {
    ScenarioField field;
    const char *element;
    ScenarioFieldKind kind;
    QString ScenarioRecord::*member; // nullptr for ManualRes
};

using K = ScenarioFieldKind;
using F = ScenarioField;
using R = ScenarioRecord;

const FieldInfo kFields[kScenarioFieldCount] = {
    {F::Prefix, "Prefix", K::List, &R::Prefix},
    {F::ConvertTo, "ConvertTo", K::List, &R::ConvertTo},
    {F::VideoCodec, "VideoCodec", K::List, &R::VideoCodec},
    {F::VideoResolution, "VideoResolution", K::List, &R::VideoResolution},
    {F::ManualRes, "ManualRes", K::Check, nullptr},
    {F::ManualResX, "ManualResX", K::Text, &R::ManualResX},
    {F::ManualResY, "ManualResY", K::Text, &R::ManualResY},
    {F::VideoRate, "VideoRate", K::List, &R::VideoRate},
    {F::VideoAspect, "VideoAspect", K::List, &R::VideoAspect},
    {F::VideoFPS, "VideoFPS", K::List, &R::VideoFPS},
    {F::VideoBitrate, "VideoBitrate", K::Text, &R::VideoBitrate},
    {F::VideoMinRate, "VideoMinRate", K::Text, &R::VideoMinRate},
    {F::VideoMaxRate, "VideoMaxRate", K::Text, &R::VideoMaxRate},
    {F::VideoBufferSize, "VideoBufferSize", K::Text, &R::VideoBufferSize},
    {F::VideoQMin, "VideoQMin", K::Text, &R::VideoQMin},
    {F::VideoQMax, "VideoQMax", K::Text, &R::VideoQMax},
    {F::VideoFPSx, "VideoFPSx", K::Text, &R::VideoFPSx},
    {F::AudioCodec, "AudioCodec", K::List, &R::AudioCodec},
    {F::AudioRate, "AudioRate", K::List, &R::AudioRate},
    {F::AudioBitrate, "AudioBitrate", K::Text, &R::AudioBitrate},
    {F::AudioSample, "AudioSample", K::List, &R::AudioSample},
    {F::txtAudioSample, "txtAudioSample", K::Text, &R::txtAudioSample},
    {F::AudioChannels, "AudioChannels", K::List, &R::AudioChannels},
    {F::AudioProfile, "AudioProfile", K::List, &R::AudioProfile},
};

const FieldInfo &info(ScenarioField field) { return kFields[static_cast<int>(field)]; }

} // namespace

const std::array<ScenarioField, kScenarioFieldCount> &AllScenarioFields()
{
    static const std::array<ScenarioField, kScenarioFieldCount> all = [] {
        std::array<ScenarioField, kScenarioFieldCount> a{};
        for (int i = 0; i < kScenarioFieldCount; ++i)
            a[i] = static_cast<ScenarioField>(i);
        return a;
    }();
    return all;
}

QString ScenarioElementName(ScenarioField field) { return QLatin1String(info(field).element); }

ScenarioFieldKind ScenarioFieldKindOf(ScenarioField field) { return info(field).kind; }

QString ScenarioRecord::value(ScenarioField field) const
{
    const FieldInfo &f = info(field);
    return f.member ? this->*f.member : QString::number(ManualRes);
}

void ScenarioRecord::setValue(ScenarioField field, const QString &text)
{
    const FieldInfo &f = info(field);
    if (f.member)
        this->*f.member = text;
    else
        ManualRes = text.trimmed().toInt();
}

} // namespace qm

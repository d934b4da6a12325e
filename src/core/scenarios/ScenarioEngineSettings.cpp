#include "core/scenarios/ScenarioEngineSettings.h"

#include "core/conversion/ConversionEngine.h"
#include "engine/FormatTable.h"

namespace qm {

namespace {

int position(engine::EngineList list, const QString &text)
{
    return engine::listPosition(list, text.toStdString());
}

// Calls set(value) when the text is not "-1"; text that holds no number is left out as well.
template <typename Set> void setInt(const QString &text, Set set)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && text.trimmed() != QLatin1String("-1"))
        set(value);
}

} // namespace

void WriteScenarioSettings(const ScenarioRecord &s, ConversionEngine &e)
{
    using L = engine::EngineList;
    e.setConvertTo(position(L::ConvertTo, s.ConvertTo));
    e.setVideoCodec(position(L::VideoCodec, s.VideoCodec));
    e.setVideoResolution(position(L::VideoResolution, s.VideoResolution));
    e.setVideoRate(position(L::VideoRate, s.VideoRate));
    e.setVideoAspect(position(L::VideoAspect, s.VideoAspect));
    e.setVideoFPS(position(L::VideoFPS, s.VideoFPS));
    e.setAudioCodec(position(L::AudioCodec, s.AudioCodec));
    e.setAudioRate(position(L::AudioRate, s.AudioRate));
    e.setAudioSample(s.txtAudioSample.trimmed().toInt());
    e.setAudioChannels(qMax(0, position(L::AudioChannels, s.AudioChannels) - 1));
    setInt(s.VideoBitrate, [&](int v) { e.setVideoBitrate(v); });
    setInt(s.VideoMinRate, [&](int v) { e.setVideoMinRate(v); });
    setInt(s.VideoMaxRate, [&](int v) { e.setVideoMaxRate(v); });
    setInt(s.VideoBufferSize, [&](int v) { e.setVideoBufferSize(v); });
    setInt(s.VideoQMin, [&](int v) { e.setVideoQMin(v); });
    setInt(s.VideoQMax, [&](int v) { e.setVideoQMax(v); });
    bool ok = false;
    const double fps = s.VideoFPSx.trimmed().toDouble(&ok);
    if (ok && s.VideoFPSx.trimmed() != QLatin1String("-1"))
        e.setVideoFPSx(fps);
    setInt(s.AudioBitrate, [&](int v) { e.setAudioBitrate(v); });
    setInt(s.txtAudioSample, [&](int v) { e.setAudioSample(v); });

    // The manual size only with its box ticked and both numbers above 0; otherwise cleared, so
    // an earlier run's size is not kept. An encoder that cannot make the size adjusts it with
    // a warning.
    const bool manual = s.ManualRes == 1;
    const int width = s.ManualResX.trimmed().toInt();
    const int height = s.ManualResY.trimmed().toInt();
    e.setVideoSize(manual ? width : -1, manual ? height : -1);
    // The engine applies the profile only where it encodes AAC.
    e.setAudioProfile(qMax(1, position(L::AudioProfile, s.AudioProfile)));
}

} // namespace qm

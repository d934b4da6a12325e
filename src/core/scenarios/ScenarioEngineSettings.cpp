#include "core/scenarios/ScenarioEngineSettings.h"

#include "engine/FormatTable.h"

namespace qm {

namespace {

int position(engine::EngineList list, const QString &text)
{
    return engine::listPosition(list, text.toStdString());
}

// Writes the number when the text holds one other than "-1"; anything else is left as it is.
void overrideInt(const QString &text, int &target)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && text.trimmed() != QLatin1String("-1"))
        target = value;
}

} // namespace

VideoRateNumbers videoRateNumbers(int position)
{
    const auto *e = engine::entryAt(engine::videoRateEntries(), position);
    if (!e)
        return {};
    return {e->bitrate, e->minRate, e->maxRate, e->bufferSize, e->qMin, e->qMax};
}

int audioRateBitrate(int position)
{
    const auto *e = engine::entryAt(engine::audioRateEntries(), position);
    return e ? e->bitrate : -1;
}

int audioSampleRate(int position)
{
    const auto *e = engine::entryAt(engine::audioSampleEntries(), position);
    return e ? e->sampleRate : -1;
}

engine::Job effectiveSettings(const ScenarioRecord &s)
{
    using L = engine::EngineList;
    engine::Job job;
    job.convertTo = position(L::ConvertTo, s.ConvertTo);
    job.videoCodec = position(L::VideoCodec, s.VideoCodec);
    job.videoResolution = position(L::VideoResolution, s.VideoResolution);
    job.videoRate = position(L::VideoRate, s.VideoRate);
    const VideoRateNumbers rate = videoRateNumbers(job.videoRate);
    job.videoBitrate = rate.bitrate;
    job.videoMinRate = rate.minRate;
    job.videoMaxRate = rate.maxRate;
    job.videoBufferSize = rate.bufferSize;
    job.videoQMin = rate.qMin;
    job.videoQMax = rate.qMax;
    job.videoAspect = position(L::VideoAspect, s.VideoAspect);
    job.videoFps = position(L::VideoFPS, s.VideoFPS);
    job.videoFpsX = -1;
    job.audioCodec = position(L::AudioCodec, s.AudioCodec);
    job.audioRate = position(L::AudioRate, s.AudioRate);
    job.audioBitrate = audioRateBitrate(job.audioRate);
    job.audioSample = s.txtAudioSample.trimmed().toInt();
    job.audioChannels = qMax(0, position(L::AudioChannels, s.AudioChannels) - 1);

    overrideInt(s.VideoBitrate, job.videoBitrate);
    overrideInt(s.VideoMinRate, job.videoMinRate);
    overrideInt(s.VideoMaxRate, job.videoMaxRate);
    overrideInt(s.VideoBufferSize, job.videoBufferSize);
    overrideInt(s.VideoQMin, job.videoQMin);
    overrideInt(s.VideoQMax, job.videoQMax);
    bool ok = false;
    const double fps = s.VideoFPSx.trimmed().toDouble(&ok);
    if (ok && s.VideoFPSx.trimmed() != QLatin1String("-1"))
        job.videoFpsX = fps;
    overrideInt(s.AudioBitrate, job.audioBitrate);
    overrideInt(s.txtAudioSample, job.audioSample);

    // An encoder that cannot make the manual size adjusts it with a warning.
    const int width = s.ManualResX.trimmed().toInt();
    const int height = s.ManualResY.trimmed().toInt();
    if (s.ManualRes == 1 && width > 0 && height > 0) {
        job.videoWidth = width;
        job.videoHeight = height;
    }
    job.audioProfile = qMax(1, position(L::AudioProfile, s.AudioProfile));
    return job;
}

} // namespace qm

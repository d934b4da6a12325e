/*
 * Turns a stored Scenario into the numbers an engine job runs with. List texts become positions in
 * the engine's lists, and the video and audio rate entries are looked up for the numbers they
 * stand for. After that, every number box that parses and is not "-1" overwrites the looked-up
 * value, so a typed number wins over the entry.
 */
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
    // Trimmed before parsing, so " 800 " counts as 800, while "abc" or an empty text fails to
    // parse and keeps the target.
    const int value = text.trimmed().toInt(&ok);
    if (ok && text.trimmed() != QLatin1String("-1"))
        target = value;
}

} // namespace

VideoRateNumbers videoRateNumbers(int position)
{
    // A position outside the table gives null, and then all six numbers stay -1 as
    // VideoRateNumbers starts.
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
    job.convertTo = position(L::ConvertTo, s.convertTo);
    job.videoCodec = position(L::VideoCodec, s.videoCodec);
    job.videoResolution = position(L::VideoResolution, s.videoResolution);
    job.videoRate = position(L::VideoRate, s.videoRate);
    // The rate entry's numbers come first; the overrides below replace only those whose box holds
    // a number other than "-1".
    const VideoRateNumbers rate = videoRateNumbers(job.videoRate);
    job.videoBitrate = rate.bitrate;
    job.videoMinRate = rate.minRate;
    job.videoMaxRate = rate.maxRate;
    job.videoBufferSize = rate.bufferSize;
    job.videoQMin = rate.qMin;
    job.videoQMax = rate.qMax;
    job.videoAspect = position(L::VideoAspect, s.videoAspect);
    job.videoFps = position(L::VideoFPS, s.videoFPS);
    job.videoFpsX = -1;
    job.audioCodec = position(L::AudioCodec, s.audioCodec);
    job.audioRate = position(L::AudioRate, s.audioRate);
    job.audioBitrate = audioRateBitrate(job.audioRate);
    job.audioSample = s.audioSampleHz.trimmed().toInt();
    // The channel list counts from 0: position 1 becomes 0, position 3 becomes 2, and any position
    // below 1 is held at 0.
    job.audioChannels = qMax(0, position(L::AudioChannels, s.audioChannels) - 1);

    overrideInt(s.videoBitrate, job.videoBitrate);
    overrideInt(s.videoMinRate, job.videoMinRate);
    overrideInt(s.videoMaxRate, job.videoMaxRate);
    overrideInt(s.videoBufferSize, job.videoBufferSize);
    overrideInt(s.videoQMin, job.videoQMin);
    overrideInt(s.videoQMax, job.videoQMax);
    bool ok = false;
    // Parsed as a double so a rate such as 29.97 survives; the same "-1" rule as overrideInt
    // applies.
    const double fps = s.videoFPSx.trimmed().toDouble(&ok);
    if (ok && s.videoFPSx.trimmed() != QLatin1String("-1"))
        job.videoFpsX = fps;
    overrideInt(s.audioBitrate, job.audioBitrate);
    overrideInt(s.audioSampleHz, job.audioSample);

    // An encoder that cannot make the manual size adjusts it with a warning.
    const int width = s.manualResX.trimmed().toInt();
    const int height = s.manualResY.trimmed().toInt();
    // Both sizes must parse above 0: "1280" and "720" set 1280x720, while "-1" or an unparsable
    // text (toInt gives 0) keeps the job's own size.
    if (s.manualRes == 1 && width > 0 && height > 0) {
        job.videoWidth = width;
        job.videoHeight = height;
    }
    // Any position below 1 becomes 1.
    job.audioProfile = qMax(1, position(L::AudioProfile, s.audioProfile));
    return job;
}

} // namespace qm

#pragma once

#include "engine/MediaInfo.h"

#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>

namespace qm {

// What the engine reports about a source file after openSource: its return code and the source
// properties, kept as the engine's texts.
struct SourceProbe {
    int result = -1; // openSource: 0 opened, anything else cannot be opened or not supported
    QString videoCodec, videoResolution, videoFPS, videoBitrate;
    QString audioCodec, audioSample, audioBitrate, audioChannels;
    QString duration; // sourceDuration, a time text
    QString length;   // sourceLength, whole seconds

    bool hasVideo() const
    {
        return !videoCodec.isEmpty() || !videoResolution.isEmpty() || !videoFPS.isEmpty();
    }
};

// The source properties as texts, from what probing found (`result` 0 when it opened):
// codec names as FFmpeg gives them, "1280x720", "29.97", kb/s, Hz, the channel count, the
// duration as "00:01:05" and the length in whole seconds. Values a file does not carry are "".
SourceProbe describeSource(int result, const engine::MediaInfo &info);

// Probes a file with the engine, on the calling thread.
SourceProbe probeSource(const QString &path);

// The two-line media summary of a probed file:
// "Video: codec, resolution, fps" CR LF "Audio: codec, sample, bitrate, STEREO|MONO".
QString getFileInfo(const SourceProbe &probe);

// Opens a file and reads its source properties. One prober serves one thread.
class SourceProber {
public:
    virtual ~SourceProber() = default;
    virtual SourceProbe probe(const QString &path) = 0;
};

using SourceProberFactory = std::function<std::unique_ptr<SourceProber>()>;

// The prober the program uses: the engine's probe (probeSource). Tests may install another factory;
// an empty one restores the engine.
SourceProberFactory sourceProberFactory();
void setSourceProberFactory(SourceProberFactory factory);

} // namespace qm

Q_DECLARE_METATYPE(qm::SourceProbe)

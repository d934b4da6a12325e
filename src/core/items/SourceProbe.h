#pragma once

#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>

namespace qm
{

// What the engine reports about a source file after OpenSource: its return code and the source
// properties, kept as the engine's texts.
struct SourceProbe {
    int result = -1; // OpenSource: 0 opened, anything else cannot be opened or not supported
    QString videoCodec, videoResolution, videoFPS, videoBitrate;
    QString audioCodec, audioSample, audioBitrate, audioChannels;
    QString duration; // SourceDuration, a time text
    QString length;   // SourceLength, whole seconds

    bool hasVideo() const
    {
        return !videoCodec.isEmpty() || !videoResolution.isEmpty() || !videoFPS.isEmpty();
    }
};

// The two-line media summary of a probed file:
// "Video: codec, resolution, fps" CR LF "Audio: codec, sample, bitrate, STEREO|MONO".
QString GetFileInfo(const SourceProbe &probe);

// Opens a file and reads its source properties. One prober serves one thread.
class SourceProber
{
public:
    virtual ~SourceProber() = default;
    virtual SourceProbe probe(const QString &path) = 0;
};

using SourceProberFactory = std::function<std::unique_ptr<SourceProber>()>;

// The prober the program uses: a ConversionEngine of its own. Tests may install another factory;
// an empty one restores the engine.
SourceProberFactory sourceProberFactory();
void setSourceProberFactory(SourceProberFactory factory);

} // namespace qm

Q_DECLARE_METATYPE(qm::SourceProbe)

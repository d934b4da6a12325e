#include "core/items/SourceProbe.h"

#include "core/conversion/ConversionEngine.h"

#include <QMutex>

namespace qm
{

QString GetFileInfo(const SourceProbe &p)
{
    const QString sep = QStringLiteral(", ");
    return QStringLiteral("Video: ") + p.videoCodec + sep + p.videoResolution + sep + p.videoFPS +
           QStringLiteral("\r\n") + QStringLiteral("Audio: ") + p.audioCodec + sep + p.audioSample +
           sep + p.audioBitrate + sep +
           (p.audioChannels.trimmed() == QLatin1String("2") ? QStringLiteral("STEREO")
                                                            : QStringLiteral("MONO"));
}

namespace
{
class EngineProber final : public SourceProber
{
public:
    SourceProbe probe(const QString &path) override
    {
        SourceProbe p;
        p.result = m_engine.OpenSource(path);
        if (p.result != 0)
            return p;
        p.videoCodec = m_engine.SourceVideoCodec();
        p.videoResolution = m_engine.SourceVideoResolution();
        p.videoFPS = m_engine.SourceVideoFPS();
        p.videoBitrate = m_engine.SourceVideoBitrate();
        p.audioCodec = m_engine.SourceAudioCodec();
        p.audioSample = m_engine.SourceAudioSample();
        p.audioBitrate = m_engine.SourceAudioBitrate();
        p.audioChannels = m_engine.SourceAudioChannels();
        p.duration = m_engine.SourceDuration();
        p.length = m_engine.SourceLength();
        return p;
    }

private:
    ConversionEngine m_engine;
};

QMutex g_factoryLock;
SourceProberFactory g_factory;
} // namespace

SourceProberFactory sourceProberFactory()
{
    QMutexLocker lock(&g_factoryLock);
    if (g_factory)
        return g_factory;
    return [] { return std::unique_ptr<SourceProber>(new EngineProber); };
}

void setSourceProberFactory(SourceProberFactory factory)
{
    QMutexLocker lock(&g_factoryLock);
    g_factory = std::move(factory);
}

} // namespace qm

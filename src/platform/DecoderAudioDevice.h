#pragma once

#include <QIODevice>

namespace qm {
namespace engine {
class PlaybackDecoder;
}

// The sound a playback decoder has ready, as a device a QAudioSink pulls from. It gives what
// is there and never blocks; when nothing is ready the sink waits.
class DecoderAudioDevice final : public QIODevice {
    Q_OBJECT
public:
    explicit DecoderAudioDevice(engine::PlaybackDecoder &decoder, QObject *parent = nullptr);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    engine::PlaybackDecoder &m_decoder;
};

} // namespace qm

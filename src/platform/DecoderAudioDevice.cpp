/*
 * Feeds a QAudioSink from the decoder: each read hands the caller's buffer to readAudio and
 * returns however many bytes it filled, possibly none.
 */
#include "platform/DecoderAudioDevice.h"

#include "engine/PlaybackDecoder.h"

namespace qm {

DecoderAudioDevice::DecoderAudioDevice(engine::PlaybackDecoder &decoder, QObject *parent)
    : QIODevice(parent), m_decoder(decoder)
{}

qint64 DecoderAudioDevice::readData(char *data, qint64 maxSize)
{
    // A zero or negative request never reaches the decoder.
    if (maxSize <= 0)
        return 0;
    return static_cast<qint64>(m_decoder.readAudio(reinterpret_cast<std::uint8_t *>(data),
                                                   static_cast<std::size_t>(maxSize)));
}

} // namespace qm

/*
 * Writes a PCM WAV file through libavformat's WAV muxer, whose I/O callbacks send every byte to
 * writeAt and seekTo, which use pwrite at a tracked position on the class's own descriptor. open()
 * starts the muxer and writes the header; write() passes whole frames as packets; close() writes
 * the trailer, during which the muxer seeks back to fill in the sizes. After a write error,
 * writeAt drops the data that follows. close() then cuts the file to whole frames and runs a
 * second muxer whose data bytes are skipped, so only the header and sizes are written again.
 */
#include "platform/WaveRecorderFile.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr int kIoBufferBytes = 4096;

// FFmpeg 5 declares the buffer mutable; it is only read.
int writePacket(void *opaque, std::uint8_t *data, int size)
{
    return static_cast<WaveRecorderFile *>(opaque)->writeAt(data, size);
}

std::int64_t seekPacket(void *opaque, std::int64_t offset, int whence)
{
    return static_cast<WaveRecorderFile *>(opaque)->seekTo(offset, whence);
}

} // namespace

WaveRecorderFile::~WaveRecorderFile() { close(); }

WaveRecorderFile::OpenResult WaveRecorderFile::open(const std::string &path, int bitsPerSample,
                                                    int sampleRate, int channels)
{
    // Closing first lets one object be reopened for a new file.
    close();
    if ((bitsPerSample != 8 && bitsPerSample != 16) || sampleRate <= 0 || channels < 1 ||
        channels > 8)
        return OpenResult::Unsupported;
    m_path = path;
    m_bits = bitsPerSample;
    m_rate = sampleRate;
    m_channels = channels;
    // Bytes per frame: 2 channels of 16 bits give 4.
    m_blockAlign = channels * bitsPerSample / 8;
    m_position = m_fileEnd = m_headerBytes = m_dataBytes = m_samplesWritten = 0;
    m_failed = false;
    m_skipUntil = -1;
    m_carry = -1;
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return OpenResult::CannotWrite;
    if (!startMuxer() || m_failed) {
        finishMuxer();
        ::close(m_fd);
        m_fd = -1;
        ::unlink(path.c_str());
        return OpenResult::CannotWrite;
    }
    // The header's length is the muxer's position once it has been written and flushed.
    m_headerBytes = m_position;
    return OpenResult::Ok;
}

bool WaveRecorderFile::startMuxer()
{
    if (avformat_alloc_output_context2(&m_context, nullptr, "wav", nullptr) < 0 || !m_context)
        return false;
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    // Write flag 1 and `this` as the callbacks' opaque pointer route all output to writeAt and
    // seekTo.
    m_io = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, writePacket, seekPacket);
    if (!m_io) {
        av_free(buffer);
        return false;
    }
    // Marking the I/O seekable lets the muxer seek back at the trailer to write the sizes.
    m_io->seekable = AVIO_SEEKABLE_NORMAL;
    m_context->pb = m_io;
    m_context->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    AVStream *stream = avformat_new_stream(m_context, nullptr);
    if (!stream)
        return false;
    AVCodecParameters *par = stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = m_bits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    par->sample_rate = m_rate;
    av_channel_layout_default(&par->ch_layout, m_channels);
    par->bits_per_coded_sample = m_bits;
    par->block_align = m_blockAlign;
    // For example 44100 Hz × 4 bytes × 8 = 1411200 bits per second.
    par->bit_rate = std::int64_t(m_rate) * m_blockAlign * 8;
    stream->time_base = AVRational{1, m_rate};
    // The header starts at offset 0, including in the rewrite after a failure, when the position
    // may be elsewhere.
    m_position = 0;
    if (avformat_write_header(m_context, nullptr) < 0)
        return false;
    avio_flush(m_io);
    return true;
}

bool WaveRecorderFile::write(const void *data, std::size_t bytes)
{
    if (!m_context || m_failed)
        return false;
    const auto *from = static_cast<const std::uint8_t *>(data);
    // A trailing part frame is dropped. For 8-bit mono (block align 1), 5 bytes give an even 4
    // written, and the fifth becomes m_carry, to be sent first by the next call.
    bytes -= bytes % std::size_t(m_blockAlign);
    // The data chunk is kept at an even length, so the muxer never pads it: a single byte
    // frame waits for the next write (and is dropped at close).
    const std::size_t carried = m_carry < 0 ? 0 : 1;
    std::size_t total = carried + bytes;
    if (total % 2 != 0)
        --total;
    // Nothing to send: a lone byte is carried, and an already carried byte stays waiting.
    if (total == 0) {
        if (bytes == 1)
            m_carry = from[0];
        return true;
    }
    AVPacket *packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, int(total)) < 0) {
        av_packet_free(&packet);
        m_failed = true;
        return false;
    }
    if (carried)
        packet->data[0] = std::uint8_t(m_carry);
    std::copy_n(from, total - carried, packet->data + carried);
    // A byte is carried over only when the odd total lost one, and it is the input's last byte.
    m_carry = carried + bytes > total ? from[bytes - 1] : -1;
    bytes = total;
    const std::int64_t frames = std::int64_t(bytes) / m_blockAlign;
    packet->pts = packet->dts = m_samplesWritten;
    packet->duration = frames;
    packet->stream_index = 0;
    const int ret = av_write_frame(m_context, packet);
    av_packet_free(&packet);
    avio_flush(m_io);
    // writeAt reports a disk error only through m_failed, since it always claims the whole size.
    if (ret < 0 || m_failed) {
        m_failed = true;
        return false;
    }
    // pts counts frames, matching the stream's time base of 1/sampleRate.
    m_samplesWritten += frames;
    m_dataBytes += std::int64_t(bytes);
    return true;
}

int WaveRecorderFile::writeAt(const std::uint8_t *data, int size)
{
    int done = 0;
    while (done < size) {
        const std::int64_t at = m_position + done;
        // Only during the header rewrite: data bytes already on disk are stepped over, while the
        // header below m_headerBytes and the sizes past m_skipUntil are written.
        if (m_skipUntil >= 0 && at >= m_headerBytes && at < m_skipUntil) {
            // Already on disk: only the header is written again.
            done += int(std::min<std::int64_t>(size - done, m_skipUntil - at));
            continue;
        }
        // Header bytes are still written after a failure, so the trailer's sizes can land.
        if (m_failed && m_skipUntil < 0 && at >= m_headerBytes) {
            // The disk is full: the muxer's further data goes nowhere.
            done = size;
            break;
        }
        const ssize_t n = ::pwrite(m_fd, data + done, std::size_t(size - done), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failed = true;
            // The file end stays at the last byte the disk took.
            m_fileEnd = std::max(m_fileEnd, at);
            done = size;
            break;
        }
        done += int(n);
        m_fileEnd = std::max(m_fileEnd, m_position + done);
    }
    // The full size is always reported and the position always advances, so the muxer goes on with
    // consistent offsets even when the disk took nothing.
    m_position += size;
    return size;
}

std::int64_t WaveRecorderFile::seekTo(std::int64_t offset, int whence)
{
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        // The muxer's size query is answered with the highest offset written, not with what lseek
        // would report.
        return m_fileEnd;
    case SEEK_SET:
        m_position = offset;
        return m_position;
    case SEEK_CUR:
        m_position += offset;
        return m_position;
    case SEEK_END:
        m_position = m_fileEnd + offset;
        return m_position;
    default:
        return AVERROR(EINVAL);
    }
}

void WaveRecorderFile::finishMuxer()
{
    if (m_context) {
        avformat_free_context(m_context);
        m_context = nullptr;
    }
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

void WaveRecorderFile::close()
{
    // Nothing is open, or open() failed and already closed the descriptor; only libavformat
    // objects may remain.
    if (!m_context) {
        finishMuxer();
        return;
    }
    if (!m_failed) {
        av_write_trailer(m_context);
        avio_flush(m_io);
    }
    finishMuxer();
    // After a failure the trailer was not written, so the kept data still needs its header sizes.
    if (m_failed)
        rewriteHeaderOverKeptData();
    ::fsync(m_fd);
    ::close(m_fd);
    m_fd = -1;
}

// After a failed write the file ends somewhere in the sound. Cut it back to whole frames (an even
// length, so the muxer adds no pad byte), then let a fresh muxer write its header and sizes over
// the kept bytes: the data it passes on is skipped, because it lies on disk already.
void WaveRecorderFile::rewriteHeaderOverKeptData()
{
    std::int64_t onDisk = ::lseek(m_fd, 0, SEEK_END);
    if (onDisk < m_headerBytes)
        return;
    // The kept length must be even, so an odd block align is doubled: block align 3 gives unit 6,
    // and 100 data bytes on disk keep 96.
    const int unit = m_blockAlign % 2 == 0 ? m_blockAlign : m_blockAlign * 2;
    std::int64_t kept = (onDisk - m_headerBytes) / unit * unit;
    if (::ftruncate(m_fd, m_headerBytes + kept) != 0)
        return;
    m_fileEnd = m_headerBytes + kept;
    m_failed = false;
    m_skipUntil = m_headerBytes + kept;
    if (!startMuxer()) {
        finishMuxer();
        return;
    }
    // The vector's size only caps each packet at 64 KiB. The packet bytes fall in the skipped
    // range and never reach the disk.
    std::vector<std::uint8_t> silence(std::size_t(std::min<std::int64_t>(kept, 65536)));
    std::int64_t left = kept;
    std::int64_t pts = 0;
    while (left > 0) {
        const int chunk = int(std::min<std::int64_t>(left, std::int64_t(silence.size())));
        AVPacket *packet = av_packet_alloc();
        if (!packet || av_new_packet(packet, chunk) < 0) {
            av_packet_free(&packet);
            break;
        }
        packet->pts = packet->dts = pts;
        packet->duration = chunk / m_blockAlign;
        pts += packet->duration;
        av_write_frame(m_context, packet);
        av_packet_free(&packet);
        left -= chunk;
    }
    av_write_trailer(m_context);
    avio_flush(m_io);
    finishMuxer();
    m_dataBytes = kept;
    m_skipUntil = -1;
    // failed() still reports the error after the header has been repaired.
    m_failed = true;
}

} // namespace qm

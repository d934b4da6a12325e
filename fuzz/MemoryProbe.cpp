/*
 * Probes media held in memory with libavformat. readPacket and seek serve the bytes from a
 * MemoryInput cursor through a custom AVIOContext. probeMemory opens the input with small probe
 * limits, finds the streams and fills MediaInfo through the engine's readStreamFacts. The cursor
 * lives on probeMemory's stack, and the I/O context that points at it is freed before the call
 * returns.
 */
#include "MemoryProbe.h"

#include "engine/EngineLog.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>

namespace qm::fuzz {

namespace {

// Size of the read buffer handed to avio_alloc_context; each readPacket call copies at most this
// much.
constexpr int kIoBufferBytes = 4096;
// Enough to find the streams of a small clip; keeps one input fast.
constexpr const char *kProbeBytes = "32768";
constexpr const char *kAnalyzeMicroseconds = "500000";

struct MemoryInput {
    const uint8_t *data;
    int64_t size;
    int64_t position;
};

int readPacket(void *opaque, uint8_t *buffer, int bufferSize)
{
    auto *in = static_cast<MemoryInput *>(opaque);
    const int64_t left = in->size - in->position;
    // Once the cursor is at the end, every later read reports end of file.
    if (left <= 0)
        return AVERROR_EOF;
    // n fits an int because it is never more than bufferSize; for 10000 bytes left and a 4096-byte
    // buffer, 4096 are copied.
    const int n = int(std::min<int64_t>(left, bufferSize));
    std::memcpy(buffer, in->data + in->position, size_t(n));
    in->position += n;
    return n;
}

int64_t seek(void *opaque, int64_t offset, int whence)
{
    auto *in = static_cast<MemoryInput *>(opaque);
    int64_t target = 0;
    // AVSEEK_FORCE is masked off, so a forced seek is served exactly like a plain one.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        // AVSEEK_SIZE asks for the total size, which is returned without moving the cursor.
        return in->size;
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = in->position + offset;
        break;
    case SEEK_END:
        target = in->size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // The size itself is an allowed target (the end position); anything outside 0..size is refused
    // and the cursor stays put.
    if (target < 0 || target > in->size)
        return AVERROR(EINVAL);
    in->position = target;
    return target;
}

} // namespace

int probeMemory(const uint8_t *data, size_t size, engine::MediaInfo &info, std::string *error)
{
    engine::installLogHook();
    info = engine::MediaInfo{};
    // Empty input is refused before anything is allocated.
    if (size == 0) {
        if (error)
            *error = "The source file is empty.";
        return 1;
    }
    MemoryInput in{data, int64_t(size), 0};
    auto *buffer = static_cast<uint8_t *>(av_malloc(kIoBufferBytes));
    AVIOContext *io =
        buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, &in, readPacket, nullptr, seek)
               : nullptr;
    AVFormatContext *fmt = io ? avformat_alloc_context() : nullptr;
    // If io exists it owns the buffer, so the buffer is freed through io; otherwise it is freed
    // directly.
    if (!fmt) {
        if (io)
            av_freep(&io->buffer);
        else
            av_free(buffer);
        avio_context_free(&io);
        if (error)
            *error = "Out of memory.";
        return 1;
    }
    fmt->pb = io;
    // The flag tells avformat_close_input that pb belongs to the caller, so it is freed below and
    // not by the close.
    fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "probesize", kProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
    int rc = avformat_open_input(&fmt, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (rc >= 0) {
        rc = avformat_find_stream_info(fmt, nullptr);
        if (rc >= 0)
            engine::readStreamFacts(fmt, info);
        avformat_close_input(&fmt);
    }
    // avformat_open_input frees the format context when it fails; the I/O context is ours.
    av_freep(&io->buffer);
    avio_context_free(&io);
    engine::takeLoggedErrors();
    if (rc < 0) {
        // A failure clears MediaInfo, so facts read before the failure are not left behind.
        info = engine::MediaInfo{};
        if (error)
            *error = "The source cannot be read: " + engine::ffmpegError(rc);
        return 1;
    }
    if (!info.hasVideo && !info.hasAudio) {
        info = engine::MediaInfo{};
        if (error)
            *error = "The source holds no audio or video.";
        return 1;
    }
    return 0;
}

} // namespace qm::fuzz

#pragma once

#include "engine/CancelToken.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qm::engine {

// What a player wants out of the decoder: video fitted into a box (keeping the picture's
// aspect; 0 x 0 = the picture's own size) and audio as interleaved signed 16-bit samples at
// a rate and channel count (0 = the file's own, read from format() once Ready).
struct PlaybackFormat {
    int boxWidth = 0;
    int boxHeight = 0;
    int audioRate = 0;
    int audioChannels = 0;
};

// Bytes that are written over at once: growing the buffer leaves them unset (no zeroing).
template <typename T> struct UnsetAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UnsetAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBuffer = std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>>;

// Picture buffers given back once shown, so that playing does not allocate (and fault in)
// a new buffer for every frame. Shared between the decoder's worker and whoever shows the
// pictures; it outlives both as long as either holds it.
class PixelBufferPool {
public:
    // A buffer of `bytes` bytes, reused when one of that size or more is free.
    PixelBuffer take(std::size_t bytes);
    void give(PixelBuffer &&buffer);

private:
    std::mutex m_mutex;
    std::vector<PixelBuffer> m_free;
};

// One picture, converted to 32-bit RGB (0xffRRGGBB words). Rows are bytesPerLine apart: a
// multiple of 64 bytes, as the converter's vector code writes whole blocks of pixels.
struct VideoFrame {
    std::int64_t ptsMs = 0;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    PixelBuffer pixels; // bytesPerLine * height bytes
};

struct PlaybackFacts {
    bool hasVideo = false;
    bool hasAudio = false;
    std::int64_t durationMs = 0; // 0 when the file does not say
};

struct PlaybackStats {
    std::int64_t framesDecoded = 0;
    std::int64_t framesShown = 0;   // taken by the player
    std::int64_t framesDropped = 0; // late, or pushed out of a full queue
};

// Reads and decodes a media file for playback on a worker thread of its own. Video frames wait
// in a short queue with their times; the player takes the one due at its clock, and frames
// that are already late are dropped (never converted when the clock has passed them). Sound
// waits in a queue of a second or so that the sound device drains. All queues are bounded
// (video packets read ahead of their turn too): the worker rests while they are full, so
// memory stays flat however long the file.
// All calls are made from one controlling thread; stop() (and the destructor) cancel the
// worker, join it and release every FFmpeg object.
class PlaybackDecoder {
public:
    enum class Status { Idle, Opening, Ready, Failed };

    PlaybackDecoder();
    ~PlaybackDecoder();
    PlaybackDecoder(const PlaybackDecoder &) = delete;
    PlaybackDecoder &operator=(const PlaybackDecoder &) = delete;

    // Opens `path` on the worker thread and decodes from its start; status() tells when the
    // file is open (Ready) or could not be read (Failed, with errorMessage()).
    void start(const std::string &path, const PlaybackFormat &format);
    void stop();
    // Decodes again from `positionMs`; frames and sound before it are skipped.
    void seek(std::int64_t positionMs);
    // The box video is fitted into from the next frame on.
    void setVideoBox(int width, int height);
    // The player's clock, so that frames it has passed are dropped without being converted.
    void setClockMs(std::int64_t clockMs) { m_clockMs.store(clockMs); }

    Status status() const { return m_status.load(); }
    std::string errorMessage() const;
    PlaybackFacts facts() const; // meaningful once Ready
    PlaybackFormat format() const;

    // The newest frame due at `clockMs` (earlier due frames are dropped), or none yet.
    std::optional<VideoFrame> takeVideoFrame(std::int64_t clockMs);
    // The time of the next frame waiting, or -1 when none waits.
    std::int64_t nextVideoPtsMs() const;
    // Copies up to `bytes` of queued sound; returns how many (0 when none is ready).
    std::size_t readAudio(std::uint8_t *data, std::size_t bytes);
    // Throws away the sound queued before `clockMs` (playing without a sound device).
    void discardAudioUntil(std::int64_t clockMs);
    // The file was read to its end (what was decoded may still wait to be taken).
    bool inputEnded() const;
    // The file was read to its end and the player took everything decoded.
    bool endReached() const;
    // The end time of the last frame or sound decoded so far.
    std::int64_t endMs() const { return m_endMs.load(); }
    PlaybackStats stats() const;
    // Where shown pictures' buffers go back to (see VideoFrame::pixels).
    const std::shared_ptr<PixelBufferPool> &pixelPool() const { return m_pool; }

    // Worker threads of all decoders alive in the process.
    static int liveThreads();

private:
    struct AudioChunk {
        std::int64_t ptsMs = 0;
        std::vector<std::uint8_t> bytes;
        std::size_t offset = 0; // bytes already read
    };
    class Worker;
    friend class Worker;

    void clearQueues();
    std::int64_t queuedAudioMsLocked() const;

    std::thread m_thread;
    std::shared_ptr<PixelBufferPool> m_pool = std::make_shared<PixelBufferPool>();
    PlaybackFormat m_format;
    std::atomic<Status> m_status{Status::Idle};
    std::atomic<bool> m_cancel{false};
    CancelToken m_scriptCancel; // the same, for a script's source
    std::atomic<std::int64_t> m_seekMs{-1};
    std::atomic<std::int64_t> m_clockMs{0};
    std::atomic<std::int64_t> m_endMs{0};
    std::atomic<int> m_boxWidth{0};
    std::atomic<int> m_boxHeight{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // queues drained, a seek asked for, or cancelled
    std::deque<VideoFrame> m_video;
    std::deque<AudioChunk> m_audio;
    std::size_t m_audioBytes = 0;
    bool m_inputEnded = false;
    PlaybackFacts m_facts;
    PlaybackStats m_stats;
    std::string m_error;
};

} // namespace qm::engine

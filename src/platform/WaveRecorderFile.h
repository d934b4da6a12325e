#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVIOContext;

namespace qm {

// A PCM WAV file written by libavformat's WAV muxer over the program's own file I/O, so that a
// full disk or a write error never leaves a file whose header sizes disagree with its length:
// close() writes the sizes of what is on disk. Not thread-safe; one writer per file.
class WaveRecorderFile {
public:
    enum class OpenResult { Ok, CannotWrite, Unsupported };

    WaveRecorderFile() = default;
    ~WaveRecorderFile();
    WaveRecorderFile(const WaveRecorderFile &) = delete;
    WaveRecorderFile &operator=(const WaveRecorderFile &) = delete;

    // Creates (or replaces) `path` and writes the header. `bitsPerSample` is 8 (unsigned) or
    // 16 (signed little-endian).
    OpenResult open(const std::string &path, int bitsPerSample, int sampleRate, int channels);
    bool isOpen() const { return m_context != nullptr; }
    // Appends whole frames of sound (the data is kept at an even length). False when the disk took
    // less than asked (it is full or failed); later writes are ignored and close() keeps what fit.
    bool write(const void *data, std::size_t bytes);
    // Writes the header's sizes and closes the file. Idempotent.
    void close();

    bool failed() const { return m_failed; }
    std::int64_t dataBytes() const { return m_dataBytes; }
    int blockAlign() const { return m_blockAlign; }

    // Used by the I/O callbacks.
    int writeAt(const std::uint8_t *data, int size);
    std::int64_t seekTo(std::int64_t offset, int whence);

private:
    bool startMuxer();
    void finishMuxer();
    void rewriteHeaderOverKeptData();

    AVFormatContext *m_context = nullptr;
    AVIOContext *m_io = nullptr;
    int m_fd = -1;
    std::string m_path;
    int m_bits = 16;
    int m_rate = 44100;
    int m_channels = 2;
    int m_blockAlign = 4;
    std::int64_t m_position = 0;
    std::int64_t m_fileEnd = 0;
    std::int64_t m_headerBytes = 0;
    std::int64_t m_dataBytes = 0;
    std::int64_t m_samplesWritten = 0;
    // While rewriting the header over data already on disk: writes below this offset that lie
    // past the header are skipped, because those bytes are on disk already.
    std::int64_t m_skipUntil = -1;
    bool m_failed = false;
    int m_carry = -1; // a byte waiting to keep the data even, or -1
};

} // namespace qm

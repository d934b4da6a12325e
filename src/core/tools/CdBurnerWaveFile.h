#pragma once

#include <QString>

#include <optional>

namespace qm {

// Where the samples of a CD audio WAV file are: 44.1 kHz, 16-bit, stereo PCM, little-endian.
struct CdBurnerWaveFile {
    QString path;
    qint64 dataOffset = 0; // first sample byte in the file
    qint64 dataBytes = 0;  // whole stereo frames only, never past the file's end
    QString title;
    QString performer;
};

// Bytes of one stereo 16-bit sample frame, of one CD sector, and sectors a second.
inline constexpr qint64 kCdFrameBytes = 4;
inline constexpr qint64 kCdSectorBytes = 2352;
inline constexpr qint64 kCdSectorsPerSecond = 75;

// Reads the RIFF chunks of a WAV file and finds its samples; nothing when the file cannot be
// read, is not a WAV file, holds no samples or holds anything but CD audio. Chunk sizes that
// run past the file's end are cut to it.
std::optional<CdBurnerWaveFile> readCdBurnerWaveFile(const QString &path);

// Whole sectors that `bytes` of audio fill (the last one padded with silence).
inline qint64 cdSectorsFor(qint64 bytes) { return (bytes + kCdSectorBytes - 1) / kCdSectorBytes; }

} // namespace qm

// Which WAV files the burners take as tracks, and where their samples are found.

#include "core/tools/CdBurnerWaveFile.h"

#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Encodes the low `bytes` bytes of value little-endian, lowest byte first, and drops any higher
// bytes. For example, le(44100, 4) gives 0x44 0xAC 0x00 0x00.
QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
    return out;
}

// A "fmt " body: tag, channels, rate, block align, bits.
QByteArray format(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    // Bytes per frame: for CD audio 2 channels × 16 bits / 8 = 4, which makes the byte rate 44100
    // × 4 = 176400. The body is always 16 bytes.
    const quint16 align = quint16(channels * bits / 8);
    return le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) +
           le(bits, 2);
}

struct Chunk {
    QByteArray id;
    QByteArray body;
    // Lets a case write a size the body does not have, such as 1 << 30 or 0xFFFFFFFF, to see how
    // the reader treats it.
    qint64 declared = -1; // the size the header claims; -1: the body's
};

// A RIFF WAVE file of the chunks, each padded to an even size.
QByteArray riff(const QList<Chunk> &chunks)
{
    QByteArray body = "WAVE";
    for (const Chunk &c : chunks) {
        // The size field holds the declared value when one is set and the real body length
        // otherwise; the quint32 cast writes 0xFFFFFFFF as is.
        body += c.id + le(quint32(c.declared < 0 ? c.body.size() : c.declared), 4) + c.body;
        // The pad byte follows an odd body but is not counted in that chunk's size field, as RIFF
        // chunks require.
        if (c.body.size() % 2)
            body += '\0';
    }
    // The RIFF size counts "WAVE" and every chunk with its pads, but not the 8 bytes of "RIFF" and
    // the size itself.
    return "RIFF" + le(quint32(body.size()), 4) + body;
}

const QByteArray kCd = format(1, 2, 44100, 16);
// 4000 bytes are 1000 whole CD frames of 4 bytes.
const QByteArray kSamples(4000, 'x');

TEST(CdBurnerWaveFileTest, FindsTheSamplesOfCdAudioOnly)
{
    // WAVE_FORMAT_EXTENSIBLE whose sub-format is PCM.
    QByteArray extensible = format(0xFFFE, 2, 44100, 16) + le(22, 2) + le(16, 2) + le(3, 4) +
                            le(1, 2) + QByteArray(14, '\x01');
    QByteArray extensibleFloat = extensible;
    // Byte 24 is the first byte of the sub-format, after the 16-byte base, cbSize, valid bits and
    // channel mask (16 + 2 + 2 + 4). Setting it to 3 turns the PCM sub-format into float.
    extensibleFloat[24] = 3;

    struct Case {
        const char *what;
        QByteArray bytes;
        qint64 offset; // -1: refused
        qint64 size;
    };
    // Each offset is 12 for "RIFF", its size and "WAVE", plus 8 + body for each chunk before data,
    // plus data's own 8 bytes. So plain gives 12 + 24 + 8 = 44, an odd 3-byte LIST padded to 4
    // adds 12 for 56, the 40-byte extensible fmt gives 68, and data placed first gives 20. A
    // declared size past the end is cut to the 4000 bytes present, and 4002 bytes are cut to 4000
    // whole frames.
    const QList<Case> cases{
        {"plain", riff({{"fmt ", kCd}, {"data", kSamples}}), 44, 4000},
        {"odd chunk before", riff({{"LIST", "abc"}, {"fmt ", kCd}, {"data", kSamples}}), 56, 4000},
        {"extensible PCM", riff({{"fmt ", extensible}, {"data", kSamples}}), 68, 4000},
        {"size past the end", riff({{"fmt ", kCd}, {"data", kSamples, 1 << 30}}), 44, 4000},
        {"size unknown", riff({{"fmt ", kCd}, {"data", kSamples, 0xFFFFFFFF}}), 44, 4000},
        {"half a frame at the end", riff({{"fmt ", kCd}, {"data", kSamples + "ab"}}), 44, 4000},
        {"fmt after data", riff({{"data", kSamples}, {"fmt ", kCd}}), 20, 4000},
        {"48 kHz", riff({{"fmt ", format(1, 2, 48000, 16)}, {"data", kSamples}}), -1, 0},
        {"mono", riff({{"fmt ", format(1, 1, 44100, 16)}, {"data", kSamples}}), -1, 0},
        {"24-bit", riff({{"fmt ", format(1, 2, 44100, 24)}, {"data", kSamples}}), -1, 0},
        {"float", riff({{"fmt ", format(3, 2, 44100, 32)}, {"data", kSamples}}), -1, 0},
        {"extensible float", riff({{"fmt ", extensibleFloat}, {"data", kSamples}}), -1, 0},
        {"no samples", riff({{"fmt ", kCd}, {"data", {}}}), -1, 0},
        {"no format", riff({{"data", kSamples}}), -1, 0},
        {"no data", riff({{"fmt ", kCd}}), -1, 0},
        {"short format", riff({{"fmt ", kCd.left(12)}, {"data", kSamples}}), -1, 0},
        {"not RIFF", "hello, this is not a wave file at all", -1, 0},
        {"empty", {}, -1, 0},
    };
    // Every case overwrites the same scratch file before it is read.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = scratchDir() + "/t.wav";
        ASSERT_TRUE(putBytes(path, c.bytes));
        const auto wave = readCdBurnerWaveFile(path);
        if (c.offset < 0) {
            EXPECT_FALSE(wave.has_value());
            continue;
        }
        ASSERT_TRUE(wave.has_value());
        EXPECT_EQ(wave->dataOffset, c.offset);
        EXPECT_EQ(wave->dataBytes, c.size);
    }
    // A path with no file behind it is refused like a bad file.
    EXPECT_FALSE(readCdBurnerWaveFile(scratchDir() + "/missing.wav").has_value());
}

TEST(CdBurnerWaveFileTest, TakesWhatFfmpegWritesAsCdAudio)
{
    const QString dir = scratchDir();
    struct Case {
        const char *what;
        QStringList options;
        bool taken;
    };
    const QList<Case> cases{
        {"CD audio", {"-ac", "2", "-ar", "44100", "-c:a", "pcm_s16le"}, true},
        {"22 kHz", {"-ac", "2", "-ar", "22050", "-c:a", "pcm_s16le"}, false},
        {"mono", {"-ac", "1", "-ar", "44100", "-c:a", "pcm_s16le"}, false},
        {"8-bit", {"-ac", "2", "-ar", "44100", "-c:a", "pcm_u8"}, false},
        {"24-bit", {"-ac", "2", "-ar", "44100", "-c:a", "pcm_s24le"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir + "/" + c.what + ".wav";
        // Writes a half-second sine from ffmpeg's lavfi source with each case's channel, rate and
        // sample options; runTool's exit code must be 0.
        ASSERT_EQ(runTool("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y", "-f",
                                                "lavfi", "-i", "sine=duration=0.5"} +
                                        c.options + QStringList{path}),
                  0);
        const auto wave = readCdBurnerWaveFile(path);
        EXPECT_EQ(wave.has_value(), c.taken);
        // Half a second at 44100 Hz is 22050 frames of 4 bytes, which is 88200 bytes.
        if (wave)
            EXPECT_EQ(wave->dataBytes, 22050 * 4);
    }
}

} // namespace

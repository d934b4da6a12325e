/*
 * Finds the sample bytes of a CD audio WAV file by walking its RIFF chunks. After the 12-byte
 * RIFF/WAVE header is checked, each chunk header is read, and only the first "fmt " chunk and the
 * first "data" chunk are used. The format chunk is judged by isCdAudioFormat. The data chunk's
 * size is clipped to the file and cut down to whole 4-byte frames. The little-endian readers le16
 * and le32 decode every header field.
 */
#include "core/tools/CdBurnerWaveFile.h"

#include "core/common/Interruption.h"

#include <QFile>

#include <cstring>

namespace qm {

namespace {

quint32 le32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    // Bytes go through unsigned char so that a byte such as 0xFF is not sign-extended before the
    // shifts.
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint16 le16(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return quint16(b[0] | b[1] << 8);
}

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatExtensible = 0xFFFE;
constexpr qint64 kFmtSizeExtensible = 40;
constexpr qint64 kSubFormatOffset = 24;
// A data size that writers leave when they could not go back to fill it in.
constexpr quint32 kUnknownSize = 0xFFFFFFFFu;

bool isCdAudioFormat(const QByteArray &fmt)
{
    if (fmt.size() < 16)
        return false;
    const char *p = fmt.constData();
    quint16 tag = le16(p);
    // An extensible format keeps the real format tag in the first two bytes of its sub-format
    // GUID, 24 bytes into the chunk; an extensible chunk shorter than 40 bytes keeps 0xFFFE as its
    // tag and is refused.
    if (tag == kFormatExtensible && fmt.size() >= kFmtSizeExtensible)
        tag = le16(p + kSubFormatOffset);
    // Offsets 2, 4, 12 and 14 hold the channels, sample rate, block align and bits per sample; the
    // block align must equal one 4-byte stereo frame.
    return tag == kFormatPcm && le16(p + 2) == 2 && le32(p + 4) == 44100 &&
           le16(p + 12) == kCdFrameBytes && le16(p + 14) == 16;
}

} // namespace

std::optional<CdBurnerWaveFile> readCdBurnerWaveFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 fileSize = file.size();
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || std::memcmp(riff.constData(), "RIFF", 4) != 0 ||
        std::memcmp(riff.constData() + 8, "WAVE", 4) != 0)
        return std::nullopt;

    bool formatOk = false;
    bool formatSeen = false;
    std::optional<CdBurnerWaveFile> found;
    qint64 pos = 12;
    // Each chunk moves on by at least its 8-byte header, so the walk is linear in the file.
    while (pos + 8 <= fileSize && !interruptRequested()) {
        if (!file.seek(pos))
            return std::nullopt;
        const QByteArray head = file.read(8);
        if (head.size() != 8)
            return std::nullopt;
        const quint32 declared = le32(head.constData() + 4);
        const qint64 body = pos + 8;
        const qint64 available = fileSize - body;
        if (std::memcmp(head.constData(), "fmt ", 4) == 0 && !formatSeen) {
            formatSeen = true;
            formatOk = isCdAudioFormat(file.read(qMin<qint64>(declared, 64)));
        } else if (std::memcmp(head.constData(), "data", 4) == 0 && !found) {
            // Example: a declared size of 1000 with 998 bytes left after the header gives 998,
            // then 998 - 998 % 4 = 996.
            qint64 bytes = declared == kUnknownSize ? available : qMin<qint64>(declared, available);
            bytes -= bytes % kCdFrameBytes;
            found = CdBurnerWaveFile{path, body, bytes, {}, {}};
            // A size of 0xFFFFFFFF gives no end to skip past, so the walk stops here; if no fmt
            // chunk came before, the file is then refused.
            if (declared == kUnknownSize)
                break;
        }
        if (formatSeen && found)
            break;
        // RIFF pads odd-sized chunks with one byte, so a chunk declaring 7 bytes moves pos on by 8
        // + 7 + 1 = 16.
        pos = body + qint64(declared) + (declared & 1);
    }
    if (!formatOk || !found || found->dataBytes <= 0)
        return std::nullopt;
    return found;
}

} // namespace qm

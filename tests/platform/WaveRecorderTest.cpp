/*
 * Tests the WAV writer and the Qt recorder. WaveRecorderFile is driven directly, including on a
 * tiny mounted disk, and QtWaveRecorder records from sources on a private sound server that the
 * fixture starts. Each test reads back what was written in two ways: it parses the RIFF header
 * with headerSizes and it asks ffprobe through test::probe. It then checks that the header sizes
 * match the file length. The fixture skips rather than fails when the server is not running or
 * when Qt Multimedia lists no sine input, and recordFor waits on the file's growth so that
 * recordings stop only once real sound has reached disk.
 */
#include "platform/QtWaveRecorder.h"
#include "platform/WaveRecorderFile.h"

#include "MediaProbe.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WaitFor.h"
#include "WaveRecorderPulseServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

namespace qm {
namespace {

// The sizes a WAV header claims, read chunk by chunk.
struct HeaderSizes {
    qint64 riff = -1; // RIFF chunk size: file length - 8
    qint64 data = -1; // data chunk size
    // Offset of the first sample byte, just past the data chunk's 8-byte id and size; -1 until a
    // data chunk is found.
    qint64 dataStart = -1;
};

// Walks the chunks after the 12-byte RIFF/WAVE preamble until it meets "data". Every field stays
// -1 when the preamble is wrong, and data and dataStart stay -1 when no data chunk header fits in
// the bytes.
HeaderSizes headerSizes(const QByteArray &file)
{
    HeaderSizes sizes;
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return sizes;
    // The RIFF size is the little-endian 32-bit value at offset 4, straight after the "RIFF" id.
    sizes.riff = qFromLittleEndian<quint32>(file.constData() + 4);
    qsizetype at = 12;
    // at + 8 <= size ensures a chunk's id and size field lie inside the file before they are read;
    // the chunk body itself may run past the end.
    while (at + 8 <= file.size()) {
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        if (file.mid(at, 4) == "data") {
            sizes.data = size;
            sizes.dataStart = at + 8;
            break;
        }
        // Chunk bodies are padded to an even length, so an odd size skips one extra byte; a "fmt "
        // chunk of size 16 at offset 12 moves the walk to 12 + 8 + 16 = 36.
        at += 8 + size + (size & 1);
    }
    return sizes;
}

// A finished file must meet two conditions: the RIFF size covers everything after the first 8
// bytes, and the data chunk runs exactly to the end. For a 44-byte header with 800 data bytes,
// that means riff 836, dataStart 44 and length 844.
void expectHeaderMatchesLength(const QString &path)
{
    const QByteArray bytes = test::fileBytes(path);
    const HeaderSizes sizes = headerSizes(bytes);
    EXPECT_EQ(sizes.riff, bytes.size() - 8) << path.toStdString();
    EXPECT_EQ(sizes.dataStart + sizes.data, bytes.size()) << path.toStdString();
}

// Builds interleaved PCM that alternates between two levels each frame, with every channel of a
// frame holding the same sample. 8-bit samples are unsigned and sit evenly around 128, while
// 16-bit samples are signed ±12000 in host byte order. The size is frames × channels × bits/8, so
// 22050 mono 16-bit frames give 44 100 bytes.
QByteArray tone(int bits, int channels, int frames)
{
    QByteArray out;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                out.append(char(f % 2 ? 200 : 56));
            } else {
                const qint16 v = f % 2 ? 12000 : -12000;
                out.append(reinterpret_cast<const char *>(&v), 2);
            }
        }
    }
    return out;
}

TEST(WaveRecorderFileTest, FullDiskKeepsAValidFileOfWhatFit)
{
    const QString folder = test::scratchDir() + QStringLiteral("/small");
    test::SmallDisk disk(folder, 64);
    // The test runs only when SmallDisk could mount its small filesystem at folder; otherwise it
    // skips with the disk's own reason.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString path = folder + QStringLiteral("/full.wav");
    WaveRecorderFile file;
    ASSERT_EQ(file.open(path.toStdString(), 16, 22050, 1), WaveRecorderFile::OpenResult::Ok);
    const QByteArray second = tone(16, 1, 22050); // 44 100 bytes
    EXPECT_TRUE(file.write(second.constData(), second.size()));
    // The second second of sound cannot fit, so this write must fail. close() must still leave a
    // file that ffprobe reads and whose header matches what actually landed on disk.
    EXPECT_FALSE(file.write(second.constData(), second.size())) << "the disk should be full";
    file.close();
    EXPECT_TRUE(file.failed());

    expectHeaderMatchesLength(path);
    const QJsonObject probed = test::probe(path);
    const QJsonObject audio = test::streamOf(probed, QStringLiteral("audio"));
    EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("pcm_s16le"));
    const qint64 length = QFileInfo(path).size();
    EXPECT_GT(length, 44100) << "the first second fit and is kept";
    // 16-bit mono frames are 2 bytes, so an even data count means no half frame from the partial
    // write was kept.
    EXPECT_EQ(file.dataBytes() % 2, 0) << "whole frames only";
}

TEST(WaveRecorderFileTest, OddFrameCountStillHasMatchingSizes)
{
    const QString path = test::scratchDir() + QStringLiteral("/odd.wav");
    WaveRecorderFile file;
    ASSERT_EQ(file.open(path.toStdString(), 8, 8000, 1), WaveRecorderFile::OpenResult::Ok);
    // 801 mono 8-bit frames are 801 bytes, an odd data length.
    const QByteArray sound = tone(8, 1, 801);
    ASSERT_TRUE(file.write(sound.constData(), sound.size()));
    file.close();
    const QByteArray bytes = test::fileBytes(path);
    const HeaderSizes sizes = headerSizes(bytes);
    EXPECT_EQ(sizes.data, 800) << "a lone last byte is dropped rather than padded";
    // With no pad byte the data chunk ends the file, so riff is exactly the length minus 8.
    EXPECT_EQ(sizes.riff, bytes.size() - 8);
}

// open must report CannotWrite, not Ok, when the parent folder does not exist.
TEST(WaveRecorderFileTest, FolderThatCannotBeWrittenIsRefused)
{
    WaveRecorderFile file;
    EXPECT_EQ(file.open("/nonexistent-folder/x.wav", 16, 44100, 2),
              WaveRecorderFile::OpenResult::CannotWrite);
}

// The tests below record from the private sound server's sine source.
class WaveRecorderPulseTest : public ::testing::Test {
protected:
    // Skips unless the private server runs, then picks an input whose name contains "Sine" in any
    // case; if several match, the last one wins. Each test gets a fresh QtWaveRecorder, and
    // TearDown destroys it before the fixture's m_server member is destroyed.
    void SetUp() override
    {
        if (!m_server.running())
            GTEST_SKIP() << m_server.skipReason.toStdString();
        m_recorder = std::make_unique<QtWaveRecorder>();
        const int count = m_recorder->deviceCount(WaveDeviceKind::Input);
        for (int i = 0; i < count; ++i) {
            if (m_recorder->deviceInfo(i, WaveDeviceKind::Input)
                    .name.contains(QStringLiteral("Sine"), Qt::CaseInsensitive))
                m_sine = i;
        }
        if (m_sine < 0)
            GTEST_SKIP() << "Qt Multimedia lists no sine input on the private sound server ("
                         << count << " inputs)";
    }
    void TearDown() override { m_recorder.reset(); }

    // Records until the file holds `ms` of sound.
    void recordFor(const QString &path, const WaveFormat &format, int ms)
    {
        // These are the bytes that ms of sound takes, and the check below adds the 44-byte header.
        // For example, 300 ms of 16-bit 22050 Hz mono at 44100 bytes/s is 13230 bytes, so the wait
        // ends once the file reaches 13274.
        const qint64 wanted = qint64(format.avgBytesPerSec) * ms / 1000;
        ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(path).size() >= wanted + 44; }))
            << "the recording did not grow";
    }

    test::WaveRecorderPulseServer m_server;
    std::unique_ptr<QtWaveRecorder> m_recorder;
    // Stays -1 until SetUp finds a sine input; SetUp skips the test if it is still -1.
    int m_sine = -1;
};

// Each of the 16 bit/rate/channel combinations is recorded for about 300 ms into its own file. The
// header and ffprobe's codec, rate, channels and bit depth are then compared with the request:
// 8-bit must come out as unsigned pcm_u8 and 16-bit as signed little-endian.
TEST_F(WaveRecorderPulseTest, EveryListedFormatIsWrittenExactly)
{
    for (const int bits : {8, 16}) {
        for (const int rate : {8000, 11025, 22050, 44100}) {
            for (const int channels : {1, 2}) {
                SCOPED_TRACE(testing::Message()
                             << bits << " bits " << rate << " Hz " << channels << " ch");
                const QString path =
                    test::scratchDir() +
                    QStringLiteral("/%1_%2_%3.wav").arg(bits).arg(rate).arg(channels);
                const WaveFormat format = WaveFormat::pcm(bits, rate, channels);
                // 0 is the success code; the failure cases below compare against named codes.
                ASSERT_EQ(m_recorder->recordStart(m_sine, path, format, 1600), 0);
                recordFor(path, format, 300);
                m_recorder->recordStop();

                expectHeaderMatchesLength(path);
                const QJsonObject audio =
                    test::streamOf(test::probe(path), QStringLiteral("audio"));
                EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(),
                          bits == 8 ? QStringLiteral("pcm_u8") : QStringLiteral("pcm_s16le"));
                // ffprobe reports sample_rate as a JSON string, so it is parsed, while channels
                // and bits_per_sample are JSON numbers.
                EXPECT_EQ(audio.value(QStringLiteral("sample_rate")).toString().toInt(), rate);
                EXPECT_EQ(audio.value(QStringLiteral("channels")).toInt(), channels);
                EXPECT_EQ(audio.value(QStringLiteral("bits_per_sample")).toInt(), bits);
            }
        }
    }
}

TEST_F(WaveRecorderPulseTest, RecordingIsNotSilentAndTheMeterMoves)
{
    // Both spies are attached before recording starts, so no meter or done signal can be missed.
    QSignalSpy meter(m_recorder.get(), &WaveRecorder::meterLevel);
    QSignalSpy done(m_recorder.get(), &WaveRecorder::doneRecord);
    m_recorder->setMeterIn(true);
    const QString path = test::scratchDir() + QStringLiteral("/two.wav");
    const WaveFormat format = WaveFormat::pcm(16, 44100, 2);
    ASSERT_EQ(m_recorder->recordStart(m_sine, path, format, 1600), 0);
    recordFor(path, format, 2000);
    m_recorder->recordStop();
    // The file is read back only after doneRecord has arrived.
    ASSERT_TRUE(test::waitForSignal(done));

    int highest = 0;
    // Only the highest meter value is judged: it must be above 0 and must not exceed 120.
    for (const QList<QVariant> &args : meter)
        highest = qMax(highest, args.at(0).toInt());
    EXPECT_GT(highest, 0);
    EXPECT_LE(highest, 120);

    QByteArray sound;
    WaveFormat read;
    ASSERT_TRUE(QtWaveRecorder::readWave(path, &sound, &read));
    // The WAV format read back from the file must equal the requested WaveFormat as a whole.
    EXPECT_EQ(read, format);
    int peak = 0;
    // The samples are read as signed 16-bit values, matching the requested format, and a peak
    // above 1000 is taken as audible sound.
    const auto *s = reinterpret_cast<const qint16 *>(sound.constData());
    for (qsizetype i = 0; i < sound.size() / 2; ++i)
        peak = qMax(peak, qAbs(int(s[i])));
    EXPECT_GT(peak, 1000) << "the sine should be heard in the file";
    // The recorder's own length in ms must agree with ffprobe's duration to within 1 ms; the file
    // size is printed when it does not.
    EXPECT_NEAR(m_recorder->waveInfo(path).lengthMs, 1000 * test::durationOf(test::probe(path)), 1)
        << QFileInfo(path).size();
}

TEST_F(WaveRecorderPulseTest, PausedTimeIsNotWritten)
{
    // The Tone source delivers in short blocks, as a microphone does.
    int tone = -1;
    const int count = m_recorder->deviceCount(WaveDeviceKind::Input);
    for (int i = 0; i < count; ++i) {
        // Unlike the sine search, this match is case-sensitive; the last matching input is used.
        if (m_recorder->deviceInfo(i, WaveDeviceKind::Input).name.contains(QStringLiteral("Tone")))
            tone = i;
    }
    if (tone < 0)
        GTEST_SKIP() << "Qt Multimedia lists no Tone input on the private sound server";
    const QString path = test::scratchDir() + QStringLiteral("/paused.wav");
    const WaveFormat format = WaveFormat::pcm(16, 22050, 1);
    const double bytesPerSecond = format.avgBytesPerSec;
    qint64 largestStep = 0;
    qint64 lastSize = 0;
    // Reads the file size and keeps the largest growth seen between two successive reads, which
    // shows how coarse the capture blocks are.
    const auto sizeNow = [&] {
        const qint64 size = QFileInfo(path).size();
        largestStep = qMax(largestStep, size - lastSize);
        lastSize = size;
        return size;
    };
    // Waits ms by the clock while sampling the size, so largestStep also covers the pause and the
    // time after it.
    const auto waitMs = [&](int ms) {
        QElapsedTimer clock;
        clock.start();
        test::waitUntil([&] {
            sizeNow();
            return clock.elapsed() >= ms;
        });
    };
    ASSERT_EQ(m_recorder->recordStart(tone, path, format, 1600), 0);
    // Once sound flows, what was written so far is the sound up to now.
    ASSERT_TRUE(test::waitUntil([&] { return sizeNow() >= 44 + bytesPerSecond * 0.3; },
                                std::chrono::seconds(30)))
        << "no sound arrived (the recorder took the slow start for a lost device?)";
    // Growth seen during the start-up wait is discarded; only steps from here on count.
    largestStep = 0;
    // This is the number of seconds of sound already on disk when timing starts; for example,
    // 13274 bytes at 44100 bytes/s is (13274 − 44) / 44100 = 0.3 s.
    const double flowing = (sizeNow() - 44) / bytesPerSecond;
    waitMs(500);
    m_recorder->recordPause();
    EXPECT_TRUE(m_recorder->isRecordPaused());
    waitMs(1000);
    m_recorder->recordUnPause();
    waitMs(700);
    m_recorder->recordStop();

    expectHeaderMatchesLength(path);
    // If any single read saw more than a quarter second arrive at once, the file size does not
    // follow the clock closely enough. In that case the test skips instead of judging the
    // duration.
    if (largestStep > bytesPerSecond / 4)
        GTEST_SKIP() << "the sound server delivered the capture in blocks of "
                     << largestStep / bytesPerSecond
                     << " s, too coarse to time a pause against the clock";
    // The sound before the pause and after it, without the paused second.
    EXPECT_NEAR(test::durationOf(test::probe(path)), flowing + 0.5 + 0.7, 0.2);
}

TEST_F(WaveRecorderPulseTest, PlaybackReachesItsEnd)
{
    const QString path = test::scratchDir() + QStringLiteral("/play.wav");
    const WaveFormat format = WaveFormat::pcm(16, 44100, 2);
    ASSERT_EQ(m_recorder->recordStart(m_sine, path, format, 1600), 0);
    recordFor(path, format, 1000);
    m_recorder->recordStop();

    QSignalSpy done(m_recorder.get(), &WaveRecorder::donePlay);
    ASSERT_EQ(m_recorder->playStart(path, m_sine, 8000), 0);
    EXPECT_TRUE(m_recorder->isPlaying());
    ASSERT_TRUE(test::waitForSignal(done));
    EXPECT_FALSE(m_recorder->isPlaying());
    // Once donePlay has arrived, playback must report itself stopped with position 100 and
    // playSeconds equal to the file's secondsLength, and playStop must still return 0.
    EXPECT_EQ(m_recorder->playPosition(), 100);
    EXPECT_EQ(m_recorder->playSeconds(), m_recorder->waveInfo(path).secondsLength);
    EXPECT_EQ(m_recorder->playStop(), 0);
}

TEST_F(WaveRecorderPulseTest, StartFailuresNameTheirReason)
{
    const WaveFormat good = WaveFormat::pcm(16, 44100, 2);
    // A folder that cannot be made: its parent is a file.
    const QString plainFile = test::scratchDir() + QStringLiteral("/plain");
    // Creates an empty regular file named plain, so no path beneath it can become a folder.
    QFile(plainFile).open(QIODevice::WriteOnly);
    // Only the bit depth changes, giving an otherwise valid format that recordStart must refuse.
    WaveFormat float32 = good;
    float32.bitsPerSample = 32;
    struct Case {
        const char *what;
        int device;
        QString path;
        WaveFormat format;
        int error;
    } cases[] = {
        {"no such device", 99, test::scratchDir() + QStringLiteral("/a.wav"), good, WaveNoDevice},
        {"folder cannot be made", m_sine, plainFile + QStringLiteral("/sub/a.wav"), good,
         WaveCannotWriteFile},
        {"format", m_sine, test::scratchDir() + QStringLiteral("/b.wav"), float32,
         WaveFormatNotSupported},
    };
    // Each refused start must leave the recorder idle and must have non-empty errorText for its
    // code.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_recorder->recordStart(c.device, c.path, c.format, 1600), c.error);
        EXPECT_FALSE(m_recorder->isRecording());
        EXPECT_FALSE(m_recorder->errorText(c.error).isEmpty());
    }
    // Playing a file that cannot be read must fail with WaveCannotReadFile.
    EXPECT_EQ(m_recorder->playStart(QStringLiteral("/nonexistent-folder/a.wav"), 0, 8000),
              WaveCannotReadFile);
}

TEST_F(WaveRecorderPulseTest, AMissingDestinationFolderIsMade)
{
    QSignalSpy done(m_recorder.get(), &WaveRecorder::doneRecord);
    // The folders Music/new in this path are expected to be created by recordStart itself.
    const QString path = test::scratchDir() + QStringLiteral("/Music/new/wave_file.wav");
    const WaveFormat format = WaveFormat::pcm(16, 22050, 1);
    ASSERT_EQ(m_recorder->recordStart(m_sine, path, format, 1600), 0);
    recordFor(path, format, 300);
    m_recorder->recordStop();
    ASSERT_TRUE(test::waitForSignal(done));
    // Anything beyond the 44-byte header shows that sound reached the file.
    EXPECT_GT(QFileInfo(path).size(), 44);
}

TEST_F(WaveRecorderPulseTest, LosingTheDeviceClosesAValidFile)
{
    QSignalSpy failed(m_recorder.get(), &WaveRecorder::recordFailed);
    QSignalSpy done(m_recorder.get(), &WaveRecorder::doneRecord);
    const QString path = test::scratchDir() + QStringLiteral("/lost.wav");
    const WaveFormat format = WaveFormat::pcm(16, 44100, 1);
    ASSERT_EQ(m_recorder->recordStart(m_sine, path, format, 1600), 0);
    recordFor(path, format, 300);
    // Stopping the server removes the input mid-recording. The recorder must notice, emit
    // recordFailed once with WaveDeviceLost, and still close the file with a header that matches
    // its length.
    m_server.stop();
    ASSERT_TRUE(test::waitForSignal(done)) << "the recorder did not notice the lost device";
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toInt(), int(WaveDeviceLost));
    EXPECT_FALSE(m_recorder->isRecording());
    expectHeaderMatchesLength(path);
    // More than 0.25 s must be kept, since recordFor waited for 300 ms of sound before the loss.
    EXPECT_GT(test::durationOf(test::probe(path)), 0.25);
}

} // namespace
} // namespace qm

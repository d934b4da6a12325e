#pragma once

// Fixtures and measures shared by the tests of joined files.

#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <utility>
#include <vector>

namespace qm::test {

inline const QStringList kBridgeOutput{"-c:v", "mpeg2video", "-s",  "640x480", "-r",
                                       "25",   "-c:a",       "mp2", "-ar",     "44100",
                                       "-ac",  "2",          "-f",  "mpeg"};

// One piece of a join, by default as the joiner's bridge makes it: MPEG-2 video at 640x480
// and MP2 sound, 25 frames a second, 44.1 kHz (`output`: the encoding options). A bright piece is
// white with a tone, a dark one black and silent, so the seams can be found in the picture and in
// the sound separately.
inline QString makePiece(const QString &name, double seconds, bool bright,
                         const QStringList &output = kBridgeOutput)
{
    const QString path = tempRoot() + QStringLiteral("/fixtures/") + name;
    if (QFile::exists(path))
        return path;
    const QString dur = QString::number(seconds);
    QStringList args{"-hide_banner",
                     "-loglevel",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("color=c=%1:size=320x240:rate=25:duration=%2")
                         .arg(bright ? "white" : "black", dur),
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(dur),
                     "-af",
                     bright ? "volume=1" : "volume=0"};
    args << output << path;
    QDir().mkpath(QFileInfo(path).path());
    return runTool("ffmpeg", args) == 0 ? path : QString();
}

// The bridge's encoding without sound: the piece an item without sound gives.
inline QStringList silentBridgeOutput()
{
    QStringList out = kBridgeOutput;
    const auto audio = out.indexOf("-c:a");
    out.remove(audio, 6); // -c:a mp2 -ar 44100 -ac 2
    out.prepend("-an");
    return out;
}

inline QString decodedVideoFrames(const QString &path)
{
    QString frames;
    const int rc = runTool("ffprobe",
                           {"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                            "stream=nb_read_frames", "-of", "csv=p=0", path},
                           &frames);
    // MPEG-2 streams list their side data after the count: "168,".
    return rc == 0 ? frames.trimmed().section(QLatin1Char(','), 0, 0) : QString();
}

// Where the output's picture turns from black to white and back, and where its sound starts
// and stops, as the ffmpeg tool's black and silence detectors see them.
struct Seams {
    std::vector<double> picture; // black_end, black_start ...
    std::vector<double> sound;   // silence_end, silence_start ...
};

inline Seams seamsOf(const QString &path)
{
    QString log;
    runTool("ffmpeg",
            {"-hide_banner", "-nostats", "-i", path, "-vf", "blackdetect=d=0.2:pix_th=0.1", "-af",
             "silencedetect=n=-40dB:d=0.2", "-f", "null", "-"},
            &log);
    Seams s;
    static const QRegularExpression black("black_start:([0-9.]+) black_end:([0-9.]+)");
    static const QRegularExpression silence("silence_(start|end): ([0-9.]+)");
    std::vector<double> blacks;
    for (auto m = black.globalMatch(log); m.hasNext();) {
        const auto hit = m.next();
        blacks.push_back(hit.captured(1).toDouble());
        blacks.push_back(hit.captured(2).toDouble());
    }
    // Skip the start of the first dark piece and the end of the last: the seams are between.
    for (std::size_t i = 1; i + 1 < blacks.size(); ++i)
        s.picture.push_back(blacks[i]);
    std::vector<double> silences;
    for (auto m = silence.globalMatch(log); m.hasNext();)
        silences.push_back(m.next().captured(2).toDouble());
    for (std::size_t i = 1; i + 1 < silences.size(); ++i)
        s.sound.push_back(silences[i]);
    return s;
}

// The dark stretches of the picture and the silent stretches of the sound, each as start and end
// in seconds, as the ffmpeg tool's detectors see them (a stretch that reaches the end of the
// file ends there).
struct Stretches {
    std::vector<std::pair<double, double>> dark;
    std::vector<std::pair<double, double>> silent;
};

inline Stretches stretchesOf(const QString &path)
{
    QString log;
    runTool("ffmpeg",
            {"-hide_banner", "-nostats", "-i", path, "-vf", "blackdetect=d=0.2:pix_th=0.1", "-af",
             "silencedetect=n=-40dB:d=0.2", "-f", "null", "-"},
            &log);
    Stretches s;
    static const QRegularExpression black("black_start:([0-9.]+) black_end:([0-9.]+)");
    for (auto m = black.globalMatch(log); m.hasNext();) {
        const auto hit = m.next();
        s.dark.emplace_back(hit.captured(1).toDouble(), hit.captured(2).toDouble());
    }
    static const QRegularExpression silence("silence_(start|end): ([0-9.]+)");
    double start = -1;
    for (auto m = silence.globalMatch(log); m.hasNext();) {
        const auto hit = m.next();
        if (hit.captured(1) == QLatin1String("start"))
            start = hit.captured(2).toDouble();
        else if (start >= 0)
            s.silent.emplace_back(std::exchange(start, -1), hit.captured(2).toDouble());
    }
    return s;
}

} // namespace qm::test

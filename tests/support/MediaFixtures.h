#pragma once

#include <QString>
#include <QStringList>

namespace qm::test {

// Small media files made at test time with the ffmpeg command-line tool (testsrc2 and sine
// sources), cached per test process. Returns the path, or "" when ffmpeg failed.
// Which streams a clip has: test-pattern video of the given size, a 440 Hz tone, or both.
enum class ClipStreams { VideoAndAudio, VideoOnly, AudioOnly };
// A clip of `seconds` with the chosen streams.
QString makeClip(const QString &name, double seconds = 2.0,
                 ClipStreams streams = ClipStreams::VideoAndAudio,
                 const QString &size = QStringLiteral("320x240"),
                 const QStringList &extraOutputArgs = {});

// Runs ffprobe and returns its JSON output (-show_format -show_streams), "" on failure.
QString ffprobeJson(const QString &path);

// ffprobe's view of a file's streams: "h264 320x240 aac" (codec names, frame size after a video
// codec), "" when it is not media.
QString ffprobeSummary(const QString &path);

// Runs a tool to the end; returns its exit code (-1 when it could not start). Output goes to *out.
int runTool(const QString &program, const QStringList &args, QString *out = nullptr,
            int timeoutMs = 120000);

} // namespace qm::test

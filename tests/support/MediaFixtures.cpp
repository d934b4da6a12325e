/*
 * Runs the ffmpeg and ffprobe command-line tools for tests. runTool is the shared process runner,
 * makeClip builds synthetic clips under the temp root and reuses any non-empty file already there,
 * and ffprobeJson and ffprobeSummary read back what a file holds. Failures come back as -1 from
 * runTool and as empty strings from the other functions.
 */
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace qm::test {

int runTool(const QString &program, const QStringList &args, QString *out, int timeoutMs)
{
    QProcess p;
    // Merges the channels so that *out also receives the tool's error output, interleaved as it
    // was written.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted())
        return -1;
    // On timeout the process is killed and waited for before returning -1, so no tool outlives the
    // call.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    // A crashed tool counts as -1, whatever exitCode would report.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString makeClip(const QString &name, double seconds, ClipStreams streams, const QString &size,
                 const QStringList &extraOutputArgs)
{
    const QString dir = tempRoot() + QStringLiteral("/fixtures");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    // The name alone is the cache key: a later call with the same name returns the existing file
    // even if seconds, streams or size differ.
    if (QFileInfo(path).size() > 0)
        return path;
    const QString dur = QString::number(seconds);
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                     QStringLiteral("error"), QStringLiteral("-y")};
    // Video is the first input and audio the second, each only when wanted; AudioOnly drops the
    // testsrc2 input and VideoOnly drops the sine.
    if (streams != ClipStreams::AudioOnly)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size, dur);
    if (streams != ClipStreams::VideoOnly)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(dur);
    // extraOutputArgs sit after the inputs and before the output path, so ffmpeg applies them to
    // the output.
    args << extraOutputArgs << path;
    if (runTool(QStringLiteral("ffmpeg"), args) != 0) {
        // A failed run may leave a partial file, and removing it keeps the size check above from
        // reusing it.
        QFile::remove(path);
        return {};
    }
    return path;
}

QString ffprobeJson(const QString &path)
{
    QString out;
    const int rc = runTool(QStringLiteral("ffprobe"),
                           {QStringLiteral("-v"), QStringLiteral("error"),
                            QStringLiteral("-print_format"), QStringLiteral("json"),
                            QStringLiteral("-show_format"), QStringLiteral("-show_streams"), path},
                           &out);
    // A non-zero exit gives "" rather than whatever the tool printed.
    return rc == 0 ? out : QString();
}

QString ffprobeSummary(const QString &path)
{
    // Empty or invalid JSON yields an empty object, so the summary is "" for a file ffprobe cannot
    // read.
    const QJsonObject root = QJsonDocument::fromJson(ffprobeJson(path).toUtf8()).object();
    QStringList parts;
    for (const QJsonValue &s : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = s.toObject();
        QString part = stream.value(QStringLiteral("codec_name")).toString();
        // Only video streams get WxH appended after their codec name.
        if (stream.value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
            part += QStringLiteral(" %1x%2")
                        .arg(stream.value(QStringLiteral("width")).toInt())
                        .arg(stream.value(QStringLiteral("height")).toInt());
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace qm::test

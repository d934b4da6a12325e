#include "core/scenarios/BundledScenarios.h"

#include "core/common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace qm {

namespace {
const QLatin1String kResourceFolder(":/Scens");
const QLatin1String kExtension(".xml");
const QLatin1String kRecordName(".bundled-scenarios");
// A record is a few hundred bytes; anything far larger is not ours and is not read.
constexpr qint64 kRecordLimit = 64 * 1024;

// The set that was laid only into a new folder, before the record was kept.
const char *const kFirstBundledSet[] = {
    "A General",
    "Audio AAC - Advanced Audio Coding",
    "Audio MP3 - MPEG-1 Audio Layer 3",
    "Audio WAV - Waveform Audio Format",
    "Joining Bridge - MPEG-2 640x480",
    "MP4 H.264 AAC - 320x240 Mobile",
    "MP4 H.264 AAC - 480x272 WideScreen",
    "MP4 H.264 AAC - 640x480",
    "MP4 H.264 AAC - 720x480 WideScreen",
    "Video AVI - Audio Video Interleave (DIVX)",
    "Video FLV - Flash Video",
    "Video MPEG - Moving Picture Experts Group",
    "Video WMV - Windows Media Video",
};

// The names in the record; false when the record is there but cannot be read.
bool readRecord(const QString &path, QSet<QString> *names)
{
    QFile file(path);
    if (!file.exists()) {
        for (const char *name : kFirstBundledSet)
            names->insert(QString::fromUtf8(name));
        return true;
    }
    if (file.size() > kRecordLimit || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kRecordLimit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kRecordLimit)
        return false;
    for (const QString &line : splitTextLines(decodeText(bytes))) {
        if (!line.isEmpty())
            names->insert(line);
    }
    return true;
}

} // namespace

QStringList bundledScenarioNames()
{
    QStringList names;
    const QStringList files =
        QDir(kResourceFolder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        names.append(file.chopped(kExtension.size()));
    return names;
}

QString bundledRecordPath(const QString &scensDir)
{
    return scensDir + QLatin1Char('/') + kRecordName;
}

int layOutBundledScenarios(const QString &scensDir)
{
    if (scensDir.isEmpty())
        return 0;
    const QFileInfo folder(scensDir);
    QSet<QString> laid;
    if (folder.exists()) {
        if (!folder.isDir() || !readRecord(bundledRecordPath(scensDir), &laid))
            return 0;
    } else if (!QDir().mkpath(scensDir)) {
        return 0;
    }

    int written = 0;
    bool recordChanged = !QFileInfo::exists(bundledRecordPath(scensDir));
    for (const QString &name : bundledScenarioNames()) {
        if (laid.contains(name))
            continue;
        const QString target = scensDir + QLatin1Char('/') + name + kExtension;
        if (!QFileInfo::exists(target)) {
            QFile source(kResourceFolder + QLatin1Char('/') + name + kExtension);
            // Written afresh rather than copied, so the files get normal, writable permissions.
            if (!source.open(QIODevice::ReadOnly) || !writeFileAtomically(target, source.readAll()))
                continue; // tried again at the next start
            ++written;
        }
        // A file of the user's under this name counts as laid: it stays the user's.
        laid.insert(name);
        recordChanged = true;
    }
    if (recordChanged) {
        QStringList lines(laid.begin(), laid.end());
        lines.sort();
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += line.toUtf8() + "\r\n";
        // A record that cannot be written only means the same check runs at the next start.
        writeFileAtomically(bundledRecordPath(scensDir), bytes);
    }
    return written;
}

} // namespace qm

/*
 * Builds a script text from clip paths and effect lines, and reads such a script back into the two
 * lists. createAvs writes one source line per clip, a join line, then each effect as a
 * reassignment of videoclip or, for the WavSource line, of audio, and ends with a return that dubs
 * the audio in when there is any. parseAvsScript picks out the source lines and the videoclip
 * assignments that createAvs writes. readAvsFile loads, decodes and splits a file before parsing,
 * and checks for interruption after reading and again after parsing, so a half-read file never
 * fills the lists.
 */
#include "core/effects/AvsScript.h"

#include "core/common/Interruption.h"
#include "core/common/TextFile.h"
#include "core/effects/EffectLine.h"

#include <QFile>

namespace qm {

namespace {
// A script is a page of text; a file far beyond that is no script of ours.
constexpr qint64 kMaxScriptBytes = 64 * 1024 * 1024;
} // namespace

QString createAvs(const QStringList &clips, const QStringList &effects, bool audioDubEx)
{
    QStringList lines;
    lines << QStringLiteral("#The files:");
    QStringList names;
    for (qsizetype i = 0; i < clips.size(); ++i) {
        // Names are 1-based: with two clips the lines assign File1 and File2, and the join line
        // reads "videoclip = File1 ++ File2".
        const QString name = QStringLiteral("File") + QString::number(i + 1);
        lines << name + QStringLiteral(" = Directshowsource(") + scriptString(clips.at(i)) +
                     QLatin1Char(')');
        names << name;
    }
    // With no clips, names is empty and this line is "videoclip = " with nothing after it.
    lines << QStringLiteral("videoclip = ") + names.join(QStringLiteral(" ++ "));
    lines << QString() << QStringLiteral("#The effects:");
    bool audio = false;
    for (const QString &effect : effects) {
        // An audio line goes to its own variable so the video chain is not replaced; with several
        // audio lines, the last one is what audio holds.
        if (isAudioEffectLine(effect)) {
            lines << QStringLiteral("audio = ") + effect;
            audio = true;
        } else {
            lines << QStringLiteral("videoclip = ") + effect;
        }
    }
    lines << QString() << QStringLiteral("#Return the results:");
    if (!audio)
        lines << QStringLiteral("return videoclip");
    else if (audioDubEx)
        lines << QStringLiteral("return AudioDubEx(videoclip, audio)");
    else
        lines << QStringLiteral("return AudioDub(videoclip, audio)");
    // No line end follows the last line.
    return lines.join(QStringLiteral("\r\n"));
}

AvsScriptLists parseAvsScript(const QStringList &lines)
{
    static const QString kClip = QStringLiteral("Directshowsource(");
    static const QString kEffect = QStringLiteral("videoclip =");
    // The join line also holds "videoclip =", so it is told apart by its start "videoclip =
    // File1", which every join line written by createAvs has.
    static const QString kJoin = QStringLiteral("videoclip = File1");
    AvsScriptLists lists;
    for (const QString &line : lines) {
        if (interruptRequested())
            break;
        const qsizetype clip = line.indexOf(kClip);
        if (clip >= 0) {
            // The quoted path and the closing bracket.
            QString rest = line.mid(clip + kClip.size()).trimmed();
            // After trimming, the last character is taken as the closing bracket: `"a.avi")`
            // becomes `"a.avi"`, which unquotes to a.avi.
            rest.chop(1);
            lists.clips << unquoteScriptString(rest);
        }
        if (line.contains(kEffect) && !line.contains(kJoin)) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // Only the first "=" splits, so "videoclip = Subtitle (videoclip, "Hi", x=10)" keeps
            // its own "x=10" in the effect text.
            lists.effects << line.mid(equals + 1).trimmed();
        }
    }
    return lists;
}

bool readAvsFile(const QString &path, AvsScriptLists *lists, QString *text, QString *error)
{
    *lists = {};
    if (text)
        text->clear();
    QFile file(path);
    QString why;
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else if (file.size() > kMaxScriptBytes) {
        why = QStringLiteral("the file is too large to be a script");
    } else {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            why = file.errorString();
    }
    // An interruption is reported only when nothing else failed, so an open or read error keeps
    // its own message.
    if (why.isEmpty() && interruptRequested())
        why = QStringLiteral("reading was interrupted");
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("The script ") + path + QStringLiteral(" cannot be read (") +
                     why + QStringLiteral(").");
        return false;
    }
    const QStringList lines = splitTextLines(decodeText(bytes));
    AvsScriptLists read = parseAvsScript(lines);
    // parseAvsScript stops early on interruption and returns partial lists; this check discards
    // them, so `lists` stays empty.
    if (interruptRequested()) {
        if (error)
            *error = QStringLiteral("The script ") + path +
                     QStringLiteral(" cannot be read (reading was interrupted).");
        return false;
    }
    *lists = read;
    // Every line, the last included, gets CR LF here, unlike the text createAvs returns.
    if (text) {
        for (const QString &line : lines)
            *text += line + QStringLiteral("\r\n");
    }
    return true;
}

} // namespace qm

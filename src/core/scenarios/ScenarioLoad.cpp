/*
 * Builds Scenarios the way a run takes them, with no editor involved. The list texts come from the
 * engine's format table and the name templates, built once. chooseScenarioEntry sets a list field
 * only to one of those texts, then runs react, which rewrites the dependent fields (video codec,
 * manual size, rate and sample numbers, profile). defaultScenarioRecord and scenarioFromValues
 * both go through it, and the two loaders turn a file's read result into a record on that base.
 */
#include "core/scenarios/ScenarioLoad.h"

#include "core/scenarios/FormatCodecRules.h"
#include "core/scenarios/NameTemplates.h"
#include "core/scenarios/ScenarioEngineSettings.h"
#include "core/scenarios/ScenarioStore.h"
#include "engine/FormatTable.h"

#include <array>
#include <optional>

namespace qm {

using F = ScenarioField;

namespace {

int idx(ScenarioField f) { return static_cast<int>(f); }

// Prefix gets its entries from the name templates instead; the number fields and ManualRes have no
// list.
std::optional<engine::EngineList> engineListOf(ScenarioField field)
{
    using L = engine::EngineList;
    switch (field) {
    case F::ConvertTo:
        return L::ConvertTo;
    case F::VideoCodec:
        return L::VideoCodec;
    case F::VideoResolution:
        return L::VideoResolution;
    case F::VideoRate:
        return L::VideoRate;
    case F::VideoAspect:
        return L::VideoAspect;
    case F::VideoFPS:
        return L::VideoFPS;
    case F::AudioCodec:
        return L::AudioCodec;
    case F::AudioRate:
        return L::AudioRate;
    case F::AudioSample:
        return L::AudioSample;
    case F::AudioChannels:
        return L::AudioChannels;
    case F::AudioProfile:
        return L::AudioProfile;
    default:
        return std::nullopt;
    }
}

const QString kAsDefault = QStringLiteral("As Default");

// What choosing an entry does to the other fields (the editor runs the same rules).
void react(ScenarioRecord &r, ScenarioField field)
{
    const QString chosen = r.value(field);
    // Counted from 1. React is reached only through chooseScenarioEntry, which has already found
    // the text in the list, so this is at least 1.
    const int position = scenarioListEntries(field).indexOf(chosen) + 1;
    switch (field) {
    case F::ConvertTo:
        // A stored codec the format cannot hold is kept: the run moves it to the format's own
        // codec with a warning.
        chooseScenarioEntry(r, F::VideoCodec, videoCodecChosenWithFormat(chosen));
        break;
    case F::VideoResolution: {
        // Only the first word decides. An entry starting "640x480" gives X "640" and Y "480",
        // "Same ..." gives "-1" for both, and any other word leaves the manual size as it was.
        const QString word = chosen.section(QLatin1Char(' '), 0, 0);
        if (word == QLatin1String("Same")) {
            r.manualResX = r.manualResY = QStringLiteral("-1");
        } else if (word.contains(QLatin1Char('x'))) {
            r.manualResX = word.section(QLatin1Char('x'), 0, 0);
            r.manualResY = word.section(QLatin1Char('x'), 1);
        }
        break;
    }
    case F::VideoFPS:
        // A list choice drops a typed frame rate back to automatic.
        r.videoFPSx = QStringLiteral("-1");
        break;
    case F::VideoRate: {
        const VideoRateNumbers n = videoRateNumbers(position);
        r.videoBitrate = QString::number(n.bitrate);
        r.videoMinRate = QString::number(n.minRate);
        r.videoMaxRate = QString::number(n.maxRate);
        r.videoBufferSize = QString::number(n.bufferSize);
        r.videoQMin = QString::number(n.qMin);
        r.videoQMax = QString::number(n.qMax);
        break;
    }
    case F::AudioCodec:
        // Only the AAC codec keeps its profile; when "As Default" is not in the profile list, the
        // call fails and the profile stays.
        if (chosen != QLatin1String("MP4-AAC"))
            chooseScenarioEntry(r, F::AudioProfile, kAsDefault);
        break;
    case F::AudioRate:
        r.audioBitrate = QString::number(audioRateBitrate(position));
        break;
    case F::AudioSample:
        r.audioSampleHz = QString::number(audioSampleRate(position));
        break;
    default:
        break;
    }
}

ScenarioLoadResult fromRead(const ScenarioReadResult &read)
{
    ScenarioLoadResult result;
    if (!read.ok()) {
        result.status = ScenarioLoadResult::Status::Unreadable;
        result.reason = read.errorReason;
        return result;
    }
    result.status = ScenarioLoadResult::Status::Loaded;
    result.record = scenarioFromValues(read);
    return result;
}

} // namespace

const QStringList &scenarioListEntries(ScenarioField field)
{
    // Built on the first call and shared afterwards; a field neither source covers keeps an empty
    // list.
    static const std::array<QStringList, kScenarioFieldCount> lists = [] {
        std::array<QStringList, kScenarioFieldCount> all;
        all[idx(F::Prefix)] = nameTemplateEntries();
        for (const F f : allScenarioFields()) {
            if (const auto list = engineListOf(f)) {
                for (const std::string &entry : engine::listEntries(*list))
                    all[idx(f)].append(QString::fromStdString(entry));
            }
        }
        return all;
    }();
    return lists[idx(field)];
}

bool chooseScenarioEntry(ScenarioRecord &record, ScenarioField field, const QString &entryText)
{
    // Exact, case-sensitive match; number fields and ManualRes never take an entry.
    if (scenarioFieldKindOf(field) != ScenarioFieldKind::List ||
        !scenarioListEntries(field).contains(entryText))
        return false;
    record.setValue(field, entryText);
    react(record, field);
    return true;
}

ScenarioRecord defaultScenarioRecord()
{
    static const ScenarioRecord defaults = [] {
        ScenarioRecord r;
        for (const F f : allScenarioFields()) {
            if (scenarioFieldKindOf(f) == ScenarioFieldKind::Text)
                r.setValue(f, QStringLiteral("-1"));
        }
        // Order matters, since a later reaction overwrites an earlier one. ConvertTo's reaction
        // picks a video codec, then the first VideoCodec entry replaces it, and VideoRate fills
        // the six video numbers over the "-1" set above. AudioProfile gets only what the
        // AudioCodec reaction gives it.
        for (const F f : {F::ConvertTo, F::VideoCodec, F::VideoResolution, F::VideoAspect,
                          F::VideoFPS, F::VideoRate, F::AudioCodec, F::AudioRate, F::AudioSample,
                          F::AudioChannels, F::Prefix})
            chooseScenarioEntry(r, f, scenarioListEntries(f).value(0));
        return r;
    }();
    return defaults;
}

ScenarioRecord scenarioFromValues(const ScenarioReadResult &values)
{
    ScenarioRecord r = defaultScenarioRecord();
    // Fields are applied in allScenarioFields order, so a list's reaction can overwrite a stored
    // value applied before it, and a stored value overwrites what an earlier reaction wrote.
    for (const F f : allScenarioFields()) {
        const std::optional<QString> &value = values.values[size_t(idx(f))];
        if (!value)
            continue;
        switch (scenarioFieldKindOf(f)) {
        case ScenarioFieldKind::List:
            chooseScenarioEntry(r, f, *value);
            break;
        case ScenarioFieldKind::Check: {
            bool ok = false;
            const int state = value->trimmed().toInt(&ok);
            // " 1 " counts; "2", "yes" or an empty element leave ManualRes as the defaults have
            // it.
            if (ok && (state == 0 || state == 1))
                r.manualRes = state;
            break;
        }
        case ScenarioFieldKind::Text:
            r.setValue(f, *value);
            break;
        }
    }
    return r;
}

ScenarioLoadResult loadScenario(const QString &name)
{
    // No such file gives the default result: Status::Missing with an empty reason.
    if (!scenarioExists(name))
        return {};
    return fromRead(readScenarioFileOf(name));
}

ScenarioLoadResult loadScenarioFile(const QString &path)
{
    // A missing file is one that cannot be read: the reader names why.
    return fromRead(readScenarioFile(path));
}

} // namespace qm

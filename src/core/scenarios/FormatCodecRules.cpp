/*
 * Decides which codec entries a destination format allows, using the engine's format tables. Their
 * entries are numbered from 1 while the callers' list indexes start at 0, hence the +1 on every
 * lookup.
 */
#include "core/scenarios/FormatCodecRules.h"

#include "engine/ContainerRules.h"
#include "engine/FormatTable.h"

namespace qm {

namespace {

template <typename Entry> bool isEncodeEntry(std::span<const Entry> entries, int index)
{
    // Only entries whose choice is Encode are checked; any other choice, or a missing entry, fits
    // every format.
    const Entry *e = engine::entryAt(entries, index + 1);
    return e && e->choice == engine::StreamChoice::Encode;
}

bool isFormat(int index) { return engine::entryAt(engine::containerEntries(), index + 1); }

} // namespace

QString videoCodecChosenWithFormat(const QString &convertToEntry)
{
    // The text before the first " - " is the format word: "MP3 - ..." gives "MP3" and so "Empty".
    const QString word = convertToEntry.section(QLatin1String(" - "), 0, 0).trimmed();
    for (const char *silent : {"MP3", "WAV", "OGG", "M4A", "FLAC", "Opus"}) {
        if (word == QLatin1String(silent))
            return QStringLiteral("Empty");
    }
    return QStringLiteral("As Default");
}

bool formatOffersVideoCodec(int convertToIndex, int codecIndex)
{
    if (!isFormat(convertToIndex) || !isEncodeEntry(engine::videoCodecEntries(), codecIndex))
        return true;
    return engine::formatHoldsVideoEntry(convertToIndex + 1, codecIndex + 1);
}

bool formatOffersAudioCodec(int convertToIndex, int codecIndex)
{
    if (!isFormat(convertToIndex) || !isEncodeEntry(engine::audioCodecEntries(), codecIndex))
        return true;
    return engine::formatHoldsAudioEntry(convertToIndex + 1, codecIndex + 1);
}

} // namespace qm

#pragma once

#include <QString>

namespace qm {

// What a destination format ("Convert To" entry) means for the codec lists, shared by the
// Scenario editor and by a run's loading of a Scenario.

// The video codec entry that choosing this format selects: "Empty" for the formats that carry
// sound only and are never given a picture (MP3, WAV, OGG, M4A, FLAC, Opus), "As Default" for
// every other one (the AAC, AC3, MP2 and WMA formats included).
QString videoCodecChosenWithFormat(const QString &convertToEntry);

// Whether the format at convertToIndex (counted from 0 in its list) can hold the codec of the
// video (audio) codec entry at codecIndex (counted from 0). "As Default", "Empty" and
// "Same Video/Audio Codec" fit every format; an index outside a list fits.
bool formatOffersVideoCodec(int convertToIndex, int codecIndex);
bool formatOffersAudioCodec(int convertToIndex, int codecIndex);

} // namespace qm

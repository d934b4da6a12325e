#pragma once

#include "core/scenarios/ScenarioRecord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace qm {

// What reading a Scenario file gave: the value of every element found (a missing element has
// no value) or, when the file could not be read, an error number and reason.
struct ScenarioReadResult {
    enum Error {
        NoError = 0,
        CannotOpen = 1,    // missing or unreadable file
        TooLarge = 2,      // far bigger than any Scenario file; not read at all
        NotWellFormed = 3, // not XML, or not a Scenario (nested far deeper than one)
        Interrupted = 4,   // the program was asked to stop while reading
    };
    int errorNumber = NoError;
    QString errorReason;
    std::array<std::optional<QString>, kScenarioFieldCount> values;

    bool ok() const { return errorNumber == NoError; }
    // The text of the parse-error box: the number, CR LF, the reason.
    QString errorText() const;
    // The element's text, "" when it is missing.
    QString value(ScenarioField field) const;
};

// Files above this size are refused unread.
inline constexpr qint64 kMaxScenarioFileBytes = 1024 * 1024;

// A Scenario nests three elements deep; a document nested deeper than this is refused as not a
// Scenario before a tree is built.
inline constexpr int kMaxScenarioNesting = 64;

// A Scenario's elements carry no attributes and the file declares none. The XML parsers take
// time that grows with the square of the attributes of one element, so a file whose element
// holds more than this many attributes, or whose declarations give more than this many
// values, is refused as not a Scenario before any parser sees it.
inline constexpr int kMaxScenarioAttributes = 64;

// The exact bytes of a Scenario file: the XML declaration, XML_DIZ_INFO,
// MASTER_PAD_VERSION_INFO, one element a line indented by two tabs ("<Name />" for an empty
// value), CR LF line ends and a final empty line. Markup characters in values are escaped, so
// what is read back is what was written.
QByteArray scenarioFileBytes(const ScenarioRecord &record);

// Both readers stop with Interrupted when qm::interruptRequested() is raised while they read.
ScenarioReadResult parseScenarioText(const QByteArray &bytes);
ScenarioReadResult readScenarioFile(const QString &path);

} // namespace qm

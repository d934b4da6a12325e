#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm::fuzz {

// The body of each fuzz target: reads one input with the program's own reader and aborts (with
// a line on stderr saying why) when the reader breaks a promise it makes. A crash, a hang or
// a sanitizer report is a finding too. The libFuzzer programs and tests/fuzzcases call these.

// An Items List file's bytes; what is read is written again and must read back the same.
void fuzzItemsList(const uint8_t *data, size_t size);
// A Scenario file's bytes; the Scenario they give is written again and must read back the same.
void fuzzScenario(const uint8_t *data, size_t size);
// An effect script's text.
void fuzzScript(const uint8_t *data, size_t size);
// The command line of quillmoor-cli: the arguments after the program name, separated by '\0'.
void fuzzCliArguments(const uint8_t *data, size_t size);
// An output-name template and what it is expanded with, separated by '\0': the template, the
// item's display name, the "Convert to" entry, the source path and the row number.
void fuzzNameTemplate(const uint8_t *data, size_t size);
// A media file's bytes, probed from memory.
void fuzzProbe(const uint8_t *data, size_t size);

using FuzzEntry = void (*)(const uint8_t *data, size_t size);

// The entry of a target by its name (the folder name of its corpus: "items_list", "scenario",
// "script", "cli_arguments", "name_template", "probe"); nullptr for another name.
FuzzEntry fuzzEntry(std::string_view target);

} // namespace qm::fuzz

#pragma once

#include <QString>

#include <array>

namespace qm {

// The built-in output formats: a short format name, the Scenario made for it and whether it
// carries sound only. Fixed for the life of the program.
struct BuiltInFormat {
    const char *shortName;
    const char *scenarioName;
    bool audioOnly;
};

const BuiltInFormat &defaultBuiltInFormat();
// Entries 0 to 4.
const std::array<BuiltInFormat, 5> &builtInFormats();

// True for the Scenarios that cannot be erased from the editor: "A General", any name that
// begins with "A ", and the Scenarios of the default and of the first built-in format.
bool isProtectedScenario(const QString &name);

} // namespace qm

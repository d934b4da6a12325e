#pragma once

#include "engine/CancelToken.h"

#include <string>
#include <vector>

namespace qm::engine {

// One argument of an effect call: a number or a quoted text, positional or named (name="").
struct ScriptArgument {
    std::string name; // lower case; "" for a positional argument
    bool isText = false;
    std::string text; // the text of a quoted value
    double number = 0;
    int line = 0;
};

// One effect line: videoclip = Function (videoclip, arguments...).
struct ScriptEffect {
    int line = 0;
    std::string function; // as the table of ScriptReader.cpp spells it ("TurnLeft")
    std::vector<ScriptArgument> positional; // after the leading videoclip
    std::vector<ScriptArgument> named;

    // The named argument, or nullptr.
    const ScriptArgument *find(const std::string &name) const;
};

enum class ScriptReturn { Video, AudioDub, AudioDubEx };

// What a script asks for, in the subset of the script language this program writes: clips
// joined end to end, effects applied one after another, an optional WAV sound track.
struct Script {
    std::vector<std::string> clips; // paths, in the order they are joined
    std::vector<int> clipLines;
    std::vector<ScriptEffect> effects;
    std::string audioPath; // the WAV of the last audio line, "" = none
    int audioLine = 0;
    ScriptReturn returns = ScriptReturn::Video;
    int returnLine = 0;
};

// Reads a script's text. Throws EngineFailure (CodeSourceOpen) naming the line and what was
// not understood; stops with an EngineFailure when `cancel` is set. Linear in the text.
Script readScript(const std::string &text, const CancelToken *cancel = nullptr);
// Reads a script file (as above; the message also names the file).
Script readScriptFile(const std::string &path, const CancelToken *cancel = nullptr);

// A source path that names a script (".avs" in any case).
bool isScriptPath(const std::string &path);

} // namespace qm::engine

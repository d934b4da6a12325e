#pragma once

#include "core/effects/EffectPages.h"

#include <QString>
#include <QStringList>

namespace qm {

// One row of the Effects List: the effect's icon and its script line text (the right-hand side
// of a statement: "TurnLeft (videoclip)", "WavSource (\"a.wav\")").
struct EffectLine {
    int icon = IconNoEffect;
    QString text;
    bool operator==(const EffectLine &o) const = default;
};

// A value as a script string: "value", or """value""" when the value holds a double quote,
// which the plain form cannot carry.
QString scriptString(const QString &value);

// The value inside a quoted script string: the text between the triple quotes when it is
// written """...""" (six characters or more), else the text without its first and last
// characters.
QString unquoteScriptString(const QString &quoted);

// The arguments split at every comma that stands outside a quoted string ("..." or
// """..."""). Pieces keep their blanks. An unclosed quote runs to the end of the text.
QStringList splitScriptArguments(const QString &arguments);

// The text before the first "(", blanks trimmed ("WavSource" for the AudioDub form).
QString effectFunctionName(const QString &line);

// True for the line of the sound track ("WavSource").
bool isAudioEffectLine(const QString &line);

// The icon for a line read back from a script: the text is searched, case mattering, for
// "Turn", "Subtitle", "Reverse", "Flip", "Borders", "Crop", "Letterbox", "Blur", "Sharpen",
// "Fade" and "WavSource" in this order and the last match wins; 0 when none matches.
int iconEffectIdByName(const QString &line);

// The line a page's fields make. For the SubTitle page an empty text makes no line: `error`
// gets "SubTitle text must be specified." and the result is empty. An unknown page gives "".
QString buildEffectLine(const QString &pageKey, const EffectFields &fields,
                        QString *error = nullptr);

// A line read back into a page: its key ("" when the function is none of the effects) and
// every field of every page, those the line does not mention at their defaults. `audioDubEx`
// is the Video Effects window's flag, shown on the AudioDub page.
struct EffectReadBack {
    QString pageKey;
    EffectFields fields;
};
EffectReadBack readEffectLine(const QString &line, bool audioDubEx);

} // namespace qm

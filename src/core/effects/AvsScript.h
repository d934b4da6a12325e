#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// What a script's own text says about the lists it was made from.
struct AvsScriptLists {
    QStringList clips;   // clip paths, in file order
    QStringList effects; // effect line texts, in file order
};

// The script text for the clips (joined end to end) and the effect lines (applied in order),
// lines joined by CR LF, without a line end after the last line:
//   #The files:
//   File1 = Directshowsource("a.avi")        one line per clip
//   videoclip = File1 ++ File2
//   (empty)
//   #The effects:
//   videoclip = TurnLeft (videoclip)          one line per effect; the WavSource line is
//   audio = WavSource ("song.wav")            written "audio = " instead
//   (empty)
//   #Return the results:
//   return videoclip                          or return AudioDub(videoclip, audio), or
//                                             AudioDubEx when `audioDubEx`, after an audio line
// A path holding a double quote is written in the triple-quoted form ("""...""").
QString createAvs(const QStringList &clips, const QStringList &effects, bool audioDubEx);

// The lists read back from a script's lines. A line holding "Directshowsource(" (case
// mattering) gives a clip path; a line holding "videoclip =" but not "videoclip = File1" gives
// an effect line (the text after its first "=", trimmed). Other lines, the audio line among
// them, are not read back.
AvsScriptLists parseAvsScript(const QStringList &lines);

// Reads a script file. False when it cannot be opened or read (`error` says why, naming the
// file); the lists are then empty.
bool readAvsFile(const QString &path, AvsScriptLists *lists, QString *text = nullptr,
                 QString *error = nullptr);

} // namespace qm
